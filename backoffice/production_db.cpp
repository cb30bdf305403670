#include "backoffice/production_db.h"

#include "platform/codec.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "records/receipt.h"

#include <array>
#include <system_error>

namespace vorn::backoffice {
namespace {

namespace fs = std::filesystem;
using platform::cp1252ToUtf8;

// The columns dbLogADD writes, in the order it writes them.
constexpr std::array<const char*, 27> kLogColumns = {
    "data",      "clsid",         "cliente_sigla",  "cliente",     "tariffa_sigla", "tariffa",
    "trackcode", "pagine",        "frontespizio",   "fronteretro", "colore",        "mit_nome",
    "mit_co",    "mit_indirizzo", "mit_indirizzo2", "mit_citta",   "des_titolo",    "des_nome",
    "des_co",    "des_indirizzo", "des_indirizzo2", "des_citta",   "des_stato",     "data_invio",
    "dummy01",   "dummy02",       "dummy03",
};

} // namespace

std::string replayDate(const std::string& line1) {
    const auto d = vb::tryCDate(line1);
    return d ? vb::Format(*d, "dd/mm/yyyy") : line1;
}

std::vector<ReplayReceipt> readReplayFolder(const platform::FileLayer& files,
                                            const std::string& folder) {
    std::vector<ReplayReceipt> out;
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
        dir += '\\';
    // The folder's outcome receipts in the file system's name order, as the hidden file list;
    // one that cannot be read, or is too large to be a receipt, replays empty lines.
    for (const platform::FileInfo& f :
         files.list(folder, records::receiptPattern(records::ReceiptKind::Outcome))) {
        ReplayReceipt r;
        r.clsid = records::receiptClsid(f.name);
        platform::Refusal why = platform::Refusal::None;
        bool tooLarge = false;
        const records::TextLines lines = records::Receipt::read(files, dir + f.name, why, tooLarge);
        r.line1 = lines.line(0);
        r.line2 = lines.line(1);
        r.line3 = lines.line(2);
        out.push_back(std::move(r));
    }
    return out;
}

ProductionDbConfig productionDbConfig(const shell::Settings& settings, const std::string& peRC,
                                      ProductionDbConfig base) {
    base.dbPOSTA = peRC + kDbFileName;
    base.pathFTP = settings.general.pathFTP;
    base.dbPERC = settings.general.dbPERC;
    if (!settings.backup.dbREPLAYDIR.empty())
        base.replayFolder = settings.backup.dbREPLAYDIR;
    const shell::PeerLimitSettings& l = settings.limits;
    platform::net::FtpAccount& ftp = base.ftp;
    ftp.host = l.ftpHOST;
    ftp.port = l.ftpPORT > 0 ? static_cast<unsigned>(l.ftpPORT) : 21;
    ftp.user = l.ftpUSER;
    ftp.password = l.ftpPSWD.reveal();
    ftp.tls = l.ftpTLS == "none"       ? platform::net::FtpTls::None
              : l.ftpTLS == "required" ? platform::net::FtpTls::Required
                                       : platform::net::FtpTls::Try;
    ftp.caFile = settings.general.tlsCAFILE;
    // A database file of some hundred MiB moves within minutes; the idle limit ends a stall.
    ftp.timeoutMs = int64_t{l.ftpMAXMIN > 0 ? l.ftpMAXMIN : 10} * 60000;
    base.ftpSite = l.ftpSITE;
    return base;
}

// A job writes one row per document, each its own transaction, synced before the next
// document is touched: with a write-ahead log a commit is one flush of the log, where a
// rollback journal needs five. A kill or a power cut loses no committed row either way; the
// next opening of the file replays what the log holds.
ProductionDbSession::ProductionDbSession(platform::db::SqliteDatabase db) : db_(std::move(db)) {
    db_.query("PRAGMA journal_mode = WAL");
    db_.query("PRAGMA synchronous = FULL");
}

ProductionDbSession::~ProductionDbSession() {
    // Back to a rollback journal: the log goes into the file and is removed. Another
    // connection still open keeps the log; the file is settled when the last one closes.
    try {
        db_.query("PRAGMA journal_mode = DELETE");
    } catch (const platform::db::DbError&) {
    }
}

ProductionDb::ProductionDb(ProductionDbConfig config, shell::Services& services,
                           shell::SettingsHost& settingsHost, ProductionDbHost& host)
    : config_(std::move(config)), services_(services), settingsHost_(settingsHost), host_(host) {
    detectPresence();
}

// "" when the path names a drive or share that is not bound.
fs::path ProductionDb::native(const std::string& path) const {
    return services_.files().native(path).value_or(fs::path());
}

void ProductionDb::detectPresence() {
    present_ = !config_.dbPOSTA.empty() && services_.files().isFile(config_.dbPOSTA);
}

std::unique_ptr<ProductionDbSession> ProductionDb::open() {
    std::string why;
    std::unique_ptr<ProductionDbSession> session = open(why);
    if (!session && !why.empty())
        services_.logWRITE("ATTENZIONE", shell::kStars, "dbPOSTA: " + why);
    return session;
}

std::unique_ptr<ProductionDbSession> ProductionDb::open(std::string& why) {
    why.clear();
    if (!present_)
        return nullptr;
    try {
        const fs::path file = native(config_.dbPOSTA);
        if (file.empty())
            throw platform::db::DbError(platform::db::DbEngine::Sqlite, 14, "", "unreachable path");
        return std::make_unique<ProductionDbSession>(
            platform::db::SqliteDatabase(file, platform::db::SqliteOpen::ReadWrite));
    } catch (const platform::db::DbError& e) {
        why = e.what();
        return nullptr;
    }
}

bool ProductionDb::canWrite(ProductionDbSession& session, std::string& why) {
    why.clear();
    platform::db::SqliteDatabase& db = session.database();
    try {
        // Setting the schema's user version to its own value writes the file's first page: it
        // needs the write lock and a writable file, and the rollback leaves the file as it was.
        const std::string version = db.query("PRAGMA user_version").scalar().value_or("0");
        db.exec("SAVEPOINT canWrite");
        try {
            db.exec("PRAGMA user_version = " + std::to_string(std::stoll(version)));
        } catch (...) {
            db.exec("ROLLBACK TO canWrite");
            db.exec("RELEASE canWrite");
            throw;
        }
        db.exec("ROLLBACK TO canWrite");
        db.exec("RELEASE canWrite");
        return true;
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
}

bool ProductionDb::dbLogADD(ProductionDbSession* session, const std::vector<std::string>& rec,
                            int pages, const std::string& tariff, const std::string& client,
                            const std::string& table, std::string* why) {
    if (!session)
        return true;
    if (table != kTablePosta && table != kTablePostaBackup)
        return false;
    auto f = [&](std::size_t i) { return i < rec.size() ? rec[i] : std::string(); };
    const platform::DateTime now = services_.clock().now();
    const std::string customer = shell::z_descriZIONE(services_.window().lisCLI, client);
    const std::string product = shell::z_descriZIONE(services_.window().lisTAR, tariff);
    // data_invio: field 0 read as a date; a field that is no date keeps its own text.
    const std::vector<std::string> values = {
        vb::Format(now, "dd/mm/yyyy"),
        f(28),
        client,
        customer,
        tariff,
        product,
        f(29),
        std::to_string(pages),
        f(27),
        f(26),
        f(25),
        f(17),
        f(18),
        f(19),
        f(20),
        f(21) + " " + f(22) + " " + f(23),
        f(4),
        f(5),
        f(6),
        f(7),
        f(8),
        f(9) + " " + f(10) + " " + f(11),
        f(12),
        replayDate(f(0)),
        f(1),
        f(2),
        f(3),
    };
    platform::db::DbParams params;
    for (const std::string& v : values)
        params.emplace_back(cp1252ToUtf8(v));
    try {
        platform::db::SqliteDatabase& db = session->database();
        const std::string t = platform::db::SqliteDatabase::quote(table);
        // The look-up and the write are one transaction (a savepoint, so a caller's own
        // transaction may hold it): one lock and one commit per row.
        struct Savepoint {
            platform::db::SqliteDatabase& db;
            bool open = true;
            explicit Savepoint(platform::db::SqliteDatabase& d) : db(d) {
                db.exec("SAVEPOINT dbLogADD");
            }
            void release() {
                db.exec("RELEASE dbLogADD");
                open = false;
            }
            ~Savepoint() {
                if (open) {
                    try {
                        db.exec("ROLLBACK TO dbLogADD");
                        db.exec("RELEASE dbLogADD");
                    } catch (...) {
                    }
                }
            }
        } transaction(db);
        const platform::db::DbResult found =
            db.query("SELECT rowid FROM " + t + " WHERE clsid = ? LIMIT 1", {cp1252ToUtf8(f(28))});
        if (!found.empty()) {
            std::string sql = "UPDATE " + t + " SET ";
            for (std::size_t i = 0; i < kLogColumns.size(); ++i)
                sql += std::string(i ? ", " : "") + kLogColumns[i] + " = ?";
            sql += " WHERE rowid = ?";
            params.emplace_back(static_cast<std::int64_t>(std::stoll(*found.rows[0][0])));
            db.exec(sql, params);
        } else {
            std::string cols, marks;
            for (std::size_t i = 0; i < kLogColumns.size(); ++i) {
                cols += std::string(i ? ", " : "") + kLogColumns[i];
                marks += i ? ", ?" : "?";
            }
            db.exec("INSERT INTO " + t + " (" + cols + ") VALUES (" + marks + ")", params);
        }
        transaction.release();
    } catch (const std::exception& e) {
        if (why)
            *why = e.what();
        else
            services_.logWRITE("dbLogADD", "ERRORE: ", "|" + f(28) + "|" + table + "| " + e.what());
        return false;
    }
    return true;
}

bool ProductionDb::dbLogDEL(ProductionDbSession* session, const std::string& clsid,
                            const std::string& table) {
    if (!session)
        return true;
    if (table != kTablePosta && table != kTablePostaBackup)
        return false;
    try {
        session->database().exec("DELETE FROM " + platform::db::SqliteDatabase::quote(table) +
                                     " WHERE clsid = ?",
                                 {cp1252ToUtf8(clsid)});
    } catch (const std::exception& e) {
        services_.logWRITE("dbLogDEL", "ERRORE: ", "|" + clsid + "|" + table + "| " + e.what());
        return false;
    }
    return true;
}

void ProductionDb::dbTrackUPDATE(const std::string& clsid, const std::string& date,
                                 const std::string& status, const std::string& detail) {
    services_.logWRITE("dbTrackUPDATE",
                       "INIT: ", "|" + clsid + "|" + date + "|" + status + "|" + detail + "|");
    if (!present_) {
        services_.logWRITE("dbTrackUPDATE", "loggoDB: ", "logDB non esiste! esco");
        return;
    }
    try {
        const fs::path file = native(config_.dbPOSTA);
        if (file.empty())
            throw platform::db::DbError(platform::db::DbEngine::Sqlite, 14, "", "unreachable path");
        platform::db::SqliteDatabase db(file, platform::db::SqliteOpen::ReadWrite);
        const platform::db::DbResult found =
            db.query("SELECT rowid FROM \"Posta\" WHERE clsid = ?", {cp1252ToUtf8(clsid)});
        services_.logWRITE("dbTrackUPDATE",
                           "logRS: ", "|SELECT * FROM Posta WHERE clsid = ?|" + clsid + "|");
        if (found.empty()) {
            services_.logWRITE("dbTrackUPDATE", "RecordCount: ", "NOT FOUND!");
            return;
        }
        services_.logWRITE("dbTrackUPDATE", "RecordCount: ", ">0");
        db.exec("UPDATE \"Posta\" SET data_tracking = ?, stato_tracking = ? WHERE rowid = ?",
                {cp1252ToUtf8(date), cp1252ToUtf8(status + " - " + detail),
                 static_cast<std::int64_t>(std::stoll(*found.rows[0][0]))});
    } catch (const std::exception& e) {
        services_.logWRITE("dbTrackUPDATE", "ERRORE: ", e.what());
    }
}

void ProductionDb::dbTrackingUPDATE() {
    platform::Dialogs& ui = services_.dialogs();
    if (ui.msgBox("Aggiorno il db con i dati tracciati dei files .003?",
                  platform::Buttons::OKCancel, platform::Icon::Question,
                  "Riallinea tracciatura db") != platform::Answer::OK)
        return;
    const std::vector<ReplayReceipt> files =
        readReplayFolder(services_.files(), config_.replayFolder);
    const int n = static_cast<int>(files.size());
    host_.progress(0, n, 0);
    for (int i = 0; i < n; ++i) {
        host_.progress(0, n, i + 1);
        const ReplayReceipt& r = files[i];
        if (!r.line2.empty())
            dbTrackUPDATE(r.clsid, replayDate(r.line1), r.line2, r.line3);
    }
    ui.msgBox("Fine operazioni", platform::Buttons::OK, platform::Icon::Information, "Aggiorna db");
}

std::string ProductionDb::remoteCopyPath() const {
    return "/" + config_.ftpSite + "/mdb-database/" + kDbFileName;
}

bool ProductionDb::inviaMDB() {
    platform::FileLayer& files = services_.files();
    const bool reachable = shell::testPATHFTP(services_, settingsHost_, config_.pathFTP);
    if (!reachable) {
        services_.logWRITE("ATTENZIONE", shell::kStars, "leggiFILES_LOC");
        services_.logWRITE("    ", "pathFTP: ", config_.pathFTP);
        services_.logWRITE("    ", "locFTP: ", "False");
        services_.logWRITE("ATTENZIONE", shell::kStars, "");
        return false;
    }
    if (!files.isFolder(config_.dbPERC))
        files.createFolder(config_.dbPERC);
    if (!files.isFile(config_.dbPOSTA))
        return false;

    // Rows a killed run left in the write-ahead log go into the file before it is copied.
    if (const fs::path file = native(config_.dbPOSTA);
        !file.empty() && !platform::db::settleWriteAheadLog(file))
        services_.logWRITE("inviaMDB", "ERRORE: ", "|" + config_.dbPOSTA + "| log non riversato");
    const std::string target = config_.dbPERC + kDbFileName;
    files.removeFile(target);
    services_.logWRITE("inviaMDB", "FileCopy: |", config_.dbPOSTA + "|, |" + target + "|");
    // The copy appears under its name only when complete. A shared copy that cannot be
    // replaced (a reader holds it) is logged and left; the upload still goes ahead.
    if (!files.copyWhole(config_.dbPOSTA, target)) {
        services_.logWRITE("inviaMDB", "ERRORE: ", "|" + target + "|");
    }
    return ftpVORNCODE_SEND(config_.dbPOSTA, remoteCopyPath(), false);
}

bool ProductionDb::ftpVORNCODE_SEND(const std::string& localFile, const std::string& remotePath,
                                    bool deleteFirst) {
    platform::net::FtpAccount account = config_.ftp;
    account.stop = &services_.stopRequest();
    ftpVORNCODE_ = std::make_unique<platform::net::FtpClient>(std::move(account));
    platform::net::FtpClient& ftp = *ftpVORNCODE_;
    services_.logWRITE("ftpVORNCODE     IS CONNECTED?", "", "");
    if (!ftp.isConnected()) {
        services_.logWRITE("ftpVORNCODE     CONNECT", "", "");
        // A connection that fails says why (the client's text never holds the password).
        if (!ftp.connect())
            services_.logWRITE("ftpVORNCODE     ERR: '" + ftp.lastErrorText() + "'", "", "");
    }
    bool sent = false;
    if (ftp.isConnected()) {
        services_.logWRITE("ftpVORNCODE     CONNECTED, SEND FILES", "", "");
        if (deleteFirst)
            ftp.deleteRemoteFile(remotePath);
        sent = ftp.putFile(native(localFile), remotePath);
        if (sent)
            services_.logWRITE("ftpVORNCODE     FILE SENDED" + remotePath, "", "");
        else
            services_.logWRITE("ftpVORNCODE     ERR: '" + ftp.lastErrorText() + "'", "", "");
    }
    if (ftp.isConnected())
        ftp.disconnect();
    return sent;
}

} // namespace vorn::backoffice
