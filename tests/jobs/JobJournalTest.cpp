// The job journal: what is written is read back whole (fields with tabs, line ends and
// backslashes included), a last line cut short by a kill is ignored, later lines set the closing
// stages, and the pending journals come oldest job first whatever their job code.
#include "jobs/job_journal.h"

#include "platform/file_layer.h"
#include "platform/list_table.h"
#include "platform/path_layer.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::TestFolder;

namespace {

struct JournalRig {
    TestFolder dir;
    platform::PathLayer paths{dir.path()};
    platform::FileLayer files{paths};
    std::string peRC = dir.path().string() + "/";
};

jobs::JobJournal sampleJob() {
    jobs::JobJournal j;
    j.tariff = "SM";
    j.client = "OX";
    j.jobCode = "SM";
    j.firm = "OXEL S.r.l.";
    j.jobName = "20251216_0702_00000000_OXEL";
    j.jobFolder = "V:\\qmz_ftp\\VornSeRVer\\SM\\20251216_0702_00000000_OXEL";
    j.backupJob = "\\\\srv\\intake\\_backup\\SM\\20251216_0702_00000000_OXEL";
    j.jobDate = "1234567890";
    j.testMode = true;
    j.newFile = false;
    j.order.lavoro = "tab\there";
    j.labels = {"lvwDATA", "OXEL", "000000000", {{"k1", {"a", "b\\c", "d\r\ne"}}}};
    return j;
}

} // namespace

TEST(JobJournal, WhatIsWrittenIsReadBackWhole) {
    JournalRig r;
    const std::string path = jobs::journalPath(r.peRC, "SM", "20251216_0702_00000000_OXEL");
    ASSERT_TRUE(jobs::createJournal(r.files, path, sampleJob()));
    jobs::JournalDocument d;
    d.batch = "009";
    d.position = 12;
    d.pdfName = "x.pdf";
    d.metaName = "x.txt";
    d.clsid = "C";
    d.cover = true;
    d.pageTotal = 18;
    d.guLine = "123|R|MILANO";
    d.csvLine = "a;b;c";
    d.inserter = "7";
    d.cardRow = {"000012", "N§A§B", ""};
    d.listingRow = {"000012", "'EU 1 - 1"};
    ASSERT_TRUE(jobs::journalBatch(r.files, path, {"lvwCAR9", "VELDRA MERSO", "tip", {}}));
    ASSERT_TRUE(jobs::journalDocument(r.files, path, d));
    ASSERT_TRUE(jobs::journalCopying(r.files, path, "2025-12-16_07-10-00_X\\"));

    const std::optional<jobs::JobJournal> j = jobs::readJournal(r.files, path);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->firm, "OXEL S.r.l.");
    EXPECT_EQ(j->jobFolder, sampleJob().jobFolder);
    EXPECT_EQ(j->backupJob, sampleJob().backupJob);
    EXPECT_EQ(j->order.lavoro, "tab\there");
    EXPECT_TRUE(j->testMode);
    EXPECT_FALSE(j->newFile);
    ASSERT_EQ(j->labels.rows.size(), 1u);
    EXPECT_EQ(j->labels.rows[0].second, (std::vector<std::string>{"a", "b\\c", "d\r\ne"}));
    ASSERT_EQ(j->batchTables.size(), 1u);
    EXPECT_EQ(j->batchTables[0].tag, "VELDRA MERSO");
    ASSERT_EQ(j->documents.size(), 1u);
    const jobs::JournalDocument& back = j->documents[0];
    EXPECT_EQ(back.position, 12u);
    EXPECT_TRUE(back.cover);
    EXPECT_EQ(back.pageTotal, 18);
    EXPECT_EQ(back.cardRow, d.cardRow);
    EXPECT_EQ(back.listingRow, d.listingRow);
    EXPECT_EQ(j->document("009", 12), &j->documents[0]);
    EXPECT_EQ(j->document("008", 12), nullptr);
    EXPECT_EQ(j->copying, "2025-12-16_07-10-00_X\\");
    EXPECT_FALSE(j->closed);
    EXPECT_FALSE(j->sent);

    platform::ListTable table("lvwDATA");
    jobs::restoreTable(j->labels, table);
    EXPECT_EQ(table.tag(), "OXEL");
    EXPECT_EQ(table.cell(0, 2), "d\r\ne");
}

TEST(JobJournal, ALineCutShortIsIgnoredAndLaterLinesSetTheStages) {
    JournalRig r;
    const std::string path = jobs::journalPath(r.peRC, "SM", "job");
    ASSERT_TRUE(jobs::createJournal(r.files, path, sampleJob()));
    ASSERT_TRUE(jobs::journalClosed(r.files, path));
    ASSERT_TRUE(jobs::journalWarned(r.files, path));
    ASSERT_TRUE(jobs::journalCopied(r.files, path, "name\\"));
    // A kill in the middle of the last write.
    ASSERT_TRUE(r.files.append(path, "X"));
    std::optional<jobs::JobJournal> j = jobs::readJournal(r.files, path);
    ASSERT_TRUE(j);
    EXPECT_TRUE(j->closed);
    EXPECT_TRUE(j->warned);
    EXPECT_EQ(j->copied, "name\\");
    EXPECT_FALSE(j->sent);
    ASSERT_TRUE(r.files.append(path, "\n"));
    EXPECT_TRUE(jobs::readJournal(r.files, path)->sent);
    // A file that is not a journal, and no file.
    ASSERT_TRUE(r.files.writeAll(path, "H\tjobName\tx\n"));
    EXPECT_FALSE(jobs::readJournal(r.files, path));
    EXPECT_FALSE(jobs::readJournal(r.files, path + ".none"));
}

