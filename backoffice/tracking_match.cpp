// Matching of the parsed outcomes to the documents' receipts, and the import of the timed-mail
// codes of the "Lavorati" folder.
#include "backoffice/tracking.h"

#include "backoffice/production_db.h"
#include "platform/vb_text.h"

#include <cctype>
#include <unordered_map>

namespace vorn::backoffice {

namespace {

constexpr const char* kPosted = "CONSEGNATO ALLE POSTE";

// The lines of a file without their line ends; lines beyond the file read as "". The file is
// read guarded (a receipt or a list in a folder others write to); `why` tells a refusal.
std::vector<std::string> readLines(const platform::FileLayer& files, const std::string& path,
                                   size_t wanted, platform::Refusal& why) {
    std::vector<std::string> lines;
    const std::string bytes = files.readGuarded(path, why).value_or("");
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    if (lines.size() < wanted)
        lines.resize(wanted);
    return lines;
}

// A receipt written whole, each line ending in CR LF; it replaces the old one only when
// complete, and never a link or a FIFO planted at its name.
platform::Refusal writeReceipt(platform::FileLayer& files, const std::string& path,
                               const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines)
        bytes += l + "\r\n";
    return files.replaceGuarded(path, bytes);
}

// The first row of the outcome list for each key (the text of one column): the same row a
// search from the top finds, without walking the list for every receipt.
std::unordered_map<std::string, const platform::ListRow*> firstRows(const platform::ListTable& list,
                                                                    size_t column) {
    std::unordered_map<std::string, const platform::ListRow*> first;
    first.reserve(list.count());
    for (const platform::ListRow& r : list.rows())
        first.emplace(r.cell(column), &r);
    return first;
}

} // namespace

std::vector<std::string> Tracking::lines(const std::string& path, size_t wanted) {
    platform::Refusal why = platform::Refusal::None;
    std::vector<std::string> out = readLines(svc_.files(), path, wanted, why);
    noteRefused("trkREAD", path, why);
    return out;
}

void Tracking::receipt(const std::string& path, const std::vector<std::string>& lines) {
    noteRefused("trkRECEIPT", path, writeReceipt(svc_.files(), path, lines));
}

