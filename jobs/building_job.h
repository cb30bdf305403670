// The job being built, as the builder's frame (job_builder.h) and its documents' builder
// (batch_builder.h) share it: its parameters, names and folders, its two batches with their
// documents, the files it holds open, its counters, its ledger and how it stopped.
#pragma once

#include "jobs/catalogue.h"
#include "jobs/job_files.h"
#include "jobs/job_ledger.h"
#include "jobs/job_operator.h"
#include "jobs/job_plan.h"
#include "jobs/job_rules.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::platform {
class ListTable;
}
namespace vorn::backoffice {
class ProductionDbSession;
}

namespace vorn::jobs {

// One document of a batch: as it waits until it is built, then its record.
struct BuildingDocument : WaitingDocument {
    DocumentRecord record;
};

struct BuildingBatch {
    std::string name; // "008", "009"
    platform::ListTable* list = nullptr;
    platform::ListTable* listing = nullptr;
    platform::ListTable* cards = nullptr;
    std::string folder; // job folder + "\008\"
    std::string guNumber;
    std::vector<BuildingDocument> docs;
    BoxCount boxes;
    size_t built = 0;
    std::optional<records::BatchCsv> csv; // held open from the batch's first row to its end
    FolderNames names;                    // the batch folder's names: its print files go there
};

struct BuildingJob {
    BuildingJob();
    ~BuildingJob();
    BuildingJob(const BuildingJob&) = delete;
    BuildingJob& operator=(const BuildingJob&) = delete;

    std::string tariff, client, reference, root;
    bool newFile = true;
    JobParameters params;
    JobFolder folder;
    platform::ListTable* list = nullptr;
    std::string jobName, jobFolder, tariffFolder, backupRoot, backupCode, backupJob;
    std::string generalCsv;
    std::optional<records::GeneralCsv> general; // held open for the job's documents
    bool automaticAtStart = false, automatic = false;
    BuildingBatch b008, b009;
    int inserter = 0;
    int64_t pageTotal = 0;
    std::unique_ptr<backoffice::ProductionDbSession> db;
    std::optional<CardConstants> card;
    CardAccounts accounts;
    bool testMode = false;
    FolderNames backupNames;         // the backup job folder's names
    std::string journal;             // path text of the job's journal
    std::optional<JobLedger> ledger; // the journal, from before the first document
    bool csvIncomplete = false;      // the general CSV could not be opened
    bool holdClose = false;          // a journal or backup fault: the job is not closed in this run
    StepResult stop = StepResult::done(); // why the job stopped where it stands

    bool stopped() const { return !stop.ok(); }
    // The job stops where it stands (one box and one log line per run) with the result text.
    void stopWith(JobOperator& op, const std::string& result, const std::string& what,
                  const std::string& boxText);
    // A journal line could not be written, or a document's backup move failed: the job stops
    // and is not closed in this run.
    void journalFault(JobOperator& op);
    void backupFault(JobOperator& op);
};

} // namespace vorn::jobs
