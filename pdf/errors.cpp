/*
 * Translates run-time error numbers into fixed English texts. RuntimeError takes its description
 * from here when it is built from a number alone, so a changed text also changes what its callers
 * read.
 */
#include "pdf/errors.h"

namespace vorn::pdf {

// The result points to a string literal: it is never null, stays valid for the whole run and must
// not be freed.
const char* ErrorText(std::int32_t number) {
    switch (number) {
    case err::kInvalidCall:
        return "Invalid procedure call or argument";
    case err::kOverflow:
        return "Overflow";
    case err::kOutOfMemory:
        return "Out of memory";
    case err::kSubscript:
        return "Subscript out of range";
    case err::kDivisionByZero:
        return "Division by zero";
    case err::kTypeMismatch:
        return "Type mismatch";
    case err::kBadFileNumber:
        return "Bad file name or number";
    case err::kFileNotFound:
        return "File not found";
    case err::kDeviceIo:
        return "Device I/O error";
    case err::kDiskFull:
        return "Disk full";
    case err::kInputPastEnd:
        return "Input past end of file";
    case err::kPermissionDenied:
        return "Permission denied";
    case err::kPathFileAccess:
        return "Path/File access error";
    case err::kPathNotFound:
        return "Path not found";
    case err::kInvalidFormat:
        return "Invalid file format";
    // Zero and negative numbers end here too.
    default:
        return "Application-defined or object-defined error";
    }
}

} // namespace vorn::pdf
