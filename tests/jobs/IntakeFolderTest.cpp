// The intake folder as one scan reads it (names by their endings, letter case, links and
// folders, names in the code page) and the rescan's order when the waiting PDFs change.

#include "intake_fixture.h"

#include "jobs/intake_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

using namespace vorn;
using namespace vorn::jobs;
using vorn::test::IntakeRig;
using vorn::test::makePdf;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> names(const IntakeFolder& f, const std::vector<IntakeFolder::Index>& ids) {
    std::vector<std::string> out;
    for (const auto i : ids)
        out.emplace_back(f.name(i));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(IntakeFolder, NamesByTheirEndingsFilesOnlyInTheCodePage) {
    TestFolder dir;
    for (const char* n :
         {"a.pdf", "B.PDF", "a.txt", "A.TXT", "c.Txt", "k.001", "x.002", "pdf", "readme.pdf.bak"})
        TestFolder::write(dir / n, "x");
    TestFolder::write(dir / "caff\xC3\xA8.pdf", "x"); // UTF-8 on disk
    fs::create_directories(dir / "folder.pdf");
    fs::create_directories(dir / "folder.001");
    fs::create_symlink(dir / "a.pdf", dir / "link.pdf");
    fs::create_symlink(dir / "gone", dir / "dangling.pdf");
    fs::create_symlink(dir / "folder.pdf", dir / "linked folder.txt");
    fs::create_symlink(dir / "k.001", dir / "linked.001");
    ASSERT_EQ(::mkfifo((dir / "fifo.001").c_str(), 0600), 0);

    IntakeFolder f;
    f.read(dir.path());
    std::vector<std::string> pdfs;
    for (const auto i : f.pdfs())
        if (f.stamp(i))
            pdfs.emplace_back(f.name(i));
    std::sort(pdfs.begin(), pdfs.end());
    EXPECT_EQ(pdfs, (std::vector<std::string>{"B.PDF", "a.pdf", "caff\xE8.pdf", "link.pdf"}));
    EXPECT_EQ(names(f, f.metas()), (std::vector<std::string>{"A.TXT", "a.txt", "c.Txt"}));
    const auto a = f.stamp(f.pdfs().front());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size, 1u);
    EXPECT_FALSE(a->folder);

    // Exact name first; otherwise the first of the names equal but for letter case.
    ASSERT_TRUE(f.meta("A.TXT"));
    EXPECT_EQ(f.name(*f.meta("A.TXT")), "A.TXT");
    EXPECT_EQ(f.name(*f.meta("a.txt")), "a.txt");
    EXPECT_EQ(f.name(*f.meta("A.txt")), "A.TXT");
    EXPECT_EQ(f.name(*f.meta("C.TXT")), "c.Txt");
    EXPECT_FALSE(f.meta("d.txt"));
    EXPECT_FALSE(f.meta("linked folder.txt"));

    EXPECT_TRUE(f.hasPdfStem("A"));
    EXPECT_TRUE(f.hasPdfStem("CAFF\xC8"));
    EXPECT_FALSE(f.hasPdfStem("dangling"));
    EXPECT_FALSE(f.hasPdfStem("folder"));

    // A receipt is a regular file, exactly or in another letter case; anything else at its
    // name is told as what it is, a link not followed.
    using vorn::platform::Refusal;
    EXPECT_EQ(f.receipt("K.001"), Refusal::None);
    EXPECT_EQ(f.receipt("K.001", IntakeFolder::Match::Exact), Refusal::Missing);
    EXPECT_EQ(f.receipt("k.001", IntakeFolder::Match::Exact), Refusal::None);
    EXPECT_EQ(f.receipt("folder.001"), Refusal::Folder);
    EXPECT_EQ(f.receipt("FOLDER.001"), Refusal::Folder);
    EXPECT_EQ(f.receipt("linked.001"), Refusal::Link);
    EXPECT_EQ(f.receipt("fifo.001"), Refusal::Fifo);
    EXPECT_EQ(f.receipt("m.001"), Refusal::Missing);
    // A receipt made after the reading is found by the file system.
    TestFolder::write(dir / "m.001", "x");
    EXPECT_EQ(f.receipt("m.001"), Refusal::None);

    // A second reading forgets the first.
    fs::remove(dir / "a.pdf");
    f.read(dir.path());
    EXPECT_EQ(names(f, f.pdfs()), (std::vector<std::string>{"B.PDF", "caff\xE8.pdf"}));
    EXPECT_FALSE(f.hasPdfStem("a"));
    EXPECT_EQ(f.receipt("k.002"), vorn::platform::Refusal::Missing);
}

TEST(IntakeFolder, AnUnreadableFolderListsNothing) {
    IntakeFolder f;
    f.read("/nonexistent/vorn-intake");
    EXPECT_TRUE(f.pdfs().empty());
    EXPECT_TRUE(f.metas().empty());
    EXPECT_FALSE(f.meta("a.txt"));
    EXPECT_FALSE(f.hasPdfStem("a"));
}

// A rescan lists the PDFs of the folder as it is now, in name order, whether the same PDFs
// are there, one more, one fewer or another of the same number.
TEST(IntakeRescan, TheOrderFollowsTheFolder) {
    IntakeRig rig;
    const auto doc = [](const std::string& id) { return IntakeRig::docName(id, "JA", "JO"); };
    const auto receipt = [&](const std::string& id) {
        IntakeRig::write(rig.inIntake(doc(id) + ".001"),
                         "07-04-2025 09:05:03\r\n1\r\nPRESO IN CARICO\r\n");
    };
    for (const char* id : {"b", "d"}) {
        rig.writePair(doc(id), IntakeRig::fields(30));
        receipt(id);
    }
    rig.start();
    const auto listed = [&] {
        rig.intake->leggiFILES_LOC();
        std::vector<std::string> out;
        for (const auto& r : rig.lvwFILE().rows())
            out.push_back(r.cell(0) + " " + r.cell(1).substr(0, 1) + " " + r.toolTip);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(listed(), (V{"0001 b 0", "0002 d 1"}));
    EXPECT_EQ(listed(), (V{"0001 b 0", "0002 d 1"}));
    rig.writePair(doc("C"), IntakeRig::fields(30));
    receipt("C");
    EXPECT_EQ(listed(), (V{"0001 b 0", "0002 C 1", "0003 d 2"}));
    fs::remove(rig.inIntake(doc("d") + ".pdf"));
    EXPECT_EQ(listed(), (V{"0001 b 0", "0002 C 1"}));
    fs::remove(rig.inIntake(doc("b") + ".pdf"));
    rig.writePair(doc("a"), IntakeRig::fields(30));
    receipt("a");
    EXPECT_EQ(listed(), (V{"0001 a 0", "0002 C 1"}));
}
