// Page counts: the engine's reader first, the outside tool (qpdf through the settings' argument
// vector) when the reader answers 0, and the page key of a document row.

#include "print/page_count.h"
#include "support/daily_log.h"

#include "pdf/vbpdf.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace vorn;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

void makePdf(const fs::path& file, int pages) {
    pdf::vbPDF doc;
    doc.BeginDoc(file.string());
    for (int p = 1; p <= pages; ++p) {
        doc.BeginPage();
        doc.SetFont("Arial", 12);
        doc.DrawText(20, 30, "pagina " + std::to_string(p));
        doc.EndPage();
    }
    doc.EndDoc();
}

class PageCount : public ::testing::Test {
protected:
    ShellFixture fx;
    shell::ToolSettings tools = shell::Settings().tools;
    fs::path docs = fx.dir / "docs";

    void SetUp() override {
        fs::create_directories(docs);
        fx.services->paths().bindFixedDrive('X', docs);
    }
    std::vector<std::string> log() { return vorn::test::logRows(fx.services->window().no_lstLOG); }
    int count(const std::string& path) { return print::pdf_getPAGES(*fx.services, tools, path); }
};

TEST_F(PageCount, TheEngineCountsOurOwnFiles) {
    makePdf(docs / "one.pdf", 1);
    makePdf(docs / "seven.pdf", 7);
    EXPECT_EQ(count("X:\\one.pdf"), 1);
    EXPECT_EQ(count("x:\\SEVEN.PDF"), 7); // names as Windows finds them
    EXPECT_TRUE(log().empty());
}

TEST_F(PageCount, AMissingFileIsLoggedAndCountsZero) {
    EXPECT_EQ(count("X:\\missing.pdf"), 0);
    EXPECT_EQ(count("Q:\\unmapped.pdf"), 0);
    EXPECT_EQ(log(),
              (std::vector<std::string>{"    pdf_getPAGESFILE NOT FOUND [fSRC]X:\\missing.pdf",
                                        "    pdf_getPAGESFILE NOT FOUND [fSRC]Q:\\unmapped.pdf"}));
    // A folder of that name is nothing either reader can count.
    fs::create_directories(docs / "folder.pdf");
    EXPECT_EQ(count("X:\\folder.pdf"), 0);
}

TEST_F(PageCount, FilesTheReaderRefusesAreCountedByTheTool) {
    makePdf(docs / "plain.pdf", 5);
    // Encrypted with an empty user password: the reader answers 0, qpdf opens it.
    ASSERT_EQ(std::system(("qpdf --encrypt \"\" owner 256 -- '" + (docs / "plain.pdf").string() +
                           "' '" + (docs / "locked.pdf").string() + "'")
                              .c_str()),
              0);
    EXPECT_EQ(count("X:\\locked.pdf"), 5);
    // A damaged cross-reference offset: the reader reports it through the shell and answers 0;
    // qpdf repairs the file and counts it, its warnings kept out of the output.
    std::string bytes = TestFolder::read(docs / "plain.pdf");
    // An offset that points at the header, which is neither a table nor a stream.
    bytes = bytes.substr(0, bytes.rfind("startxref")) + "startxref\n0\n%%EOF\n";
    TestFolder::write(docs / "damaged.pdf", bytes);
    EXPECT_EQ(count("X:\\damaged.pdf"), 5);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("vbPDF|zzPrsReadXREFParsing XRef error: ", 0), 0u) << log()[0];
    EXPECT_EQ(fx.dialogs().statusText(1), "Parsing XRef error");
    // Neither can read a cut file.
    TestFolder::write(docs / "cut.pdf", bytes.substr(0, 300));
    EXPECT_EQ(count("X:\\cut.pdf"), 0);
}

