// Optional content: marked-content sections tied to a named layer (an optional-content group)
// or to a visibility rule over several layers (a membership dictionary). EndDoc writes the
// groups, the memberships and the catalog's /OCProperties from the tables kept here.
#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/document_output.h"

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
    std::size_t index = impl.layers().Find(Layer);
    if (index == 0) {
        LayerRecord rec;
        rec.name = Layer;
        rec.on = StartState;
        rec.listed = ShowInList;
        rec.parent = Parent;
        index = impl.layers().Add(std::move(rec));
    }
    BeginSection(impl, "LAY_" + std::to_string(index));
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
    BeginSection(impl, "GRLAY_" + std::to_string(impl.layers().AddGroup(std::move(rec))));
}

void vbPDF::EndConditionalLayer() {
    Document& impl = *document_;
    if (impl.writer().pdfa() || impl.layers().groups().empty())
        return;
    EndSection(impl);
}

} // namespace vorn::pdf
