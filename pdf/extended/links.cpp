// Links and named destinations: LinkTo turns the last drawn box into a link annotation,
// DefineRef names a place on the current page. Page and bookmark links, and the names, become
// destination records that EndDoc writes as the catalog's /Dests, resolving relative pages
// against the page order of the finished document.
#include "pdf/detail/document.h"
#include "pdf/detail/document_output.h"
#include "pdf/extended/names.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

// The fit type and numbers of a view; a type outside 0..4 fits the page's bounding box.
std::string ViewText(const Document& pdf, std::int32_t type, float left, float top, float width,
                     float height, float zoom) {
    switch (type) {
    case 1:
        return "/FitV " + pdf.writer().FormatNumber(left);
    case 2:
        return "/FitH " + pdf.writer().FormatNumber(top);
    case 3:
        return "/FitR " + pdf.writer().FormatNumber(left) + " " + pdf.writer().FormatNumber(top) +
               " " + pdf.writer().FormatNumber(left + width) + " " +
               pdf.writer().FormatNumber(top - height);
    case 4:
        return "/XYZ " + pdf.writer().FormatNumber(left) + " " + pdf.writer().FormatNumber(top) +
               " " + pdf.writer().FormatNumber(zoom / 100);
    default:
        return "/FitB";
    }
}

// A layer name inside a single-quoted script string.
std::string ScriptString(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out.push_back(ch);
        }
    }
    return out;
}

// The script that switches layers for "ON(a,b)OFF(c)TOGGLE(d)" (blanks already removed). A
// list without its closing ")" is left out. Layer names keep the caller's letter case, while
// their identity ignores it, so the names are compared in upper case on both sides.
std::string LayerScript(const std::string& spec) {
    static const struct {
        const char* keyword;
        const char* state;
    } kActions[] = {{"ON(", "true"}, {"OFF(", "false"}, {"TOGGLE(", "!ocgArray[i].state"}};
    std::string lines;
    for (const auto& action : kActions) {
        const std::string keyword = action.keyword;
        const std::size_t at = spec.find(keyword);
        if (at == std::string::npos)
            continue;
        const std::size_t from = at + keyword.size();
        const std::size_t close = spec.find(')', from);
        if (close == std::string::npos)
            continue;
        for (const std::string& name : SplitText(spec.substr(from, close - from), ","))
            lines += "if (ocgArray[i].name.toUpperCase() == '" +
                     ScriptString(lexical::UpperAscii(name)) +
                     "') { ocgArray[i].state = " + action.state + "; };\r";
    }
    return "var ocgArray = this.getOCGs();for (var i=0; i < ocgArray.length; i++) {\r" + lines +
           "}";
}

} // namespace

