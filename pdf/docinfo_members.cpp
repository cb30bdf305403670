// Document::GetInfo and Document::GetInfoPage: the class's face of the document-information reader.
#include "pdf/detail/document.h"
#include "pdf/docinfo.h"
#include "pdf/held_source.h"

namespace vorn::pdf {

// Hands requests for document information and page geometry to the source set held by the
// document. The full GetInfo does the reading; the short overload calls it with throw-away
// outputs, and GetInfoPage calls that overload before asking for the geometry. Errors passed to
// the callback are recorded under "GetInfo", also when GetInfoPage started the read.
std::int32_t vbPDF::GetInfo(const std::string& Filename, std::string& PDFTitle,
                            std::string& PDFSubject, std::string& PDFAuthor,
                            std::int16_t& PDFEncrypted, std::int16_t& PDFa,
                            std::int16_t& PDFVersion) {
    Document& impl = *document_;
    DocumentInfo info;
    const std::int32_t pages = impl.sources().ReadInfo(
        Filename, info, impl.readerDiagnostics(),
        [&](const RuntimeError& e) { impl.errors().Record("GetInfo", Filename, e); });
    // With no current source after the read, the caller's six variables keep their old values; the
    // page result is returned either way.
    if (impl.sources().current() != 0) {
        PDFTitle = info.title;
        PDFSubject = info.subject;
        PDFAuthor = info.author;
        PDFEncrypted = info.encrypted;
        PDFa = info.pdfa;
        PDFVersion = info.version;
    }
    return pages;
}

std::int32_t vbPDF::GetInfo(const std::string& Filename) {
    std::string t, s, a;
    std::int16_t e = 0, p = 0, v = 0;
    return GetInfo(Filename, t, s, a, e, p, v);
}

bool vbPDF::GetInfoPage(const std::string& Filename, std::int32_t PageNumber, float& Width,
                        float& Height, std::int16_t& Rotate) {
    Document& impl = *document_;
    // The result is dropped here: the geometry call below alone decides what the caller gets back.
    GetInfo(Filename);
    return impl.sources().ReadPageGeometry(Filename, PageNumber, impl.geometry().scale(), Width,
                                           Height, Rotate, impl.readerDiagnostics());
}

void vbPDF::OfferSource(std::shared_ptr<const HeldSource> Source) {
    document_->sources().Offer(std::move(Source));
}

} // namespace vorn::pdf
