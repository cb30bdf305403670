// Outline (bookmarks) and the form objects drawn automatically on pages.
#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/document_output.h"
#include "pdf/extended/pdf_names.h"

namespace vorn::pdf {

std::string vbPDF::AddBookmark(const std::string& Caption, std::int32_t Level,
                               std::int32_t TypeOfBookmark, float Param1, float Param2,
                               float Param3, float Param4, const std::string& LinkParam,
                               const std::string& Color, std::int32_t FontStyle) {
    Document& impl = *document_;
    // Level relative to the previous entry; a level above 254 is refused as given, before
    // it would be cut to one deeper than the previous entry.
    if (Level > 254)
        return "";
    std::int32_t level;
    if (impl.navigation().outline().empty()) {
        level = 1;
    } else {
        const std::int32_t previous = impl.navigation().outline().back().level;
        if (Level == -1)
            level = previous + 1;
        else if (Level == 0)
            level = previous;
        else if (Level < -1)
            level = 1; // no meaning of its own: taken as a top entry
        else
            level = Level > previous + 1 ? previous + 1 : Level;
    }
    if (level > 254)
        return "";
    // The entry.
    OutlineEntry e;
    e.viewType = TypeOfBookmark;
    e.caption = Caption;
    e.level = level;
    e.page = impl.pages().current() > 0 ? impl.pages().current() : 1;
    // View text.
    const float s = impl.geometry().scale();
    const float h = impl.geometry().pageHeight();
    switch (TypeOfBookmark) {
    case 0:
        e.view = "/FitB";
        break;
    case 1:
        e.view = "/FitV " + impl.writer().FormatNumber(s * Param1);
        break;
    case 2:
        e.view = "/FitH " + impl.writer().FormatNumber(h - s * Param1);
        break;
    case 3: {
        const float left = s * Param1;
        const float top = h - s * Param2;
        const float right = left + s * Param3;
        const float bottom = top - s * Param4;
        e.view = "/FitR " + impl.writer().FormatNumber(left) + " " +
                 impl.writer().FormatNumber(top) + " " + impl.writer().FormatNumber(right) + " " +
                 impl.writer().FormatNumber(bottom);
        break;
    }
    case 4:
        e.view = "/XYZ " + impl.writer().FormatNumber(s * Param1) + " " +
                 impl.writer().FormatNumber(h - s * Param2) + " " +
                 impl.writer().FormatNumber(Param3 / 100);
        break;
    case 5: {
        // A link: an action object written at once, or a script.
        auto startsWith = [&](const char* p) { return LinkParam.rfind(p, 0) == 0; };
        if (startsWith("http:") || startsWith("mailto:") || startsWith("file:")) {
            std::int32_t n = impl.writer().StartObject(0);
            if (startsWith("file:"))
                impl.writer().WriteLine("<< /Type /Action /S /GoToR /F " +
                                        impl.writer().FormatString(LinkParam.substr(5)) +
                                        " /D [-1 /XYZ 0 0 0] >> ");
            else
                impl.writer().WriteLine("<< /S /URI /URI " + impl.writer().FormatString(LinkParam) +
                                        " >> ");
            impl.writer().WriteEndObj();
            e.view = "/A " + std::to_string(n) + " 0 R ";
        } else if (startsWith("script:")) {
            std::int32_t n = impl.writer().AddStreamObject(LinkParam.substr(7));
            e.view = "/A << /S /JavaScript /JS " + std::to_string(n) + " 0 R >>";
        }
        break;
    }
    default:
        break;
    }
    // Colour.
    if (!Color.empty()) {
        std::string c = Color, secondary;
        ParseColor(impl, c, secondary);
        e.color = c.empty() ? "" : c.substr(1);
        impl.writer().RequireVersion(1);
    }
    // Style.
    if (FontStyle != 0) {
        if (FontStyle & 2)
            e.style |= 1;
        if (FontStyle & 1)
            e.style |= 2;
        impl.writer().RequireVersion(1);
    }
    // The entry, and its reference.
    return "@" + std::to_string(impl.navigation().AddOutlineEntry(std::move(e)));
}

std::int32_t WriteOutlines(Document& doc) {
    const std::vector<OutlineEntry>& ol = doc.navigation().outline();
    const std::size_t n = ol.size();
    if (n < 2)
        return 0;
    // Numbers: the root, then entry j (1-based) as root + j.
    const std::int32_t root = doc.writer().highestObject() + 1;
    const std::int32_t topCount = doc.navigation().NumberOutline(root);
    // The root.
    doc.writer().StartObject(root);
    doc.writer().WriteLine("<< /Count 1 /First " + std::to_string(root + 1) + " 0 R /Last " +
                           std::to_string(root + 1) + " 0 R >>");
    doc.writer().WriteEndObj();
    // The entries.
    for (std::size_t j = 0; j < n; ++j) {
        const OutlineEntry& e = ol[j];
        doc.writer().StartObject(e.self);
        std::string line = "<< /Title " + doc.writer().FormatString(e.caption) + "\r/Parent " +
                           std::to_string(e.parent) + " 0 R\r";
        if (e.first)
            line += "/First " + std::to_string(e.first) + " 0 R\r";
        if (e.last)
            line += "/Last " + std::to_string(e.last) + " 0 R\r";
        if (e.prev)
            line += "/Prev " + std::to_string(e.prev) + " 0 R\r";
        if (e.next)
            line += "/Next " + std::to_string(e.next) + " 0 R\r";
        if (j == 0 && topCount > 0)
            line += "/Count " + std::to_string(topCount) + "\r";
        if (!e.view.empty()) {
            if (e.viewType == 5)
                line += e.view + "\r";
            else
                line += "/Dest [" + std::to_string(PageObjectAt(doc, e.page)) + " 0 R " + e.view +
                        "]\r";
        }
        if (!e.color.empty())
            line += "/C [" + e.color + "]\r";
        if (e.style)
            line += "/F " + std::to_string(e.style) + "\r";
        line += ">>";
        doc.writer().WriteLine(line);
        doc.writer().WriteEndObj();
    }
    return root;
}

void DrawAutoObjects(Document& doc, bool foreground) {
    const std::int32_t page = doc.pages().current();
    for (const FormObjectRecord& f : doc.images().forms()) {
        const std::int32_t bits = f.placement;
        if (bits == 0)
            continue;
        // The object being recorded is not drawn into itself.
        if (doc.content().formOpen() && &f == &doc.images().forms().back())
            continue;
        if (((bits & 16) != 0) != foreground)
            continue;
        if (page == 1 && (bits & 8))
            continue;
        bool draw = (bits & 7) == 7 || ((bits & 4) && page % 2 == 1) ||
                    ((bits & 2) && page % 2 == 0) || ((bits & 1) && page == 1);
        if (!draw)
            continue;
        AddToContent(doc, "q /" + doc.props().resourcePrefix() + NameText(f.alias) + " Do Q");
        doc.pages().AddAnnotation(f.annotations);
    }
}

} // namespace vorn::pdf
