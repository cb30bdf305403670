// The job's ledger: a line is held only once it is on the disk, what a new ledger holds is what
// a ledger taken up after a stop reads back, and a line that cannot be written changes nothing.
#include "jobs/job_ledger.h"

#include "platform/file_layer.h"
#include "platform/path_layer.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace vorn;
using vorn::test::TestFolder;

namespace {

struct LedgerRig {
    TestFolder dir;
    platform::PathLayer paths{dir.path()};
    platform::FileLayer files{paths};
    std::string path = jobs::journalPath(dir.path().string() + "/", "PE", "20251216_0702_1_OX");

    static jobs::JobJournal head() {
        jobs::JobJournal j;
        j.tariff = "PE";
        j.jobCode = "PE";
        j.jobName = "20251216_0702_1_OX";
        j.jobFolder = "W:\\out\\PE\\20251216_0702_1_OX";
        j.labels = {"OX", "", {}};
        return j;
    }
    static jobs::JournalDocument document(size_t position) {
        jobs::JournalDocument d;
        d.batch = "008";
        d.position = position;
        d.pdfName = std::to_string(position) + ".pdf";
        d.metaName = std::to_string(position) + ".txt";
        d.pageTotal = 4;
        d.csvLine = "a;b";
        d.card = print::CardRow::fromCells({"00000" + std::to_string(position), "N§A"});
        d.listing = print::ListingRow::fromCells({"00000" + std::to_string(position), "'EU 1 - 1"});
        return d;
    }
};

} // namespace

TEST(JobLedger, WhatANewLedgerHoldsIsWhatATakenUpOneReadsBack) {
    LedgerRig r;
    std::optional<jobs::JobLedger> ledger = jobs::JobLedger::begin(r.files, r.path, r.head());
    ASSERT_TRUE(ledger);
    EXPECT_TRUE(ledger->csvRowsKnown());
    ASSERT_TRUE(ledger->batchTexts("008", {"OXEL", "DCP"}).ok());
    ASSERT_TRUE(ledger->document(r.document(1)).ok());
    ASSERT_TRUE(ledger->document(r.document(2)).ok());
    ASSERT_TRUE(ledger->closed().ok());
    ASSERT_TRUE(ledger->copying("J_1\\").ok());
    ASSERT_TRUE(ledger->copied("J_1\\").ok());
    ASSERT_TRUE(ledger->sent().ok());
    ASSERT_TRUE(ledger->inserterFile(false).ok());
    ASSERT_TRUE(ledger->inserterWhole("L:\\S.jaf").ok());
    ASSERT_TRUE(ledger->inserterLog("P:\\i40_Quadient\\S.jaf").ok());
    ASSERT_TRUE(ledger->inserterFile(true).ok());
    ASSERT_TRUE(ledger->registration(false).ok());
    ASSERT_TRUE(ledger->checkNotice(false).ok());

    std::optional<jobs::JobLedger> back = jobs::JobLedger::takeUp(r.files, r.path);
    ASSERT_TRUE(back);
    // A stop may have come between a document's line and its CSV rows.
    EXPECT_FALSE(back->csvRowsKnown());
    for (const jobs::JobLedger* l : {&*ledger, &*back}) {
        const jobs::JobJournal& j = l->record();
        EXPECT_EQ(j.jobName, "20251216_0702_1_OX");
        ASSERT_EQ(j.documents.size(), 2u);
        EXPECT_EQ(j.documents[1].card, r.document(2).card);
        EXPECT_EQ(j.documents[1].listing, r.document(2).listing);
        ASSERT_TRUE(j.texts008);
        EXPECT_FALSE(j.texts009);
        EXPECT_EQ(j.texts008->approval, "DCP");
        EXPECT_TRUE(j.closed && j.sent && j.inserterBegun && j.inserterDone &&
                    j.registrationBegun && j.checkBegun);
        EXPECT_FALSE(j.registrationDone || j.checkGiven || j.warned || j.announceBegun ||
                     j.announced);
        EXPECT_EQ(j.inserterWhole, "L:\\S.jaf");
        EXPECT_EQ(j.inserterLog, "P:\\i40_Quadient\\S.jaf");
        EXPECT_EQ(j.copying, "J_1\\");
        EXPECT_EQ(j.copied, "J_1\\");
    }
    EXPECT_TRUE(back->end());
    EXPECT_FALSE(jobs::JobLedger::takeUp(r.files, r.path));
}

TEST(JobLedger, ALineThatCannotBeWrittenIsNotHeld) {
    LedgerRig r;
    std::optional<jobs::JobLedger> ledger = jobs::JobLedger::begin(r.files, r.path, r.head());
    ASSERT_TRUE(ledger);
    // The journal's name now names a folder: no line can be appended to it.
    const std::filesystem::path native = *r.files.native(r.path);
    std::filesystem::remove(native);
    std::filesystem::create_directory(native);
    EXPECT_FALSE(ledger->document(r.document(1)).ok());
    // The line not taken is the job's stop, and the job is left to a resume.
    const jobs::StepResult closed = ledger->closed();
    EXPECT_EQ(closed.result(), jobs::kResultJournal);
    EXPECT_TRUE(closed.stopsRun() && closed.holdsClose());
    EXPECT_FALSE(ledger->sent().ok());
    EXPECT_FALSE(ledger->inserterFile(true).ok());
    EXPECT_FALSE(ledger->copying("J_1\\").ok());
    const jobs::JobJournal& j = ledger->record();
    EXPECT_TRUE(j.documents.empty());
    EXPECT_FALSE(j.closed || j.sent || j.inserterDone);
    EXPECT_EQ(j.copying, "");
}

