// A default one-page document with a fixed clock, compared byte for byte with a file laid out by
// hand from the documented file structure: header, content stream 5, metadata 6, resources 3 and
// 2, page 4, page tree 1, catalog 7, information 8, cross-reference table and trailer.
#include <gtest/gtest.h>

#include "engine_test_util.h"
#include "pdf/testing/engine_access.h"

using vorn::pdf::test_access::Internals;
using vorn::pdf::test_access::Writer;

using namespace vorn::pdf;
using enginetest::TempDir;

namespace {

// The expected file, assembled object by object; offsets are the running length.
std::string HandMadeOnePage() {
    // Held as a std::string rather than a char pointer, so that literals can be joined to it and
    // the conditional in the packet loop has one type.
    const std::string cr = "\r";
    // The same instant as the two XMP dates below; its characters also feed /ID, so all of them
    // must change together.
    const std::string date = "D:20240305140709+01'00'";
    std::string file = "%PDF-1.3\n%\xFF\xFF\xFF\xFF\n% LarkPDF Lib 2022.1\n";
    std::map<int, std::size_t> offsets;
    // Appends one object and notes where it starts. Calls must follow the order of the objects in
    // the file, not their numbers, and text must end in a newline because endobj follows it
    // directly.
    auto object = [&](int n, const std::string& text) {
        offsets[n] = file.size();
        file += std::to_string(n) + " 0 obj\n" + text + "endobj\n";
    };
    // Content: the flip prefix alone, no filter (compression 0).
    const std::string content = "1 0 0 -1 0 842 cm " + cr;
    // /Length counts the content alone, 19 bytes with its CR; the newline before endstream is left
    // out.
    object(5, "<<\n/Length " + std::to_string(content.size()) + " >>\rstream\n" + content +
                  "\nendstream\n");
    // XMP packet, lines separated by CR.
    const char* xmp[] = {
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>",
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
        "xmlns:iX='http://ns.adobe.com/iX/1.0/'>",
        "  <rdf:Description about='' xmlns='http://purl.org/dc/elements/1.1/' "
        "xmlns:dc='http://purl.org/dc/elements/1.1/'>",
        "     <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>(senza "
        "titolo)</rdf:li></rdf:Alt></dc:title>",
        "     <dc:description><rdf:Alt><rdf:li "
        "xml:lang='x-default'></rdf:li></rdf:Alt></dc:description>",
        "     <dc:creator><rdf:Seq><rdf:li>Vorn SERVER ZIRA</rdf:li></rdf:Seq></dc:creator>",
        "  </rdf:Description>",
        "  <rdf:Description about='' xmlns='http://ns.adobe.com/pdf/1.3/' "
        "xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>",
        "     <pdf:Producer>LarkPDF Lib 2022.1</pdf:Producer>",
        "     <pdf:Keywords></pdf:Keywords>",
        "  </rdf:Description>",
        "  <rdf:Description about='' xmlns='http://ns.adobe.com/xap/1.0/' "
        "xmlns:xap='http://ns.adobe.com/xap/1.0/'>",
        "    <xap:MetadataDate>2024-03-05T14:07:09+01:00</xap:MetadataDate>",
        "    <xap:CreateDate>2024-03-05T14:07:09+01:00</xap:CreateDate>",
        "    <xap:CreatorTool>GNU C++ 12</xap:CreatorTool>",
        "  </rdf:Description>",
        "</rdf:RDF>",
        "<?xpacket end='r'?>",
    };
    std::string packet;
    // The CR goes between lines only, so the packet neither starts nor ends with one and its
    // /Length has no extra byte.
    for (const char* line : xmp)
        packet += (packet.empty() ? "" : cr) + line;
    object(6, "<< /Type /Metadata /Subtype /XML\n/Length " + std::to_string(packet.size()) +
                  " >>\rstream\n" + packet + "\nendstream\n");
    object(3, "<< /ProcSet [/PDF /Text]\r>>\n");
    object(2, "<< /ProcSet [/PDF /Text]\r>>\n");
    // The box height of 842 matches the flip in the content stream: y becomes 842 - y, so y = 0
    // lies on the top edge.
    object(4, "<< /Type /Page /Contents 5 0 R \n/Parent 1 0 R \r/MediaBox [0 0 596 842]\r"
              "/CropBox [0 0 596 842]\r/BleedBox [0 0 596 842]\r/Resources 2 0 R>>\n");
    object(1, "<<\r/Type /Pages /Count 1\r/Kids [4 0 R ] \r>>\n");
    object(7, "<< /Type /Catalog\r/Pages 1 0 R\n/Metadata 6 0 R\n/ViewerPreferences <<  >>\n>>\n");
    // The title's own parentheses are escaped inside the PDF string, while the XMP packet carries
    // the same title without backslashes.
    object(8, "<<\r/Title (\\(senza titolo\\))\r/Author (Vorn SERVER ZIRA)\r/Creator (GNU C++ 12)\r"
              "/Producer (LarkPDF Lib 2022.1)\r/CreationDate (" +
                  date +
                  ")\r/Subject ()\r"
                  "/Keywords ()\r>>\n");
    // Taken before the table is appended, since startxref must give the offset of the xref keyword
    // itself.
    const std::size_t xref = file.size();
    file += "xref\n0 9\n0000000000 65535 f\r\n";
    for (int n = 1; n <= 8; ++n) {
        char line[32];
        // Ten digits, a space, five digits, a space, n and CR LF make 20 bytes. An object left out
        // above would silently get offset 0 here, as operator[] inserts it.
        std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offsets[n]);
        file += line;
    }
    // /ID: the creation date's characters in upper-case hexadecimal, twice.
    std::string id;
    // Unsigned, so that %02X gets a value of two digits at most; D gives 44, and the 23 characters
    // give 46 digits.
    for (unsigned char c : date) {
        char h[3];
        std::snprintf(h, sizeof h, "%02X", c);
        id += h;
    }
    file += "trailer\n<< /Size 9 /Info 8 0 R /Root 7 0 R\n/ID [<" + id + "><" + id +
            ">] \n>>\n"
            "startxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return file;
}

} // namespace

