// Run-time errors of the PDF engine: the numbered errors that the class either records in its
// error triple (the trapping members) or throws to its caller (every other member).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vorn::pdf {

// Error numbers and texts of the run-time the engine's behaviour is modelled on.
namespace err {
inline constexpr std::int32_t kInvalidCall = 5;       // "Invalid procedure call or argument"
inline constexpr std::int32_t kOverflow = 6;          // "Overflow"
inline constexpr std::int32_t kOutOfMemory = 7;       // "Out of memory"
inline constexpr std::int32_t kSubscript = 9;         // "Subscript out of range"
inline constexpr std::int32_t kDivisionByZero = 11;   // "Division by zero"
inline constexpr std::int32_t kTypeMismatch = 13;     // "Type mismatch"
inline constexpr std::int32_t kBadFileNumber = 52;    // "Bad file name or number"
inline constexpr std::int32_t kFileNotFound = 53;     // "File not found"
inline constexpr std::int32_t kInputPastEnd = 62;     // "Input past end of file"
inline constexpr std::int32_t kDeviceIo = 57;         // "Device I/O error"
inline constexpr std::int32_t kDiskFull = 61;         // "Disk full"
inline constexpr std::int32_t kPermissionDenied = 70; // "Permission denied"
inline constexpr std::int32_t kPathFileAccess = 75;   // "Path/File access error"
inline constexpr std::int32_t kPathNotFound = 76;     // "Path not found"
inline constexpr std::int32_t kInvalidFormat = 321;   // "Invalid file format"
} // namespace err

// The text of a run-time error number ("Application-defined or object-defined error" for
// numbers without a text of their own).
const char* ErrorText(std::int32_t number);

// A run-time error that reaches the caller of a member (VB would have raised it).
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(std::int32_t number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    explicit RuntimeError(std::int32_t number) : RuntimeError(number, ErrorText(number)) {}
    std::int32_t number() const { return number_; }
    const char* description() const { return what(); }

private:
    std::int32_t number_;
};

} // namespace vorn::pdf
