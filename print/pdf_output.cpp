/*
 * Opens a PDF on a scratch file, lends it to the caller for drawing through doc(), and renames it
 * to the target in finish(). Destruction without a completed commit aborts the document and
 * discards the scratch file. An unreachable target, a failed BeginDoc and a refused commit are
 * reported as PrintError.
 */
#include "print/pdf_output.h"

#include "platform/dialogs.h"
#include "shell/services.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vorn::print {

PdfOutput::PdfOutput(shell::Services& svc, std::string_view target, const DocProperties& p,
                     bool compress, std::int32_t scaleMode)
    : svc_(svc) {
    const auto native = svc.files().native(target);
    if (!native)
        throw PrintError("percorso non raggiungibile: " + std::string(target));
    target_ = native->string();
    file_.emplace(*native, "~");
    doc_.SetDocProperty(p.title, p.subject, p.author, p.creator, p.producer, p.keywords);
    doc_.SetScale(scaleMode);
    doc_.SetPaperSize(0);
    doc_.SetMargins(0, 0, 0, 0, true);
    doc_.SetPageView(0);
    if (compress)
        doc_.SetCompression(2, 4, 2);
    doc_.BeginDoc(file_->scratch());
    if (doc_.ErrNumber() != 0)
        throw PrintError(doc_.ErrDescription());
}

PdfOutput::~PdfOutput() {
    // file_ holds a value here, because a constructor that throws never leads to this destructor.
    if (file_->done())
        return;
    doc_.Abort();
    file_->discard();
}

std::optional<std::string> PdfOutput::picture(std::string_view pathText) const {
    const auto native = svc_.files().native(pathText);
    // With ec, a file system error counts as a missing picture instead of throwing.
    std::error_code ec;
    if (!native || !std::filesystem::is_regular_file(*native, ec))
        return std::nullopt;
    return native->string();
}

void PdfOutput::finish() {
    doc_.EndDoc();
    if (!file_->commit())
        throw PrintError("impossibile scrivere il file " + target_);
}

} // namespace vorn::print
