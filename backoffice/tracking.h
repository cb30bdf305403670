// Delivery-outcome tracking: the postal operator's report files fetched over SFTP into the
// tracking temp folder, parsed into RaccomandataMarket.PARSED and PostaTime.PARSED, matched to
// the documents' receipts (.002, .003) and the production database, the timed-mail codes of
// the "Lavorati" folder imported, and the runs that chain these steps behind the tracking
// menu's questions or the scheduler's nightly call.
//
// The tracking log (logSFTP) names every transfer and parsing step; a transfer stops at the
// first step that fails, so its last line shows where. The SFTP host key is checked against the
// known-hosts setting. Remote names and archive entries that would leave the temp folder are
// refused. Files that other steps read (downloads, parsed files, receipts) appear under their
// names only when complete.
#pragma once

#include "backoffice/tracking_lines.h"
#include "records/receipt.h"
#include "records/text_lines.h"
#include "shell/services.h"
#include "shell/settings.h"
#include "shell/settings_readers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorn::platform::net {
class SftpClient;
}

namespace vorn::backoffice {

class ProductionDb;

inline constexpr const char* kParsedRM = "RaccomandataMarket.PARSED";
inline constexpr const char* kParsedPT = "PostaTime.PARSED";
inline constexpr const char* kRemoteRM = "/RENDICONTAZIONE";
inline constexpr const char* kRemotePT = "/out";
inline constexpr const char* kRemoteGU = "/in";

struct SftpEndpoint {
    std::string host;
    int port = 22;
    std::string user;
    std::string password;
};

// Path texts as the system writes them (folders end in "\").
struct TrackingConfig {
    std::string peRC;
    std::string pathTRACKING, pathTRACKING_temp, pathTRACKING_log;
    std::string pathFTP;  // the intake folder with the receipts
    std::string vornBASE; // vornDRV + vornPAT: the job-output share, parent of "Lavorati"
    SftpEndpoint rm, pt, gu;
    std::string knownHOSTS;
    long connectTimeoutMs = 30000, idleTimeoutMs = 30000, transferTimeoutMs = 600000;
    int64_t maxUnzipBytes = int64_t{1024} << 20;      // largest archive entry extracted
    int64_t maxUnzipEntries = 10000;                  // most entries of one archive
    int64_t maxUnzipTotalBytes = int64_t{2048} << 20; // all entries of one archive together
    long runTimeoutMs = 600000;                       // all the transfers of one run
    std::string cmdAPRI;                              // argv template that opens a folder ({file})
};

TrackingConfig trackingConfig(const shell::Settings& settings, const std::string& peRC);

// What the tracking asks of the window; the application implements it.
class TrackingHost {
public:
    virtual ~TrackingHost() = default;
    // The progress bar hBAR: minimum, maximum, value.
    virtual void progress(int min, int max, int value) = 0;
    // Whether the automatic-mode timer timAUTO runs.
    virtual bool timAUTOEnabled() = 0;
};

// How a transfer ended: complete, or the step it stopped at with the SFTP client's text.
struct TransferResult {
    bool ok = true;
    std::string step;  // the tracking-log text of the failed step
    std::string error; // the client's last error text
};

// Where the downloads of a run that ended at its time limit stopped: the reports of each host
// handled since its listing was last worked through to its end. It outlives the runs (each run
// makes its Tracking), so that the next run goes on from there.
struct TrackingResume {
    std::set<std::string> rm, pt;
};

class Tracking {
public:
    // The outcomes matched to documents go into `productionDb` (dbTrackUPDATE); `switches`
    // sets automatic mode (setAUTO) around a long run.
    Tracking(TrackingConfig config, shell::Services& services, TrackingHost& host,
             shell::SettingsHost& switches, ProductionDb& productionDb);

    const TrackingConfig& config() const { return config_; }
    // The downloads go on from `resume` (not owned); by default from the object's own.
    void resumeFrom(TrackingResume& resume) { resume_ = &resume; }

