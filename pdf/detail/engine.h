// Engine: the document behind a vbPDF instance. It holds the document's components and the
// internal routines its parts share; vbPDF's members (pdf/vbpdf.h) are defined over it in
// the files of their subject. Private to pdf/ and the engine's tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
#include "pdf/errors.h"
#include "pdf/flate_encoder.h"
#include "pdf/image_decoders.h"
#include "pdf/memory_image.h"
#include "pdf/reader_diagnostics.h"
#include "pdf/vbpdf.h"

namespace vorn::pdf {

struct RichLayout;

// The option bits of a form field (DrawField's Options).
struct FieldOptions {
    std::uint32_t bits = 0;
    bool has(std::uint32_t bit) const { return (bits & bit) != 0; }
};

// Object numbers and texts that EndDoc's steps hand on to the catalog and the trailer
// (0 = not written).
struct AssemblyObjects {
    std::int32_t outlineRoot = 0, destinations = 0, encryption = 0, metadata = 0;
    std::int32_t outputIntent = 0, catalog = 0, info = 0;
    // Document scripts: the stream of each event, the global script and its name tree.
    std::int32_t docOpen = 0, willClose = 0, willSave = 0, didSave = 0, willPrint = 0, didPrint = 0,
                 global = 0, globalNames = 0;
    // Optional content: "n 0 R " of every, the visible and the hidden group; the order text.
    std::string allGroups, onGroups, offGroups, order;
    std::int32_t printerLayer = 0, screenLayer = 0;
};

class SourceReader;

class Engine {
public:
    // The engine of `owner`, whose members (pdf/vbpdf.h) are written over it and its
    // components directly.
    Engine(vbPDF& owner, EngineHooks hooks);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The instance the engine works for: the routines below reach vbPDF's members through it.
    vbPDF& owner() { return owner_; }
    const vbPDF& owner() const { return owner_; }

    // ======== Internal routines, shared by the engine's parts ========

    // The hooks (the engine's tests reach them and the components through
    // pdf/testing/engine_access.h).
    EngineHooks& hooks() { return hooks_; }
    // The components the document holds.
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

    // Writer building blocks. AddToContent appends an operator line to the content being
    // recorded: the open page, else the form object, else the tiling pattern.
    void AddToContent(std::string_view text);
    // A coordinate in user units written in points.
    std::string FormatCoord(float x) const;
    // A colour text made canonical ("#r g b", "@c m y k", "%g", an upper-case pattern name,
    // or "" for none); `secondary` takes the colour of an uncoloured pattern.
    void ParseColor(std::string& color, std::string& secondary) const;
    // Writes one text line; `text` is cleaned in place under justification (flag 64).
    void PlaceText(float x, float y, float boxWidth, std::string& text, float indent,
                   std::int32_t flags, bool newLine);
    // Underline, overline and strike-through of the current font style under a line that
    // starts at `startPoints` (points) on baseline y.
    void DrawTextDecorations(float startPoints, float y, float lineWidth);
    // Vector importers (eps_import.cpp, wmf_import.cpp), called by DrawImage: replay the file
    // in the box (x, y) width x height (user units; 0 sizes follow the file's extent).
    // Failures are recorded as "vbPDF.DrawImage" with the path.
    void DrawEPS(const std::string& path, float& x, float& y, float& width, float& height);
    void DrawWMF(const std::string& path, float& x, float& y, float& width, float& height);

