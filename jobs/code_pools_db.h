// Tracking codes and running numbers kept on the MySQL servers: the four database code pools,
// the GU counter, the DU parent ids of the two DU contracts, and the XalVudo progressive kept
// in the main INI file.
//
// Every operation opens its own connection and closes it before it returns, and none raises to
// its caller: failures come back as the sentinel texts below. The callers decide what a
// sentinel means for them; the log lines written here (through setLog) say when a pool server
// stops answering and when it answers again, and which take, counter or parent id failed with
// the server's text. Connection texts and passwords never leave this module.
#pragma once

#include "jobs/code_reservations.h"
#include "jobs/db_code_pools.h"
#include "jobs/gu_numbers.h"
#include "jobs/intake_text.h"
#include "platform/db/mariadb_client.h"
#include "platform/dialogs.h"
#include "shell/services.h"
#include "shell/settings.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorn::jobs {

// Sentinel answers.
inline constexpr const char* kCounterFailed = "****"; // the GU counter could not be read
inline constexpr const char* kNoParentId = "**ERR**"; // no DU parent id left
inline constexpr const char* kPeekEmpty = "non ci sono dati";
// What codTrackNEW_VM answers in test mode, without connecting.
inline constexpr const char* kVmTestCode = "123456789012";

// One MySQL connection set as the settings hold it ([mySQL] mySQL5*, mySQL8*; [DU_QE] duSQL8*;
// [DU_VM] duSQL*). `driver` is the ODBC driver name of the settings; it is kept
// and reported but not used, except that when it holds a whole ODBC connection text
// ("DRIVER={...};SERVER=...;UID=...;PWD=...;PORT=...;") the SERVER, PORT, UID and PWD found in
// it take the place of the separate settings.
struct MysqlLinkConfig {
    std::string server;
    std::string user = "drevamont";
    std::string password;
    std::string port = "3306";
    std::string driver;
};

// The database keys of one DU contract section.
struct DuContractConfig {
    MysqlLinkConfig link;
    std::string duDATABASE;
    std::string tkTABELLA; // code pool table
    std::string tkCAMPO = "numracc";
    std::string duTABELLA;      // parent-id table
    std::string duTABELLA_test; // parent-id table used with the test flag
    std::string duCAMPO = "idpadre";
};

struct CodePoolsConfig {
    CodePoolsConfig();

    MysqlLinkConfig mysql5; // SMART pool
    MysqlLinkConfig mysql8; // QEMAR pool and GU counter
    DuContractConfig duQE;  // insurer group's contract
    DuContractConfig duVM;  // energy group's contract

    // Databases of the fixed pools and of the GU counter ("drevamont", "zirvan",
    // "import_file"); the table names of those pools are fixed in the code.
    std::string smDatabase = "drevamont";
    std::string qeDatabase = "zirvan";
    std::string guDatabase = "import_file";
    // TLS towards every pool server (see MariaDbEndpoint).
    std::string tlsCaFile;
    bool tlsRequired = false;
    // The close request, which ends a wait on a silent server at once (see MariaDbEndpoint).
    const platform::StopRequest* stop = nullptr;

    // Served between the slices of every wait on a pool server (the window's events).
    std::function<void()> whileWaiting;

    unsigned connectTimeoutSec = 10;
    unsigned readTimeoutSec = 30;
    // The longest time of one statement ([mySQL] mySQLLIMITSEC).
    unsigned statementTimeoutSec = 30;
    // How long a pool server that could not be reached, or did not answer as a server does,
    // is not asked again by the takes ([mySQL] mySQLDOWNMIN, in minutes).
    std::chrono::seconds downFor{300};
};

// The configuration as the settings hold it: [mySQL] mySQL5* and mySQL8*, [DU_QE] duSQL8*,
// [DU_VM] duSQL*, and each contract's duDATABASE, tkTABELLA, tkCAMPO, duTABELLA,
// duTABELLA_test and duCAMPO.
CodePoolsConfig codePoolsConfig(const shell::Settings& settings);