    // --- transfers ---
    void logSFTP(const std::string& text);
    TransferResult trkSftpRACCMARKET();
    TransferResult trkSftpPOSTATIME(int daysBack);
    // "gOOd", or the failed step, "|", the client's error text and "|".
    std::string trkSftpSENDGU(const std::string& localPath, const std::string& remoteName);
    void trackBAKSFTP();
    void trkKillTEMP();

    // --- parsers ---
    void trkParseRACCMARKET();
    void trkParsePOSTATIME();

    // --- matching ---
    void trkVerRACCMARKET();
    void trkVerPOSTATIME();
    void trkLoad2DCOMM();

    // --- runs ---
    void trackFULLUPDATE();
    // The unattended run; answers what failed ("" when both downloads were complete), one
    // line per failed download.
    std::string trackUPDATEALL();
    void trackRACCMARKET();
    void trackPOSTATIME();
    void trackAGGIORNAESITI();
    void track2DCOMMUPDATE();
    void trackBROWSEPARSED();

private:
    // The client's time limits and the close request, from the configuration; no limit goes
    // past the end of the run's time.
    void watchedBy(platform::net::SftpClient& sftp) const;
    // Milliseconds left of the run's time for its transfers (0 when it is spent). Outside a
    // run, a download has the run's time of its own.
    long runTimeLeftMs() const;
    enum class Step {
        Folders,
        Backup,
        Load2DCOMM,
        RmDownload,
        RmParse,
        PtDownload,
        PtParse,
        RmMatch,
        PtMatch
    };
    TransferResult download(bool rm, int daysBack);
    bool ask(const std::string& text, bool yesNo, const std::string& title);
    TransferResult runStep(Step step);
    // The run's failed downloads.
    std::vector<TransferResult> run(const char* runTag, std::initializer_list<Step> steps,
                                    bool menuRun);
    // A receipt's code to look up in the parsed file ("" skips the receipt), from the receipt's
    // file name and the intake path of its CLSID without extension.
    using ReceiptCode =
        std::function<std::string(const std::string& name, const std::string& base)>;
    template <class Outcome>
    using OutcomeMatch = std::function<void(const std::string& clsid, const std::string& base,
                                            const Outcome& outcome)>;
    // Both matchings: the outcomes of the parsed file (RM or PT), shown in lvwTRK, then every
    // "*.001" receipt of the intake folder whose code has an outcome there handed to `onMatch`
    // with the first outcome of that code.
    template <class Outcome>
    void matchReceipts(const std::string& parsedName, const ReceiptCode& codeOf,
                       const OutcomeMatch<Outcome>& onMatch);
    void panel9(const std::string& text);
    // A name of the tracking folders or a receipt that is planted (a link, a FIFO, ...) or cannot
    // be read or written: one daily-log line per name and reason in the server's life.
    void noteRefused(const char* step, const std::string& path, platform::Refusal why);
    // A file's lines (records::TextLines; lines beyond the file read as ""), a receipt's lines
    // (within its size limit) and a receipt written whole, all guarded, a refusal noted.
    std::vector<std::string> lines(const std::string& path, size_t wanted);
    records::TextLines receiptLines(const std::string& path);
    void receipt(const std::string& path, const records::Receipt& receipt);

    TrackingConfig config_;
    shell::Services& svc_;
    TrackingHost& host_;
    shell::SettingsHost& switches_;
    ProductionDb& db_;
    // The end of the time of the run (or of the download) under way; unset between them.
    std::optional<std::chrono::steady_clock::time_point> runEnd_;
    TrackingResume ownResume_;
    TrackingResume* resume_ = &ownResume_;
};

// --- pieces the steps are made of, for tests ---

// A CLSID of the form 8-4-4-4-12 hexadecimal digits.
bool isClsid(const std::string& text);
// A remote name that may become a file in the temp folder.
bool isSafeRemoteName(const std::string& name);

} // namespace vorn::backoffice
