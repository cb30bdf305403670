/*
 * Gives the office tools their work on SQLite files that stand in for Access databases, plus the
 * replay of tracking receipts and FTP transfers. A source may be a table name or a query:
 * sourceSql tells them apart, and readStatement lets only reading statements through. Structures
 * are copied by way of DaoField, from declared type to DAO type and back. Database failures inside
 * the routines' try blocks are logged and come back as an empty text or false. Names and texts
 * cross between Windows-1252 outside and UTF-8 in SQLite.
 */
#include "backoffice/db_utils.h"

#include "platform/codec.h"
#include "platform/hex_digit.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/file_utils.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

namespace vorn::backoffice {
namespace {

namespace fs = std::filesystem;

// A name from a database or from the operator as a SQLite identifier: in double quotes, a
// double quote inside doubled, so no name can end the quoting.
std::string quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// The SQL that reads a table (a plain name) or the operator's own query (anything else).
std::string sourceSql(const std::string& tableOrQuery) {
    // The trimmed copy serves only to recognise the first word; a query is returned exactly as it
    // was typed.
    std::string t = tableOrQuery;
    t.erase(0, t.find_first_not_of(" \t\r\n"));
    const bool isQuery =
        t.size() > 6 && (vb::startsWithNoCase(t, "SELECT") || vb::startsWithNoCase(t, "WITH") ||
                         vb::startsWithNoCase(t, "VALUES"));
    return isQuery ? tableOrQuery : "SELECT * FROM " + quoteName(tableOrQuery);
}

// Works because sourceSql returns a query unchanged, while a table name always comes back wrapped
// in a SELECT.
bool isPlainTableName(const std::string& tableOrQuery) {
    return sourceSql(tableOrQuery) != tableOrQuery;
}

// A statement over a source; only statements that cannot change the database pass.
platform::db::SqliteStatement readStatement(platform::db::SqliteDatabase& db,
                                            const std::string& tableOrQuery) {
    // Only prepares the statement: no row is read until the caller steps it, so the check comes
    // before any effect.
    platform::db::SqliteStatement st = db.prepare(sourceSql(tableOrQuery));
    if (!st.readOnly())
        throw platform::db::DbError(platform::db::DbEngine::Sqlite, 8, "", "not a read-only query");
    return st;
}

// Steps through the whole result, which works for a table and for any query alike, but takes time
// in proportion to the rows.
std::int64_t countRows(platform::db::SqliteStatement& st) {
    st.bind({});
    std::int64_t n = 0;
    platform::db::DbRow row;
    while (st.step(row))
        ++n;
    return n;
}

// A query yields only names and declared types; the required and key marks can be read for a table
// alone.
std::vector<DaoField> sourceFields(platform::db::SqliteDatabase& db,
                                   const std::string& tableOrQuery) {
    std::vector<DaoField> fields;
    if (isPlainTableName(tableOrQuery)) {
        // A table: its columns with their NOT NULL and primary-key marks.
        const platform::db::DbResult info = db.query(
            "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)", {tableOrQuery});
        // SQLite answers an unknown table with no rows rather than an error, so the error is
        // raised here.
        if (info.empty())
            throw platform::db::DbError(platform::db::DbEngine::Sqlite, 1, "", "no such table");
        for (const auto& row : info.rows) {
            DaoField f = daoFieldFromDeclared(row[0].value_or(""), row[1].value_or(""));
            f.required = row[2].value_or("0") != "0";
            // pk holds the column's position within the key, counted from 1, so any value but 0
            // marks a key column, also in a key of several columns.
            f.primaryKey = row[3].value_or("0") != "0";
            fields.push_back(f);
        }
        return fields;
    }
    platform::db::SqliteStatement st = readStatement(db, tableOrQuery);
    const std::vector<std::string> names = st.columnNames();
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        fields.push_back(daoFieldFromDeclared(names[i], st.declaredType(i)));
    return fields;
}

// The lookup compares exactly, so a name in the table below must be in capitals with single
// blanks. Several spellings may share one type, such as INT, LONG and COUNTER.
struct TypeName {
    const char* name;
    int type;
};

// Declared types and the DAO type each stands for (SQL and Jet spellings).
constexpr TypeName kDeclaredTypes[] = {
    {"BIT", dbBoolean},
    {"BOOLEAN", dbBoolean},
    {"YESNO", dbBoolean},
    {"LOGICAL", dbBoolean},
    {"BYTE", dbByte},
    {"TINYINT", dbByte},
    {"SMALLINT", dbInteger},
    {"SHORT", dbInteger},
    {"INTEGER2", dbInteger},
    {"INTEGER", dbLong},
    {"INT", dbLong},
    {"LONG", dbLong},
    {"INTEGER4", dbLong},
    {"COUNTER", dbLong},
    {"AUTOINCREMENT", dbLong},
    {"CURRENCY", dbCurrency},
    {"MONEY", dbCurrency},
    {"SINGLE", dbSingle},
    {"REAL", dbSingle},
    {"FLOAT4", dbSingle},
    {"DOUBLE", dbDouble},
    {"DOUBLE PRECISION", dbDouble},
    {"FLOAT8", dbDouble},
    {"DATETIME", dbDate},
    {"DATE", dbDate},
    {"BINARY", dbBinary},
    {"VARCHAR", dbText},
    {"TEXT", dbText},
    {"NVARCHAR", dbText},
    {"CHARACTER VARYING", dbText},
    {"STRING", dbText},
    {"LONGBINARY", dbLongBinary},
    {"BLOB", dbLongBinary},
    {"IMAGE", dbLongBinary},
    {"OLEOBJECT", dbLongBinary},
    {"MEMO", dbMemo},
    {"LONGTEXT", dbMemo},
    {"LONGCHAR", dbMemo},
    {"CLOB", dbMemo},
    {"NOTE", dbMemo},
    {"GUID", dbGUID},
    {"UNIQUEIDENTIFIER", dbGUID},
    {"BIGINT", dbBigInt},
    {"VARBINARY", dbVarBinary},
    {"CHAR", dbChar},
    {"CHARACTER", dbChar},
    {"NCHAR", dbChar},
    {"NUMERIC", dbNumeric},
    {"DECIMAL", dbDecimal},
    {"DEC", dbDecimal},
    {"FLOAT", dbFloat},
    {"TIME", dbTime},
    {"TIMESTAMP", dbTimeStamp},
};

// The declared type each DAO type is created with.
const std::map<int, const char*>& createNames() {
    // Each name here also stands in kDeclaredTypes under the same type, so a type written by
    // declaredTypeOf reads back as itself. A type added here needs its entry there too.
    static const std::map<int, const char*> names = {
        {dbBoolean, "BIT"},
        {dbByte, "BYTE"},
        {dbInteger, "SMALLINT"},
        {dbLong, "INTEGER"},
        {dbCurrency, "CURRENCY"},
        {dbSingle, "REAL"},
        {dbDouble, "DOUBLE"},
        {dbDate, "DATETIME"},
        {dbBinary, "BINARY"},
        {dbText, "VARCHAR"},
        {dbLongBinary, "LONGBINARY"},
        {dbMemo, "MEMO"},
        {dbGUID, "GUID"},
        {dbBigInt, "BIGINT"},
        {dbVarBinary, "VARBINARY"},
        {dbChar, "CHAR"},
        {dbNumeric, "NUMERIC"},
        {dbDecimal, "DECIMAL"},
        {dbFloat, "FLOAT"},
        {dbTime, "TIME"},
        {dbTimeStamp, "TIMESTAMP"},
    };
    return names;
}

// The columns of the document table, in the order in which mdbCreateDOCTABLE creates them. They go
// into the SQL unquoted, so each must be a plain identifier.
constexpr const char* kDocFields[] = {"CodCliente", "NumFattura", "Cliente", "Indirizzo",
                                      "CAP",        "Citta",      "PR",      "Stato",
                                      "NomePDF",    "PaginePDF"};

// The file a new database goes into made free: false when one is there and may not be replaced,
// or cannot be removed.
bool clearTarget(const fs::path& target, bool replace) {
    std::error_code ec;
    if (!fs::exists(target, ec))
        return true;
    if (!replace)
        return false;
    // Removing the old file first matters because opening it would keep its tables, and the CREATE
    // TABLE could then clash with one of them.
    fs::remove(target, ec);
    return !ec;
}

// A new database file holding the one table that `sql` creates.
void createTable(const fs::path& target, const std::string& sql) {
    // The database closes when the function returns, so the caller finds a finished file.
    platform::db::SqliteDatabase out(target, platform::db::SqliteOpen::ReadWriteCreate);
    out.exec(sql);
}
} // namespace

// Mode "H" writes each byte as two capital hex digits, and "T" or "t" turns digits back into
// bytes: "Az" gives "417A" and "417A" gives "Az". Any other mode gives an empty text.
std::string hexCONVERT(const std::string& text, const std::string& mode) {
    static const char* hex = "0123456789ABCDEF";
    if (mode == "H") {
        std::string out;
        // The bytes must be unsigned: a negative char shifted right would index outside the digit
        // table for codes from 128 up.
        for (unsigned char c : text) {
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        return out;
    }
    if (mode != "T" && mode != "t")
        return "";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int v = platform::hexDigitValue(text[i]);
        // One character that is not a hex digit empties the whole result, so a caller never gets a
        // partly converted text.
        if (v < 0)
            return "";
        // A last digit without a partner stands for its own value: "41A" gives the byte 65, then
        // the byte 10.
        if (i + 1 < text.size()) {
            const int lo = platform::hexDigitValue(text[i + 1]);
            if (lo < 0)
                return "";
            v = v * 16 + lo;
        }
        out += static_cast<char>(v);
    }
    return out;
}

// Splits a declaration into type and size: "VARCHAR(40)" becomes dbText with size 40. Whatever
// follows the bracket is dropped, so "INT(11) UNSIGNED" is looked up as "INT".
DaoField daoFieldFromDeclared(const std::string& name, const std::string& declaredType) {
    DaoField f;
    f.name = name;
    std::string base = declaredType;
    const std::size_t paren = base.find('(');
    if (paren != std::string::npos) {
        // Without a closing bracket the rest of the text is taken as the size.
        const std::size_t close = base.find(')', paren);
        const std::string inner = base.substr(
            paren + 1, close == std::string::npos ? std::string::npos : close - paren - 1);
        // atoi stops at the comma, so "NUMERIC(10,2)" keeps 10 and loses the decimals.
        f.size = std::atoi(inner.c_str());
        base = base.substr(0, paren);
    }
    base = vb::UCase(vb::Trim(base));
    // Blanks inside a type name count once ("DOUBLE  PRECISION").
    std::string squeezed;
    for (char c : base)
        if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' '))
            squeezed += c;
    // A type that matches no entry leaves f.type as DaoField initialises it.
    for (const TypeName& t : kDeclaredTypes)
        if (squeezed == t.name)
            f.type = t.type;
    // Text columns need a length: a missing or zero size, as in "VARCHAR(0)", becomes 255.
    if ((f.type == dbText || f.type == dbChar) && f.size == 0)
        f.size = 255;
    return f;
}

