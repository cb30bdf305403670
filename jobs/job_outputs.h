// The closing outputs of a job, made from its ledger: the job's state put back and its rows shown
// in the window's tables, the GU files written whole, the CSV rows the ledger cannot vouch for
// added where missing, the listings and volumes of an earlier attempt removed, then the listing,
// the volumes, the box labels and the postcards.
#pragma once

#include "jobs/job_ledger.h"
#include "jobs/job_operator.h"

namespace vorn::shell {
class MainWindowState;
class Services;
} // namespace vorn::shell

namespace vorn::jobs {

class JobProducts;
struct JobState;

class JobOutputs {
public:
    JobOutputs(shell::Services& services, shell::MainWindowState& window, JobProducts& products,
               JobOperator& op, JobState& state)
        : svc_(services), win_(window), products_(products), op_(op), state_(state) {}

    // The job's state and date as the ledger holds them; the window's tables (box labels,
    // postcards, listings, the inserter list outside test mode) show its rows.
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
    JobState& state_;
};

} // namespace vorn::jobs
