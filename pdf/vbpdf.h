// vbPDF: the system's PDF class. One instance writes one output PDF file (and may read source
// PDF files to count, measure and import their pages). Coordinates are given in user units
// (SetScale) and kept in points, measured from the top-left corner of the margin box with y
// growing downwards. Text is single-byte (Windows-1252 or the font charset's code page).
//
// The class is split over several files by subject: document object and settings (vbpdf.cpp),
// object writer (object_writer.cpp), pages (pages.cpp), assembly (assembly.cpp), graphics
// state and colours (graphics_state.cpp), outline and automatic objects (outline.cpp),
// compression (compression.cpp, with flate_encoder and encoders), fonts and text (fonts*,
// text*), images (images*), the reader and page import (reader*, import*), security
// (security*).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/errors.h"
#include "pdf/flate_encoder.h"
#include "pdf/font_record.h"
#include "pdf/image_decoders.h"
#include "pdf/image_record.h"
#include "pdf/reader_diagnostics.h"
#include "pdf/source_document.h"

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

// Kind of stream (argument of WriteStream): selects the compression setting.
enum StreamKind : std::int32_t {
    kStreamText = 0,     // page contents, form objects, scripts, metadata, ICC profile
    kStreamImage = 1,    // images and their palettes
    kStreamEmbedded = 2, // embedded files and font files
};

// Filter bits of a compression setting.
enum CompressionBits : std::int32_t {
    kCompressRunLength = 1,
    kCompressFlate = 2,
    kCompressLzw = 4,
    kCompressAscii85 = 8,
    kCompressAsciiHex = 16,
};

struct CompressionSetting {
    std::int32_t filters = 0; // the low byte of the setting
    std::int32_t level = 0;   // bits 8..11 of the setting
};

// A growable text that collects content operators.
struct ContentBuffer {
    std::string text;
};

// Cross-reference table of the output file.
struct ObjectTable {
    // Index = object number; each entry the 19-character xref line (10-digit offset,
    // " 00000 n", CR); empty for a number that was reserved and never written.
    std::vector<std::string> lines;
    std::int32_t highest = 0;
    std::int32_t current = 0;
};

// The error triple.
struct LastError {
    std::int32_t number = 0;
    std::string source;
    std::string description;
    // Counts every recording, so that a caller can tell whether a call recorded one.
    std::uint32_t serial = 0;
};

// A widget field recorded on the open page (filled by the extended DrawField).
struct FieldRecord {
    std::string name;
    std::string tooltip;
    std::string defaultAppearance;
    std::string appearanceParts; // the inside of /MK
    std::string caption;         // check style character of check boxes, radio and push buttons
    std::string value;           // list and combo boxes: the options separated by "|"
    std::int32_t defaultIndex = 0; // 1-based default option, 0 = none
    std::string additionalActions;
    bool calculate = false;
    std::string action;
    std::int32_t type = 0; // 0 text, 1 check box, 2 list, 3 combo, 4 radio, 5 push button
    std::string dictionary; // begins "<< /Type /Annot /Subtype /Widget "
};

struct PageRecord {
    std::int32_t objectNumber = 0; // its first content stream is the next number
    std::string body;              // page dictionary body, "/Parent" .. ">>"
    bool placeholder = false;      // annotation list still holds "##name##"
    std::string extraContents;     // "n 0 R " of content streams added later
    std::string annotations;       // "n 0 R " of each annotation and widget
};

// Canonical colour text: "#r g b", "@c m y k", "%g", an upper-case pattern name, or "" (none).
using ColorSpec = std::string;

struct GraphicsState {
    ColorSpec fill = "#1 1 1";
    ColorSpec line = "#0 0 0";
    ColorSpec text = "#0 0 0";
    std::string fillSecondary, lineSecondary, textSecondary;
    bool fillDisabled = false, lineDisabled = false, textDisabled = false;
    float lineWidth = 0;
    float x = 0, y = 0; // points, margin box, y downwards
    float charSpacing = 0;
    float wordSpacing = 0;
    float horizontalScaling = 100;
    float lineSpacing = 1;
    std::string fontFamily;
    std::int32_t fontStyle = 0;
    float fontSize = 0;
    std::int32_t fontCharset = 0;
    std::string fontKey;        // key of the current font record
    std::int32_t fontIndex = 0; // 1-based index into the font list, 0 = none
    // Last drawn box, page space in points: left, top, right, bottom.
    float lastLeft = 0, lastTop = 0, lastRight = 0, lastBottom = 0;
};

