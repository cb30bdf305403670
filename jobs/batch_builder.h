// The documents of a job: split into its batches by their pages, checked before the job builds
// any (metadata and PDF still there, the cover logos, the hot folder), then built one at a time.
// Per document: the page total with cover and duplex padding, the inserter figure and the box,
// the print file (written under a scratch name and renamed), the production-database row, the
// .002, the ledger's line (the document's point of no return), then the source moves, the CSV
// rows and the metadata move. A document that cannot be finished before its point of no return
// gives its place back and stays waiting.
#pragma once

#include "jobs/building_job.h"

namespace vorn::shell {
class MainWindowState;
class Services;
class Settings;
} // namespace vorn::shell
namespace vorn::backoffice {
class ProductionDb;
}

namespace vorn::jobs {

class DocumentMoves;
class JobHost;
class JobProducts;
struct JobState;

class BatchBuilder {
public:
    BatchBuilder(shell::Services& services, const shell::Settings& settings,
                 shell::MainWindowState& window, JobHost& host, JobProducts& products,
                 backoffice::ProductionDb* productionDb, DocumentMoves& moves, JobOperator& op,
                 JobState& state)
        : svc_(services), settings_(settings), win_(window), host_(host), products_(products),
          db_(productionDb), moves_(moves), op_(op), state_(state) {}

    // The job's list into its batches (the lists lvw008 and lvw009).
    void split(BuildingJob& job);
    // The documents of the batches read and checked; failed when the job must not be built.
    StepResult check(BuildingJob& job);
    // The documents of one batch, until the job stops.
    void build(BuildingJob& job, BuildingBatch& batch);

private:
    struct Placement;
    bool buildDocument(BuildingJob& job, BuildingBatch& batch, size_t i);
    void readDocumentFlags(const DocumentRecord& record);
    int countPages(const std::string& source, int pages);
    Placement placeDocument(BuildingJob& job, BuildingBatch& batch, const BuildingDocument& d);
    void undoDocument(BuildingJob& job, BuildingBatch& batch, const Placement& place);
    bool writePrintFile(BuildingJob& job, BuildingBatch& batch, const BuildingDocument& d,
                        const Placement& place, const std::string& source);
    std::string coverLogo(const std::string& code);
    std::string receiptNameOf(const BuildingDocument& d);
    std::string writeReceipt(const BuildingDocument& d);
    JournalDocument journalEntry(BuildingJob& job, const BuildingBatch& batch,
                                 const BuildingDocument& d, const DocumentPlace& place);
    // Answers whether the document's backup moves are done.
    bool finishDocument(BuildingJob& job, BuildingBatch& batch, BuildingDocument& d,
                        const JournalDocument& done, const std::string& receiptName);

    shell::Services& svc_;
    const shell::Settings& settings_;
    shell::MainWindowState& win_;
    JobHost& host_;
    JobProducts& products_;
    backoffice::ProductionDb* db_;
    DocumentMoves& moves_;
    JobOperator& op_;
    JobState& state_;
};

} // namespace vorn::jobs
