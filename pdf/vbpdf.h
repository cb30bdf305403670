// vbPDF: the system's PDF class. One instance writes one output PDF file (and may read source
// PDF files to count, measure and import their pages). Coordinates are given in user units
// (SetScale) and kept in points, measured from the top-left corner of the margin box with y
// growing downwards. Text is single-byte (Windows-1252 or the font charset's code page).
//
// This header is the class's surface. Its members are defined, over the document behind the
// instance (Document, pdf/detail/document.h, and its components), in the files of their subject:
// document object and settings (vbpdf.cpp, vbpdf_surface.cpp), pages (pages.cpp), assembly
// (assembly.cpp), graphics state and colours (graphics_state.cpp, colors.cpp), outline and
// automatic objects (outline.cpp), compression (compression.cpp, flate_encoder.cpp,
// encoders.cpp), fonts and text (fonts.cpp, font_metrics*.cpp, text_output.cpp), images
// (image_*.cpp), the reader and page import (reader*.cpp, docinfo*.cpp, page_import.cpp),
// vector files (eps_import.cpp, wmf_import.cpp), security (security*.cpp), and the features
// the application does not use (pdf/extended/). The engine's own tests reach the components
// through pdf/testing/engine_access.h and the shared routines through their pdf/detail/
// headers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/errors.h"
#include "pdf/reader_diagnostics.h"

namespace vorn::pdf {

// Local date and time as the clock hook gives it.
struct LocalDateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Hooks that make the output reproducible: the clock (CreationDate, /ID) and the random source
// (resource prefix, temporary file name). Unset hooks use the system clock and a
// non-repeating generator.
struct EngineHooks {
    std::function<LocalDateTime()> clock;
    // A number in [0, 1).
    std::function<double()> random;
    // When set, every reset uses this resource prefix instead of a random one.
    std::optional<std::string> fixedPrefix;
    // Program that OpenDoc starts with the output path as its only argument; empty: "xdg-open".
    std::string opener;
};

class Document;
class HeldSource;
class vbPDF;
struct MemoryImage;

namespace test_access {
// The engine behind an instance, for engine tests (pdf/testing/engine_access.h).
inline Document& Internals(vbPDF& pdf);
inline const Document& Internals(const vbPDF& pdf);
} // namespace test_access

class vbPDF {
public:
    vbPDF();
    explicit vbPDF(EngineHooks hooks);
    ~vbPDF();
    vbPDF(const vbPDF&) = delete;
    vbPDF& operator=(const vbPDF&) = delete;

    // ---- Document object ----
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
    std::int32_t ErrNumber() const;
    const std::string& ErrSource() const;
    const std::string& ErrDescription() const;
    std::int32_t FileSize() const;
    // True while the output file is open: from a BeginDoc that could create it until EndDoc
    // or Abort closes it. BeginDoc records its failure instead of raising it.
    bool IsFileOpen() const;
    // Points per user unit: the factor of the unit SetScale chose (1 before any SetScale).
    float ScaleFactor() const;
    std::string Version() const { return "2022.1"; }

    // ---- Pages and assembly ----
    // 0 appends; 1 .. page count inserts there. Returns the new page's position.
    std::int32_t BeginPage(std::int32_t PageNumber = 0);
    void EndPage();
    void EndDoc();
    // EndDoc, and the file written held as a source (held_source.h) that is to be known by
    // `Path` (where the caller puts the file), read through the descriptor that wrote it: a
    // later document can import its pages without opening the file. The source holds no
    // pages when the file could not be kept open.
    std::shared_ptr<const HeldSource> EndDocHeld(const std::string& Path);
    // Whether EndDoc flushes the output file to the disk before it closes it (off again at
    // the next BeginDoc or Abort): a caller that renames the file into place once it is on the
    // disk need not open it again to flush it.
    void SetFlushAtEnd(bool Flush);

    // ---- Graphics state ----
    void BeginSpace(float NewX, float NewY, float ScaleX, float ScaleY, float anGLE);
    void EndSpace();
    void AxisRotation(float anGLE);
    void SetLineWidth(float Width);

