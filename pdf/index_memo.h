// Indexes of small source files read lately by this thread, by path and content. A letter's
// page count is asked for at several steps of its production, each time on a fresh list of
// sources; a file that holds the very bytes it held when it was indexed is not parsed again.
// The index is made from the bytes and the path alone, so an equal file gives an equal index.
// Only indexes read without any error or diagnostic are kept: a recalled index reports
// nothing, as it did when it was read.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/reader_file.h"
#include "pdf/source_document.h"

namespace vorn::pdf {

// Files of this size and larger are always read afresh.
inline constexpr std::int64_t kRememberedFileLimit = 64 * 1024;

// The index of the open `file` at the path `key`, when this thread indexed these bytes there.
bool RecallIndex(const std::string& key, SourceFile& file, SourceIndex& into);

// Keeps `index`, just read without a fault from `file`, for later lists.
void RememberIndex(const SourceIndex& index, SourceFile& file);

} // namespace vorn::pdf