// The way back from daoFieldFromDeclared: dbText with 40 gives "VARCHAR(40)", dbLong gives
// "INTEGER" whatever its size. A type without a name of its own becomes VARCHAR.
std::string declaredTypeOf(int daoType, int size) {
    const auto& names = createNames();
    const auto it = names.find(daoType);
    std::string t = it == names.end() ? "VARCHAR" : it->second;
    // Only text and binary types carry a length; the fallback VARCHAR is sized as well.
    const bool sized = daoType == dbText || daoType == dbChar || daoType == dbBinary ||
                       daoType == dbVarBinary || it == names.end();
    if (sized)
        t += "(" + std::to_string(size > 0 ? size : 255) + ")";
    return t;
}

// Chooses the type that a copied column gets. Decimal and numeric columns become doubles, as
// DaoField hands on no scale to declare them with, and unknown types become text.
int daoFieldTYPE(const DaoField& field) {
    if (field.type == dbDecimal || field.type == dbNumeric)
        return dbDouble;
    if (createNames().count(field.type) == 0)
        return dbText;
    return field.type;
}

DbUtils::DbUtils(shell::Services& services, ProductionDbHost& host)
    : services_(services), host_(host) {}

// A path text on this machine's disk; a path whose drive or share is not bound cannot be
// opened (SQLite would take "" for a temporary database).
fs::path DbUtils::native(const std::string& path) const {
    // Throws instead of returning an empty path, so that in a routine such as mdbCountRECORDS the
    // catch logs an unreachable file like any other database error.
    const auto p = services_.files().native(path);
    if (!p || p->empty())
        throw platform::db::DbError(platform::db::DbEngine::Sqlite, 14, "", "unreachable path");
    return *p;
}