    // Annotations (extended/annotations.cpp): one annotation object (and the embedded file
    // after it when embed is set), listed on the open page or the form object being recorded.
    void WriteAnnotation(std::string text, const std::string& contents, const std::string& title,
                         const std::string& appearance, const std::string& path, bool embed);
    // The inside of the catalog's /EmbeddedFiles /Names array, sorted by name as a
    // name tree must be; called by EndDoc while the catalog is the current object.
    std::string FormatAttachmentNames();
    // Rich text (extended/rich_text.cpp): fills run RunNumber of rich line LineNumber (both
    // from 1) from the text in the font of the stack entry at Depth; answers the entry's line
    // height and descent (user units).
    void AddRichSegment(std::int32_t LineNumber, std::int32_t RunNumber, const std::string& RunText,
                        const std::vector<TextTagRecord>& Stack, std::int32_t Depth,
                        float& LineHeight, float& Descent);
    // ImportPage's steps, in the order it takes them (page_import.cpp).
    SourceDocument& ImportSource(const std::string& Filename, std::int32_t PageNumber);
    void WritePageForm(SourceDocument& doc, std::int32_t PageNumber, const std::string& name);
    void WriteFormObject(std::int32_t form, const float box[4], const std::string& resources,
                         std::string& content, const std::string& filter,
                         const std::string& decodeParms, bool hasContent);
    void DrawPageForm(const SourcePage& page, const std::string& name, float DestX, float DestY,
                      float xDim, float YDim);
    // EndPage's steps, in the order it takes them (pages.cpp).
    std::string PageContentText() const;
    void WritePageWidgets();
    std::string WidgetKeys(const FieldRecord& f);
    std::string PageDictionaryBody(std::int32_t openScript, std::int32_t closeScript) const;
    // DrawField's type-specific keys (extended/form_fields.cpp).
    void AddFieldTypeKeys(FieldRecord& f, std::string& dict, std::int32_t FieldType,
                          std::int64_t flags, const FieldOptions& opt, const std::string& value,
                          const std::string& Param);
    // DrawTextRich's steps, in the order it takes them (RichLayout: the call's working state).
    void StartRichLayout(RichLayout& r, const std::string& Text);
    void LayOutRichText(RichLayout& r);
    void StartRichLine(float width, bool indented);
    void CloseRichRun(RichLayout& r, const std::string& run, float trailingSpace, bool afterTag);
    float CountRichSpace(const RichLayout& r);
    float MeasureRichText(const RichLayout& r, const std::string& t);
    void EndRichLine(const RichLayout& r, const std::string& rest);
    void OpenRichTag(RichLayout& r, std::size_t p);
    void CloseRichTag(RichLayout& r, std::size_t p);
    bool EndRichWord(RichLayout& r, std::size_t p);
    void WrapRichLine(RichLayout& r, std::size_t p);
    float RichTextHeight() const;
    void RestoreRichCallFont(const RichLayout& r);
    std::string DrawRichLines(RichLayout& r, float x, float y, std::int32_t Align, float height,
                              const std::string& Text, float& baseline);
    void DrawRichLine(const RichLayout& r, RichLine& line, float x, float baseline,
                      std::int32_t Align);
    void PaintRichBackground(const RichRun& run, float extra);
    // Reader extras (extended/reader_extras.cpp): copies the objects of the current source
    // that the text references into the output and rewrites the references (the import
    // copier; throws RuntimeError 9 without a source); the text last loaded into the reader's
    // parser (the page dictionary of GetContentPage).
    void CopyReferencedObjects(std::string& text);
    const std::string& zzPrsGetText() const { return sources_.parserText(); }
    // The drawers behind DrawBarCode (extended/barcodes.cpp); each answers its width.
    float DrawEan13(const std::string& code, float x, float y, bool ShowCode, float ZoomFactor,
                    float Height);
    float DrawEan8(const std::string& code, float x, float y, bool ShowCode, float ZoomFactor,
                   float Height);
    float DrawCode39(const std::string& code, float x, float y, bool ShowCode, float ZoomFactor,
                     float Height, bool AddCheck);
    float DrawInterleaved2of5(const std::string& code, float x, float y, bool ShowCode,
                              float ZoomFactor, float Height, bool AddCheck);
    float DrawPostnet(const std::string& code, float x, float y, bool ShowCode, float ZoomFactor);
    float DrawCode128(const std::string& code, float x, float y, bool ShowCode, float ZoomFactor,
                      float Height);
    // EndDoc's part of the extended features: never-recorded form objects and cut layer cycles.
    void FinishFormObjects();
    void CutLayerCycles();

