// Reader extras: the content of a source page equals what qpdf reads as the page's content
// streams (fixtures of several producers, and files made here by the engine and by qpdf);
// encrypted, out-of-range and damaged sources answer "" (with the error where there is one);
// the reference copier's output passes qpdf --check.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "form_tools.h"

using namespace vorn::pdf::test;

namespace {

const std::filesystem::path kReader = FixtureDir() / "reader";

// A small PDF with the given objects (number -> body, bytes as given) and a classic
// cross-reference table; page 1 is object 3 under the tree at object 2.
std::string MakePdf(const std::map<int, std::string>& objects) {
    // `objects` must hold at least one entry, since the table size comes from its last key. Gaps
    // in the numbering are allowed and become free entries in the table.
    std::string out = "%PDF-1.4\n";
    std::map<int, std::size_t> offsets;
    for (const auto& [n, body] : objects) {
        // Taken before the object is appended, so the offset is that of the first digit of "n 0
        // obj", which is where a cross-reference entry has to point.
        offsets[n] = out.size();
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    // One more than the highest number, because object 0 counts too. With objects 1, 2, 3, 5 and 6
    // the size is 7, and number 4 is written below as a free entry.
    const int size = objects.rbegin()->first + 1;
    const std::size_t xref = out.size();
    // Each entry takes exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter and CR
    // LF. Readers find an entry by multiplying, so a shorter line ending would shift the ones
    // after it.
    out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f\r\n";
    for (int n = 1; n < size; ++n) {
        char line[32];
        if (offsets.count(n))
            std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offsets[n]);
        else
            std::snprintf(line, sizeof line, "0000000000 65535 f\r\n");
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// /Length counts only `data`; the line break before "endstream" is outside it. Data shortened by
// the caller therefore still gets a matching length, and a wrong length has to be written by hand.
std::string Stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// A zlib stream made by zlib itself (qpdf's zlib-flate).
std::string Zlib(const std::string& data) {
    TempDir dir("zlib");
    // The data goes through a file and a shell redirection, so quotes, line breaks and other
    // special bytes never reach the command line.
    WriteFile(dir / "in", data);
    int status = -1;
    std::string out = RunTool("zlib-flate -compress < " + Quote((dir / "in").string()), &status);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void.
    EXPECT_EQ(status, 0);
    return out;
}

// A one-page file whose page dictionary carries `contents` (a /Contents entry or nothing).
std::string OnePage(const std::string& contents, std::map<int, std::string> more) {
    // Objects 1 to 3 are overwritten here, so callers number their own objects from 4 upwards.
    // `more` is a copy, and the caller's map stays as it was.
    more[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    more[2] = "<< /Type /Pages /Count 1 /Kids [3 0 R] >>";
    more[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + contents + " >>";
    return MakePdf(more);
}

// Every page's GetContentPage against qpdf's reading of the same file.
void ExpectPagesMatchQpdf(const TempDir& dir, const std::filesystem::path& pdf) {
    // The script writes page N as qpdf reads it to want.N and prints the page count; the engine's
    // answers go to got.N beside them. An ASSERT failing in here leaves this helper only, and the
    // calling test goes on with its next file.
    int status = -1;
    const std::string count = RunTool(
        "/usr/bin/python3 " + Quote((SourceDir() / "tests/pdf/extended/page_content.py").string()) +
            " " + Quote(pdf.string()) + " " + Quote((dir / "want").string()) + " 2>&1",
        &status);
    // Checked before the conversion: with stderr merged into the output, a failed run would leave
    // a message that std::stoi cannot turn into a number.
    ASSERT_EQ(status, 0) << count;
    const int pages = std::stoi(count);
    ASSERT_GT(pages, 0);
    std::string script;
    for (int p = 1; p <= pages; ++p)
        script += "GetContentPage \"" + pdf.string() + "\" " + std::to_string(p) + " \"" +
                  (dir / ("got." + std::to_string(p))).string() + "\"\n";
    // One script asks for all the pages in turn, so a reader that carried something over from one
    // page to the next would show up in the comparison.
    const std::string out = RunScript(dir, script);
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    int nonEmpty = 0;
    for (int p = 1; p <= pages; ++p) {
        const std::string got = ReadFile(dir / ("got." + std::to_string(p)));
        EXPECT_EQ(got, ReadFile(dir / ("want." + std::to_string(p)))) << pdf << " page " << p;
        // CR LF pairs arrive as a single LF, also when the source stream has them.
        EXPECT_EQ(got.find("\r\n"), std::string::npos);
        nonEmpty += !got.empty();
    }
    // Two empty texts compare equal, so without this count a reader that answered nothing for a
    // file of blank expectations would pass.
    EXPECT_GT(nonEmpty, 0) << pdf;
}

} // namespace

TEST(ReaderExtras, ContentPageEqualsQpdfForFixturesOfSeveralProducers) {
    // Ghostscript, cairo, qpdf (object streams, linearized), MuPDF, and hand-made files with
    // split contents (an array of three streams) and every filter.
    for (const char* name :
         {"gs_mixed.pdf", "cairo_mixed.pdf", "qpdf_objstm.pdf", "qpdf_linear.pdf",
          "mutool_pages.pdf", "hand_filters.pdf", "hand_import.pdf"}) {
        TempDir dir("content");
        ExpectPagesMatchQpdf(dir, kReader / name);
    }
}

TEST(ReaderExtras, ContentPageOfFilesMadeHereByTheEngineAndQpdf) {
    TempDir dir("content-made");
    // The engine, with Flate-compressed page contents, and with stored ones.
    for (const char* compression : {"2 0 0", "0 0 0"}) {
        // The first character of the setting names the file: engine2.pdf for the compressed round,
        // engine0.pdf for the stored one.
        const auto pdf = dir / (std::string("engine") + compression[0] + ".pdf");
        RunScript(dir,
                  "@clock 2024-01-02 03:04:05\n@prefix PFX\nBeginDoc \"" + pdf.string() +
                      "\"\nSetCompression " + compression +
                      "\nBeginPage 0\nSetFont \"Arial\" 12\nDrawText 20 30 \"Prima pagina (1)\"\n"
                      "AddToContent \"0 0 1 rg\"\nAddToContent \"10 10 100 50 re f\"\n"
                      "BeginPage 0\nSetFont \"Arial\" 10\nDrawText 20 30 \"Seconda\"\nEndDoc\n");
        ExpectQpdfClean(pdf);
        // A fresh directory for each file, because the want.N and got.N names repeat and an older
        // page could otherwise stand in for a new one.
        TempDir check("content-engine");
        ExpectPagesMatchQpdf(check, pdf);
    }
    // qpdf rewriting pages (an overlay of two producers' pages), and QDF storing them unfiltered.
    const auto gs = kReader / "gs_mixed.pdf";
    const auto overlay = dir / "overlay.pdf";
    const auto qdf = dir / "qdf.pdf";
    int status = -1;
    RunTool("qpdf " + Quote(gs.string()) + " --overlay " +
                Quote((kReader / "cairo_mixed.pdf").string()) + " -- " + Quote(overlay.string()),
            &status);
    // qpdf exits with 3 when it only has warnings, so a source that it had to repair stops the
    // test here too.
    ASSERT_EQ(status, 0);
    RunTool("qpdf --qdf " + Quote(overlay.string()) + " " + Quote(qdf.string()), &status);
    ASSERT_EQ(status, 0);
    for (const auto& file : {overlay, qdf}) {
        TempDir check("content-qpdf");
        ExpectPagesMatchQpdf(check, file);
    }
}

TEST(ReaderExtras, PageContentCases) {
    // Holds the three line endings: CR LF, a lone CR and a lone LF. Only the pairs change, so
    // these 31 bytes are expected back as 29, with the CR before Q kept.
    const std::string a = "q\r\n1 0 0 RG\r\n0 0 m 10 10 l S\rQ\n";
    const std::string b = "BT /F1 12 Tf (B) Tj ET\r\n";
    // `error` is the message without its end: the path of the temporary file is known only when
    // the case runs, and is appended in the comparison. An empty `error` means that no error line
    // may appear.
    struct Case {
        const char* name;
        std::string file;
        int page;
        std::string content, error;
    };
    // In the array case stream 4 stands twice and is expected twice, in array order and with no
    // blank line between the pieces. In the truncated case /Length agrees with the 12 bytes kept,
    // so it is the Flate data that fails; the last case writes its own /Length to run past the end
    // of the file.
    const std::vector<Case> cases = {
        {"flate", OnePage("/Contents 4 0 R", {{4, Stream("/Filter /FlateDecode", Zlib(a))}}), 1,
         "q\n1 0 0 RG\n0 0 m 10 10 l S\rQ\n", ""},
        {"array",
         OnePage("/Contents [4 0 R 5 0 R 4 0 R]",
                 {{4, Stream("/Filter /FlateDecode", Zlib(a))}, {5, Stream("", b)}}),
         1,
         "q\n1 0 0 RG\n0 0 m 10 10 l S\rQ\nBT /F1 12 Tf (B) Tj ET\nq\n1 0 0 RG\n0 0 m 10 10 l "
         "S\rQ\n",
         ""},
        {"indirect array", OnePage("/Contents 6 0 R", {{6, "[5 0 R 5 0 R]"}, {5, Stream("", b)}}),
         1, "BT /F1 12 Tf (B) Tj ET\nBT /F1 12 Tf (B) Tj ET\n", ""},
        // Filters other than Flate are returned as stored.
        {"hex", OnePage("/Contents 4 0 R", {{4, Stream("/Filter /ASCIIHexDecode", "71 20 51>")}}),
         1, "71 20 51>", ""},
        {"no contents", OnePage("", {}), 1, "", ""},
        {"missing stream object", OnePage("/Contents 8 0 R", {}), 1, "", ""},
        {"page 0", OnePage("/Contents 4 0 R", {{4, Stream("", b)}}), 0, "", ""},
        {"page beyond the count", OnePage("/Contents 4 0 R", {{4, Stream("", b)}}), 2, "", ""},
        // Damaged streams: refused with the error, never a partial text.
        {"truncated flate",
         OnePage("/Contents 4 0 R",
                 {{4, Stream("/Filter /FlateDecode", Zlib(a + a + a).substr(0, 12))}}),
         1, "", "Error: 321 | vbPDF.GetContentPage | Invalid file format - "},
        {"flate of one byte",
         OnePage("/Contents 4 0 R", {{4, Stream("/Filter /FlateDecode", "x")}}), 1, "",
         "Error: 321 | vbPDF.GetContentPage | Invalid file format - "},
        {"length beyond the file",
         OnePage("/Contents 4 0 R", {{4, "<< /Filter /FlateDecode /Length 99999 >>\nstream\n" +
                                             Zlib(a).substr(0, 10)}}),
         1, "", "Error: 321 | vbPDF.GetContentPage | Invalid file format - "},
    };
    for (const Case& c : cases) {
        TempDir dir("content-case");
        const auto pdf = dir / "case.pdf";
        WriteFile(pdf, c.file);
        const std::string out =
            RunScript(dir, "GetContentPage \"" + pdf.string() + "\" " + std::to_string(c.page) +
                               " \"" + (dir / "got").string() + "\"\n");
        EXPECT_EQ(ReadFile(dir / "got"), c.content) << c.name;
        // The whole output is compared, so an unexpected error line fails the case. The number
        // printed is the size of the answer after the line endings are changed: 29 for "flate", 9
        // for "hex", and 0 for a page that does not exist.
        EXPECT_EQ(out, "GetContentPage: " + std::to_string(c.content.size()) + "\n" +
                           (c.error.empty() ? "" : c.error + pdf.string() + "\n"))
            << c.name;
    }
}

TEST(ReaderExtras, EncryptedSourcesAnswerEmptyWithTheirError) {
    for (const char* name : {"enc_rc4.pdf", "enc_aes256.pdf"}) {
        TempDir dir("content-enc");
        const auto pdf = kReader / name;
        // Without an output path the answer itself is printed in quotes, not its size. The error
        // names GetInfo, the step that refuses the file, and the parser text asked for afterwards
        // is empty.
        const std::string out =
            RunScript(dir, "GetContentPage \"" + pdf.string() + "\" 1\nzzPrsGetText\n");
        EXPECT_EQ(out, "GetContentPage: \"\"\nError: 321 | vbPDF.GetInfo | Invalid file format - " +
                           pdf.string() + "\nzzPrsGetText: \n");
    }
    // A file that does not exist gives error 53 instead of 321, again with an empty answer.
    TempDir dir("content-missing");
    const std::string out =
        RunScript(dir, "GetContentPage \"" + (dir / "none.pdf").string() + "\" 1\n");
    EXPECT_EQ(out, "GetContentPage: \"\"\nError: 53 | vbPDF.GetInfo | File not found - " +
                       (dir / "none.pdf").string() + "\n");
}

TEST(ReaderExtras, ContentOfAnImportedPageAndTheParserText) {
    TempDir dir("content-import");
    const auto src = kReader / "hand_import.pdf";
    const auto pdf = dir / "out.pdf";
    TempDir want("content-import-want");
    int status = -1;
    RunTool("/usr/bin/python3 " +
                Quote((SourceDir() / "tests/pdf/extended/page_content.py").string()) + " " +
                Quote(src.string()) + " " + Quote((want / "p").string()),
            &status);
    ASSERT_EQ(status, 0);
    // The page imported first (its number is then kept negated) reads the same.
    const std::string out =
        RunScript(dir, "BeginDoc \"" + pdf.string() + "\"\nBeginPage 0\nImportPage \"" +
                           src.string() + "\" 1\nGetContentPage \"" + src.string() + "\" 1 \"" +
                           (dir / "got").string() + "\"\nzzPrsGetText\nEndDoc\n");
    EXPECT_EQ(ReadFile(dir / "got"), ReadFile(want / "p.1"));
    // The parser holds the page dictionary it read.
    const std::size_t t = out.find("zzPrsGetText: ");
    // Must stop the test, because substr would throw on npos.
    ASSERT_NE(t, std::string::npos) << out;
    const std::string text = out.substr(t);
    EXPECT_NE(text.find("/Type /Page"), std::string::npos) << text;
    EXPECT_NE(text.find("/Contents"), std::string::npos) << text;
    ExpectQpdfClean(pdf);
}

TEST(ReaderExtras, CopyReferencedObjectsCopiesEveryReference) {
    TempDir dir("copy");
    const auto src = dir / "src.pdf";
    // The font (5) and its extra dictionary (6) point at each other, so a copier that followed
    // references without remembering what it had copied would never finish. The "(R)" in object 6
    // is text and not a reference.
    WriteFile(src,
              OnePage("/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>",
                      {{4, Stream("/Filter /FlateDecode", Zlib("BT /F1 9 Tf (x) Tj ET"))},
                       {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Extra 6 0 R >>"},
                       {6, "<< /Note (R) /Back 5 0 R >>"}}));
    const auto pdf = dir / "out.pdf";
    // A " R" that ends no reference stands before later references: all are rewritten.
    const std::string out =
        RunScript(dir, "@prefix PFX\nBeginDoc \"" + pdf.string() + "\"\nGetInfo \"" + src.string() +
                           "\"\nBeginPage 0\nCopyReferencedObjects \"<< /A (x R) /B 5 0 R /C [4 0 "
                           "R 2 0 R] /D 5 0 R >>\"\n"
                           "CopyReferencedObjects \"/E 6 0 R\"\nEndDoc\n");
    std::smatch m;
    // Groups 1 and 3 are the two mentions of object 5, group 2 is the content stream and group 4
    // is object 6. The reference to object 2, the page tree, is expected as null, so the source's
    // tree is not pulled into the new document.
    const std::regex line(
        R"(CopyReferencedObjects: << /A \(x R\) /B (\d+) 0 R /C \[(\d+) 0 R null\] /D (\d+) 0 R >>\n)"
        R"(CopyReferencedObjects: /E (\d+) 0 R\n)");
    // The matches point into `out`, which must stay alive and unchanged as long as `m` is used.
    ASSERT_TRUE(std::regex_search(out, m, line)) << out;
    // Two references to one source object give one copy.
    EXPECT_EQ(m[1], m[3]);
    ExpectQpdfClean(pdf);
    // The copies as qpdf reads them: the font with its extra dictionary, which points back.
    int status = -1;
    const std::string font =
        RunTool("qpdf --show-object=" + m[1].str() + " " + Quote(pdf.string()), &status);
    EXPECT_NE(font.find("/BaseFont /Helvetica"), std::string::npos) << font;
    // The number inside the copied font equals the one answered by the second call, which shows
    // that copies are remembered between calls and not made again.
    EXPECT_NE(font.find("/Extra " + m[4].str() + " 0 R"), std::string::npos) << font;
    const std::string extra =
        RunTool("qpdf --show-object=" + m[4].str() + " " + Quote(pdf.string()), &status);
    EXPECT_NE(extra.find("/Back " + m[1].str() + " 0 R"), std::string::npos) << extra;
    // qpdf undoes the Flate filter here, so the exact comparison shows that the stream's data and
    // its dictionary were copied together.
    const std::string stream = RunTool("qpdf --show-object=" + m[2].str() +
                                           " --filtered-stream-data " + Quote(pdf.string()),
                                       &status);
    EXPECT_EQ(stream, "BT /F1 9 Tf (x) Tj ET");
    // Without a source there is nothing to copy from.
    TempDir none("copy-none");
    // A new script with neither GetInfo nor a document: the call raises error 9 and gives no
    // answer line.
    EXPECT_EQ(RunScript(none, "CopyReferencedObjects \"/B 5 0 R\"\n"),
              "Raised: 9 | Subscript out of range\n");
}
