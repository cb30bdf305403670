// The intake scan: the store of waiting documents (shell::WaitingStore) and its view lvwFILE
// rebuilt from the intake folder pathFTP at every refresh, each new pair taken over on the way
// (takeover.h), and the state the later tasks read (locFTP, daZIPPARE, the waiting count).
//
// A document pair is NAME.pdf and NAME.txt in pathFTP; characters 1 to 36 of NAME are the
// CLSID, characters 52 to 58 "_" + tariff + "_" + client + "_". Every listed document is one
// records::WaitingDocument in the store and one row of lvwFILE of twelve columns (docROW):
//   0 "0000" running number        6 field 28, the CLSID
//   1 metadata file name           7 field 29, the tracking code or status text
//   2 page count                   8 "CAP|BAC" basin key of field 9 (baciniORDINA)
//   3 .txt time "dd-mm-yyyy hh:mm:ss"  9 field 9, the CAP
//   4 tariff code (chars 53-54)    10 the .txt time "yyyymmddhhmmss" (the date sort key)
//   5 client code (chars 56-57)    11 "PAG|PAG" page key (pagineORDINA)
// with the PDF's position in the scan's name order (from 0) in its tool tip. The record as read
// stays with the document in the store, not in the row.
//
// Using it: start-up builds one Intake after the settings, the basin table and the pools
// (FilePools::codTrackLOAD_JO, codTrackLOAD_ZI; BasinTable::baciniLEGGI) and calls
// leggiNEWMAIL() for the first scan; the timer tick, the refresh command and the job runs call
// leggiNEWMAIL() again.
#pragma once

#include "jobs/intake_folder.h"
#include "jobs/takeover.h"
#include "platform/datetime.h"
#include "platform/file_layer.h"
#include "platform/list_table.h"
#include "records/waiting_document.h"
#include "shell/settings.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn::shell {
class SettingsHost;
}
namespace vorn::platform {
class FileLayer;
}
namespace vorn::shell {
class Services;
}
namespace vorn::backoffice {
class BasinTable;
class MailNotices;
class ProductionDb;
} // namespace vorn::backoffice

namespace vorn::jobs {

class FilePools;
class IntakeHost;
class JobCatalogue;

// The column headers of lvwFILE, one per docROW column.
inline constexpr const char* kDocRowHeaders[12] = {
    "#",   "[FILE] file name", "fac", "file date", "tar",    "cli", "id",
    "trk", "CAP|BAC",          "CAP", "DATA",      "PAG|PAG"};

// The answer of extractMETA when the metadata file cannot be read or has fewer than two lines.
inline constexpr const char* kMetaErrorPrefix = "ERRORE IN |";

// Line 2 of a metadata file (a path text), or "ERRORE IN |" + path + "|". The file is read at
// once and closed, so a waiting file never holds an open handle between scans. A file of more
// than `limit` bytes is read no further than that and answers the error text, with `tooLarge`
// set. The intake is the customers': the file is opened guarded (FileLayer::openGuarded), and
// `why` (when given) tells what was found instead of a regular file.
std::string extractMETA(const platform::FileLayer& files, const std::string& path,
                        std::size_t limit = SIZE_MAX, bool* tooLarge = nullptr,
                        platform::Refusal* why = nullptr);

class Intake {
public:
    // `productionDb` may be null (no production database on this server). The settings'
    // general.locFTP follows every scan; every refresh ends with the job selector of
    // `catalogue` rebuilt with the new per-job counts (initJOBS).
    Intake(shell::Services& services, shell::Settings& settings, shell::SettingsHost& settingsHost,
           IntakeHost& host, backoffice::MailNotices& mail, FilePools& filePools,
           backoffice::BasinTable& basins, backoffice::ProductionDb* productionDb,
           DbCodePools& dbPools, JobCatalogue& catalogue);

    // The refresh: the window steps around the scan, the MARKET pool rewritten and reloaded
    // when the scan took from it, the job selector rebuilt; timAUTO held stopped meanwhile.
    void leggiNEWMAIL();
    // The scan itself.
    void leggiFILES_LOC();

    // True when the intake folder was reachable at the last scan.
    bool locFTP() const { return locFTP_; }
    // Set by every scan that lists a document; cleared by the intake archive and at start-up.
    bool daZIPPARE() const { return daZIPPARE_; }
    void setDaZIPPARE(bool on) { daZIPPARE_ = on; }
    // The documents the last scan listed.
    size_t waitingCount() const;
    // The PDFs of the intake folder that the last scan found but could not list: not taken
    // over (no code, a record it cannot take), or not readable yet (no metadata file).
    size_t heldBackCount() const { return heldBack_; }

