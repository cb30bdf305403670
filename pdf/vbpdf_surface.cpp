// vbPDF's construction and its members that only read a component. The other members are
// defined in the files of their subject (see pdf/vbpdf.h), over the engine's components.
#include <utility>

#include "pdf/detail/document.h"

namespace vorn::pdf {

vbPDF::vbPDF() : vbPDF(EngineHooks{}) {}

vbPDF::vbPDF(EngineHooks hooks) : document_(std::make_unique<Document>(*this, std::move(hooks))) {
    // A new instance starts as a new document.
    Abort();
}

vbPDF::~vbPDF() = default;

std::int32_t vbPDF::ErrNumber() const { return document_->errors().number(); }
const std::string& vbPDF::ErrSource() const { return document_->errors().source(); }
const std::string& vbPDF::ErrDescription() const { return document_->errors().description(); }
std::int32_t vbPDF::FileSize() const { return document_->writer().FileSize(); }
bool vbPDF::IsFileOpen() const { return document_->writer().IsOpen(); }
float vbPDF::ScaleFactor() const { return document_->geometry().scale(); }
std::int32_t vbPDF::GetPage() const { return document_->pages().current(); }
std::int32_t vbPDF::GetPages() const { return document_->pages().count(); }
void vbPDF::SetReaderDiagnostics(ReaderDiagnostics* sink) { document_->setReaderDiagnostics(sink); }

} // namespace vorn::pdf
