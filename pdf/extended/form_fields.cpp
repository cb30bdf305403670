// Form fields and scripts: DrawField records a widget of the open page (EndPage writes it and
// EndDoc the interactive form), OnFieldEvent attaches JavaScript to the events of fields
// already drawn, OnDocEvent fills the page and document script slots.
#include <cstdint>

#include "pdf/detail/engine.h"
#include "pdf/lexical.h"

namespace vorn::pdf {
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

} // namespace

void Engine::DrawField(const std::string& FieldName, std::int32_t FieldType, float x, float y,
                       float xDim, float YDim, const std::string& value, const std::string& Param,
                       const std::string& Tooltip, std::int32_t Options) {
    const GraphicsState& gs = st_.gs;
    // The default appearance names the current font: without one the widget would name a
    // resource that does not exist.
    if (gs.fontIndex < 1 || gs.fontKey.empty())
        throw RuntimeError(err::kSubscript);
    const std::uint32_t opt = static_cast<std::uint32_t>(Options);
    auto has = [opt](std::uint32_t bit) { return (opt & bit) != 0; };

    // Page space.
    const float s = st_.scale;
    const float x1 = s * x;
    const float y1 = st_.pageHeight - s * y;

    // Field flags and font size.
    std::int64_t flags = 0;
    if (has(8))
        flags += 1;
    if (has(16))
        flags += 4096;
    if (has(32))
        flags += 8192;
    if (has(128))
        flags += 2097152;
    if (has(256)) {
        flags += 4194304;
        RequireVersion(1);
    }
    if (has(512)) {
        flags += 8388608;
        RequireVersion(1);
    }
    if (has(1024)) {
        flags += 16777216;
        RequireVersion(2);
    }
    const float fontSize = has(8192) ? 0.0f : gs.fontSize;

    // The widget's rectangle and annotation flags.
    FieldRecord f;
    std::string dict = "<< /Type /Annot /Subtype /Widget \r /Rect [ " + FormatNumber(x1) + " " +
                       FormatNumber(y1) + " " + FormatNumber(x1 + s * xDim) + " " +
                       FormatNumber(y1 - s * YDim) + "]";
    const bool hidden = has(1), noPrint = has(2);
    if (!(noPrint && !hidden)) {
        const int annotFlags = hidden && noPrint ? 2 : hidden ? 6 : 4;
        dict += " /F " + std::to_string(annotFlags) + " ";
    }

    // Background.
    std::string components;
    const char* op = nullptr;
    std::string parts;
    if (!has(4) && !gs.fillDisabled && ColorComponents(gs.fill, components, &op))
        parts += " /BG [ " + components + " ] ";

    // Border.
    if (!has(16384)) {
        if (!gs.line.empty() && gs.line[0] == '#' && !gs.lineDisabled) {
            const char* width = has(32768) ? "2 " : has(65536) ? "3 " : "1 ";
            const char* style = has(131072)    ? "/S /D /D [ 1 1 ]"
                                : has(524288)  ? "/S /I"
                                : has(262144)  ? "/S /B"
                                : has(1048576) ? "/S /U"
                                               : "/S /S";
            dict += std::string("\r/BS << /Type /Border /W ") + width + style + ">>";
        }
        if (ColorComponents(gs.line, components, &op))
            parts = " /BC [ " + components + " ] " + parts;
    }

    // Rotation.
    if (has(67108864))
        parts += "/R 90 ";
    else if (has(134217728))
        parts += "/R 180 ";
    else if (has(268435456))
        parts += "/R 270 ";

    // The keys of the field type.
    const char* checkStyle = has(4194304)    ? "5"
                             : has(8388608)  ? "F"
                             : has(2097152)  ? "l"
                             : has(16777216) ? "H"
                             : has(33554432) ? "n"
                                             : "4";
    const std::string checkedValue = Lower(value) == "true" ? " /V /S#EC /DV /Yes " : " ";
    f.value = value;
    switch (FieldType) {
    case 0: {
        dict += " /FT /Tx /Ff " + std::to_string(flags) + " ";
        if (has(2048))
            dict += "\r/Q 2 ";
        else if (has(4096))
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
            f.action = " /A " + JavaScriptAction(AddStreamObject(Param));
        break;
    default:
        break;
    }

    // The record.
    f.name = FieldName;
    f.dictionary = dict;
    f.appearanceParts = parts;
    f.tooltip = Tooltip;
    f.type = FieldType;
    f.defaultAppearance =
        "/" + st_.resourcePrefix + gs.fontKey + " " + FormatNumber(fontSize) + " Tf ";
    if (ColorComponents(gs.text, components, &op))
        f.defaultAppearance += components + op;
    st_.pageFields.push_back(std::move(f));
}

void Engine::OnFieldEvent(std::int32_t OnEvent, const std::string& FieldName,
                          const std::string& Action) {
    // Events outside the table are ignored like the other cases, before a script is stored.
    if (st_.pdfa || st_.pageFields.empty() || Action.empty())
        return;
    if (OnEvent < 0 || OnEvent > 9)
        return;
    // The script, a stream object of its own.
    const std::string action = JavaScriptAction(AddStreamObject(Action));
    // The field and its children, from the last drawn to the first.
    static const char* const kKeys[] = {" /A ",  " /D ", " /E ", " /X ", " /Fo ",
                                        " /Bl ", " /K ", " /V ", " /C ", " /F "};
    const std::string childPrefix = FieldName + ".";
    for (auto it = st_.pageFields.rbegin(); it != st_.pageFields.rend(); ++it) {
        FieldRecord& f = *it;
        if (f.name != FieldName && f.name.compare(0, childPrefix.size(), childPrefix) != 0)
            continue;
        if (OnEvent == 0) {
            f.action = kKeys[0] + action;
            continue;
        }
        f.additionalActions += kKeys[OnEvent] + action;
        if (OnEvent == 8)
            f.calculate = true;
    }
}

void Engine::OnDocEvent(std::int32_t EventType, const std::string& Script,
                        std::int32_t ResetScript) {
    if (st_.pdfa || EventType < 0 || EventType > 8)
        return;
    ScriptTexts& sc = st_.scripts;
    std::string* const slots[] = {&sc.pageOpen,  &sc.pageClose, &sc.docOpen,
                                  &sc.willClose, &sc.willPrint, &sc.willSave,
                                  &sc.didPrint,  &sc.didSave,   &sc.global};
    std::string& slot = *slots[EventType];
    if (ResetScript == 0)
        slot += Script;
    else
        slot = Script;
    if (EventType >= 3 && EventType <= 7)
        RequireVersion(1);
}

} // namespace vorn::pdf
