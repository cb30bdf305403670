// Reader and writer of profile (INI) files with the semantics of the Windows profile
// functions, which the stored INI files were written for:
//  - "[name]" opens a section, "key=value" gives a value; blanks before a line are ignored,
//    lines starting with ";" are comments; CR LF, LF and CR all end a line;
//  - section and key names match without regard to letter case (Windows-1252 letters);
//  - a value comes back without the blanks around it and without one pair of enclosing
//    double quotes; a missing section or key reads as "";
//  - of two sections of the same name only the first is read, of two equal keys in one
//    section the first counts;
//  - a read answers at most bufferSize - 1 characters, as a read into a buffer of that size;
//  - a write changes only the line of that key (or adds the key after the last entry of its
//    section, or adds the section at the end, or creates the file) and leaves every other
//    byte of the file as it was; added lines take the file's own line end (CR LF by default).
// Text is bytes (Windows-1252). A file that starts with a UTF-8 byte-order mark is read as
// UTF-8 and what is written into it is encoded so.
// Nothing is cached: every call reads the file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::platform::profile {

using Entries = std::vector<std::pair<std::string, std::string>>;

// --- on text ---
std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key);
std::string readString(std::string_view text, std::string_view section, std::string_view key,
                       size_t bufferSize);
// The section's keys and values in file order, each key once (its first value).
Entries readSection(std::string_view text, std::string_view section);
std::vector<std::string> sectionNames(std::string_view text);
// The text after setting one key.
std::string writeString(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// --- on files (native paths) ---
// A missing or unreadable file reads as an empty profile.
std::string readStringFile(const std::filesystem::path& file, std::string_view section,
                           std::string_view key, size_t bufferSize);
Entries readSectionFile(const std::filesystem::path& file, std::string_view section);
// False when the file cannot be read or written; the file is replaced as a whole (written
// beside it, then renamed over it) so a failed write never leaves half a file.
bool writeStringFile(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, std::string_view value);

} // namespace vorn::platform::profile