// A document line whose numbers are damaged (past their range, or no number) reads them as 0,
// and its card row as no cells: the line is still the document's, nothing runs past the fields.
TEST(JobJournal, DamagedNumbersOfADocumentLineReadAsZero) {
    JournalRig r;
    const std::string path = jobs::journalPath(r.peRC, "SM", "job");
    ASSERT_TRUE(jobs::createJournal(r.files, path, sampleJob()));
    const struct {
        const char *position, *pages, *cards;
        size_t wantPosition;
        int wantPages;
        size_t wantCards;
    } cases[] = {
        {"12", "18", "2", 12, 18, 2},
        {"99999999999999999999999", "99999999999", "99999999999999999999999", 0, 0, 0},
        {"-3", "x", "", 0, 0, 0},
        {"7", "-2", "1", 7, -2, 1},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(r.files.append(path, std::string("D\t009\t") + c.position +
                                             "\tx.pdf\tx.txt\tC\t1\t" + c.pages + "\tgu\tcsv\t7\t" +
                                             c.cards + "\tc1\tc2\tl1\n"));
    const std::optional<jobs::JobJournal> j = jobs::readJournal(r.files, path);
    ASSERT_TRUE(j);
    ASSERT_EQ(j->documents.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const jobs::JournalDocument& d = j->documents[i];
        EXPECT_EQ(d.position, cases[i].wantPosition) << i;
        EXPECT_EQ(d.pageTotal, cases[i].wantPages) << i;
        EXPECT_EQ(d.cardRow.size(), cases[i].wantCards) << i;
        EXPECT_EQ(d.cardRow.size() + d.listingRow.size(), 3u) << i;
    }
}

TEST(JobJournal, PendingJournalsComeOldestJobFirst) {
    JournalRig r;
    for (const auto& [code, name] :
         std::vector<std::pair<std::string, std::string>>{{"SM", "20251216_0710_00000000_OXEL"},
                                                          {"JO", "20251216_0702_00000000_JOLB"},
                                                          {"AR", "20251216_0705_00000000_NORV"}})
        ASSERT_TRUE(
            jobs::createJournal(r.files, jobs::journalPath(r.peRC, code, name), sampleJob()));
    std::vector<std::string> names;
    for (const std::string& p : jobs::pendingJournals(r.files, r.peRC))
        names.push_back(p.substr(p.find_last_of("\\/") + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"JO_20251216_0702_00000000_JOLB.lavoro",
                                               "AR_20251216_0705_00000000_NORV.lavoro",
                                               "SM_20251216_0710_00000000_OXEL.lavoro"}));
}

// A stop during a journal's first writing leaves its temporary file beside it, never renamed:
// its job had not begun. Start-up removes such files (this version's and an earlier one's form)
// and nothing else.
TEST(JobJournal, TheTemporaryFileOfAnUnbegunJournalIsRemoved) {
    JournalRig r;
    const std::string journal = jobs::journalPath(r.peRC, "SM", "20251216_0710_00000000_OXEL");
    ASSERT_TRUE(jobs::createJournal(r.files, journal, sampleJob()));
    const std::string folder = journal.substr(0, journal.find_last_of("\\/") + 1);
    for (const char* name : {"AR_20251216_0705_00000000_NORV.lavoro.Ab3dE9", // an earlier version's
                             "~JO_20251216_0702_00000000_JOLB.lavoro.Xy7wV5.part", // left by a stop
                             "AR_20251216_0705_00000000_NORV.lavoro.bak",          // someone's copy
                             "AR_20251216_0705_00000000_NORV.lavoro.Ab3dE9x", "note.txt"})
        ASSERT_TRUE(r.files.writeAll(folder + name, "JOB\t1\n"));
    EXPECT_EQ(r.files.removeUnfinishedReplacements(folder, "*.lavoro").size(), 2u);
    std::vector<std::string> left;
    for (const auto& f : r.files.list(folder, "*", platform::FileLayer::Kind::Files))
        left.push_back(f.name);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"AR_20251216_0705_00000000_NORV.lavoro.Ab3dE9x",
                                        "AR_20251216_0705_00000000_NORV.lavoro.bak",
                                        "SM_20251216_0710_00000000_OXEL.lavoro", "note.txt"}));
    EXPECT_EQ(jobs::pendingJournals(r.files, r.peRC), std::vector<std::string>{journal});
}
