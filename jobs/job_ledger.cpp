/*
 * Passes each step of a job through one gate, step(): first whether it is the step's turn, then
 * the line on the disk, then the change in memory. The recording methods work out their turn from
 * the marks that earlier steps left in j_. takeUp fills j_ from the same lines, so the same tests
 * serve a new job and a resumed one.
 */
#include "jobs/job_ledger.h"

namespace vorn::jobs {

// `head` is held as given, but createJournal writes only its first part, so it should carry no
// documents or stage marks yet.
std::optional<JobLedger> JobLedger::begin(platform::FileLayer& files, std::string path,
                                          JobJournal head) {
    if (!createJournal(files, path, head))
        return std::nullopt;
    return JobLedger(files, std::move(path), std::move(head), true);
}

std::optional<JobLedger> JobLedger::takeUp(platform::FileLayer& files, std::string path) {
    std::optional<JobJournal> j = readJournal(files, path);
    if (!j)
        return std::nullopt;
    return JobLedger(files, std::move(path), std::move(*j), false);
}

// The && chain fixes the order: a step out of turn never reaches the disk, and `hold` runs only
// after a successful write. A refusal and a failed write give the same result.
template <class Write, class Hold>
StepResult JobLedger::step(bool inOrder, const Write& write, const Hold& hold) {
    // The file layer's answer becomes the job's here, and only here.
    if (!inOrder || j_.ended || !write(*files_, path_))
        return StepResult::held(kResultJournal);
    hold();
    return StepResult::done();
}

// Can be repeated until the job is closed; the later texts replace the earlier ones.
StepResult JobLedger::batchTexts(const std::string& batch, const print::BatchTexts& texts) {
    return step(
        !j_.closed, [&](auto& f, auto& p) { return journalBatch(f, p, batch, texts); },
        [&] { j_.texts(batch) = texts; });
}

// `d` is captured by reference, written first and moved into the record only afterwards. A second
// document with the same batch and position is refused.
StepResult JobLedger::document(JournalDocument d) {
    const bool fresh = !j_.closed && !j_.document(d.batch, d.position);
    return step(
        fresh, [&](auto& f, auto& p) { return journalDocument(f, p, d); },
        [&] { j_.documents.push_back(std::move(d)); });
}

StepResult JobLedger::closed() {
    return step(!j_.closed, journalClosed, [&] { j_.closed = true; });
}

StepResult JobLedger::warned() {
    return step(j_.closed && !j_.sent && !j_.warned, journalWarned, [&] { j_.warned = true; });
}

// A new name may follow an earlier one, as when a copy is begun again.
StepResult JobLedger::copying(const std::string& name) {
    return step(
        j_.closed && !j_.sent && !name.empty(),
        [&](auto& f, auto& p) { return journalCopying(f, p, name); }, [&] { j_.copying = name; });
}

// The name must be the one last begun: after copying("a"), copied("b") is refused, and so is a
// second copied("a").
StepResult JobLedger::copied(const std::string& name) {
    return step(
        j_.closed && !j_.sent && j_.copying == name && j_.copied != name,
        [&](auto& f, auto& p) { return journalCopied(f, p, name); }, [&] { j_.copied = name; });
}

StepResult JobLedger::sent() {
    return step(j_.closed && !j_.sent && !j_.copied.empty(), journalSent, [&] { j_.sent = true; });
}

// A test-mode job cannot begin this step, so the later inserter and registration lines are refused
// for it too.
StepResult JobLedger::inserterFile(bool done) {
    const bool inOrder =
        done ? j_.inserterBegun && !j_.inserterDone : j_.sent && !j_.testMode && !j_.inserterBegun;
    return step(
        inOrder, [&](auto& f, auto& p) { return journalInserter(f, p, done); },
        [&] { (done ? j_.inserterDone : j_.inserterBegun) = true; });
}

StepResult JobLedger::inserterWhole(const std::string& drop) {
    return step(
        j_.inserterBegun && !j_.inserterDone && j_.inserterWhole.empty() && !drop.empty(),
        [&](auto& f, auto& p) { return journalInserterWhole(f, p, drop); },
        [&] { j_.inserterWhole = drop; });
}

StepResult JobLedger::inserterLog(const std::string& copy) {
    return step(
        j_.inserterBegun && !j_.inserterDone && j_.inserterLog.empty() && !copy.empty(),
        [&](auto& f, auto& p) { return journalInserterLog(f, p, copy); },
        [&] { j_.inserterLog = copy; });
}

StepResult JobLedger::registration(bool done) {
    // The two marks are equal when no notice was begun or when it was also given. With a notice
    // begun and not given, done is refused until checkNotice(true).
    const bool inOrder =
        done ? j_.registrationBegun && !j_.registrationDone && j_.checkBegun == j_.checkGiven
             : j_.sent && !j_.testMode && j_.inserterDone && !j_.registrationBegun;
    return step(
        inOrder, [&](auto& f, auto& p) { return journalRegistration(f, p, done); },
        [&] { (done ? j_.registrationDone : j_.registrationBegun) = true; });
}

StepResult JobLedger::checkNotice(bool given) {
    const bool open = j_.registrationBegun && !j_.registrationDone;
    const bool inOrder = open && (given ? j_.checkBegun && !j_.checkGiven : !j_.checkBegun);
    return step(
        inOrder, [&](auto& f, auto& p) { return journalCheckNotice(f, p, given); },
        [&] { (given ? j_.checkGiven : j_.checkBegun) = true; });
}

StepResult JobLedger::announced(bool given) {
    // A test-mode job has no registration to wait for, so its hand-off is enough.
    const bool finished = j_.closed && j_.sent && (j_.testMode || j_.registrationDone);
    const bool inOrder =
        finished && (given ? j_.announceBegun && !j_.announced : !j_.announceBegun);
    return step(
        inOrder, [&](auto& f, auto& p) { return journalAnnounced(f, p, given); },
        [&] { (given ? j_.announced : j_.announceBegun) = true; });
}

bool JobLedger::end() { return endJournal(*files_, path_, j_.ended); }

} // namespace vorn::jobs
