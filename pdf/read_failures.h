// Why the reader could not read a source file whole: one kind per failure, each with the
// error number it records and its description. Every answer of no pages records one of them
// (with the file), so that a count of 0 always says why.
#pragma once

#include <cstdint>

#include "pdf/errors.h"

namespace vorn::pdf {

enum class ReadFailure : std::uint8_t {
    // The file.
    FileNotFound,
    FileAccess,
    Encrypted,
    EmptyFile,
    // Numbers and the data they describe.
    NumberOutOfRange,
    NumberUnreadable,
    XrefRowUnreadable,
    StreamUndecodable,
    ObjectStreamDamaged,
    OutOfMemory,
    Unexpected,
    // The page tree.
    NoCatalog,
    RootNotPages,
    KidUnresolved,
    KidWrongType,
    KidsUnreadable,
    NodeMetTwice,
    CountUnreadable,
    CountDisagrees,
    NoPages,
};

struct ReadFailureKind {
    ReadFailure failure;
    std::int32_t number;
    const char* description;
};

// The table: every kind once, in the order of the enumeration.
inline constexpr ReadFailureKind kReadFailures[] = {
    {ReadFailure::FileNotFound, err::kFileNotFound, "File not found"},
    {ReadFailure::FileAccess, err::kPathFileAccess, "Path/File access error"},
    {ReadFailure::Encrypted, err::kInvalidFormat, "Invalid file format"},
    {ReadFailure::EmptyFile, err::kInputPastEnd, "Input past end of file"},
    {ReadFailure::NumberOutOfRange, err::kOverflow, "Overflow"},
    {ReadFailure::NumberUnreadable, err::kTypeMismatch, "Type mismatch"},
    {ReadFailure::XrefRowUnreadable, err::kTypeMismatch, "Type mismatch"},
    {ReadFailure::StreamUndecodable, err::kSubscript, "Subscript out of range"},
    {ReadFailure::ObjectStreamDamaged, err::kSubscript, "Subscript out of range"},
    {ReadFailure::OutOfMemory, err::kOutOfMemory, "Out of memory"},
    {ReadFailure::Unexpected, err::kSubscript, "Subscript out of range"},
    {ReadFailure::NoCatalog, err::kInvalidFormat, "Invalid file format (no catalog)"},
    {ReadFailure::RootNotPages, err::kInvalidFormat,
     "Invalid file format (the catalog's /Pages is no page tree node)"},
    {ReadFailure::KidUnresolved, err::kInvalidFormat,
     "Invalid file format (a page tree kid that leads to no object)"},
    {ReadFailure::KidWrongType, err::kInvalidFormat,
     "Invalid file format (a page tree kid that is neither a page nor a node)"},
    {ReadFailure::KidsUnreadable, err::kInvalidFormat,
     "Invalid file format (a page tree node whose /Kids is no array of references)"},
    {ReadFailure::NodeMetTwice, err::kInvalidFormat,
     "Invalid file format (a page tree node or page met twice)"},
    {ReadFailure::CountUnreadable, err::kInvalidFormat,
     "Invalid file format (the page tree's /Count is no whole number)"},
    {ReadFailure::CountDisagrees, err::kInvalidFormat,
     "Invalid file format (the page tree's /Count differs from its pages)"},
    {ReadFailure::NoPages, err::kInvalidFormat, "Invalid file format (a page tree without pages)"},
};

// The kind's entry of the table.
const ReadFailureKind& FailureKind(ReadFailure failure);

// The run-time error a failure records.
RuntimeError ReadError(ReadFailure failure);

// Throws that error.
[[noreturn]] void Fail(ReadFailure failure);

} // namespace vorn::pdf