void DbUtils::log(const std::string& tag) const { services_.logWRITE(tag, "", ""); }

void DbUtils::logError(std::string_view routine, const std::string& subject,
                       const std::exception& e) const {
    services_.logWRITE(routine, "ERRORE: ", "[" + subject + "] " + e.what());
}

// An empty text means failure, while an empty table gives "0". The count is formatted with grouped
// thousands, for display.
std::string DbUtils::mdbCountRECORDS(const std::string& database, const std::string& tableOrQuery) {
    try {
        platform::db::SqliteDatabase db(native(database), platform::db::SqliteOpen::ReadOnly);
        platform::db::SqliteStatement st = readStatement(db, platform::cp1252ToUtf8(tableOrQuery));
        return vb::Format(countRows(st), "#,##0");
    } catch (const std::exception& e) {
        logError("mdbCountRECORDS", database, e);
        return "";
    }
}

void DbUtils::mdbListTABLES(ChoiceList& combo, const std::string& database) {
    // Cleared before the file is opened, so a failure leaves an empty combo and not the tables of
    // the previous database.
    combo.items.clear();
    combo.listIndex = -1;
    try {
        platform::db::SqliteDatabase db(native(database), platform::db::SqliteOpen::ReadOnly);
        const platform::db::DbResult r = db.query(
            "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name COLLATE NOCASE");
        for (const auto& row : r.rows) {
            const std::string name = platform::utf8ToCp1252(row[0].value_or(""));
            // Leaves out system tables: MSys is the prefix of Access, sqlite_ that of SQLite.
            if (vb::startsWithNoCase(name, "MSys") || vb::startsWithNoCase(name, "sqlite_"))
                continue;
            combo.items.push_back(name);
        }
    } catch (const std::exception& e) {
        logError("mdbListTABLES", database, e);
    }
    // The first table is selected at once; with none, the index stays at -1.
    if (!combo.items.empty())
        combo.listIndex = 0;
}

