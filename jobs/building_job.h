// The job being built, as the builder's frame (job_builder.h) makes it and its parts work on it:
// what it was asked for and what the frame settled before its first document (parameters,
// order, names and folders, customer texts), its two batches with their documents, and, from its
// journal on, its ledger with the files it holds open and the inserter job its documents fill.
// What the frame settled is fixed when the job is made; the rest changes only through the job's
// own operations.
#pragma once

#include "backoffice/inserter_job.h"
#include "jobs/catalogue.h"
#include "jobs/job_files.h"
#include "jobs/job_ledger.h"
#include "jobs/job_plan.h"
#include "jobs/job_products.h"
#include "jobs/job_rules.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::platform {
class FileLayer;
class ListTable;
} // namespace vorn::platform
namespace vorn::backoffice {
class ProductionDbSession;
}

namespace vorn::jobs {

// What a job is asked for: its tariff T, client C and reference tariff F, its output root R
// (ending in a slash), whether its CSV files begin anew, test mode, and the box labels its run
// made for it (its journal records them, its closing prints them).
struct JobRequest {
    std::string tariff, client, reference, root;
    bool newFile = true;
    bool testMode = false;
    print::BoxLabels labels{};
};

// The job's order in the order system (the default order number in test mode), and the inserter
// job named after it.
struct JobOrder {
    std::string numCOMMESSA = "00000000";
    OrderRecord recCOMMESSA;
    PrintRecord recSTAMPA;
    std::string inserterJob; // the inserter job's name
};

// What the frame settles before the job's first document, once: fixed when the job is made.
struct JobSettled {
    JobRequest request; // the tariff as the parameter table gives it
    JobParameters params;
    JobFolder folder;
    platform::ListTable* list = nullptr; // the per-job list
    JobOrder order;
    JobNames names;
    std::string tariffFolder, generalCsv;
    std::string customer;       // the per-job list's customer text (jobAZIENDA)
    std::string omo008, omo009; // the batches' approval codes of the per-job list
    CardAccounts accounts;
};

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
    std::vector<BuildingDocument> docs;
    BoxCount boxes;
    std::optional<records::BatchCsv> csv; // held open from the batch's first row to its end
    FolderNames names;                    // the batch folder's names: its print files go there
};

class BuildingJob {
public:
    explicit BuildingJob(JobSettled settled);
    ~BuildingJob();
    BuildingJob(const BuildingJob&) = delete;
    BuildingJob& operator=(const BuildingJob&) = delete;

    const JobSettled& settled() const { return settled_; }
    const JobRequest& request() const { return settled_.request; }
    const JobParameters& params() const { return settled_.params; }
    const std::string& jobName() const { return settled_.names.jobName; }
    const std::string& jobFolder() const { return settled_.names.jobFolder; }
    const std::string& backupJob() const { return settled_.names.backupJob; }
    platform::ListTable& list() const { return *settled_.list; }

    // The job's batches: the batch builder's (batch_builder.h), which splits, checks and builds
    // them.
    BuildingBatch b008, b009;

    // --- from the journal on ---
    // The journal written, the job has its ledger: the one record of what the job has done.
    void begin(JobLedger ledger) { ledger_.emplace(std::move(ledger)); }
    JobLedger& ledger() { return *ledger_; }
    const JobLedger& ledger() const { return *ledger_; }
    // The ledger handed over (a job dropped whole before its first document).
    std::optional<JobLedger> endLedger();

    // The files the job holds open for its documents: the production database's session (null
    // when there is none) and the general CSV (answered, for its header), until close(); and
    // the backup job folder's names.
    records::GeneralCsv& open(platform::FileLayer& files,
                              std::unique_ptr<backoffice::ProductionDbSession> db);
    backoffice::ProductionDbSession* db() const { return db_.get(); }
    records::GeneralCsv& general() { return *general_; }
    FolderNames& backupNames() { return backupNames_; }
    void close();

    // --- the inserter job its documents fill ---
    const backoffice::InserterJob& inserterJob() const { return inserter_; }
    // The inserter figure of the document being placed, after the one before it.
    int sheet() const { return sheet_; }
    // A document placed: the next sheet; taken back: the sheet as it was before it.
    void placeSheet();
    void takeBackSheet(int before);
    // A document built: the figure the next one follows, from its page total.
    void sheetsAfter(int pageTotal) { sheet_ = inserterAfter(pageTotal); }

private:
    JobSettled settled_;
    std::optional<JobLedger> ledger_;
    std::unique_ptr<backoffice::ProductionDbSession> db_;
    std::optional<records::GeneralCsv> general_;
    FolderNames backupNames_;
    backoffice::InserterJob inserter_;
    int sheet_ = 0;
};

} // namespace vorn::jobs
