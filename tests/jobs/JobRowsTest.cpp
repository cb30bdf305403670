// The rows of a job through its journal: the closing outputs are made from the rows the journal
// holds, the window's tables show them, and a journal an earlier build left (its box labels and
// batch texts as images of the window's tables) finishes its job with the same rows.

#include "jobs/job_journal.h"
#include "tests/jobs/job_rig.h"

#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::JobRig;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// What the window shows of a table: its tag, tool tip and rows.
struct TableView {
    std::string tag, toolTip;
    std::vector<std::vector<std::string>> rows;
    bool operator==(const TableView&) const = default;
};
TableView viewOf(const platform::ListTable& t) {
    TableView v{t.tag(), t.toolTip(), {}};
    for (const platform::ListRow& r : t.rows())
        v.rows.push_back(r.cells);
    return v;
}
std::vector<TableView> batchViews(JobRig& rig) {
    platform::WindowState& w = rig.tables();
    return {viewOf(w.lvwCAR8), viewOf(w.lvwCAR9), viewOf(w.lvwREP8), viewOf(w.lvwREP9)};
}

fs::path journalFile(const JobRig& rig) {
    for (const auto& e : fs::directory_iterator(rig.fx.dir / "____lavori"))
        if (e.path().extension() == ".lavoro")
            return e.path();
    return {};
}

// The journal as an earlier build wrote it: the labels as the image of lvwDATA, each batch's
// texts as the images of its postcard and listing tables.
std::string earlierForm(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at) + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        if (line.rfind("A\t", 0) == 0) {
            out += "T\tlvwDATA" + line.substr(1);
        } else if (line.rfind("a\t", 0) == 0) {
            out += "R\tlvwDATA\t" + line.substr(1);
        } else if (line.rfind("B\t", 0) == 0) {
            const char n = line[4]; // "B\t008\t..." or "B\t009\t..."
            for (const char* table : {"lvwCAR", "lvwREP"})
                out += "T\t" + std::string(table) + n + line.substr(5);
        } else {
            out += line;
        }
    }
    return out;
}

// Labels whose texts hold the journal's separators, a line end and a text mark.
print::BoxLabels awkwardLabels() {
    print::BoxLabelRow row;
    row.number = "02";
    row.product = "RACCOMANDATA§MARKET";
    row.cmp = "VERONA\tEST";
    row.sender = "D'ANGELO;\nSPA";
    row.sap = "'30012345";
    row.brackets[0] = {"fino a 20g", {"1", "0", "0"}};
    row.total = "1";
    row.capRange = "da CAP 20121§a CAP 20121";
    row.basin = "MIX BACINI";
    row.firstCode = "98765432109-1";
    row.lastCode = "98765432109-1";
    row.boxNumber = "1";
    return {"D'ANGELO\\SPA", "111111111", {row}};
}

// A job of two documents (one to a batch) whose closing outputs could not be written.
void leaveJobWithoutOutputs(JobRig& rig) {
    JobRig::Doc doc;
    doc.name = "D'ANGELO";
    rig.addDocument(doc);
    rig.addDocument(JobRig::Doc().withPages(20));
    rig.catalogue->updateLIST();
    rig.products.outputs = false;
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", "", awkwardLabels()),
              jobs::kResultOutputsFailed);
    rig.products.outputs = true;
}

} // namespace

TEST(JobRows, TheClosingOutputsTakeTheRowsTheJournalHoldsAndTheTablesShowThem) {
    JobRig rig;
    leaveJobWithoutOutputs(rig);
    ASSERT_EQ(rig.products.listings008.size(), 1u);
    ASSERT_EQ(rig.products.listings009.size(), 1u);
    const print::ListingRow& first = rig.products.listings008[0];
    EXPECT_EQ(first.position, "000001");
    EXPECT_EQ(first.boxText, "EU 1 - 1");
    EXPECT_EQ(first.nameBlock.rfind("D'ANGELO", 0), 0u) << first.nameBlock;
    EXPECT_EQ(rig.products.listings009[0].trackCode, "987654321092");
    // The tables show the same rows, with the job's customer text and each batch's approval.
    platform::WindowState& w = rig.tables();
    ASSERT_EQ(w.lvwREP8.count(), 1u);
    EXPECT_EQ(w.lvwREP8.row(0).cells, first.cells());
    EXPECT_EQ(w.lvwREP9.row(0).cells, rig.products.listings009[0].cells());
    EXPECT_EQ(w.lvwCAR8.count(), 1u);
    EXPECT_EQ(w.lvwCAR8.tag(), w.lvwREP9.tag());
    // The labels in the journal as they were made, their separators and line ends kept.
    const std::optional<jobs::JobJournal> j =
        jobs::readJournal(rig.svc().files(), journalFile(rig).string());
    ASSERT_TRUE(j);
    EXPECT_EQ(j->labels, awkwardLabels());
}

TEST(JobRows, AJobLeftByAnEarlierBuildIsFinishedWithTheSameRows) {
    JobRig rig;
    leaveJobWithoutOutputs(rig);
    const std::vector<print::ListingRow> listings008 = rig.products.listings008,
                                         listings009 = rig.products.listings009;
    const std::vector<TableView> views = batchViews(rig);

    const fs::path file = journalFile(rig);
    const std::string text = TestFolder::read(file);
    ASSERT_NE(text.find("\nB\t009\t"), std::string::npos);
    const std::string earlier = earlierForm(text);
    ASSERT_EQ(earlier.find("\nA\t"), std::string::npos);
    ASSERT_EQ(earlier.find("\nB\t"), std::string::npos);
    TestFolder::write(file, earlier);

    // Nothing of the first attempt is left in the products or the tables.
    rig.products.shownLabels = {};
    rig.products.listings008.clear();
    rig.products.listings009.clear();
    for (platform::ListTable* t : {&rig.tables().lvwCAR8, &rig.tables().lvwCAR9,
                                   &rig.tables().lvwREP8, &rig.tables().lvwREP9}) {
        t->clear();
        t->setTag("");
        t->setToolTip("");
    }
    rig.products.calls.clear();
    EXPECT_EQ(rig.builder->resumeJobs(), 1u);
    EXPECT_EQ(std::count(rig.products.calls.begin(), rig.products.calls.end(),
                         "send PE P-ESTERA 00000000"),
              1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(rig.products.listings008, listings008);
    EXPECT_EQ(rig.products.listings009, listings009);
    EXPECT_EQ(rig.products.shownLabels, awkwardLabels());
    EXPECT_EQ(batchViews(rig), views);
}