// One entry of the class state stack (BeginSpace/EndSpace, tables, barcodes).
struct StateRecord {
    float scale = 1;
    float x = 0, y = 0;
    ColorSpec fill, line, text;
    std::string fillSecondary, lineSecondary, textSecondary;
    bool fillDisabled = false, lineDisabled = false, textDisabled = false;
    std::string fontFamily;
    std::int32_t fontStyle = 0;
    float fontSize = 0;
    std::int32_t fontCharset = 0;
    float lineWidth = 0;
};

struct OutlineEntry {
    std::int32_t viewType = 0; // 0..5
    std::string caption;
    std::int32_t level = 1;    // 1..254
    std::int32_t page = 1;     // page position current when the entry was added
    std::string color;         // "r g b", empty for none
    std::int32_t style = 0;    // 1 italic, 2 bold
    std::string view;          // view or action text
    // Set by WriteOutlines.
    std::int32_t parent = 0, self = 0, first = 0, last = 0, next = 0, prev = 0;
};

// A reusable form object (extended BeginObject/EndObject).
struct FormObjectRecord {
    std::string alias;       // resource name after the prefix
    std::string annotations; // "n 0 R " per annotation, or "##name##" while undefined
    std::int32_t placement = 0; // 1 first page, 2 even, 4 odd, 8 never on page 1, 16 foreground
};

// An optional-content layer (extended BeginLayer).
struct LayerRecord {
    std::string name;
    bool on = true;
    bool listed = true;
    std::int32_t objectNumber = 0; // set by EndDoc
    std::string parent;            // empty at top level
    std::string children;          // order text of the children, set by BuildLayerOrder
};

// A layer group (extended BeginConditionalLayer), written as an /OCMD.
struct LayerGroupRecord {
    std::int32_t visibility = 0; // 0 any on, 1 any off, 2 all on, 3 all off
    std::string layers;          // comma-separated layer names
};

// A named destination (extended DefineRef, LinkTo).
struct DestinationRecord {
    std::string name;          // "/" + prefix + "REF_" + name, or "/" + prefix + "LINK_" + n
    std::int32_t page = 0;     // page position current at the call
    std::string view;          // "/FitB", "/XYZ x y zoom" ...
    std::string pageText;      // "+n", "-n", "#FIRST", "#LAST", "#NEXT", "#PREV" or ""
};

// State of the standard security handler (filled by the extended SetProtection).
struct SecurityState {
    bool on = false;
    std::string fileKey;       // the document encryption key
    std::string ownerValue;    // /O bytes
    std::string userValue;     // /U bytes
    std::int32_t permissions = 0; // /P
    std::int32_t keyLength = 0;   // object-key length: 10 for 40-bit, 16 for 128-bit keys
    // The RC4 key of the object it was computed for, kept for the next use.
    std::int32_t cachedObject = 0;
    std::string cachedKey;
    // Encrypts bytes in place under the key of an object number. Installed by the security
    // handler together with the keys; the writer calls it for every string and stream while
    // protection is on.
    std::function<void(std::string& bytes, std::int32_t objectNumber)> cipher;
};

// Script texts of the document and the open page.
struct ScriptTexts {
    std::string docOpen, willClose, willSave, didSave, willPrint, didPrint, global;
    std::string pageOpen, pageClose; // for the open page; BeginPage clears both
};

// A mark-up tag of the rich-text writer (extended SetTextTag); entries 1..255.
struct TextTagRecord {
    std::string name;
    std::string fontFamily;     // "" keeps the enclosing family and charset
    std::int32_t style = -1;    // -1 keeps the enclosing style, else ORed into it
    std::int32_t fontIndex = 0; // used on the layout's tag stack only
    float size = 0;             // points, 0 keeps the enclosing size
    std::int32_t charset = 0;
    ColorSpec textColor;        // "" keeps the enclosing colour
    ColorSpec backColor;
};

