// Byte-exact handling of source object texts for page import: a small PDF lexer that tells
// strings, names, dictionaries and references apart, so that references are rewritten without
// touching the bytes around them (binary strings stay intact).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::pdf {

// The raw text with every reference "n g R" replaced by `mapRef(n)` (a reference text or
// "null"). With `mapString` set, every literal and hexadecimal string is replaced by what it
// returns for the string's decoded bytes.
std::string RewriteObjectText(std::string_view raw,
                              const std::function<std::string(std::int32_t)>& mapRef,
                              const std::function<std::string(const std::string&)>& mapString = {});

// The raw value of a key of the outermost dictionary of a text ("" when absent): a
// dictionary, array, string, name, number or "n g R" exactly as written.
std::string RawDictValue(std::string_view raw, std::string_view key);

// The object numbers of the references in a value text (an array or a single reference).
std::vector<std::int32_t> RawReferences(std::string_view value);

// The bytes of a literal "(...)" or hexadecimal "<...>" string token.
std::string DecodeStringToken(std::string_view token);

} // namespace vorn::pdf
