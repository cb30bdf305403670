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

#include "jobs/job_ledger.h"
#include "jobs/job_operator.h"

#include <functional>

namespace vorn::shell {
class Services;
class Settings;
} // namespace vorn::shell

namespace vorn::jobs {

class JobHost;
class JobProducts;
struct JobState;

class HandOff {
public:
    HandOff(shell::Services& services, const shell::Settings& settings, JobHost& host,
            JobProducts& products, JobOperator& op, JobState& state)
        : svc_(services), settings_(settings), host_(host), products_(products), op_(op),
          state_(state) {}

    // The job folder copied to print production.
    StepResult send(JobLedger& ledger);
    // The inserter job file (outside test mode).
    StepResult inserterFile(JobLedger& ledger);
    // The print registration of the job's pages with the month's order (outside test mode).
    StepResult registration(JobLedger& ledger);

private:
    enum class OnceStep { InserterFile, Registration };
    // `make` and `unconfirmed` answer false when a journal line of theirs could not be written.
    StepResult stepOnce(JobLedger& ledger, OnceStep step, const std::function<bool()>& make,
                        const std::function<bool()>& unconfirmed);

    shell::Services& svc_;
    const shell::Settings& settings_;
    JobHost& host_;
    JobProducts& products_;
    JobOperator& op_;
    JobState& state_;
};

} // namespace vorn::jobs
