// Tracking codes kept in files by the server: the MARKET pool of the customer JOLB, the partner
// pools of the utility customers Z1..ZB, the check digit that turns an 11-digit pool entry into
// a 12-character code, and the fixed answer of the customer XalVudo.
//
// The pools live in the window state: the MARKET pool in lvwTKJO (one item per line of its
// available-codes file), the partner pools in lstZ1..lstZB. Their alerts colour lvwFILE
// (&H3478FF low, 255 empty); the colour is also the latch of the MARKET alerts.
//
// A take removes the code from the pool in memory, rewrites the pool's file through a
// temporary file and a rename, and only then records the code as used, so a crash can never
// hand the same code out twice. A take whose rewrite fails gives nothing away: the code stays
// in the pool and the take answers kCodeFailed.
#pragma once

#include "jobs/intake_text.h"
#include "shell/settings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::platform {
class ListTable;
}
namespace vorn::shell {
class Services;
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
};

class FilePools {
public:
    // The partner pools' files come from the settings (peRC-relative unless absolute).
    FilePools(shell::Services& services, const Settings& settings, IntakeHost& host);

    // --- MARKET pool ---
    // Reloads lvwTKJO from the available-codes file, logs "JOLB SMT BUSTE <#,##0>" and raises
    // the low alert (1..100 codes, once while the list is orange) or the empty alert (0 codes,
    // once while it is red: automatic mode off through allENABLE(1, 1, 1)).
    void codTrackLOAD_JO();
    // The next MARKET code with its check digit ("" when the pool is empty, kLengthError for
    // an entry of another length, kCodeFailed when the pool file cannot be rewritten); sets
    // the pool-changed flag when a code was taken.
    std::string codTrackNEW_JO(int pages, const std::string& takeTime, const std::string& pdf);
    // Removes the first pool item, rewrites the available-codes file and appends
    // "<code>;<time>;<pdf>" to the used-codes file. False (nothing changed) when the rewrite
    // fails.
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
    // Loads the eleven partner pools in list order (a pool without a code file is skipped).
    void codTrackLOAD_ZI();
    // Loads one pool: every line of the code file that is not empty and reads as a number;
    // logs "Tavorgano <name> MARKET BUSTE <#,##0>" and raises its alerts.
    void codTrackLOAD_TAVORGANO(platform::ListTable& list, const std::string& codeFile,
                                const std::string& name);
    // The next code of a partner pool with its check digit ("" when the pool is empty).
    std::string codTrackNEW_ZI(platform::ListTable& list, const std::string& name,
                               const std::string& codeFile, const std::string& codeLog,
                               const std::string& pdf);
    bool codTRACKUPD_ZI(platform::ListTable& list, const std::string& code, const std::string& name,
                        const std::string& codeFile, const std::string& codeLog,
                        const std::string& pdf);
    // The pool of a client code ("Z1" ... "ZB", letter case ignored); nullptr for another.
    const PartnerPool* partner(std::string_view client) const;
    const std::array<PartnerPool, 11>& partners() const { return partners_; }
    // codTrackNEW_ZI on the pool of a client code; "" for a client without a pool.
    std::string takePartner(std::string_view client, const std::string& pdf);

    // Line 2 of the receipt R in the intake folder, read from a copy peRC + R + ".temp";
    // kTrackNotFound when it cannot be copied or read or line 2 is empty.
    std::string findUSEDTRK(const std::string& receiptName, const std::string& pathFTP);

    std::string marketCodesPath() const;
    std::string marketUsedPath() const;

private:
    void alertLow(const std::string& logText, const std::string& mailBody);
    bool rewrite(const platform::ListTable& list, const std::string& file, bool progress);

    shell::Services& services_;
    IntakeHost& host_;
    std::array<PartnerPool, 11> partners_;
    bool marketChanged_ = false;
};

// A setting's path: as given when absolute (drive letter, share, root), else below peRC.
std::string programPath(const std::string& peRC, const std::string& value);

} // namespace vorn::jobs