// Fills the list with the numbered columns, counted from 0 as in "00 - CodCliente", and returns
// the number of rows. Unlike mdbCountRECORDS it returns plain digits without grouping.
std::string DbUtils::mdbListFIELDS(ChoiceList& list, const std::string& database,
                                   const std::string& tableOrQuery) {
    list.items.clear();
    list.listIndex = -1;
    try {
        platform::db::SqliteDatabase db(native(database), platform::db::SqliteOpen::ReadOnly);
        platform::db::SqliteStatement st = readStatement(db, platform::cp1252ToUtf8(tableOrQuery));
        const std::vector<std::string> names = st.columnNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            list.items.push_back(vb::Format(static_cast<int64_t>(i), "00") + " - " +
                                 platform::utf8ToCp1252(names[i]));
        // The count comes after the names, so a failure while reading rows returns an empty text
        // with the columns already listed.
        return std::to_string(countRows(st));
    } catch (const std::exception& e) {
        logError("mdbListFIELDS", database, e);
        return "";
    }
}

// Creates a new database with one empty table shaped like the source; no rows are copied. False
// without a log line means a query without a new table name, or a target that exists and may not
// be replaced or could not be removed.
bool DbUtils::mdbCopySTRUCTURE(const std::string& source, const std::string& tableOrQuery,
                               const std::string& newDatabase, const std::string& newTable,
                               bool replace) {
    const std::string sourceName = platform::cp1252ToUtf8(tableOrQuery);
    std::string table = newTable.empty() ? tableOrQuery : newTable;
    if (newTable.empty() && !isPlainTableName(tableOrQuery))
        return false; // a query has no name
    try {
        std::vector<DaoField> fields;
        {
            platform::db::SqliteDatabase src(native(source), platform::db::SqliteOpen::ReadOnly);
            fields = sourceFields(src, sourceName);
        }
        const fs::path target = native(newDatabase);
        if (!clearTarget(target, replace))
            return false;
        // For a required key ID and a text Nome of 40 this builds ("ID" INTEGER NOT NULL, "Nome"
        // VARCHAR(40), PRIMARY KEY ("ID")).
        std::string sql = "CREATE TABLE " + quoteName(platform::cp1252ToUtf8(table)) + " (";
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const DaoField& f = fields[i];
            sql += (i ? ", " : "") + quoteName(f.name) + " " +
                   declaredTypeOf(daoFieldTYPE(f), f.size) + (f.required ? " NOT NULL" : "");
            // Keys are gathered in column order and written as one clause at the end, because
            // SQLite accepts only one PRIMARY KEY per table and a key may span several columns.
            if (f.primaryKey)
                keys.push_back(quoteName(f.name));
        }
        if (!keys.empty())
            sql += ", PRIMARY KEY (" + vb::Join(keys, ", ") + ")";
        createTable(target, sql + ")");
        return true;
    } catch (const std::exception& e) {
        logError("mdbCopySTRUCTURE", newDatabase, e);
        return false;
    }
}

