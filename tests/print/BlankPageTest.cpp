// The blank page of duplex printing (built beside the file, swapped in only when whole), the
// one door for sources the engine cannot read, and the colour flag.

#include "print/blank_page.h"
#include "print/page_copy.h"
#include "print/source_door.h"

#include "print_fixture.h"

#include <algorithm>
#include <string_view>

using namespace vorn;
using vorn::test::PrintRig;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

class BlankPage : public ::testing::Test, public PrintRig {
protected:
    bool addBlank(const std::string& name) { return print::pdf_addBLANK(ctx, "X:\\" + name); }
    std::string sha(const fs::path& f) {
        return run("sha256sum " + vorn::test::quote(f.string())).substr(0, 64);
    }
    void encrypt(const fs::path& from, const fs::path& to) {
        int st = 0;
        run("qpdf --encrypt \"\" owner 256 -- " + vorn::test::quote(from.string()) + " " +
                vorn::test::quote(to.string()),
            &st);
        ASSERT_EQ(st, 0);
    }
};

TEST_F(BlankPage, OnePageOfTheLastPagesSizeIsAppended) {
    makePdf(docs / "doc.pdf", {{}, {}, {419.53f, 595.28f}}); // the third page A5
    ASSERT_TRUE(addBlank("doc.pdf"));
    EXPECT_EQ(pageSizes(docs / "doc.pdf"),
              (std::vector<std::string>{"595.3 x 841.9", "595.3 x 841.9", "419.5 x 595.3",
                                        "419.5 x 595.3"}));
    EXPECT_NE(pageText(docs / "doc.pdf", 3).find("pagina 3"), std::string::npos);
    EXPECT_EQ(pageText(docs / "doc.pdf", 4), "\f");
    EXPECT_TRUE(qpdfCheck(docs / "doc.pdf"));
    EXPECT_EQ(log(), (std::vector<std::string>{"    pdf_addBLANKAVVIO", "    pdf_addBLANKFINE"}));
    // Copy after copy, no page shrinks (sizes are cut to a millimetre with a tolerance).
    ASSERT_TRUE(addBlank("doc.pdf"));
    ASSERT_TRUE(addBlank("DOC.PDF"));
    EXPECT_EQ(pageSizes(docs / "doc.pdf")[0], "595.3 x 841.9");
    EXPECT_EQ(pageSizes(docs / "doc.pdf")[5], "419.5 x 595.3");
    EXPECT_EQ(pageCount(docs / "doc.pdf"), 6);
    for (const auto& e : fs::directory_iterator(docs))
        EXPECT_NE(e.path().extension(), ".part");
}

TEST_F(BlankPage, PagesOfWholeMillimetresKeepTheirSizeCopyAfterCopy) {
    // A4 and a DL envelope (110 x 220 mm): the envelope's 11 cm read back as 10.99999 in the
    // engine's single precision and lost a millimetre at every copy.
    makePdf(docs / "doc.pdf", {{595.2756f, 841.8898f}, {311.811f, 623.622f}});
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(addBlank("doc.pdf"));
    const auto sizes = pageSizes(docs / "doc.pdf");
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes[0], "595.3 x 841.9");
    EXPECT_EQ(sizes[1], "311.8 x 623.6");
    EXPECT_EQ(sizes[4], "311.8 x 623.6");
}

TEST_F(BlankPage, ARotatedPageComesOutUpright) {
    makePdf(docs / "rot.pdf", {{595.28f, 841.89f, 90}});
    fs::copy_file(docs / "rot.pdf", docs / "orig.pdf");
    ASSERT_TRUE(addBlank("rot.pdf"));
    EXPECT_EQ(pageSizes(docs / "rot.pdf"),
              (std::vector<std::string>{"841.9 x 595.3", "841.9 x 595.3"}));
    const std::string a =
        run("pdftoppm -r 30 -gray -f 1 -l 1 " + vorn::test::quote((docs / "orig.pdf").string()));
    const std::string b =
        run("pdftoppm -r 30 -gray -f 1 -l 1 " + vorn::test::quote((docs / "rot.pdf").string()));
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing +=
            std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])) > 64;
    EXPECT_LT(differing, 200);
}

TEST_F(BlankPage, AFileThatCannotBeReadStaysByteForByte) {
    TestFolder::write(docs / "junk.pdf", "%PDF-1.4\nthis is not a PDF file at all\n%%EOF\n");
    const std::string before = sha(docs / "junk.pdf");
    EXPECT_FALSE(addBlank("junk.pdf"));
    EXPECT_EQ(sha(docs / "junk.pdf"), before);
    // The reader's own report of the damaged file, then why nothing was added.
    const auto lines = log();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "    pdf_addBLANKAVVIO");
    EXPECT_EQ(lines[1].rfind("vbPDF|zzPrsReadXREFParsing XRef error", 0), 0u);
    EXPECT_EQ(lines[2], "ATTENZIONE ******************** pdf_addBLANK: pagina bianca non "
                        "aggiunta, file non leggibile [X:\\junk.pdf]");
    EXPECT_EQ(lines[3], "    pdf_addBLANKFINE");
    EXPECT_FALSE(addBlank("none.pdf"));
    EXPECT_EQ(log().back(), "    pdf_addBLANKFILE NOT FOUND [fDST]X:\\none.pdf");
    // No repaired copy is left in the scratch folder.
    EXPECT_TRUE(fs::is_empty(fx.dir / "temp"));
}

