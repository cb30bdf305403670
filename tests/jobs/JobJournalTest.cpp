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

// Members are built from top to bottom and destroyed in reverse, so the folder must stand first:
// the path layer is built from its path, the file layer from the path layer. Moving dir below them
// would have them built from a folder that does not exist yet.
struct JournalRig {
    TestFolder dir;
    platform::PathLayer paths{dir.path()};
    platform::FileLayer files{paths};
    // The closing slash belongs to the value, because journalPath and pendingJournals are given
    // this as the root under which they find the journals' folder.
    std::string peRC = dir.path().string() + "/";
};

// Builds a fresh, equal record on each call, so a test can write one and compare what it reads
// back with another. Its text fields hold the characters that the journal's own format uses
// between fields, between lines and for escapes.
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
    // The two flags hold opposite values, so a reader that mixed them up or gave both the same
    // value would fail one of the two checks.
    j.testMode = true;
    j.newFile = false;
    // A tab also separates the fields of a journal line. Written as it is, this one would split
    // the value in two and shift what follows.
    j.order.lavoro = "tab\there";
    print::BoxLabelRow row;
    row.number = "a";
    row.product = "b\\c";
    // A raw line end here would break the row's line in two, so it has to be stored escaped and
    // come back as the same two characters.
    row.cmp = "d\r\ne";
    j.labels = {"OXEL", "000000000", {row}};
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
    // Fewer cells than a full card row has are accepted here, and the last one given is empty. The
    // comparison further down is between two rows, not between two lists of cells.
    d.card = print::CardRow::fromCells({"000012", "N§A§B", ""});
    d.listing = print::ListingRow::fromCells({"000012", "'EU 1 - 1"});
    ASSERT_TRUE(jobs::journalBatch(r.files, path, "009", {"VELDRA MERSO", "tip"}));
    ASSERT_TRUE(jobs::journalDocument(r.files, path, d));
    // The value ends in a backslash, the escape character itself, right before the line's end. It
    // must come back as one backslash and not swallow or join what follows it.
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
    EXPECT_EQ(j->labels.rows[0], sampleJob().labels.rows[0]);
    // Texts were recorded for batch 009 alone, so the other batch's must stay unset, which is
    // different from being set and empty.
    EXPECT_FALSE(j->texts008);
    ASSERT_TRUE(j->texts009);
    EXPECT_EQ(j->texts009->customer, "VELDRA MERSO");
    ASSERT_EQ(j->documents.size(), 1u);
    const jobs::JournalDocument& back = j->documents[0];
    EXPECT_EQ(back.position, 12u);
    EXPECT_TRUE(back.cover);
    EXPECT_EQ(back.pageTotal, 18);
    EXPECT_EQ(back.card, d.card);
    EXPECT_EQ(back.listing, d.listing);
    // The lookup needs both batch and position to match. It returns the address of the entry
    // inside documents, not of a copy, so the pointer is good only while that vector lives
    // unchanged; with no match it is null.
    EXPECT_EQ(j->document("009", 12), &j->documents[0]);
    EXPECT_EQ(j->document("008", 12), nullptr);
    EXPECT_EQ(j->copying, "2025-12-16_07-10-00_X\\");
    // Recording that a copy has started sets no other stage: both flags stay false because no line
    // for them was written.
    EXPECT_FALSE(j->closed);
    EXPECT_FALSE(j->sent);

    // The rows read back also feed the window's table: the customer text becomes its tag, and
    // column 2 of row 0 shows cmp with its line end restored, not in escaped form.
    platform::ListTable table("lvwDATA");
    print::showRows(table, j->labels);
    EXPECT_EQ(table.tag(), "OXEL");
    EXPECT_EQ(table.cell(0, 2), "d\r\ne");
}

