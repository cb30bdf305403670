// Document assembly: EndDoc writes everything that refers to all pages (outline, destinations,
// encryption dictionary, scripts, optional content, metadata, shared resources, page objects,
// page tree, output intent, catalog, information dictionary), then the cross-reference table,
// the trailer and, when needed, the raised header version.
#include <array>
#include <cstdio>

#include "pdf/codepages.h"
#include "pdf/detail/engine.h"
#include "pdf/lexical.h"
#include "pdf/source_files.h"

namespace vorn::pdf {

namespace {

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
        auto b = static_cast<unsigned char>(ch);
        switch (b) {
        case '&':
            out += "&amp;";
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
        if (b < 0x20) {
            // Control characters are not allowed in XML 1.0, not even as references.
            out += (b == '\t' || b == '\n' || b == '\r') ? "&#" + std::to_string(b) + ";" : " ";
        } else if (b < 0x80) {
            out.push_back(ch);
        } else {
            static const std::array<std::int32_t, 256> unicode = GetCodePageUnicode(0);
            const std::int32_t u = unicode[b];
            out += u > 0 ? "&#" + std::to_string(u) + ";" : "?";
        }
    }
    return out;
}

} // namespace

std::int32_t Engine::PageObjectAt(std::int32_t position) const { return pages_.ObjectAt(position); }

std::string Engine::BuildXmpMetadata() const {
    const std::string& cd = props_.creationDate();
    // "D:yyyymmddhhmmss+01'00'" -> "yyyy-mm-ddThh:mm:ss+01:00"
    std::string d;
    if (cd.size() >= 16)
        d = cd.substr(2, 4) + "-" + cd.substr(6, 2) + "-" + cd.substr(8, 2) + "T" +
            cd.substr(10, 2) + ":" + cd.substr(12, 2) + ":" + cd.substr(14, 2) + "+01:00";
    const std::string rdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    const std::string ixNs = "http://ns.adobe.com/iX/1.0/";
    const std::string dcNs = "http://purl.org/dc/elements/1.1/";
    const std::string pdfNs = "http://ns.adobe.com/pdf/1.3/";
    const std::string xapNs = "http://ns.adobe.com/xap/1.0/";
    const std::string pdfaNs = "http://www.aiim.org/pdfa/ns/id/";
    auto description = [](const std::string& ns, const char* prefix) {
        return "  <rdf:Description about='' xmlns='" + ns + "' xmlns:" + prefix + "='" + ns + "'>";
    };
    std::vector<std::string> lines;
    lines.push_back("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>");
    lines.push_back("<rdf:RDF xmlns:rdf='" + rdfNs + "' xmlns:iX='" + ixNs + "'>");
    lines.push_back(description(dcNs, "dc"));
    lines.push_back("     <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>" +
                    XmlText(props_.title()) + "</rdf:li></rdf:Alt></dc:title>");
    lines.push_back("     <dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" +
                    XmlText(props_.subject()) + "</rdf:li></rdf:Alt></dc:description>");
    lines.push_back("     <dc:creator><rdf:Seq><rdf:li>" + XmlText(props_.author()) +
                    "</rdf:li></rdf:Seq></dc:creator>");
    lines.push_back("  </rdf:Description>");
    lines.push_back(description(pdfNs, "pdf"));
    lines.push_back("     <pdf:Producer>" + XmlText(props_.producer()) + "</pdf:Producer>");
    lines.push_back("     <pdf:Keywords>" + XmlText(props_.keywords()) + "</pdf:Keywords>");
    lines.push_back("  </rdf:Description>");
    lines.push_back(description(xapNs, "xap"));
    lines.push_back("    <xap:MetadataDate>" + d + "</xap:MetadataDate>");
    lines.push_back("    <xap:CreateDate>" + d + "</xap:CreateDate>");
    lines.push_back("    <xap:CreatorTool>" + XmlText(props_.creator()) + "</xap:CreatorTool>");
    lines.push_back("  </rdf:Description>");
    if (writer_.pdfa()) {
        lines.push_back("  <rdf:Description rdf:about='' xmlns:pdfaid='" + pdfaNs + "'>");
        lines.push_back("    <pdfaid:part>1</pdfaid:part>");
        lines.push_back("    <pdfaid:conformance>B</pdfaid:conformance>");
        lines.push_back("  </rdf:Description>");
    }
    lines.push_back("</rdf:RDF>");
    lines.push_back("<?xpacket end='r'?>");
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out.push_back('\r');
        out += lines[i];
    }
    return out;
}

