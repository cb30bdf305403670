// The open files of a list of sources. A source's file is opened once per output document:
// when it is indexed, or at its first read after the files were closed, and it stays open
// until EndDoc (or until the list goes), so that GetInfo, GetInfoPage and ImportPage on the
// same source cost no further open. At most kMaxOpenSourceFiles are open at once: a document
// that reads many sources one after the other (a volume) closes the one opened longest ago.
#pragma once

#include <cstddef>
#include <vector>

#include "pdf/source_document.h"

namespace vorn::pdf {

inline constexpr std::size_t kMaxOpenSourceFiles = 16;

// The open file of `doc` (one of `sources`), opened by its path when it is not open. Throws
// RuntimeError 53 when the file cannot be opened.
SourceFile& OpenSourceFile(std::vector<SourceDocument>& sources, SourceDocument& doc);

// Makes `file`, just opened for `doc`, the source's kept file.
void KeepSourceFile(std::vector<SourceDocument>& sources, SourceDocument& doc,
                    std::shared_ptr<SourceFile> file);

// Closes every open file of the list; the indexes stay.
void CloseSourceFiles(std::vector<SourceDocument>& sources);

} // namespace vorn::pdf
