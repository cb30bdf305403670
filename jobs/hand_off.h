// The steps of a closed job that go outside the server, each journalled in the job's ledger so
// that no stop repeats it: the copy of the job folder into print production's hot folder, the
// inserter job file and the print registration with the orders interface.
//
// The copy goes to "~" + its stamped name and takes its name once it is whole; a copy whole when
// the run stopped takes its name at the next attempt, one cut short is removed and made again. A
// failed copy is said once per job (box, warning mail) and tried again at every run. The inserter
// file (each of its two copies, the share's and the production logs', journalled whole before it
// takes its name) and the registration are each journalled before and after: one begun and not
// confirmed is not made again (the inserter takes its files away; the orders interface cannot
// tell whether a registration arrived, so the operator gets a mail to check it, itself
// journalled before and after, so that it comes at most once).
#pragma once

#include "jobs/job_context.h"
#include "jobs/job_ledger.h"
#include "jobs/job_operator.h"

#include <cstdint>
#include <functional>

namespace vorn::jobs {

class JobProducts;

class HandOff {
public:
    explicit HandOff(const JobContext& context)
        : svc_(context.services), settings_(context.settings), products_(context.products),
          op_(context.op) {}

    // The job folder copied to print production.
    StepResult send(JobLedger& ledger);
    // The inserter job file (outside test mode), of the inserter job the ledger holds.
    StepResult inserterFile(JobLedger& ledger);
    // The print registration of the job's `pages` with the month's order (outside test mode).
    StepResult registration(JobLedger& ledger, int64_t pages);

private:
    enum class OnceStep { InserterFile, Registration };
    // `make` and `unconfirmed` answer the ledger's lines they write (failed: one not taken).
    StepResult stepOnce(JobLedger& ledger, OnceStep step, const std::function<StepResult()>& make,
                        const std::function<StepResult()>& unconfirmed);

    shell::Services& svc_;
    const shell::Settings& settings_;
    JobProducts& products_;
    JobOperator& op_;
};

} // namespace vorn::jobs
