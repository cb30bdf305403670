// The print server's production log: one reading of its REST interface (login, session cookie,
// twelve GETs) walked token by token into the captured values, appended as one block to the
// daily file "i40_Kyocera_LOG_yyyy-mm-dd.log" under the production-log root (kyolOGGA), and
// the legend of that block (kyolOGGAhelp). The password and the API key go only into the
// login body; the session cookie only into the requests and the scratch cookie file, which is
// its owner's alone (0600) and is removed when the reading ends.
#pragma once

#include "platform/list_table.h"
#include "platform/net/http_client.h"
#include "shell/services.h"
#include "shell/settings.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::backoffice {

inline constexpr const char* kKyoLogTag = "kyoLOGGA";
inline constexpr const char* kKyoUnreachable = "Indirizzo non raggiungibile";
inline constexpr const char* kKyoLegendFile = "i40_Kyocera_LOG_GUIDA.txt";
// The three spare places of a job list's keys: a text no answer holds.
inline constexpr const char* kKyoSpareKey = "èòèòèòèò";
inline constexpr long kKyoConnectTimeoutMs = 5000;
inline constexpr long kKyoTimeoutMs = 30000;

// --- the token walkers; each puts the tokens it captures into its lists (emptied first) and
// answers the indented copy of the answer ---
using KyoTokens = std::vector<std::string>;
std::string json_STATUS(std::string_view answer, KyoTokens& tray);
std::string json_CONSUMABLES(std::string_view answer, KyoTokens& colo, KyoTokens& tray);
std::string json_APIPARSER(std::string_view answer, const std::vector<std::string>& keys,
                           KyoTokens& tray);
// The value of a captured token: what follows its first colon once quotes, commas and
// closing braces are gone; a token without a quote-colon pair as it stands.
std::string json_STRIPPER(std::string_view token);
// The entries of one line: "[" + the values of each group of `size` tokens joined by "|" +
// "]"; an empty line when the count is not a multiple of `size`. With `dateAt` >= 0 the value
// at that place of a group (seconds since 1970) is written as "dd-mm-yyyy".
std::string kyoEntries(const KyoTokens& tokens, std::size_t size, int dateAt = -1);
// The session cookie of a cookie file: the 32 characters after "<_session_id>" of the last
// line that begins with it and ends with "</_session_id>"; the file is created when missing.
std::string newCOOKIE(platform::FileLayer& files, const std::string& path);

// The lines of the block and of the legend (each without its line end).
std::string kyoStampLine(const platform::DateTime& now);
std::vector<std::string> kyoLegendLines();

class ProductionLogs;

// What the print server's log asks of the running server.
class PrintServerHost {
public:
    virtual ~PrintServerHost() = default;
    // The local test mode: every request is made, nothing is written.
    virtual bool modoTEST() = 0;
};

class PrintServerLog {
public:
    // The log goes below the production-log root in force of `logs` (the one i40logINIT
    // noted; none when its share or folder was missing).
    PrintServerLog(shell::Services& services, const shell::Settings& settings,
                   const ProductionLogs& logs, PrintServerHost& host)
        : svc_(services), settings_(settings), logs_(logs), host_(host) {}

    // One reading within the hours kyoDALLE..kyoALLE; outside them nothing happens.
    void kyolOGGA();
    // Appends the legend to the legend file and offers to open it. In the local test mode the
    // file is [Industria40] kyoGUIDAtest (default: the scratch folder's legend file).
    void kyolOGGAhelp();

    // The log folder: root + kyoIDIR.
    std::string folder() const;
    // The scratch cookie file of the print server's host.
    std::string cookieFile() const;

private:
    bool testMode() const { return host_.modoTEST(); }
    // The reading; false at the first failed step (logged).
    bool read(std::vector<std::string>& lines);
    // The failure line of a step; it names the reading's time limit when that ended it.
    void failed(const std::string& place);
    // The answer's size limit, the close request, and time limits that end no later than the
    // reading's own.
    void limited(platform::net::HttpRequest& request) const;
    // Milliseconds left of the reading's time (kyoMAXSEC), 0 when it is spent.
    long leftMs() const;

    shell::Services& svc_;
    const shell::Settings& settings_;
    const ProductionLogs& logs_;
    PrintServerHost& host_;
    std::chrono::steady_clock::time_point end_;
};

} // namespace vorn::backoffice
