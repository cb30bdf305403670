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

bool JobLedger::batchTables(const TableImage& table) {
    if (!journalBatch(*files_, path_, table))
        return false;
    j_.batchTables.push_back(table);
    return true;
}

bool JobLedger::document(JournalDocument d) {
    if (!journalDocument(*files_, path_, d))
        return false;
    j_.documents.push_back(std::move(d));
    return true;
}

bool JobLedger::closed() { return journalClosed(*files_, path_) && (j_.closed = true); }

bool JobLedger::warned() { return journalWarned(*files_, path_) && (j_.warned = true); }

bool JobLedger::copying(const std::string& name) {
    if (!journalCopying(*files_, path_, name))
        return false;
    j_.copying = name;
    return true;
}

bool JobLedger::copied(const std::string& name) {
    if (!journalCopied(*files_, path_, name))
        return false;
    j_.copied = name;
    return true;
}

bool JobLedger::sent() { return journalSent(*files_, path_) && (j_.sent = true); }

bool JobLedger::inserterFile(bool done) {
    if (!journalInserter(*files_, path_, done))
        return false;
    (done ? j_.inserterDone : j_.inserterBegun) = true;
    return true;
}

bool JobLedger::inserterWhole(const std::string& drop) {
    if (!journalInserterWhole(*files_, path_, drop))
        return false;
    j_.inserterWhole = drop;
    return true;
}

bool JobLedger::registration(bool done) {
    if (!journalRegistration(*files_, path_, done))
        return false;
    (done ? j_.registrationDone : j_.registrationBegun) = true;
    return true;
}

bool JobLedger::announced() { return journalAnnounced(*files_, path_) && (j_.announced = true); }

bool JobLedger::end() { return endJournal(*files_, path_); }

} // namespace vorn::jobs
