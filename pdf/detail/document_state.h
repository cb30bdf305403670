// The document state of the engine: everything an instance holds, with the records of its
// lists. Private to the engine (and its tests); callers use pdf/vbpdf.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pdf/detail/object_writer.h"
#include "pdf/font_record.h"
#include "pdf/image_record.h"
#include "pdf/source_document.h"

namespace vorn::pdf {

// A growable text that collects content operators.
struct ContentBuffer {
    std::string text;
};

// A widget field recorded on the open page (filled by the extended DrawField).
struct FieldRecord {
    std::string name;
    std::string tooltip;
    std::string defaultAppearance;
    std::string appearanceParts;   // the inside of /MK
    std::string caption;           // check style character of check boxes, radio and push buttons
    std::string value;             // list and combo boxes: the options separated by "|"
    std::int32_t defaultIndex = 0; // 1-based default option, 0 = none
    std::string additionalActions;
    bool calculate = false;
    std::string action;
    std::int32_t type = 0;  // 0 text, 1 check box, 2 list, 3 combo, 4 radio, 5 push button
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
    std::int32_t level = 1; // 1..254
    std::int32_t page = 1;  // page position current when the entry was added
    std::string color;      // "r g b", empty for none
    std::int32_t style = 0; // 1 italic, 2 bold
    std::string view;       // view or action text
    // Set by WriteOutlines.
    std::int32_t parent = 0, self = 0, first = 0, last = 0, next = 0, prev = 0;
};

// A reusable form object (extended BeginObject/EndObject).
struct FormObjectRecord {
    std::string alias;          // resource name after the prefix
    std::string annotations;    // "n 0 R " per annotation, or "##name##" while undefined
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
    std::string name;      // "/" + prefix + "REF_" + name, or "/" + prefix + "LINK_" + n
    std::int32_t page = 0; // page position current at the call
    std::string view;      // "/FitB", "/XYZ x y zoom" ...
    std::string pageText;  // "+n", "-n", "#FIRST", "#LAST", "#NEXT", "#PREV" or ""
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
    ColorSpec textColor; // "" keeps the enclosing colour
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
    float width = 0; // user units
    std::int16_t spaceCount = 0;
    float ascent = 0;  // user units
    float descent = 0; // user units, negative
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
    std::int32_t index = 0;       // 0-based index of the range's first page
    std::string style;            // " /S /D" ...
    std::string prefix;           // empty: no /P
    std::int32_t firstValue = -1; // -1: no /St
};

// A document attachment (AddAttach): its name and the number of its /Filespec object.
struct AttachmentRecord {
    std::string name;              // the file name shown by viewers (code-page bytes)
    std::int32_t objectNumber = 0; // the /Filespec object
};

// Everything an instance holds. Abort returns it to its defaults.
struct DocumentState {
    // Document properties
    std::string title = "(senza titolo)";
    std::string subject, keywords;
    std::string author = "Vorn SERVER ZIRA";
    std::string creator;
    std::string producer = "LarkPDF Lib 2022.1";
    std::string creationDate;
    std::string fileIdSource; // CreationDate at the last reset

    // Page views
    std::int32_t defaultView = 0;
    std::int32_t pageView = 0;

    // Output form
    std::int32_t growthFactor = 1;
    std::uint32_t viewerPreferences = 0x2000;

    // Pages
    std::vector<PageRecord> pages;       // by creation order, [0] = first page begun
    std::vector<std::int32_t> pageOrder; // [position - 1] = 1-based index into pages
    std::int32_t pageCount = 0;
    std::int32_t currentPage = 0;
    bool pageOpen = false;
    bool formObjectOpen = false;
    bool tilingOpen = false;
    bool uncolouredTiling = false;
    std::string pageAnnotations;
    std::string pageLabels;     // inside of /PageLabels /Nums
    std::string pageTransition; // inside of the open page's /Trans
    float pageDuration = 0;
    std::string defaultTransition;
    float defaultDuration = 0;
    std::vector<FieldRecord> pageFields; // form fields of the open page

    // Content buffers
    ContentBuffer pageContent, formContent, tilingContent;

    // Drawing state
    GraphicsState gs;
    std::vector<StateRecord> stateStack;

    // Resources
    std::string resourcePrefix;
    std::vector<FontRecord> fonts;
    std::string fontResources; // after "/Font <<" CR
    std::vector<ImageRecord> images;
    std::string xobjectResources; // after "/XObject <<" CR
    std::vector<FormObjectRecord> formObjects;
    std::string extGStateResources;  // after "/ExtGState << "
    std::string patternResources;    // after "/Pattern <<" CR, object 2 only
    std::string tilingResources;     // resources text of tiling patterns
    std::string propertiesResources; // layers and layer groups, after "/Properties <<"
    std::vector<LayerRecord> layers;
    std::vector<LayerGroupRecord> layerGroups;
    std::string embeddedFiles; // inside of /EmbeddedFiles /Names
    std::vector<DestinationRecord> destinations;
    std::string acroFormFields;   // "n 0 R " of every widget
    std::string calculationOrder; // "n 0 R " of every calculated widget

    // Outline
    std::vector<OutlineEntry> outline;

    // Scripts
    ScriptTexts scripts;

    // Reader
    std::vector<SourceDocument> sources;
    std::int32_t currentSource = 0; // 1-based index of the source GetInfo indexed, 0 = none
    std::FILE* sourceFile = nullptr;

    // Text boxes (box style of the extended text writer)
    float firstLineIndent = 0;                                          // points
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
    bool pageReopened = false;                   // the open page was reopened by BeginOnPage

    // Attachments (extended features); EndDoc writes their names when the catalog is current
    std::vector<AttachmentRecord> attachments;

    // Reader extras: the text last loaded into the reader's parser.
    std::string parserText;
};

} // namespace vorn::pdf
