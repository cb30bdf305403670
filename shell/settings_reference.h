#pragma once
// The settings reference: every key of the settings catalogue with its section, built-in
// default, check, whether it is secret and what it is for, as rows and as the Markdown page
// docs/settings.md that the build writes.

#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell::settings_detail {

struct KeyMeaning {
    const char* section; // may hold "*"
    const char* key;     // may hold "*"
    const char* meaning; // Windows-1252
};
// The meanings, by section and key pattern (settings_meanings.cpp).
const std::vector<KeyMeaning>& keyMeanings();

struct KeyReference {
    std::string section, key; // key: a name, or a family as "first .. last" / "<list>_008"
    std::string def;          // the built-in default as the page shows it
    std::string check;        // what the reader takes from the file
    bool secret = false;
    std::string meaning; // "" when the meanings have none for the key
    // Keys read outside the catalogue: the pattern ("*" any run) that every key of the row
    // matches, and the source file that reads them. Empty for the catalogue's keys.
    std::string pattern, readBy;
};

// The keys that their readers take straight from the INI file rather than through the
// catalogue (lists of numbered keys, customer data by code, the orders interface's keys), as
// rows of the reference.
const std::vector<KeyReference>& directKeys();

// Case-insensitive match of a key pattern ("*" any run of characters).
bool keyPatternMatches(std::string_view pattern, std::string_view text);
// The meaning of a key, "" when no pattern matches it.
std::string meaningOf(std::string_view section, std::string_view key);
// Every key of the catalogue once, in reading order, then the keys read outside it.
std::vector<KeyReference> settingsReference();
// docs/settings.md (UTF-8).
std::string settingsMarkdown();

} // namespace vorn::shell::settings_detail
