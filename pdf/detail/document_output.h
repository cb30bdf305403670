// Parts of the document that EndDoc writes and that the page, outline and extended members
// also reach: outline, automatic page objects, page labels, attachments, the
// annotation object, and the extended features' finishing steps.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/detail/document.h"

namespace vorn::pdf {

// The outline objects; returns the outline root's number, 0 without entries (outline.cpp).
std::int32_t WriteOutlines(Document& doc);
// The form objects placed on pages automatically (their placement bits), behind (false) or
// over (true) the page content of the page being closed (outline.cpp).
void DrawAutoObjects(Document& doc, bool foreground);
// The file position of a 1-based page position's page object.
std::int32_t PageObjectAt(const Document& doc, std::int32_t position);
// The page-label entries of SetLabel, formatted for the object being written.
std::string FormatPageLabels(Document& doc);
// One annotation object (and the embedded file after it when embed is set), listed on the open
// page or the form object being recorded (extended/annotations.cpp).
void WriteAnnotation(Document& doc, std::string text, const std::string& contents,
                     const std::string& title, const std::string& appearance,
                     const std::string& path, bool embed);
// The inside of the catalog's /EmbeddedFiles /Names array, sorted by name as a name tree must
// be; called by EndDoc while the catalog is the current object.
std::string FormatAttachmentNames(Document& doc);
// EndDoc's part of the extended features: never-recorded form objects.
void FinishFormObjects(Document& doc);

} // namespace vorn::pdf
