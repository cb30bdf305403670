// Tracking codes kept in files by the server: the MARKET pool of the customer JOLB, the partner
// pools of the utility customers Z1..ZB, the check digit that turns an 11-digit pool entry into
// a 12-character code, and the fixed answer of the customer XalVudo.
//
// The pools live in the window state: the MARKET pool in lvwTKJO (one item per line of its
// available-codes file), the partner pools in lstZ1..lstZB. Their alerts colour lvwFILE
// (&H3478FF low, 255 empty); the colour is also the latch of the MARKET alerts.
//
// A take first records the code in the pool's used-codes file (one durable line: the
// reservation of the code for that PDF), then removes it from the pool and rewrites the pool
// file durably. Loading a pool drops every code its used-codes file holds, so no crash between
// the two files hands a code out twice, and a code that left the pool is in exactly one
// used-codes line. A PDF that already holds a reservation (a take-over that could not finish,
// before or after a restart) gets that same code again instead of a new one. A take whose
// reservation cannot be written gives nothing away: the take answers kCodeFailed.
#pragma once

#include "jobs/intake_text.h"
#include "shell/settings.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vorn::platform {
class FileLayer;
class ListTable;
} // namespace vorn::platform
namespace vorn::shell {
class Services;
}

namespace vorn::backoffice {
class MailNotices;
}

namespace vorn::jobs {

class IntakeHost;

// The XalVudo answer.
inline constexpr const char* kXvCode = "000000000000";
// findUSEDTRK when the receipt gives no code.
inline constexpr const char* kTrackNotFound = "TRACK CODE NON TROVATO/DISPONIBILE";

// Alert colours of lvwFILE (&H00BBGGRR).
inline constexpr std::uint32_t kPoolLowColor = 0x3478FF;
inline constexpr std::uint32_t kPoolEmptyColor = 255;

// The MARKET pool files, below the program folder.
inline constexpr const char* kMarketCodesFile =
    "____trk_MARKET_JO\\VornServer_ZIRA_Track_JO_BUSTE.dat";
inline constexpr const char* kMarketUsedFile =
    "____trk_MARKET_JO\\VornServer_ZIRA_Track_JO_BUSTE_USATI.dat";

// One partner pool: its list, customer name, client code and files (path texts).
struct PartnerPool {
    const char* client; // "Z1" ... "ZB"
    const char* name;   // "XOD" ...
    platform::ListTable* list = nullptr;
    std::string codeFile; // "" when the pool is not kept on this server
    std::string codeLog;
    bool loaded = false;         // its code file was there when it was last loaded
    bool missingAlerted = false; // the empty alert of a missing code file was raised
};

// The codes a used-codes file holds, read when the file is not as this program last left it,
// and the reservation of each PDF (path text, letter case ignored).
class UsedCodes {
public:
    explicit UsedCodes(std::string file) : file_(std::move(file)) {}
    // Reads the file again when its size differs from the one after the last read or append.
    void refresh(const platform::FileLayer& files);
    bool holds(const std::string& code) const { return codes_.count(code) != 0; }
    // The code reserved for a PDF (its folders found letter case aside, its name exactly: a
    // PDF whose name differs in letter case is another document), nullopt when none is.
    std::optional<std::string> reservedFor(const std::string& pdf) const;
    // Appends "<code>;<time>;<pdf>" durably; false when the line could not be written.
    bool reserve(platform::FileLayer& files, const std::string& code, const std::string& time,
                 const std::string& pdf);
    const std::string& file() const { return file_; }

private:
    void note(std::string_view line);

    std::string file_;
    std::optional<uint64_t> size_;
    std::unordered_set<std::string> codes_;
    std::unordered_map<std::string, std::string> byPdf_;
};

class FilePools {
public:
    // The partner pools' files come from the settings (peRC-relative unless absolute).
    // The pools' alerts go out through `mail`.
    FilePools(shell::Services& services, const shell::Settings& settings, IntakeHost& host,
              backoffice::MailNotices& mail);

