/*
 * Hands out codes from MySQL pool tables, numbers from counter tables and ids from parent tables.
 * A take made with a journal keeps one order: reserve the value in the journal, change the
 * database, commit, then mark the reservation committed. A repeat of an interrupted take therefore
 * finds its entry and gets the same value back instead of using up a second one. Database errors
 * are caught here and come back as marker values or error texts. Pool reads and takes also share a
 * map of hosts that are left alone for a while after they fail to answer.
 */
#include "jobs/code_pools_db.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>

namespace vorn::jobs {
namespace {

using platform::db::DbError;
using platform::db::MariaDbConnection;
using platform::db::MariaDbTransaction;

// Counts the tries in all, the first included: a deadlock on attempt 0 or 1 is tried again, one on
// attempt 2 fails the take.
constexpr int kDeadlockRetries = 3;

std::string upper(std::string s) {
    // The step through unsigned char is needed because toupper is undefined for a negative char,
    // which a byte above 127 can be.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The keyword pairs of an ODBC connection text; a value may stand in braces and then hold ";".
std::map<std::string, std::string> odbcPairs(const std::string& text) {
    std::map<std::string, std::string> pairs;
    std::size_t i = 0;
    while (i < text.size()) {
        // For "SERVER=db1;PORT=3307" the first "=" is at 6, so the key is "SERVER", the value
        // "db1", and the next round starts at 11, behind the ";".
        const std::size_t eq = text.find('=', i);
        if (eq == std::string::npos)
            break;
        std::string key = text.substr(i, eq - i);
        // For a key of blanks only, both searches give npos: the first erase then clears the text,
        // and npos + 1 wraps to 0, so the second has nothing left to do.
        key.erase(0, key.find_first_not_of(" \t"));
        key.erase(key.find_last_not_of(" \t") + 1);
        std::string value;
        std::size_t j = eq + 1;
        // A closing brace ends the value, and what stands between it and the next ";" is dropped.
        // Without a closing brace the value runs to the end of the text.
        if (j < text.size() && text[j] == '{') {
            const std::size_t close = text.find('}', j + 1);
            value = text.substr(j + 1, (close == std::string::npos ? text.size() : close) - j - 1);
            j = close == std::string::npos ? text.size() : close + 1;
            const std::size_t semi = text.find(';', j);
            j = semi == std::string::npos ? text.size() : semi + 1;
        } else {
            const std::size_t semi = text.find(';', j);
            value = text.substr(j, (semi == std::string::npos ? text.size() : semi) - j);
            j = semi == std::string::npos ? text.size() : semi + 1;
        }
        // Keys are stored in upper case, so lookups must use upper case too. When a key comes
        // twice, the later value wins.
        if (!key.empty())
            pairs[upper(key)] = value;
        i = j;
    }
    return pairs;
}

// The whole text must be one number that fits: "12" and "+12" give 12, while "", "12 " and "12a"
// give nothing, as does a number too large for long long. The plus sign is stepped over by hand
// because from_chars does not accept one.
std::optional<long long> wholeNumber(const std::string& text) {
    long long v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+')
        ++b;
    const auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || b == e)
        return std::nullopt;
    return v;
}

// A stored pool value or counter as the system shows it: Format with a pattern of zeros, so a
// number gets its leading zeros and a value that is no number stands as it is.
std::string zeroPadded(const std::string& value, std::size_t width) {
    // A width of 4 makes the pattern "0000", so "57" is shown as "0057".
    return vb::Format(value, std::string(width, '0'));
}

// The condition that a row's code column holds the value given twice as parameters, as stored:
// a text column holding "123" matches as surely as a numeric one, and byte for byte, so that a
// row that holds no code ("123 " beside "123") never matches.
std::string sameValue(const std::string& column) {
    // The column goes into the statement as it is, so the caller must have quoted it already.
    return column + " = ? AND CAST(" + column + " AS BINARY) = ?";
}

// The number comes first in brackets, as in "ERR [1045] " followed by the text. The parent id and
// peek methods answer this string in place of a value.
std::string errorText(const DbError& e) {
    return "ERR [" + std::to_string(e.code()) + "] " + e.what();
}

// The text of a failure: the server's error number and text, or what was thrown.
std::string failureText(const std::exception& e) {
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db ? errorText(*db) : std::string(e.what());
}

} // namespace

// These names count only for a configuration built without settings: codePoolsConfig replaces both
// contracts as a whole.
CodePoolsConfig::CodePoolsConfig() {
    duQE.duDATABASE = "norvesta";
    duQE.tkTABELLA = "codici_racc";
    duQE.duTABELLA = "market_fendrasi_padri";
    duQE.duTABELLA_test = "market_fendrasi_padri_TEST";
    duVM.duDATABASE = "veldra_merso";
    duVM.tkTABELLA = "codici_racc_smart";
    duVM.duTABELLA = "padri";
    duVM.duTABELLA_test = "padri_TEST";
}

namespace {

// The port stays a text here. mysqlEndpoint checks it later, and may also replace these fields
// with what the driver text names.
MysqlLinkConfig linkOf(const shell::MySqlSet& set) {
    MysqlLinkConfig link;
    link.server = set.server;
    link.user = set.user;
    link.password = set.password.reveal(); // handed on only to the client's login
    link.port = set.port;
    link.driver = set.driver;
    return link;
}

DuContractConfig contractOf(const shell::DuContract& c) {
    DuContractConfig du;
    du.link = linkOf(c.connection());
    du.duDATABASE = c.duDATABASE;
    du.tkTABELLA = c.tkTABELLA;
    du.tkCAMPO = c.tkCAMPO;
    du.duTABELLA = c.duTABELLA;
    du.duTABELLA_test = c.duTABELLA_test;
    du.duCAMPO = c.duCAMPO;
    return du;
}

} // namespace

// Fields not assigned here keep their defaults, among them the connect and read timeouts, the stop
// signal and the databases of the SM, QE and gu takes.
CodePoolsConfig codePoolsConfig(const shell::Settings& settings) {
    CodePoolsConfig cfg;
    cfg.mysql5 = linkOf(settings.mysql.mysql5());
    cfg.mysql8 = linkOf(settings.mysql.mysql8());
    cfg.duQE = contractOf(settings.duQE);
    cfg.duVM = contractOf(settings.duVM);
    cfg.tlsCaFile = settings.mysql.mySQLCAFILE;
    cfg.tlsRequired = settings.mysql.mySQLTLS;
    // Zero or less keeps the default limit. The test must come before the cast, which would turn a
    // negative number into a huge unsigned one.
    if (settings.mysql.mySQLLIMITSEC > 0)
        cfg.statementTimeoutSec = static_cast<unsigned>(settings.mysql.mySQLLIMITSEC);
    // Zero is accepted here: a host's back-off then ends at once, and the next take asks it again.
    if (settings.mysql.mySQLDOWNMIN >= 0)
        cfg.downFor = std::chrono::minutes(settings.mysql.mySQLDOWNMIN);
    return cfg;
}

// Starts from the link's own fields and lets a driver text written as keyword pairs override them.
// The database comes from the caller only; one named in the driver text is not used.
platform::db::MariaDbEndpoint mysqlEndpoint(const MysqlLinkConfig& link,
                                            const std::string& database, unsigned connectTimeoutSec,
                                            unsigned readTimeoutSec) {
    std::string server = link.server;
    std::string port = link.port;
    std::string user = link.user;
    std::string password = link.password;
    // A driver text without "=" holds no pairs, so the link's fields stand as they are.
    if (link.driver.find('=') != std::string::npos) {
        const auto pairs = odbcPairs(link.driver);
        // A keyword that is absent or empty leaves the field alone: "SERVER=db1;PORT=" changes the
        // host and keeps the link's port.
        auto take = [&](const char* key, std::string& into) {
            const auto it = pairs.find(key);
            if (it != pairs.end() && !it->second.empty())
                into = it->second;
        };
        take("SERVER", server);
        take("PORT", port);
        // The order decides when both spellings are given: USER replaces UID, and PASSWORD
        // replaces PWD.
        take("UID", user);
        take("USER", user);
        take("PWD", password);
        take("PASSWORD", password);
    }
    platform::db::MariaDbEndpoint ep;
    ep.host = server;
    const auto p = wholeNumber(port);
    // A port that is no number or lies outside 1 to 65535 becomes MySQL's usual 3306, so "" and
    // "70000" both end there.
    ep.port = p && *p > 0 && *p < 65536 ? static_cast<unsigned>(*p) : 3306;
    ep.user = user;
    ep.password = password;
    ep.database = database;
    ep.connectTimeoutSec = connectTimeoutSec;
    ep.readTimeoutSec = readTimeoutSec;
    ep.writeTimeoutSec = readTimeoutSec;
    return ep;
}

// testMode is kept as a function and asked at each take, so a switch of mode counts from the next
// take on. dialogs may be null; there is then no busy cursor.
CodePoolsDb::CodePoolsDb(CodePoolsConfig config, std::function<bool()> testMode,
                         platform::Dialogs* dialogs)
    : config_(std::move(config)), testMode_(std::move(testMode)), dialogs_(dialogs) {}

// The hooks set here hold a reference to services, which must therefore outlive this object and
// the connections it opens.
CodePoolsDb::CodePoolsDb(CodePoolsConfig config, std::function<bool()> testMode,
                         shell::Services& services)
    : CodePoolsDb(std::move(config), std::move(testMode), &services.dialogs()) {
    // This replaces a waiting hook that came with the configuration. It can be set only now, since
    // the constructor called above is what fills config_.
    config_.whileWaiting = [&services] { services.dialogs().processEvents(); };
    log_ = [&services](const std::string& line) {
        services.logWRITE("ATTENZIONE", shell::kStars, line);
    };
}

// The connections of this class get their settings here, so that TLS, the stop signal, the
// statement limit and the waiting hook are the same for pools, counters and parent ids.
platform::db::MariaDbEndpoint CodePoolsDb::endpoint(const MysqlLinkConfig& link,
                                                    const std::string& database) const {
    platform::db::MariaDbEndpoint ep =
        mysqlEndpoint(link, database, config_.connectTimeoutSec, config_.readTimeoutSec);
    ep.tlsCaFile = config_.tlsCaFile;
    ep.tlsRequired = config_.tlsRequired;
    ep.stop = config_.stop;
    ep.statementTimeoutSec = config_.statementTimeoutSec;
    ep.whileWaiting = config_.whileWaiting;
    return ep;
}

// An entry whose time has passed no longer counts as down but stays in the map until noteUp
// removes it. That is how noteDown knows the failure was already logged.
bool CodePoolsDb::isDown(const std::string& host) const {
    const auto it = down_.find(host);
    return it != down_.end() && std::chrono::steady_clock::now() < it->second.retryAt;
}

// Each further failure moves the retry time forward, but only the first since the host last
// answered is logged.
void CodePoolsDb::noteDown(const std::string& host, const std::string& why) {
    // This must be looked up before the next line, where operator[] creates the entry.
    const bool first = down_.find(host) == down_.end();
    down_[host].retryAt = std::chrono::steady_clock::now() + config_.downFor;
    if (first && log_)
        log_("codici di tracciamento: il server MySQL " + host + " non risponde (" + why +
             "), non viene interrogato per " + std::to_string(config_.downFor.count()) + " s");
}

void CodePoolsDb::noteFailure(const std::string& what, const std::exception& e) const {
    if (log_)
        log_("codici di tracciamento: " + what + " non riuscito (" + failureText(e) + ")");
}

// Called after each successful connection of takeCode. erase gives 0 for a host that was not down,
// so the usual case logs nothing.
void CodePoolsDb::noteUp(const std::string& host) {
    if (down_.erase(host) && log_)
        log_("codici di tracciamento: il server MySQL " + host + " risponde di nuovo");
}

// Asks the schema for the column's type before a row is read or locked. An unfit type is noted as
// a bad row with an empty id and the type's name as its value, and the caller then fails the take.
bool CodePoolsDb::columnHoldsCodes(MariaDbConnection& conn, const std::string& poolName,
                                   const std::string& table, const std::string& column) {
    // Only integers and texts hold a code as written: a BIT or BLOB column gives bytes, a
    // DECIMAL, DATE, TIME or floating column a text of its own form, which may even be digits.
    static const std::set<std::string> kCodeTypes = {
        "tinyint", "smallint", "mediumint", "int",        "bigint",  "char",
        "varchar", "tinytext", "text",      "mediumtext", "longtext"};
    // Table and column are compared as values here, so they are bound unquoted, unlike the quoted
    // names that go into the other statements. DATABASE() is the one this connection was opened
    // on.
    const std::optional<std::string> type =
        conn.query("SELECT LOWER(DATA_TYPE) FROM information_schema.COLUMNS WHERE "
                   "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?",
                   {table, column}, 1)
            .scalar();
    if (!type)
        return false; // no such column: the take's own statements would fail
    if (kCodeTypes.count(*type))
        return true;
    noteBadRow({poolName, "", *type});
    return false;
}

// Finds the lowest row by `id` whose value has a code form and is not in skip, or gives nothing
// when there is none. pool and column must come quoted. With take set it locks the rows it reads
// and deletes empty ones, so the caller must have a transaction open and commit it.
std::optional<CodePoolsDb::PoolRow>
CodePoolsDb::firstCodeRow(MariaDbConnection& conn, const std::string& poolName,
                          const std::string& pool, const std::string& column,
                          const std::vector<std::string>& skip, bool take) {
    // The rows are read a few at a time from the lowest `id` on; bad rows are passed over.
    constexpr std::size_t kBatch = 50;
    // The last id seen marks the place in the table. An offset would not do, because the empty
    // rows deleted on the way would shift the rows behind them.
    std::optional<std::string> after;
    for (;;) {
        std::string select = "SELECT `id`, " + column + " FROM " + pool;
        platform::db::DbParams params;
        std::string where;
        // Two values to skip give "NOT IN (?, ?" and the bracket is closed after the loop. The
        // parameters must be added in the order of their marks: first these values, then the id.
        for (const std::string& v : skip) {
            where += where.empty() ? " WHERE " + column + " NOT IN (?" : ", ?";
            params.emplace_back(v);
        }
        if (!where.empty())
            where += ")";
        if (after) {
            where += (where.empty() ? " WHERE " : " AND ") + std::string("`id` > ?");
            params.emplace_back(*after);
        }
        select += where + " ORDER BY `id` LIMIT " + std::to_string(kBatch);
        if (take)
            select += " FOR UPDATE";
        const platform::db::DbResult r = conn.query(select, params, kBatch);
        for (const platform::db::DbRow& row : r.rows) {
            // The text "NULL" only names the row in the list of bad ones; a missing id does not
            // move the place reached.
            const std::string id = row.at(0).value_or("NULL");
            if (row.at(0))
                after = id;
            // A NULL is noted and passed over but stays in the pool, unlike an empty text, which a
            // take deletes.
            if (!row.at(1)) {
                noteBadRow({poolName, id, "NULL"});
                continue;
            }
            const std::string& value = *row.at(1);
            if (value.empty()) {
                // An empty row is spent as a code is, and the take goes on.
                if (take)
                    conn.exec("DELETE FROM " + pool + " WHERE " + sameValue(column),
                              {value, value});
                continue;
            }
            // An empty result means that the value has no code form; such a row is noted and left
            // in the table.
            std::string code = storedCodeForm(value);
            if (code.empty()) {
                noteBadRow({poolName, id, value});
                continue;
            }
            // Both forms go back: the delete has to match the value as stored, while the caller
            // and the used table get the code.
            return PoolRow{value, std::move(code)};
        }
        // A batch of fewer than 50 rows was the last: 120 rows without a code are read as 50, 50
        // and 20. The second test ends the loop when a full batch gave no id, as the same
        // statement would otherwise run again.
        if (r.rows.size() < kBatch || !after)
            return std::nullopt;
    }
}

// Lists a row once, however often takes pass over it. The separator keeps the parts of the key
// apart, so that "a" with "bc" differs from "ab" with "c".
void CodePoolsDb::noteBadRow(BadPoolRow row) {
    if (badNamed_.insert(row.pool + '\x1f' + row.id + '\x1f' + row.value).second)
        badFound_.push_back(std::move(row));
}

// Hands over the rows found since the last call and leaves the list empty. badNamed_ is kept, so a
// row handed out once is not listed again.
std::vector<BadPoolRow> CodePoolsDb::takeBadRows() {
    std::vector<BadPoolRow> found;
    found.swap(badFound_);
    return found;
}

// Answers the code, an empty text when the pool has none left, or kCodeFailed. With neither flag
// set it only reads the next code. Table and column names come unquoted, since they are needed as
// plain values for the schema query and the journal key.
std::string CodePoolsDb::takeCode(const MysqlLinkConfig& link, const std::string& database,
                                  const std::string& poolTable, const std::string& codeColumn,
                                  const std::string& usedTable, bool deleteFlag, bool recordFlag,
                                  const std::string& pdf, const std::string& takeTime) {
    const bool takes = deleteFlag || recordFlag;
    // A take for a PDF goes through the journal: a code reserved for it before is given again.
    CodeReservations* journal = takes && !pdf.empty() ? reservations_ : nullptr;
    const std::string poolKey = database + "." + poolTable;
    const platform::db::MariaDbEndpoint ep = endpoint(link, database);
    const std::string host = ep.host + ":" + std::to_string(ep.port);
    for (int attempt = 0;; ++attempt) {
        // Read anew on each attempt: one that ended in a deadlock may have left its own
        // reservation, which must be settled rather than followed by a second code.
        const std::optional<CodeReservations::Entry> held =
            journal ? journal->find(poolKey, pdf) : std::nullopt;
        // This stands before the back-off test, so a code already settled for the PDF is given
        // even while its server is down.
        if (held && held->committed)
            return held->code;
        // A host that failed is not asked again for its back-off time: every waiting document
        // of every scan would wait out its own connect limit.
        if (isDown(host))
            return kCodeFailed;
        try {
            const std::string pool = MariaDbConnection::quote(poolTable);
            const std::string col = MariaDbConnection::quote(codeColumn);
            const std::string used =
                recordFlag ? MariaDbConnection::quote(usedTable) : std::string();
            std::unique_ptr<MariaDbConnection> connection;
            // The connection has its own handler so that a failure to connect is told apart from a
            // failed statement, which may be worth another attempt.
            try {
                connection = std::make_unique<MariaDbConnection>(ep);
            } catch (const DbError& e) {
                if (platform::stopRequested(config_.stop))
                    return kCodeFailed; // the close, not the server
                // A login the server refuses is an answer; no answer at all makes it down.
                if (platform::db::mariadb_errors::clientSide(e.code()))
                    noteDown(host, errorText(e));
                return kCodeFailed;
            }
            // A login that worked ends the host's back-off, even if a statement fails afterwards.
            noteUp(host);
            MariaDbConnection& conn = *connection;
            const std::string poolName = poolKey + "." + codeColumn;
            if (!columnHoldsCodes(conn, poolName, poolTable, codeColumn))
                return kCodeFailed;
            // A mere look needs no transaction and no journal, so values reserved for PDFs are not
            // left out here.
            if (!takes) {
                const std::optional<PoolRow> row =
                    firstCodeRow(conn, poolName, pool, col, {}, false);
                return row ? row->code : std::string();
            }
            // The delete matches the value as stored (sameValue).
            const auto consume = [&](const std::string& value, const std::string& code) {
                // Both statements run inside the caller's transaction, so that the code leaves the
                // pool and enters the used table together.
                if (deleteFlag)
                    conn.exec("DELETE FROM " + pool + " WHERE " + sameValue(col), {value, value});
                if (recordFlag)
                    conn.exec("INSERT INTO " + used + " (`numracc`) VALUES (?)", {code});
            };
            MariaDbTransaction tx(conn);
            if (held) {
                // A take whose commit is not known: the pool still holding the value means it
                // did not commit, and it is taken now; otherwise it did.
                if (!conn.query("SELECT " + col + " FROM " + pool + " WHERE " + sameValue(col) +
                                    " LIMIT 1 FOR UPDATE",
                                {held->value, held->value}, 1)
                         .empty())
                    consume(held->value, held->code);
                // The database commits first, then the journal. The other way round, a failure in
                // between would leave an entry that counts as settled while the pool still offers
                // the code to others.
                tx.commit();
                journal->commit(poolKey, pdf);
                return held->code;
            }
            // The lowest row that holds a code is locked until the commit: a second taker
            // waits for it and then finds the next one. Values reserved for other PDFs whose
            // takes did not finish stay for them.
            std::vector<std::string> skip;
            if (journal)
                skip = journal->uncommittedValues(poolKey, pdf);
            const std::optional<PoolRow> row = firstCodeRow(conn, poolName, pool, col, skip, true);
            // The commit is needed even without a code, because firstCodeRow may have deleted
            // empty rows on the way.
            if (!row) {
                tx.commit();
                return "";
            }
            const std::string& value = row->value;
            // The journal gets both forms: the value to find the pool row again after an
            // interruption, the code to answer with.
            const std::string& code = row->code;
            // The reservation is on the disk before the pool lets the code go.
            if (journal && !journal->reserve(poolKey, code, value, takeTime, pdf))
                return kCodeFailed;
            consume(value, code);
            // If this commit throws, the reservation stays uncommitted, and the next take for the
            // same PDF settles it through the held branch above.
            tx.commit();
            if (journal)
                journal->commit(poolKey, pdf);
            return code;
        } catch (const DbError& e) {
            if (e.code() == platform::db::mariadb_errors::kDeadlock &&
                attempt + 1 < kDeadlockRetries)
                continue; // the server rolled the whole transaction back: try again
            // A statement that ran out of time, or a result that is no server's, makes the
            // server down as an unreachable one does.
            if (platform::db::mariadb_errors::clientSide(e.code()) &&
                !platform::stopRequested(config_.stop))
                noteDown(host, errorText(e));
            return kCodeFailed;
        } catch (const std::exception& e) {
            noteFailure("prelievo dal pool " + poolKey, e);
            return kCodeFailed;
        }
    }
}

// The caller's flags decide alone whether the code is deleted and recorded; test mode is not asked
// here or in the MYSQL8 twin.
std::string CodePoolsDb::nextCodeMYSQL5(const std::string& database, const std::string& poolTable,
                                        const std::string& usedTable, bool deleteFlag,
                                        bool recordFlag) {
    return takeCode(config_.mysql5, database, poolTable, "numracc", usedTable, deleteFlag,
                    recordFlag);
}

std::string CodePoolsDb::nextCodeMYSQL8(const std::string& database, const std::string& poolTable,
                                        const std::string& usedTable, bool deleteFlag,
                                        bool recordFlag) {
    return takeCode(config_.mysql8, database, poolTable, "numracc", usedTable, deleteFlag,
                    recordFlag);
}

// In test mode both flags are off: the next code is read but neither deleted nor recorded, so the
// following call can give it again. The first parameter is not used.
std::string CodePoolsDb::codTrackNEW_SM(int, const std::string& takeTime, const std::string& pdf) {
    const bool take = !testMode_();
    return takeCode(config_.mysql5, config_.smDatabase, "codici_racc_smart", "numracc",
                    "codici_racc_smart_usati", take, take, pdf, takeTime);
}

std::string CodePoolsDb::codTrackNEW_QE(int, const std::string& takeTime, const std::string& pdf) {
    const bool take = !testMode_();
    return takeCode(config_.mysql8, config_.qeDatabase, "numracc_qemar", "numracc", "numracc_usati",
                    take, take, pdf, takeTime);
}

// Deletes the code without recording it in a used table, hence the empty table name. Link,
// database and table come from the contract.
std::string CodePoolsDb::codTrackNEW(int, const std::string& takeTime, const std::string& pdf) {
    const DuContractConfig& du = config_.duQE;
    return takeCode(du.link, du.duDATABASE, du.tkTABELLA, du.tkCAMPO, "", !testMode_(), false, pdf,
                    takeTime);
}

// Test mode answers a fixed code without touching the database, so past that point the take is a
// real one.
std::string CodePoolsDb::codTrackNEW_VM(int, const std::string& takeTime, const std::string& pdf) {
    if (testMode_())
        return kVmTestCode;
    const DuContractConfig& du = config_.duVM;
    return takeCode(du.link, du.duDATABASE, du.tkTABELLA, du.tkCAMPO, "", true, false, pdf,
                    takeTime);
}

void CodePoolsDb::release(const std::string& pdf) {
    if (reservations_)
        reservations_->release(pdf);
}

// Gives the next number of the counter that smart selects. The busy cursor is optional because
// there may be no dialogs.
std::string CodePoolsDb::guCodeOBTAIN(bool smart, const std::string& take) {
    std::optional<platform::BusyCursor> busy;
    if (dialogs_)
        busy.emplace(*dialogs_);
    const char* table = smart ? "progr_sped" : "progr_sped_market";
    const bool increment = !testMode_();
    // The journal is used only for a real take that has a key; without one an interrupted take
    // could not be found again. In test mode the number is read and the counter stays.
    const std::string answer =
        increment && reservations_ && !take.empty()
            ? reservedProgrNEXT(config_.guDatabase, table, "progr_sped", take)
            : progrNEXT(config_.guDatabase, table, "progr_sped", increment);
    busy.reset();
    return answer;
}

// Ends a take whose number was really used, so that the next call with the same key draws a new
// one. A reservation with a different number is left as it is.
void CodePoolsDb::guNumberKept(const std::string& take, const std::string& number) {
    if (!reservations_ || take.empty())
        return;
    // The caller does not say which counter the number came from, so both are looked up.
    for (const char* table : {"progr_sped", "progr_sped_market"})
        if (const auto held = reservations_->find(config_.guDatabase + "." + table, take);
            held && held->code == number)
            reservations_->release(take);
}

// Stores an unused number for the take again, so that its next guCodeOBTAIN on the same counter
// answers it without a new increment. Only one to nine digits are accepted, which keeps std::stoll
// within range. "0057" is kept as the code "0057" with the value "57".
void CodePoolsDb::guNumberReturned(const std::string& take, bool smart, const std::string& number) {
    if (!reservations_ || take.empty() || number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return;
    const std::string poolKey =
        config_.guDatabase + "." + (smart ? "progr_sped" : "progr_sped_market");
    // A reservation the take already has is not overwritten.
    if (reservations_->find(poolKey, take))
        return;
    // The counter has moved past the number already: the reservation is a committed one.
    if (reservations_->reserve(poolKey, number, std::to_string(std::stoll(number)), "", take))
        reservations_->commit(poolKey, take);
}

// progrNEXT with the number reserved for the take before the increment commits.
std::string CodePoolsDb::reservedProgrNEXT(const std::string& database, const std::string& table,
                                           const std::string& column, const std::string& take) {
    const std::string poolKey = database + "." + table;
    const std::optional<CodeReservations::Entry> held = reservations_->find(poolKey, take);
    // A settled number is given again without asking the server, until the reservation is
    // released.
    if (held && held->committed)
        return held->code;
    try {
        const std::string t = MariaDbConnection::quote(table);
        const std::string c = MariaDbConnection::quote(column);
        MariaDbConnection conn(endpoint(config_.mysql8, database));
        MariaDbTransaction tx(conn);
        // The row stays locked until the commit, so a second taker waits and then reads the
        // advanced counter.
        const platform::db::DbResult r =
            conn.query("SELECT " + c + " FROM " + t + " LIMIT 1 FOR UPDATE");
        if (r.empty() || !r.rows[0][0])
            return kCounterFailed;
        const std::optional<long long> counter = wholeNumber(*r.rows[0][0]);
        // A counter that is no whole number is answered as it stands, with nothing reserved and
        // nothing stored.
        if (!counter)
            return zeroPadded(*r.rows[0][0], 4);
        // The update has no condition because the table is treated as holding a single row.
        const auto store = [&](long long next) {
            conn.exec("UPDATE " + t + " SET " + c + " = ?", {static_cast<std::int64_t>(next)});
        };
        if (held) {
            // A take whose commit is not known: a counter that has not moved past the number
            // means the increment did not commit, and it is made now.
            const std::optional<long long> mine = wholeNumber(held->value);
            // With 57 reserved, a counter still at 57 is set to 58, while one at 58 or beyond is
            // left alone, so that settling an old take cannot move it backwards.
            if (mine && *counter <= *mine && *mine + 1 <= 32767)
                store(*mine + 1);
            tx.commit();
            reservations_->commit(poolKey, take);
            return held->code;
        }
        // Numbers reserved for other takes whose commit is not known stay theirs.
        long long next = *counter;
        const std::vector<std::string> others = reservations_->uncommittedValues(poolKey, take);
        // With the counter at 57 and both 57 and 58 reserved by others, this take gets 59 and
        // stores 60. The journal holds the values without leading zeros, so they are compared in
        // that form.
        while (std::find(others.begin(), others.end(), std::to_string(next)) != others.end())
            ++next;
        const std::string answer = zeroPadded(std::to_string(next), 4);
        // The counter is a 16-bit number: 32767 + 1 overflows and is not stored.
        if (next + 1 > 32767 || next + 1 < -32768)
            return answer;
        // The reservation is on the disk before the counter moves.
        if (!reservations_->reserve(poolKey, answer, std::to_string(next), "", take))
            return kCounterFailed;
        // From here on the number belongs to this take, so a failure to store it is logged and the
        // number is still answered.
        try {
            store(next + 1);
            tx.commit();
        } catch (const std::exception& e) {
            noteFailure("avanzamento del contatore " + poolKey, e);
            return answer; // the reservation stays: the next take settles it
        }
        reservations_->commit(poolKey, take);
        return answer;
    } catch (const std::exception& e) {
        noteFailure("lettura del contatore " + poolKey, e);
        return kCounterFailed;
    }
}

// The number answered is the one read, and the counter is left one ahead: 57 gives "0057" and
// stores 58. Without increment the value is only read, with no lock and no transaction.
std::string CodePoolsDb::progrNEXT(const std::string& database, const std::string& table,
                                   const std::string& column, bool increment) {
    // The outer handler returns whatever this holds by then: the failure marker until the counter
    // has been read, the number afterwards.
    std::string answer = kCounterFailed;
    try {
        const std::string t = MariaDbConnection::quote(table);
        const std::string c = MariaDbConnection::quote(column);
        MariaDbConnection conn(endpoint(config_.mysql8, database));
        const std::string select =
            "SELECT " + c + " FROM " + t + " LIMIT 1" + (increment ? " FOR UPDATE" : "");
        if (!increment) {
            const platform::db::DbResult r = conn.query(select, {}, 1);
            if (r.empty() || !r.rows[0][0])
                return kCounterFailed;
            return zeroPadded(*r.rows[0][0], 4);
        }
        // The transaction must be open before the select, since the lock of FOR UPDATE lasts only
        // as long as the transaction does.
        MariaDbTransaction tx(conn);
        const platform::db::DbResult r = conn.query(select, {}, 1);
        if (r.empty() || !r.rows[0][0])
            return kCounterFailed;
        answer = zeroPadded(*r.rows[0][0], 4);
        // From here on a failure leaves the counter as it was and answers the value read.
        try {
            const auto n = wholeNumber(*r.rows[0][0]);
            // The counter is a 16-bit number: 32767 + 1 overflows and is not stored.
            if (!n || *n + 1 > 32767 || *n + 1 < -32768)
                return answer;
            conn.exec("UPDATE " + t + " SET " + c + " = ?", {static_cast<std::int64_t>(*n + 1)});
            tx.commit();
        } catch (const std::exception& e) {
            noteFailure("avanzamento del contatore " + database + "." + table, e);
            return answer;
        }
        return answer;
    } catch (const std::exception& e) {
        noteFailure("lettura del contatore " + database + "." + table, e);
        return answer;
    }
}

// Answers the lowest parent id without removing it; idPadreDEL does that in a separate call. An
// empty table gives kNoParentId, and a failure gives a text that begins with "ERR [".
std::string CodePoolsDb::idPadreGET(const DuContractConfig& du, bool testTable) {
    try {
        const std::string t =
            MariaDbConnection::quote(testTable ? du.duTABELLA_test : du.duTABELLA);
        const std::string c = MariaDbConnection::quote(du.duCAMPO);
        MariaDbConnection conn(endpoint(du.link, du.duDATABASE));
        const platform::db::DbResult r =
            conn.query("SELECT " + c + " FROM " + t + " ORDER BY " + c + " ASC LIMIT 1", {}, 1);
        if (r.empty())
            return kNoParentId;
        // NULL sorts first in ascending order in MySQL, so a row without an id would be the one
        // found; it is answered as an empty text.
        return r.rows[0][0].value_or("");
    } catch (const DbError& e) {
        return errorText(e);
    } catch (const std::exception& e) {
        // The 0 stands where a database error has its number, so both kinds of failure have the
        // same form.
        return std::string("ERR [0] ") + e.what();
    }
}

// Gives 0 when the delete ran, 1 when the table was empty and 2 on a failure. The number of
// deleted rows is not looked at, so 0 also comes back for an id that was not in the table.
int CodePoolsDb::idPadreDEL(const DuContractConfig& du, const std::string& parentId,
                            bool testTable) {
    try {
        const std::string t =
            MariaDbConnection::quote(testTable ? du.duTABELLA_test : du.duTABELLA);
        const std::string c = MariaDbConnection::quote(du.duCAMPO);
        MariaDbConnection conn(endpoint(du.link, du.duDATABASE));
        if (conn.query("SELECT 1 FROM " + t + " LIMIT 1", {}, 1).empty())
            return 1;
        conn.exec("DELETE FROM " + t + " WHERE " + c + " = ?", {parentId});
        return 0;
    } catch (const std::exception& e) {
        noteFailure("cancellazione dell'id padre " + parentId + " da " + du.duDATABASE + "." +
                        (testTable ? du.duTABELLA_test : du.duTABELLA),
                    e);
        return 2;
    }
}

// The QE and VM forms differ only in the contract, which brings its own link, database, tables and
// column. A delete must get the same testTable as the read, or it goes to the other table.
std::string CodePoolsDb::idPadreGET_QE(bool testTable) {
    return idPadreGET(config_.duQE, testTable);
}
std::string CodePoolsDb::idPadreGET_VM(bool testTable) {
    return idPadreGET(config_.duVM, testTable);
}
int CodePoolsDb::idPadreDEL_QE(const std::string& id, bool testTable) {
    return idPadreDEL(config_.duQE, id, testTable);
}
int CodePoolsDb::idPadreDEL_VM(const std::string& id, bool testTable) {
    return idPadreDEL(config_.duVM, id, testTable);
}

// With both flags off this only reads, yet it takes the same path as a real take: a host in
// back-off fails at once, and one that does not answer is marked down.
std::string CodePoolsDb::testMYSQL5() {
    return nextCodeMYSQL5(config_.smDatabase, "codici_racc_smart", "codici_racc_smart_usati", false,
                          false);
}

std::string CodePoolsDb::testMYSQL8() {
    return nextCodeMYSQL8(config_.qeDatabase, "numracc_qemar", "numracc_usati", false, false);
}

// Shows the first row of a pool for display, past the back-off map and the checks for bad rows.
// Errors come back as text instead of the single failure marker of a take.
std::string CodePoolsDb::peekCodeMYSQL5(const std::string& database, const std::string& table) {
    try {
        const std::string t = MariaDbConnection::quote(table);
        MariaDbConnection conn(endpoint(config_.mysql5, database));
        const platform::db::DbResult r =
            conn.query("SELECT `numracc` FROM " + t + " ORDER BY `id` LIMIT 1", {}, 1);
        if (r.empty())
            return kPeekEmpty;
        // "123" is shown with 11 digits as "00000000123"; a NULL becomes an empty text.
        return zeroPadded(r.rows[0][0].value_or(""), 11);
    } catch (const DbError& e) {
        return errorText(e);
    } catch (const std::exception& e) {
        return std::string("ERR [0] ") + e.what();
    }
}

// Reads a number from the INI file, shows it in the status bar and returns it; nothing is written
// back.
int guXaVuOBTAIN(shell::Services& services) {
    const auto n = wholeNumber(vb::Trim(services.iniREAD("ProgressivoSM", "XalVudo")));
    // A missing, unreadable or out-of-range entry counts as 0: "42" shows "S0042", while "40000"
    // shows "S0000".
    const int value = n && *n >= 0 && *n <= 32767 ? static_cast<int>(*n) : 0;
    services.dialogs().setStatusText(12, "S" + zeroPadded(std::to_string(value), 4));
    return value;
}

} // namespace vorn::jobs