void vbPDF::EndDoc() {
    Engine& impl = *engine_;
    // The sources' files are closed with the document, also when it fails: a later document
    // opens them again, since a source may be replaced once this output is written.
    const SourceFilesCloser closeSources{impl.sources().documents()};
    impl.writer().EnsureFile();
    AssemblyObjects o;
    impl.FinishOpenContent();
    if (impl.navigation().outline().size() >= 2)
        o.outlineRoot = impl.WriteOutlines();
    o.destinations = impl.WriteDestinations();
    o.encryption = impl.WriteEncryptionDictionary();
    impl.WriteDocumentScripts(o);
    impl.WriteLayers(o);
    impl.WriteLayerGroups();
    o.metadata = impl.WriteMetadata();
    impl.WriteSharedResources();
    impl.WritePages();
    o.outputIntent = impl.WriteOutputIntent();
    o.catalog = impl.WriteCatalog(o);
    o.info = impl.WriteInfoDictionary();
    impl.WriteXrefAndTrailer(o);
    impl.writer().Finish();
}

// At least one page, none left open, and every form object recorded.
void Engine::FinishOpenContent() {
    if (pages_.count() == 0)
        owner_.BeginPage(0);
    if (pages_.open())
        owner_.EndPage();
    FinishFormObjects();
}

// The named destinations, each resolved to the page object of its position; 0 without any.
std::int32_t Engine::WriteDestinations() {
    if (navigation_.destinations().empty())
        return 0;
    const std::int32_t dests = writer_.StartObject(0);
    writer_.WriteLine("<<");
    const std::int32_t count = pages_.count();
    for (const DestinationRecord& d : navigation_.destinations()) {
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
        if (page >= count)
            page = count;
        else if (page == -1)
            page = count;
        else if (page < 1)
            page = 1;
        // A position without a page object is left out rather than pointing nowhere.
        const std::int32_t target = PageObjectAt(page);
        if (target == 0) {
            errors_.Record("EndDoc", "", err::kSubscript, ErrorText(err::kSubscript));
            continue;
        }
        writer_.WriteLine(d.name + " [" + std::to_string(target) + " 0 R " + d.view + "] ");
    }
    writer_.WriteLine(">>");
    writer_.WriteEndObj();
    return dests;
}

// The standard security handler's dictionary under protection; 0 without protection.
std::int32_t Engine::WriteEncryptionDictionary() {
    if (!writer_.security().state().on)
        return 0;
    const std::int32_t encrypt = writer_.StartObject(0);
    std::string line = "<< /Filter /Standard \r/O (" +
                       ObjectWriter::EscapeString(writer_.security().state().ownerValue) +
                       ")\r/U (" +
                       ObjectWriter::EscapeString(writer_.security().state().userValue) + ")\r/P " +
                       std::to_string(writer_.security().state().permissions) + "\r";
    line +=
        writer_.security().state().keyLength == 16 ? "/V 2 /R 3 /Length 128 >>" : "/V 1 /R 2 >>";
    writer_.WriteLine(line);
    writer_.WriteEndObj();
    return encrypt;
}

// A stream per document script, and the name tree of the global script.
void Engine::WriteDocumentScripts(AssemblyObjects& o) {
    const ScriptTexts& sc = interactive_.scripts();
    if (!sc.docOpen.empty())
        o.docOpen = writer_.AddStreamObject(sc.docOpen);
    if (!sc.willClose.empty())
        o.willClose = writer_.AddStreamObject(sc.willClose);
    if (!sc.willSave.empty())
        o.willSave = writer_.AddStreamObject(sc.willSave);
    if (!sc.didSave.empty())
        o.didSave = writer_.AddStreamObject(sc.didSave);
    if (!sc.willPrint.empty())
        o.willPrint = writer_.AddStreamObject(sc.willPrint);
    if (!sc.didPrint.empty())
        o.didPrint = writer_.AddStreamObject(sc.didPrint);
    if (!sc.global.empty()) {
        o.global = writer_.AddStreamObject(sc.global);
        o.globalNames = writer_.StartObject(0);
        writer_.WriteLine("<< /JavaScript << /Names [ (globalscript) << /S /JavaScript /JS " +
                          std::to_string(o.global) + " 0 R >> ] >> >>");
        writer_.WriteEndObj();
    }
}

