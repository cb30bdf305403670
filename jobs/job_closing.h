// A job closed from its ledger, on one path for a job just built and a job taken up after a
// stop: the closing outputs (job_outputs.h), the hand-off, the inserter file and the print
// registration (hand_off.h), then the ledger removed. The jobs a stop left are taken up at
// start-up and at every run: documents short of their point of no return go back to waiting
// (a job left with none is removed), the moves of the others are finished, and the job is
// closed; a job finished so gets one log line and one warning mail.
#pragma once

#include "jobs/hand_off.h"
#include "jobs/job_context.h"
#include "jobs/job_ledger.h"
#include "jobs/job_operator.h"
#include "jobs/job_outputs.h"

#include <cstddef>
#include <set>
#include <string>

namespace vorn::jobs {

class DocumentMoves;
class GuNumbers;

class JobClosing {
public:
    JobClosing(const JobContext& context, GuNumbers& guNumbers)
        : svc_(context.services), settings_(context.settings), win_(context.window), gu_(guNumbers),
          moves_(context.moves), op_(context.op), outputs_(context), handOff_(context) {}

    // The closing steps of the ledger's job, each skipped when the ledger has it done.
    StepResult close(JobLedger& ledger);
    // The ledger of a finished job goes (or is marked done where it stands, said once by this
    // process however often it is found again); answers whether it went.
    bool remove(JobLedger& ledger);
    // A job with no document past its point of no return leaves nothing behind: its folders
    // (the job folder and the empty backup job folder), its journal, and its GU numbers go to
    // the next job of its documents.
    void drop(const JobJournal& j, const std::string& journal);
    // The ledger holds the job's GU numbers: their reservations are not needed any more.
    void keepGuNumbers(const JobJournal& j);
    void returnGuNumbers(const JobJournal& j);
    // Every job a stop left; answers how many journals it found. At start-up (`startUp`) also
    // the leftovers of the server's replacing writes cut short by a stop go, in every folder it
    // writes that no journal names: the program folder and its data folders ("____..."), the
    // intake, the hot folder, the inserter's share and the production logs' copy of it (a job's
    // own folders go at its resume).
    size_t resumeJobs(bool startUp = false);

private:
    // Answers whether the journal was taken up (not one already done).
    bool resumeJob(const std::string& journal);
    void removeLeftovers();

    shell::Services& svc_;
    const shell::Settings& settings_;
    shell::MainWindowState& win_;
    GuNumbers& gu_;
    DocumentMoves& moves_;
    JobOperator& op_;
    JobOutputs outputs_;
    HandOff handOff_;
    std::set<std::string> saidNotRemoved_; // the journals said as not removed
};

} // namespace vorn::jobs