// Creates a database with one empty table of documents, all of its columns VARCHAR(250). An
// existing file is replaced only on request.
bool DbUtils::mdbCreateDOCTABLE(const std::string& database, const std::string& table,
                                bool replace) {
    if (database.empty())
        return false;
    try {
        const fs::path target = native(database);
        if (!clearTarget(target, replace))
            return false;
        std::string sql = "CREATE TABLE " + quoteName(platform::cp1252ToUtf8(table)) + " (";
        for (std::size_t i = 0; i < std::size(kDocFields); ++i)
            sql += std::string(i ? ", " : "") + kDocFields[i] + " VARCHAR(250)";
        createTable(target, sql + ")");
        return true;
    } catch (const std::exception& e) {
        logError("mdbCreateDOCTABLE", database, e);
        return false;
    }
}

// Compacts in this order: settle the log, back up, delete the original, rebuild it from the
// backup. It returns the old and new sizes as "da ... a ...", or an empty text when it stops
// early. The backup stays on disk after a success too.
std::string DbUtils::mdbCOMPACT(const std::string& database, const std::string& backupPrefix,
                                bool show) {
    platform::FileLayer& files = services_.files();
    // The time in the name keeps the backups of successive runs apart.
    const std::string backup = backupPrefix + vb::Format(services_.clock().now(), "yyMMddhhmmss") +
                               "_" + shell::fileNAME(database);
    const auto oldSize = files.size(database);
    if (!oldSize || !files.isFile(database))
        return "";

    // The database is deleted only once its backup is complete, and put back from the backup
    // when the compaction fails: the routine never loses the file. What a write-ahead log
    // beside it holds goes into the file first, as the backup copies the file alone.
    if (const auto file = files.native(database))
        platform::db::settleWriteAheadLog(*file);
    // A copy that fails or differs in size ends the routine while the original is still in place.
    if (!services_.fileUtils().shFileCOPY(database, backup, false, false, true) ||
        files.size(backup) != oldSize)
        return "";
    // The compacted file keeps the owner's and the group's access of the old one, never any
    // for other accounts (it holds personal data).
    std::error_code ec;
    // Read now because the file is deleted below. A mode of 664 becomes 660; if the access cannot
    // be read, only the owner may read and write.
    const fs::file_status old = fs::status(native(database), ec);
    const fs::perms mode = ec ? fs::perms::owner_read | fs::perms::owner_write
                              : old.permissions() & (fs::perms::owner_all | fs::perms::group_all);
    // VACUUM INTO refuses a target that already holds data, so the original has to go first.
    if (!files.removeFile(database))
        return "";
    std::uint64_t newSize = 0;
    try {
        // Reads from the backup and writes to the original path, so the backup itself is not
        // changed.
        platform::db::SqliteDatabase src(native(backup), platform::db::SqliteOpen::ReadOnly);
        src.exec("VACUUM INTO ?", {native(database).string()});
        fs::permissions(native(database), mode, ec);
        newSize = files.size(database).value_or(0);
    } catch (const std::exception& e) {
        logError("mdbCOMPACT", database, e);
        // Clears away whatever a broken run has written before the backup is copied back.
        files.removeFile(database);
        files.copyFile(backup, database, true);
        return "";
    }
    if (show)
        services_.dialogs().msgBox(
            "Vecchio: \t" + backup + "\r\nnuovo: \t" + database + "\r\n\r\nvecchio: \t" +
                std::to_string(*oldSize) + "\r\nnuovo: \t" + std::to_string(newSize),
            platform::Buttons::OK, platform::Icon::Information, "Compressione archivio");
    return "da " + vb::Format(static_cast<int64_t>(*oldSize), "#,##0") + " a " +
           vb::Format(static_cast<int64_t>(newSize), "#,##0");
}

