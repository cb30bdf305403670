// The document object, pages, assembly and outline as independent tools see them: qpdf --check
// on every file, pdfinfo's sizes, rotation and properties, qpdf's decoded streams under every
// compression setting, the outline tree, the XMP packet as XML, and the error triple.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "engine_test_util.h"
#include "pdf/detail/content_output.h"
#include "pdf/detail/document_output.h"
#include "pdf/testing/engine_access.h"

using vorn::pdf::test_access::Content;
using vorn::pdf::test_access::Geometry;
using vorn::pdf::test_access::Graphics;
using vorn::pdf::test_access::Images;
using vorn::pdf::test_access::Interactive;
using vorn::pdf::test_access::Internals;
using vorn::pdf::test_access::Layers;
using vorn::pdf::test_access::Navigation;
using vorn::pdf::test_access::Pages;
using vorn::pdf::test_access::Properties;
using vorn::pdf::test_access::Writer;

using namespace vorn::pdf;
using enginetest::Q;
using enginetest::Shell;
using enginetest::TempDir;

namespace {

// The status starts at -1, so a check that never ran cannot pass. The tool's output goes into the
// failure message, and the test carries on to its other checks.
void ExpectClean(const std::string& file) {
    int status = -1;
    std::string out = enginetest::QpdfCheck(file, &status);
    EXPECT_EQ(status, 0) << file << "\n" << out;
}

// Error output is merged into the result, so that a failing run shows its reason in the message.
std::string PdfInfo(const std::string& file, const std::string& args = "") {
    int status = -1;
    std::string out = Shell("pdfinfo " + args + " " + Q(file) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// A document with a little of everything the core writes.
void WriteSample(vbPDF& pdf, const std::string& path) {
    pdf.BeginDoc(path);
    pdf.SetDocProperty("Prova", "", "", "", "", "");
    pdf.BeginPage(0);
    AddToContent(Internals(pdf), "0 0 1 rg");
    AddToContent(Internals(pdf), "10 10 100 50 re f");
    pdf.SetLineWidth(2);
    // Moves the origin to 100, 200 and turns by 30 degrees; the compression test looks for the
    // resulting matrices in the decoded content.
    pdf.BeginSpace(100, 200, 1, 1, 30);
    AddToContent(Internals(pdf), "0 0 m 50 50 l S");
    pdf.EndSpace();
    pdf.EndPage();
    pdf.BeginPage(0);
    std::string lots;
    // Makes a long stream with much repetition for the filters to work on: i = 51 adds "1 51 m 10
    // 10 l S".
    for (int i = 0; i < 400; ++i)
        lots += "\r" + std::to_string(i % 50) + " " + std::to_string(i) + " m 10 10 l S";
    AddToContent(Internals(pdf), lots);
    pdf.EndPage();
    Writer(pdf).AddStreamObject(""); // empty data still makes a complete stream object
    pdf.EndDoc();
}

} // namespace

TEST(DocumentFeatures, PdfinfoShowsSizesRotationAndProperties) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    const std::string file = dir / "prova.pdf";
    pdf.BeginDoc(file);
    pdf.SetDocProperty("Prova", "Oggetto", "", "", "", "chiave");
    pdf.BeginPage(0);
    pdf.EndPage();
    pdf.SetPaperSize(1);
    // Set between pages, view 3 holds for the pages that follow: page 3 reports rotation 90. View
    // 2, set while page 2 is open, gives that page 180 and does not carry over.
    pdf.SetPageView(3);
    pdf.BeginPage(0);
    pdf.SetPageView(2); // only the open page
    pdf.EndPage();
    pdf.BeginPage(0);
    pdf.SetScale(2);
    pdf.SetPaperSize(255, 210, 297); // while open: the page closes with this size
    pdf.EndPage();
    pdf.EndDoc();
    ExpectClean(file);
    // The page range makes pdfinfo list size and rotation for each page, which the "Page    1
    // size:" searches rely on.
    const std::string info = PdfInfo(file, "-f 1 -l 3");
    EXPECT_NE(info.find("Title:           Prova"), std::string::npos) << info;
    EXPECT_NE(info.find("Subject:         Oggetto"), std::string::npos);
    EXPECT_NE(info.find("Keywords:        chiave"), std::string::npos);
    // The author was passed as empty, and a default takes its place.
    EXPECT_NE(info.find("Author:          Vorn SERVER ZIRA"), std::string::npos);
    EXPECT_NE(info.find("Producer:        LarkPDF Lib 2022.1"), std::string::npos);
    EXPECT_NE(info.find("PDF version:     1.3"), std::string::npos);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos);
    EXPECT_NE(info.find("Page    1 size:  596 x 842 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    1 rot:   0"), std::string::npos);
    EXPECT_NE(info.find("Page    2 size:  842 x 596 pts"), std::string::npos);
    EXPECT_NE(info.find("Page    2 rot:   180"), std::string::npos);
    // Scale 2 counts in millimetres: 210 * 72 / 25.4 = 595.276 points, and 297 gives 841.89.
    EXPECT_NE(info.find("Page    3 size:  595.276 x 841.89 pts"), std::string::npos);
    EXPECT_NE(info.find("Page    3 rot:   90"), std::string::npos);
}

