/*
 * Runs the shell's file, name and text helpers and checks their results against fixed
 * expectations. The disk tests build a fresh folder tree, pass the helpers Windows-style path
 * texts under root and then inspect the same tree through native paths under dir, so path
 * translation is tested along with the operation. In the copy test the steps build on one another:
 * later copies and moves use folders left by earlier ones, so their order matters. The last test
 * needs no tree and runs free functions on literal inputs.
 */
#include "shell/file_utils.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

using vorn::platform::DateTime;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;
using namespace vorn::shell;
namespace fs = std::filesystem;

namespace {
struct FilesSite : ShellFixture {
    // Ends in a separator, so tests append names such as in\Doc.PDF directly.
    std::string root;
    FilesSite() {
        root = services->peRC();
        TestFolder::write(dir / "in" / "Doc.PDF", "pdf");
        TestFolder::write(dir / "in" / "doc.txt", "a;b\r\nc;d\r\n");
        TestFolder::write(dir / "in" / "sub" / "deep.txt", "deep");
        // An existing folder without content, needed for the case where a copied folder goes
        // inside its target.
        fs::create_directories(dir / "empty");
    }
    FileUtils& fu() { return services->fileUtils(); }
};
} // namespace

TEST(FileUtils, ExistenceAnswersTrueOrFalse) {
    FilesSite s;
    struct Case {
        std::string path;
        const char* file;
        const char* folder;
    } cases[] = {
        {s.root + "in\\Doc.PDF", "True", "False"},
        {s.root + "IN\\DOC.pdf", "True", "False"}, // letter case as on Windows
        {s.root + "in", "False", "True"},
        {s.root + "in\\", "False", "True"},
        {s.root + "in/sub/", "False", "True"},
        {s.root + "in\\*.pdf", "False", "False"}, // names are literal
        {s.root + "in\\nothing", "False", "False"},
        {"Q:\\in", "False", "False"},
        {"Q:", "False", "False"},
        {"", "False", "False"},
    };
    // Both questions are put to the same path, so a file must not pass as a folder or the reverse.
    for (const auto& c : cases) {
        EXPECT_EQ(s.fu().fileEXISTS(c.path), c.file) << c.path;
        EXPECT_EQ(s.fu().folderEXISTS(c.path), c.folder) << c.path;
    }
}

// The first flag is true for a move and false for a copy; the last asks for a message box on
// failure.
TEST(FileUtils, ShellCopyOfFilesAndFolders) {
    FilesSite s;
    auto& fu = s.fu();
    const auto t = DateTime::ymd(2024, 5, 6, 7, 8, 9);
    // A stamp well in the past, so a copy that took the current time would fail the comparison
    // below.
    ASSERT_TRUE(s.services->files().setModified(s.root + "in\\Doc.PDF", t));
    // A file to a new name, creating the folders on the way.
    ASSERT_TRUE(
        fu.shFileCOPY(s.root + "in\\Doc.PDF", s.root + "out\\a\\copy.pdf", false, true, true));
    EXPECT_EQ(TestFolder::read(s.dir / "out/a/copy.pdf"), "pdf");
    EXPECT_EQ(*s.services->files().modified(s.root + "out\\a\\copy.pdf"), t);
    // A file into an existing folder, overwriting silently.
    TestFolder::write(s.dir / "out/a/Doc.PDF", "old");
    ASSERT_TRUE(fu.shFileCOPY(s.root + "in\\Doc.PDF", s.root + "out\\a", false, true, true));
    EXPECT_EQ(TestFolder::read(s.dir / "out/a/Doc.PDF"), "pdf");
    // A folder to a missing target becomes the target ...
    ASSERT_TRUE(fu.shFileCOPY(s.root + "in", s.root + "job1", false, true, true));
    EXPECT_EQ(TestFolder::read(s.dir / "job1/sub/deep.txt"), "deep");
    // ... and to an existing folder goes inside it.
    ASSERT_TRUE(fu.shFileCOPY(s.root + "in", s.root + "empty", false, true, true));
    EXPECT_EQ(TestFolder::read(s.dir / "empty/in/sub/deep.txt"), "deep");
    // Several names separated by NULs go into the target folder.
    const std::string list = s.root + "in\\Doc.PDF" + std::string(1, '\0') + s.root +
                             "in\\doc.txt" + std::string(2, '\0');
    // The target may carry a trailing NUL too, which is not part of its name. The folder many does
    // not exist yet and is created to hold both files.
    ASSERT_TRUE(fu.shFileCOPY(list, s.root + "many" + std::string(1, '\0'), false, false, true));
    EXPECT_TRUE(fs::exists(s.dir / "many/Doc.PDF"));
    EXPECT_TRUE(fs::exists(s.dir / "many/doc.txt"));
    // A move leaves nothing behind.
    ASSERT_TRUE(fu.shFileCOPY(s.root + "job1", s.root + "moved", true, true, true));
    EXPECT_FALSE(fs::exists(s.dir / "job1"));
    EXPECT_EQ(TestFolder::read(s.dir / "moved/sub/deep.txt"), "deep");
    // doc.txt is in moved because the tree was copied from in to job1 and then moved here.
    ASSERT_TRUE(fu.shFileCOPY(s.root + "moved\\doc.txt", s.root + "empty", true, true, false));
    EXPECT_FALSE(fs::exists(s.dir / "moved/doc.txt"));
    EXPECT_TRUE(fs::exists(s.dir / "empty/doc.txt"));
    EXPECT_EQ(s.dialogs().entries().size(), 0u);
}

