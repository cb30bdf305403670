// What every PDF product of this folder does around its pages: a fresh engine instance with the
// document properties, millimetres (or another unit), A4, no margins with clipping, pages not
// rotated and, while pdfCOMPRIMI is on, compression 2, 4, 2. The file is written under a
// scratch name beside the target and takes the target's name only when it is complete, so a
// run that stops half-way never leaves half a print file in the job folder.
#pragma once

#include "pdf/vbpdf.h"
#include "platform/dialogs.h"
#include "platform/replacing_file.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn::shell {
class Services;
}

namespace vorn::print {

// The output could not be written (an unreachable folder, a full disk, a file in use).
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The hourglass while a product is made.
using BusyCursor = platform::BusyCursor;

struct DocProperties {
    std::string title, subject, author, creator, producer, keywords;
};

class PdfOutput {
public:
    // `target` is a path text of the file layer. Throws PrintError when its folder cannot be
    // reached or the file cannot be created.
    PdfOutput(shell::Services& svc, std::string_view target, const DocProperties& properties,
              bool compress, std::int32_t scaleMode = 2);
    ~PdfOutput(); // an unfinished output is dropped
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    pdf::vbPDF& doc() { return doc_; }
    // The native path of a picture (a path text) when the file exists.
    std::optional<std::string> picture(std::string_view pathText) const;
    // Ends the document and gives the file its name; throws PrintError when that fails.
    void finish();

private:
    shell::Services& svc_;
    pdf::vbPDF doc_;
    std::string target_;                          // native
    std::optional<platform::ReplacingFile> file_; // beside the target
};

} // namespace vorn::print
