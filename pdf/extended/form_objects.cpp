// Form objects and tiling patterns: content recorded under an alias (operators sent through
// AddToContent go to the recording instead of the open page), written as a Form XObject or a
// tiling pattern when the recording ends, and drawn by name; form objects may also be placed
// on pages automatically (DrawAutoObjects) and may be drawn before they are recorded.
#include <algorithm>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/document_output.h"
#include "pdf/extended/pdf_names.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

void vbPDF::BeginObject(const std::string& Alias, std::int32_t Options) {
    Document& impl = *document_;
    if (!impl.content().OpenForm())
        return;
    FormObjectRecord rec;
    rec.alias = Alias;
    rec.placement = Options;
    impl.images().AddForm(std::move(rec));
}

void vbPDF::EndObject() {
    Document& impl = *document_;
    // Without a recording there is nothing to write: closing the last object again would
    // define its resource name twice.
    if (!impl.content().formOpen() || impl.images().forms().empty())
        return;
    const FormObjectRecord& rec = impl.images().forms().back();
    std::string data = impl.content().formText();
    const std::int32_t n = impl.writer().StartObject(0);
    const std::string name = impl.props().resourcePrefix() + NameText(rec.alias);
    impl.writer().WriteLine(
        "<< /Type /XObject /Subtype /Form /FormType 1 /Name /" + name + "\r/BBox [" +
        impl.writer().FormatNumber(-2 * impl.geometry().pageWidth()) + " " +
        impl.writer().FormatNumber(-2 * impl.geometry().pageHeight()) + " " +
        impl.writer().FormatNumber(2 * impl.geometry().pageWidth()) + " " +
        impl.writer().FormatNumber(2 * impl.geometry().pageHeight()) + "]\r/Matrix [1 0 0 1 0 0]");
    impl.writer().WriteStream(std::move(data), n, "", 0, kStreamText);
    impl.writer().WriteEndObj();
    impl.images().ReplaceResource(name, "/" + name + " " + std::to_string(n) + " 0 R \r");
    impl.content().CloseForm();
    // Pages that drew the object before it existed get its annotations now; the page still
    // open too, and every placeholder of a page, not only its first.
    impl.pages().ResolvePlaceholders("##" + rec.alias + "##", rec.annotations);
}

void vbPDF::DrawObject(const std::string& Name) {
    Document& impl = *document_;
    // An object drawn inside its own recording would contain itself.
    if (impl.content().formOpen() && !impl.images().forms().empty() &&
        impl.images().forms().back().alias == Name) {
        impl.errors().Record("DrawObject", Name, err::kInvalidCall, ErrorText(err::kInvalidCall));
        return;
    }
    std::string annotations = "##" + Name + "## ";
    bool found = false;
    // The newest recording of the name is the one in the resources.
    for (std::size_t i = impl.images().forms().size(); i-- > 0;) {
        const bool recording = impl.content().formOpen() && i + 1 == impl.images().forms().size();
        if (impl.images().forms()[i].alias == Name && !recording) {
            annotations = impl.images().forms()[i].annotations;
            found = true;
            break;
        }
    }
    AddToContent(impl, "q /" + impl.props().resourcePrefix() + NameText(Name) + " Do Q");
    if (!found) {
        impl.drawing().NoteDrawnBeforeDefined(Name);
    }
    if (impl.content().formOpen()) {
        // Drawn into another object: its annotations travel with that object.
        if (found)
            impl.images().AddToNewestForm(annotations);
    } else if (!impl.content().tilingOpen()) {
        impl.pages().AddAnnotation(annotations);
    }
}