TEST_F(BlankPage, AnEncryptedFileIsReadThroughTheRepairDoor) {
    makePdf(docs / "plain.pdf", 5);
    encrypt(docs / "plain.pdf", docs / "locked.pdf");
    ASSERT_TRUE(addBlank("locked.pdf"));
    EXPECT_EQ(pageCount(docs / "locked.pdf"), 6);
    EXPECT_NE(pageText(docs / "locked.pdf", 5).find("pagina 5"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(fx.dir / "temp"));
    // 300 bytes of junk after the end of the file: read through the door, its pages render
    // like the source's.
    TestFolder::write(docs / "tail.pdf",
                      TestFolder::read(docs / "plain.pdf") + std::string(300, 'x'));
    ASSERT_TRUE(addBlank("tail.pdf"));
    EXPECT_EQ(pageCount(docs / "tail.pdf"), 6);
    for (int p : {1, 5})
        EXPECT_EQ(run("pdftoppm -r 20 -gray -f " + std::to_string(p) + " -l " + std::to_string(p) +
                      " " + vorn::test::quote((docs / "plain.pdf").string()) + " | md5sum"),
                  run("pdftoppm -r 20 -gray -f " + std::to_string(p) + " -l " + std::to_string(p) +
                      " " + vorn::test::quote((docs / "tail.pdf").string()) + " | md5sum"))
            << p;
}

TEST_F(BlankPage, TheDoorTriesTheSecondToolAndRefusesWhatNeitherReads) {
    makePdf(docs / "plain.pdf", 3);
    encrypt(docs / "plain.pdf", docs / "locked.pdf");
    struct Case {
        const char* first;
        const char* second;
        print::SourcePdf::State state;
    };
    const Case cases[] = {
        {"qpdf --decrypt {in} {out}", "false", print::SourcePdf::State::Repaired},
        // The first tool fails (or leaves nothing): Ghostscript rebuilds the file.
        {"false {in} {out}", "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o {out} {in}",
         print::SourcePdf::State::Repaired},
        {"true", "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o {out} {in}",
         print::SourcePdf::State::Repaired},
        // A tool that runs past the time limit is stopped and counts as failed.
        {"sleep 5", "false", print::SourcePdf::State::Unreadable},
        {"", "", print::SourcePdf::State::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // A short limit only where it is the point: Ghostscript on a loaded machine may take
        // more than a second.
        settings.tools.cmdTIMEOUT = std::string_view(c.first).starts_with("sleep") ? 1 : 60;
        settings.tools.cmdRIPARA = c.first;
        settings.tools.cmdRIPARA2 = c.second;
        print::SourcePdf src(ctx, "X:\\locked.pdf");
        EXPECT_EQ(src.state(), c.state);
        EXPECT_EQ(src.pages(), c.state == print::SourcePdf::State::Repaired ? 3 : 0);
    }
    print::SourcePdf plain(ctx, "X:\\plain.pdf");
    EXPECT_EQ(plain.state(), print::SourcePdf::State::Readable);
    EXPECT_EQ(plain.enginePath(), (docs / "plain.pdf").string());
    print::SourcePdf missing(ctx, "X:\\none.pdf");
    EXPECT_EQ(missing.state(), print::SourcePdf::State::Missing);

    // A refusal is logged and mailed once per file as it stands.
    TestFolder::write(docs / "junk.pdf", "junk");
    settings.tools = shell::Settings().tools;
    for (int k = 0; k < 2; ++k) {
        print::SourcePdf junk(ctx, "X:\\junk.pdf");
        EXPECT_FALSE(junk.readable());
        junk.refuse("pdfSTAMPA_FP");
    }
    EXPECT_EQ(host.mails().size(), 1u);
    EXPECT_EQ(host.mails()[0].rfind("PDF NON LEGGIBILE | ", 0), 0u);
    const auto lines = log();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "ATTENZIONE ******************** pdfSTAMPA_FP: PDF non leggibile, "
                         "documento non stampato [X:\\junk.pdf]"),
              1);
}

