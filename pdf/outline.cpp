// Outline (bookmarks), the form objects drawn automatically on pages, and the display order of
// optional-content layers.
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
    impl.navigation().outline().push_back(std::move(e));
    // The entry's reference.
    return "@" + std::to_string(impl.navigation().outline().size());
}

std::int32_t WriteOutlines(Document& doc) {
    std::vector<OutlineEntry>& ol = doc.navigation().outline();
    const std::size_t n = ol.size();
    if (n < 2)
        return 0;
    // Numbers: the root, then entry j (1-based) as root + j.
    const std::int32_t root = doc.writer().highestObject() + 1;
    for (std::size_t j = 0; j < n; ++j) {
        OutlineEntry& e = ol[j];
        e.self = root + static_cast<std::int32_t>(j) + 1;
        e.parent = e.first = e.last = e.next = e.prev = 0;
    }
    ol[0].parent = root;
    // Parents and siblings. The title stands as the latest entry of level 0; an entry whose
    // level has no open entry one level up hangs under the nearest lower level that has one.
    std::vector<std::int32_t> latest(256, -1); // level -> 0-based entry index
    latest[0] = 0;
    std::vector<std::int32_t> lastChild(n, -1);
    std::int32_t topCount = 0;
    for (std::size_t j = 1; j < n; ++j) {
        OutlineEntry& e = ol[j];
        int lvl = e.level < 1 ? 1 : e.level > 254 ? 254 : e.level;
        latest[static_cast<std::size_t>(lvl)] = static_cast<std::int32_t>(j);
        if (lvl + 1 < 256)
            latest[static_cast<std::size_t>(lvl + 1)] = -1;
        int up = lvl - 1;
        while (up > 0 && latest[static_cast<std::size_t>(up)] < 0)
            --up;
        const std::int32_t parent = latest[static_cast<std::size_t>(up)];
        OutlineEntry& p = ol[static_cast<std::size_t>(parent)];
        e.parent = p.self;
        if (!p.first)
            p.first = e.self;
        p.last = e.self;
        std::int32_t before = lastChild[static_cast<std::size_t>(parent)];
        if (before >= 0) {
            ol[static_cast<std::size_t>(before)].next = e.self;
            e.prev = ol[static_cast<std::size_t>(before)].self;
        }
        lastChild[static_cast<std::size_t>(parent)] = static_cast<std::int32_t>(j);
        if (parent == 0)
            ++topCount;
    }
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

std::string BuildLayerOrder(Document& doc, const std::string& parent) {
    // Layers whose parents form a cycle are never reached from the top and are skipped; the
    // depth bound keeps a malformed parent chain from recursing without end.
    std::function<std::string(const std::string&, std::size_t)> build =
        [&](const std::string& name, std::size_t depth) -> std::string {
        std::string text;
        if (depth > doc.layers().records().size())
            return text;
        for (std::size_t i = 0; i < doc.layers().records().size(); ++i) {
            if (doc.layers().records()[i].parent != name)
                continue;
            text += std::to_string(doc.layers().records()[i].objectNumber) + " 0 R ";
            std::string children = build(doc.layers().records()[i].name, depth + 1);
            if (!children.empty()) {
                doc.layers().records()[i].children = "[" + children + "] ";
                text += doc.layers().records()[i].children;
            }
        }
        return text;
    };
    return build(parent, 0);
}

} // namespace vorn::pdf