// An optional-content group per layer (the SCREEN and PRINTER layers with their usage), the
// layers' resource names, and the order text of the catalog.
void Engine::WriteLayers(AssemblyObjects& o) {
    if (layers_.records().empty())
        return;
    for (std::size_t i = 0; i < layers_.records().size(); ++i) {
        LayerRecord& layer = layers_.records()[i];
        std::int32_t u = writer_.StartObject(0);
        writer_.WriteLine("<</Type /OCG /Name " + writer_.FormatString(layer.name));
        bool on = layer.on;
        if (layer.name == "SCREEN") {
            writer_.WriteLine("/Usage <</Print <</PrintState /OFF>> /View <</ViewState /ON>> >>");
            on = true;
            o.screenLayer = u;
        } else if (layer.name == "PRINTER") {
            writer_.WriteLine("/Usage <</Print <</PrintState /ON>> /View <</ViewState /OFF>> >>");
            on = false;
            o.printerLayer = u;
        }
        writer_.WriteLine(">>");
        writer_.WriteEndObj();
        layer.objectNumber = u;
        const std::string ref = std::to_string(u) + " 0 R ";
        layers_.resources() +=
            "/" + props_.resourcePrefix() + "LAY_" + std::to_string(i + 1) + " " + ref;
        o.allGroups += ref;
        (on ? o.onGroups : o.offGroups) += ref;
    }
    CutLayerCycles();
    BuildLayerOrder("");
    for (const LayerRecord& layer : layers_.records())
        if (layer.parent.empty() && layer.listed)
            o.order += std::to_string(layer.objectNumber) + " 0 R " + layer.children;
    writer_.RequireVersion(2);
}

// A membership dictionary per layer group, with the layers it names that exist.
void Engine::WriteLayerGroups() {
    if (layers_.groups().empty())
        return;
    for (std::size_t i = 0; i < layers_.groups().size(); ++i) {
        const LayerGroupRecord& g = layers_.groups()[i];
        // A group without layers still gets its membership: the content names it.
        std::string refs;
        for (const std::string& part : SplitText(g.layers, ",")) {
            const std::string want = lexical::UpperAscii(lexical::TrimBlanks(part));
            for (const LayerRecord& layer : layers_.records())
                if (lexical::UpperAscii(lexical::TrimBlanks(layer.name)) == want &&
                    layer.objectNumber) {
                    refs += std::to_string(layer.objectNumber) + " 0 R ";
                    break;
                }
        }
        std::int32_t n = writer_.StartObject(0);
        writer_.WriteLine("<</Type /OCMD");
        // Without a matched layer the membership has no /OCGs, which makes it visible.
        if (!refs.empty())
            writer_.WriteLine("/OCGs [" + refs + "]");
        static const char* const kVisibility[] = {"/P /AnyOn", "/P /AnyOff", "/P /AllOn",
                                                  "/P /AllOff"};
        if (g.visibility >= 0 && g.visibility <= 3)
            writer_.WriteLine(kVisibility[g.visibility]);
        writer_.WriteLine(">>");
        writer_.WriteEndObj();
        layers_.resources() += "/" + props_.resourcePrefix() + "GRLAY_" + std::to_string(i + 1) +
                               " " + std::to_string(n) + " 0 R ";
    }
    writer_.RequireVersion(2);
}

// The XMP metadata stream, never filtered.
std::int32_t Engine::WriteMetadata() {
    const std::int32_t metadata = writer_.StartObject(0);
    writer_.WriteLine("<< /Type /Metadata /Subtype /XML");
    writer_.WriteStream(BuildXmpMetadata(), 0, "none", 0, kStreamText);
    writer_.WriteEndObj();
    return metadata;
}

// Object 3, the resources without the patterns, and object 2, the same with the patterns.
void Engine::WriteSharedResources() {
    std::string res = "<< ";
    if (!fonts_.records().empty())
        res += "/Font <<\r" + fonts_.resources() + ">>\r";
    res += "/ProcSet [/PDF /Text";
    if (!images_.records().empty() || !sources_.documents().empty())
        res += " /ImageB /ImageC /ImageI";
    res += "]\r";
    if (!layers_.resources().empty())
        res += "/Properties <<" + layers_.resources() + ">>\r";
    if (!images_.resources().empty())
        res += "/XObject <<\r" + images_.resources() + ">>\r";
    if (!drawing_.extGStateResources().empty())
        res += "/ExtGState << " + drawing_.extGStateResources() + " >>\r";
    writer_.StartObject(3);
    writer_.WriteLine(res + ">>");
    writer_.WriteEndObj();

    std::string res2 = res;
    if (!drawing_.patternResources().empty())
        res2 += "/ColorSpace << /CS-RGB [ /Pattern /DeviceRGB ] /CS-CMYK [ /Pattern /DeviceCMYK ] "
                "/CS-GRAY [ /Pattern /DeviceGray ] >> \r/Pattern <<\r" +
                drawing_.patternResources() + ">>\r";
    writer_.StartObject(2);
    writer_.WriteLine(res2 + ">>");
    writer_.WriteEndObj();
}

