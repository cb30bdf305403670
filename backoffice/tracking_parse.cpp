// The parsers of the outcome reports: fixed-length registered-mail records and "|"-separated
// timed-mail CSV lines inside zip archives, each written into its parsed file.
#include "backoffice/tracking.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/backups.h"

#include <array>
#include <cmath>

namespace vorn::backoffice {

namespace {

constexpr size_t kRecord = 326;

const std::array<const char*, 5> kStatus{"", "Consegnato al Destinatario", "Inviato in giacenza",
                                         "Non consegnabile", "In giacenza"};
const std::array<const char*, 10> kCause{"",
                                         "Invio Rifiutato",
                                         "Destinatario sconosciuto",
                                         "Destinatario irreperibile",
                                         "Destinatario deceduto",
                                         "Destinatario trasferito",
                                         "Indirizzo errato o inesatto",
                                         "Indirizzo sconosciuto o inesistente",
                                         "Compiuta Giacenza",
                                         "Indirizzo insufficiente"};

// The text of a two-character code field read by its numeric value; "" beyond the table.
template <size_t N>
std::string codeText(const std::array<const char*, N>& table, const std::string& code) {
    const double v = vb::Val(code);
    if (v < 0 || v >= static_cast<double>(N) || v != std::floor(v))
        return "";
    return table[static_cast<size_t>(v)];
}

// The content up to the first carriage return.
std::string upToCR(const std::string& bytes) { return bytes.substr(0, bytes.find('\r')); }

// A parsed file written whole: it appears under its name when complete.
bool writeWhole(platform::FileLayer& files, const std::string& path, const std::string& bytes) {
    return files.replace(path, bytes);
}

} // namespace

std::string rmStatusText(const std::string& code) { return codeText(kStatus, code); }
std::string rmCauseText(const std::string& code) { return codeText(kCause, code); }

std::string parseRMRecord(const std::string& record) {
    if (vb::startsWithNoCase(record, "F00"))
        return "";
    return vb::Mid(record, 1, 13) + ";" + vb::Mid(record, 247, 8) + ";" +
           rmStatusText(vb::Mid(record, 243, 2)) + ";" + rmCauseText(vb::Mid(record, 245, 2));
}

std::string parsePTLine(const std::string& line) {
    if (line.empty())
        return "";
    const std::vector<std::string> f = vb::Split(line, "|");
    if (f.size() < 8)
        return "";
    const std::string kind = vb::Mid(f[2], 50, 6);
    if (kind != "PI0300" && kind != "PI0303" && kind != "PI0309")
        return "";
    const std::string detail = f[7] == "NOTFOUND" ? "" : f[7];
    return f[2] + ";" + f[4] + ";" + f[5] + ";" + f[6] + ";" + detail;
}

void Tracking::trkParseRACCMARKET() {
    platform::FileLayer& files = svc_.files();
    logSFTP("RACCOMANDATA MARKET: parse downloaded data");
    const std::vector<platform::FileInfo> reports = files.list(config_.pathTRACKING_temp, "*.txt");
    const std::string parsedFile = config_.pathTRACKING + kParsedRM;
    std::string parsed;
    const int64_t n = static_cast<int64_t>(reports.size());
    for (int64_t i = 0; i < n; ++i) {
        const std::string path = config_.pathTRACKING_temp + reports[i].name;
        panel9("OPEN: " + vb::Format(i + 1, "#,##0") + "/" + vb::Format(n, "#,##0"));
        logSFTP("parse [" + path + "] data");
        const std::string content = upToCR(files.readAll(path).value_or(""));
        if (content.size() <= kRecord)
            continue;
        // The first record is the file's header.
        const std::string body = content.substr(kRecord);
        const std::string total = vb::Format(static_cast<double>(body.size()) / kRecord, "#,##0");
        size_t number = 0;
        for (size_t at = 0; at < body.size(); at += kRecord) {
            panel9("PARSE: " + vb::Format(++number, "#,##0") + "/" + total);
            const std::string line = parseRMRecord(body.substr(at, kRecord));
            if (!line.empty())
                parsed += line + "\r\n";
        }
    }
    if (!writeWhole(files, parsedFile, parsed))
        logSFTP("write [" + parsedFile + "] FAILED");
    panel9("DONE!");
}

void Tracking::trkParsePOSTATIME() {
    platform::FileLayer& files = svc_.files();
    platform::Dialogs& ui = svc_.dialogs();
    const std::string& temp = config_.pathTRACKING_temp;
    logSFTP("POSTA TIME: parse downloaded data");
    panel9("LEGGE");
    ui.processEvents();

    const std::vector<platform::FileInfo> zips = files.list(temp, "*.zip");
    for (const platform::FileInfo& f : files.list(temp, "*.csv"))
        files.removeFile(temp + f.name);
    const std::string folder = temp.substr(0, temp.size() - 1);
    const int64_t nz = static_cast<int64_t>(zips.size());
    for (int64_t i = 0; i < nz; ++i) {
        const std::string zip = temp + zips[i].name;
        panel9("ZIP: " + vb::Format(i, "#,##0") + "/" + vb::Format(nz - 1, "#,##0"));
        ui.processEvents();
        logSFTP("unzip [" + zip + "] in [" + folder + "]");
        // Entries that would leave the folder are refused and logged there; an archive that
        // cannot be read yields no CSV file.
        if (!shell::unzippaFILE(svc_, zip, folder))
            logSFTP("unzip [" + zip + "] FAILED");
    }
    panel9("ZIP END!");
    ui.processEvents();

    const std::vector<platform::FileInfo> csvs = files.list(temp, "*.csv");
    const std::string parsedFile = config_.pathTRACKING + kParsedPT;
    std::string parsed;
    panel9("ELABORO");
    ui.processEvents();
    panel9("");
    const int64_t nc = static_cast<int64_t>(csvs.size());
    for (int64_t i = 0; i < nc; ++i) {
        const std::string path = temp + csvs[i].name;
        panel9("APRO: " + vb::Format(i, "#,##0") + "/" + vb::Format(nc - 1, "#,##0"));
        ui.processEvents();
        logSFTP("parse [" + path + "] data");
        panel9(vb::Format(static_cast<int64_t>(csvs[i].size), "#,##0"));
        ui.processEvents();
        const std::vector<std::string> lines =
            vb::Split(upToCR(files.readAll(path).value_or("")), "\n");
        // Line 0 is the header; the piece after the last line feed is no complete line.
        const int64_t pieces = static_cast<int64_t>(lines.size());
        for (int64_t j = 1; j + 1 < pieces; ++j) {
            if (j % 64 == 0) {
                panel9(vb::Format(j, "#,##0") + "/" + vb::Format(pieces - 3, "#,##0"));
                ui.processEvents();
            }
            const std::string line = parsePTLine(lines[j]);
            if (!line.empty())
                parsed += line + "\r\n";
        }
    }
    if (!writeWhole(files, parsedFile, parsed))
        logSFTP("write [" + parsedFile + "] FAILED");
    for (const platform::FileInfo& f : files.list(temp, "*.zip"))
        files.removeFile(temp + f.name);
    for (const platform::FileInfo& f : files.list(temp, "*.csv"))
        files.removeFile(temp + f.name);
    panel9("DONE!");
}

} // namespace vorn::backoffice
