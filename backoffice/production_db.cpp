#include "backoffice/production_db.h"

#include "platform/codec.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vorn::backoffice {
namespace {

namespace fs = std::filesystem;
using platform::cp1252ToUtf8;

// The columns dbLogADD writes, in the order it writes them.
constexpr std::array<const char*, 27> kLogColumns = {
    "data",          "clsid",         "cliente_sigla", "cliente",        "tariffa_sigla",
    "tariffa",       "trackcode",     "pagine",        "frontespizio",   "fronteretro",
    "colore",        "mit_nome",      "mit_co",        "mit_indirizzo",  "mit_indirizzo2",
    "mit_citta",     "des_titolo",    "des_nome",      "des_co",         "des_indirizzo",
    "des_indirizzo2", "des_citta",    "des_stato",     "data_invio",     "dummy01",
    "dummy02",       "dummy03",
};

std::string notFound(const std::string& code) { return "NON TROVATO (" + code + ")"; }

std::string readFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy that appears under its final name only when complete.
bool copyWhole(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::path part = to;
    part += ".part";
    fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, to, ec);
    if (ec) {
        std::error_code ignore;
        fs::remove(part, ignore);
        return false;
    }
    return true;
}

} // namespace

std::string replayDate(const std::string& line1) {
    const auto d = vb::tryCDate(line1);
    return d ? vb::Format(*d, "dd/mm/yyyy") : line1;
}

std::vector<ReplayReceipt> readReplayFolder(const fs::path& folder) {
    std::vector<ReplayReceipt> out;
    std::error_code ec;
    std::vector<std::pair<std::string, fs::path>> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = platform::utf8ToCp1252(it->path().filename().string());
        if (name.size() > 4 && vb::endsWithNoCase(name, ".003")) files.emplace_back(name, it->path());
    }
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return vb::compareText(a.first, b.first) < 0;
    });
    for (const auto& [name, path] : files) {
        ReplayReceipt r;
        r.clsid = name.substr(0, name.size() - 4);
        const std::string content = readFileBytes(path);
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < content.size() && lines.size() < 3) {
            std::size_t end = content.find('\n', start);
            if (end == std::string::npos) end = content.size();
            std::string line = content.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            start = end + 1;
        }
        lines.resize(3);
        r.line1 = lines[0];
        r.line2 = lines[1];
        r.line3 = lines[2];
        out.push_back(std::move(r));
    }
    return out;
}

ProductionDb::ProductionDb(ProductionDbConfig config, ProductionDbServices services)
    : config_(std::move(config)), services_(std::move(services)) {
    detectPresence();
}

void ProductionDb::log(const std::string& tag, const std::string& sep,
                       const std::string& text) const {
    if (services_.logWRITE) services_.logWRITE(tag, sep, text);
}

fs::path ProductionDb::native(const std::string& path) const {
    return services_.nativePath ? services_.nativePath(path) : fs::path(path);
}

void ProductionDb::detectPresence() {
    std::error_code ec;
    present_ = !config_.dbPOSTA.empty() && fs::is_regular_file(native(config_.dbPOSTA), ec);
}

std::unique_ptr<ProductionDbSession> ProductionDb::open() {
    if (!present_) return nullptr;
    try {
        return std::make_unique<ProductionDbSession>(
            db::SqliteDatabase(native(config_.dbPOSTA), db::SqliteOpen::ReadWrite));
    } catch (const db::DbError& e) {
        log("ATTENZIONE", " ******************** ", std::string("dbPOSTA: ") + e.what());
        return nullptr;
    }
}

void ProductionDb::dbLogADD(ProductionDbSession* session, const std::vector<std::string>& rec,
                            int pages, const std::string& tariff, const std::string& client,
                            const std::string& table) {
    if (!session) return;
    if (table != kTablePosta && table != kTablePostaBackup) return;
    auto f = [&](std::size_t i) { return i < rec.size() ? rec[i] : std::string(); };
    const platform::DateTime now = services_.clock ? services_.clock->now()
                                                   : platform::SystemClock().now();
    const std::string customer =
        services_.customerName ? services_.customerName(client) : notFound(client);
    const std::string product =
        services_.productName ? services_.productName(tariff) : notFound(tariff);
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
    db::DbParams params;
    for (const std::string& v : values) params.emplace_back(cp1252ToUtf8(v));
    try {
        db::SqliteDatabase& db = session->database();
        const std::string t = db::SqliteDatabase::quote(table);
        const db::DbResult found = db.query("SELECT rowid FROM " + t + " WHERE clsid = ? LIMIT 1",
                                            {cp1252ToUtf8(f(28))});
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
    } catch (const std::exception& e) {
        log("dbLogADD", "ERRORE: ", "|" + f(28) + "|" + table + "| " + e.what());
    }
}

