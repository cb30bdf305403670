// Engine::GetInfo and Engine::GetInfoPage: the class's face of the document-information reader.
#include "pdf/detail/engine.h"
#include "pdf/docinfo.h"

namespace vorn::pdf {

std::int32_t Engine::GetInfo(const std::string& Filename, std::string& PDFTitle,
                             std::string& PDFSubject, std::string& PDFAuthor,
                             std::int16_t& PDFEncrypted, std::int16_t& PDFa,
                             std::int16_t& PDFVersion) {
    DocumentInfo info;
    const std::int32_t pages = ReadDocumentInfo(
        sources_.documents(), sources_.current(), Filename, info, readerDiagnostics_,
        [&](const RuntimeError& e) { errors_.Record("GetInfo", Filename, e); });
    if (sources_.current() != 0) {
        PDFTitle = info.title;
        PDFSubject = info.subject;
        PDFAuthor = info.author;
        PDFEncrypted = info.encrypted;
        PDFa = info.pdfa;
        PDFVersion = info.version;
    }
    return pages;
}

std::int32_t Engine::GetInfo(const std::string& Filename) {
    std::string t, s, a;
    std::int16_t e = 0, p = 0, v = 0;
    return GetInfo(Filename, t, s, a, e, p, v);
}

bool Engine::GetInfoPage(const std::string& Filename, std::int32_t PageNumber, float& Width,
                         float& Height, std::int16_t& Rotate) {
    GetInfo(Filename);
    return ReadPageGeometry(sources_.documents(), sources_.current(), Filename, PageNumber,
                            geometry_.scale(), Width, Height, Rotate, readerDiagnostics_);
}

} // namespace vorn::pdf