TEST(FileUtils, AFailedCopyShowsItsBoxWhenAsked) {
    FilesSite s;
    auto& fu = s.fu();
    // The last flag is false, so the failure is told by the return value alone.
    EXPECT_FALSE(fu.shFileCOPY(s.root + "in\\missing.pdf", s.root + "out", false, true, false));
    EXPECT_EQ(s.dialogs().entries().size(), 0u);
    // A folder cannot be copied into its own subtree; the last flag is true, so this failure
    // produces the one box checked below.
    EXPECT_FALSE(fu.shFileCOPY(s.root + "in", s.root + "in\\sub\\x", false, true, true));
    // Source and target differ in letter case alone and so name the same file, which is refused.
    EXPECT_FALSE(fu.shFileCOPY(s.root + "in\\doc.txt", s.root + "IN\\DOC.TXT", false, true, false));
    ASSERT_EQ(s.dialogs().entries().size(), 1u);
    const auto& box = s.dialogs().entries()[0].box;
    EXPECT_EQ(box.title, "Copia File (shFileCOPY)");
    EXPECT_EQ(box.icon, vorn::platform::Icon::Exclamation);
    // The box quotes both paths as the caller wrote them, not as native paths.
    EXPECT_EQ(box.text, "Impossibile completare la copia.\r\n\r\nOrigine: '" + s.root +
                            "in'\r\n\r\nDestinazione: '" + s.root +
                            "in\\sub\\x'\r\n\r\nOperazione annullata dal file system.\r\n"
                            "Riprovare in un altro momento.");
}

TEST(FileUtils, FileFreeLeavesTheFileAsItIs) {
    FilesSite s;
    EXPECT_TRUE(s.fu().fileFREE(s.root + "in\\doc.txt"));
    EXPECT_EQ(TestFolder::read(s.dir / "in/doc.txt"), "a;b\r\nc;d\r\n");
    // A file that does not exist counts as free, and asking must not create it.
    EXPECT_TRUE(s.fu().fileFREE(s.root + "in\\absent.pdf"));
    EXPECT_FALSE(fs::exists(s.dir / "in/absent.pdf"));
}

TEST(FileUtils, ReplaceAndLineCounts) {
    FilesSite s;
    // The source takes the place of the target and is gone afterwards, as a move would leave it.
    s.fu().copyREPLACE(s.root + "in\\doc.txt", s.root + "in\\Doc.PDF", true);
    EXPECT_EQ(TestFolder::read(s.dir / "in/Doc.PDF"), "a;b\r\nc;d\r\n");
    EXPECT_FALSE(fs::exists(s.dir / "in/doc.txt"));
    // An empty source must leave the target alone: the counts below still find its two lines.
    s.fu().copyREPLACE("", s.root + "in\\Doc.PDF", true);
    // The text ends in a line break, which does not start a third line.
    EXPECT_EQ(s.fu().fileLINES(s.root + "in\\Doc.PDF"), 2);
    EXPECT_EQ(s.fu().fileLINES2(s.root + "in\\Doc.PDF"), 2);
    EXPECT_EQ(s.fu().fileLINES(s.root + "in\\none.txt"), 0);
    EXPECT_FALSE(fs::exists(s.dir / "in/none.txt"));
}