// Writes the tracking date and state from the receipts in replayFolderLOC into the Posta table of
// databaseLOC, after the operator agrees. Each receipt is updated on its own, so one failure is
// logged and the others still go through.
void DbUtils::dbUPDATE_LOC() {
    platform::Dialogs& ui = services_.dialogs();
    if (ui.msgBox("Aggiorno il db con i dati tracciati dei files .003?",
                  platform::Buttons::OKCancel, platform::Icon::Question,
                  "Riallinea tracciatura db") != platform::Answer::OK)
        return;
    const std::vector<ReplayReceipt> files = readReplayFolder(services_.files(), replayFolderLOC);
    const int n = static_cast<int>(files.size());
    host_.progress(0, n, 0);
    std::unique_ptr<platform::db::SqliteDatabase> db;
    try {
        // ReadWrite without Create: a missing database is an error and is not made anew. db then
        // stays empty, the loop does not run, and only the closing box follows.
        db = std::make_unique<platform::db::SqliteDatabase>(native(databaseLOC),
                                                            platform::db::SqliteOpen::ReadWrite);
    } catch (const std::exception& e) {
        logError("dbUPDATE_LOC", databaseLOC, e);
        db.reset();
    }
    for (int i = 0; i < n && db; ++i) {
        // The progress moves before the test below, so skipped receipts count as well and the bar
        // reaches n.
        host_.progress(0, n, i + 1);
        const ReplayReceipt& r = files[i];
        // Without a second line there is no state to record, so the row keeps its earlier one.
        if (r.line2.empty())
            continue;
        try {
            // The inner SELECT limits the update to one row even if a clsid occurs twice; an
            // unknown clsid changes nothing and raises no error. Lines "Consegnato" and "Milano"
            // are stored as "Consegnato - Milano".
            db->exec("UPDATE \"Posta\" SET data_tracking = ?, stato_tracking = ? WHERE rowid = "
                     "(SELECT rowid FROM \"Posta\" WHERE clsid = ? LIMIT 1)",
                     {platform::cp1252ToUtf8(replayDate(r.line1)),
                      platform::cp1252ToUtf8(r.line2 + " - " + r.line3),
                      platform::cp1252ToUtf8(r.clsid)});
        } catch (const std::exception& e) {
            logError("dbUPDATE_LOC", r.clsid, e);
        }
    }
    // Closes the database first, so the file is not held open while the box waits for an answer.
    db.reset();
    ui.msgBox("Fine operazioni", platform::Buttons::OK, platform::Icon::Information, "Aggiorna db");
}