    // ---- Outline ----
    std::string AddBookmark(const std::string& Caption, std::int32_t Level,
                            std::int32_t TypeOfBookmark = 0, float Param1 = 0, float Param2 = 0,
                            float Param3 = 0, float Param4 = 0, const std::string& LinkParam = "",
                            const std::string& Color = "", std::int32_t FontStyle = 0);

    // ---- Compression ----
    void SetCompression(std::int32_t ForText, std::int32_t ForImage, std::int32_t ForEmbeddedFile);

    // ---- Fonts and text (fonts*.cpp, text*.cpp) ----
    void SetFont(const std::string& Family, float Size = 0, std::int32_t Style = 0,
                 std::int32_t Charset = 0);
    // One line with its baseline at (x, y); Align 2 ends it at x, 4 centres it on x, any
    // other value starts it at x. Throws RuntimeError 9 when no font is selected.
    void DrawText(float x, float y, const std::string& Text, std::int32_t Align = 1);
    // Width of the text in the current font, size, spacing and scaling (user units).
    float GetTextWidth(const std::string& Phrase) const;
    // Size x line height of the current font (user units); 0 without a font.
    float GetTextHeight() const;

    // ---- Images (image_placement.cpp, image_objects.cpp) ----
    // Draws a JPEG, PNG, TGA, BMP or GIF file with its top-left corner at (DestX, DestY).
    // A file is decoded and embedded once per document (and GIF frame); a file that cannot
    // be read records error 53 and one that cannot be decoded draws nothing.
    void DrawImage(const std::string& Filename, float DestX, float DestY, float ImgWidth = 0,
                   float ImgHeight = 0, std::int32_t FrameNumber = 1,
                   const std::string& ColorMask = "", bool MantainRatio = false);
    // Draws a picture held in memory exactly as DrawImage draws the same picture saved as a
    // BMP file (the same image object and placing, byte for byte). Name is the cache key,
    // shared with file paths: the first draw of a name in a document embeds the picture,
    // later ones place that image again. Sizes, bits and rows that do not fit together throw
    // error 5, a picture larger than the decoders take error 7.
    void DrawImage(const std::string& Name, const MemoryImage& Image, float DestX, float DestY,
                   float ImgWidth = 0, float ImgHeight = 0);

    // ---- Reader and page import (docinfo_members.cpp, page_import.cpp) ----
    // Page count of a source PDF file (0 when it is missing, unreadable, encrypted or has no
    // readable page tree); each failing step is recorded as "vbPDF.GetInfo". The file is
    // indexed once per instance and becomes the current source. Flags are 0 or -1.
    std::int32_t GetInfo(const std::string& Filename, std::string& PDFTitle,
                         std::string& PDFSubject, std::string& PDFAuthor,
                         std::int16_t& PDFEncrypted, std::int16_t& PDFa, std::int16_t& PDFVersion);
    std::int32_t GetInfo(const std::string& Filename);
    // MediaBox size (user units, cut to 0.1) and /Rotate of a page, both inherited. False
    // for an unreadable or encrypted file or a page out of range; read errors are thrown.
    bool GetInfoPage(const std::string& Filename, std::int32_t PageNumber, float& Width,
                     float& Height, std::int16_t& Rotate);
    // Draws a source page (a form object made once per document and page) with its top-left
    // corner at (DestX, DestY); sizes of 0 keep the page's proportions or natural size.
    // A source that cannot be read (missing, encrypted, no readable or a damaged page tree)
    // throws the RuntimeError that GetInfo recorded, and a page out of range error 9, so a
    // page is never drawn blank silently.
    void ImportPage(const std::string& Filename, std::int32_t PageNumber, float DestX = 0,
                    float DestY = 0, float xDim = 0, float YDim = 0);
    // Where the reader reports a damaged cross-reference section (not owned; may be null).
    void SetReaderDiagnostics(ReaderDiagnostics* sink);
    // Offers a source read already (held_source.h): until EndDoc, GetInfo, GetInfoPage and
    // ImportPage of its path read the held file and index instead of opening and indexing the
    // file. Offers end at BeginDoc, EndDoc and Abort.
    void OfferSource(std::shared_ptr<const HeldSource> Source);