void vbPDF::LinkTo(const std::string& Destination, std::int32_t BorderWidth,
                   std::int32_t OnMouseDown, std::int32_t TypeOfLink, float x, float y, float Width,
                   float Height, float Zoom) {
    Document& impl = *document_;
    auto startsWith = [&](const char* p) { return Destination.rfind(p, 0) == 0; };
    // The last drawn box.
    const GraphicsState& g = impl.graphics().current();
    const std::string box =
        impl.writer().FormatNumber(g.lastLeft) + " " + impl.writer().FormatNumber(g.lastTop) + " " +
        impl.writer().FormatNumber(g.lastRight) + " " + impl.writer().FormatNumber(g.lastBottom);
    // Border and highlighting.
    std::string border = BorderWidth != 0 ? "/Border [ 0 0 " + std::to_string(BorderWidth) + "]\r"
                                          : "/Border [ 0 0 0] ";
    switch (OnMouseDown) {
    case 0:
        border += " /H /N\r";
        break;
    case 1:
        border += " /H /I\r";
        break;
    case 2:
        border += " /H /O\r";
        break;
    case 3:
        border += " /H /P\r";
        break;
    default:
        break;
    }
    const std::string head =
        "<< /Type /Annot\r/Subtype /Link /Rect [" + box + "]\r" + border + "\r";

    // By the kind of destination.
    if (startsWith("http:") || startsWith("mailto:") || startsWith("file:")) {
        WriteAnnotation(impl, head, "", "", "", Destination, false);
    } else if (startsWith("script:")) {
        const std::int32_t n = impl.writer().AddStreamObject(Destination.substr(7));
        WriteAnnotation(impl, head + "/A << /S /JavaScript /JS " + std::to_string(n) + " 0 R >>",
                        "", "", "", "", false);
    } else if (startsWith("ref:")) {
        WriteAnnotation(impl,
                        head + "/Dest /" + impl.props().resourcePrefix() + "REF_" +
                            extended::NameCharacters(Destination.substr(4)),
                        "", "", "", "", false);
    } else if (startsWith("layer:")) {
        std::string spec = Destination.substr(6);
        std::erase(spec, ' ');
        const std::int32_t n = impl.writer().AddStreamObject(LayerScript(spec));
        WriteAnnotation(impl, head + "/A << /S /JavaScript /JS " + std::to_string(n) + " 0 R >> ",
                        "", "", "", "", false);
    } else if (startsWith("page:") || startsWith("bookmark:@")) {
        DestinationRecord d;
        d.name = "/" + impl.props().resourcePrefix() + "LINK_" +
                 std::to_string(impl.navigation().destinations().size() + 1);
        if (startsWith("page:")) {
            const std::string target = Destination.substr(5);
            d.page = impl.pages().current();
            if (!target.empty() && (target[0] == '+' || target[0] == '-')) {
                d.pageText = target;
            } else if (!target.empty() && target[0] == '#') {
                d.pageText = lexical::UpperAscii(target);
            } else {
                // A position that can name no page is refused, not left to dangle.
                const double position = lexical::LeadingNumber(target);
                if (position < 1 || position > 2147483647.0)
                    throw RuntimeError(err::kSubscript);
                d.page = static_cast<std::int32_t>(position);
            }
            const float s = impl.geometry().scale();
            d.view = " " + ViewText(impl, TypeOfLink, s * x, impl.geometry().pageHeight() - s * y,
                                    s * Width, s * Height, Zoom);
        } else {
            // The target of an outline entry; entries that are actions have no page to go to.
            const double entry = lexical::LeadingNumber(Destination.substr(10));
            if (entry < 1 || entry > static_cast<double>(impl.navigation().outline().size()))
                throw RuntimeError(err::kSubscript);
            const OutlineEntry& e =
                impl.navigation().outline()[static_cast<std::size_t>(entry) - 1];
            if (e.viewType < 0 || e.viewType > 4 || e.view.empty())
                throw RuntimeError(err::kInvalidCall);
            d.page = e.page;
            d.view = e.view;
        }
        const std::string t =
            "<< /Type /Annot\r/Subtype /Link\r/Rect [" + box + "]\r" + border + "/Dest " + d.name;
        impl.navigation().AddDestination(std::move(d));
        WriteAnnotation(impl, t, "", "", "", "", false);
    }
    // "bookmark:" without "@" and every other text make no link.
}

void vbPDF::DefineRef(const std::string& RefName, std::int32_t TypeOfBookmark, float x, float y,
                      float Width, float Height, float Zoom) {
    Document& impl = *document_;
    // A zero coordinate takes the current position.
    const float s = impl.geometry().scale();
    const float left = x == 0 ? impl.graphics().current().x : s * x;
    const float top = y == 0 ? impl.geometry().pageHeight() - impl.graphics().current().y
                             : impl.geometry().pageHeight() - s * y;
    // The destination, on the current page.
    DestinationRecord d;
    d.page = impl.pages().current();
    d.name = "/" + impl.props().resourcePrefix() + "REF_" + extended::NameCharacters(RefName);
    d.view = ViewText(impl, TypeOfBookmark, left, top, s * Width, s * Height, Zoom);
    impl.navigation().AddDestination(std::move(d));
}

} // namespace vorn::pdf
