// Document assembly: EndDoc writes everything that refers to all pages (outline, destinations,
// encryption dictionary, scripts, optional content, metadata, shared resources, page objects,
// page tree, output intent, catalog, information dictionary), then the cross-reference table,
// the trailer and, when needed, the raised header version.
#include <array>
#include <cstdio>

#include "pdf/codepages.h"
#include "pdf/detail/document.h"
#include "pdf/detail/document_output.h"
#include "pdf/held_source.h"
#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

// Object numbers and texts that EndDoc's steps hand on to the catalog and the trailer
// (0 = not written).
struct AssemblyObjects {
    // Zero can mean "not written" because the cross-reference table reserves object number 0 for
    // the head of the free list, so no real object carries it. The catalog and trailer steps test
    // these fields before they write a reference.
    std::int32_t outlineRoot = 0, destinations = 0, encryption = 0, metadata = 0;
    std::int32_t outputIntent = 0, catalog = 0, info = 0;
    // Document scripts: the stream of each event, the global script and its name tree.
    std::int32_t docOpen = 0, willClose = 0, willSave = 0, didSave = 0, willPrint = 0, didPrint = 0,
                 global = 0, globalNames = 0;
    // Optional content: "n 0 R " of every, the visible and the hidden group; the order text.
    std::string allGroups, onGroups, offGroups, order;
    // Set only when WriteLayers meets a layer with exactly that name. If two layers share the
    // name, the later one's object number stays here.
    std::int32_t printerLayer = 0, screenLayer = 0;
};

// Assemble stands before the definitions of these steps, so they are declared here. The unnamed
// namespaces reopened below are one and the same within a source file, which is what ties each
// declaration to its definition.
void FinishOpenContent(Document& doc);
std::int32_t WriteDestinations(Document& doc);
std::int32_t WriteEncryptionDictionary(Document& doc);
void WriteDocumentScripts(Document& doc, AssemblyObjects& o);
void WriteLayers(Document& doc, AssemblyObjects& o);
void WriteLayerGroups(Document& doc);
std::int32_t WriteMetadata(Document& doc);
void WriteSharedResources(Document& doc);
void WritePages(Document& doc);
std::int32_t WriteOutputIntent(Document& doc);
std::int32_t WriteCatalog(Document& doc, const AssemblyObjects& o);
void WriteCatalogNames(Document& doc, const AssemblyObjects& o);
void WriteCatalogActions(Document& doc, const AssemblyObjects& o);
void WriteCatalogLayers(Document& doc, const AssemblyObjects& o);
void WriteCatalogViewerSettings(Document& doc);
std::int32_t WriteInfoDictionary(Document& doc);
void WriteXrefAndTrailer(Document& doc, const AssemblyObjects& o);
std::string BuildXmpMetadata(const Document& doc);

// RGB display profile (ICC version 2.1) of the Adobe RGB (1998) colour space, the output
// intent of PDF/A files: D50 connection space, colorants and white point of the published
// colour-space definition, one gamma curve of 563/256 for the three channels.
constexpr const char* kIccProfileHex = "000001E000000000021000006D6E74725247422058595A2007CF0001000"
                                       "1000000000000616373700000000000000000"
                                       "00000000000000000000000000000000000000000000F6D600010000000"
                                       "0D32D00000000000000000000000000000000"
                                       "00000000000000000000000000000000000000000000000000000000000"
                                       "000000000000964657363000000F00000006B"
                                       "637072740000015C000000217774707400000180000000147258595A000"
                                       "00194000000146758595A000001A800000014"
                                       "6258595A000001BC0000001472545243000001D00000000E67545243000"
                                       "001D00000000E62545243000001D00000000E"
                                       "64657363000000000000001141646F62652052474220283139393829000"
                                       "0000000000000000000000000000000000000"
                                       "00000000000000000000000000000000000000000000000000000000000"
                                       "0000000000000000000000000000000000000"
                                       "00000000000000000000000074657874000000004E6F20636F707972696"
                                       "768742C2075736520667265656C7900000000"
                                       "58595A20000000000000F35100010000000116CC58595A2000000000000"
                                       "09C1800004FA5000004FC58595A2000000000"
                                       "0000348D0000A02C00000F9558595A2000000000000026310000102F000"
                                       "0BE9C63757276000000000000000102330000";