bool isClsid(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

void Tracking::loadParsed(const std::string& file, bool rm) {
    platform::ListTable& trk = svc_.window().lvwTRK;
    trk.clear();
    for (const std::string& line : lines(file, 0)) {
        if (line.empty())
            continue;
        std::vector<std::string> f = vb::Split(line, ";");
        f.resize(std::max<size_t>(f.size(), rm ? 4 : 5));
        if (rm) {
            trk.add({vb::Left(f[0], 1), vb::Right(f[0], 12), f[1], f[2], f[3]});
        } else {
            const std::string& d = f[1];
            trk.add({f[0], vb::Mid(d, 1, 2) + "-" + vb::Mid(d, 3, 2) + "-" + vb::Mid(d, 5, 4), f[2],
                     f[3], f[4]});
        }
    }
}

void Tracking::matchReceipts(const std::string& parsedName, bool rm, const ReceiptCode& codeOf,
                             const ReceiptMatch& onMatch) {
    platform::FileLayer& files = svc_.files();
    const std::string parsed = config_.pathTRACKING + parsedName;
    if (!files.isFolder(config_.pathTRACKING) || files.size(parsed).value_or(0) == 0)
        return;
    platform::Dialogs& ui = svc_.dialogs();
    ui.setBusyCursor(true);
    const std::vector<platform::FileInfo> receipts = files.list(config_.pathFTP, "*.001");
    loadParsed(parsed, rm);
    const auto rows = firstRows(svc_.window().lvwTRK, rm ? 1 : 0);
    const int n = static_cast<int>(receipts.size());
    host_.progress(0, n, 0);
    for (int i = 0; i < n; ++i) {
        host_.progress(0, n, i);
        ui.processEvents();
        const std::string& name = receipts[i].name;
        const std::string clsid = name.substr(0, name.size() - 4);
        const std::string base = config_.pathFTP + clsid;
        const std::string code = codeOf(name, base);
        if (code.empty())
            continue;
        const auto found = rows.find(code);
        if (found != rows.end())
            onMatch(clsid, base, code, *found->second);
    }
    ui.setBusyCursor(false);
}

void Tracking::trkVerRACCMARKET() {
    platform::FileLayer& files = svc_.files();
    matchReceipts(
        kParsedRM, true,
        [&](const std::string& name, const std::string&) {
            std::string code = lines(config_.pathFTP + name, 2)[1];
            return code.size() == 12 ? code : std::string();
        },
        [&](const std::string& clsid, const std::string& base, const std::string& code,
            const platform::ListRow& row) {
            if (!files.isFile(base + ".002"))
                receipt(base + ".002", {">> NON PRESENTE <<", code, kPosted});
            const std::string& date = row.cell(2);
            const std::string day =
                date.size() == 8
                    ? vb::Mid(date, 7, 2) + "/" + vb::Mid(date, 5, 2) + "/" + vb::Mid(date, 1, 4)
                    : ">> NON VALIDA <<";
            receipt(base + ".003", {day, row.cell(3), row.cell(4)});
            db_.dbTrackUPDATE(clsid, date.size() == 8 ? day : date, row.cell(3), row.cell(4));
        });
}

void Tracking::trkVerPOSTATIME() {
    platform::FileLayer& files = svc_.files();
    matchReceipts(
        kParsedPT, false,
        [&](const std::string&, const std::string& base) {
            if (!files.isFile(base + ".002"))
                return std::string();
            std::string code = lines(base + ".002", 2)[1];
            return code.size() == 72 ? code : std::string();
        },
        [&](const std::string& clsid, const std::string& base, const std::string&,
            const platform::ListRow& row) {
            const std::string status = "(" + row.cell(2) + ") " + row.cell(3);
            receipt(base + ".003", {row.cell(1), status, row.cell(4)});
            db_.dbTrackUPDATE(clsid, row.cell(1), status, row.cell(4));
        });
}

void Tracking::trkLoad2DCOMM() {
    platform::FileLayer& files = svc_.files();
    std::string folder = config_.vornBASE;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    folder += "Lavorati";
    if (!files.isFolder(folder))
        return;
    const std::vector<platform::FileInfo> list = files.list(folder, "*.txt");
    if (list.empty())
        return;
    platform::Dialogs& ui = svc_.dialogs();
    ui.setBusyCursor(true);
    for (const platform::FileInfo& f : list) {
        const std::string path = folder + "\\" + f.name;
        for (const std::string& line : lines(path, 0)) {
            if (line.empty())
                continue;
            const std::vector<std::string> fields = vb::Split(line, ";");
            if (fields.size() < 3)
                continue;
            const std::string& clsid = fields[0];
            const std::string& date = fields[1];
            const std::string& code = fields[2];
            // The CLSID names the receipt files: nothing but the GUID form may do so.
            if (!isClsid(clsid)) {
                svc_.logWRITE("    trkLoad2DCOMM", ": ",
                              "CLSID non valido [" + clsid + "] in [" + path + "]");
                continue;
            }
            const std::string base = config_.pathFTP + clsid;
            if (files.isFile(base + ".003"))
                continue;
            std::string first;
            if (files.isFile(base + ".002"))
                first = lines(base + ".002", 3)[0];
            else
                first = vb::Mid(date, 7, 2) + "-" + vb::Mid(date, 5, 2) + "-" + vb::Mid(date, 1, 4);
            receipt(base + ".002", {first, code, kPosted, "", "", ""});
        }
        files.rename(path, path + ".OLD");
    }
    ui.setBusyCursor(false);
}

} // namespace vorn::backoffice
