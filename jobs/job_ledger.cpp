#include "jobs/job_ledger.h"

namespace vorn::jobs {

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

template <class Write> bool JobLedger::step(bool inOrder, const Write& write) {
    return inOrder && !j_.ended && write(*files_, path_);
}

bool JobLedger::batchTexts(const std::string& batch, const print::BatchTexts& texts) {
    if (!step(!j_.closed, [&](auto& f, auto& p) { return journalBatch(f, p, batch, texts); }))
        return false;
    j_.texts(batch) = texts;
    return true;
}

bool JobLedger::document(JournalDocument d) {
    const bool fresh = !j_.closed && !j_.document(d.batch, d.position);
    if (!step(fresh, [&](auto& f, auto& p) { return journalDocument(f, p, d); }))
        return false;
    j_.documents.push_back(std::move(d));
    return true;
}

bool JobLedger::closed() { return step(!j_.closed, journalClosed) && (j_.closed = true); }

bool JobLedger::warned() {
    return step(j_.closed && !j_.sent && !j_.warned, journalWarned) && (j_.warned = true);
}

bool JobLedger::copying(const std::string& name) {
    if (!step(j_.closed && !j_.sent && !name.empty(),
              [&](auto& f, auto& p) { return journalCopying(f, p, name); }))
        return false;
    j_.copying = name;
    return true;
}

bool JobLedger::copied(const std::string& name) {
    if (!step(j_.closed && !j_.sent && j_.copying == name && j_.copied != name,
              [&](auto& f, auto& p) { return journalCopied(f, p, name); }))
        return false;
    j_.copied = name;
    return true;
}

bool JobLedger::sent() {
    return step(j_.closed && !j_.sent && !j_.copied.empty(), journalSent) && (j_.sent = true);
}

bool JobLedger::inserterFile(bool done) {
    const bool inOrder =
        done ? j_.inserterBegun && !j_.inserterDone : j_.sent && !j_.testMode && !j_.inserterBegun;
    if (!step(inOrder, [&](auto& f, auto& p) { return journalInserter(f, p, done); }))
        return false;
    (done ? j_.inserterDone : j_.inserterBegun) = true;
    return true;
}

bool JobLedger::inserterWhole(const std::string& drop) {
    if (!step(j_.inserterBegun && !j_.inserterDone && j_.inserterWhole.empty() && !drop.empty(),
              [&](auto& f, auto& p) { return journalInserterWhole(f, p, drop); }))
        return false;
    j_.inserterWhole = drop;
    return true;
}

bool JobLedger::inserterLog(const std::string& copy) {
    if (!step(j_.inserterBegun && !j_.inserterDone && j_.inserterLog.empty() && !copy.empty(),
              [&](auto& f, auto& p) { return journalInserterLog(f, p, copy); }))
        return false;
    j_.inserterLog = copy;
    return true;
}

bool JobLedger::registration(bool done) {
    const bool inOrder =
        done ? j_.registrationBegun && !j_.registrationDone && j_.checkBegun == j_.checkGiven
             : j_.sent && !j_.testMode && j_.inserterDone && !j_.registrationBegun;
    if (!step(inOrder, [&](auto& f, auto& p) { return journalRegistration(f, p, done); }))
        return false;
    (done ? j_.registrationDone : j_.registrationBegun) = true;
    return true;
}

bool JobLedger::checkNotice(bool given) {
    const bool open = j_.registrationBegun && !j_.registrationDone;
    const bool inOrder = open && (given ? j_.checkBegun && !j_.checkGiven : !j_.checkBegun);
    if (!step(inOrder, [&](auto& f, auto& p) { return journalCheckNotice(f, p, given); }))
        return false;
    (given ? j_.checkGiven : j_.checkBegun) = true;
    return true;
}

bool JobLedger::announced(bool given) {
    const bool finished = j_.closed && j_.sent && (j_.testMode || j_.registrationDone);
    const bool inOrder =
        finished && (given ? j_.announceBegun && !j_.announced : !j_.announceBegun);
    if (!step(inOrder, [&](auto& f, auto& p) { return journalAnnounced(f, p, given); }))
        return false;
    (given ? j_.announced : j_.announceBegun) = true;
    return true;
}

bool JobLedger::end() { return endJournal(*files_, path_, j_.ended); }

} // namespace vorn::jobs