// Document text (code-page 1252 bytes) as XML character data: the markup characters as
// entities, every byte outside ASCII as a character reference, so the packet is well-formed
// and pure ASCII whatever the title holds ("®" is frequent).
std::string XmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char ch : text) {
        // A plain char may be signed. Without the cast a byte such as 0xAE would be negative, take
        // the control-character branch and come out as a blank.
        auto b = static_cast<unsigned char>(ch);
        switch (b) {
        case '&':
            out += "&amp;";
            // Inside the switch, continue goes on to the next byte of the loop, so an escaped
            // character never reaches the range tests below and is not written twice.
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '\'':
            out += "&apos;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        default:
            break;
        }
        // Tab, line feed and carriage return are kept as references, so byte 9 gives "&#9;". A
        // literal carriage return would be turned into a line feed by the XML parser.
        if (b < 0x20) {
            // Control characters are not allowed in XML 1.0, not even as references.
            out += (b == '\t' || b == '\n' || b == '\r') ? "&#" + std::to_string(b) + ";" : " ";
        } else if (b < 0x80) {
            out.push_back(ch);
        } else {
            // Built once, at the first byte outside ASCII, and kept for later calls. With code
            // page 1252, byte 0xAE ("®") maps to 174 and is written as "&#174;".
            static const std::array<std::int32_t, 256> unicode = GetCodePageUnicode(0);
            const std::int32_t u = unicode[b];
            // A byte for which the table holds no positive code point becomes "?", since "&#0;"
            // would make the whole packet malformed.
            out += u > 0 ? "&#" + std::to_string(u) + ";" : "?";
        }
    }
    return out;
}

} // namespace

// Stands outside the unnamed namespace, so it has external linkage, and its signature is shared
// with callers elsewhere. WriteDestinations reads an answer of 0 as "no page object at this
// position".
std::int32_t PageObjectAt(const Document& doc, std::int32_t position) {
    return doc.pages().ObjectAt(position);
}

namespace {

// Collects the packet line by line and joins the lines at the end. Every document property passes
// through XmlText; the date, built only from slices of the creation date, goes in as it is.
std::string BuildXmpMetadata(const Document& doc) {
    const std::string& cd = doc.props().creationDate();
    // "D:yyyymmddhhmmss+01'00'" -> "yyyy-mm-ddThh:mm:ss+01:00"
    std::string d;
    // The slices need "D:" and fourteen digits, 2 + 14 = 16 characters. The year starts at offset
    // 2, the month at 6, the day at 8, then hour, minute and second at 10, 12 and 14. A shorter
    // text leaves d empty, and both date elements are then written without a value.
    if (cd.size() >= 16)
        d = cd.substr(2, 4) + "-" + cd.substr(6, 2) + "-" + cd.substr(8, 2) + "T" +
            cd.substr(10, 2) + ":" + cd.substr(12, 2) + ":" + cd.substr(14, 2) + "+01:00";
    // Namespace URIs are identifiers that a reader compares character by character; nothing is
    // fetched from them. A changed slash or letter would make the properties below unknown to it.
    const std::string rdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    const std::string ixNs = "http://ns.adobe.com/iX/1.0/";
    const std::string dcNs = "http://purl.org/dc/elements/1.1/";
    const std::string pdfNs = "http://ns.adobe.com/pdf/1.3/";
    const std::string xapNs = "http://ns.adobe.com/xap/1.0/";
    const std::string pdfaNs = "http://www.aiim.org/pdfa/ns/id/";
    // Opens an element that declares the namespace both as the default and under its prefix. It
    // does not close it: each use needs its own "</rdf:Description>" line after the properties.
    auto description = [](const std::string& ns, const char* prefix) {
        return "  <rdf:Description about='' xmlns='" + ns + "' xmlns:" + prefix + "='" + ns + "'>";
    };
    std::vector<std::string> lines;
    lines.push_back("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>");
    lines.push_back("<rdf:RDF xmlns:rdf='" + rdfNs + "' xmlns:iX='" + ixNs + "'>");
    lines.push_back(description(dcNs, "dc"));
    lines.push_back("     <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>" +
                    XmlText(doc.props().title()) + "</rdf:li></rdf:Alt></dc:title>");
    lines.push_back("     <dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" +
                    XmlText(doc.props().subject()) + "</rdf:li></rdf:Alt></dc:description>");
    lines.push_back("     <dc:creator><rdf:Seq><rdf:li>" + XmlText(doc.props().author()) +
                    "</rdf:li></rdf:Seq></dc:creator>");
    lines.push_back("  </rdf:Description>");
    lines.push_back(description(pdfNs, "pdf"));
    lines.push_back("     <pdf:Producer>" + XmlText(doc.props().producer()) + "</pdf:Producer>");
    lines.push_back("     <pdf:Keywords>" + XmlText(doc.props().keywords()) + "</pdf:Keywords>");
    lines.push_back("  </rdf:Description>");
    lines.push_back(description(xapNs, "xap"));
    lines.push_back("    <xap:MetadataDate>" + d + "</xap:MetadataDate>");
    lines.push_back("    <xap:CreateDate>" + d + "</xap:CreateDate>");
    lines.push_back("    <xap:CreatorTool>" + XmlText(doc.props().creator()) +
                    "</xap:CreatorTool>");
    lines.push_back("  </rdf:Description>");
    // These two properties are how a file declares itself PDF/A-1b. The condition is the one
    // WriteOutputIntent uses, so the claim and the colour profile it requires appear together or
    // not at all.
    if (doc.writer().pdfa()) {
        lines.push_back("  <rdf:Description rdf:about='' xmlns:pdfaid='" + pdfaNs + "'>");
        lines.push_back("    <pdfaid:part>1</pdfaid:part>");
        lines.push_back("    <pdfaid:conformance>B</pdfaid:conformance>");
        lines.push_back("  </rdf:Description>");
    }
    lines.push_back("</rdf:RDF>");
    lines.push_back("<?xpacket end='r'?>");
    std::string out;
    // The separator goes before every line but the first, so the packet has no carriage return
    // after its closing instruction.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out.push_back('\r');
        out += lines[i];
    }
    return out;
}

} // namespace