    // ---- Extended: colours, line styles and transparency; transforms and shapes; form
    // objects, tiling patterns and optional content (pdf/extended/colors_lines.cpp,
    // shapes.cpp, form_objects.cpp, layers.cpp) ----
    // Colours: a colour name, "#rrggbb", "@r;g;b", "@c;m;y;k" (per cent), "%gray" (per cent of
    // black), a Windows colour number, or a pattern name (an uncoloured one with "|colour");
    // an empty text switches the colour off.
    void SetColorFill(const std::string& Color);
    void SetColorLine(const std::string& Color);
    void SetColorText(const std::string& Color);
    // Style: cap 0, 32 or 64 (butt, round, square) plus join 0, 2 or 4 (miter, round, bevel).
    void SetLineStyle(std::int32_t Style, float MiterLimit);
    // Pattern: "SOLID", "DASH", "DOT", "DASHDOT", "DASHDOTDOT" or lengths separated by ";".
    void SetDash(const std::string& Pattern, float Phase);
    // Opacity in per cent (0..100) of fill and stroke, fill only, stroke only; blend 0..15.
    void SetAlpha(std::int32_t value);
    void SetAlphaFill(std::int32_t value);
    void SetAlphaLine(std::int32_t value);
    void SetBlend(std::int32_t Mode);
    // Transforms of the content's axes; they last until the graphics state is restored.
    void AxisScaling(float ScaleX, float ScaleY);
    void AxisSkewing(float AngleX, float AngleY);
    void AxisTranslation(float TranslateX, float TranslateY);
    // Paths, painted by the Options word (see PaintPath).
    void MoveTo(float x, float y);
    void DrawLineTo(float x, float y, std::int32_t Options);
    void DrawLine(float X1, float Y1, float X2, float Y2, std::int32_t Options);
    // Border: 1 left, 2 right, 4 top, 8 bottom side; 16, 32, 64, 128 round the top-left,
    // top-right, bottom-right, bottom-left corner with radius Ray.
    void DrawRect(float x, float y, float xDim, float YDim, std::int32_t Options,
                  std::int32_t Border, float Ray);
    void DrawCircle(float x, float y, float Ray, std::int32_t Options);
    void DrawEllipse(float x, float y, float XRay, float YRay, std::int32_t Options);
    // Angles in degrees, growing clockwise on the page; Quality is the step in degrees.
    void DrawArc(float x, float y, float Ray, float StartAngle, float EndAngle, float Ratio,
                 bool Pie, std::int32_t Quality, std::int32_t Options);
    // CurveType 1 "c" (two control points), 2 "v", 3 "y".
    void DrawCurve(std::int32_t CurveType, float X1, float Y1, float X2, float Y2, float X3,
                   float Y3, std::int32_t Options);
    void DrawPolygon(float x, float y, float Ray, std::int32_t Sides, std::int32_t Options);
    // Points: x and y alternating (user units).
    void DrawPolyline(const std::vector<float>& Points, std::int32_t Options);
    // Options: 4 fill (even-odd), 2 close, 1 with 4 no stroke / without 4 no painting,
    // 128 also clip.
    void PaintPath(std::int32_t Options);
    // Form objects. Options: 1 first page, 2 even pages, 4 odd pages, 8 never on page 1,
    // 16 in front of the page content; 0 = drawn only by DrawObject.
    void BeginObject(const std::string& Alias, std::int32_t Options);
    void EndObject();
    void DrawObject(const std::string& Name);
    // Tiling patterns (user units); Style 0 coloured, 1 uncoloured.
    void BeginTiling(const std::string& Alias, float XMin, float YMin, float XMax, float YMax,
                     float XStep, float YStep, std::int32_t Style);
    void EndTiling();
    // Optional content. Visibility: 0 any on, 1 any off, 2 all on, 3 all off.
    void BeginLayer(const std::string& Layer, bool StartState, bool ShowInList,
                    const std::string& Parent);
    void EndLayer();
    void BeginConditionalLayer(const std::string& Layers, std::int32_t Visibility);
    void EndConditionalLayer();