TEST(JobJournal, ALineCutShortIsIgnoredAndLaterLinesSetTheStages) {
    JournalRig r;
    const std::string path = jobs::journalPath(r.peRC, "SM", "job");
    ASSERT_TRUE(jobs::createJournal(r.files, path, sampleJob()));
    // These functions append their line without checking the order of the steps: a copy is
    // recorded as done here although none was recorded as started. Keeping the order is the
    // ledger's work.
    ASSERT_TRUE(jobs::journalClosed(r.files, path));
    ASSERT_TRUE(jobs::journalWarned(r.files, path));
    ASSERT_TRUE(jobs::journalCopied(r.files, path, "name\\"));
    // A kill in the middle of the last write.
    ASSERT_TRUE(r.files.append(path, "X"));
    // The file now ends in an X with no line end. The three whole lines before it must still
    // count, while the X must not yet mark the job as sent.
    std::optional<jobs::JobJournal> j = jobs::readJournal(r.files, path);
    ASSERT_TRUE(j);
    EXPECT_TRUE(j->closed);
    EXPECT_TRUE(j->warned);
    EXPECT_EQ(j->copied, "name\\");
    EXPECT_FALSE(j->sent);
    // The line end alone completes the X left above, and the same bytes now count as the sent
    // line. A line therefore takes effect through its line end, which has to be the last thing
    // written.
    ASSERT_TRUE(r.files.append(path, "\n"));
    EXPECT_TRUE(jobs::readJournal(r.files, path)->sent);
    // A file that is not a journal, and no file.
    ASSERT_TRUE(r.files.writeAll(path, "H\tjobName\tx\n"));
    // This text has fields but no JOB line at its start, so it gives no record at all rather than
    // a partly filled one. A missing file gives the same empty result.
    EXPECT_FALSE(jobs::readJournal(r.files, path));
    EXPECT_FALSE(jobs::readJournal(r.files, path + ".none"));
}

// A document line whose numbers are damaged (past their range, or no number) reads them as 0,
// and its card row as no cells: the line is still the document's, nothing runs past the fields
// (the card row takes the cells its count names, the listing row the rest).
TEST(JobJournal, DamagedNumbersOfADocumentLineReadAsZero) {
    JournalRig r;
    const std::string path = jobs::journalPath(r.peRC, "SM", "job");
    ASSERT_TRUE(jobs::createJournal(r.files, path, sampleJob()));
    // Each case holds the three numbers as they stand in the line, then the values expected from
    // them. The position is unsigned, so -3 reads as 0; the page total is signed, so -2 is kept as
    // it is.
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
    // The cases all go into one journal, so a damaged line must not stop the reader from taking
    // the lines after it.
    for (const auto& c : cases)
        ASSERT_TRUE(r.files.append(path, std::string("D\t009\t") + c.position +
                                             "\tx.pdf\tx.txt\tC\t1\t" + c.pages + "\tgu\tcsv\t7\t" +
                                             c.cards + "\tc1\tc2\tl1\n"));
    const std::optional<jobs::JobJournal> j = jobs::readJournal(r.files, path);
    ASSERT_TRUE(j);
    // Two of the cases end up with batch 009 and position 0, yet both are expected in the list:
    // the reader keeps one entry per line and does not merge equal keys.
    ASSERT_EQ(j->documents.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const jobs::JournalDocument& d = j->documents[i];
        EXPECT_EQ(d.position, cases[i].wantPosition) << i;
        EXPECT_EQ(d.pageTotal, cases[i].wantPages) << i;
        const std::vector<std::string> cells{"c1", "c2", "l1"};
        // The three cells are split at the card count. With 2 the card gets c1 and c2 and the
        // listing l1; with 1 the card gets c1 and the listing c2 and l1; with 0 the listing gets
        // all three.
        const auto cut = cells.begin() + static_cast<std::ptrdiff_t>(cases[i].wantCards);
        EXPECT_EQ(d.card, print::CardRow::fromCells({cells.begin(), cut})) << i;
        EXPECT_EQ(d.listing, print::ListingRow::fromCells({cut, cells.end()})) << i;
    }
}

