// Matching of the parsed outcomes to the documents' receipts, and the import of the timed-mail
// codes of the "Lavorati" folder.
#include "backoffice/tracking.h"

#include "backoffice/production_db.h"
#include "platform/outside_text.h"
#include "platform/vb_text.h"
#include "records/receipt.h"
#include "records/text_lines.h"

#include <cctype>
#include <unordered_map>

namespace vorn::backoffice {

namespace {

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
    std::vector<std::string> out = records::TextLines::readGuarded(svc_.files(), path, why).take();
    noteRefused("trkREAD", path, why);
    if (out.size() < wanted)
        out.resize(wanted);
    return out;
}

records::TextLines Tracking::receiptLines(const std::string& path) {
    platform::Refusal why = platform::Refusal::None;
    bool tooLarge = false;
    records::TextLines out = records::Receipt::read(svc_.files(), path, why, tooLarge);
    noteRefused("trkREAD", path, why);
    if (tooLarge && svc_.firstNotice("trkREAD|" + path + "|size"))
        svc_.logWRITE("    trkREAD|REFUSED", ": ",
                      "[" + platform::escapeControlBytes(path) + "] oltre " +
                          std::to_string(records::kReceiptLimit) + " byte: non una ricevuta");
    return out;
}

void Tracking::receipt(const std::string& path, const records::Receipt& receipt) {
    noteRefused("trkRECEIPT", path, receipt.write(svc_.files(), path));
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
    platform::BusyCursor busy(ui);
    const std::vector<platform::FileInfo> receipts =
        files.list(config_.pathFTP, std::string("*") + records::kTakenOverEnding);
    loadParsed(parsed, rm);
    const auto rows = firstRows(svc_.window().lvwTRK, rm ? 1 : 0);
    const int n = static_cast<int>(receipts.size());
    host_.progress(0, n, 0);
    for (int i = 0; i < n; ++i) {
        host_.progress(0, n, i);
        ui.processEvents();
        const std::string& name = receipts[i].name;
        const std::string clsid = records::receiptClsid(name);
        const std::string base = config_.pathFTP + clsid;
        const std::string code = codeOf(name, base);
        if (code.empty())
            continue;
        const auto found = rows.find(code);
        if (found != rows.end())
            onMatch(clsid, base, code, *found->second);
    }
}

void Tracking::trkVerRACCMARKET() {
    platform::FileLayer& files = svc_.files();
    matchReceipts(
        kParsedRM, true,
        [&](const std::string& name, const std::string&) {
            std::string code = receiptLines(config_.pathFTP + name).line(1);
            return code.size() == 12 ? code : std::string();
        },
        [&](const std::string& clsid, const std::string& base, const std::string& code,
            const platform::ListRow& row) {
            if (!files.isFile(base + records::kPostedEnding))
                receipt(base + records::kPostedEnding, records::Receipt::postedNotPresent(code));
            const std::string& date = row.cell(2);
            receipt(base + records::kOutcomeEnding,
                    records::Receipt::outcomeRegistered(date, row.cell(3), row.cell(4)));
            db_.dbTrackUPDATE(clsid,
                              date.size() == 8 ? records::Receipt::registeredDate(date) : date,
                              row.cell(3), row.cell(4));
        });
}

void Tracking::trkVerPOSTATIME() {
    platform::FileLayer& files = svc_.files();
    matchReceipts(
        kParsedPT, false,
        [&](const std::string&, const std::string& base) {
            if (!files.isFile(base + records::kPostedEnding))
                return std::string();
            std::string code = receiptLines(base + records::kPostedEnding).line(1);
            return code.size() == 72 ? code : std::string();
        },
        [&](const std::string& clsid, const std::string& base, const std::string&,
            const platform::ListRow& row) {
            receipt(
                base + records::kOutcomeEnding,
                records::Receipt::outcomeTimed(row.cell(1), row.cell(2), row.cell(3), row.cell(4)));
            db_.dbTrackUPDATE(clsid, row.cell(1),
                              records::Receipt::timedStatus(row.cell(2), row.cell(3)), row.cell(4));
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
    platform::BusyCursor busy(ui);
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
            if (files.isFile(base + records::kOutcomeEnding))
                continue;
            std::string first;
            if (files.isFile(base + records::kPostedEnding))
                first = receiptLines(base + records::kPostedEnding).line(0);
            else
                first = records::Receipt::timedPostingDate(date);
            receipt(base + records::kPostedEnding, records::Receipt::postedTimed(first, code));
        }
        files.rename(path, path + ".OLD");
    }
}

} // namespace vorn::backoffice