TEST(DocumentFeatures, DocumentSettingsEdgeCases) {
    vbPDF pdf(enginetest::FixedHooks());
    // A reference, so each check below reads the settings as the latest call left them.
    const PageGeometry& geometry = Geometry(pdf);
    // Code 7 leaves the scale at 1 and its second argument unused; with code 255 further down, the
    // second argument is the scale.
    pdf.SetScale(7, 3);
    EXPECT_EQ(geometry.scale(), 1);
    pdf.SetPaperSize(255, 210, 297);
    EXPECT_EQ(geometry.pageWidth(), 210);
    pdf.SetScale(2);
    pdf.SetPaperSize(255, 210, 297);
    EXPECT_NEAR(geometry.pageWidth(), 595.28, 0.01);
    EXPECT_NEAR(geometry.pageHeight(), 841.89, 0.01);
    // Code 18 changes nothing: the width is still the 595.28 of the custom size, not the 596 of
    // the default paper.
    pdf.SetPaperSize(18);
    EXPECT_NEAR(geometry.pageWidth(), 595.28, 0.01);
    pdf.SetPaperSize(-2);
    EXPECT_EQ(geometry.pageWidth(), 842);
    EXPECT_EQ(geometry.pageHeight(), 1192);
    // Margins are turned into points when they are set: 10 mm at scale 2 are 28.346 points. The
    // later change of scale must leave that value alone.
    pdf.SetMargins(10, 0, 0, 0, true);
    pdf.SetScale(255, 0.5f);
    EXPECT_NEAR(geometry.marginLeft(), 28.346, 0.001); // not converted again
    // Coordinates are multiplied by the scale now in force, 0.5, which gives 5 and 2.
    pdf.SetXY(10, 4);
    EXPECT_EQ(Graphics(pdf).current().x, 5);
    EXPECT_EQ(Graphics(pdf).current().y, 2);
    pdf.SetDocProperty("T", "S", "", "", "", "K");
    EXPECT_EQ(Properties(pdf).author(), "Vorn SERVER ZIRA");
    // Setting the title also makes the first outline entry, which the bookmark numbers in the
    // outline test depend on.
    EXPECT_EQ(Navigation(pdf).outline()[0].caption, "T");
    // Each call replaces the whole set: the empty subject clears the earlier "S", whereas an empty
    // author falls back to the default.
    pdf.SetDocProperty("T", "", "A", "C", "P", "");
    EXPECT_EQ(Properties(pdf).subject(), "");
    EXPECT_EQ(Properties(pdf).author(), "A");
    EXPECT_EQ(pdf.Version(), "2022.1");
    EXPECT_EQ(Properties(pdf).creationDate(), "D:20240305140709+01'00'");
    // The random source 0.25 gives 0.25 * 16777215 = 4194303.75, rounded 4194304.
    EXPECT_EQ(Properties(pdf).resourcePrefix(), "A400000+");
}

TEST(DocumentFeatures, BeginDocIntoAMissingFolderRecordsAndGoesOn) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    const std::string path = dir / "missing/out.pdf";
    // The path comes back even though the file could not be opened, so a caller has to look at the
    // error number to notice the failure.
    EXPECT_EQ(pdf.BeginDoc(path), path);
    EXPECT_NE(pdf.ErrNumber(), 0);
    EXPECT_EQ(pdf.ErrSource(), "vbPDF.BeginDoc");
    const std::string d = pdf.ErrDescription();
    // The description ends with the separator, three characters long, and the path; the text
    // before it is left open because it depends on the error.
    EXPECT_EQ(d.substr(d.size() - path.size() - 3), " - " + path);
    // The next members raise to the caller, as nothing can be written.
    EXPECT_THROW(pdf.EndDoc(), RuntimeError);
    // A reset clears the number only.
    pdf.Abort();
    // Source and description outlive the reset, so only the number tells whether an error is
    // pending.
    EXPECT_EQ(pdf.ErrNumber(), 0);
    EXPECT_EQ(pdf.ErrSource(), "vbPDF.BeginDoc");
    EXPECT_EQ(pdf.ErrDescription(), d);
}