TEST(JobJournal, PendingJournalsComeOldestJobFirst) {
    JournalRig r;
    // The three journals carry the same head, so the order can only come from their file names.
    // They are created neither in time order nor in the order of their codes: sorting whole names
    // would put AR before JO, although the JO job is three minutes older.
    for (const auto& [code, name] :
         std::vector<std::pair<std::string, std::string>>{{"SM", "20251216_0710_00000000_OXEL"},
                                                          {"JO", "20251216_0702_00000000_JOLB"},
                                                          {"AR", "20251216_0705_00000000_NORV"}})
        ASSERT_TRUE(
            jobs::createJournal(r.files, jobs::journalPath(r.peRC, code, name), sampleJob()));
    std::vector<std::string> names;
    // Only the part after the last separator is compared, and either kind of slash is accepted as
    // one.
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
    // The names differ in small ways on purpose. Six characters after .lavoro mark a leftover, as
    // does the form with a leading tilde and a closing .part; the endings of three and of seven
    // characters must survive, and so must the unrelated note.
    for (const char* name : {"AR_20251216_0705_00000000_NORV.lavoro.Ab3dE9", // an earlier version's
                             "~JO_20251216_0702_00000000_JOLB.lavoro.Xy7wV5.part", // left by a stop
                             "AR_20251216_0705_00000000_NORV.lavoro.bak",          // someone's copy
                             "AR_20251216_0705_00000000_NORV.lavoro.Ab3dE9x", "note.txt"})
        ASSERT_TRUE(r.files.writeAll(folder + name, "JOB\t1\n"));
    // The pattern names the finished files, not the temporary ones: the file layer works out from
    // it which leftovers belong to them. The result lists what was removed, here the first two
    // names.
    EXPECT_EQ(r.files.removeUnfinishedReplacements(folder, "*.lavoro").size(), 2u);
    std::vector<std::string> left;
    for (const auto& f : r.files.list(folder, "*", platform::FileLayer::Kind::Files))
        left.push_back(f.name);
    // Sorting frees the check from the order in which the folder is listed. Capitals sort before
    // small letters, so Ab3dE9x comes before bak and note.txt comes last.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"AR_20251216_0705_00000000_NORV.lavoro.Ab3dE9x",
                                        "AR_20251216_0705_00000000_NORV.lavoro.bak",
                                        "SM_20251216_0710_00000000_OXEL.lavoro", "note.txt"}));
    // The copies that survive beside the journal must not be taken for pending jobs, and the path
    // returned equals the one journalPath built.
    EXPECT_EQ(jobs::pendingJournals(r.files, r.peRC), std::vector<std::string>{journal});
}

