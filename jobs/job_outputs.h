// The closing outputs of a job, made from its ledger: its rows shown in the window's tables, the
// GU files written whole, the CSV rows the ledger cannot vouch for added where missing, the
// listings and volumes of an earlier attempt removed, then the listing, the volumes, the box
// labels and the postcards.
#pragma once

#include "jobs/job_context.h"
#include "jobs/job_ledger.h"
#include "jobs/job_operator.h"

namespace vorn::jobs {

class JobProducts;

class JobOutputs {
public:
    explicit JobOutputs(const JobContext& context)
        : svc_(context.services), win_(context.window), products_(context.products),
          op_(context.op), inserterJob_(context.inserterJob) {}

    // The job's date as the ledger holds it; the window's tables (box labels, postcards,
    // listings, the inserter list outside test mode) show its rows.
    void restore(const JobJournal& j);
    // Every closing output, made from the ledger's rows; failed (kResultOutputsFailed) when one
    // could not be written all.
    StepResult write(const JobLedger& ledger);

private:
    bool writeGuFiles(const JobJournal& j);
    bool ensureCsvRows(const JobJournal& j);
    void removeEarlierOutputs(const JobJournal& j);

    shell::Services& svc_;
    shell::MainWindowState& win_;
    JobProducts& products_;
    JobOperator& op_;
    std::string& inserterJob_; // the context's: a resumed job names it
};

} // namespace vorn::jobs