void ProductionDb::dbTrackUPDATE(const std::string& clsid, const std::string& date,
                                 const std::string& status, const std::string& detail) {
    log("dbTrackUPDATE", "INIT: ", "|" + clsid + "|" + date + "|" + status + "|" + detail + "|");
    if (!present_) {
        log("dbTrackUPDATE", "loggoDB: ", "logDB non esiste! esco");
        return;
    }
    try {
        db::SqliteDatabase db(native(config_.dbPOSTA), db::SqliteOpen::ReadWrite);
        const db::DbResult found =
            db.query("SELECT rowid FROM \"Posta\" WHERE clsid = ?", {cp1252ToUtf8(clsid)});
        log("dbTrackUPDATE", "logRS: ", "|SELECT * FROM Posta WHERE clsid = ?|" + clsid + "|");
        if (found.empty()) {
            log("dbTrackUPDATE", "RecordCount: ", "NOT FOUND!");
            return;
        }
        log("dbTrackUPDATE", "RecordCount: ", ">0");
        db.exec("UPDATE \"Posta\" SET data_tracking = ?, stato_tracking = ? WHERE rowid = ?",
                {cp1252ToUtf8(date), cp1252ToUtf8(status + " - " + detail),
                 static_cast<std::int64_t>(std::stoll(*found.rows[0][0]))});
    } catch (const std::exception& e) {
        log("dbTrackUPDATE", "ERRORE: ", e.what());
    }
}

void ProductionDb::dbTrackingUPDATE() {
    if (services_.askOkCancel &&
        !services_.askOkCancel("Aggiorno il db con i dati tracciati dei files .003?",
                               "Riallinea tracciatura db"))
        return;
    const std::vector<ReplayReceipt> files = readReplayFolder(native(config_.replayFolder));
    const int n = static_cast<int>(files.size());
    if (services_.progress) services_.progress(0, n, 0);
    for (int i = 0; i < n; ++i) {
        if (services_.progress) services_.progress(0, n, i + 1);
        const ReplayReceipt& r = files[i];
        if (!r.line2.empty()) dbTrackUPDATE(r.clsid, replayDate(r.line1), r.line2, r.line3);
    }
    if (services_.information) services_.information("Fine operazioni", "Aggiorna db");
}

std::string ProductionDb::remoteCopyPath() const {
    return "/" + config_.ftpSite + "/mdb-database/" + kDbFileName;
}

bool ProductionDb::inviaMDB() {
    const bool reachable = services_.testPATHFTP
                               ? services_.testPATHFTP(config_.pathFTP)
                               : fs::is_directory(native(config_.pathFTP));
    if (!reachable) {
        log("ATTENZIONE", " ******************** ", "leggiFILES_LOC");
        log("    ", "pathFTP: ", config_.pathFTP);
        log("    ", "locFTP: ", "False");
        log("ATTENZIONE", " ******************** ", "");
        return false;
    }
    std::error_code ec;
    const fs::path folder = native(config_.dbPERC);
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
    const fs::path source = native(config_.dbPOSTA);
    if (!fs::is_regular_file(source, ec)) return false;

    const std::string targetText = config_.dbPERC + kDbFileName;
    const fs::path target = native(targetText);
    // A shared copy that cannot be replaced (a reader holds it) is logged and left as it is;
    // the upload still goes ahead.
    fs::remove(target, ec);
    log("inviaMDB", "FileCopy: |", config_.dbPOSTA + "|, |" + targetText + "|");
    if (!copyWhole(source, target, ec))
        log("inviaMDB", "ERRORE: ", "|" + targetText + "| " + ec.message());
    return ftpVORNCODE_SEND(config_.dbPOSTA, remoteCopyPath(), false);
}

bool ProductionDb::ftpVORNCODE_SEND(const std::string& localFile, const std::string& remotePath,
                                    bool deleteFirst) {
    ftpVORNCODE_ = std::make_unique<net::FtpClient>(config_.ftp);
    net::FtpClient& ftp = *ftpVORNCODE_;
    log("ftpVORNCODE     IS CONNECTED?", "", "");
    if (!ftp.isConnected()) {
        log("ftpVORNCODE     CONNECT", "", "");
        ftp.connect();
    }
    bool sent = false;
    if (ftp.isConnected()) {
        log("ftpVORNCODE     CONNECTED, SEND FILES", "", "");
        if (deleteFirst) ftp.deleteRemoteFile(remotePath);
        sent = ftp.putFile(native(localFile), remotePath);
        if (sent)
            log("ftpVORNCODE     FILE SENDED" + remotePath, "", "");
        else
            log("ftpVORNCODE     ERR: '" + ftp.lastErrorText() + "'", "", "");
    }
    if (ftp.isConnected()) ftp.disconnect();
    return sent;
}

} // namespace vorn::backoffice