    // ---- Extended: images from memory, image patterns, gradients; annotations, notes and
    // attachments; links and named destinations (pdf/extended/images_memory.cpp,
    // gradients.cpp, annotations.cpp, links.cpp) ----
    // Registers a GIF, BMP, JPEG, PNG or Targa image given as the bytes of its file under the
    // alias (its extension picks the decoder); DrawImage finds it by the alias' file name,
    // letter case ignored, and the frame. Answers the alias, or "" when the extension is
    // unknown or the bytes cannot be decoded (nothing is then registered).
    std::string AddImage(const std::string& Alias, const std::vector<std::uint8_t>& ImgSample,
                         std::int32_t FrameNumber = 1, const std::string& ColorMask = "");
    // Registers raw samples, rows from the top: R, G, B bytes per pixel with an empty palette,
    // else palette indices (1 bit for 2 entries, 4 bits for 16, 8 bits otherwise). Throws
    // error 5 when the size is not positive or the samples are fewer than the size needs.
    std::string AddImagePattern(const std::string& Alias, std::int32_t ImgWidth,
                                std::int32_t ImgHeight, const std::vector<std::uint8_t>& ImgSample,
                                const std::vector<std::uint8_t>& ImgPalette,
                                const std::string& ColorMask = "");
    // An axial (Style other than 1) or radial (1) shading pattern, used as a colour by its
    // alias. Coordinates in user units from the page's top-left corner. Colours of different
    // kinds take the start colour's kind; a colour that is no RGB, CMYK or gray colour, or an
    // alias that is empty or no name, throws error 5.
    void AddGradient(const std::string& Alias, std::int32_t Style, const std::string& StartColor,
                     const std::string& EndColor, float XStart, float YStart, float XEnd,
                     float YEnd, float RStart, float REnd, bool ExtendBefore, bool ExtendAfter);
    // A free-text note in the box (x, y) Width x Height. TextAlign 2 right, 4 centred; Border
    // 0 solid, 1 dashed, 2 beveled, 3 inset, 4 underline. Throws error 9 without a font.
    void DrawNote(const std::string& Text, float x, float y, float Width, float Height,
                  std::int32_t TextAlign = 1, std::int32_t Border = 0, float DashOn = 0,
                  float DashOff = 0, std::int32_t Flag = 0);
    // A stamp (256..269), a text note (below 256) or a file attachment (512 and above, Content
    // "path|description"; Content keeps only the path; a missing file, or PDF/A, adds nothing).
    void DrawPlaceHolder(std::string& Content, std::int32_t PlaceHolder, float x, float y,
                         float Width = 0, float Height = 0, std::int32_t Flag = 0);
    // Embeds a file as a document attachment named Filename (empty: the path's file name,
    // also given back). False, with the error recorded, when the file is missing (53) or
    // cannot be read (75), and under PDF/A; nothing is written then.
    bool AddAttach(const std::string& FilePath, std::string& Filename,
                   const std::string& Description = "");
    // A link over the last drawn box: "http:", "mailto:", "file:", "script:", "ref:",
    // "layer:ON(a,b) OFF(c) TOGGLE(d)", "page:n|+n|-n|#FIRST|#LAST|#NEXT|#PREV",
    // "bookmark:@n". Other texts add nothing. A page position below 1 or a missing outline
    // entry throws error 9, an entry that is an action error 5; nothing is written then.
    void LinkTo(const std::string& Destination, std::int32_t BorderWidth = 0,
                std::int32_t OnMouseDown = 0, std::int32_t TypeOfLink = 0, float x = 0, float y = 0,
                float Width = 0, float Height = 0, float Zoom = 100);
    // A named destination "ref:RefName" on the current page; x and y 0 take the current
    // position. TypeOfBookmark 0 /FitB, 1 /FitV, 2 /FitH, 3 /FitR, 4 /XYZ (others /FitB).
    void DefineRef(const std::string& RefName, std::int32_t TypeOfBookmark = 0, float x = 0,
                   float y = 0, float Width = 0, float Height = 0, float Zoom = 100);

