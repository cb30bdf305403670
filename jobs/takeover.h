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
// mail goes out for it; a row that cannot be written is left to the caller, which reports the
// database once for every document it holds back.
#pragma once

#include "jobs/db_code_pools.h"
#include "jobs/intake_text.h"
#include "shell/settings.h"

#include <algorithm>
#include <cstddef>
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

namespace vorn::backoffice {
class MailNotices;
}

namespace vorn::jobs {

class FilePools;
class IntakeHost;

struct TakeOverResult {
    bool takenOver = false;
    std::string code; // the code text written into the receipt
    // The production-database row could not be written: the document waits without its
    // receipt (its code stays reserved for it), and the caller reports the database.
    bool rowMissing = false;
};

// Line 2 of a metadata file after its take-over: the fields of the record as read (cut to the
// first 28 when it has more) + ";" + CLSID + ";" + code.
std::string takenOverRecord(const std::vector<std::string>& fields, std::string_view clsid,
                            std::string_view code);

// The largest metadata file the intake reads (metaMAXKB, in KiB; 1 KiB at the least).
inline std::size_t metaFileLimit(const shell::GeneralSettings& general) {
    return static_cast<std::size_t>(std::max(1, general.metaMAXKB)) * 1024;
}

class TakeOver {
public:
    TakeOver(shell::Services& services, const shell::Settings& settings, IntakeHost& host,
             backoffice::MailNotices& mail, FilePools& filePools, DbCodePools& dbPools);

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
    // The code text for the rule (a pool answer or a fixed text), the pool's name and the
    // label that names it to the operator ("pool MARKET JOLB ...").
    std::string takeCode(const CodeRule& rule, int pages, const std::string& time,
                         const std::string& pdf, std::string& poolName, std::string& poolLabel);
    void refuse(const std::string& metaName, const std::string& why);
    // The bad rows the database pools found in the last take: one line and one alert mail each.
    void reportBadRows(const std::string& poolLabel);
    // A document that took its code but could not be written: logged once, one alert mail.
    void stuck(const std::string& metaName, const std::string& why);
    void forget(const std::string& metaName);

    shell::Services& services_;
    const shell::Settings& settings_;
    IntakeHost& host_;
    backoffice::MailNotices& mail_;
    FilePools& filePools_;
    DbCodePools& dbPools_;
    std::set<std::string> alerted_;
    RowWriter rowWriter_;
    std::map<std::string, std::string> reserved_;          // PDF (upper case) -> its code
    std::map<std::string, std::set<std::string>> refused_; // document -> reasons logged
    std::set<std::string> stuckMailed_;
};

} // namespace vorn::jobs
