// Form fields and scripts: DrawField records a widget of the open page (EndPage writes it and
// EndDoc the interactive form), OnFieldEvent attaches JavaScript to the events of fields
// already drawn, OnDocEvent fills the page and document script slots.
#include <algorithm>
#include <cstdint>

#include "pdf/detail/document.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

// The option bits of a form field (DrawField's Options).
struct FieldOptions {
    std::uint32_t bits = 0;
    bool has(std::uint32_t bit) const { return (bits & bit) != 0; }
};

void AddFieldTypeKeys(Document& doc, FieldRecord& f, std::string& dict, std::int32_t FieldType,
                      std::int64_t flags, const FieldOptions& opt, const std::string& value,
                      const std::string& Param);

} // namespace
namespace {

// The components and operator of a colour of kind RGB, CMYK or gray; false for a pattern or
// no colour.
bool ColorComponents(const ColorSpec& spec, std::string& components, const char** op) {
    if (spec.empty())
        return false;
    switch (spec[0]) {
    case '#':
        *op = " rg ";
        break;
    case '@':
        *op = " k ";
        break;
    case '%':
        *op = " g ";
        break;
    default:
        return false;
    }
    components = spec.substr(1);
    return true;
}

// Param read as a whole number; 0 when it is not a number.
std::int64_t WholeNumber(const std::string& param) {
    double v = 0;
    if (!lexical::IsNumberText(param, &v))
        return 0;
    return lexical::RoundHalfEven(v);
}

std::string Lower(std::string_view t) {
    std::string out(t);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The JavaScript action of a script stream object.
std::string JavaScriptAction(std::int32_t stream) {
    return "<< /S /JavaScript /JS " + std::to_string(stream) + " 0 R >> ";
}

// The field flags of the options; `version` is raised to the PDF level the flags need.
std::int64_t FieldFlags(const FieldOptions& opt, std::int32_t& version) {
    std::int64_t flags = 0;
    if (opt.has(8))
        flags += 1;
    if (opt.has(16))
        flags += 4096;
    if (opt.has(32))
        flags += 8192;
    if (opt.has(128))
        flags += 2097152;
    if (opt.has(256)) {
        flags += 4194304;
        version = std::max(version, 1);
    }
    if (opt.has(512)) {
        flags += 8388608;
        version = std::max(version, 1);
    }
    if (opt.has(1024)) {
        flags += 16777216;
        version = std::max(version, 2);
    }
    return flags;
}

// The start of the widget's dictionary: its rectangle (page space) and annotation flags.
std::string WidgetRectangle(const Document& pdf, const FieldOptions& opt, float x1, float y1,
                            float width, float height) {
    std::string dict = "<< /Type /Annot /Subtype /Widget \r /Rect [ " +
                       pdf.writer().FormatNumber(x1) + " " + pdf.writer().FormatNumber(y1) + " " +
                       pdf.writer().FormatNumber(x1 + width) + " " +
                       pdf.writer().FormatNumber(y1 - height) + "]";
    const bool hidden = opt.has(1), noPrint = opt.has(2);
    if (!(noPrint && !hidden)) {
        const int annotFlags = hidden && noPrint ? 2 : hidden ? 6 : 4;
        dict += " /F " + std::to_string(annotFlags) + " ";
    }
    return dict;
}

// The widget's appearance characteristics (background, border colour, rotation); the border
// style goes into the dictionary.
std::string WidgetAppearance(const FieldOptions& opt, const GraphicsState& gs, std::string& dict) {
    std::string components;
    const char* op = nullptr;
    std::string parts;
    // Background.
    if (!opt.has(4) && !gs.fillDisabled && ColorComponents(gs.fill, components, &op))
        parts += " /BG [ " + components + " ] ";

    // Border.
    if (!opt.has(16384)) {
        if (!gs.line.empty() && gs.line[0] == '#' && !gs.lineDisabled) {
            const char* width = opt.has(32768) ? "2 " : opt.has(65536) ? "3 " : "1 ";
            const char* style = opt.has(131072)    ? "/S /D /D [ 1 1 ]"
                                : opt.has(524288)  ? "/S /I"
                                : opt.has(262144)  ? "/S /B"
                                : opt.has(1048576) ? "/S /U"
                                                   : "/S /S";
            dict += std::string("\r/BS << /Type /Border /W ") + width + style + ">>";
        }
        if (ColorComponents(gs.line, components, &op))
            parts = " /BC [ " + components + " ] " + parts;
    }

    // Rotation.
    if (opt.has(67108864))
        parts += "/R 90 ";
    else if (opt.has(134217728))
        parts += "/R 180 ";
    else if (opt.has(268435456))
        parts += "/R 270 ";
    return parts;
}

} // namespace

void vbPDF::DrawField(const std::string& FieldName, std::int32_t FieldType, float x, float y,
                      float xDim, float YDim, const std::string& value, const std::string& Param,
                      const std::string& Tooltip, std::int32_t Options) {
    Document& impl = *document_;
    const GraphicsState& gs = impl.graphics().current();
    // The default appearance names the current font: without one the widget would name a
    // resource that does not exist.
    if (gs.fontIndex < 1 || gs.fontKey.empty())
        throw RuntimeError(err::kSubscript);
    const FieldOptions opt{static_cast<std::uint32_t>(Options)};

    // Page space.
    const float s = impl.geometry().scale();
    const float x1 = s * x;
    const float y1 = impl.geometry().pageHeight() - s * y;

    std::int32_t version = 0;
    const std::int64_t flags = FieldFlags(opt, version);
    if (version)
        impl.writer().RequireVersion(version);
    const float fontSize = opt.has(8192) ? 0.0f : gs.fontSize;

    FieldRecord f;
    std::string dict = WidgetRectangle(impl, opt, x1, y1, s * xDim, s * YDim);
    f.appearanceParts = WidgetAppearance(opt, gs, dict);
    f.value = value;
    AddFieldTypeKeys(impl, f, dict, FieldType, flags, opt, value, Param);

    // The record.
    f.name = FieldName;
    f.dictionary = dict;
    f.tooltip = Tooltip;
    f.type = FieldType;
    f.defaultAppearance = "/" + impl.props().resourcePrefix() + gs.fontKey + " " +
                          impl.writer().FormatNumber(fontSize) + " Tf ";
    std::string components;
    const char* op = nullptr;
    if (ColorComponents(gs.text, components, &op))
        f.defaultAppearance += components + op;
    impl.pages().AddField(std::move(f));
}

// The keys of the field type, and what the record keeps of it (caption, default index, the
// push button's action).
namespace {

void AddFieldTypeKeys(Document& doc, FieldRecord& f, std::string& dict, std::int32_t FieldType,
                      std::int64_t flags, const FieldOptions& opt, const std::string& value,
                      const std::string& Param) {
    const char* checkStyle = opt.has(4194304)    ? "5"
                             : opt.has(8388608)  ? "F"
                             : opt.has(2097152)  ? "l"
                             : opt.has(16777216) ? "H"
                             : opt.has(33554432) ? "n"
                                                 : "4";
    const std::string checkedValue = Lower(value) == "true" ? " /V /S#EC /DV /Yes " : " ";
    switch (FieldType) {
    case 0: {
        dict += " /FT /Tx /Ff " + std::to_string(flags) + " ";
        if (opt.has(2048))
            dict += "\r/Q 2 ";
        else if (opt.has(4096))
            dict += "\r/Q 1 ";
        const std::int64_t maxLen = WholeNumber(Param);
        if (maxLen > 0)
            dict += " /MaxLen " + std::to_string(maxLen) + " ";
        break;
    }
    case 1:
        f.caption = checkStyle;
        dict += " /FT /Btn /Ff " + std::to_string(flags) + checkedValue;
        break;
    case 2:
    case 3: {
        dict += " /FT /Ch /Ff " + std::to_string(FieldType == 3 ? flags + 131072 : flags) + " ";
        const std::int64_t index = WholeNumber(Param);
        if (index > 0 && index <= INT32_MAX)
            f.defaultIndex = static_cast<std::int32_t>(index);
        break;
    }
    case 4:
        f.caption = "l";
        dict += " /FT /Btn /Ff " + std::to_string(flags + 32768 + 16384) + checkedValue;
        break;
    case 5:
        f.caption = value;
        dict += " /FT /Btn /Ff " + std::to_string(flags + 65536);
        if (!Param.empty())
            f.action = " /A " + JavaScriptAction(doc.writer().AddStreamObject(Param));
        break;
    default:
        break;
    }
}

} // namespace

void vbPDF::OnFieldEvent(std::int32_t OnEvent, const std::string& FieldName,
                         const std::string& Action) {
    Document& impl = *document_;
    // Events outside the table are ignored like the other cases, before a script is stored.
    if (impl.writer().pdfa() || impl.pages().fields().empty() || Action.empty())
        return;
    if (OnEvent < 0 || OnEvent > 9)
        return;
    // The script, a stream object of its own.
    const std::string action = JavaScriptAction(impl.writer().AddStreamObject(Action));
    // The field and its children, from the last drawn to the first.
    static const char* const kKeys[] = {" /A ",  " /D ", " /E ", " /X ", " /Fo ",
                                        " /Bl ", " /K ", " /V ", " /C ", " /F "};
    for (FieldRecord* field : impl.pages().FieldsNamed(FieldName)) {
        FieldRecord& f = *field;
        if (OnEvent == 0) {
            f.action = kKeys[0] + action;
            continue;
        }
        f.additionalActions += kKeys[OnEvent] + action;
        if (OnEvent == 8)
            f.calculate = true;
    }
}

void vbPDF::OnDocEvent(std::int32_t EventType, const std::string& Script,
                       std::int32_t ResetScript) {
    Document& impl = *document_;
    if (impl.writer().pdfa() || EventType < 0 || EventType > 8)
        return;
    static constexpr ScriptEvent kEvents[] = {
        ScriptEvent::PageOpen,  ScriptEvent::PageClose, ScriptEvent::DocOpen,
        ScriptEvent::WillClose, ScriptEvent::WillPrint, ScriptEvent::WillSave,
        ScriptEvent::DidPrint,  ScriptEvent::DidSave,   ScriptEvent::Global};
    const ScriptEvent event = kEvents[EventType];
    if (ResetScript == 0)
        impl.interactive().AppendScript(event, Script);
    else
        impl.interactive().SetScript(event, Script);
    if (EventType >= 3 && EventType <= 7)
        impl.writer().RequireVersion(1);
}

} // namespace vorn::pdf