void vbPDF::BeginTiling(const std::string& Alias, float XMin, float YMin, float XMax, float YMax,
                        float XStep, float YStep, std::int32_t Style) {
    Document& impl = *document_;
    if (!impl.content().tilingOpen()) {
        // A step of 0 is not allowed (readers would tile without end): it is recorded and
        // the cell's own extent (1 when that is empty too) is used instead.
        if (XStep == 0 || YStep == 0) {
            impl.errors().Record("BeginTiling", Alias, err::kInvalidCall,
                                 ErrorText(err::kInvalidCall));
            if (XStep == 0)
                XStep = XMax != XMin ? XMax - XMin : 1;
            if (YStep == 0)
                YStep = YMax != YMin ? YMax - YMin : 1;
        }
        impl.drawing().BeginTiling(lexical::UpperAscii(lexical::TrimBlanks(Alias)),
                                   std::string("<< /Type /Pattern /PatternType 1 /PaintType ") +
                                       (Style == 0 ? "1" : "2") + "\r/TilingType 1\r/BBox [" +
                                       FormatCoord(impl, XMin) + " " + FormatCoord(impl, YMin) +
                                       " " + FormatCoord(impl, XMax) + " " +
                                       FormatCoord(impl, YMax) + "]\r/Resources 3 0 R\r/XStep " +
                                       FormatCoord(impl, XStep) + " /YStep " +
                                       FormatCoord(impl, YStep) + "\r/Matrix [1 0 0 1 0 0]");
        // The cell is drawn with Y downwards, like a page.
        impl.content().OpenTiling("1 0 0 -1 0 " + FormatCoord(impl, YMax - YMin) + " cm");
    }
    impl.content().SetTilingUncoloured(Style == 1);
}

void vbPDF::EndTiling() {
    Document& impl = *document_;
    if (!impl.content().tilingOpen())
        return;
    std::string data = impl.content().CloseTiling();
    const std::int32_t n = impl.writer().StartObject(0);
    impl.writer().WriteLine(impl.drawing().tilingDictionary());
    impl.writer().WriteStream(std::move(data), n, "", 0, kStreamText);
    impl.writer().WriteEndObj();
    const std::string name = impl.props().resourcePrefix() + NameText(impl.drawing().tilingName());
    impl.drawing().ReplacePattern(name, "/" + name + " " + std::to_string(n) + " 0 R \r");
}

void FinishFormObjects(Document& doc) {
    // Recordings left open are written as they stand.
    if (doc.content().tilingOpen())
        doc.owner().EndTiling();
    if (doc.content().formOpen())
        doc.owner().EndObject();
    // An object drawn but never recorded becomes an empty one, so that no content names a
    // missing resource; the omission is recorded.
    for (const std::string& name : doc.drawing().drawnBeforeDefined()) {
        const bool recorded =
            std::any_of(doc.images().forms().begin(), doc.images().forms().end(),
                        [&](const FormObjectRecord& f) { return f.alias == name; });
        if (recorded)
            continue;
        doc.errors().Record("DrawObject", name, err::kInvalidCall, ErrorText(err::kInvalidCall));
        doc.owner().BeginObject(name, 0);
        doc.owner().EndObject();
    }
    doc.drawing().ClearDrawnBeforeDefined();
    // Likewise a colour naming a pattern that was never defined: an empty pattern (painting
    // nothing) takes its name, and the omission is recorded.
    for (const auto& [pattern, uncoloured] : doc.drawing().usedPatterns()) {
        const std::string name = doc.props().resourcePrefix() + NameText(pattern);
        if (doc.drawing().HasPattern(name))
            continue;
        doc.errors().Record("SetColorFill", pattern, err::kInvalidCall,
                            ErrorText(err::kInvalidCall));
        const std::int32_t n = doc.writer().StartObject(0);
        doc.writer().WriteLine(
            std::string("<< /Type /Pattern /PatternType 1 /PaintType ") + (uncoloured ? "2" : "1") +
            "\r/TilingType 1\r/BBox [0 0 1 1]\r/Resources 3 0 R\r/XStep 1 /YStep 1");
        doc.writer().WriteStream("", n, "", 0, kStreamText);
        doc.writer().WriteEndObj();
        doc.drawing().AddPattern("/" + name + " " + std::to_string(n) + " 0 R \r");
    }
    doc.drawing().ClearUsedPatterns();
    // Placeholders nobody resolved are dropped: /Annots holds object references only.
    doc.pages().DropPlaceholders();
}

} // namespace vorn::pdf