TEST(FileUtils, NameAndTextHelpers) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
    } cases[] = {
        {"X:\\a\\b\\c.txt", "c.txt", "X:\\a\\b"},  {"c.txt", "c.txt", "c.txt"},  {"", "", ""},
        {"/opt/vorn/x.log", "x.log", "/opt/vorn"}, {"X:\\dir\\", "", "X:\\dir"},
    };
    // The split is at the last slash of either kind. Without one, both functions return the whole
    // text, so c.txt is its own folder.
    for (const auto& c : cases) {
        EXPECT_EQ(fileNAME(c.path), c.name) << c.path;
        EXPECT_EQ(filePATH(c.path), c.folder) << c.path;
    }
    struct Month {
        const char* in;
        const char* out;
    } months[] = {
        {"12 Oct 2024 10:11", "12-10-2024 10:11"},
        {"1 Jan 2025", "1-01-2025"},
        {"Dec 2025", "Dec 2025"},
        {"5 Dec", "5 Dec"},
        {"3 May 2025 / 4 Sep 2025", "3-05-2025 / 4-09-2025"},
        {"9 Sept 2025", "9 Sept 2025"},
    };
    for (const auto& m : months) {
        // monthNUM changes its argument as well as returning the result, so it needs a writable
        // copy and both are compared.
        std::string t = m.in;
        EXPECT_EQ(monthNUM(t), m.out);
        EXPECT_EQ(t, m.out);
    }
    EXPECT_EQ(unixToDATE(0), DateTime::ymd(1970, 1, 1));
    EXPECT_EQ(unixToDATE(86400), DateTime::ymd(1970, 1, 2));
    // 20185 days of 86400 seconds leave 7503 seconds, which is 02:05:03, so no time zone shift is
    // applied.
    EXPECT_EQ(unixToDATE(1743991503), DateTime::ymd(2025, 4, 7, 2, 5, 3));
    EXPECT_EQ(dateToUNIX(DateTime::ymd(2025, 4, 7, 2, 5, 3)), 1743991503);
    EXPECT_EQ(nullSTR(std::nullopt, true), "");
    // Upper-casing must cover accented letters in the single-byte text: E9 becomes C9.
    EXPECT_EQ(nullSTR(std::string("perch\xE9"), true), "PERCH\xC9");
    // The opening part is matched in lower case, yet the doubled closing brace is shortened for
    // the upper-case word too.
    EXPECT_EQ(guidCLEAN("{GUID {a}}"), "{GUID {a}");
    EXPECT_EQ(guidCLEAN("x{guid {b}}"), "x{b}");
    EXPECT_EQ(guidCLEAN("{a}}"), "{a}}");
    EXPECT_EQ(dotSTRIP("1.234.567"), "1234567");
    // Dots group thousands and the comma marks decimals, so 1.234,5 is 1234.5.
    EXPECT_EQ(dotVALUE("1.234,5"), 1234.5);
    EXPECT_EQ(dotVALUE(""), 0.0);
    EXPECT_EQ(keyDECIMAL('7'), '7');
    // A typed dot (46) becomes a comma (44); backspace (8) passes, and a refused key gives 0.
    EXPECT_EQ(keyDECIMAL(46), 44);
    EXPECT_EQ(keyDECIMAL(8), 8);
    EXPECT_EQ(keyDECIMAL('-'), 0);
    EXPECT_EQ(keySIGNED('-'), '-');
    EXPECT_EQ(keySIGNED('a'), 0);
    EXPECT_EQ(thousandsDOT("1234567"), "1.234.567");
    EXPECT_EQ(thousandsDOT("123"), "123");
    // The sign is not counted as a digit when grouping.
    EXPECT_EQ(thousandsDOT("-1234"), "-1.234");
    EXPECT_TRUE(isTrue("True"));
    EXPECT_FALSE(isTrue("False"));
}