TEST(DocumentGolden, DefaultOnePageDocumentMatchesTheHandMadeFile) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    const std::string path = dir / "one.pdf";
    EXPECT_EQ(pdf.BeginDoc(path), path);
    pdf.BeginPage(0);
    pdf.EndPage();
    pdf.EndDoc();
    const std::string expected = HandMadeOnePage();
    const std::string actual = enginetest::ReadFile(path);
    EXPECT_EQ(pdf.FileSize(), static_cast<std::int32_t>(expected.size()));
    // Compared by hand so that a failure shows a short window around the first difference instead
    // of two whole files.
    if (actual != expected) {
        std::size_t i = 0;
        // If one file is a prefix of the other, i stops at the shorter length, which substr still
        // accepts as a start.
        while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
            ++i;
        ADD_FAILURE() << "first difference at byte " << i << ":\n got      "
                      << actual.substr(i > 20 ? i - 20 : 0, 60) << "\n expected "
                      << expected.substr(i > 20 ? i - 20 : 0, 60);
    }
    int status = -1;
    std::string check = enginetest::QpdfCheck(path, &status);
    // The status begins at -1, so a check that never sets it fails too.
    EXPECT_EQ(status, 0) << check;
    // Every cross-reference line is 20 bytes.
    const std::size_t x = actual.find("xref\n0 9\n");
    ASSERT_NE(x, std::string::npos);
    const std::size_t t = actual.find("trailer\n");
    // The matched text is 9 bytes long, so x + 9 is where entry 0 starts; entries 0 to 8 must fill
    // 180 bytes up to the trailer.
    EXPECT_EQ(t - (x + 9), 20u * 9);
}

TEST(DocumentGolden, EndDocWithoutAPageMakesTheSameFile) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    pdf.BeginDoc(dir / "none.pdf");
    // No page was begun, yet the expected file has /Count 1, so EndDoc must supply the empty
    // default page.
    pdf.EndDoc();
    EXPECT_TRUE(enginetest::ReadFile(dir / "none.pdf") == HandMadeOnePage());
}

TEST(DocumentGolden, VersionLevelRewritesOnlyTheFirstLine) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    pdf.BeginDoc(dir / "v15.pdf");
    Writer(pdf).RequireVersion(2);
    Writer(pdf).RequireVersion(1); // levels are only raised
    pdf.EndDoc();
    std::string expected = HandMadeOnePage();
    // Eight bytes replace eight, so each offset in the table and the startxref value stay valid.
    expected.replace(0, 8, "%PDF-1.5");
    EXPECT_TRUE(enginetest::ReadFile(dir / "v15.pdf") == expected);
    int status = -1;
    EXPECT_NE(enginetest::Shell("pdfinfo " + enginetest::Q(dir / "v15.pdf"), &status)
                  .find("PDF version:     1.5"),
              std::string::npos);
}
