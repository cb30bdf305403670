// Document: the document behind a vbPDF instance, the holder of its components. vbPDF's
// members (pdf/vbpdf.h) are defined over it in the files of their subject; the routines that
// several of those files share are free functions over it, declared in the subject headers
// beside this one (content_output.h, text_output.h, image_output.h, object_import.h,
// document_output.h, barcode_drawers.h). Private to pdf/ and the engine's tests.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/detail/content_recorder.h"
#include "pdf/detail/document_properties.h"
#include "pdf/detail/drawing_resources.h"
#include "pdf/detail/error_record.h"
#include "pdf/detail/font_set.h"
#include "pdf/detail/graphics_stack.h"
#include "pdf/detail/image_set.h"
#include "pdf/detail/interactive_parts.h"
#include "pdf/detail/layer_set.h"
#include "pdf/detail/navigation.h"
#include "pdf/detail/object_writer.h"
#include "pdf/detail/page_geometry.h"
#include "pdf/detail/page_tree.h"
#include "pdf/detail/source_set.h"
#include "pdf/detail/text_frames.h"
#include "pdf/reader_diagnostics.h"
#include "pdf/vbpdf.h"

namespace vorn::pdf {

class Document {
public:
    // The document of `owner`, whose members (pdf/vbpdf.h) are written over it and its
    // components directly.
    Document(vbPDF& owner, EngineHooks hooks);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The instance the document belongs to: shared routines reach vbPDF's members through it.
    vbPDF& owner() { return owner_; }
    const vbPDF& owner() const { return owner_; }
    // The hooks (clock, random source, font folder...).
    EngineHooks& hooks() { return hooks_; }
    const EngineHooks& hooks() const { return hooks_; }
    // The sink of the reader's diagnostics (SetReaderDiagnostics); null for none.
    ReaderDiagnostics* readerDiagnostics() const { return readerDiagnostics_; }
    void setReaderDiagnostics(ReaderDiagnostics* sink) { readerDiagnostics_ = sink; }

    // The components (the engine's tests reach them through pdf/testing/engine_access.h).
    ErrorRecord& errors() { return errors_; }
    const ErrorRecord& errors() const { return errors_; }
    ObjectWriter& writer() { return writer_; }
    const ObjectWriter& writer() const { return writer_; }
    PageGeometry& geometry() { return geometry_; }
    const PageGeometry& geometry() const { return geometry_; }
    DocumentProperties& props() { return props_; }
    const DocumentProperties& props() const { return props_; }
    PageTree& pages() { return pages_; }
    const PageTree& pages() const { return pages_; }
    ContentRecorder& content() { return content_; }
    const ContentRecorder& content() const { return content_; }
    GraphicsStack& graphics() { return graphics_; }
    const GraphicsStack& graphics() const { return graphics_; }
    FontSet& fonts() { return fonts_; }
    const FontSet& fonts() const { return fonts_; }
    ImageSet& images() { return images_; }
    const ImageSet& images() const { return images_; }
    SourceSet& sources() { return sources_; }
    const SourceSet& sources() const { return sources_; }
    NavigationParts& navigation() { return navigation_; }
    const NavigationParts& navigation() const { return navigation_; }
    LayerSet& layers() { return layers_; }
    const LayerSet& layers() const { return layers_; }
    InteractiveParts& interactive() { return interactive_; }
    const InteractiveParts& interactive() const { return interactive_; }
    TextFrames& frames() { return frames_; }
    const TextFrames& frames() const { return frames_; }
    DrawingResources& drawing() { return drawing_; }
    const DrawingResources& drawing() const { return drawing_; }

private:
    vbPDF& owner_;
    EngineHooks hooks_;
    ReaderDiagnostics* readerDiagnostics_ = nullptr;
    ErrorRecord errors_;
    ObjectWriter writer_;
    PageGeometry geometry_;
    DocumentProperties props_;
    PageTree pages_;
    ContentRecorder content_;
    GraphicsStack graphics_;
    FontSet fonts_;
    ImageSet images_;
    SourceSet sources_;
    NavigationParts navigation_;
    LayerSet layers_;
    InteractiveParts interactive_;
    TextFrames frames_;
    DrawingResources drawing_;
};

namespace test_access {
inline Document& Internals(vbPDF& pdf) { return *pdf.document_; }
inline const Document& Internals(const vbPDF& pdf) { return *pdf.document_; }
} // namespace test_access

} // namespace vorn::pdf