// The page objects in page order, then object 1, the page tree.
void Engine::WritePages() {
    std::string kids;
    for (std::int32_t pos = 1; pos <= pages_.count(); ++pos) {
        std::int32_t index = pages_.order()[static_cast<std::size_t>(pos - 1)];
        if (index < 1)
            continue;
        const PageRecord& rec = pages_.records()[static_cast<std::size_t>(index - 1)];
        const std::int32_t p = rec.objectNumber;
        writer_.StartObject(p);
        if (rec.extraContents.empty())
            writer_.WriteLine("<< /Type /Page /Contents " + std::to_string(p + 1) + " 0 R ");
        else
            writer_.WriteLine("<< /Type /Page /Contents [" + std::to_string(p + 1) + " 0 R " +
                              rec.extraContents + "] ");
        if (!rec.annotations.empty())
            writer_.WriteLine("/Annots [ " + rec.annotations + " ] ");
        writer_.WriteLine(rec.body);
        writer_.WriteEndObj();
        kids += std::to_string(p) + " 0 R ";
    }

    writer_.StartObject(1);
    writer_.WriteLine("<<\r/Type /Pages /Count " + std::to_string(pages_.count()) + "\r/Kids [" +
                      kids + "] \r>>");
    writer_.WriteEndObj();
}

// The PDF/A output intent and, as the next object, its colour profile; 0 without PDF/A.
std::int32_t Engine::WriteOutputIntent() {
    if (!writer_.pdfa())
        return 0;
    const std::int32_t intent = writer_.StartObject(0);
    writer_.WriteLine("<<\r/Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (Custom) "
                      "/Info (AdobeRGB1998) /DestOutputProfile " +
                      std::to_string(intent + 1) + " 0 R\r>>");
    writer_.WriteEndObj();
    writer_.StartObject(intent + 1);
    writer_.WriteLine("<</N 3 ");
    writer_.WriteStream(DecodeHex(kIccProfileHex), 0, "", 0, kStreamText);
    writer_.WriteEndObj();
    return intent;
}

// The catalog: the page tree and every document-wide object written before it.
std::int32_t Engine::WriteCatalog(const AssemblyObjects& o) {
    const std::int32_t catalog = writer_.StartObject(0);
    // Formatted while the catalog is the current object: under protection the names are
    // encrypted with its key.
    if (!interactive_.attachments().empty())
        interactive_.embeddedFiles() = FormatAttachmentNames();
    writer_.WriteLine("<< /Type /Catalog\r/Pages 1 0 R");
    if (o.outputIntent)
        writer_.WriteLine("/OutputIntents [" + std::to_string(o.outputIntent) + " 0 R]");
    if (o.outlineRoot)
        writer_.WriteLine("/Outlines " + std::to_string(o.outlineRoot) + " 0 R");
    if (o.destinations)
        writer_.WriteLine("/Dests " + std::to_string(o.destinations) + " 0 R");
    const std::string labels = pages_.labels() + FormatPageLabels();
    if (!labels.empty())
        writer_.WriteLine("/PageLabels << /Nums [ " + labels + " ] >>");
    writer_.WriteLine("/Metadata " + std::to_string(o.metadata) + " 0 R");
    WriteCatalogNames(o);
    if (!interactive_.formFields().empty())
        writer_.WriteLine("/AcroForm <</NeedAppearances true /Fields [" +
                          interactive_.formFields() + "] /CO [" + interactive_.calculationOrder() +
                          "] /DR << /Font <<\r" + fonts_.resources() + ">> >> >>");
    WriteCatalogActions(o);
    WriteCatalogLayers(o);
    WriteCatalogViewerSettings();
    writer_.WriteLine(">>");
    writer_.WriteEndObj();
    return catalog;
}

// The catalog's name dictionary: attachments and the global script, together or alone.
void Engine::WriteCatalogNames(const AssemblyObjects& o) {
    if (!interactive_.embeddedFiles().empty() && o.globalNames) {
        writer_.WriteLine("/Names << /EmbeddedFiles << /Names [ " + interactive_.embeddedFiles() +
                          " ] >> /JavaScript << /Names [ (globalscript) << /S /JavaScript /JS " +
                          std::to_string(o.global) + " 0 R >> ] >> >>");
    } else if (!interactive_.embeddedFiles().empty()) {
        writer_.WriteLine("/Names <</EmbeddedFiles << /Names [ " + interactive_.embeddedFiles() +
                          " ] >> >>");
    } else if (o.globalNames) {
        writer_.WriteLine("/Names " + std::to_string(o.globalNames) + " 0 R");
    }
}

