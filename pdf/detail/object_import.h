// Copying objects of a source document into the output, shared by ImportPage and the reader
// extras.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/detail/document.h"

namespace vorn::pdf {

class SourceReader;

// Copies every object the raw text references into the output (each source object once per
// document) and rewrites the references (page_import.cpp).
std::string ImportObjects(Document& doc, SourceReader& reader, const std::string& text,
                          std::int32_t ownerObject);
// The same for the current source of the reader (GetInfo's); throws RuntimeError 9 without
// one (extended/reader_extras.cpp).
void CopyReferencedObjects(Document& doc, std::string& text);
// The text last loaded into the reader's parser (the page dictionary of GetContentPage).
inline const std::string& zzPrsGetText(const Document& doc) { return doc.sources().parserText(); }

} // namespace vorn::pdf