TEST(DocumentFeatures, EmptyNameGivesATemporaryNameInTheCurrentFolder) {
    TempDir dir;
    char old[4096];
    // The current folder belongs to the whole process, so the old one is kept here and restored at
    // the end for the tests that run afterwards.
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    vbPDF pdf(enginetest::FixedHooks());
    const std::string name = pdf.BeginDoc("");
    pdf.EndDoc();
    // The digits come from the same fixed random value as the resource prefix, 400000 in hex. The
    // name has no folder, so it is joined to the temporary one below.
    EXPECT_EQ(name, "~400000.pdf");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / name));
    ExpectClean((dir.path() / name).string());
    ASSERT_EQ(chdir(old), 0);
}

TEST(DocumentFeatures, PageOrderInsertionAndNumbering) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    const std::string file = dir / "order.pdf";
    pdf.BeginDoc(file);
    EXPECT_EQ(pdf.BeginPage(0), 1);
    pdf.EndPage();
    EXPECT_EQ(Pages(pdf).records()[0].objectNumber, 4); // content 5, page 4
    pdf.SetPaperSize(2);
    EXPECT_EQ(pdf.BeginPage(0), 2);
    pdf.SetPaperSize(4);
    // Page 2 was begun under size 2 but is ended here under size 4, so it comes out as 298 x 421.
    EXPECT_EQ(pdf.BeginPage(0), 3); // ends page 2 first
    pdf.SetPaperSize(6);
    // Ends the open page 3 first, under size 6. The inserted page is ended under size 6 too, which
    // is why pages 1 and 4 of the file both measure 210 x 298.
    EXPECT_EQ(pdf.BeginPage(1), 1); // inserted in front
    pdf.EndPage();
    pdf.EndPage(); // nothing open: nothing written
    // The list holds record numbers by position in the file: the fourth page made now stands
    // first, and the others keep their order.
    EXPECT_EQ(Pages(pdf).order(), (std::vector<std::int32_t>{4, 1, 2, 3}));
    pdf.SetPaperSize(8);
    EXPECT_EQ(pdf.BeginPage(99), 5); // beyond the end appends
    pdf.EndDoc();
    ExpectClean(file);
    const std::string info = PdfInfo(file, "-f 1 -l 5");
    EXPECT_NE(info.find("Page    1 size:  210 x 298 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  596 x 842 pts"), std::string::npos);
    // A page takes the paper size in force when it is ended.
    EXPECT_NE(info.find("Page    3 size:  298 x 421 pts"), std::string::npos);
    EXPECT_NE(info.find("Page    4 size:  210 x 298 pts"), std::string::npos);
    EXPECT_NE(info.find("Page    5 size:  612 x 792 pts"), std::string::npos);
}

TEST(DocumentFeatures, ClipPrefixAndContentStream) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    const std::string file = dir / "clip.pdf";
    pdf.BeginDoc(file);
    pdf.SetScale(2);
    // The order is left, right, top, bottom, as the clip rectangle checked below bears out.
    pdf.SetMargins(10, 20, 30, 40, true);
    pdf.BeginPage(0);
    AddToContent(Internals(pdf), "0 0 m");
    // Ends the page that is still open, so its content stream is complete without a call to
    // EndPage.
    pdf.EndDoc();
    ExpectClean(file);
    int status = -1;
    // Object 5 is the content of the first page, whose own object is number 4.
    std::string content = Shell("qpdf --show-object=5 --filtered-stream-data " + Q(file), &status);
    // On the 596 x 842 page the origin moves to the left margin, 28.346, and to 842 - 85.039 =
    // 756.961, with y turned to run downwards. The clip is what the margins leave: 596 less 30 mm
    // is 510.961, and 842 less 70 mm is 643.575.
    EXPECT_EQ(content, "1 0 0 -1 28.346 756.961 cm \r0 0 510.961 643.575 re W n\r\r0 0 m");
}