// A page tree the engine cannot prove whole makes it answer 0: the default tool counts the
// pages it walks, and where its count differs from the pages the engine's walk found, one
// warning names the file and both counts, once however often the file is counted. A /Count
// that lies is not the tool's answer: the letter is counted with the pages it has.
TEST_F(PageCount, DamagedPageTreesAreCountedByTheTool) {
    const fs::path fixtures = fs::path(VORN_SOURCE_DIR) / "tests/pdf/fixtures/reader";
    struct Case {
        const char* name;
        int pages;
        const char* warning; // nullptr: the tool agrees with the walk
    } cases[] = {
        {"bad_tree_broken_kid.pdf", 3, "lettore PDF 2, programma esterno 3"},
        {"bad_tree_nested.pdf", 2, "lettore PDF 1, programma esterno 2"},
        // Walks stopped by an error: a damaged object stream holding pages or their node, a
        // damaged hexadecimal /Type; and a /Type name written with an escape.
        {"bad_count_objstm_pages.pdf", 3, "lettore PDF 1, programma esterno 3"},
        {"bad_count_objstm_node.pdf", 3, "lettore PDF 1, programma esterno 3"},
        {"bad_count_hex_type.pdf", 3, "lettore PDF 1, programma esterno 3"},
        {"bad_count_name_type.pdf", 3, "lettore PDF 2, programma esterno 3"},
        // The root's /Count says 8, 2, or nothing a number: three pages, as both walks find.
        {"bad_tree_count_high.pdf", 3, nullptr},
        {"bad_tree_count_low.pdf", 3, nullptr},
        {"bad_tree_count_string.pdf", 3, nullptr},
        // A page listed twice: qpdf lists it twice.
        {"bad_tree_kid_twice.pdf", 4, "lettore PDF 3, programma esterno 4"},
        // The node's offset swapped with a page's: the engine finds no pages to compare.
        {"bad_tree_swapped_table.pdf", 3, nullptr},
    };
    std::vector<std::string> warnings;
    for (const Case& c : cases) {
        fs::copy_file(fixtures / c.name, docs / c.name);
        const std::string path = std::string("X:\\") + c.name;
        EXPECT_EQ(count(path), c.pages) << c.name;
        EXPECT_EQ(count(path), c.pages) << c.name;
        if (c.warning)
            warnings.push_back(
                std::string("ATTENZIONE ******************** pdf_getPAGES: PAGINE DISCORDI [X:\\") +
                c.name + "] " + c.warning);
    }
    EXPECT_EQ(log(), warnings);
    // The same files through a tool that prints the root's /Count: the lie is its answer,
    // and the warning tells it.
    tools.cmdPAGINE = "qpdf --no-warn --show-npages {pdf}";
    EXPECT_EQ(count("X:\\bad_tree_count_high.pdf"), 8);
    ASSERT_EQ(log().size(), warnings.size() + 1);
    EXPECT_EQ(log().back(), "ATTENZIONE ******************** pdf_getPAGES: PAGINE DISCORDI "
                            "[X:\\bad_tree_count_high.pdf] lettore PDF 3, programma esterno 8");
}

// A number out of the reader's range is a damaged file: the engine answers 0 and the tool is
// asked (here a tool that counts 1 for every file).
TEST_F(PageCount, NumbersOutOfTheReadersRangeAreCountedByTheTool) {
    const fs::path fixtures = fs::path(VORN_SOURCE_DIR) / "tests/pdf/fixtures/reader";
    tools.cmdPAGINE = "printf 1";
    int files = 0;
    for (const auto& e : fs::directory_iterator(fixtures)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("bad_range_", 0) != 0 || name == "bad_range_mediabox.pdf")
            continue;
        fs::copy_file(e.path(), docs / name);
        EXPECT_EQ(count("X:\\" + name), 1) << name;
        ++files;
    }
    EXPECT_EQ(files, 11);
}