namespace {

// Everything EndDoc writes after the pages, up to the trailer.
void Assemble(Document& impl) {
    // The steps run in order of dependency. Each one leaves its object numbers in o for
    // WriteCatalog, and the catalog and information dictionary numbers end up in the trailer.
    // Layers come before layer groups, which look up the layers' object numbers, and both come
    // before the shared resources, which list the names the two steps add.
    impl.writer().EnsureFile();
    AssemblyObjects o;
    // Has to be first: the steps after it read the page count, the page records and the collected
    // resources, and these are complete only once no page is open.
    FinishOpenContent(impl);
    // An outline with fewer than two entries is not written. WriteCatalogViewerSettings makes the
    // same test before it asks for the outline pane, so the two limits must change together.
    if (impl.navigation().outline().size() >= 2)
        o.outlineRoot = WriteOutlines(impl);
    // The page objects are not in the file yet, but their numbers are already recorded, so a
    // destination can refer to a page that WritePages writes later.
    o.destinations = WriteDestinations(impl);
    o.encryption = WriteEncryptionDictionary(impl);
    WriteDocumentScripts(impl, o);
    WriteLayers(impl, o);
    WriteLayerGroups(impl);
    o.metadata = WriteMetadata(impl);
    WriteSharedResources(impl);
    WritePages(impl);
    o.outputIntent = WriteOutputIntent(impl);
    o.catalog = WriteCatalog(impl, o);
    o.info = WriteInfoDictionary(impl);
    // Comes after every object, because the table lists where each one starts and the trailer
    // needs the numbers of the catalog and the information dictionary.
    WriteXrefAndTrailer(impl, o);
}

} // namespace

void vbPDF::EndDoc() {
    Document& impl = *document_;
    // The sources' files are closed with the document, also when it fails: a later document
    // opens them again, since a source may be replaced once this output is written.
    const SourceSet::FilesCloser closeSources{impl.sources()};
    // closeSources was declared first, so it is destroyed last, after Finish or while an exception
    // leaves the function. Assembly and Finish can therefore still read from the source files.
    Assemble(impl);
    impl.writer().Finish();
}

// Does the work of EndDoc, but passes Finish a place to leave a handle and gives that handle to a
// HeldSource together with the path and the document's reader diagnostics.
std::shared_ptr<const HeldSource> vbPDF::EndDocHeld(const std::string& Path) {
    Document& impl = *document_;
    const SourceSet::FilesCloser closeSources{impl.sources()};
    Assemble(impl);
    // Adopt receives whatever Finish leaves here, and -1 if Finish does not set it.
    int kept = -1;
    impl.writer().Finish(&kept);
    // The returned object is made before closeSources is destroyed, so the sources are still open
    // while Adopt runs.
    return HeldSource::Adopt(kept, Path, impl.readerDiagnostics());
}

void vbPDF::SetFlushAtEnd(bool Flush) { document_->writer().SetFlushAtFinish(Flush); }

