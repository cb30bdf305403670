// vbPDF's construction and its members that only read a component. The other members are
// defined in the files of their subject (see pdf/vbpdf.h), over the engine's components.
#include <utility>

#include "pdf/detail/engine.h"

namespace vorn::pdf {

vbPDF::vbPDF() : vbPDF(EngineHooks{}) {}

vbPDF::vbPDF(EngineHooks hooks) : engine_(std::make_unique<Engine>(*this, std::move(hooks))) {
    // A new instance starts as a new document.
    Abort();
}

vbPDF::~vbPDF() = default;

std::int32_t vbPDF::ErrNumber() const { return engine_->errors().number(); }
const std::string& vbPDF::ErrSource() const { return engine_->errors().source(); }
const std::string& vbPDF::ErrDescription() const { return engine_->errors().description(); }
std::int32_t vbPDF::FileSize() const { return engine_->writer().FileSize(); }
bool vbPDF::IsFileOpen() const { return engine_->writer().IsOpen(); }
float vbPDF::ScaleFactor() const { return engine_->geometry().scale(); }
std::int32_t vbPDF::GetPage() const { return engine_->pages().current(); }
std::int32_t vbPDF::GetPages() const { return engine_->pages().count(); }
void vbPDF::SetReaderDiagnostics(ReaderDiagnostics* sink) { engine_->readerDiagnostics_ = sink; }

} // namespace vorn::pdf