// The tool's output is a count on its first line, or a listing of the pages, one "page N:"
// line each, counted only when every line is of the listing and it ends with its line feed.
TEST_F(PageCount, TheToolsOutputIsACountOrAWholeListing) {
    makePdf(docs / "a.pdf", 2);
    struct Case {
        const char* argv;
        int pages;
    };
    const Case cases[] = {
        {"qpdf --no-warn --show-npages {pdf}", 2},
        {"qpdf --no-warn --show-pages {pdf}", 2},
        {"printf \"  7 \\r\\nrest\\n\"", 7},   // blanks and the CR around it do not count
        {"printf \"9\"", 9},                   // no line feed at all
        {"echo pages: {pdf}", 0},              // a message instead of a number
        {"printf \"\\n12\\n\"", 0},            // an empty first line
        {"true {pdf}", 0},                     // no output
        {"/nonexistent/pagecounter {pdf}", 0}, // no tool
        {"", 0},
        // Listings: detail lines indented, CR LF line ends.
        {"printf \"page 1: 3 0 R\\n  content:\\n    4 0 R\\npage 2: 5 0 R\\n\"", 2},
        {"printf \"page 1: 3 0 R\\r\\npage 2: 5 0 R\\r\\npage 3: 7 0 R\\r\\n\"", 3},
        {"printf \"page 1: 3 0 R\\npage 3: 5 0 R\\n\"", 0}, // a page missing from the numbers
        {"printf \"page 2: 3 0 R\\n\"", 0},                 // not from page 1
        {"printf \"page 1: 3 0 R\\npage 1: 3 0 R\\n\"", 0}, // a number twice
        {"printf \"page 1: 3 0 R\\npage 2: 5 0 R\"", 0},    // cut before its line feed
        {"printf \"page 1: 3 0 R\\nqpdf: damaged file\\n\"", 0},
        {"printf \"WARNING: repaired\\npage 1: 3 0 R\\n\"", 0},
        {"printf \"page 1: 3 0 R\\n\\npage 2: 5 0 R\\n\"", 0}, // an empty line
        {"printf \"page 1 3 0 R\\n\"", 0},                     // no colon
        {"printf \"page x: 3 0 R\\n\"", 0},
        // A listing cut short by a signal: the tool did not end by itself.
        {"sh -c \"printf 'page 1: 3 0 R\\n'; kill -9 $$\"", 0},
    };
    for (const Case& c : cases) {
        tools.cmdPAGINE = c.argv;
        EXPECT_EQ(print::pdf_getPAGES_CPDF(*fx.services, tools, "X:\\a.pdf"), c.pages) << c.argv;
    }
    // The file's path is one argument of its own, whatever it holds (the default tool).
    makePdf(docs / "a b;$(x).pdf", 3);
    tools.cmdPAGINE = shell::Settings().tools.cmdPAGINE;
    EXPECT_EQ(print::pdf_getPAGES_CPDF(*fx.services, tools, "X:\\a b;$(x).pdf"), 3);
    EXPECT_EQ(print::pdf_getPAGES_CPDF(*fx.services, tools, "X:\\none.pdf"), 0);
    EXPECT_TRUE(log().empty());
}

TEST_F(PageCount, AToolThatHangsIsStoppedAtItsTimeLimit) {
    makePdf(docs / "a.pdf", 2);
    tools.cmdPAGINE = "sleep 300";
    tools.cmdTIMEOUT = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(print::pdf_getPAGES_CPDF(*fx.services, tools, "X:\\a.pdf"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
}

TEST(PageKey, LastTwoCharactersOfTheBasinKeyAndTheCount) {
    struct Case {
        const char* basin;
        const char* pages;
        const char* key;
    };
    const Case cases[] = {
        {"EU|0164", "3", "64|0003"},      {"CP|0001", "16", "01|0016"},
        {"AM|0042", "12345", "42|12345"}, {"EU|0164", "0", "64|0000"},
        {"EU|0164", "abc", "64|0000"},    {"E", "7", "E|0007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(print::pagineORDINA(c.basin, c.pages), c.key) << c.basin << " " << c.pages;
}

} // namespace
