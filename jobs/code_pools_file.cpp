/*
 * Runs the pools that live in text files. Loading reads a code file into a window list and drops
 * the entries its used-codes log already holds; from then on takes work on the first row of that
 * list, and the file is only its durable copy. A take first asks the log for a code the PDF
 * already has, otherwise converts row 0, appends the log line, removes the row and writes the list
 * back. The log line must come first, because loading can repair a row left in the pool but
 * nothing could rebuild a lost log line. MARKET and partner pools share the log cache behind
 * used() and the rewrite step.
 */
#include "jobs/code_pools_file.h"

#include "backoffice/mail_send.h"

#include "jobs/code_pools_db.h"
#include "jobs/intake_host.h"
#include "jobs/takeover.h"
#include "platform/path_layer.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "records/text_lines.h"
#include "shell/services.h"

#include <vector>

namespace vorn::jobs {

namespace {

constexpr const char* kAttention = "ATTENZIONE";
using shell::kStars;
constexpr const char* kAlertSubject = "MANCANO CODICI DI TRACCIAMENTO";

struct PartnerName {
    const char* client;
    const char* name;
};
// The position in this table is the link to everything else: the constructor pairs entry i with
// the i-th window list and with slot i + 1 of the trkFILE and trkLOG settings. Reordering or
// inserting an entry gives customers each other's lists and files.
constexpr PartnerName kPartnerNames[11] = {
    {"Z1", "XOD"},     {"Z2", "PRV"},     {"Z3", "FIZU"},       {"Z4", "OSMI"},
    {"Z5", "DUVRA"},   {"Z6", "QEMAR"},   {"Z7", "PEV"},        {"Z8", "FUZ"},
    {"Z9", "BELSIRA"}, {"ZA", "CORMALE"}, {"ZB", "FALDIVENTO"},
};

} // namespace

// Joins by plain concatenation, so peRC has to end with its separator.
std::string programPath(const std::string& peRC, const std::string& value) {
    // An empty setting stays empty, since callers read "" as a pool that is not configured; joined
    // to peRC it would become the program folder itself.
    if (value.empty())
        return "";
    if (platform::driveLetter(value) != 0 || platform::isUncPath(value) || value.front() == '/')
        return value;
    return peRC + value;
}

// --- used codes ---

namespace {

// The key of a PDF's path text: its folders with letter case aside (as the path layer finds
// them), its name exactly: a name that differs in letter case is another document.
std::string pdfKey(std::string_view pdf) {
    // Without a separator the whole text is the name and nothing is upper-cased. "C:\In\Doc.pdf"
    // gives "C:\IN\Doc.pdf", so "c:\in\Doc.pdf" finds the same entry and "C:\In\doc.pdf" does not.
    const size_t cut = pdf.find_last_of("\\/");
    const size_t name = cut == std::string_view::npos ? 0 : cut + 1;
    return vb::UCase(pdf.substr(0, name)).append(pdf.substr(name));
}

} // namespace

// Takes one "<code>;<time>;<pdf>" line into memory. A line without a semicolon is ignored; one
// with a single semicolon marks its code as used but reserves it for no PDF.
void UsedCodes::note(std::string_view line) {
    const size_t semi = line.find(';');
    if (semi == std::string_view::npos)
        return;
    const std::string code(line.substr(0, semi));
    // A failure text in the code field is no code. Kept, it would be answered again as the
    // reservation of that PDF.
    if (isPoolFailure(code))
        return;
    codes_.insert(code);
    // The path is everything after the second semicolon, so a path that contains semicolons stays
    // whole. When a PDF occurs on several lines, the last one wins.
    const size_t second = line.find(';', semi + 1);
    if (second != std::string_view::npos)
        byPdf_[pdfKey(line.substr(second + 1))] = code;
}

void UsedCodes::refresh(const platform::FileLayer& files) {
    const std::optional<uint64_t> now = files.size(file_);
    // Size is the only sign of change looked at. While no size is known, as with a file that does
    // not exist yet, this shortcut is not taken and the file is looked for at each call.
    if (size_ && now == size_)
        return;
    codes_.clear();
    byPdf_.clear();
    size_ = now;
    if (!now)
        return;
    const auto content = files.readAll(file_);
    if (!content)
        return;
    // The size of the text really read replaces the one asked for before, so that a line appended
    // between the two calls does not make the next comparison wrong.
    size_ = content->size();
    for (const std::string& line : records::splitLines(*content))
        note(line);
}

std::optional<std::string> UsedCodes::reservedFor(const std::string& pdf) const {
    const auto it = byPdf_.find(pdfKey(pdf));
    if (it == byPdf_.end())
        return std::nullopt;
    return it->second;
}

// Memory changes only after the append has succeeded, so a failed write leaves the code free and
// the PDF without a reservation.
bool UsedCodes::reserve(platform::FileLayer& files, const std::string& code,
                        const std::string& time, const std::string& pdf) {
    const std::string line = code + ";" + time + ";" + pdf;
    if (file_.empty() || !files.append(file_, line + "\r\n", true))
        return false;
    // Counts the own line and its two line-end bytes, so a 40-character line adds 42 and the next
    // refresh need not read the file again. If something else has written to the file too, the
    // sizes differ and it is read anew.
    if (size_)
        *size_ += line.size() + 2;
    else
        size_ = files.size(file_);
    note(line);
    return true;
}

// Keeps one object per file, whatever the letter case of the path, and refreshes it at each call.
// Go through here rather than keeping an object aside, because reservedFor and holds look only at
// memory.
UsedCodes& FilePools::used(const std::string& file) {
    std::unique_ptr<UsedCodes>& u = used_[vb::UCase(file)];
    if (!u)
        u = std::make_unique<UsedCodes>(file);
    u->refresh(services_.files());
    return *u;
}

bool FilePools::dropUsed(platform::ListTable& list, UsedCodes& log) {
    bool dropped = false;
    // Runs from the last row to the first, because a removal shifts the rows behind it: with 3
    // rows it visits 2, 1, 0.
    for (size_t i = list.count(); i-- > 0;) {
        // The list holds raw entries while the log holds finished codes, so each entry gets its
        // check digit before the comparison.
        if (log.holds(chkdgtRACCMARKET(list.row(i).text()))) {
            list.remove(i);
            dropped = true;
        }
    }
    return dropped;
}

FilePools::FilePools(shell::Services& services, const shell::Settings& settings, IntakeHost& host,
                     backoffice::MailNotices& mail)
    : services_(services), host_(host), mail_(mail) {
    platform::WindowState& w = services.window();
    // Must stay in the order of kPartnerNames.
    platform::ListTable* lists[11] = {&w.lstZ1, &w.lstZ2, &w.lstZ3, &w.lstZ4, &w.lstZ5, &w.lstZ6,
                                      &w.lstZ7, &w.lstZ8, &w.lstZ9, &w.lstZA, &w.lstZB};
    const shell::GeneralSettings& g = settings.general;
    for (size_t i = 0; i < partners_.size(); ++i) {
        PartnerPool& p = partners_[i];
        p.client = kPartnerNames[i].client;
        p.name = kPartnerNames[i].name;
        p.list = lists[i];
        // Slot 0 is not used here: Z1 reads trkFILE[1] and ZB reads trkFILE[11]. A settings list
        // that is too short leaves the path empty, which turns that pool off instead of reading
        // past the end.
        p.codeFile = i + 1 < g.trkFILE.size() ? programPath(services.peRC(), g.trkFILE[i + 1]) : "";
        p.codeLog = i + 1 < g.trkLOG.size() ? programPath(services.peRC(), g.trkLOG[i + 1]) : "";
    }
}

std::string FilePools::marketCodesPath() const { return services_.peRC() + kMarketCodesFile; }
std::string FilePools::marketUsedPath() const { return services_.peRC() + kMarketUsedFile; }

// --- MARKET pool ---

void FilePools::codTrackLOAD_JO() {
    platform::ListTable& pool = services_.window().lvwTKJO;
    platform::ListTable& intake = services_.window().lvwFILE;
    pool.clear();
    const std::string file = marketCodesPath();
    // A missing file is treated like an empty one: the list stays cleared and the empty alert
    // below follows.
    if (services_.files().isFile(file)) {
        for (std::string& line :
             records::splitLines(services_.files().readAll(file).value_or(""))) {
            pool.add(std::move(line));
            services_.dialogs().processEvents();
        }
    }
    // Codes a crash left in the pool file after their used-codes line are not handed out.
    if (dropUsed(pool, used(marketUsedPath())) && !rewrite(pool, file, false))
        services_.logWRITE(kAttention, kStars, "codTrackLOAD_JO: impossibile riscrivere " + file);
    const size_t count = pool.count();
    services_.logWRITE("JOLB SMT", " BUSTE ", vb::Format(count, "#,##0"));
    // With 100 codes the alert fires, with 101 it does not. A second load finds the list already
    // orange and stays quiet, while a refill from red to 50 codes counts as a new low state and
    // alerts.
    if (count >= 1 && count <= 100 && intake.backColor() != kPoolLowColor) {
        intake.setBackColor(kPoolLowColor);
        services_.logWRITE(kAttention, kStars,
                           "JOLB: CI SONO SOLO " + std::to_string(count) +
                               " CODICI DI TRACCIAMENTO!");
        mail_.mailSEND_ALERT(kAlertSubject, "JOLB: CI SONO MENO DI 100 CODICI DI TRACCIAMENTO!");
    }
    if (count == 0 && intake.backColor() != kPoolEmptyColor) {
        host_.allENABLE(1, 1, 1);
        intake.setBackColor(kPoolEmptyColor);
        services_.logWRITE(kAttention, kStars, "JOLB: NON CI SONO I CODICI DI TRACCIAMENTO!");
        mail_.mailSEND_ALERT(kAlertSubject, "JOLB: NON CI SONO I CODICI DI TRACCIAMENTO!");
    }
}

std::string FilePools::codTrackNEW_JO(int pages, const std::string& takeTime,
                                      const std::string& pdf) {
    (void)pages;
    platform::ListTable& pool = services_.window().lvwTKJO;
    if (auto reserved = used(marketUsedPath()).reservedFor(pdf))
        return *reserved;
    // An empty pool has nothing to give: the empty answer, which no document accepts.
    if (pool.empty())
        return "";
    // The code comes from row 0 and codTRACKUPD_JO removes row 0, so nothing may change the list
    // between the two.
    const std::string code = chkdgtRACCMARKET(pool.row(0).text());
    if (!codTRACKUPD_JO(code, takeTime, pdf))
        return kCodeFailed;
    // Reached only when a new code left the pool; a repeated reservation returns earlier and
    // leaves the flag alone.
    marketChanged_ = true;
    return code;
}

// Expects `code` to be the finished code of the current first row; it does not compare the two
// before removing that row.
bool FilePools::codTRACKUPD_JO(const std::string& code, const std::string& takeTime,
                               const std::string& pdf) {
    platform::ListTable& pool = services_.window().lvwTKJO;
    if (pool.empty())
        return false;
    // The used-codes line first: it reserves the code for this PDF.
    if (!used(marketUsedPath()).reserve(services_.files(), code, takeTime, pdf)) {
        services_.logWRITE(kAttention, kStars,
                           "codTRACKUPD_JO: impossibile registrare " + code + " in " +
                               marketUsedPath());
        return false;
    }
    // The list loses the row whether or not the rewrite succeeds, so the next rewrite that works
    // also clears the entry from the file.
    pool.remove(0);
    if (!rewrite(pool, marketCodesPath(), false))
        services_.logWRITE(kAttention, kStars,
                           "codTRACKUPD_JO: impossibile riscrivere " + marketCodesPath());
    return true;
}

bool FilePools::codTRACKWRI_JO() {
    platform::BusyCursor busy(services_.dialogs());
    // Writes whatever the list holds, so the pool must have been loaded before: an unloaded, empty
    // list would replace the file with an empty one.
    const bool ok = rewrite(services_.window().lvwTKJO, marketCodesPath(), true);
    if (!ok)
        services_.logWRITE(kAttention, kStars,
                           "codTRACKWRI_JO: impossibile riscrivere " + marketCodesPath());
    busy.end();
    return ok;
}

// The list written as the file, one item per line, through a temporary file beside it that
// then takes the file's place: a reader or a crash sees either the old pool or the new one.
bool FilePools::rewrite(const platform::ListTable& list, const std::string& file, bool progress) {
    const int total = static_cast<int>(list.count());
    if (progress)
        host_.hBAR(0, total, 0);
    std::string content;
    // Only a size estimate: 11 digits and the two line-end bytes make 13 per entry.
    content.reserve(list.count() * 13);
    for (int i = 0; i < total; ++i) {
        content += list.row(static_cast<size_t>(i)).text();
        content += "\r\n";
        // Moves the bar and serves window events at every 128th row, for 300 rows at 128 and 256.
        // Takes call with `progress` off, so this method serves no events in the middle of a take.
        if (progress && (i + 1) % 128 == 0) {
            host_.hBAR(0, total, i + 1);
            services_.dialogs().processEvents();
        }
    }
    const bool ok = services_.files().replace(file, content);
    if (progress) {
        host_.hBAR(0, total, total + 1);
        services_.dialogs().processEvents();
    }
    return ok;
}

// --- XalVudo ---

std::string FilePools::codTrackNEW_XV(int, const std::string&, const std::string&) {
    return kXvCode;
}

// --- partner pools ---

void FilePools::codTrackLOAD_ZI() {
    for (PartnerPool& p : partners_) {
        // A pool skipped here keeps `loaded` false, which lets takePartner look for its file again
        // when a document needs a code.
        if (p.codeFile.empty() || !services_.files().isFile(p.codeFile))
            continue;
        codTrackLOAD_TAVORGANO(*p.list, p.codeFile, p.name, p.codeLog);
        p.loaded = true;
    }
}

void FilePools::codTrackLOAD_TAVORGANO(platform::ListTable& list, const std::string& codeFile,
                                       const std::string& name, const std::string& codeLog) {
    platform::ListTable& intake = services_.window().lvwFILE;
    list.clear();
    if (services_.files().isFile(codeFile)) {
        for (std::string& line :
             records::splitLines(services_.files().readAll(codeFile).value_or(""))) {
            // MARKET lines are not filtered this way. A line left out here is also gone from the
            // code file after the next rewrite, which writes the list alone.
            if (!line.empty() && vb::IsNumeric(line))
                list.add(std::move(line));
            services_.dialogs().processEvents();
        }
    }
    // The checks run in this order so that the file is written only when a log is configured and
    // at least one entry was dropped.
    if (!codeLog.empty() && dropUsed(list, used(codeLog)) && !rewrite(list, codeFile, false))
        services_.logWRITE(kAttention, kStars,
                           "Tavorgano " + name + ": impossibile riscrivere " + codeFile);
    const size_t count = list.count();
    const std::string who = "Tavorgano " + name;
    services_.logWRITE(who + " MARKET", " BUSTE ", vb::Format(count, "#,##0"));
    if (count >= 1 && count <= 100 && intake.backColor() != kPoolLowColor) {
        intake.setBackColor(kPoolLowColor);
        services_.logWRITE(kAttention, kStars,
                           who + " CI SONO SOLO " + std::to_string(count) +
                               " CODICI DI TRACCIAMENTO!");
        mail_.mailSEND_ALERT(kAlertSubject, who + " CI SONO MENO DI 100 CODICI DI TRACCIAMENTO!");
    }
    // Unlike the low alert, this one does not look at the colour, so each load that ends empty
    // alerts again; takePartner limits the repeats for a missing file. Automatic mode is left as
    // it is.
    if (count == 0) {
        const std::string text = who + " NON CI SONO I CODICI DI TRACCIAMENTO!";
        intake.setBackColor(kPoolEmptyColor);
        services_.logWRITE(kAttention, kStars, text);
        mail_.mailSEND_ALERT(kAlertSubject, text);
    }
}

std::string FilePools::codTrackNEW_ZI(platform::ListTable& list, const std::string& name,
                                      const std::string& codeFile, const std::string& codeLog,
                                      const std::string& pdf) {
    // Looked up before the empty check, so a PDF with a reservation gets its code even when the
    // pool has run out.
    if (!codeLog.empty())
        if (auto reserved = used(codeLog).reservedFor(pdf))
            return *reserved;
    if (list.empty())
        return "";
    const std::string code = chkdgtRACCMARKET(list.row(0).text());
    if (!codTRACKUPD_ZI(list, code, name, codeFile, codeLog, pdf))
        return kCodeFailed;
    return code;
}

bool FilePools::codTRACKUPD_ZI(platform::ListTable& list, const std::string& code,
                               const std::string& name, const std::string& codeFile,
                               const std::string& codeLog, const std::string& pdf) {
    if (list.empty())
        return false;
    // The code log first: it reserves the code for this PDF.
    const std::string now = vb::Format(services_.clock().now(), "yyyy-mm-dd hh:mm:ss");
    // A pool without a log path cannot reserve anything, so its takes fail here with the list
    // untouched.
    if (codeLog.empty() || !used(codeLog).reserve(services_.files(), code, now, pdf)) {
        services_.logWRITE(kAttention, kStars,
                           "Tavorgano " + name + ": impossibile registrare " + code + " in " +
                               codeLog);
        return false;
    }
    list.remove(0);
    if (!rewrite(list, codeFile, false))
        services_.logWRITE(kAttention, kStars,
                           "Tavorgano " + name + ": impossibile riscrivere " + codeFile);
    return true;
}

const PartnerPool* FilePools::partner(std::string_view client) const {
    for (const PartnerPool& p : partners_)
        if (vb::equalsNoCase(p.client, client))
            return &p;
    return nullptr;
}

// Loads the pool on first need and then takes from it. Once `loaded` is set, this method does not
// read the code file again, even when the list runs empty.
std::string FilePools::takePartner(std::string_view client, const std::string& pdf) {
    for (PartnerPool& p : partners_) {
        if (!vb::equalsNoCase(p.client, client))
            continue;
        if (p.codeFile.empty())
            return "";
        if (!p.loaded) {
            const bool present = services_.files().isFile(p.codeFile);
            // A missing code file raises the empty alert once, at the first document that
            // needs a code; a file that appears later is loaded then.
            if (present || !p.missingAlerted) {
                // With the file missing, the first take loads an empty list, which raises the
                // alert, and sets `missingAlerted`; later takes skip the load until the file is
                // there. They still go on to codTrackNEW_ZI, which can answer a code reserved in
                // the log.
                codTrackLOAD_TAVORGANO(*p.list, p.codeFile, p.name, p.codeLog);
                p.loaded = present;
                p.missingAlerted = !present;
            }
        }
        return codTrackNEW_ZI(*p.list, p.name, p.codeFile, p.codeLog, pdf);
    }
    return "";
}

std::string FilePools::findUSEDTRK(const std::string& receiptName, const std::string& pathFTP) {
    // The receipt name is appended directly to both folders, so peRC and pathFTP must each end
    // with a separator.
    const std::string copy = services_.peRC() + receiptName + ".temp";
    if (!services_.files().copyFile(pathFTP + receiptName, copy, true))
        return kTrackNotFound;
    const auto content = services_.files().readAll(copy);
    if (!content)
        return kTrackNotFound;
    const std::vector<std::string> lines = records::splitLines(*content);
    // The size is tested first, since a receipt of one line has no lines[1] to look at.
    if (lines.size() < 2 || lines[1].empty())
        return kTrackNotFound;
    return lines[1];
}

} // namespace vorn::jobs