    // --- MARKET pool ---
    // Reloads lvwTKJO from the available-codes file (without the codes the used-codes file
    // holds: the file is rewritten without them), logs "JOLB SMT BUSTE <#,##0>" and raises
    // the low alert (1..100 codes, once while the list is orange) or the empty alert (0 codes,
    // once while it is red: automatic mode off through allENABLE(1, 1, 1)).
    void codTrackLOAD_JO();
    // The code reserved for the PDF, or the next MARKET code with its check digit ("" when the
    // pool is empty, kLengthError for an entry of another length, kCodeFailed when the
    // reservation cannot be written); sets the pool-changed flag when a code was taken.
    std::string codTrackNEW_JO(int pages, const std::string& takeTime, const std::string& pdf);
    // Appends "<code>;<time>;<pdf>" to the used-codes file, then removes the first pool item
    // and rewrites the available-codes file. False (nothing changed) when the used-codes line
    // cannot be written; a rewrite that fails after it keeps the take (the next load drops
    // the code).
    bool codTRACKUPD_JO(const std::string& code, const std::string& takeTime,
                        const std::string& pdf);
    // Rewrites the available-codes file from lvwTKJO, with the progress bar.
    bool codTRACKWRI_JO();
    bool marketChanged() const { return marketChanged_; }
    void clearMarketChanged() { marketChanged_ = false; }

    // --- XalVudo ---
    static std::string codTrackNEW_XV(int pages, const std::string& takeTime,
                                      const std::string& pdf);

    // --- partner pools ---
    // Loads the partner pools in list order whose code file exists (a bureau without that
    // partner keeps no file and raises no alert at start-up).
    void codTrackLOAD_ZI();
    // Loads one pool: every line of the code file that is not empty, reads as a number and is
    // not in the code log `codeLog` (when given); logs "Tavorgano <name> MARKET BUSTE
    // <#,##0>" and raises its alerts.
    void codTrackLOAD_TAVORGANO(platform::ListTable& list, const std::string& codeFile,
                                const std::string& name, const std::string& codeLog = "");
    // The code reserved for the PDF in the code log, or the next code of a partner pool with
    // its check digit ("" when the pool is empty, kCodeFailed when the log cannot be written).
    std::string codTrackNEW_ZI(platform::ListTable& list, const std::string& name,
                               const std::string& codeFile, const std::string& codeLog,
                               const std::string& pdf);
    bool codTRACKUPD_ZI(platform::ListTable& list, const std::string& code, const std::string& name,
                        const std::string& codeFile, const std::string& codeLog,
                        const std::string& pdf);
    // The pool of a client code ("Z1" ... "ZB", letter case ignored); nullptr for another.
    const PartnerPool* partner(std::string_view client) const;
    const std::array<PartnerPool, 11>& partners() const { return partners_; }
    // codTrackNEW_ZI on the pool of a client code; "" for a client without a pool. A pool not
    // loaded yet is loaded now; while its code file is missing, the first take raises the
    // empty alert and the later ones answer "".
    std::string takePartner(std::string_view client, const std::string& pdf);

    // Line 2 of the receipt R in the intake folder, read from a copy peRC + R + ".temp";
    // kTrackNotFound when it cannot be copied or read or line 2 is empty.
    std::string findUSEDTRK(const std::string& receiptName, const std::string& pathFTP);

    std::string marketCodesPath() const;
    std::string marketUsedPath() const;

private:
    bool rewrite(const platform::ListTable& list, const std::string& file, bool progress);
    UsedCodes& used(const std::string& file);
    // Drops the pool entries whose code `log` holds; true when it dropped any.
    bool dropUsed(platform::ListTable& list, UsedCodes& log);

    shell::Services& services_;
    IntakeHost& host_;
    backoffice::MailNotices& mail_;
    std::array<PartnerPool, 11> partners_;
    std::map<std::string, std::unique_ptr<UsedCodes>> used_; // by file, upper case
    bool marketChanged_ = false;
};

// A setting's path: as given when absolute (drive letter, share, root), else below peRC.
std::string programPath(const std::string& peRC, const std::string& value);

} // namespace vorn::jobs