// One run of a rich-text line.
struct RichRun {
    std::string text;
    float width = 0; // user units
    std::string fontFamily;
    std::int32_t style = 0, charset = 0, fontIndex = 0;
    float size = 0;
    ColorSpec textColor, backColor;
    float trailingSpaceWidth = 0;
    bool spaceAfterClosingTag = false;
};

// One laid-out line of the rich-text writer (rebuilt by every call).
struct RichLine {
    float width = 0;       // user units
    std::int16_t spaceCount = 0;
    float ascent = 0;      // user units
    float descent = 0;     // user units, negative
    std::vector<RichRun> runs;
    bool hardBreak = false;
    bool indent = false;
    std::string overflowPrefix;
    std::string overflowRest;
};

// A table of the extended table writer, kept on a stack.
struct TableRecord {
    float x = 0, y = 0; // user units
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    float rowHeight = 0;
    std::vector<float> columnEdges; // 0..columns
    std::vector<float> rowEdges;    // 0..rows
};

// State of the extended drawing features (colours and transparency, form objects, tiling
// patterns, optional content) that the records above do not hold.
struct DrawingExtrasState {
    // Values whose ExtGState object is already written (fill and stroke, fill, stroke opacity
    // 0..100; blend mode 0..15).
    std::array<bool, 101> alphaWritten{}, alphaFillWritten{}, alphaLineWritten{};
    std::array<bool, 16> blendWritten{};
    // The tiling pattern being recorded: trimmed upper-case name and dictionary text.
    std::string tilingName, tilingDictionary;
    // Names given to DrawObject that had no form object yet (each once).
    std::vector<std::string> drawnBeforeDefined;
    // Marked-content sections begun by BeginLayer/BeginConditionalLayer and not yet ended,
    // each by the content it was written to ("p" + page serial, "f" + form object count,
    // "t" + tiling serial).
    std::vector<std::string> openLayerSections;
    std::int32_t tilingSerial = 0; // counts BeginTiling recordings
    // Pattern names given as colours, each once, with whether it was used uncoloured.
    std::vector<std::pair<std::string, bool>> usedPatterns;
};

// One page-label range (SetLabel). The prefix is kept as given and formatted when the catalog
// is written, so that under protection it is encrypted with the catalog's own key.
struct PageLabelRange {
    std::int32_t index = 0;  // 0-based index of the range's first page
    std::string style;       // " /S /D" ...
    std::string prefix;      // empty: no /P
    std::int32_t firstValue = -1; // -1: no /St
};

// A document attachment (AddAttach): its name and the number of its /Filespec object.
struct AttachmentRecord {
    std::string name;              // the file name shown by viewers (code-page bytes)
    std::int32_t objectNumber = 0; // the /Filespec object
};

// Everything an instance holds. Abort returns it to its defaults.
struct DocumentState {
    // Output file
    std::FILE* file = nullptr;
    std::string path;
    std::int64_t position = 0; // bytes written so far (the offset of the next byte)
    std::int32_t finalSize = 0;

    // Document properties
    std::string title = "(senza titolo)";
    std::string subject, keywords;
    std::string author = "Vorn SERVER ZIRA";
    std::string creator;
    std::string producer = "LarkPDF Lib 2022.1";
    std::string creationDate;
    std::string fileIdSource; // CreationDate at the last reset

    // Page geometry (points)
    float pageWidth = 596, pageHeight = 842;
    float scale = 1;
    float marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    bool clip = false;
    std::int32_t defaultView = 0;
    std::int32_t pageView = 0;

    // Output form
    std::int32_t versionLevel = 0;
    std::int32_t precision = 3;
    std::int32_t growthFactor = 1;
    std::uint32_t viewerPreferences = 0x2000;
    bool pdfa = false;
    SecurityState security;

    // Objects
    ObjectTable objects;

    // Pages
    std::vector<PageRecord> pages;      // by creation order, [0] = first page begun
    std::vector<std::int32_t> pageOrder; // [position - 1] = 1-based index into pages
    std::int32_t pageCount = 0;
    std::int32_t currentPage = 0;
    bool pageOpen = false;
    bool formObjectOpen = false;
    bool tilingOpen = false;
    bool uncolouredTiling = false;
    std::string pageAnnotations;
    std::string pageLabels; // inside of /PageLabels /Nums
    std::string pageTransition;           // inside of the open page's /Trans
    float pageDuration = 0;
    std::string defaultTransition;
    float defaultDuration = 0;
    std::vector<FieldRecord> pageFields;  // form fields of the open page