    // ---- Text settings, flowing text, text boxes, rich text and tables
    //      (pdf/extended/text_settings.cpp, text_boxes.cpp, rich_text.cpp, tables.cpp) ----
    // Text state: the size alone (nothing written), the rendering mode (a 16-bit value, else
    // error 6), word and character spacing (points of text space) and horizontal scaling.
    void SetFontSize(float Points);
    void SetTextMode(std::int32_t Mode);
    void SetWordSpacing(float w);
    void SetCharSpacing(float w);
    void SetTextHorizontalScaling(float Percent);
    // Text at the current position: style 0 normal, 1 superscript, 2 subscript, 3 small (the
    // last three at PercenteSize percent of the size); X moves past the text, Y stays.
    void WriteText(const std::string& Text, std::int32_t TextStyle = 0, float PercenteSize = 100);
    // Text at the current position, then the start of the next line at the left margin.
    void WriteTextLn(const std::string& Text);
    // The text along a circle around (x, y); Align 2 ends it at StartAngle, 4 centres it there.
    void DrawTextCircular(float x, float y, float Ray, const std::string& Text, float StartAngle,
                          std::int32_t Align = 0);
    // Box style of text boxes, rich text and table cells: line spacing (kept when negative),
    // first-line indentation and inner margins (user units, kept in points), the frame's border
    // bits and corner radius. Writes nothing.
    void SetBoxStyle(float LineSpacing, float Indentation, float PaddingLeft, float PaddingTop,
                     float PaddingRight, float PaddingBottom, std::int32_t BoxBorder, float Ray);
    // Plain text laid out in a box (Align bits: 1 left, 2 right, 4 centre, 16 bottom,
    // 32 middle, 64 justify, 128 narrowed, 256 fitted, 512 cut with an ellipsis; Options the
    // frame's painting word, 1 no frame). Answers the text that did not fit, marked to
    // continue in a further box; "" when everything was placed.
    std::string DrawTextBox(float x, float y, float Width, float Height, const std::string& Text,
                            std::int32_t Align = 1, std::int32_t Options = 1);
    // Rich text: tags that switch family (with its charset), size, style bits, text and
    // background colour between "<name>" and "</name>"; 255 at most, names matched
    // case-sensitively; an empty name clears them all.
    void SetTextTag(const std::string& TagName, const std::string& FontFamily, float FontSize,
                    std::int32_t FontStyle, std::int32_t encoding, const std::string& FontColor,
                    const std::string& BackColor);
    // Tagged text laid out in a box (Align: 2 right, 4 centre, 64 justify, 32 middle,
    // 16 bottom; Options the frame's painting word, 1 no frame). Answers the text that did
    // not fit, prefixed so that a further call goes on with the tags still open.
    std::string DrawTextRich(float x, float y, float Width, float Height, const std::string& Text,
                             std::int32_t Align = 1, std::int32_t Options = 1);
    // Tables, nested on a stack: BeginTable opens one at (x, y) with its column widths and
    // the height of its rows and keeps the class state; TableCell draws the frame of a cell or
    // block of cells (rows made as needed, the column and span kept inside the table) and
    // answers its x, y, width and height (zeros with no table open); TableRowHeight sets the
    // height of the rows made from then on; EndTable closes the innermost table and gives the
    // state back. A row before the first is error 9.
    void BeginTable(float x, float y, float RowsHeight, const std::vector<float>& ColsWidth);
    std::array<float, 4> TableCell(std::int32_t row, std::int32_t col, std::int32_t RowSpan = 1,
                                   std::int32_t ColSpan = 1, std::int32_t Options = 0,
                                   std::int32_t BoxBorder = 15, float Ray = 0);
    void TableRowHeight(float value);
    void EndTable();

