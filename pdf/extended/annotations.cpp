// Annotations: the one writer of annotation objects (WriteAnnotation), free-text notes,
// stamps, text notes and file-attachment icons, and attachments of the document itself.
// Rectangles take the caller's top-left based user units to page space: (s x, H - s y).
#include "pdf/detail/document.h"
#include "pdf/detail/document_output.h"
#include "pdf/extended/file_bytes.h"
#include "pdf/extended/names.h"

namespace vorn::pdf {

namespace {

// The components of an enabled RGB, CMYK or gray colour; "" otherwise.
std::string EnabledComponents(const ColorSpec& spec, bool disabled) {
    if (disabled || spec.empty() || (spec[0] != '#' && spec[0] != '@' && spec[0] != '%'))
        return "";
    return spec.substr(1);
}

const char* ColorOperatorSuffix(char kind) {
    return kind == '#' ? " rg " : kind == '@' ? " k " : " g ";
}

// The /Name of a placeholder kind; "" for a kind without one.
const char* PlaceHolderName(std::int32_t kind) {
    static const char* const kStamps[] = {"/Approved",     "/AsIs",
                                          "/Confidential", "/Departmental",
                                          "/Draft",        "/Experimental",
                                          "/Expired",      "/Final",
                                          "/ForComment",   "/ForPublicRelease",
                                          "/NotApproved",  "/NotForPublicRelease",
                                          "/Sold",         "/TopSecret"};
    static const char* const kNotes[] = {"/Note", "/Comment",   "/Help",        "/Insert",
                                         "/Key",  "/Paragraph", "/NewParagraph"};
    static const char* const kAttachments[] = {"/PushPin", "/Graph", "/Paperclip", "/Tag"};
    if (kind >= 256 && kind <= 269)
        return kStamps[kind - 256];
    if (kind >= 0 && kind <= 6)
        return kNotes[kind];
    if (kind >= 512 && kind <= 515)
        return kAttachments[kind - 512];
    return "";
}

// The embedded-file stream object of a file's bytes, with their size and the file's date.
void WriteEmbeddedFile(Document& pdf, std::int32_t number, std::string bytes,
                       const std::string& path) {
    const std::string size = std::to_string(bytes.size());
    const std::string date = extended::FileModDate(path);
    pdf.writer().StartObject(number);
    pdf.writer().WriteLine("<< /Type /EmbeddedFile /Params << /Size " + size +
                           (date.empty() ? "" : " /ModDate " + pdf.writer().FormatString(date)) +
                           " >> ");
    pdf.writer().WriteStream(std::move(bytes), 0, "", 0, kStreamEmbedded);
    pdf.writer().WriteEndObj();
}

// "/Rect [...]" of a box whose top-left corner is (left, top) in page space.
std::string BoxRect(const Document& pdf, float left, float top, float width, float height) {
    return "/Rect [" + pdf.writer().FormatNumber(left) + " " + pdf.writer().FormatNumber(top) +
           " " + pdf.writer().FormatNumber(left + width) + " " +
           pdf.writer().FormatNumber(top - height) + "]";
}

} // namespace

void WriteAnnotation(Document& doc, std::string text, const std::string& contents,
                     const std::string& title, const std::string& appearance,
                     const std::string& path, bool embed) {
    // The file to embed is read before anything is written, so a file that cannot be read
    // leaves no annotation pointing at an embedded file that does not exist.
    std::string bytes;
    if (embed) {
        if (const std::int32_t e = extended::ReadWholeFile(path, bytes))
            throw RuntimeError(e);
    }

    // The annotation object.
    const std::int32_t n = doc.writer().StartObject(0);
    // The strings take the key of this object.
    if (!title.empty())
        text += " /T " + doc.writer().FormatString(title);
    if (!contents.empty())
        text += " /Contents " + doc.writer().FormatString(contents);
    if (!appearance.empty())
        text += " /DA " + doc.writer().FormatString(appearance);
    // The embedded file, or the action of a link.
    if (embed) {
        text += " /FS << /Type /Filespec /F " +
                doc.writer().FormatString(extended::FileNamePart(path)) + " /EF << /F " +
                std::to_string(n + 1) + " 0 R >> >>";
    } else if (!path.empty()) {
        if (path.rfind("file:", 0) == 0)
            text += " /A << /Type /Action /S /GoToR /F " +
                    doc.writer().FormatString(path.substr(5)) + " /D [-1 /XYZ 0 0 0] >> ";
        else
            text += " /A << /S /URI /URI " + doc.writer().FormatString(path) + " >> ";
    }
    doc.writer().WriteLine(text + " >>");
    doc.writer().WriteEndObj();
    // The embedded file right after it.
    if (embed)
        WriteEmbeddedFile(doc, n + 1, std::move(bytes), path);
    // Annotations made while a form object is recorded reach every page that draws it.
    const std::string ref = std::to_string(n) + " 0 R ";
    if (doc.content().formOpen() && !doc.images().forms().empty())
        doc.images().AddToNewestForm(ref);
    else
        doc.pages().AddAnnotation(ref);
}

void vbPDF::DrawNote(const std::string& Text, float x, float y, float Width, float Height,
                     std::int32_t TextAlign, std::int32_t Border, float DashOn, float DashOff,
                     std::int32_t Flag) {
    Document& impl = *document_;
    // The default appearance needs a font, as text does.
    const GraphicsState& g = impl.graphics().current();
    if (g.fontIndex <= 0 || g.fontKey.empty())
        throw RuntimeError(err::kSubscript);

    // The note box in page space.
    const float s = impl.geometry().scale();
    const float left = s * x, top = impl.geometry().pageHeight() - s * y;
    std::string t = "<< /Type /Annot /Subtype /FreeText\r" +
                    BoxRect(impl, left, top, s * Width, s * Height) + "\r /F " +
                    std::to_string(Flag);
    // Text alignment.
    if (TextAlign == 2)
        t += "\r/Q 2";
    else if (TextAlign == 4)
        t += "\r/Q 1";
    // Font and text colour.
    std::string da = "/" + impl.props().resourcePrefix() + g.fontKey + " " +
                     impl.writer().FormatNumber(g.fontSize) + " Tf";
    const std::string line = EnabledComponents(g.line, g.lineDisabled);
    if (!line.empty())
        da += " " + line + ColorOperatorSuffix(g.line[0]);
    // Annotation colour.
    const std::string fill = EnabledComponents(g.fill, g.fillDisabled);
    if (!fill.empty())
        t += "\r/C [" + fill + "]";
    // Border.
    t += "\r/BS << /Type /Border /W " + impl.writer().FormatNumber(g.lineWidth);
    switch (Border) {
    case 0:
        t += "/S /S";
        break;
    case 1:
        t += "/S /D /D [" + impl.writer().FormatNumber(DashOn) + " " +
             impl.writer().FormatNumber(DashOff) + "]";
        break;
    case 2:
        t += "/S /B";
        break;
    case 3:
        t += "/S /I";
        break;
    case 4:
        t += "/S /U";
        break;
    default:
        break;
    }
    t += ">>\r";
    WriteAnnotation(impl, t, Text, impl.props().author(), da, "", false);
}

void vbPDF::DrawPlaceHolder(std::string& Content, std::int32_t PlaceHolder, float x, float y,
                            float Width, float Height, std::int32_t Flag) {
    Document& impl = *document_;
    const float s = impl.geometry().scale();
    const float left = s * x, top = impl.geometry().pageHeight() - s * y;
    const std::string point = BoxRect(impl, left, top, 0, 0);
    std::string t = "<< /Type /Annot\r/F " + std::to_string(Flag);
    const std::string fill =
        EnabledComponents(impl.graphics().current().fill, impl.graphics().current().fillDisabled);
    if (!fill.empty())
        t += "\r/C [" + fill + "]";
    const std::string name = PlaceHolderName(PlaceHolder);
    const std::string nameText = name.empty() ? "" : "\r /Name " + name;
    std::string contents, path;
    bool embed = false;
    if (PlaceHolder >= 256 && PlaceHolder <= 269) {
        // A stamp over the box.
        t += "\r/Subtype /Stamp\r" + BoxRect(impl, left, top, s * Width, s * Height) + nameText;
        contents = Content;
    } else if (PlaceHolder < 512) {
        // A text note at a point.
        t += "\r/Subtype /Text\r" + point + nameText;
        contents = Content;
    } else {
        // A file with its description; the caller keeps the path.
        const std::size_t bar = Content.find('|');
        if (bar != std::string::npos) {
            contents = Content.substr(bar + 1);
            Content.erase(bar);
        }
        std::error_code ec;
        if (Content.empty() || !std::filesystem::exists(Content, ec))
            return;
        // PDF/A files may not embed files.
        if (impl.writer().pdfa())
            return;
        t += "\r/Subtype /FileAttachment \r" + point + nameText;
        path = Content;
        embed = true;
    }
    WriteAnnotation(impl, t, contents, impl.props().author(), "", path, embed);
}

bool vbPDF::AddAttach(const std::string& FilePath, std::string& Filename,
                      const std::string& Description) {
    Document& impl = *document_;
    const char* method = "AddAttach";
    // PDF/A allows no attachment.
    if (impl.writer().pdfa())
        return false;
    // The file is read first; one that cannot be read attaches nothing.
    std::string bytes;
    if (const std::int32_t e = extended::ReadWholeFile(FilePath, bytes)) {
        impl.errors().Record(method, FilePath, e, ErrorText(e));
        return false;
    }
    // The file's own name when none is given.
    if (Filename.empty())
        Filename = extended::FileNamePart(FilePath);
    // The /Filespec object naming the embedded file.
    const std::int32_t n = impl.writer().StartObject(0);
    impl.writer().WriteLine("<< /Type /Filespec /F " + impl.writer().FormatString(Filename) +
                            " /EF <</F " + std::to_string(n + 1) + " 0 R>>");
    if (!Description.empty())
        impl.writer().WriteLine("/Desc " + impl.writer().FormatString(Description));
    impl.writer().WriteLine(">>");
    impl.writer().WriteEndObj();
    // The embedded file with its size and date.
    WriteEmbeddedFile(impl, n + 1, std::move(bytes), FilePath);
    // The name joins the catalog's list when EndDoc writes it (under the catalog's key).
    impl.interactive().AddAttachment(AttachmentRecord{Filename, n});
    impl.writer().RequireVersion(1);
    return true;
}

std::string FormatAttachmentNames(Document& doc) {
    std::string list;
    for (const AttachmentRecord* a : doc.interactive().AttachmentsByName())
        list +=
            doc.writer().FormatString(a->name) + " " + std::to_string(a->objectNumber) + " 0 R ";
    return list;
}

} // namespace vorn::pdf
