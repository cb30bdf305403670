// Pages: BeginPage and EndPage, the page content stream with its flip-and-margin prefix, the
// page's widgets and scripts, and the page dictionary body kept for EndDoc.
#include "pdf/detail/engine.h"

namespace vorn::pdf {

std::int32_t Engine::BeginPage(std::int32_t PageNumber) {
    // An open page is ended first.
    if (pages_.open())
        EndPage();
    if (PageNumber < 0)
        throw RuntimeError(err::kSubscript);
    // A number beyond the end appends, so the page list never has gaps.
    ++pages_.count();
    if (PageNumber == 0 || PageNumber > pages_.count())
        PageNumber = pages_.count();
    // Lists grow with the count.
    pages_.records().resize(static_cast<std::size_t>(pages_.count()));
    pages_.order().resize(static_cast<std::size_t>(pages_.count()), 0);
    // Inserting moves the later positions one place up.
    if (PageNumber < pages_.count()) {
        for (std::int32_t pos = pages_.count(); pos > PageNumber; --pos)
            pages_.order()[static_cast<std::size_t>(pos - 1)] =
                pages_.order()[static_cast<std::size_t>(pos - 2)];
        pages_.order()[static_cast<std::size_t>(PageNumber - 1)] = 0;
    }
    // The page is open, empty.
    pages_.current() = PageNumber;
    pages_.annotations().clear();
    interactive_.scripts().pageOpen.clear();
    interactive_.scripts().pageClose.clear();
    ResetBuffer(content_.page());
    pages_.open() = true;
    // Background form objects.
    if (!images_.forms().empty())
        DrawAutoObjects(false);
    // Text settings and position start afresh; colours, width and font carry over.
    graphics_.current().charSpacing = 0;
    graphics_.current().wordSpacing = 0;
    graphics_.current().horizontalScaling = 100;
    graphics_.current().x = 0;
    graphics_.current().y = 0;
    graphics_.current().lineSpacing = 1;
    props_.pageView() = props_.defaultView();
    pages_.transition() = pages_.defaultTransition();
    pages_.duration() = pages_.defaultDuration();
    pages_.fields().clear();
    return PageNumber;
}

void Engine::EndPage() {
    // A reopened page is closed as such: its added content goes to its own page.
    if (!pages_.open())
        return;
    if (pages_.reopened()) {
        EndOnPage();
        return;
    }
    // Foreground form objects.
    if (!images_.forms().empty())
        DrawAutoObjects(true);
    // The page is closed.
    pages_.open() = false;
    const std::string content = PageContentText();
    // Page scripts.
    std::int32_t openScript = 0, closeScript = 0;
    if (!interactive_.scripts().pageOpen.empty())
        openScript = writer_.AddStreamObject(interactive_.scripts().pageOpen);
    if (!interactive_.scripts().pageClose.empty())
        closeScript = writer_.AddStreamObject(interactive_.scripts().pageClose);
    WritePageWidgets();
    // The content stream; the page object takes the number before it.
    const std::int32_t contentNumber = writer_.highestObject() + 2;
    writer_.StartObject(contentNumber);
    writer_.WriteLine("<<");
    writer_.WriteStream(content, 0, "", 0, kStreamText);
    writer_.WriteEndObj();
    // The page record and its place in the page order.
    PageRecord& rec = pages_.records()[static_cast<std::size_t>(pages_.count() - 1)];
    rec.objectNumber = contentNumber - 1;
    pages_.order()[static_cast<std::size_t>(pages_.current() - 1)] = pages_.count();
    // The record takes the body and the page's annotations.
    rec.body = PageDictionaryBody(openScript, closeScript);
    rec.annotations = pages_.annotations();
    rec.placeholder = pages_.annotations().find("##") != std::string::npos;
}

// The page's content: the transformation onto PDF's page space, the optional clip, then what
// was drawn.
std::string Engine::PageContentText() const {
    std::string content = "1 0 0 -1 " + writer_.FormatNumber(geometry_.marginLeft()) + " " +
                          writer_.FormatNumber(geometry_.pageHeight() - geometry_.marginTop()) +
                          " cm \r";
    if (geometry_.clip()) {
        content += "0 0 " +
                   writer_.FormatNumber(geometry_.pageWidth() - geometry_.marginRight() -
                                        geometry_.marginLeft()) +
                   " " +
                   writer_.FormatNumber(geometry_.pageHeight() - geometry_.marginBottom() -
                                        geometry_.marginTop()) +
                   " re W n\r";
    }
    content += GetBufferText(content_.page());
    return content;
}

// The widgets of the page's fields, one object each, listed in the interactive form and on the
// page. The page object number is known in advance: it comes right before the content stream,
// which follows the last widget.
void Engine::WritePageWidgets() {
    const std::int32_t pageObject =
        writer_.highestObject() + static_cast<std::int32_t>(pages_.fields().size()) + 1;
    for (const FieldRecord& f : pages_.fields()) {
        std::int32_t w = writer_.StartObject(0);
        std::string add = WidgetKeys(f);
        if (!f.additionalActions.empty())
            add += " /AA << " + f.additionalActions + " >> ";
        if (f.calculate)
            interactive_.calculationOrder() += std::to_string(w) + " 0 R ";
        if (!f.action.empty())
            add += f.action;
        writer_.WriteLine(f.dictionary + add + " /P " + std::to_string(pageObject) + " 0 R >>");
        writer_.WriteEndObj();
        interactive_.formFields() += std::to_string(w) + " 0 R ";
        if (!content_.formOpen())
            pages_.annotations() += std::to_string(w) + " 0 R ";
    }
    pages_.fields().clear();
}

// A widget's appearance, name, tool tip and the keys of its field type's value.
std::string Engine::WidgetKeys(const FieldRecord& f) {
    std::string add =
        " /DA " + writer_.FormatString(f.defaultAppearance) + " /T " + writer_.FormatString(f.name);
    if (!f.tooltip.empty())
        add += " /TU " + writer_.FormatString(f.tooltip);
    switch (f.type) {
    case 0: {
        std::string v = writer_.FormatString(f.value);
        add += " /MK <<" + f.appearanceParts + ">> \r /V " + v + " /DV " + v + " ";
        break;
    }
    case 1:
    case 4:
    case 5:
        add += " /MK << /CA " + writer_.FormatString(f.caption) + " " + f.appearanceParts + ">> ";
        break;
    case 2:
    case 3: {
        std::vector<std::string> options = SplitText(f.value, "|");
        // The options follow one another with no blank between them.
        add += " /MK <<" + f.appearanceParts + ">> /Opt [ ";
        std::vector<std::string> formatted;
        for (const std::string& o : options) {
            formatted.push_back(writer_.FormatString(o));
            add += formatted.back();
        }
        add += " ] ";
        if (f.defaultIndex > 0 && static_cast<std::size_t>(f.defaultIndex) <= formatted.size()) {
            const std::string& o = formatted[static_cast<std::size_t>(f.defaultIndex - 1)];
            add += " /DV " + o + " /V " + o;
        }
        break;
    }
    default:
        break;
    }
    return add;
}

// The page dictionary body, with the size in force now and the page's scripts.
std::string Engine::PageDictionaryBody(std::int32_t openScript, std::int32_t closeScript) const {
    const std::string w = writer_.FormatNumber(geometry_.pageWidth());
    const std::string h = writer_.FormatNumber(geometry_.pageHeight());
    std::string body = "/Parent 1 0 R \r";
    switch (props_.pageView()) {
    case 1:
        body += "/Rotate 270\r";
        break;
    case 2:
        body += "/Rotate 180\r";
        break;
    case 3:
        body += "/Rotate 90\r";
        break;
    default:
        break;
    }
    body += "/MediaBox [0 0 " + w + " " + h + "]\r";
    body += "/CropBox [0 0 " + w + " " + h + "]\r";
    body += "/BleedBox [0 0 " + w + " " + h + "]\r";
    body += "/Resources 2 0 R";
    if (!pages_.transition().empty())
        body +=
            "\r/Dur " + writer_.FormatNumber(pages_.duration()) + " /Trans " + pages_.transition();
    if (openScript || closeScript) {
        body += "\n/AA <<";
        if (openScript)
            body += " /O << /Type /Action /S /JavaScript /JS " + std::to_string(openScript) +
                    " 0 R >>\r";
        if (closeScript)
            body += " /C << /Type /Action /S /JavaScript /JS " + std::to_string(closeScript) +
                    " 0 R >>\r";
        body += ">> ";
    }
    body += ">>";
    return body;
}

} // namespace vorn::pdf
