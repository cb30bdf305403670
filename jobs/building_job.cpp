#include "jobs/building_job.h"

#include "backoffice/production_db.h"

namespace vorn::jobs {

BuildingJob::BuildingJob() = default;
BuildingJob::~BuildingJob() = default;

void BuildingJob::stopWith(JobOperator& op, const std::string& result, const std::string& what,
                           const std::string& boxText) {
    stop = StepResult::failed(result);
    op.announceStop(jobName, what, boxText);
}

void BuildingJob::journalFault(JobOperator& op) {
    holdClose = true;
    stop = op.journalFault(jobName, journal);
}

// The documents built stay the job's: a resume moves what is left once the folder takes it.
void BuildingJob::backupFault(JobOperator& op) {
    holdClose = true;
    stop = op.backupFault(jobName, backupJob);
}

} // namespace vorn::jobs
