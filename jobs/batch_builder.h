// The documents of a job: split into its batches by their pages, checked before the job builds
// any (metadata and PDF still there, the cover logos, the hot folder), then built one at a time.
// Per document: the page total with cover and duplex padding, the inserter figure and the box,
// the print file (written under a scratch name and renamed), the production-database row, the
// .002, the ledger's line (the document's point of no return), then the source moves, the CSV
// rows and the metadata move. A document that cannot be finished before its point of no return
// gives its place back and stays waiting.
#pragma once

#include "jobs/building_job.h"
#include "jobs/job_context.h"

namespace vorn::jobs {

class BatchBuilder {
public:
    explicit BatchBuilder(const JobContext& context)
        : svc_(context.services), settings_(context.settings), win_(context.window),
          products_(context.products), db_(context.productionDb), moves_(context.moves),
          op_(context.op) {}

    // The job's list into its batches (the lists lvw008 and lvw009).
    void split(BuildingJob& job);
    // The documents of the batches read and checked; failed when the job must not be built.
    StepResult check(BuildingJob& job);
    // The documents of one batch under its approval text (omoLOTTO), until the job stops; a
    // document that cannot be built stays waiting and the next one is built. Failed (and
    // stopping the job) when the production database, the ledger or the backup job folder did
    // not take a document.
    StepResult build(BuildingJob& job, BuildingBatch& batch, const std::string& approval);

private:
    struct Placement;
    // Done when the document is built or stays waiting.
    StepResult buildDocument(BuildingJob& job, BuildingBatch& batch, size_t i,
                             const std::string& approval);
    int countPages(const BuildingDocument& d, const std::string& source);
    Placement placeDocument(BuildingJob& job, BuildingBatch& batch, const BuildingDocument& d);
    void undoDocument(BuildingJob& job, BuildingBatch& batch, const Placement& place);
    // Whether the print file is written; one that is not gives the document back to waiting.
    bool writePrintFile(BuildingJob& job, BuildingBatch& batch, const BuildingDocument& d,
                        const Placement& place, const std::string& source,
                        const std::string& approval);
    std::string coverLogo(const std::string& code);
    std::string receiptNameOf(const BuildingDocument& d);
    std::string writeReceipt(const BuildingDocument& d);
    JournalDocument journalEntry(const BuildingJob& job, const BuildingBatch& batch,
                                 const BuildingDocument& d, const DocumentPlace& place,
                                 const std::string& approval);
    // Failed (the job stops, left to a resume) when the document's backup moves are not done.
    StepResult finishDocument(BuildingJob& job, BuildingBatch& batch, BuildingDocument& d,
                              const JournalDocument& done, const std::string& receiptName);

    shell::Services& svc_;
    const shell::Settings& settings_;
    shell::MainWindowState& win_;
    JobProducts& products_;
    backoffice::ProductionDb* db_;
    DocumentMoves& moves_;
    JobOperator& op_;
};

} // namespace vorn::jobs