TEST(DocumentFeatures, EveryCompressionSettingDecodesToTheSameContent) {
    TempDir dir;
    struct Setting {
        std::int32_t value;
        const char* filter; // the page content's /Filter, "" for none
    };
    // The low bits add up: 1 is run length, 2 Flate, 4 LZW, 8 ASCII85 and 16 ASCIIHex. A value in
    // the next byte, such as 5 in 2 + 1280 = 1282, leaves the filter's name unchanged. The names
    // stand in decoding order, so the filter applied last comes first.
    const Setting settings[] = {
        {0, ""},
        {1, "/Filter [/RunLengthDecode ]"},
        {2, "/Filter [/FlateDecode ]"},
        {2 | (5 << 8), "/Filter [/FlateDecode ]"},
        {2 | (9 << 8), "/Filter [/FlateDecode ]"},
        {4, "/Filter [/LZWDecode ]"},
        {4 | (3 << 8), "/Filter [/LZWDecode ]"},
        {8, "/Filter [/ASCII85Decode ]"},
        {16, "/Filter [/ASCIIHexDecode ]"},
        {2 | 8, "/Filter [/ASCII85Decode /FlateDecode ]"},
        {1 | 2 | 4 | 8 | 16,
         "/Filter [/ASCIIHexDecode /ASCII85Decode /LZWDecode /FlateDecode /RunLengthDecode ]"},
    };
    // Filled by the first setting, which has no filter, so every later setting is compared with
    // the plain content of its page.
    std::string reference[2];
    for (const Setting& s : settings) {
        vbPDF pdf(enginetest::FixedHooks());
        const std::string file = dir / ("c" + std::to_string(s.value) + ".pdf");
        pdf.SetCompression(s.value, s.value, s.value);
        WriteSample(pdf, file);
        ExpectClean(file);
        const std::string raw = enginetest::ReadFile(file);
        // A page's content stream takes the object number right after the page's own.
        const int pageContents[2] = {Pages(pdf).records()[0].objectNumber + 1,
                                     Pages(pdf).records()[1].objectNumber + 1};
        const std::string start = std::to_string(pageContents[0]) + " 0 obj\n<<\n";
        const std::size_t obj = raw.find(start);
        ASSERT_NE(obj, std::string::npos);
        // Takes what stands between the opening of the dictionary and /Length, which is the filter
        // entry alone. Without a filter nothing is left, not even the line break, hence the
        // condition in the comparison.
        const std::string head =
            raw.substr(obj + start.size(), raw.find("/Length", obj) - obj - start.size());
        EXPECT_EQ(head, std::string(s.filter) + (*s.filter ? "\n" : "")) << s.value;
        // The metadata packet is never filtered.
        EXPECT_NE(raw.find("/Subtype /XML\n/Length"), std::string::npos) << s.value;
        for (int k = 0; k < 2; ++k) {
            int status = -1;
            std::string data = Shell("qpdf --show-object=" + std::to_string(pageContents[k]) +
                                         " --filtered-stream-data " + Q(file),
                                     &status);
            EXPECT_EQ(status, 0) << s.value;
            // The comparison is made as a plain truth value, so a mismatch names the setting and
            // page without printing two long streams.
            if (reference[k].empty())
                reference[k] = data;
            else
                EXPECT_TRUE(data == reference[k]) << "setting " << s.value << " page " << k + 1;
        }
    }
    // The cosine of 30 degrees is 0.866 and the sine 0.5. The move to 100, 200 is written before
    // the turn, so the turn is about the new origin.
    EXPECT_NE(reference[0].find("\rq\r1 0 0 1 100 200 cm\r0.866 -0.5 0.5 0.866 0 0 cm"),
              std::string::npos);
}