TEST(JobLedger, ALedgerWhoseFolderCannotBeMadeIsNotBegun) {
    LedgerRig r;
    // A file where the journals' folder should be.
    TestFolder::write(r.dir.path() / jobs::kJournalFolder, "not a folder");
    EXPECT_FALSE(jobs::JobLedger::begin(r.files, r.path, r.head()));
}

// The ledger keeps the order of the steps: each line is refused (nothing written, nothing held)
// before the step it follows and once its own step is recorded; the journal read back holds only
// the lines taken.
TEST(JobLedger, ALineOutOfItsOrderOrASecondOneIsRefused) {
    using L = jobs::JobLedger;
    struct Step {
        const char* name;
        std::function<bool(L&)> write;
    };
    const std::vector<Step> steps = {
        {"closed", [](L& l) { return l.closed().ok(); }},
        {"copying", [](L& l) { return l.copying("J_1\\").ok(); }},
        {"copied", [](L& l) { return l.copied("J_1\\").ok(); }},
        {"sent", [](L& l) { return l.sent().ok(); }},
        {"inserter begun", [](L& l) { return l.inserterFile(false).ok(); }},
        {"inserter whole", [](L& l) { return l.inserterWhole("L:\\S.jaf").ok(); }},
        {"inserter log", [](L& l) { return l.inserterLog("P:\\S.jaf").ok(); }},
        {"inserter done", [](L& l) { return l.inserterFile(true).ok(); }},
        {"registration begun", [](L& l) { return l.registration(false).ok(); }},
        {"check begun", [](L& l) { return l.checkNotice(false).ok(); }},
        {"check given", [](L& l) { return l.checkNotice(true).ok(); }},
        {"registration done", [](L& l) { return l.registration(true).ok(); }},
        {"announce begun", [](L& l) { return l.announced(false).ok(); }},
        {"announce given", [](L& l) { return l.announced(true).ok(); }},
    };
    LedgerRig r;
    std::optional<L> ledger = L::begin(r.files, r.path, r.head());
    ASSERT_TRUE(ledger);
    ASSERT_TRUE(ledger->document(r.document(1)).ok());
    // The same document twice is a second line of a step done.
    EXPECT_FALSE(ledger->document(r.document(1)).ok());
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string before = TestFolder::read(*r.files.native(r.path));
        // The step after this one is refused before it (but for the two that may also follow
        // the step before it), and so is the last; the journal stays as it was.
        const std::string next = i + 1 < steps.size() ? steps[i + 1].name : "";
        if (!next.empty() && next != "inserter log" && next != "inserter done") {
            EXPECT_FALSE(steps[i + 1].write(*ledger)) << next << " before " << steps[i].name;
        }
        if (i + 1 < steps.size()) {
            EXPECT_FALSE(steps.back().write(*ledger)) << "the last before " << steps[i].name;
        }
        EXPECT_EQ(TestFolder::read(*r.files.native(r.path)), before) << steps[i].name;
        EXPECT_TRUE(steps[i].write(*ledger)) << steps[i].name;
        // A copy into the hot folder cut short is begun again; every other step is done once.
        if (steps[i].name != std::string("copying")) {
            EXPECT_FALSE(steps[i].write(*ledger)) << "a second " << steps[i].name;
        }
    }
    // Nothing of a job that is closed takes a document any more.
    EXPECT_FALSE(ledger->document(r.document(2)).ok());
    EXPECT_FALSE(ledger->batchTexts("008", {"OXEL", "DCP"}).ok());
    std::optional<L> back = L::takeUp(r.files, r.path);
    ASSERT_TRUE(back);
    const jobs::JobJournal& j = back->record();
    EXPECT_EQ(j.documents.size(), 1u);
    EXPECT_TRUE(j.inserterDone && j.checkGiven && j.registrationDone && j.announced);
    EXPECT_EQ(j.inserterLog, "P:\\S.jaf");
    const std::string text = TestFolder::read(*r.files.native(r.path));
    for (const char* line : {"\nN\n", "\nL\n", "\nV\n", "\nv\n", "\nQ\tP:\\\\S.jaf\n"}) {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        EXPECT_EQ(n, 1u) << line;
    }
}

// In test mode the inserter file and the registration are no steps of the job: a resumed job's
// notice follows the hand-off.
TEST(JobLedger, InTestModeTheNoticeFollowsTheHandOff) {
    LedgerRig r;
    jobs::JobJournal head = r.head();
    head.testMode = true;
    std::optional<jobs::JobLedger> ledger = jobs::JobLedger::begin(r.files, r.path, head);
    ASSERT_TRUE(ledger);
    ASSERT_TRUE(ledger->closed().ok());
    EXPECT_FALSE(ledger->announced(false).ok());
    EXPECT_FALSE(ledger->sent().ok()); // no copy recorded whole yet
    ASSERT_TRUE(ledger->copying("J_1\\").ok() && ledger->copied("J_1\\").ok());
    ASSERT_TRUE(ledger->sent().ok());
    EXPECT_FALSE(ledger->inserterFile(false).ok());
    EXPECT_FALSE(ledger->registration(false).ok());
    EXPECT_TRUE(ledger->announced(false).ok());
    EXPECT_TRUE(ledger->announced(true).ok());
}
