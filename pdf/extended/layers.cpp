// Optional content: marked-content sections tied to a named layer (an optional-content group)
// or to a visibility rule over several layers (a membership dictionary). EndDoc writes the
// groups, the memberships and the catalog's /OCProperties from the tables kept here.
#include <vector>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/document_output.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

// The content that AddToContent writes to now, "" for none.
std::string ContentTarget(const Document& pdf) {
    if (pdf.content().formOpen())
        return "f" + std::to_string(pdf.images().forms().size());
    if (pdf.content().tilingOpen())
        return "t" + std::to_string(pdf.drawing().tilingSerial());
    if (pdf.pages().open())
        return "p" + std::to_string(pdf.pages().count());
    return "";
}

// Starts a marked-content section in the current content.
void BeginSection(Document& pdf, const std::string& property) {
    const std::string target = ContentTarget(pdf);
    if (target.empty())
        return;
    AddToContent(pdf, "/OC /" + pdf.props().resourcePrefix() + property + " BDC");
    pdf.drawing().OpenLayerSection(target);
}

// Ends the innermost section begun in the current content; an end without one (or for a
// section of another page or object) would unbalance the content and is not written.
void EndSection(Document& pdf) {
    if (pdf.drawing().CloseLayerSection(ContentTarget(pdf)))
        AddToContent(pdf, "EMC");
}

} // namespace

void vbPDF::BeginLayer(const std::string& Layer, bool StartState, bool ShowInList,
                       const std::string& Parent) {
    Document& impl = *document_;
    if (impl.writer().pdfa())
        return;
    // A layer is known by its name whatever the letter case; it keeps its first settings.
    const std::string wanted = lexical::UpperAscii(Layer);
    std::size_t index = 0;
    while (index < impl.layers().records().size() &&
           lexical::UpperAscii(impl.layers().records()[index].name) != wanted)
        ++index;
    if (index == impl.layers().records().size()) {
        LayerRecord rec;
        rec.name = Layer;
        rec.on = StartState;
        rec.listed = ShowInList;
        rec.parent = Parent;
        impl.layers().records().push_back(std::move(rec));
    }
    BeginSection(impl, "LAY_" + std::to_string(index + 1));
}

void vbPDF::EndLayer() {
    Document& impl = *document_;
    if (impl.writer().pdfa() || impl.layers().records().empty())
        return;
    EndSection(impl);
}

void vbPDF::BeginConditionalLayer(const std::string& Layers, std::int32_t Visibility) {
    Document& impl = *document_;
    if (impl.writer().pdfa())
        return;
    // A rule outside the four is recorded; the membership is then written without /P, which
    // readers take as "any on".
    if (Visibility < 0 || Visibility > 3)
        impl.errors().Record("BeginConditionalLayer", "", err::kInvalidCall,
                             ErrorText(err::kInvalidCall));
    LayerGroupRecord rec;
    rec.visibility = Visibility;
    rec.layers = Layers;
    impl.layers().groups().push_back(std::move(rec));
    BeginSection(impl, "GRLAY_" + std::to_string(impl.layers().groups().size()));
}

void vbPDF::EndConditionalLayer() {
    Document& impl = *document_;
    if (impl.writer().pdfa() || impl.layers().groups().empty())
        return;
    EndSection(impl);
}

void CutLayerCycles(Document& doc) {
    // Layers whose parents lead back to themselves would never be reached from the top of
    // the viewer's list: the first layer of each such cycle (in table order) becomes a
    // top-level layer, so the others hang below it again.
    const std::size_t count = doc.layers().records().size();
    auto parentOf = [&](std::size_t i) -> std::size_t {
        const std::string& p = doc.layers().records()[i].parent;
        if (p.empty())
            return count;
        for (std::size_t j = 0; j < count; ++j)
            if (doc.layers().records()[j].name == p)
                return j;
        return count;
    };
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<bool> seen(count, false);
        std::size_t at = parentOf(i);
        while (at < count && !seen[at] && at != i) {
            seen[at] = true;
            at = parentOf(at);
        }
        if (at == i)
            doc.layers().records()[i].parent.clear();
    }
}

} // namespace vorn::pdf