// A journal an earlier build left holds the box labels and the batch texts as images of the
// window's tables ("T" and "R" lines, a table's texts as often as each batch set them): it reads
// as the same rows, and written again in this build's form it reads back alike.
TEST(JobJournal, AJournalOfAnEarlierBuildReadsAsItsRows) {
    JournalRig r;
    // An old label row has 51 cells addressed by number, and those not set here stay empty. From
    // cell 6 on, each bracket takes four cells, a caption and then three zones: cells 6 to 9 fill
    // the first, and cell 10 is the caption of the second.
    std::vector<std::string> label(51);
    label[0] = "03";
    label[1] = "RACCOMANDATA§MARKET";
    label[2] = "VERONA";
    label[3] = "NORVESTA; SPA";
    label[4] = "30012345";
    label[6] = "fino a 20g";
    label[7] = "2";
    label[8] = "0";
    label[9] = "1";
    label[10] = "> 20 <= 50g";
    label[34] = "3";
    label[35] = "da CAP 00100§a CAP 20121";
    label[36] = "MIX BACINI";
    label[38] = "98765432109-1";
    label[39] = "98765432109-2";
    label[40] = "1";
    const std::vector<std::string> card{"000001",       "MARIO\tROSSI§VIA ROMA 1§20121 MILANO MI",
                                        "EU 1 - 1",     "RACCOMANDATA",
                                        "DCP",          "987654321091",
                                        "1C3",          "987654321091",
                                        "VERONA",       "16/12/2025",
                                        "OXEL§VIA\\PO", "RIF;1"};
    // One leading apostrophe is a mark of the cell and not part of the value: it is dropped on
    // reading and put back by cells(). The doubled one in the sixth cell therefore reads as a
    // value that starts with a single apostrophe. The empty last cell must be kept too.
    const std::vector<std::string> listing{
        "000001",       "'EU 1 - 1",     "'987654321091",   "Sig.",
        "MARIO ROSSI§", "''VIA ROMA 1§", "20121 MILANO MI", ""};
    // Escapes the cells by hand, so the reader is tested against text that the journal's own
    // writer did not produce. A tab is put before each cell, which lets the result follow directly
    // on a field already written.
    const auto fields = [](const std::vector<std::string>& cells) {
        std::string out;
        for (const std::string& c : cells) {
            out += '\t';
            for (char ch : c)
                out += ch == '\t' ? std::string("\\t") : ch == '\\' ? "\\\\" : std::string(1, ch);
        }
        return out;
    };
    // The R line's fixed part ends in a tab and fields() starts with another, which leaves an
    // empty field between the table's name and the first cell. The reader has to pass over it, or
    // each label cell would land one place too far.
    std::string text = "JOB\t1\nH\tjobName\t20251216_0702_00000000_OXEL\n"
                       "H\tjobFolder\tV:\\\\out\\\\AR\\\\20251216_0702_00000000_OXEL\n"
                       "T\tlvwDATA\tNORVESTA\t111111111\nR\tlvwDATA\t" +
                       fields(label) + "\n";
    // Each batch wrote the texts of the four tables; the second renamed the customer.
    for (const char* customer : {"NORVESTA", "NORVESTA ASSICURAZIONI"})
        for (const char* table : {"lvwCAR8", "lvwCAR9", "lvwREP8", "lvwREP9"})
            text += std::string("T\t") + table + "\t" + customer + "\t" +
                    (table[6] == '8' ? "111111111" : "") + "\n";
    // The 12 is the number of card cells. The reader needs it to find where the eight listing
    // cells begin, since both rows follow in one run.
    text +=
        "D\t008\t1\tx.pdf\tx.txt\tC\t0\t4\tgu\tcsv\t7\t12" + fields(card) + fields(listing) + "\n";
    const std::string path = jobs::journalPath(r.peRC, "AR", "20251216_0702_00000000_OXEL");
    // No createJournal has run in this test, so the journals' folder has to be made before the
    // text is written into it.
    ASSERT_TRUE(r.files.createFolder(path.substr(0, path.find_last_of("\\/"))));
    ASSERT_TRUE(r.files.writeAll(path, text));

    const std::optional<jobs::JobJournal> j = jobs::readJournal(r.files, path);
    ASSERT_TRUE(j);
    // The label table's texts were set once, before the rename, so they keep the first customer
    // name although both batches end up with the second.
    EXPECT_EQ(j->labels.customerText, "NORVESTA");
    EXPECT_EQ(j->labels.approvalCodes, "111111111");
    ASSERT_EQ(j->labels.rows.size(), 1u);
    const print::BoxLabelRow& row = j->labels.rows[0];
    EXPECT_EQ(row.sender, "NORVESTA; SPA");
    EXPECT_EQ(row.brackets[0].zones, (std::array<std::string, 3>{"2", "0", "1"}));
    EXPECT_EQ(row.brackets[1].caption, "> 20 <= 50g");
    EXPECT_EQ(row.capRange, "da CAP 00100§a CAP 20121");
    EXPECT_EQ(row.lastCode, "98765432109-2");
    EXPECT_EQ(row.cells(), label);
    // The last T line for a batch's tables wins, which gives the renamed customer. Tables ending
    // in 8 fill the first batch's texts and those ending in 9 the second's, whose approval is set
    // but empty.
    EXPECT_EQ(j->texts008, (print::BatchTexts{"NORVESTA ASSICURAZIONI", "111111111"}));
    EXPECT_EQ(j->texts009, (print::BatchTexts{"NORVESTA ASSICURAZIONI", ""}));
    ASSERT_EQ(j->documents.size(), 1u);
    const jobs::JournalDocument& d = j->documents[0];
    EXPECT_EQ(d.card.recipient, "MARIO\tROSSI§VIA ROMA 1§20121 MILANO MI");
    EXPECT_EQ(d.card.sender, "OXEL§VIA\\PO");
    EXPECT_EQ(d.card.reference, "RIF;1");
    EXPECT_EQ(d.card.cells(), card);
    EXPECT_EQ(d.listing.boxText, "EU 1 - 1");
    EXPECT_EQ(d.listing.addressBlock, "'VIA ROMA 1§");
    EXPECT_EQ(d.listing.cells(), listing);

    // This build's form of the same journal.
    const std::string again = jobs::journalPath(r.peRC, "AR", "20251216_0703_00000000_OXEL");
    // Only the head and the labels are taken from the record here, although it already holds texts
    // and a document. Those need their own calls below, and the document must then be found once,
    // not twice.
    ASSERT_TRUE(jobs::createJournal(r.files, again, *j));
    ASSERT_TRUE(jobs::journalBatch(r.files, again, "008", *j->texts008));
    ASSERT_TRUE(jobs::journalBatch(r.files, again, "009", *j->texts009));
    ASSERT_TRUE(jobs::journalDocument(r.files, again, d));
    const std::optional<jobs::JobJournal> back = jobs::readJournal(r.files, again);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->labels, j->labels);
    EXPECT_EQ(back->texts008, j->texts008);
    EXPECT_EQ(back->texts009, j->texts009);
    ASSERT_EQ(back->documents.size(), 1u);
    EXPECT_EQ(back->documents[0].card, d.card);
    EXPECT_EQ(back->documents[0].listing, d.listing);
    // Equal rows alone would not show which form was written. Searching the raw file for the old
    // tables' name prefix proves that none of their images were carried over.
    EXPECT_EQ(TestFolder::read(*r.files.native(again)).find("lvw"), std::string::npos);
}
