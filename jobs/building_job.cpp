/*
 * Holds the state that changes while a job is built: its ledger, its open session and CSV, and the
 * sheet figures of its inserter job.
 */
#include "jobs/building_job.h"

#include "backoffice/production_db.h"

namespace vorn::jobs {

BuildingJob::BuildingJob(JobSettled settled) : settled_(std::move(settled)) {
    inserter_.name = settled_.order.inserterJob;
}

BuildingJob::~BuildingJob() = default;

std::optional<JobLedger> BuildingJob::endLedger() {
    std::optional<JobLedger> ledger = std::move(ledger_);
    // A moved-from optional stays engaged, so the reset is what leaves the job without a ledger.
    ledger_.reset();
    return ledger;
}

records::GeneralCsv& BuildingJob::open(platform::FileLayer& files,
                                       std::unique_ptr<backoffice::ProductionDbSession> db) {
    db_ = std::move(db);
    return general_.emplace(files, settled_.generalCsv);
}

void BuildingJob::close() {
    db_.reset();
    general_.reset();
}

void BuildingJob::placeSheet() {
    ++sheet_;
    inserter_.sheets.push_back(sheet_);
}

void BuildingJob::takeBackSheet(int before) {
    sheet_ = before;
    inserter_.sheets.pop_back();
}

} // namespace vorn::jobs