    // Content buffers
    ContentBuffer pageContent, formContent, tilingContent;

    // Drawing state
    GraphicsState gs;
    std::vector<StateRecord> stateStack;

    // Resources
    std::string resourcePrefix;
    std::vector<FontRecord> fonts;
    std::string fontResources;     // after "/Font <<" CR
    std::vector<ImageRecord> images;
    std::string xobjectResources;  // after "/XObject <<" CR
    std::vector<FormObjectRecord> formObjects;
    std::string extGStateResources; // after "/ExtGState << "
    std::string patternResources;   // after "/Pattern <<" CR, object 2 only
    std::string tilingResources;    // resources text of tiling patterns
    std::string propertiesResources; // layers and layer groups, after "/Properties <<"
    std::vector<LayerRecord> layers;
    std::vector<LayerGroupRecord> layerGroups;
    std::string embeddedFiles;       // inside of /EmbeddedFiles /Names
    std::vector<DestinationRecord> destinations;
    std::string acroFormFields;      // "n 0 R " of every widget
    std::string calculationOrder;    // "n 0 R " of every calculated widget

    // Outline
    std::vector<OutlineEntry> outline;

    // Scripts
    ScriptTexts scripts;

    // Compression: text, image, embedded file
    std::array<CompressionSetting, 3> compression{};

    // Reader
    std::vector<SourceDocument> sources;
    std::int32_t currentSource = 0; // 1-based index of the source GetInfo indexed, 0 = none
    std::FILE* sourceFile = nullptr;

    // Errors
    LastError error;

    // Text boxes (box style of the extended text writer)
    float firstLineIndent = 0;                            // points
    float innerLeft = 0, innerTop = 0, innerRight = 0, innerBottom = 0; // points
    std::int32_t boxBorder = 15;
    float cornerRadius = 0; // user units

    // Rich text and tables (extended features)
    std::array<TextTagRecord, 256> textTags{}; // 1..255 used
    std::int32_t textTagCount = 0;
    std::vector<RichLine> richLines;
    std::vector<TableRecord> tables;
    std::int32_t tableDepth = 0;

    // Colours and transparency, form objects, tiling patterns, layers (extended features)
    DrawingExtrasState drawing;

    // Document and page extras
    std::vector<PageLabelRange> pageLabelRanges; // written after pageLabels, in call order
    bool pageReopened = false; // the open page was reopened by BeginOnPage

    // Attachments (extended features); EndDoc writes their names when the catalog is current
    std::vector<AttachmentRecord> attachments;

    // Reader extras: the text last loaded into the reader's parser.
    std::string parserText;
};

// Object numbers and texts that EndDoc's steps hand on to the catalog and the trailer
// (0 = not written).
struct AssemblyObjects {
    std::int32_t outlineRoot = 0, destinations = 0, encryption = 0, metadata = 0;
    std::int32_t outputIntent = 0, catalog = 0, info = 0;
    // Document scripts: the stream of each event, the global script and its name tree.
    std::int32_t docOpen = 0, willClose = 0, willSave = 0, didSave = 0, willPrint = 0,
                 didPrint = 0, global = 0, globalNames = 0;
    // Optional content: "n 0 R " of every, the visible and the hidden group; the order text.
    std::string allGroups, onGroups, offGroups, order;
    std::int32_t printerLayer = 0, screenLayer = 0;
};

