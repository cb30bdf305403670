// Engine: the work behind vbPDF. It holds the document state and declares the class's
// members (documented in pdf/vbpdf.h, which forwards each to them) and the internal routines
// the engine's parts share. Private to pdf/ and the engine's tests.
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
    // ======== The class's members (see pdf/vbpdf.h) ========
    Engine();
    explicit Engine(EngineHooks hooks);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void Abort();
    std::string BeginDoc(const std::string& Filename);
    void SetScale(std::int32_t ScaleMode, float UserFactor = 0);
    void SetPaperSize(std::int32_t PaperSize, float UserWidth = 0, float UserHeight = 0);
    void SetMargins(float Left, float Right, float Top, float Bottom, bool ClipPage);
    void SetPageView(std::int32_t ViewMode);
    void SetDocProperty(const std::string& DocTitle, const std::string& DocSubject,
                        const std::string& DocAuthor, const std::string& DocCreator,
                        const std::string& DocProducer, const std::string& DocKeywords);
    void SetXY(float X, float Y);
    std::int32_t ErrNumber() const { return errors_.number(); }
    const std::string& ErrSource() const { return errors_.source(); }
    const std::string& ErrDescription() const { return errors_.description(); }
    std::int32_t FileSize() const { return writer_.FileSize(); }
    bool IsFileOpen() const { return writer_.IsOpen(); }
    float ScaleFactor() const { return geometry_.scale(); }
    std::string Version() const { return "2022.1"; }

    std::int32_t BeginPage(std::int32_t PageNumber = 0);
    void EndPage();
    void EndDoc();

    void BeginSpace(float NewX, float NewY, float ScaleX, float ScaleY, float anGLE);
    void EndSpace();
    void AxisRotation(float anGLE);
    void SetLineWidth(float Width);

    std::string AddBookmark(const std::string& Caption, std::int32_t Level,
                            std::int32_t TypeOfBookmark = 0, float Param1 = 0, float Param2 = 0,
                            float Param3 = 0, float Param4 = 0, const std::string& LinkParam = "",
                            const std::string& Color = "", std::int32_t FontStyle = 0);

    void SetCompression(std::int32_t ForText, std::int32_t ForImage, std::int32_t ForEmbeddedFile);

    void SetFont(const std::string& Family, float Size = 0, std::int32_t Style = 0,
                 std::int32_t Charset = 0);
    void DrawText(float x, float y, const std::string& Text, std::int32_t Align = 1);
    float GetTextWidth(const std::string& Phrase) const;
    float GetTextHeight() const;

    void DrawImage(const std::string& Filename, float DestX, float DestY, float ImgWidth = 0,
                   float ImgHeight = 0, std::int32_t FrameNumber = 1,
                   const std::string& ColorMask = "", bool MantainRatio = false);
    void DrawImage(const std::string& Name, const MemoryImage& Image, float DestX, float DestY,
                   float ImgWidth = 0, float ImgHeight = 0);

    std::int32_t GetInfo(const std::string& Filename, std::string& PDFTitle,
                         std::string& PDFSubject, std::string& PDFAuthor,
                         std::int16_t& PDFEncrypted, std::int16_t& PDFa, std::int16_t& PDFVersion);
    std::int32_t GetInfo(const std::string& Filename);
    bool GetInfoPage(const std::string& Filename, std::int32_t PageNumber, float& Width,
                     float& Height, std::int16_t& Rotate);
    void ImportPage(const std::string& Filename, std::int32_t PageNumber, float DestX = 0,
                    float DestY = 0, float xDim = 0, float YDim = 0);
    void SetReaderDiagnostics(ReaderDiagnostics* sink) { readerDiagnostics_ = sink; }

    void SetColorFill(const std::string& Color);
    void SetColorLine(const std::string& Color);
    void SetColorText(const std::string& Color);
    void SetLineStyle(std::int32_t Style, float MiterLimit);
    void SetDash(const std::string& Pattern, float Phase);
    void SetAlpha(std::int32_t value);
    void SetAlphaFill(std::int32_t value);
    void SetAlphaLine(std::int32_t value);
    void SetBlend(std::int32_t Mode);
    void AxisScaling(float ScaleX, float ScaleY);
    void AxisSkewing(float AngleX, float AngleY);
    void AxisTranslation(float TranslateX, float TranslateY);
    void MoveTo(float x, float y);
    void DrawLineTo(float x, float y, std::int32_t Options);
    void DrawLine(float X1, float Y1, float X2, float Y2, std::int32_t Options);
    void DrawRect(float x, float y, float xDim, float YDim, std::int32_t Options,
                  std::int32_t Border, float Ray);
    void DrawCircle(float x, float y, float Ray, std::int32_t Options);
    void DrawEllipse(float x, float y, float XRay, float YRay, std::int32_t Options);
    void DrawArc(float x, float y, float Ray, float StartAngle, float EndAngle, float Ratio,
                 bool Pie, std::int32_t Quality, std::int32_t Options);
    void DrawCurve(std::int32_t CurveType, float X1, float Y1, float X2, float Y2, float X3,
                   float Y3, std::int32_t Options);
    void DrawPolygon(float x, float y, float Ray, std::int32_t Sides, std::int32_t Options);
    void DrawPolyline(const std::vector<float>& Points, std::int32_t Options);
    void PaintPath(std::int32_t Options);
    void BeginObject(const std::string& Alias, std::int32_t Options);
    void EndObject();
    void DrawObject(const std::string& Name);
    void BeginTiling(const std::string& Alias, float XMin, float YMin, float XMax, float YMax,
                     float XStep, float YStep, std::int32_t Style);
    void EndTiling();
    void BeginLayer(const std::string& Layer, bool StartState, bool ShowInList,
                    const std::string& Parent);
    void EndLayer();
    void BeginConditionalLayer(const std::string& Layers, std::int32_t Visibility);
    void EndConditionalLayer();

    std::string AddImage(const std::string& Alias, const std::vector<std::uint8_t>& ImgSample,
                         std::int32_t FrameNumber = 1, const std::string& ColorMask = "");
    std::string AddImagePattern(const std::string& Alias, std::int32_t ImgWidth,
                                std::int32_t ImgHeight, const std::vector<std::uint8_t>& ImgSample,
                                const std::vector<std::uint8_t>& ImgPalette,
                                const std::string& ColorMask = "");
    void AddGradient(const std::string& Alias, std::int32_t Style, const std::string& StartColor,
                     const std::string& EndColor, float XStart, float YStart, float XEnd,
                     float YEnd, float RStart, float REnd, bool ExtendBefore, bool ExtendAfter);
    void DrawNote(const std::string& Text, float x, float y, float Width, float Height,
                  std::int32_t TextAlign = 1, std::int32_t Border = 0, float DashOn = 0,
                  float DashOff = 0, std::int32_t Flag = 0);
    void DrawPlaceHolder(std::string& Content, std::int32_t PlaceHolder, float x, float y,
                         float Width = 0, float Height = 0, std::int32_t Flag = 0);
    bool AddAttach(const std::string& FilePath, std::string& Filename,
                   const std::string& Description = "");
    void LinkTo(const std::string& Destination, std::int32_t BorderWidth = 0,
                std::int32_t OnMouseDown = 0, std::int32_t TypeOfLink = 0, float x = 0, float y = 0,
                float Width = 0, float Height = 0, float Zoom = 100);
    void DefineRef(const std::string& RefName, std::int32_t TypeOfBookmark = 0, float x = 0,
                   float y = 0, float Width = 0, float Height = 0, float Zoom = 100);

    void SetFontSize(float Points);
    void SetTextMode(std::int32_t Mode);
    void SetWordSpacing(float w);
    void SetCharSpacing(float w);
    void SetTextHorizontalScaling(float Percent);
    void WriteText(const std::string& Text, std::int32_t TextStyle = 0, float PercenteSize = 100);
    void WriteTextLn(const std::string& Text);
    void DrawTextCircular(float x, float y, float Ray, const std::string& Text, float StartAngle,
                          std::int32_t Align = 0);
    void SetBoxStyle(float LineSpacing, float Indentation, float PaddingLeft, float PaddingTop,
                     float PaddingRight, float PaddingBottom, std::int32_t BoxBorder, float Ray);
    std::string DrawTextBox(float x, float y, float Width, float Height, const std::string& Text,
                            std::int32_t Align = 1, std::int32_t Options = 1);
    void SetTextTag(const std::string& TagName, const std::string& FontFamily, float FontSize,
                    std::int32_t FontStyle, std::int32_t encoding, const std::string& FontColor,
                    const std::string& BackColor);
    std::string DrawTextRich(float x, float y, float Width, float Height, const std::string& Text,
                             std::int32_t Align = 1, std::int32_t Options = 1);
    void BeginTable(float x, float y, float RowsHeight, const std::vector<float>& ColsWidth);
    std::array<float, 4> TableCell(std::int32_t row, std::int32_t col, std::int32_t RowSpan = 1,
                                   std::int32_t ColSpan = 1, std::int32_t Options = 0,
                                   std::int32_t BoxBorder = 15, float Ray = 0);
    void TableRowHeight(float value);
    void EndTable();

    float GetX() const;
    float GetY() const;
    float GetPageWidth(bool KeepMargins) const;
    float GetPageHeight(bool KeepMargins) const;
    std::int32_t GetPage() const { return pages_.current(); }
    std::int32_t GetPages() const { return pages_.count(); }
    void SetPrecision(std::int32_t w);
    void SetMemoryUsage(std::int32_t value);
    void OpenDoc();
    void BeginOnPage(std::int32_t& PageNumber);
    void EndOnPage();
    void SwapPages(std::int32_t FirstPage, std::int32_t SecondPage);
    void SetLabel(std::int32_t PageLabel, const std::string& LabelPrefix, std::int32_t FirstValue);
    void SetPageTransition(std::int32_t Transition, float ShowTime, float TransTime);
    void SetViewerPreferences(std::int32_t Mode);
    void SetProtection(std::int32_t Mode, const std::string& OwnerPwd, const std::string& UserPwd);
    void SetPDFa(std::int32_t value);

    void DrawField(const std::string& FieldName, std::int32_t FieldType, float x, float y,
                   float xDim, float YDim, const std::string& value, const std::string& Param,
                   const std::string& Tooltip, std::int32_t Options);
    void OnFieldEvent(std::int32_t OnEvent, const std::string& FieldName,
                      const std::string& Action);
    void OnDocEvent(std::int32_t EventType, const std::string& Script, std::int32_t ResetScript);

    std::string GetContentPage(const std::string& Filename, std::int32_t PageNumber);

    std::string AddFont(const std::string& TTFFile, const std::string& FontAlias,
                        std::int32_t Embedded, std::int32_t encoding);
    float DrawBarCode(std::int32_t BarCodeType, const std::string& code, float x, float y,
                      bool ShowCode, float ZoomFactor, float Height, bool AddCheck);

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
    LocalDateTime Now() const;
    double NextRandom();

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
