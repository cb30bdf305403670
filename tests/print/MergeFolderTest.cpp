// The merge-folder tool: marks, counters and fillers over files of 3, 2 and 1 pages, a
// landscape page set upright, the target left out of its own folder, and the panel's rules.

#include "print/merge_folder.h"
#include "support/daily_log.h"
#include "support/null_print_host.h"

#include "pdf/vbpdf.h"
#include "print_tools.h"
#include "shell/main_window_state.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vorn;
using namespace vorn::print;
using namespace vorn::print::testing;
using vorn::test::ShellFixture;
namespace fs = std::filesystem;

namespace {

// Width and height are in millimetres, so 297 by 210 makes a landscape page. Each page carries the
// file's stem and its number, such as "a-p3", by which the tests find it again in the merged file.
void makePdf(const fs::path& file, int pages, float width = 210, float height = 297) {
    pdf::vbPDF doc;
    doc.SetScale(2);
    doc.SetPaperSize(255, width, height);
    doc.BeginDoc(file.string());
    for (int p = 1; p <= pages; ++p) {
        doc.BeginPage();
        doc.SetFont("Arial", 12);
        doc.DrawText(20, 30, file.stem().string() + "-p" + std::to_string(p));
        doc.EndPage();
    }
    doc.EndDoc();
}

// Differs from the ordinary host in this one answer, so a merge that stops under it stops because
// of noBC.
struct NoBcHost : vorn::test::NullPrintHost {
    bool noBC() const override { return true; }
};

// Builds the source folder and the mark pictures that the merge tests use. The pictures lie in a
// folder beside the sources, and targets normally do too, so that the source folder holds just the
// PDF files to be merged.
class MergeFolder : public ::testing::Test {
protected:
    ShellFixture fx;
    shell::Settings settings;
    vorn::test::NullPrintHost host;
    // Built from the members above it. Members are initialised in order of declaration, so moving
    // this line up would hand over objects that do not exist yet.
    PrintContext ctx{*fx.services, settings, host};
    fs::path src = fx.dir / "pdf";

