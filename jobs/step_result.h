// What a step of a job answers, and the result texts a job ends with. A step is done, or it
// failed with the job's result text. A failure may also stop the job where it stands: the
// documents it has not built wait, and the run builds no other job after it. Such a stop either
// closes what the job built (`stopped`) or leaves the job to a resume, because its journal or its
// backup job folder did not take what the job did (`held`): it is then not closed in this run.
#pragma once

#include <string>
#include <utility>

namespace vorn::jobs {

// Result texts.
inline constexpr const char* kResultDone = "dati esportati correttamente";
inline constexpr const char* kResultNoParameters = "parametri del lavoro non trovati!";
inline constexpr const char* kResultGuFailed =
    "(GU) impossibile ottenere il numero di accettazione!";
inline constexpr const char* kResultLogoMissing = "(logo) manca il logo della società!";
inline constexpr const char* kResultNoHotFolder =
    "(TrelPRINT) cartella di produzione non raggiungibile!";
inline constexpr const char* kResultNotSent = "(TrelPRINT) commessa non inviata!";
inline constexpr const char* kResultDbFailed =
    "(DB) impossibile scrivere nel database di produzione!";
inline constexpr const char* kResultOutputsFailed =
    "(uscite) file del lavoro non scritti: commessa non inviata!";
inline constexpr const char* kResultJournal =
    "(lavoro) impossibile scrivere il giornale del lavoro!";
inline constexpr const char* kResultBackupFailed =
    "(bakLOC) documenti non spostati nel backup: commessa non inviata!";

class [[nodiscard]] StepResult {
public:
    static StepResult done() { return StepResult(Kind::Done, {}); }
    static StepResult failed(std::string result) {
        return StepResult(Kind::Failed, std::move(result));
    }
    // The job stops where it stands; what it built is closed.
    static StepResult stopped(std::string result) {
        return StepResult(Kind::Stopped, std::move(result));
    }
    // The job stops where it stands and is not closed in this run.
    static StepResult held(std::string result) { return StepResult(Kind::Held, std::move(result)); }

    bool ok() const { return kind_ == Kind::Done; }
    // The job stopped where it stands: the run stops with it.
    bool stopsRun() const { return kind_ == Kind::Stopped || kind_ == Kind::Held; }
    // The job is left to a resume: not closed in this run.
    bool holdsClose() const { return kind_ == Kind::Held; }
    // The result text of a failed step ("" when done).
    const std::string& result() const { return result_; }

private:
    enum class Kind { Done, Failed, Stopped, Held };
    StepResult(Kind kind, std::string result) : kind_(kind), result_(std::move(result)) {}
    Kind kind_;
    std::string result_;
};

// A job's result text: kResultDone, or its failure's.
inline std::string jobResultText(const StepResult& job) {
    return job.ok() ? std::string(kResultDone) : job.result();
}

} // namespace vorn::jobs
