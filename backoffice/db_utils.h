// Maintenance routines beside the production database: the database manager (count, list,
// copy a table's structure, the DOC table, compact), hexCONVERT, the local outcome replay
// dbUPDATE_LOC and the FTP send and receive routines on the hosted FTP account.
//
// The databases are SQLite files, their field types described by the DAO type codes. Paths are
// given as the system writes them ("d:\_Temp01\x.mdb") and reach the disk through the
// shell's path layer.
#pragma once

#include "backoffice/production_db.h"
#include "platform/net/ftp_client.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::backoffice {

// hexCONVERT: mode "T" (either case) reads the text as pairs of hexadecimal digits, each pair
// one character of that code (a last single digit counts alone); mode "H" writes each
// character's code as two upper-case hexadecimal digits. Any other mode, or a "T" text that is
// not hexadecimal, gives "".
std::string hexCONVERT(const std::string& text, const std::string& mode);

// The DAO field type codes; a field description of a SQLite column in their terms.
enum DaoType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
    dbBigInt = 16,
    dbVarBinary = 17,
    dbChar = 18,
    dbNumeric = 19,
    dbDecimal = 20,
    dbFloat = 21,
    dbTime = 22,
    dbTimeStamp = 23,
};

struct DaoField {
    std::string name;
    int type = 0; // DAO code read from the declared type; 0 when it names none
    int size = 0; // "(n)" of the declared type, 0 when none
    bool required = false;
    bool primaryKey = false;
};

// The DAO type of a SQLite declared type ("VARCHAR(250)" is dbText, "DOUBLE" dbDouble ...),
// with its size; an unknown or empty declared type gives type 0.
DaoField daoFieldFromDeclared(const std::string& name, const std::string& declaredType);
// The declared type that creates a field of this DAO type and size.
std::string declaredTypeOf(int daoType, int size);
// The type to create a copy of the field with: its own type, except decimal and numeric,
// which become double; a type outside the DAO list becomes text.
int daoFieldTYPE(const DaoField& field);

// A combo or list box as the manager fills it.
struct ChoiceList {
    std::vector<std::string> items;
    int listIndex = -1; // selected entry, -1 none
};

class DbUtils {
public:
    DbUtils(shell::Services& services, ProductionDbHost& host);

    // The number of records of a table (or of a read-only query) formatted "#,##0"; "" when
    // the database or table cannot be read.
    std::string mdbCountRECORDS(const std::string& database, const std::string& tableOrQuery);
    // The user tables (not "MSys...", not SQLite's own); the first one selected.
    void mdbListTABLES(ChoiceList& combo, const std::string& database);
    // One entry "00 - name" per field; answers the record count as plain digits ("" on failure).
    std::string mdbListFIELDS(ChoiceList& list, const std::string& database,
                              const std::string& tableOrQuery);
    // A new database holding one empty table with the fields of the source, in order.
    bool mdbCopySTRUCTURE(const std::string& source, const std::string& tableOrQuery,
                          const std::string& newDatabase, const std::string& newTable,
                          bool replace);
    // A new database with one table of ten text fields of size 250.
    bool mdbCreateDOCTABLE(const std::string& database, const std::string& table, bool replace);
    // Copies the database to prefix + "yyMMddhhmmss" + "_" + its file name, then compacts
    // that copy back into the database path; "da <old> a <new>" (bytes, "#,##0").
    std::string mdbCOMPACT(const std::string& database, const std::string& backupPrefix, bool show);

    // The replay of dbTrackingUPDATE on the fixed folder and database copy, without log lines.
    void dbUPDATE_LOC();
    std::string replayFolderLOC = "d:\\_Temp00";
    std::string databaseLOC = "d:\\_Temp01\\VornSERVER_ZIRA.mdb";

    // FTP on the hosted account (`ftpNEW`).
    void setFtpAccount(platform::net::FtpAccount account) { ftpAccount_ = std::move(account); }
    // The account with the close request to watch.
    platform::net::FtpAccount watched(platform::net::FtpAccount account) const;
    bool ftp2SEND(const std::string& localFile, const std::string& remotePath, bool deleteFirst);
    bool ftp2RECV(const std::string& remotePath, const std::string& localFile);
    void ftp2DISCONNECT();

private:
    std::filesystem::path native(const std::string& path) const;
    void log(const std::string& tag) const;
    // A failed database step in the log with the error's text.
    void logError(std::string_view routine, const std::string& subject,
                  const std::exception& e) const;

    shell::Services& services_;
    ProductionDbHost& host_;
    platform::net::FtpAccount ftpAccount_;
    std::unique_ptr<platform::net::FtpClient> ftpNEW_;
};

} // namespace vorn::backoffice