    void SetUp() override {
        fs::create_directories(src);
        fs::create_directories(fx.dir / "____misc");
        // Mark pictures of distinct pixel widths: first 11, next 12.
        writeBmp((fx.dir / "____misc/first.bmp").string(), 11, 40);
        writeBmp((fx.dir / "____misc/next.bmp").string(), 12, 40);
        settings.print.bc11 = "____misc\\first.bmp";
        settings.print.bc02 = "____misc\\next.bmp";
    }
    std::vector<std::string> log() { return vorn::test::logRows(fx.services->window().no_lstLOG); }
};

// Files of 3, 2 and 1 pages are filled up to 4, 2 and 2, eight in all, so each file begins on an
// odd page: 1, 5 and 7.
TEST_F(MergeFolder, ThreeFilesGiveEightPagesWithMarksCountersAndFillers) {
    makePdf(src / "a.pdf", 3);
    makePdf(src / "b.pdf", 2);
    makePdf(src / "c.pdf", 1);
    const std::string target = fx.dir.text() + "uniti.pdf";
    platform::ListTable fil("filMERGE");
    shell::ProgressBar bar("pMERGE");
    ASSERT_TRUE(pdf_mergeFOLDER(
        ctx, {.fileList = &fil, .progress = &bar, .folder = src.string(), .target = target}));
    EXPECT_EQ(RunTool({"qpdf", "--check", target}).exitCode, 0);
    ASSERT_EQ(pageCount(target), 8);
    // Pages count from 1, so entry 0 stays unused. The at() below throws if an image is reported
    // beyond page 8.
    std::vector<int> marks(9, 0);
    for (const PlacedImage& i : placedImages(target))
        marks.at(static_cast<size_t>(i.page)) = i.width;
    // The bc02 picture, 12 wide, marks the first page of each file, and bc11, 11 wide, marks the
    // rest, fillers on pages 4 and 8 included.
    EXPECT_EQ(marks, (std::vector<int>{0, 12, 11, 11, 11, 12, 11, 12, 11}));
    // The counter gives the file's place among the files, not a page number, and stands on the
    // first page of each file.
    const std::pair<int, const char*> counters[] = {{1, "1/3"}, {5, "2/3"}, {7, "3/3"}};
    for (auto [page, text] : counters) {
        const auto words = find(pageWords(target, page), text);
        ASSERT_EQ(words.size(), 1u) << page;
        // The right edge is measured because the text ends at 190 mm whatever its width.
        EXPECT_NEAR(words[0].xMaxMm(), 190, 0.3);
        EXPECT_NEAR(words[0].baselineMm(8), 59, 0.4);
    }
    // The second page of a file has no counter, and the filler on page 4 does not repeat the text
    // of the page before.
    EXPECT_TRUE(find(pageWords(target, 2), "1/3").empty());
    EXPECT_TRUE(pageWords(target, 4).empty() || find(pageWords(target, 4), "a-p3").empty());
    EXPECT_EQ(fil.count(), 3u);
    // Progress is counted in files, three here, and not in the eight pages.
    EXPECT_EQ(bar.barMax(), 3);
    EXPECT_EQ(log(), (std::vector<std::string>{"    pdf_mergeFOLDERAVVIO",
                                               "    pdf_mergeFOLDERfDEST[" + target + "]",
                                               "    pdf_mergeFOLDERfSRC[" + src.string() + "]",
                                               "    pdf_mergeFOLDERFINE"}));
    ASSERT_EQ(fx.dialogs().entries().size(), 1u);
    EXPECT_EQ(fx.dialogs().entries()[0].box.text, "I file PDF sono stati uniti.");
    EXPECT_EQ(fx.dialogs().entries()[0].box.title, "Unione di PDF");
}

// With filler off a single page stays a single page. The settings still name valid pictures, so
// the marks flag alone keeps them out.
TEST_F(MergeFolder, ALandscapePageStandsUprightAndNoMarksWithoutTheFlag) {
    makePdf(src / "land.pdf", 1, 297, 210);
    const std::string target = fx.dir.text() + "out.pdf";
    ASSERT_TRUE(pdf_mergeFOLDER(ctx, {.folder = src.string(),
                                      .target = target,
                                      .filler = false,
                                      .marks = false,
                                      .counter = false}));
    const auto sizes = pageSizes(target);
    ASSERT_EQ(sizes.size(), 1u);
    // 595.3 by 841.9 points are 210 by 297 mm, so the source's width and height have changed
    // places.
    EXPECT_NEAR(sizes[0].first, 595.3, 1);
    EXPECT_NEAR(sizes[0].second, 841.9, 1);
    EXPECT_TRUE(placedImages(target).empty());
    // The text must still be found as a word, which shows that the page content came along with
    // the new format.
    EXPECT_EQ(find(pageWords(target, 1), "land-p1").size(), 1u);
}

TEST_F(MergeFolder, TheTargetInItsSourceFolderIsLeftOutAndNoBcDoesNothing) {
    makePdf(src / "a.pdf", 1);
    makePdf(src / "z.pdf", 5); // an earlier merge under the target's name
    const std::string target = (src / "z.pdf").string();
    ASSERT_TRUE(pdf_mergeFOLDER(ctx, {.folder = src.string(), .target = target}));
    // Had z.pdf been read as a source, its five pages and a filler would have made eight. The old
    // content is replaced by the result.
    EXPECT_EQ(pageCount(target), 2); // a.pdf and its filler

    NoBcHost noBc;
    // Shares services and settings with ctx, so both write to the same log and the line count
    // below covers this call.
    PrintContext off{*fx.services, settings, noBc};
    const size_t lines = log().size();
    // The host's answer is asked for before anything is logged, hence false, no new line and no
    // file.
    EXPECT_FALSE(pdf_mergeFOLDER(off, {.folder = src.string(), .target = fx.dir.text() + "x.pdf"}));
    EXPECT_EQ(log().size(), lines);
    EXPECT_FALSE(fs::exists(fx.dir / "x.pdf"));
    // A missing folder: the opening lines only.
    EXPECT_FALSE(pdf_mergeFOLDER(ctx, {.folder = (fx.dir / "none").string(), .target = target}));
    // The three lines are the start, the target and the source; the closing line is absent because
    // the merge did not run.
    EXPECT_EQ(log().size(), lines + 3);
}

class MergePanelRules : public ::testing::Test {
protected:
    // The prepared answers are used up in order: the first question gets Cancel, the second OK.
    // Another question placed before them would shift both.
    ShellFixture fx{{"Cancel", "OK"}};
    shell::Settings settings;
    vorn::test::NullPrintHost host;
    PrintContext ctx{*fx.services, settings, host};
    shell::ServerOperations ops;
    shell::MainWindowState w{*fx.services, ops};
    std::string answer;
    // The callback replaces the save dialog: it records what it was asked with and returns answer,
    // which a test sets beforehand.
    MergePanel panel{
        ctx, w,
        [this](const std::string& proposed, const std::string& filter, const std::string& folder) {
            asked = proposed + "|" + filter + "|" + folder;
            return answer;
        }};
    // Declared after panel although the callback writes to it. That holds as long as the panel
    // does not call it while being constructed.
    std::string asked;
};

TEST_F(MergePanelRules, TheCheckBoxesTheSaveDialogAndACancelledMerge) {
    // Switching the bar code off also clears and disables the OMR box. Switching it on again
    // enables the box, and the defaults leave it unticked.
    panel.chkBCODE_Click(true);
    panel.chkISOMR = true;
    panel.chkBCODE_Click(false);
    EXPECT_FALSE(panel.chkISOMR);
    EXPECT_FALSE(panel.chkISOMREnabled);
    panel.chkBCODE_Click(true);
    EXPECT_TRUE(panel.chkISOMREnabled);
    // Both boxes are cleared first so that the defaults have something to restore.
    panel.chkPARI = panel.chkCONTA = false;
    panel.cmdMergeDEFAULT_Click();
    EXPECT_TRUE(panel.chkPARI && panel.chkBCODE && !panel.chkISOMR && panel.chkCONTA);

    // One handler both opens and closes the panel, so two clicks lead back to the start.
    panel.sMERGE_Click();
    EXPECT_TRUE(w.picMERGEVisible);
    panel.sMERGE_Click();
    EXPECT_FALSE(w.picMERGEVisible);

    // The save dialog starts in peRC while the tool tip names no folder; the proposed name
    // itself changes nothing.
    answer = "DocumentiUnitiDaStampare";
    panel.mergeSAVE();
    EXPECT_EQ(asked, "DocumentiUnitiDaStampare|PDF® - Portable Document Format (*.pdf)|" +
                         fx.services->peRC());
    // Getting the proposed name back unchanged counts as no choice, so the target field stays as
    // it was.
    EXPECT_EQ(w.txtMergeFILE, "");
    answer = fx.dir.text() + "out\\uniti.pdf";
    panel.mergeSAVE();
    // One chosen path fills three fields: the full path, the bare file name in the tag and the
    // folder, without its closing separator, in the tool tip.
    EXPECT_EQ(w.txtMergeFILE, answer);
    EXPECT_EQ(w.txtMergeFILETag, "uniti.pdf");
    EXPECT_EQ(w.txtMergeFILEToolTip, fx.dir.text() + "out");

    // Cancel at the question: no file, no log line; OK merges.
    fs::create_directories(fx.dir / "pdf");
    makePdf(fx.dir / "pdf/a.pdf", 1);
    w.txtMergePATH = (fx.dir / "pdf").string();
    w.txtMergeFILE = fx.dir.text() + "uniti.pdf";
    // Takes the first prepared answer, Cancel.
    panel.unisciPDF();
    EXPECT_FALSE(fs::exists(fx.dir / "uniti.pdf"));
    EXPECT_TRUE(fx.services->window().no_lstLOG.empty());
    // Entry 0 is this question, since the steps before it showed no box.
    const auto& q = fx.dialogs().entries().at(0).box;
    EXPECT_EQ(q.title, "Unisci PDF");
    EXPECT_EQ(q.text, "Vuoi unire i file in:\r\n[" + w.txtMergePATH + "]\r\nnel file PDF:\r\n[" +
                          w.txtMergeFILE + "]");
    // The same call with unchanged fields now gets OK, so the answer alone decides whether the
    // file is made.
    panel.unisciPDF();
    EXPECT_TRUE(fs::exists(fx.dir / "uniti.pdf"));
    // Nothing at all without a folder.
    w.txtMergePATH = (fx.dir / "none").string();
    // Counted after the merge, whose own boxes are already in the list; a folder that does not
    // exist must not even bring up the question.
    const size_t boxes = fx.dialogs().entries().size();
    panel.unisciPDF();
    EXPECT_EQ(fx.dialogs().entries().size(), boxes);
}

} // namespace