// The client endpoint of a connection set and a database (see MysqlLinkConfig).
platform::db::MariaDbEndpoint mysqlEndpoint(const MysqlLinkConfig& link,
                                            const std::string& database,
                                            unsigned connectTimeoutSec = 10,
                                            unsigned readTimeoutSec = 30);

class CodePoolsDb final : public DbCodePools, public GuNumbers {
public:
    // `testMode` tells whether the local test mode is on at the moment of each call;
    // `dialogs` (optional) shows the busy pointer around the GU counter.
    CodePoolsDb(CodePoolsConfig config, std::function<bool()> testMode,
                platform::Dialogs* dialogs = nullptr);
    // The pools of the running server: the services' dialogs show the busy pointer and serve
    // the window's events while a pool server is waited on, and the lines on servers that stop
    // answering and answer again go to the daily log as warnings.
    CodePoolsDb(CodePoolsConfig config, std::function<bool()> testMode, shell::Services& services);

    // The take operations of the take-over. Their arguments are the shared argument list of
    // every code source (page count, take-over time text, PDF path). Each answers the next code
    // of its pool (the stored value with at least 11 digits, storedCodeForm), "" when the pool
    // holds no code, or kCodeFailed. The code column must be of an integer or a character type
    // (any other type answers kCodeFailed and is named as a bad row); a row whose value is no
    // code is passed over and left in the table, named once (takeBadRows), and a row holding
    // the empty text is spent, as a take spends its code. With a reservation journal set, a code is
    // reserved for the PDF before the pool commits, and the PDF's next take answers that code again
    // (after a restart too) until release(); a take whose reservation cannot be written answers
    // kCodeFailed.
    std::string codTrackNEW_SM(int pages, const std::string& takeTime,
                               const std::string& pdf) override;
    std::string codTrackNEW_QE(int pages, const std::string& takeTime,
                               const std::string& pdf) override;
    std::string codTrackNEW(int pages, const std::string& takeTime,
                            const std::string& pdf) override;
    std::string codTrackNEW_VM(int pages, const std::string& takeTime,
                               const std::string& pdf) override;

    // A take from a pool table: select the lowest `id` row FOR UPDATE, delete it (deleteFlag),
    // record the code in the used table (recordFlag), commit — one transaction, so two
    // servers never get the same code and a failed step gives no code away.
    std::string nextCodeMYSQL5(const std::string& database, const std::string& poolTable,
                               const std::string& usedTable, bool deleteFlag, bool recordFlag);
    std::string nextCodeMYSQL8(const std::string& database, const std::string& poolTable,
                               const std::string& usedTable, bool deleteFlag, bool recordFlag);

    // The GU number of a batch: "0000" digits or kCounterFailed; advanced outside test mode.
    // With a reservation journal set, `take` (the job and batch it is for) gets its number
    // reserved durably before the counter commits, and the same number again at its next take
    // (after a restart too) until guNumberKept; a counter that stands at a number reserved for
    // another take whose commit is not known moves past it.
    std::string guCodeOBTAIN(bool smart, const std::string& take = "") override;
    // The take's GU number is kept by its job (its journal holds it): the reservation closes,
    // if it still holds that number.
    void guNumberKept(const std::string& take, const std::string& number) override;
    // A number the take used for nothing (its job was dropped before any document of it was
    // made): held for the take again, as committed, so that its next take gets it. Nothing
    // changes when the take holds a number already.
    void guNumberReturned(const std::string& take, bool smart, const std::string& number) override;
    // The counter of the first row as "0000" and, with `increment`, that number + 1 stored in
    // every row, in one transaction. kCounterFailed when the read fails or the table is empty;
    // the value read, counter unchanged, when only the increment fails.
    std::string progrNEXT(const std::string& database, const std::string& table,
                          const std::string& column, bool increment);