// Works on a copy: the stored account keeps its own settings, and the copy points to the services'
// stop request, which must outlive the client that uses it.
platform::net::FtpAccount DbUtils::watched(platform::net::FtpAccount account) const {
    account.stop = &services_.stopRequest();
    return account;
}

// Sends one file and logs each step. The client stays in ftpNEW_ after the call, so the connection
// can remain open until ftp2DISCONNECT or the next transfer.
bool DbUtils::ftp2SEND(const std::string& localFile, const std::string& remotePath,
                       bool deleteFirst) {
    // Replaces the client of an earlier transfer, so each call starts from a new one with the
    // current account.
    ftpNEW_ = std::make_unique<platform::net::FtpClient>(watched(ftpAccount_));
    platform::net::FtpClient& ftp = *ftpNEW_;
    log("     IS CONNECTED?");
    if (!ftp.isConnected()) {
        log("     CONNECT");
        if (!ftp.connect())
            return false;
    }
    log("     CONNECTED, SEND FILES");
    // The result is ignored on purpose of the flow: the upload is tried whether or not the
    // deletion worked.
    if (deleteFirst)
        ftp.deleteRemoteFile(remotePath);
    // An unreachable path becomes an empty one here, not an exception as in native, so it ends in
    // the error line below with its own text.
    const fs::path local = services_.files().native(localFile).value_or(fs::path());
    if (!local.empty() && ftp.putFile(local, remotePath)) {
        log("     FILE SENDED" + remotePath);
        return true;
    }
    log("     ERR: '" +
        (local.empty() ? "percorso non raggiungibile " + localFile : ftp.lastErrorText()) + "'");
    return false;
}

// The counterpart of ftp2SEND, with the same client handling and log steps; the local path is now
// the target of the transfer.
bool DbUtils::ftp2RECV(const std::string& remotePath, const std::string& localFile) {
    ftpNEW_ = std::make_unique<platform::net::FtpClient>(watched(ftpAccount_));
    platform::net::FtpClient& ftp = *ftpNEW_;
    log("     IS CONNECTED?");
    if (!ftp.isConnected()) {
        log("     CONNECT");
        if (!ftp.connect())
            return false;
    }
    log("     CONNECTED, RECEIVE FILES");
    const fs::path local = services_.files().native(localFile).value_or(fs::path());
    // With an empty path the transfer is not tried, and the line below names the path instead of
    // the last FTP error.
    if (!local.empty() && ftp.getFile(remotePath, local)) {
        log("     FILE RECEIVED" + localFile);
        return true;
    }
    log("     ERR: '" +
        (local.empty() ? "percorso non raggiungibile " + localFile : ftp.lastErrorText()) + "'");
    return false;
}

// Does nothing before the first transfer or once the connection has ended, so it may be called
// more than once. The client object itself stays until the next transfer replaces it.
void DbUtils::ftp2DISCONNECT() {
    if (ftpNEW_ && ftpNEW_->isConnected()) {
        ftpNEW_->disconnect();
        log("ftp2 DISCONNECT");
    }
}

} // namespace vorn::backoffice
