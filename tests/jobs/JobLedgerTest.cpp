// The job's ledger: a line is held only once it is on the disk, what a new ledger holds is what
// a ledger taken up after a stop reads back, and a line that cannot be written changes nothing.
#include "jobs/job_ledger.h"

#include "platform/file_layer.h"
#include "platform/path_layer.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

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
        j.labels = {"lvwDATA", "OX", "", {}};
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
        d.cardRow = {"00000" + std::to_string(position), "N§A"};
        d.listingRow = {"00000" + std::to_string(position), "'EU 1 - 1"};
        return d;
    }
};

} // namespace

TEST(JobLedger, WhatANewLedgerHoldsIsWhatATakenUpOneReadsBack) {
    LedgerRig r;
    std::optional<jobs::JobLedger> ledger = jobs::JobLedger::begin(r.files, r.path, r.head());
    ASSERT_TRUE(ledger);
    EXPECT_TRUE(ledger->csvRowsKnown());
    ASSERT_TRUE(ledger->batchTables({"lvwCAR8", "OXEL", "DCP", {}}));
    ASSERT_TRUE(ledger->document(r.document(1)));
    ASSERT_TRUE(ledger->document(r.document(2)));
    ASSERT_TRUE(ledger->closed());
    ASSERT_TRUE(ledger->copying("J_1\\"));
    ASSERT_TRUE(ledger->copied("J_1\\"));
    ASSERT_TRUE(ledger->sent());
    ASSERT_TRUE(ledger->inserterFile(false));
    ASSERT_TRUE(ledger->registration(false));

    std::optional<jobs::JobLedger> back = jobs::JobLedger::takeUp(r.files, r.path);
    ASSERT_TRUE(back);
    // A stop may have come between a document's line and its CSV rows.
    EXPECT_FALSE(back->csvRowsKnown());
    for (const jobs::JobLedger* l : {&*ledger, &*back}) {
        const jobs::JobJournal& j = l->record();
        EXPECT_EQ(j.jobName, "20251216_0702_1_OX");
        ASSERT_EQ(j.documents.size(), 2u);
        EXPECT_EQ(j.documents[1].cardRow, r.document(2).cardRow);
        EXPECT_EQ(j.documents[1].listingRow, r.document(2).listingRow);
        ASSERT_EQ(j.batchTables.size(), 1u);
        EXPECT_EQ(j.batchTables[0].toolTip, "DCP");
        EXPECT_TRUE(j.closed && j.sent && j.inserterBegun && j.registrationBegun);
        EXPECT_FALSE(j.inserterDone || j.registrationDone || j.warned || j.announced);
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
    EXPECT_FALSE(ledger->document(r.document(1)));
    EXPECT_FALSE(ledger->closed());
    EXPECT_FALSE(ledger->sent());
    EXPECT_FALSE(ledger->inserterFile(true));
    EXPECT_FALSE(ledger->copying("J_1\\"));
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