    // The lowest DU parent id as text, kNoParentId when none is left, or "ERR [n] text".
    std::string idPadreGET_QE(bool testTable);
    std::string idPadreGET_VM(bool testTable);
    // Deletes a parent id: 0 deleted, 1 table empty, 2 failure.
    int idPadreDEL_QE(const std::string& parentId, bool testTable);
    int idPadreDEL_VM(const std::string& parentId, bool testTable);

    // Read-only checks: the next code of the SMART and QEMAR pools, nothing taken.
    std::string testMYSQL5();
    std::string testMYSQL8();
    // The first code of a pool table on the MySQL 5 set: the code, kPeekEmpty or "ERR [n] text".
    std::string peekCodeMYSQL5(const std::string& database, const std::string& table);

    const CodePoolsConfig& config() const { return config_; }

    // A new scan: nothing to forget; a server found down stays so for its back-off time.
    void beginScan() override {}
    // Where the lines on servers that stop answering and answer again go.
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    // The PDF's document holds its receipt: its reservations are closed.
    void release(const std::string& pdf) override;
    // The journal of the reservations (not owned); null: takes keep no reservation.
    void setReservations(CodeReservations* journal) { reservations_ = journal; }
    std::vector<BadPoolRow> takeBadRows() override;

private:
    // `pdf` (with its take-over time) names the document a take is for: with a journal set,
    // the code is reserved for it durably before the pool commits (code_reservations.h).
    std::string takeCode(const MysqlLinkConfig& link, const std::string& database,
                         const std::string& poolTable, const std::string& codeColumn,
                         const std::string& usedTable, bool deleteFlag, bool recordFlag,
                         const std::string& pdf = "", const std::string& takeTime = "");
    std::string reservedProgrNEXT(const std::string& database, const std::string& table,
                                  const std::string& column, const std::string& take);
    std::string idPadreGET(const DuContractConfig& du, bool testTable);
    int idPadreDEL(const DuContractConfig& du, const std::string& parentId, bool testTable);
    platform::db::MariaDbEndpoint endpoint(const MysqlLinkConfig& link,
                                           const std::string& database) const;
    // The first row of the pool (in `id` order, values of `skip` left out) that holds a code;
    // with `take` the rows read are locked and rows holding "" are spent on the way.
    struct PoolRow {
        std::string value; // as stored
        std::string code;  // storedCodeForm(value)
    };
    std::optional<PoolRow> firstCodeRow(platform::db::MariaDbConnection& conn,
                                        const std::string& poolName, const std::string& pool,
                                        const std::string& column,
                                        const std::vector<std::string>& skip, bool take);
    // Whether the code column is of a type whose values can be codes; named once when not.
    bool columnHoldsCodes(platform::db::MariaDbConnection& conn, const std::string& poolName,
                          const std::string& table, const std::string& column);
    void noteBadRow(BadPoolRow row);

    CodePoolsConfig config_;
    std::function<bool()> testMode_;
    platform::Dialogs* dialogs_;
    // A server that failed: no take asks it again before `retryAt`.
    struct Down {
        std::chrono::steady_clock::time_point retryAt;
    };
    bool isDown(const std::string& host) const;
    void noteDown(const std::string& host, const std::string& why);
    void noteUp(const std::string& host);
    // A failure of a take, a counter or a parent id, with its text, to the log.
    void noteFailure(const std::string& what, const std::exception& e) const;
    std::map<std::string, Down> down_; // "host:port"
    std::function<void(const std::string&)> log_;
    CodeReservations* reservations_ = nullptr;
    std::set<std::string> badNamed_; // pool, id and value of every bad row named
    std::vector<BadPoolRow> badFound_;
};

// The XalVudo progressive: the number in [ProgressivoSM] "XalVudo" of the main INI file shown
// as "S" + "0000" digits in status panel 12; answers the number (0 when the key is missing or
// not a number from 0 to 32767).
int guXaVuOBTAIN(shell::Services& services);

} // namespace vorn::jobs