// The open action and the additional actions of the document scripts.
void Engine::WriteCatalogActions(const AssemblyObjects& o) {
    if (o.docOpen)
        writer_.WriteLine("/OpenAction << /S /JavaScript /JS " + std::to_string(o.docOpen) +
                          " 0 R >> ");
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
        writer_.WriteLine(aa + ">> ");
    }
}

// The optional-content properties: the groups, their default states, the automatic print
// and view usage of the PRINTER and SCREEN layers, and the order under the title.
void Engine::WriteCatalogLayers(const AssemblyObjects& o) {
    if (layers_.records().empty())
        return;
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
    oc += "]\n/ON [" + o.onGroups + "] \n/OFF [" + o.offGroups + "] \n/Order [" +
          writer_.FormatString(props_.title()) + " " + o.order + "]>>  >>";
    writer_.WriteLine(oc);
}

// Page layout, page mode and viewer preferences from the SetViewerPreferences word.
void Engine::WriteCatalogViewerSettings() {
    const std::uint32_t word = props_.viewerPreferences();
    switch (word & 0xFFFFE000u) {
    case 0x4000u:
        writer_.WriteLine("/PageLayout /OneColumn");
        break;
    case 0xFFFF8000u:
        writer_.WriteLine("/PageLayout /TwoColumnLeft");
        break;
    case 0x10000u:
        writer_.WriteLine("/PageLayout /TwoColumnRight");
        break;
    default:
        break;
    }
    switch (word & 31u) {
    case 1:
        writer_.WriteLine("/PageMode /FullScreen");
        break;
    case 2:
        if (navigation_.outline().size() >= 2)
            writer_.WriteLine("/PageMode /UseOutlines");
        break;
    case 4:
        writer_.WriteLine("/PageMode /UseThumbs");
        break;
    case 8:
        writer_.WriteLine("/PageMode /UseOC");
        writer_.RequireVersion(2);
        break;
    case 16:
        writer_.WriteLine("/PageMode /UseAttachments");
        writer_.RequireVersion(3);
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
        writer_.RequireVersion(1);
    }
    if (word & 0x200u)
        prefs += "/CenterWindow true ";
    if (word & 0x1000u)
        prefs += "/FitWindow true ";
    writer_.WriteLine(prefs + " >>");
}

// The information dictionary with the document properties.
std::int32_t Engine::WriteInfoDictionary() {
    const std::int32_t info = writer_.StartObject(0);
    writer_.WriteLine("<<\r/Title " + writer_.FormatString(props_.title()) + "\r/Author " +
                      writer_.FormatString(props_.author()) + "\r/Creator " +
                      writer_.FormatString(props_.creator()) + "\r/Producer " +
                      writer_.FormatString(props_.producer()) + "\r/CreationDate " +
                      writer_.FormatString(props_.creationDate()) + "\r/Subject " +
                      writer_.FormatString(props_.subject()) + "\r/Keywords " +
                      writer_.FormatString(props_.keywords()) + "\r>>");
    writer_.WriteEndObj();
    return info;
}

// The cross-reference table of every object number, then the trailer with the file
// identifier (the creation date's bytes in hexadecimal, twice).
void Engine::WriteXrefAndTrailer(const AssemblyObjects& o) {
    const std::int64_t xref = writer_.position();
    const std::int32_t highest = writer_.highestObject();
    writer_.WriteRaw(writer_.XrefTable());

    std::string id;
    static const char kDigits[] = "0123456789ABCDEF";
    for (char c : props_.fileIdSource()) {
        auto b = static_cast<unsigned char>(c);
        id.push_back(kDigits[b >> 4]);
        id.push_back(kDigits[b & 15]);
    }
    std::string trailer = "trailer\n<< /Size " + std::to_string(highest + 1) + " /Info " +
                          std::to_string(o.info) + " 0 R /Root " + std::to_string(o.catalog) +
                          " 0 R\n/ID [<" + id + "><" + id + ">] \n";
    if (o.encryption)
        trailer += "/Encrypt " + std::to_string(o.encryption) + " 0 R \n";
    trailer += ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    writer_.WriteRaw(trailer);
}

} // namespace vorn::pdf