    TakeOver& takeOver() { return takeOver_; }

private:
    // Logs an ATTENZIONE line the first scan that finds `key`; `now` collects this scan's keys.
    void noteOnce(std::set<std::string>& now, const std::string& key, const std::string& text);
    // The production database's condition after a scan: the first scan that finds it
    // unwritable (`fault`) logs it, shows one box and sends one warning mail; the first scan
    // that writes to it again (`wrote`) logs that once.
    void noteDatabase(const std::string& fault, bool wrote);

    // The steps of a scan, in their order.
    struct Scan;
    struct ShownFields;
    // Looks for the intake folder (locFTP follows); false, logged, when it cannot be reached.
    bool reachIntakeFolder();
    // The production database's session for this scan, or the reason there is none.
    void openProductionDb(Scan& scan);
    // True when a row can be written; the write check is made once per scan, when first needed.
    bool dbWritable(Scan& scan);
    // The records the last scan's documents took over go back to them; the documents are
    // dropped.
    void takeBackRecords(std::vector<records::WaitingDocument> listed);
    // Marks the PDFs of this reading and puts them in name order (kept while they are the same).
    void orderWaitingPdfs();
    // The documents whose CLSID is, letter case ignored, that of another document of the order:
    // for each, the place of the one that keeps the CLSID (the first in the order whose receipt
    // stands under its own CLSID exactly, else the first in the order); SIZE_MAX for the rest.
    void findCollisions(Scan& scan);
    // Binds the take-over's row writer to this scan's session (none without a session).
    void bindRowWriter(Scan& scan);
    // Takes over and lists the document at place `n` of the order, or says why it waits
    // (false: it waits unlisted).
    bool listDocument(Scan& scan, size_t n);
    // The metadata record of the document, read again only when its file changed; false (said
    // once) when it is too large or cannot be read.
    bool readRecord(Scan& scan, WaitingDoc& doc,
                    const std::optional<platform::FileStamp>& metaStamp);
    // The PDF's page count, counted again only when the file changed; 0 pages said once.
    // The page count; none when the PDF is planted (a link, a FIFO, ...), said once.
    std::optional<int> countPages(Scan& scan, WaitingDoc& doc, const std::string& pdfName);
    void notePlanted(Scan& scan, const std::string& what, const std::string& path,
                     platform::Refusal why);
    // Takes a document without a receipt over; false when it must wait unlisted.
    bool takeOverIfNew(Scan& scan, std::string_view clsid, int pages, ShownFields& shown);
    // The metadata file's time texts of the row.
    void metaTimes(Scan& scan, WaitingDoc& doc, const std::optional<platform::FileStamp>& metaStamp,
                   ShownFields& shown);
    // The document into the store of waiting documents, and its row into lvwFILE.
    void addRow(Scan& scan, size_t n, WaitingDoc& doc, int pages, ShownFields& shown);
    // Metadata files whose PDF is missing, said once each.
    void noteMetasWithoutPdf(Scan& scan);
    // The session closed, the progress at its end, the waiting count shown.
    void closeScan(Scan& scan);

    shell::Services& services_;
    shell::Settings& settings_;
    shell::SettingsHost& settingsHost_;
    IntakeHost& host_;
    backoffice::MailNotices& mail_;
    FilePools& filePools_;
    backoffice::BasinTable& basins_;
    backoffice::ProductionDb* productionDb_;
    DbCodePools& dbPools_;
    JobCatalogue& catalogue_;
    TakeOver takeOver_;
    std::set<std::string> noted_;                 // problems already logged, still present
    IntakeFolder folder_;                         // the last reading of the intake folder
    WaitingDocs docs_;                            // what the scans read of each waiting PDF
    std::vector<WaitingDocs::value_type*> order_; // the PDFs of the last scan in name order
    uint64_t scanNumber_ = 0;
    std::string currentTariff_, currentClient_; // of the document being taken over
    bool locFTP_ = false;
    size_t heldBack_ = 0;
    bool daZIPPARE_ = false;
    bool dbDown_ = false; // the production database was found unwritable and not since written
};

} // namespace vorn::jobs
