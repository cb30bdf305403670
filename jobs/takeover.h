// The take-over of a new document: the first time the intake scan finds a pair without its
// receipt CLSID.001, the document gets its tracking code (or the status text of a product
// without tracking) from the source its file name's tokens choose, its metadata file is
// extended with the CLSID and the code (fields 28 and 29), and the receipt .001 answers the
// sender's program.
//
// A document is taken over only when all of it can be done:
//  - its record must hold at least 28 fields (a shorter one would never carry the code);
//  - a code pool must answer a code: an error or empty answer ("***********", "",
//    "lungh. 11!" ...) is never written as a registered letter's code; the document waits for
//    the next scan, with an ATTENZIONE line and (once until that pool answers again) an alert
//    mail;
//  - the metadata file is replaced durably first, then the production-database row is written
//    (when a row writer is set), and the receipt last, so a receipt never stands beside a
//    metadata file without the code or without its row, also after a crash.
// A document whose files cannot be written waits with the code it took: every later attempt
// (and, for the file pools, every attempt after a restart) gives it that same code, so a stuck
// document never uses up codes. Its ATTENZIONE line is written once per reason and one alert
// mail goes out for it.
#pragma once

#include "jobs/intake_text.h"
#include "shell/settings.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {
class Services;
}

namespace vorn::jobs {

class CodePoolsDb;
class FilePools;
class IntakeHost;

// The database code pools the take-over draws from, bound by the application to a
// CodePoolsDb (dbPoolLinks); each takes the page count, the take-over time text and the PDF
// path. An unbound pool answers kCodeFailed.
struct DbPoolLinks {
    using Take = std::function<std::string(int, const std::string&, const std::string&)>;
    Take codTrackNEW;    // insurer group ([DU_QE] pool)
    Take codTrackNEW_SM; // SMART pool
    Take codTrackNEW_QE; // the utility's pool
    Take codTrackNEW_VM; // energy group ([DU_VM] pool)
    // Called at the start of every scan: a database host found down skips the rest of the
    // scan's database takes, and is tried again at the next scan.
    std::function<void()> beginScan = [] {};
};
DbPoolLinks dbPoolLinks(CodePoolsDb& pools);

struct TakeOverResult {
    bool takenOver = false;
    std::string code; // the code text written into the receipt
};

class TakeOver {
public:
    TakeOver(shell::Services& services, const shell::Settings& settings, IntakeHost& host,
             FilePools& filePools, DbPoolLinks dbPools);

    // Takes over the document whose metadata file name (without folder) is `metaName` in the
    // intake folder. `pages` is the PDF's page count when the caller has it; otherwise it is
    // counted here.
    TakeOverResult leggiFILES_Make001(const std::string& metaName,
                                      std::optional<int> pages = std::nullopt);

    // The pools that failed and have mailed; cleared for a pool when it answers a code again.
    const std::set<std::string>& alertedSources() const { return alerted_; }

    // Writes the production-database row of a document (its record with fields 28 and 29 set,
    // its page count) before its receipt; false keeps the document waiting.
    using RowWriter = std::function<bool(const std::vector<std::string>&, int)>;
    void setRowWriter(RowWriter writer) { rowWriter_ = std::move(writer); }

private:
    // The code text for the rule (a pool answer or a fixed text), and the pool's name.
    std::string takeCode(const CodeRule& rule, int pages, const std::string& time,
                         const std::string& pdf, std::string& poolName);
    void refuse(const std::string& metaName, const std::string& why);
    // A document that took its code but could not be written: logged once, one alert mail.
    void stuck(const std::string& metaName, const std::string& why);
    void forget(const std::string& metaName);

    shell::Services& services_;
    const shell::Settings& settings_;
    IntakeHost& host_;
    FilePools& filePools_;
    DbPoolLinks dbPools_;
    std::set<std::string> alerted_;
    RowWriter rowWriter_;
    std::map<std::string, std::string> reserved_;          // PDF (upper case) -> its code
    std::map<std::string, std::set<std::string>> refused_; // document -> reasons logged
    std::set<std::string> stuckMailed_;
};

} // namespace vorn::jobs
