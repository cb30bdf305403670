// Pages: BeginPage and EndPage, the page content stream with its flip-and-margin prefix, the
// page's widgets and scripts, and the page dictionary body kept for EndDoc.
#include "pdf/detail/document.h"
#include "pdf/detail/document_output.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

std::string PageContentText(const Document& doc);
void WritePageWidgets(Document& doc);
std::string WidgetKeys(Document& doc, const FieldRecord& f);
std::string PageDictionaryBody(const Document& doc, std::int32_t openScript,
                               std::int32_t closeScript);

} // namespace

std::int32_t vbPDF::BeginPage(std::int32_t PageNumber) {
    Document& impl = *document_;
    // An open page is ended first.
    if (impl.pages().open())
        EndPage();
    if (PageNumber < 0)
        throw RuntimeError(err::kSubscript);
    // The page is open, empty, with the default transition.
    PageNumber = impl.pages().Begin(PageNumber);
    impl.interactive().ClearPageScripts();
    impl.content().ClearPage();
    // Background form objects.
    if (!impl.images().forms().empty())
        DrawAutoObjects(impl, false);
    // Text settings and position start afresh; colours, width and font carry over.
    impl.graphics().current().charSpacing = 0;
    impl.graphics().current().wordSpacing = 0;
    impl.graphics().current().horizontalScaling = 100;
    impl.graphics().current().x = 0;
    impl.graphics().current().y = 0;
    impl.graphics().current().lineSpacing = 1;
    impl.props().StartPageView();
    return PageNumber;
}

void vbPDF::EndPage() {
    Document& impl = *document_;
    // A reopened page is closed as such: its added content goes to its own page.
    if (!impl.pages().open())
        return;
    if (impl.pages().reopened()) {
        EndOnPage();
        return;
    }
    // Foreground form objects.
    if (!impl.images().forms().empty())
        DrawAutoObjects(impl, true);
    // The page is closed.
    impl.pages().Close();
    const std::string content = PageContentText(impl);
    // Page scripts.
    std::int32_t openScript = 0, closeScript = 0;
    if (!impl.interactive().scripts().pageOpen.empty())
        openScript = impl.writer().AddStreamObject(impl.interactive().scripts().pageOpen);
    if (!impl.interactive().scripts().pageClose.empty())
        closeScript = impl.writer().AddStreamObject(impl.interactive().scripts().pageClose);
    WritePageWidgets(impl);
    // The content stream; the page object takes the number before it.
    const std::int32_t contentNumber = impl.writer().highestObject() + 2;
    impl.writer().StartObject(contentNumber);
    impl.writer().WriteLine("<<");
    impl.writer().WriteStream(content, 0, "", 0, kStreamText);
    impl.writer().WriteEndObj();
    // The page record and its place in the page order.
    // The record takes the body and the page's annotations.
    impl.pages().File(contentNumber - 1, PageDictionaryBody(impl, openScript, closeScript));
}

// The page's content: the transformation onto PDF's page space, the optional clip, then what
// was drawn.
namespace {

std::string PageContentText(const Document& doc) {
    std::string content =
        "1 0 0 -1 " + doc.writer().FormatNumber(doc.geometry().marginLeft()) + " " +
        doc.writer().FormatNumber(doc.geometry().pageHeight() - doc.geometry().marginTop()) +
        " cm \r";
    if (doc.geometry().clip()) {
        content +=
            "0 0 " +
            doc.writer().FormatNumber(doc.geometry().pageWidth() - doc.geometry().marginRight() -
                                      doc.geometry().marginLeft()) +
            " " +
            doc.writer().FormatNumber(doc.geometry().pageHeight() - doc.geometry().marginBottom() -
                                      doc.geometry().marginTop()) +
            " re W n\r";
    }
    content += doc.content().pageText();
    return content;
}

// The widgets of the page's fields, one object each, listed in the interactive form and on the
// page. The page object number is known in advance: it comes right before the content stream,
// which follows the last widget.
void WritePageWidgets(Document& doc) {
    const std::int32_t pageObject =
        doc.writer().highestObject() + static_cast<std::int32_t>(doc.pages().fields().size()) + 1;
    for (const FieldRecord& f : doc.pages().fields()) {
        std::int32_t w = doc.writer().StartObject(0);
        std::string add = WidgetKeys(doc, f);
        if (!f.additionalActions.empty())
            add += " /AA << " + f.additionalActions + " >> ";
        if (f.calculate)
            doc.interactive().AddToCalculationOrder(w);
        if (!f.action.empty())
            add += f.action;
        doc.writer().WriteLine(f.dictionary + add + " /P " + std::to_string(pageObject) +
                               " 0 R >>");
        doc.writer().WriteEndObj();
        doc.interactive().AddFormField(w);
        if (!doc.content().formOpen())
            doc.pages().AddAnnotation(std::to_string(w) + " 0 R ");
    }
    doc.pages().ClearFields();
}

// A widget's appearance, name, tool tip and the keys of its field type's value.
std::string WidgetKeys(Document& doc, const FieldRecord& f) {
    std::string add = " /DA " + doc.writer().FormatString(f.defaultAppearance) + " /T " +
                      doc.writer().FormatString(f.name);
    if (!f.tooltip.empty())
        add += " /TU " + doc.writer().FormatString(f.tooltip);
    switch (f.type) {
    case 0: {
        std::string v = doc.writer().FormatString(f.value);
        add += " /MK <<" + f.appearanceParts + ">> \r /V " + v + " /DV " + v + " ";
        break;
    }
    case 1:
    case 4:
    case 5:
        add +=
            " /MK << /CA " + doc.writer().FormatString(f.caption) + " " + f.appearanceParts + ">> ";
        break;
    case 2:
    case 3: {
        std::vector<std::string> options = SplitText(f.value, "|");
        // The options follow one another with no blank between them.
        add += " /MK <<" + f.appearanceParts + ">> /Opt [ ";
        std::vector<std::string> formatted;
        for (const std::string& o : options) {
            formatted.push_back(doc.writer().FormatString(o));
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
std::string PageDictionaryBody(const Document& doc, std::int32_t openScript,
                               std::int32_t closeScript) {
    const std::string w = doc.writer().FormatNumber(doc.geometry().pageWidth());
    const std::string h = doc.writer().FormatNumber(doc.geometry().pageHeight());
    std::string body = "/Parent 1 0 R \r";
    switch (doc.props().pageView()) {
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
    if (!doc.pages().transition().empty())
        body += "\r/Dur " + doc.writer().FormatNumber(doc.pages().duration()) + " /Trans " +
                doc.pages().transition();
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

} // namespace

} // namespace vorn::pdf