TEST(DocumentFeatures, LzwIsNotAppliedUnderPdfA) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    const std::string file = dir / "a.pdf";
    // LZW is asked for in all three places and must still not appear, since PDF/A-1 forbids that
    // filter.
    pdf.SetCompression(4, 4, 4);
    Writer(pdf).SetPdfa(true);
    pdf.BeginDoc(file);
    pdf.BeginPage(0);
    pdf.EndDoc();
    ExpectClean(file);
    const std::string raw = enginetest::ReadFile(file);
    EXPECT_EQ(raw.find("/LZWDecode"), std::string::npos);
    EXPECT_NE(raw.find("/OutputIntents ["), std::string::npos);
    EXPECT_NE(raw.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos);
    // The profile parses as ICC data: qpdf shows it, and its size field is its length.
    std::smatch m;
    // The object number is read from the reference in the file, so the test does not depend on how
    // many objects come before the profile.
    ASSERT_TRUE(std::regex_search(raw, m, std::regex("/DestOutputProfile (\\d+) 0 R")));
    int status = -1;
    std::string icc =
        Shell("qpdf --show-object=" + m[1].str() + " --filtered-stream-data " + Q(file), &status);
    // An ICC header is 128 bytes long; stopping here keeps the reads below inside the data.
    ASSERT_GE(icc.size(), 128u);
    // Bytes 36 to 39 of an ICC header hold this fixed signature.
    EXPECT_EQ(icc.substr(36, 4), "acsp");
    // The size is a big-endian number in the first four bytes. Only the lower two are read, enough
    // for a profile under 65536 bytes. The casts keep bytes from 0x80 up from counting as
    // negative.
    EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(icc[2]) * 256 +
                                       static_cast<unsigned char>(icc[3])),
              icc.size());
}

TEST(DocumentFeatures, OutlineTreeAsQpdfSeesIt) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    const std::string file = dir / "outline.pdf";
    pdf.BeginDoc(file);
    // The title becomes outline entry 1, so the first bookmark added is "@2".
    pdf.SetDocProperty("Titolo", "", "", "", "", "");
    EXPECT_EQ(pdf.AddBookmark("Preface", 2), "@2"); // right after the title: hangs under it
    pdf.BeginPage(0);
    pdf.SetScale(2);
    EXPECT_EQ(pdf.AddBookmark("Chapter", 1, 1, 10), "@3");
    EXPECT_EQ(pdf.AddBookmark("Section", -1, 4, 10, 20, 150), "@4");
    // A refused level returns an empty name and uses up no number: the next bookmark is "@5".
    EXPECT_EQ(pdf.AddBookmark("Too deep", 255), "");
    pdf.BeginPage(0);
    EXPECT_EQ(pdf.AddBookmark("Chapter 2", 1, 0, 0, 0, 0, 0, "", "red", 3), "@5");
    EXPECT_EQ(pdf.AddBookmark("Link", 0, 5, 0, 0, 0, 0, "http://example.invalid/x"), "@6");
    EXPECT_EQ(pdf.AddBookmark("Secure", 0, 5, 0, 0, 0, 0, "https://example.invalid/x"), "@7");
    pdf.EndDoc();
    ExpectClean(file);
    int status = -1;
    std::string json = Shell("qpdf --json --json-key=outlines " + Q(file), &status);
    EXPECT_EQ(status, 0);
    // One top item, the title, with the level-1 entries below it.
    std::smatch m;
    EXPECT_TRUE(std::regex_search(json, std::regex("\"title\": \"Titolo\"")));
    for (const char* t : {"Preface", "Chapter", "Section", "Chapter 2", "Link", "Secure"})
        EXPECT_NE(json.find(std::string("\"title\": \"") + t + "\""), std::string::npos) << t;
    const std::string raw = enginetest::ReadFile(file);
    EXPECT_NE(raw.find("/Count 5\r"), std::string::npos);
    EXPECT_NE(raw.find("/FitV 28.346]"), std::string::npos);
    // Left is 10 mm = 28.346 points. The top is measured from the page's upper edge, 842 - 56.693
    // = 785.307, and the zoom of 150 percent is written as 1.5.
    EXPECT_NE(raw.find("/XYZ 28.346 785.307 1.5]"), std::string::npos);
    // The colour name is written as its three RGB parts, and the style 3 as it was given.
    EXPECT_NE(raw.find("/C [1 0 0]\r/F 3\r"), std::string::npos);
    EXPECT_NE(raw.find("<< /S /URI /URI (http://example.invalid/x) >> "), std::string::npos);
    // Outline colour and style entries came with PDF 1.4, whereas the plain document of the first
    // test stays at 1.3.
    EXPECT_NE(PdfInfo(file).find("PDF version:     1.4"), std::string::npos);
}