class SourceReader;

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
    std::int32_t ErrNumber() const { return st_.error.number; }
    const std::string& ErrSource() const { return st_.error.source; }
    const std::string& ErrDescription() const { return st_.error.description; }
    std::int32_t FileSize() const;
    std::string Version() const { return "2022.1"; }

    // ---- Pages and assembly ----
    // 0 appends; 1 .. page count inserts there. Returns the new page's position.
    std::int32_t BeginPage(std::int32_t PageNumber = 0);
    void EndPage();
    void EndDoc();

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
    void SetCompression(std::int32_t ForText, std::int32_t ForImage,
                        std::int32_t ForEmbeddedFile);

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

    // ---- Reader and page import (docinfo_members.cpp, page_import.cpp) ----
    // Page count of a source PDF file (0 when it is missing, unreadable, encrypted or has no
    // readable page tree); each failing step is recorded as "vbPDF.GetInfo". The file is
    // indexed once per instance and becomes the current source. Flags are 0 or -1.
    std::int32_t GetInfo(const std::string& Filename, std::string& PDFTitle,
                         std::string& PDFSubject, std::string& PDFAuthor,
                         std::int16_t& PDFEncrypted, std::int16_t& PDFa,
                         std::int16_t& PDFVersion);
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
    void SetReaderDiagnostics(ReaderDiagnostics* sink) { readerDiagnostics_ = sink; }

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
    // EndDoc's part of these features: never-recorded form objects and cut layer cycles.
    void FinishFormObjects();
    void CutLayerCycles();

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
                std::int32_t OnMouseDown = 0, std::int32_t TypeOfLink = 0, float x = 0,
                float y = 0, float Width = 0, float Height = 0, float Zoom = 100);
    // A named destination "ref:RefName" on the current page; x and y 0 take the current
    // position. TypeOfBookmark 0 /FitB, 1 /FitV, 2 /FitH, 3 /FitR, 4 /XYZ (others /FitB).
    void DefineRef(const std::string& RefName, std::int32_t TypeOfBookmark = 0, float x = 0,
                   float y = 0, float Width = 0, float Height = 0, float Zoom = 100);
    // Internal: one annotation object (and the embedded file after it when embed is set),
    // listed on the open page or the form object being recorded.
    void WriteAnnotation(std::string text, const std::string& contents, const std::string& title,
                         const std::string& appearance, const std::string& path, bool embed);
    // Internal: the inside of the catalog's /EmbeddedFiles /Names array, sorted by name as a
    // name tree must be; called by EndDoc while the catalog is the current object.
    std::string FormatAttachmentNames();
    static std::string FormatBoolean(bool value) { return value ? "true" : "false"; }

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
    // Fills run RunNumber of rich line LineNumber (both from 1) from the text in the font of
    // the stack entry at Depth; answers the entry's line height and descent (user units).
    void AddRichSegment(std::int32_t LineNumber, std::int32_t RunNumber, const std::string& RunText,
                        const std::vector<TextTagRecord>& Stack, std::int32_t Depth,
                        float& LineHeight, float& Descent);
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

    // ======== Internal routines, shared by the engine's parts ========

    // Document object. The level is clamped to kMaxVersionLevel (the header's one digit).
    static constexpr std::int32_t kMaxVersionLevel = 6;
    void RequireVersion(std::int32_t level);
    // Records a run-time error in the error triple (source "vbPDF." + method; the path, when
    // given, is appended to the description after " - ").
    void SetError(const std::string& method, const std::string& path, std::int32_t number,
                  const std::string& description);
    void SetError(const std::string& method, const std::string& path, const RuntimeError& e);

    // Object writer
    void WriteLine(std::string_view text);
    void WriteRaw(std::string_view bytes);
    void WriteEndObj();
    std::int32_t StartObject(std::int32_t number = 0);
    void WriteStream(std::string data, std::int32_t number, std::string_view filter,
                     std::int32_t length1, std::int32_t kind);
    std::int32_t AddStreamObject(const std::string& text);
    void AddToContent(std::string_view text);
    float RoundNumber(float x) const;
    std::string FormatNumber(float x) const;
    std::string FormatCoord(float x) const;
    static std::string EscapeString(std::string_view t);
    std::string FormatString(const std::string& t);
    static std::string ReplaceText(const std::string& text, const std::string& find,
                                   const std::string& replacement, std::int32_t start = 1,
                                   std::int32_t count = -1);
    static std::vector<std::string> SplitText(const std::string& text,
                                              const std::string& separator);
    static std::string DecodeHex(std::string_view hex);
    static void ResetBuffer(ContentBuffer& b) { b.text.clear(); }
    static void AppendToBuffer(ContentBuffer& b, std::string_view t) { b.text.append(t); }
    static const std::string& GetBufferText(const ContentBuffer& b) { return b.text; }
    // Applies the stream filters of a kind to data (no caller filter); returns the filter text
    // ("/ASCII85Decode /FlateDecode " ...).
    std::string ApplyFilters(std::string& data, std::string_view callerFilter,
                             std::int32_t kind);

    // Graphics state
    void ParseColor(std::string& color, std::string& secondary) const;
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
    void FinishFile();
    std::string BuildXmpMetadata() const;
    // The file position of a 1-based page position's page object.
    std::int32_t PageObjectAt(std::int32_t position) const;

    // Fonts (fonts.cpp): the font object of the newest font record; returns its number.
    std::int32_t WriteFontObject(const std::string& fontName, std::string_view fontFile,
                                 std::int32_t fontFileLength, const std::string& descriptor);
    // Text (text_output.cpp). MeasureText answers user units; 0 for a font index of 0 or less.
    float MeasureText(std::string_view text, std::int32_t fontIndex, float size) const;
    // Writes one text line; `text` is cleaned in place under justification (flag 64).
    void PlaceText(float x, float y, float boxWidth, std::string& text, float indent,
                   std::int32_t flags, bool newLine);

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
    // A fresh output object number, written later with StartObject(number).
    std::int32_t ReserveObjectNumber();

    // Security handler (security_members.cpp). ComputeObjectKey: 0 = the current object
    // (the number is then filled in). EncryptRc4: last 0 = the whole data.
    std::string ComputeObjectKey(std::int32_t& number) const;
    std::string EncryptRc4(const std::string& key, const std::string& data,
                           std::int32_t last = 0);
    static std::string ComputeMd5(const std::string& bytes);
    // Installs the RC4 cipher of the standard handler for the keys in st_.security; called
    // by SetProtection after it has set them.
    void InstallSecurityHandler();

    // Vector importers (eps_import.cpp, wmf_import.cpp), called by DrawImage: replay the file
    // in the box (x, y) width x height (user units; 0 sizes follow the file's extent).
    // Failures are recorded as "vbPDF.DrawImage" with the path.
    void DrawEPS(const std::string& path, float& x, float& y, float& width, float& height);
    void DrawWMF(const std::string& path, float& x, float& y, float& width, float& height);

    // Encoders (compression.cpp): data replaced by its encoded form.
    std::string EncodeFlate(std::string_view data, int level);

    // State access for the engine's parts, the test driver and tests.
    DocumentState& state() { return st_; }
    const DocumentState& state() const { return st_; }
    EngineHooks& hooks() { return hooks_; }

    // ---- Document and page extras, protection and PDF/A (pdf/extended/) ----
    // Queries, in user units; GetPage is the open or last begun page's position.
    float GetX() const;
    float GetY() const;
    float GetPageWidth(bool KeepMargins) const;
    float GetPageHeight(bool KeepMargins) const;
    std::int32_t GetPage() const { return st_.currentPage; }
    std::int32_t GetPages() const { return st_.pageCount; }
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
    // The page-label entries of SetLabel, formatted for the object being written.
    std::string FormatPageLabels();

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
    void OnFieldEvent(std::int32_t OnEvent, const std::string& FieldName, const std::string& Action);
    // Page (0 open, 1 close) and document scripts (2 open .. 8 global); ResetScript 0 appends.
    void OnDocEvent(std::int32_t EventType, const std::string& Script, std::int32_t ResetScript);

    // ---- Reader extras (extended/reader_extras.cpp) ----
    // The decoded content of a source page (Flate streams inflated, others as stored, several
    // streams joined, CR LF made LF); "" when the file cannot be used (GetInfo's error), the
    // page is out of range, or a stream is damaged (error recorded as "vbPDF.GetContentPage").
    std::string GetContentPage(const std::string& Filename, std::int32_t PageNumber);
    // Copies the objects of the current source that the text references into the output and
    // rewrites the references (the import copier). Throws RuntimeError 9 without a source.
    void CopyReferencedObjects(std::string& text);
    // The text last loaded into the reader's parser (the page dictionary of GetContentPage).
    const std::string& zzPrsGetText() const { return st_.parserText; }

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

private:
    LocalDateTime Now() const;
    double NextRandom();
    void EnsureFile() const;

    EngineHooks hooks_;
    DocumentState st_;
    FlateEncoder flate_;
    std::function<double()> defaultRandom_;
    ReaderDiagnostics* readerDiagnostics_ = nullptr;
};

} // namespace vorn::pdf
