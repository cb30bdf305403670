// The texts of the intake that come from outside: the file-name tokens that choose a document's
// code source, the check digit of a pool entry, and the answers of the code pools that are no code.
// Plain functions on texts, so that the fuzz targets exercise them without a server around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::jobs {

// What a code take answers when it failed.
inline constexpr const char* kCodeFailed = "***********";
// What a pool entry that is not 11 characters long yields in place of a code.
inline constexpr const char* kLengthError = "lungh. 11!";

// Where the code text of a document comes from.
enum class CodeSource { None, Status, Market, Insurer, Smart, Partner, Utility, XalVudo, Energy };

struct CodeRule {
    const char* token; // looked for in the metadata file's full path, letter case ignored
    CodeSource source;
    const char* value; // the status text, or the partner's client code
};
// The rule that decides for a full path; nullptr when no token is found (empty code text).
const CodeRule* chooseRule(std::string_view fullPath);
// True for a pool's answer that is no code: empty, kCodeFailed, kLengthError, a text that
// begins with "*" or with "ERR".
bool isPoolFailure(std::string_view answer);

// The most digits a tracking code has: the receipts, the GU row and the CSV take twelve.
inline constexpr std::size_t kMaxCodeDigits = 12;

// The code of a database pool's stored value: a whole non-negative number written in decimal
// digits only (no sign, point, exponent, blank, separator or control byte), formatted to at
// least 11 digits with leading zeros as "00000000000" formats it, and at most kMaxCodeDigits
// long; "" when the value holds no such number. Worked on the text, never through a floating
// point value, so that no digit is lost.
std::string storedCodeForm(std::string_view stored);

// The code with its check digit; kLengthError when the code is not exactly 11 characters.
std::string chkdgtRACCMARKET(std::string_view code);

} // namespace vorn::jobs