TEST(DocumentFeatures, XmpPacketIsWellFormedXmlWhateverTheTitle) {
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    const std::string file = dir / "xmp.pdf";
    pdf.BeginDoc(file);
    // The title is given in code-page bytes: AE is the registered sign and 80 the euro, which the
    // packet must carry as the character references 174 and 8364.
    pdf.SetDocProperty("Vorn\xAE & <Co> \x80 'x'", "s\xE8", "", "", "", "a\"b");
    pdf.EndDoc();
    ExpectClean(file);
    int status = -1;
    const std::string xmp =
        Shell("qpdf --show-object=6 --filtered-stream-data " + Q(file), &status);
    EXPECT_NE(xmp.find("Vorn&#174; &amp; &lt;Co&gt; &#8364; &apos;x&apos;"), std::string::npos)
        << xmp;
    // A real XML parser reads the packet back. It exits with an error if the packet is not well
    // formed, and its message then lands in the output that is shown.
    enginetest::WriteFile(dir / "x.xml", xmp);
    std::string parsed =
        Shell("python3 -c \"import sys,xml.dom.minidom as m; d=m.parse(sys.argv[1]); "
              "print(d.getElementsByTagName('rdf:li')[0].firstChild.data)\" " +
                  Q(dir / "x.xml") + " 2>&1",
              &status);
    EXPECT_EQ(status, 0) << parsed;
    // The first list item is the title, back in its original characters as UTF-8; the line break
    // at the end comes from print.
    EXPECT_EQ(parsed, "Vorn\xC2\xAE & <Co> \xE2\x82\xAC 'x'\n");
}

TEST(DocumentFeatures, AutomaticFormObjectsByPlacementBits) {
    struct Case {
        std::int32_t bits;
        const char* pages; // 1 = drawn, for pages 1..8
    };
    // Bit 1 draws on page 1, bit 2 on the even pages, and bit 4 brings in pages 3, 5 and 7. Bit 8
    // keeps page 1 free even when bit 1 is set: 7 + 8 draws on every page but the first.
    const Case cases[] = {
        {4 + 8, "00101010"}, {1 + 2, "11010101"}, {7, "11111111"},
        {7 + 8, "01111111"}, {1, "10000000"},     {0, "00000000"},
    };
    for (const Case& c : cases) {
        vbPDF pdf(enginetest::FixedHooks());
        Images(pdf).AddForm(FormObjectRecord{"OBJ", "9 0 R ", c.bits});
        std::string drawn;
        for (int p = 1; p <= 8; ++p) {
            // Makes p the current page without any file being begun; clearing the text leaves only
            // what the next call draws.
            Pages(pdf).Reopen(p);
            Content(pdf).ClearPage();
            DrawAutoObjects(Internals(pdf), false);
            // The whole page text is compared, so an object drawn twice would not count as a hit.
            const bool hit =
                Content(pdf).pageText() == "\rq /" + Properties(pdf).resourcePrefix() + "OBJ Do Q";
            drawn += hit ? '1' : '0';
            if (hit) {
                // Still a single reference on later pages, so the entries of earlier pages do not
                // pile up.
                EXPECT_EQ(Pages(pdf).annotations(), "9 0 R ");
            }
            DrawAutoObjects(Internals(pdf), true); // background objects are not foreground ones
        }
        EXPECT_EQ(drawn, c.pages) << c.bits;
    }
}