    // Text helpers.
    static std::string ReplaceText(const std::string& text, const std::string& find,
                                   const std::string& replacement, std::int32_t start = 1,
                                   std::int32_t count = -1);
    static std::vector<std::string> SplitText(const std::string& text,
                                              const std::string& separator);
    static std::string DecodeHex(std::string_view hex);
    static void ResetBuffer(ContentBuffer& b) { b.text.clear(); }
    static void AppendToBuffer(ContentBuffer& b, std::string_view t) { b.text.append(t); }
    static const std::string& GetBufferText(const ContentBuffer& b) { return b.text; }
    std::string ConvertHexColor(std::string_view hex) const;
    void EmitFillColor(const ColorSpec& spec, std::string& secondary);
    void EmitStrokeColor(const ColorSpec& spec, std::string& secondary);
    void PushState();
    void PopState();
    void SetLastRect(float left, float top, float right, float bottom);
    // Outline, automatic page objects, layer order
    std::int32_t WriteOutlines();
    void DrawAutoObjects(bool foreground);
    std::string BuildLayerOrder(const std::string& parent);
    // Assembly: EndDoc's steps, in the order it takes them.
    void FinishOpenContent();
    std::int32_t WriteDestinations();
    std::int32_t WriteEncryptionDictionary();
    void WriteDocumentScripts(AssemblyObjects& o);
    void WriteLayers(AssemblyObjects& o);
    void WriteLayerGroups();
    std::int32_t WriteMetadata();
    void WriteSharedResources();
    void WritePages();
    std::int32_t WriteOutputIntent();
    std::int32_t WriteCatalog(const AssemblyObjects& o);
    void WriteCatalogNames(const AssemblyObjects& o);
    void WriteCatalogActions(const AssemblyObjects& o);
    void WriteCatalogLayers(const AssemblyObjects& o);
    void WriteCatalogViewerSettings();
    std::int32_t WriteInfoDictionary();
    void WriteXrefAndTrailer(const AssemblyObjects& o);
    std::string BuildXmpMetadata() const;
    // The file position of a 1-based page position's page object.
    std::int32_t PageObjectAt(std::int32_t position) const;
    // Fonts (fonts.cpp): the font object of the newest font record; returns its number.
    std::int32_t WriteFontObject(const std::string& fontName, std::string_view fontFile,
                                 std::int32_t fontFileLength, const std::string& descriptor);
    // Text (text_output.cpp). MeasureText answers user units; 0 for a font index of 0 or less.
    float MeasureText(std::string_view text, std::int32_t fontIndex, float size) const;
    // Images (image_placement.cpp): with an empty path the given bytes are decoded instead of
    // a file. Each fills the newest image record and writes at most one image object.
    void LoadJPEG(const std::string& path, std::string_view bytes);
    void LoadPNG(const std::string& path, std::string_view bytes);
    void LoadTGA(const std::string& path, std::string_view bytes);
    void LoadBMP(const std::string& path, const std::string& colorMask, std::string_view bytes);
    void LoadGIF(const std::string& path, std::string_view bytes, std::int32_t frame);
    // Image objects (image_objects.cpp): the image XObject, and its palette as the next object
    // for indexed models; returns the image's object number.
    std::int32_t WriteImageObject(ColorModel model, const std::vector<std::uint8_t>& samples,
                                  const std::vector<std::uint8_t>& palette, std::int32_t width,
                                  std::int32_t height, int bits, const std::string& resourceName,
                                  const std::string& colorSpace, const std::string& filter,
                                  const std::string& mask);
    // A colour byte / 255 at the document's precision ("0.502").
    std::string FormatColorByte(std::uint8_t value) const;
    // Page import (page_import.cpp): copies every object the raw text references into the
    // output (each source object once per document) and rewrites the references.
    std::string ImportObjects(SourceReader& reader, const std::string& text,
                              std::int32_t ownerObject);
    // The page-label entries of SetLabel, formatted for the object being written.
    std::string FormatPageLabels();

private:
    friend class vbPDF;

    LocalDateTime Now() const;
    double NextRandom();

    vbPDF& owner_;
    EngineHooks hooks_;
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
    std::function<double()> defaultRandom_;
    ReaderDiagnostics* readerDiagnostics_ = nullptr;
};

namespace test_access {
inline Engine& Internals(vbPDF& pdf) { return *pdf.engine_; }
inline const Engine& Internals(const vbPDF& pdf) { return *pdf.engine_; }
} // namespace test_access

} // namespace vorn::pdf