TEST_F(BlankPage, TheColourFlagIsField25OfTheSecondLine) {
    auto meta = [&](const std::string& field25) {
        std::string line;
        for (int i = 0; i < 30; ++i)
            line += (i ? ";" : "") + (i == 25 ? field25 : "x");
        return "header\r\n" + line + "\r\n";
    };
    struct Case {
        std::string txt;
        bool colour;
    };
    const Case cases[] = {
        {meta("1"), true},        {meta("0"), false},
        {meta("1 "), false},      {"header\r\na;b;c\r\n", false},
        {"only one line", false}, {"", false},
    };
    for (const Case& c : cases) {
        TestFolder::write(docs / "doc.txt", c.txt);
        EXPECT_EQ(print::stampaCOLORE(ctx, "X:\\doc.pdf"), c.colour) << c.txt;
    }
    fs::remove(docs / "doc.txt");
    EXPECT_FALSE(print::stampaCOLORE(ctx, "X:\\doc.pdf"));

    // Read as the intake reads it: within its limit (metaMAXKB), and a link is not followed.
    TestFolder::write(docs / "doc.txt", meta("1") + std::string(1500, ' '));
    settings.general.metaMAXKB = 1;
    EXPECT_FALSE(print::stampaCOLORE(ctx, "X:\\doc.pdf"));
    settings.general.metaMAXKB = 2;
    EXPECT_TRUE(print::stampaCOLORE(ctx, "X:\\doc.pdf"));
    fs::rename(docs / "doc.txt", docs / "colour.txt");
    fs::create_symlink(docs / "colour.txt", docs / "doc.txt");
    EXPECT_FALSE(print::stampaCOLORE(ctx, "X:\\doc.pdf"));
}

} // namespace

// The door reads the file it opened and checked: the tools it runs are handed that open file,
// so a name swapped for a link to another file while they run (here by the repair tool itself,
// the worst moment) is not what they read, and the engine reads the file it was given.
TEST_F(BlankPage, TheDoorReadsTheFileItCheckedNotTheNameSwappedMeanwhile) {
    makePdf(docs / "plain.pdf", 4);
    encrypt(docs / "plain.pdf", docs / "locked.pdf");
    const fs::path elsewhere = fx.dir / "elsewhere";
    fs::create_directories(elsewhere);
    {
        pdf::vbPDF doc; // as many pages, another text
        doc.BeginDoc((elsewhere / "other.pdf").string());
        for (int p = 1; p <= 4; ++p) {
            doc.BeginPage();
            doc.SetFont("Arial", 12);
            doc.DrawText(20, 30, "ESTERNO " + std::to_string(p));
            doc.EndPage();
        }
        doc.EndDoc();
    }
    const std::string locked = (docs / "locked.pdf").string();
    const fs::path script = fx.dir / "swap.sh";
    TestFolder::write(script, "mv '" + locked + "' '" + locked + ".real'\nln -s '" +
                                  (elsewhere / "other.pdf").string() + "' '" + locked +
                                  "'\nqpdf --decrypt \"$1\" \"$2\"\nrc=$?\nrm '" + locked +
                                  "'\nmv '" + locked + ".real' '" + locked + "'\nexit $rc\n");
    settings.tools.cmdRIPARA = "/bin/sh " + script.string() + " {in} {out}";
    settings.tools.cmdRIPARA2 = "false";
    {
        print::SourcePdf src(ctx, "X:\\locked.pdf");
        ASSERT_EQ(src.state(), print::SourcePdf::State::Repaired);
        EXPECT_EQ(src.pages(), 4);
        const std::string text = run("pdftotext " + vorn::test::quote(src.enginePath()) + " -");
        EXPECT_NE(text.find("pagina 4"), std::string::npos) << text;
        EXPECT_EQ(text.find("ESTERNO"), std::string::npos) << text;
    }
    // A link at the name is not opened at all.
    fs::rename(docs / "locked.pdf", docs / "kept.pdf");
    fs::create_symlink(elsewhere / "other.pdf", docs / "locked.pdf");
    print::SourcePdf linked(ctx, "X:\\locked.pdf");
    EXPECT_EQ(linked.state(), print::SourcePdf::State::Missing);
    // A readable file swapped after the door read it: the engine imports the pages read.
    print::SourcePdf plain(ctx, "X:\\plain.pdf");
    ASSERT_EQ(plain.state(), print::SourcePdf::State::Readable);
    fs::rename(docs / "plain.pdf", docs / "plain.kept");
    fs::create_symlink(elsewhere / "other.pdf", docs / "plain.pdf");
    {
        auto pdf = ctx.newEngine();
        pdf->BeginDoc((fx.dir / "copy.pdf").string());
        plain.offer(*pdf);
        ASSERT_TRUE(print::copyPage(*pdf, plain.enginePath(), 2, print::PaperRule::OwnSize));
        pdf->EndPage();
        pdf->EndDoc();
    }
    const std::string copied =
        run("pdftotext " + vorn::test::quote((fx.dir / "copy.pdf").string()) + " -");
    EXPECT_NE(copied.find("pagina 2"), std::string::npos) << copied;
    EXPECT_EQ(copied.find("ESTERNO"), std::string::npos) << copied;
}