// At least one page, none left open, and every form object recorded.
namespace {

void FinishOpenContent(Document& doc) {
    // A document without pages gets an empty one. This also keeps the count at 1 or more for the
    // clamping in WriteDestinations. The test comes before the one for an open page, so that a
    // page begun here is closed as well.
    if (doc.pages().count() == 0)
        doc.owner().BeginPage(0);
    if (doc.pages().open())
        doc.owner().EndPage();
    FinishFormObjects(doc);
}

// The named destinations, each resolved to the page object of its position; 0 without any.
std::int32_t WriteDestinations(Document& doc) {
    if (doc.navigation().destinations().empty())
        return 0;
    // Passing 0 asks the writer for a new object number, which it returns. Steps whose number was
    // fixed beforehand, such as the page objects and objects 1 to 3, pass that number instead.
    const std::int32_t dests = doc.writer().StartObject(0);
    doc.writer().WriteLine("<<");
    const std::int32_t count = doc.pages().count();
    for (const DestinationRecord& d : doc.navigation().destinations()) {
        // The text, when it is one of the known forms, overrides the recorded page; otherwise the
        // recorded page stands. Relative forms count from the recorded page: with page 4, "#NEXT"
        // gives 5, "+2" gives 6 and "-3" gives 1.
        std::int32_t page = d.page;
        const std::string& t = d.pageText;
        if (t == "#FIRST")
            page = 1;
        else if (t == "#LAST")
            page = count;
        else if (t == "#NEXT")
            page = d.page + 1;
        else if (t == "#PREV")
            page = d.page - 1;
        else if (!t.empty() && (t[0] == '+' || t[0] == '-'))
            page = d.page + static_cast<std::int32_t>(lexical::LeadingNumber(t));
        // Brings the position into 1 to count, with -1 meaning the last page. With 10 pages, 12
        // and -1 give 10, while 0 and -5 give 1. The test for -1 must stay ahead of the one for
        // values below 1, which would otherwise send it to the first page.
        if (page >= count)
            page = count;
        else if (page == -1)
            page = count;
        else if (page < 1)
            page = 1;
        // A position without a page object is left out rather than pointing nowhere.
        const std::int32_t target = PageObjectAt(doc, page);
        // The failure is recorded under EndDoc and only this entry is dropped; the remaining
        // destinations are still written.
        if (target == 0) {
            doc.errors().Record("EndDoc", "", err::kSubscript, ErrorText(err::kSubscript));
            continue;
        }
        // The name and the view go out as they are, without a slash or escaping added here, so the
        // record must already hold them in PDF syntax.
        doc.writer().WriteLine(d.name + " [" + std::to_string(target) + " 0 R " + d.view + "] ");
    }
    doc.writer().WriteLine(">>");
    doc.writer().WriteEndObj();
    return dests;
}

// The standard security handler's dictionary under protection; 0 without protection.
std::int32_t WriteEncryptionDictionary(Document& doc) {
    if (!doc.writer().security().state().on)
        return 0;
    // The standard leaves the strings of the encryption dictionary unencrypted, since a reader
    // needs them to derive the key. The owner and user values are therefore only escaped, not
    // passed through FormatString like the other document strings.
    const std::int32_t encrypt = doc.writer().StartObject(0);
    std::string line =
        "<< /Filter /Standard \r/O (" +
        ObjectWriter::EscapeString(doc.writer().security().state().ownerValue) + ")\r/U (" +
        ObjectWriter::EscapeString(doc.writer().security().state().userValue) + ")\r/P " +
        std::to_string(doc.writer().security().state().permissions) + "\r";
    // The key length is in bytes: 16 * 8 = 128 bits, revision 3. Any other length is written as
    // version 1, for which the standard fixes a 40-bit key, so no /Length is given.
    line += doc.writer().security().state().keyLength == 16 ? "/V 2 /R 3 /Length 128 >>"
                                                            : "/V 1 /R 2 >>";
    doc.writer().WriteLine(line);
    doc.writer().WriteEndObj();
    return encrypt;
}

// A stream per document script, and the name tree of the global script.
void WriteDocumentScripts(Document& doc, AssemblyObjects& o) {
    // An empty script writes no stream and leaves its number at 0, which makes WriteCatalogActions
    // leave out that event.
    const ScriptTexts& sc = doc.interactive().scripts();
    if (!sc.docOpen.empty())
        o.docOpen = doc.writer().AddStreamObject(sc.docOpen);
    if (!sc.willClose.empty())
        o.willClose = doc.writer().AddStreamObject(sc.willClose);
    if (!sc.willSave.empty())
        o.willSave = doc.writer().AddStreamObject(sc.willSave);
    if (!sc.didSave.empty())
        o.didSave = doc.writer().AddStreamObject(sc.didSave);
    if (!sc.willPrint.empty())
        o.willPrint = doc.writer().AddStreamObject(sc.willPrint);
    if (!sc.didPrint.empty())
        o.didPrint = doc.writer().AddStreamObject(sc.didPrint);
    if (!sc.global.empty()) {
        o.global = doc.writer().AddStreamObject(sc.global);
        // A complete name dictionary that the catalog can refer to when the global script is its
        // only entry. With attachments present, WriteCatalogNames writes the script's tree inline
        // instead and uses the stream number in o.global.
        o.globalNames = doc.writer().StartObject(0);
        doc.writer().WriteLine("<< /JavaScript << /Names [ (globalscript) << /S /JavaScript /JS " +
                               std::to_string(o.global) + " 0 R >> ] >> >>");
        doc.writer().WriteEndObj();
    }
}

// An optional-content group per layer (the SCREEN and PRINTER layers with their usage), the
// layers' resource names, and the order text of the catalog.
void WriteLayers(Document& doc, AssemblyObjects& o) {
    // Returning here also skips the version request at the end, so a document without layers does
    // not have its version raised by this step.
    if (doc.layers().records().empty())
        return;
    for (std::size_t i = 0; i < doc.layers().records().size(); ++i) {
        const LayerRecord& layer = doc.layers().records()[i];
        std::int32_t u = doc.writer().StartObject(0);
        // The name is formatted after StartObject because, under protection, a string is encrypted
        // with the key of the object it stands in.
        doc.writer().WriteLine("<</Type /OCG /Name " + doc.writer().FormatString(layer.name));
        // The layer's own state counts only for ordinary layers. SCREEN is forced on and PRINTER
        // off, which is right for viewing; the usage entries let the reader swap them when it
        // prints. The names are compared exactly, so "Printer" is an ordinary layer.
        bool on = layer.on;
        if (layer.name == "SCREEN") {
            doc.writer().WriteLine(
                "/Usage <</Print <</PrintState /OFF>> /View <</ViewState /ON>> >>");
            on = true;
            o.screenLayer = u;
        } else if (layer.name == "PRINTER") {
            doc.writer().WriteLine(
                "/Usage <</Print <</PrintState /ON>> /View <</ViewState /OFF>> >>");
            on = false;
            o.printerLayer = u;
        }
        doc.writer().WriteLine(">>");
        doc.writer().WriteEndObj();
        // Layers are numbered from 1 here and in the resource name. The number recorded is what
        // WriteLayerGroups later looks for.
        doc.layers().MarkWritten(i + 1, u);
        const std::string ref = std::to_string(u) + " 0 R ";
        // Page content names a layer by this resource name, so prefix, "LAY_" and number must stay
        // the same as where the content is produced. The first layer, written as object 12, gives
        // an entry ending in "LAY_1 12 0 R ".
        doc.layers().AddResource("/" + doc.props().resourcePrefix() + "LAY_" +
                                 std::to_string(i + 1) + " " + ref);
        o.allGroups += ref;
        (on ? o.onGroups : o.offGroups) += ref;
    }
    // Built after the loop, when every layer has been marked as written.
    o.order = doc.layers().BuildOrder();
    doc.writer().RequireVersion(2);
}

// A membership dictionary per layer group, with the layers it names that exist.
void WriteLayerGroups(Document& doc) {
    if (doc.layers().groups().empty())
        return;
    for (std::size_t i = 0; i < doc.layers().groups().size(); ++i) {
        const LayerGroupRecord& g = doc.layers().groups()[i];
        // A group without layers still gets its membership: the content names it.
        std::string refs;
        // Names are compared without regard to case or surrounding blanks, and the first layer
        // that matches wins. "Logo, stamp" with layers LOGO (object 12) and Stamp (object 15)
        // gives "12 0 R 15 0 R ". A name that matches no written layer is skipped without a
        // message.
        for (const std::string& part : SplitText(g.layers, ",")) {
            const std::string want = lexical::UpperAscii(lexical::TrimBlanks(part));
            for (const LayerRecord& layer : doc.layers().records())
                if (lexical::UpperAscii(lexical::TrimBlanks(layer.name)) == want &&
                    layer.objectNumber) {
                    refs += std::to_string(layer.objectNumber) + " 0 R ";
                    break;
                }
        }
        std::int32_t n = doc.writer().StartObject(0);
        doc.writer().WriteLine("<</Type /OCMD");
        // Without a matched layer the membership has no /OCGs, which makes it visible.
        if (!refs.empty())
            doc.writer().WriteLine("/OCGs [" + refs + "]");
        static const char* const kVisibility[] = {"/P /AnyOn", "/P /AnyOff", "/P /AllOn",
                                                  "/P /AllOff"};
        // The visibility indexes the table above. Outside 0 to 3 no /P is written, and the
        // standard's default, /AnyOn, applies.
        if (g.visibility >= 0 && g.visibility <= 3)
            doc.writer().WriteLine(kVisibility[g.visibility]);
        doc.writer().WriteLine(">>");
        doc.writer().WriteEndObj();
        doc.layers().AddResource("/" + doc.props().resourcePrefix() + "GRLAY_" +
                                 std::to_string(i + 1) + " " + std::to_string(n) + " 0 R ");
    }
    doc.writer().RequireVersion(2);
}

// The XMP metadata stream, never filtered.
std::int32_t WriteMetadata(Document& doc) {
    const std::int32_t metadata = doc.writer().StartObject(0);
    // The dictionary is left open: WriteStream completes it with the stream's own entries. The
    // colour profile in WriteOutputIntent is written the same way.
    doc.writer().WriteLine("<< /Type /Metadata /Subtype /XML");
    // PDF/A-1 forbids a filter on the metadata stream, and plain text also lets programs find the
    // packet without decoding the file.
    doc.writer().WriteStream(BuildXmpMetadata(doc), 0, "none", 0, kStreamText);
    doc.writer().WriteEndObj();
    return metadata;
}

// Object 3, the resources without the patterns, and object 2, the same with the patterns.
void WriteSharedResources(Document& doc) {
    // The text is kept without its closing ">>" so that it can be written as object 3 and then
    // extended for object 2; each write adds its own.
    std::string res = "<< ";
    if (!doc.fonts().records().empty())
        res += "/Font <<\r" + doc.fonts().resources() + ">>\r";
    res += "/ProcSet [/PDF /Text";
    // Pages taken from source documents may bring images of their own, so the image procedure sets
    // are also named when this document has none.
    if (!doc.images().records().empty() || !doc.sources().documents().empty())
        res += " /ImageB /ImageC /ImageI";
    res += "]\r";
    if (!doc.layers().resources().empty())
        res += "/Properties <<" + doc.layers().resources() + ">>\r";
    if (!doc.images().resources().empty())
        res += "/XObject <<\r" + doc.images().resources() + ">>\r";
    if (!doc.drawing().extGStateResources().empty())
        res += "/ExtGState << " + doc.drawing().extGStateResources() + " >>\r";
    // Numbers 2 and 3 are fixed, which lets other objects refer to these dictionaries long before
    // they are written here.
    doc.writer().StartObject(3);
    doc.writer().WriteLine(res + ">>");
    doc.writer().WriteEndObj();

    std::string res2 = res;
    // A pattern painted in a chosen colour needs a /Pattern colour space that names the space of
    // that colour, hence one each for RGB, CMYK and gray.
    if (!doc.drawing().patternResources().empty())
        res2 += "/ColorSpace << /CS-RGB [ /Pattern /DeviceRGB ] /CS-CMYK [ /Pattern /DeviceCMYK ] "
                "/CS-GRAY [ /Pattern /DeviceGray ] >> \r/Pattern <<\r" +
                doc.drawing().patternResources() + ">>\r";
    doc.writer().StartObject(2);
    doc.writer().WriteLine(res2 + ">>");
    doc.writer().WriteEndObj();
}

// The page objects in page order, then object 1, the page tree.
void WritePages(Document& doc) {
    std::string kids;
    for (std::int32_t pos = 1; pos <= doc.pages().count(); ++pos) {
        // order() maps a page position to a record number counted from 1, so pages can be
        // rearranged without moving their records. An entry below 1 has no record and is passed
        // over.
        std::int32_t index = doc.pages().order()[static_cast<std::size_t>(pos - 1)];
        if (index < 1)
            continue;
        const PageRecord& rec = doc.pages().records()[static_cast<std::size_t>(index - 1)];
        const std::int32_t p = rec.objectNumber;
        doc.writer().StartObject(p);
        // The page's main content stream has the number right after the page object: page 20 has
        // its content in 21. Extra contents are ready-made references and follow it in an array,
        // so they are painted over it.
        if (rec.extraContents.empty())
            doc.writer().WriteLine("<< /Type /Page /Contents " + std::to_string(p + 1) + " 0 R ");
        else
            doc.writer().WriteLine("<< /Type /Page /Contents [" + std::to_string(p + 1) + " 0 R " +
                                   rec.extraContents + "] ");
        if (!rec.annotations.empty())
            doc.writer().WriteLine("/Annots [ " + rec.annotations + " ] ");
        // No closing ">>" is written here, so the body must hold the rest of the page dictionary
        // up to and including it.
        doc.writer().WriteLine(rec.body);
        doc.writer().WriteEndObj();
        // Readers show pages in the order of /Kids, so it is this order, not the object numbers,
        // that decides the page sequence.
        kids += std::to_string(p) + " 0 R ";
    }

    doc.writer().StartObject(1);
    doc.writer().WriteLine("<<\r/Type /Pages /Count " + std::to_string(doc.pages().count()) +
                           "\r/Kids [" + kids + "] \r>>");
    doc.writer().WriteEndObj();
}

// The PDF/A output intent and, as the next object, its colour profile; 0 without PDF/A.
std::int32_t WriteOutputIntent(Document& doc) {
    if (!doc.writer().pdfa())
        return 0;
    // The intent refers to its profile before that is written: intent 40 names 41. No other object
    // may be started between the two, or the number would already be taken.
    const std::int32_t intent = doc.writer().StartObject(0);
    doc.writer().WriteLine(
        "<<\r/Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (Custom) "
        "/Info (AdobeRGB1998) /DestOutputProfile " +
        std::to_string(intent + 1) + " 0 R\r>>");
    doc.writer().WriteEndObj();
    doc.writer().StartObject(intent + 1);
    // Three components, matching an RGB profile; the standard requires /N to agree with the
    // profile data.
    doc.writer().WriteLine("<</N 3 ");
    doc.writer().WriteStream(DecodeHex(kIccProfileHex), 0, "", 0, kStreamText);
    doc.writer().WriteEndObj();
    return intent;
}

// The catalog: the page tree and every document-wide object written before it.
std::int32_t WriteCatalog(Document& doc, const AssemblyObjects& o) {
    const std::int32_t catalog = doc.writer().StartObject(0);
    // Formatted while the catalog is the current object: under protection the names are
    // encrypted with its key.
    if (!doc.interactive().attachments().empty())
        doc.interactive().SetEmbeddedFiles(FormatAttachmentNames(doc));
    // The page tree is object 1, the number under which WritePages wrote it. The optional entries
    // that follow are left out when their number is 0 or their text is empty.
    doc.writer().WriteLine("<< /Type /Catalog\r/Pages 1 0 R");
    if (o.outputIntent)
        doc.writer().WriteLine("/OutputIntents [" + std::to_string(o.outputIntent) + " 0 R]");
    if (o.outlineRoot)
        doc.writer().WriteLine("/Outlines " + std::to_string(o.outlineRoot) + " 0 R");
    if (o.destinations)
        doc.writer().WriteLine("/Dests " + std::to_string(o.destinations) + " 0 R");
    const std::string labels = doc.pages().labels() + FormatPageLabels(doc);
    if (!labels.empty())
        doc.writer().WriteLine("/PageLabels << /Nums [ " + labels + " ] >>");
    // Needs no test, since WriteMetadata writes its stream for every document.
    doc.writer().WriteLine("/Metadata " + std::to_string(o.metadata) + " 0 R");
    WriteCatalogNames(doc, o);
    // /NeedAppearances makes the reader draw the field contents itself, and for that it needs the
    // fonts listed under /DR.
    if (!doc.interactive().formFields().empty())
        doc.writer().WriteLine("/AcroForm <</NeedAppearances true /Fields [" +
                               doc.interactive().formFields() + "] /CO [" +
                               doc.interactive().calculationOrder() + "] /DR << /Font <<\r" +
                               doc.fonts().resources() + ">> >> >>");
    WriteCatalogActions(doc, o);
    WriteCatalogLayers(doc, o);
    WriteCatalogViewerSettings(doc);
    doc.writer().WriteLine(">>");
    doc.writer().WriteEndObj();
    return catalog;
}

// The catalog's name dictionary: attachments and the global script, together or alone.
void WriteCatalogNames(Document& doc, const AssemblyObjects& o) {
    // A dictionary may hold /Names only once, so attachments and script share one inline
    // dictionary when both exist. Testing this case first keeps the two branches below to exactly
    // one kind each.
    if (!doc.interactive().embeddedFiles().empty() && o.globalNames) {
        doc.writer().WriteLine(
            "/Names << /EmbeddedFiles << /Names [ " + doc.interactive().embeddedFiles() +
            " ] >> /JavaScript << /Names [ (globalscript) << /S /JavaScript /JS " +
            std::to_string(o.global) + " 0 R >> ] >> >>");
    } else if (!doc.interactive().embeddedFiles().empty()) {
        doc.writer().WriteLine("/Names <</EmbeddedFiles << /Names [ " +
                               doc.interactive().embeddedFiles() + " ] >> >>");
    } else if (o.globalNames) {
        doc.writer().WriteLine("/Names " + std::to_string(o.globalNames) + " 0 R");
    }
}

// The open action and the additional actions of the document scripts.
void WriteCatalogActions(Document& doc, const AssemblyObjects& o) {
    if (o.docOpen)
        doc.writer().WriteLine("/OpenAction << /S /JavaScript /JS " + std::to_string(o.docOpen) +
                               " 0 R >> ");
    // The test covers the same five numbers as the calls below; an event added to one must be
    // added to the other. The open script is not among them, as it has its own entry above.
    if (o.willClose || o.willSave || o.didSave || o.willPrint || o.didPrint) {
        std::string aa = "\n/AA <<";
        auto action = [&](const char* key, std::int32_t n) {
            if (n)
                aa += std::string(" /") + key + " << /Type /Action /S /JavaScript /JS " +
                      std::to_string(n) + " 0 R >>\r";
        };
        action("WC", o.willClose);
        action("WS", o.willSave);
        action("DS", o.didSave);
        action("WP", o.willPrint);
        action("DP", o.didPrint);
        doc.writer().WriteLine(aa + ">> ");
    }
}

// The optional-content properties: the groups, their default states, the automatic print
// and view usage of the PRINTER and SCREEN layers, and the order under the title.
void WriteCatalogLayers(Document& doc, const AssemblyObjects& o) {
    if (doc.layers().records().empty())
        return;
    // Both usage events list both layers, so each event sets the pair together. With PRINTER as 12
    // and SCREEN as 15 this is "12 0 R 15 0 R ": printing turns 12 on and 15 off, viewing does the
    // reverse.
    std::string u;
    if (o.printerLayer)
        u += std::to_string(o.printerLayer) + " 0 R ";
    if (o.screenLayer)
        u += std::to_string(o.screenLayer) + " 0 R ";
    std::string oc = "/OCProperties <</OCGs [" + o.allGroups + "] /D <</AS [ ";
    if (o.printerLayer)
        oc += "<</Event /Print /OCGs [" + u + "] /Category [/Print]>> ";
    if (o.screenLayer)
        oc += "<</Event /View /OCGs [" + u + "] /Category [/View]>> ";
    // The title is a string of the catalog, so this runs while the catalog is the current object,
    // as encryption needs.
    oc += "]\n/ON [" + o.onGroups + "] \n/OFF [" + o.offGroups + "] \n/Order [" +
          doc.writer().FormatString(doc.props().title()) + " " + o.order + "]>>  >>";
    doc.writer().WriteLine(oc);
}

// Page layout, page mode and viewer preferences from the SetViewerPreferences word.
void WriteCatalogViewerSettings(Document& doc) {
    // One word carries three parts: the layout in bits 13 and up, the page mode in the low five
    // bits and single flags between. 0x4122 gives one column, the outline pane if there is an
    // outline, a hidden menu bar and the title in the window.
    const std::uint32_t word = doc.props().viewerPreferences();
    switch (word & 0xFFFFE000u) {
    case 0x4000u:
        doc.writer().WriteLine("/PageLayout /OneColumn");
        break;
    // This is -32768 as a 32-bit value, that is 0x8000 with its sign extended. A plain 0x00008000
    // matches no case and writes no layout.
    case 0xFFFF8000u:
        doc.writer().WriteLine("/PageLayout /TwoColumnLeft");
        break;
    case 0x10000u:
        doc.writer().WriteLine("/PageLayout /TwoColumnRight");
        break;
    default:
        break;
    }
    // The modes exclude each other, so the whole field is compared: 3, which combines two of them,
    // writes no page mode.
    switch (word & 31u) {
    case 1:
        doc.writer().WriteLine("/PageMode /FullScreen");
        break;
    case 2:
        // Without a written outline the pane would open empty, so the mode is dropped under the
        // same limit Assemble uses.
        if (doc.navigation().outline().size() >= 2)
            doc.writer().WriteLine("/PageMode /UseOutlines");
        break;
    case 4:
        doc.writer().WriteLine("/PageMode /UseThumbs");
        break;
    case 8:
        doc.writer().WriteLine("/PageMode /UseOC");
        doc.writer().RequireVersion(2);
        break;
    case 16:
        doc.writer().WriteLine("/PageMode /UseAttachments");
        doc.writer().RequireVersion(3);
        break;
    default:
        break;
    }
    std::string prefs = "/ViewerPreferences << ";
    if (word & 0x20u)
        prefs += "/HideMenubar true ";
    if (word & 0x40u)
        prefs += "/HideToolbar true ";
    if (word & 0x80u)
        prefs += "/HideWindowUI true ";
    if (word & 0x100u) {
        prefs += "/DisplayDocTitle true ";
        doc.writer().RequireVersion(1);
    }
    if (word & 0x200u)
        prefs += "/CenterWindow true ";
    if (word & 0x1000u)
        prefs += "/FitWindow true ";
    doc.writer().WriteLine(prefs + " >>");
}

// The information dictionary with the document properties.
std::int32_t WriteInfoDictionary(Document& doc) {
    // Every property goes through FormatString after StartObject, so that under protection it is
    // encrypted with this object's key. The metadata stream repeats most of these values from the
    // same properties.
    const std::int32_t info = doc.writer().StartObject(0);
    doc.writer().WriteLine("<<\r/Title " + doc.writer().FormatString(doc.props().title()) +
                           "\r/Author " + doc.writer().FormatString(doc.props().author()) +
                           "\r/Creator " + doc.writer().FormatString(doc.props().creator()) +
                           "\r/Producer " + doc.writer().FormatString(doc.props().producer()) +
                           "\r/CreationDate " +
                           doc.writer().FormatString(doc.props().creationDate()) + "\r/Subject " +
                           doc.writer().FormatString(doc.props().subject()) + "\r/Keywords " +
                           doc.writer().FormatString(doc.props().keywords()) + "\r>>");
    doc.writer().WriteEndObj();
    return info;
}

// The cross-reference table of every object number, then the trailer with the file
// identifier (the creation date's bytes in hexadecimal, twice).
void WriteXrefAndTrailer(Document& doc, const AssemblyObjects& o) {
    // Taken before the table is written, because startxref must give the offset at which the table
    // begins.
    const std::int64_t xref = doc.writer().position();
    const std::int32_t highest = doc.writer().highestObject();
    doc.writer().WriteXrefTable();

    std::string id;
    static const char kDigits[] = "0123456789ABCDEF";
    // Each byte gives two digits, the high half first: "D" (0x44) becomes "44" and ":" (0x3A)
    // becomes "3A". The identifier thus needs no escaping.
    for (char c : doc.props().fileIdSource()) {
        auto b = static_cast<unsigned char>(c);
        id.push_back(kDigits[b >> 4]);
        id.push_back(kDigits[b & 15]);
    }
    // /Size counts object 0 as well, so a highest number of 57 gives 58. The two halves of /ID are
    // equal, as is usual for a newly made file that has not been updated since.
    std::string trailer = "trailer\n<< /Size " + std::to_string(highest + 1) + " /Info " +
                          std::to_string(o.info) + " 0 R /Root " + std::to_string(o.catalog) +
                          " 0 R\n/ID [<" + id + "><" + id + ">] \n";
    // Without this entry a reader would take the encrypted strings and streams as plain ones, so
    // it must be present whenever the dictionary was written.
    if (o.encryption)
        trailer += "/Encrypt " + std::to_string(o.encryption) + " 0 R \n";
    trailer += ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    doc.writer().WriteRaw(trailer);
}

} // namespace

} // namespace vorn::pdf
