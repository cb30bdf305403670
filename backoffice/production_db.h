// The production database: one row per document taken over ("Posta_BACKUP") and per document
// shipped ("Posta"), the delivery outcome written into the "Posta" row, the replay of a folder
// of .003 receipts, and the export (a copy in the intake folder's database folder and an FTP
// upload for the reporting side).
//
// The database is a SQLite file at the configured path (the schema ships as
// backoffice/schema/production_db.sql); texts are CP1252 inside the program and UTF-8 in the
// file. The server never creates the file: when it is missing at start-up, nothing here
// touches it.
#pragma once

#include "platform/db/sqlite_db.h"
#include "platform/net/ftp_client.h"
#include "shell/services.h"
#include "shell/settings.h"
#include "shell/settings_readers.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vorn::backoffice {

inline constexpr const char* kTablePosta = "Posta";
inline constexpr const char* kTablePostaBackup = "Posta_BACKUP";
inline constexpr const char* kDbFileName = "VornSERVER_ZIRA.mdb";

// What the production database asks of the main window, implemented by the application: its
// progress bar.
class ProductionDbHost {
public:
    virtual ~ProductionDbHost() = default;
    // The progress bar hBAR: minimum, maximum, value.
    virtual void progress(int min, int max, int value) = 0;
};

// Paths are path texts as the system writes them, resolved through the shell's path layer.
struct ProductionDbConfig {
    std::string dbPOSTA;                                // peRC + "VornSERVER_ZIRA.mdb"
    std::string pathFTP;                                // the intake folder, ending in "\"
    std::string dbPERC;                                 // pathFTP + "____db\"
    std::string replayFolder = "d:\\BACKUP_VornServer"; // folder of .003 copies
    platform::net::FtpAccount ftp;                      // the maker's FTP server
    std::string ftpSite;                                // the site folder on it
};

// The paths from the settings and the program folder peRC: dbPOSTA = peRC +
// "VornSERVER_ZIRA.mdb", pathFTP and dbPERC as the settings derive them, the replay folder from
// [Backup] dbREPLAYDIR, the FTP account and the site folder from [FTP] (the whole upload within
// ftpMAXMIN minutes, the certificates checked against tlsCAFILE when TLS is used).
ProductionDbConfig productionDbConfig(const shell::Settings& settings, const std::string& peRC,
                                      ProductionDbConfig base = {});

// The database connection that the intake scan and the job builder open around their loop.
// While it is open the file keeps a write-ahead log (one flush to the disk per row instead of
// five); when it closes, the log is written into the file and removed, so the file alone
// holds every row again (it is copied and uploaded as it stands).
class ProductionDbSession {
public:
    explicit ProductionDbSession(platform::db::SqliteDatabase db);
    ~ProductionDbSession();
    ProductionDbSession(const ProductionDbSession&) = delete;
    ProductionDbSession& operator=(const ProductionDbSession&) = delete;
    platform::db::SqliteDatabase& database() { return db_; }

private:
    platform::db::SqliteDatabase db_;
};

// One .003 receipt read for a replay: the CLSID (the file name without ".003") and its first
// three lines ("" for a missing line).
struct ReplayReceipt {
    std::string clsid;
    std::string line1, line2, line3;
};
std::vector<ReplayReceipt> readReplayFolder(const platform::FileLayer& files,
                                            const std::string& folder);
// Line 1 of a receipt for the database: "dd/mm/yyyy" when it reads as a date (day first),
// else as it stands.
std::string replayDate(const std::string& line1);

class ProductionDb {
public:
    // The customer and product names of a row come from the code lists lisCLI and lisTAR of
    // the window state; the export tests the intake folder with testPATHFTP on `settingsHost`.
    ProductionDb(ProductionDbConfig config, shell::Services& services,
                 shell::SettingsHost& settingsHost, ProductionDbHost& host);

    // Whether the database file exists; decided at construction (start-up) and again here.
    void detectPresence();
    bool present() const { return present_; }

    // The connection around a scan or a batch; null when the database is absent (or cannot be
    // opened, which is logged).
    std::unique_ptr<ProductionDbSession> open();
    // The same without the log line: `why` tells what failed. Callers that report a lasting
    // condition once use it.
    std::unique_ptr<ProductionDbSession> open(std::string& why);
    // Whether the session can write rows now (a read-only file, a lock held by another
    // program): a write that changes nothing, taken back. `why` tells what failed.
    bool canWrite(ProductionDbSession& session, std::string& why);

    // Adds or updates the document's row (field 28 = CLSID) in "Posta" or "Posta_BACKUP".
    // recMETA: the metadata record split at ";" (fields 0 to 29). No session: nothing happens.
    // False when the row could not be written: logged, or with `why` given told there instead.
    bool dbLogADD(ProductionDbSession* session, const std::vector<std::string>& recMETA, int pages,
                  const std::string& tariff, const std::string& client, const std::string& table,
                  std::string* why = nullptr);
    // Removes the document's row (CLSID) from "Posta" or "Posta_BACKUP": a document taken back
    // before its point of no return keeps no row. No session: nothing happens. False (logged)
    // when the row could not be removed.
    bool dbLogDEL(ProductionDbSession* session, const std::string& clsid, const std::string& table);
    // Writes the outcome into the document's row of "Posta", on a connection of its own.
    void dbTrackUPDATE(const std::string& clsid, const std::string& date, const std::string& status,
                       const std::string& detail);
    // Menu "Forza aggiornamento db": replays the .003 files of the replay folder.
    void dbTrackingUPDATE();
    // Copies the database into dbPERC and uploads it; true when the upload succeeded.
    bool inviaMDB();
    bool ftpVORNCODE_SEND(const std::string& localFile, const std::string& remotePath,
                          bool deleteFirst);

    // "/" + site + "/mdb-database/VornSERVER_ZIRA.mdb"
    std::string remoteCopyPath() const;
    const ProductionDbConfig& config() const { return config_; }

private:
    std::filesystem::path native(const std::string& path) const;

    ProductionDbConfig config_;
    shell::Services& services_;
    shell::SettingsHost& settingsHost_;
    ProductionDbHost& host_;
    bool present_ = false;
    std::unique_ptr<platform::net::FtpClient> ftpVORNCODE_;
};

} // namespace vorn::backoffice