TEST(DocumentFeatures, ExtendedStateIsWrittenIntoTheCatalog) {
    // State that the extended features fill: layers, a layer group, destinations, scripts,
    // labels, viewer preferences. The file must stay valid and name each piece.
    TempDir dir;
    vbPDF pdf(enginetest::FixedHooks());
    const std::string file = dir / "ext.pdf";
    pdf.BeginDoc(file);
    pdf.BeginPage(0);
    pdf.BeginPage(0);
    Navigation(pdf).AddDestination(
        {"/" + Properties(pdf).resourcePrefix() + "REF_a", 1, "/FitB", "#LAST"});
    // The offset counts from the page in the record: 2 - 5 = -3 lies before the first page.
    Navigation(pdf).AddDestination(
        {"/" + Properties(pdf).resourcePrefix() + "REF_b", 2, "/FitB", "-5"});
    Layers(pdf).Add({"SCREEN", false, true, 0, "", ""});
    Layers(pdf).Add({"PRINTER", true, true, 0, "", ""});
    Layers(pdf).Add({"Sub", true, true, 0, "SCREEN", ""});
    Layers(pdf).AddGroup({2, "screen, Sub"});
    // This script must come out as the catalog's /OpenAction, and the one for printing as its /WP
    // action.
    Interactive(pdf).SetScript(ScriptEvent::DocOpen, "app.alert('x');");
    Interactive(pdf).SetScript(ScriptEvent::WillPrint, "1;");
    Interactive(pdf).SetScript(ScriptEvent::Global, "var g = 1;");
    // The text goes unchanged between the brackets of /Nums, so the caller supplies valid PDF
    // syntax.
    Pages(pdf).SetLabels("0 << /S /r >>");
    // The three bits show up in three catalog entries: the page layout, the page mode and the
    // viewer preferences.
    Properties(pdf).SetViewerPreferences(0x4000 | 0x100 | 1);
    pdf.EndDoc();
    ExpectClean(file);
    const std::string raw = enginetest::ReadFile(file);
    for (const char* piece :
         {"/Dests ", "/OCProperties <</OCGs [", "/Type /OCMD", "/P /AllOn",
          "/OpenAction << /S /JavaScript /JS ", " /WP << /Type /Action /S /JavaScript /JS ",
          "/Names ", "/PageLabels << /Nums [ 0 << /S /r >> ] >>", "/PageLayout /OneColumn",
          "/PageMode /FullScreen", "/ViewerPreferences << /DisplayDocTitle true  >>",
          "/Order [(\\(senza titolo\\)) "}) {
        EXPECT_NE(raw.find(piece), std::string::npos) << piece;
    }
    // "#LAST" is the last page, "-5" from page 2 is cut to page 1.
    const std::regex dest(
        "/A400000\\+REF_a \\[(\\d+) 0 R /FitB\\] \n/A400000\\+REF_b \\[(\\d+) 0 R /FitB\\] ");
    std::smatch m;
    // Stops the test when nothing matched, since converting an empty capture to a number would
    // throw.
    ASSERT_TRUE(std::regex_search(raw, m, dest));
    // The captures are object numbers, so they are compared with the objects of pages 2 and 1, not
    // with the page numbers.
    EXPECT_EQ(std::stoi(m[1]), PageObjectAt(Internals(pdf), 2));
    EXPECT_EQ(std::stoi(m[2]), PageObjectAt(Internals(pdf), 1));
    // Layers came with PDF 1.5, and the version in the header has to allow for them.
    EXPECT_EQ(raw.substr(0, 8), "%PDF-1.5");
}

TEST(DocumentFeatures, PdfscriptDriverRunsACallScript) {
    TempDir dir;
    const std::string script = dir / "s.pdfs";
    const std::string out = dir / "s.pdf";
    // A quote inside a quoted argument is written twice, so the title reads Prova "x". The last
    // two calls aim at a folder that does not exist, to show how the driver reports errors.
    enginetest::WriteFile(script,
                          "@clock 2024-03-05 14:07:09\n@prefix P1+\n# a comment\n"
                          "BeginDoc \"" +
                              out +
                              "\"\nSetDocProperty \"Prova \"\"x\"\"\" \"\" \"\" \"\" \"\" \"\"\n"
                              "BeginPage 0\nFormatNumber -0.0004\nParseColor \"stripes|red\"\n"
                              "EndDoc\nFileSize\nBeginDoc \"" +
                              dir.path().string() +
                              "/no/such.pdf\"\n"
                              "EndDoc\n");
    int status = -1;
    const std::string result =
        Shell(enginetest::BinaryDir() + "/tests/tools/pdfscript " + Q(script), &status);
    // Success is expected although the script's last calls fail: the driver reports errors in its
    // output and not through its exit status.
    EXPECT_EQ(status, 0) << result;
    const std::string size = std::to_string(std::filesystem::file_size(out));
    const std::string missing = dir.path().string() + "/no/such.pdf";
    // Calls that return nothing, such as SetDocProperty, print no line. -0.0004 rounds to 0 and
    // loses its sign. The failed BeginDoc prints its path and then the recorded error with its
    // source; the EndDoc after it throws, which is shown as "Raised" without a source.
    EXPECT_EQ(result, "BeginDoc: " + out +
                          "\nBeginPage: 1\nFormatNumber: 0\n"
                          "ParseColor: \"STRIPES\" \"#1 0 0\"\nFileSize: " +
                          size +
                          "\n"
                          "BeginDoc: " +
                          missing + "\nError: 52 | vbPDF.BeginDoc | Bad file name or number - " +
                          missing + "\nRaised: 52 | Bad file name or number\n");
    ExpectClean(out);
    EXPECT_NE(enginetest::ReadFile(out).find("/Title (Prova \"x\")"), std::string::npos);
}