    // ---- Document and page extras, protection and PDF/A (pdf/extended/) ----
    // Queries, in user units; GetPage is the open or last begun page's position.
    float GetX() const;
    float GetY() const;
    float GetPageWidth(bool KeepMargins) const;
    float GetPageHeight(bool KeepMargins) const;
    std::int32_t GetPage() const;
    std::int32_t GetPages() const;
    // Decimals of every number written (0..6); other values are ignored.
    void SetPrecision(std::int32_t w);
    // Growth factor of the internal tables (1..10); other values are ignored.
    void SetMemoryUsage(std::int32_t value);
    // Starts the opener (EngineHooks::opener, else "xdg-open") with the output path as its
    // only argument, without a shell and without waiting.
    void OpenDoc();
    // Reopens a finished page (1 .. page count; other positions record and throw error 9)
    // to add a content stream of its own; EndOnPage writes it. EndPage on a reopened page
    // acts as EndOnPage.
    void BeginOnPage(std::int32_t& PageNumber);
    void EndOnPage();
    // Exchanges two positions of the page order and retargets destinations and outline;
    // invalid or equal positions are ignored. An open page moves with its position.
    void SwapPages(std::int32_t FirstPage, std::int32_t SecondPage);
    // A page-label range from the open page (or the next page when none is open); style 1
    // decimal, 2/3 upper/lower roman, 4/5 upper/lower letters; other styles record nothing.
    void SetLabel(std::int32_t PageLabel, const std::string& LabelPrefix, std::int32_t FirstValue);
    // Transition 0..17 of the open page, or the default of later pages when none is open.
    void SetPageTransition(std::int32_t Transition, float ShowTime, float TransTime);
    void SetViewerPreferences(std::int32_t Mode);
    // The standard security handler: bit 4096 of Mode selects 128-bit RC4 (revision 3), else
    // 40-bit (revision 2); the other bits are the permissions. Refused (error 5, raised)
    // once objects have been written, as those would stay plain in a protected file.
    void SetProtection(std::int32_t Mode, const std::string& OwnerPwd, const std::string& UserPwd);
    // PDF/A-1b output: True (non-zero) on, False off.
    void SetPDFa(std::int32_t value);

    // ---- Form fields and scripts (extended/form_fields.cpp) ----
    // Records a widget of the open page (written by EndPage): FieldType 0 text, 1 check box,
    // 2 list box, 3 combo box, 4 radio button, 5 push button; `value` is the text, the
    // "|"-separated options or the caption; Param the maximum length, the 1-based default
    // option or the push button's script; Options the appearance and flag bits. Throws
    // RuntimeError 9 when no font is selected (the default appearance names it).
    void DrawField(const std::string& FieldName, std::int32_t FieldType, float x, float y,
                   float xDim, float YDim, const std::string& value, const std::string& Param,
                   const std::string& Tooltip, std::int32_t Options);
    // Attaches a script to event OnEvent (0 action, 1 mouse down .. 9 format) of the fields of
    // the open page named FieldName and of their children ("FieldName.x").
    void OnFieldEvent(std::int32_t OnEvent, const std::string& FieldName,
                      const std::string& Action);
    // Page (0 open, 1 close) and document scripts (2 open .. 8 global); ResetScript 0 appends.
    void OnDocEvent(std::int32_t EventType, const std::string& Script, std::int32_t ResetScript);

    // ---- Reader extras (extended/reader_extras.cpp) ----
    // The decoded content of a source page (Flate streams inflated, others as stored, several
    // streams joined, CR LF made LF); "" when the file cannot be used (GetInfo's error), the
    // page is out of range, or a stream is damaged (error recorded as "vbPDF.GetContentPage").
    std::string GetContentPage(const std::string& Filename, std::int32_t PageNumber);

    // ---- TrueType fonts and vector barcodes (pdf/extended/truetype_*.cpp, barcodes.cpp) ----
    // Loads a TrueType file as a font of the charset `encoding` (embedded whole when Embedded
    // is -1) and selects it; answers the name to select it by (FontAlias, or the font's full
    // name without blanks), "" when the file is missing (error 53) or refused as damaged.
    std::string AddFont(const std::string& TTFFile, const std::string& FontAlias,
                        std::int32_t Embedded, std::int32_t encoding);
    // Draws a barcode with its top-left corner at (x, y): BarCodeType 0 EAN-13, 1 Code 39,
    // 2 Interleaved 2 of 5, 3 POSTNET, 4 Code 128, 5 EAN-8. ZoomFactor is clamped to 0.8..2;
    // Height (0 = the default) includes the text under the bars; AddCheck appends the
    // optional check character of Code 39 and Interleaved 2 of 5. Answers the width with the
    // quiet zones (user units), 0 when nothing was drawn.
    float DrawBarCode(std::int32_t BarCodeType, const std::string& code, float x, float y,
                      bool ShowCode, float ZoomFactor, float Height, bool AddCheck);

private:
    friend Document& test_access::Internals(vbPDF& pdf);
    friend const Document& test_access::Internals(const vbPDF& pdf);

    std::unique_ptr<Document> document_;
};

} // namespace vorn::pdf
