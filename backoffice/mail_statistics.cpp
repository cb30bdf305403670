/*
 * Counts the sheets and envelopes of the PDFs kept in one month's backup folders, by company and
 * product, and hands the finished table to the Excel export. A run goes from the panel's month
 * text through statVEDI: statCREATREE first collects the month's folders in statDIR_, statCALCOLA
 * then walks that list once per company, and statTOTALI adds the totals last. rows_ holds the
 * numbers behind lvwSTA line for line, so a sort of the table has to be repeated on rows_ until
 * the total lines are appended. statPARAMS remembers the automatic mode and switches it off, and
 * closePanel puts it back.
 */
#include "backoffice/mail_statistics.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/blank_page.h"
#include "print/listings.h"
#include "print/page_count.h"
#include "print/pdf_output.h"
#include "print/print_context.h"
#include "shell/commands.h"
#include "shell/main_window_state.h"
#include "shell/services.h"
#include "shell/window_helpers.h"

#include <array>
#include <cctype>

namespace vorn::backoffice {

// Three text columns, eight numbers, the grouping column and an empty one. The numbers stand in
// the order of StatRow::counts, and statCALCOLA and statTOTALI fill cells by position, so a column
// moved here must move there too.
const char* const kStatHeaders[13] = {"periodo",
                                      "società",
                                      "tariffa",
                                      "fino ad 8 ",
                                      "oltre 8",
                                      "tot fogli",
                                      "fogli fino ad 8",
                                      "fogli oltre 8",
                                      "eccedenze",
                                      "col",
                                      "b/n",
                                      "#",
                                      "#"};

// The first two characters of an entry are the code searched for in the PDF names. The entry
// starting with "**" selects the complete report and must stay first, because that report loops
// from index 1.
const char* const kStatCompanies[10] = {"** Report Completo",
                                        "NA Norvesta Assicurazioni",
                                        "NP Norvesta Previdenza",
                                        "GV Gavresa Vita",
                                        "HX HXR Vita",
                                        "FV Fulmira Vita",
                                        "OA Olpa Assicurazioni",
                                        "OP Olpa Protezione",
                                        "OO Olpa Vita",
                                        "EZ Ezu Assicurazioni"};

namespace {

// The backslashes on both sides make a marker match a whole folder name, not a part of one. The
// last folder of a path has no backslash after it, so a product is recognised only for folders
// below the product folder.
constexpr std::array<std::pair<const char*, const char*>, 4> kProducts{{
    {"\\AR\\", "RACCOMANDATA MARKET A/R"},
    {"\\PT\\", "POSTA TIME"},
    {"\\RS\\", "RACCOMANDATA MARKET"},
    {"\\PE\\", "POSTA ESTERA"},
}};

// The numeric columns "fino ad 8 " to "b/n".
constexpr size_t kSums = std::tuple_size_v<decltype(StatRow::counts)>;
// The grouping column (the first "#").
constexpr size_t kGroup = 11;

bool digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    // Empty text is no number, which also keeps it away from std::stoi in number().
    return !s.empty();
}

// Answers -1 for anything but plain digits. The callers pass at most four characters, so std::stoi
// cannot overflow; longer input would make it throw.
int number(std::string_view s) { return digits(s) ? std::stoi(std::string(s)) : -1; }

// "yyyymmdd" as a valid date of year/month.
bool dateOfMonth(std::string_view ymd, int year, int month) {
    if (ymd.size() != 8 || !digits(ymd))
        return false;
    const int y = number(ymd.substr(0, 4)), m = number(ymd.substr(4, 2));
    return y == year && m == month && platform::DateTime::make(y, m, number(ymd.substr(6, 2)));
}

// "hhmmss" (or "hhmm") as a valid time of day.
bool timeOfDay(std::string_view t) {
    if ((t.size() != 6 && t.size() != 4) || !digits(t))
        return false;
    return number(t.substr(0, 2)) < 24 && number(t.substr(2, 2)) < 60 &&
           (t.size() == 4 || number(t.substr(4, 2)) < 60);
}

std::string withoutSlash(std::string s) {
    while (!s.empty() && (s.back() == '\\' || s.back() == '/'))
        s.pop_back();
    return s;
}

std::string nameOf(const std::string& path) {
    const size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The counted lines put in the order of a sort of lvwSTA (row k came from place order[k]).
void follow(std::vector<StatRow>& rows, const std::vector<size_t>& order) {
    // `order` must name each old row exactly once: a row left out is lost and one named twice is
    // read after being moved from. With order {2, 0, 1} the old row 2 comes first, then rows 0 and
    // 1.
    std::vector<StatRow> sorted;
    sorted.reserve(order.size());
    for (size_t from : order)
        sorted.push_back(std::move(rows.at(from)));
    rows = std::move(sorted);
}

} // namespace

// Two pages to a sheet, rounded up: 5 pages give (5 + 1) / 2 = 3 sheets. A failed page count (0 or
// negative) gives 0.
int64_t sheetsOf(int64_t pages) { return pages <= 0 ? 0 : (pages + 1) / 2; }

// Adds one document, which is one envelope. The limit is in sheets, not pages: 32 pages are 16
// sheets and stay in the lower class, 33 pages are 17 and go to the upper one. A document of 0
// pages adds no sheets but still an envelope of the lower class. Colour sheets are added doubled,
// so 3 of them add 6.
void countDocument(FolderCounts& c, int64_t pages, bool colour) {
    const int64_t sheets = sheetsOf(pages);
    c.sheets += sheets;
    if (colour)
        c.colourSheetsTimes2 += sheets * 2;
    else
        c.blackWhiteSheets += sheets;
    if (sheets <= 16) {
        ++c.envelopesUpTo16;
        c.sheetsUpTo16 += sheets;
    } else {
        ++c.envelopesOver16;
        c.sheetsOver16 += sheets;
    }
}

std::string productOf(std::string_view folderPath) {
    // "/" separates as "\" does.
    std::string path(folderPath);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // Case is ignored and the first marker in table order wins, so a path holding two markers gets
    // the label of the earlier entry.
    for (const auto& [marker, label] : kProducts)
        if (vb::InStr(path, marker, vb::Compare::Text) > 0)
            return label;
    return "";
}

// Answers a 15-character key "yyyymmdd_hhmmss", or nothing when the folder has no valid date in
// the given month. For January 2024, "20240105_093015" is its own key, "20240105_0930_77_NA"
// becomes "20240105_093000" and "20240105" becomes "20240105_000000". The fixed width lets the
// keys sort as text in time order.
std::optional<std::string> periodKey(std::string_view folderPath, int year, int month) {
    const std::string path = withoutSlash(std::string(folderPath));
    if (path.size() >= 15) {
        const std::string_view last = std::string_view(path).substr(path.size() - 15);
        if (last[8] == '_' && dateOfMonth(last.substr(0, 8), year, month) &&
            timeOfDay(last.substr(9)))
            return std::string(last);
    }
    // A job folder: "yyyymmdd_hhmm_" + order + "_" + company, or at least "yyyymmdd".
    const std::string name = nameOf(path);
    if (name.size() < 8 || !dateOfMonth(std::string_view(name).substr(0, 8), year, month))
        return std::nullopt;
    if (name.size() >= 13 && name[8] == '_' && timeOfDay(std::string_view(name).substr(9, 4)))
        return name.substr(0, 13) + "00";
    // A missing or invalid time does not reject the folder; it counts as midnight.
    return name.substr(0, 8) + "_000000";
}

MailingStatistics::MailingStatistics(print::PrintContext& ctx, shell::MainWindowState& window)
    : ctx_(ctx), w_(window) {
    platform::WindowState& t = ctx_.services.window();
    const std::vector<std::string> headers(std::begin(kStatHeaders), std::end(kStatHeaders));
    t.lvwSTA.setColumns(headers);
    t.lvwDAY.setColumns(headers);
    // statCALCOLA uses the place that add() answers to keep its own rows in step with the list, so
    // sorted insertion has to be on before the first line is added.
    t.lstSTAT.setSortedInsert(true);
}

void MailingStatistics::changed() const {
    w_.changed();
    if (onChange)
        onChange();
}

void MailingStatistics::initSTAT() {
    cmbNOME.assign(std::begin(kStatCompanies), std::end(kStatCompanies));
    cmbNOMEIndex = 0;
    // The proposed period is the month before the current one. statMESE also announces the change,
    // which covers the company list set above.
    statMESE(ctx_.services.clock().now().date().addMonths(-1));
}

void MailingStatistics::statMESE(const platform::DateTime& day) {
    mtvDEL = day.date();
    // cmdStatDO_Click reads this text back by position, the month from the first two characters
    // and the year from the last four, so the format and that parsing must change together.
    dtpDEL = vb::Format(mtvDEL, "mm-yyyy");
    changed();
}

// The whole entry must match, ignoring case. An unknown entry answers false, keeps the earlier
// choice and announces nothing.
bool MailingStatistics::chooseCompany(std::string_view entry) {
    for (size_t i = 0; i < cmbNOME.size(); ++i)
        if (vb::equalsNoCase(cmbNOME[i], entry)) {
            cmbNOMEIndex = i;
            changed();
            return true;
        }
    return false;
}

void MailingStatistics::statPARAMS() {
    // Opened again while open: the remembered mode stays the one from before the first opening.
    if (!picSTATVisible) {
        // The mode has to be read before setAUTO switches it off, or closePanel would have nothing
        // to restore.
        wasAuto_ = w_.timAUTO.enabled;
        w_.setAUTO(false, true, shell::kNotInContext);
    }
    for (shell::ProgressBar* b : {&w_.myPBA0, &w_.myPBA1, &w_.myPBA2})
        b->setBarValue(0);
    picSTATVisible = true;
    changed();
}

void MailingStatistics::closePanel() {
    w_.setAUTO(wasAuto_, true, shell::kNotInContext);
    picSTATVisible = false;
    changed();
}

void MailingStatistics::cmdStatCANCEL_Click() { closePanel(); }

void MailingStatistics::cmdStatDO_Click() {
    // "03-2024" gives year 2024 and month 3. Unreadable text gives -1 and skips the count, but the
    // old results are cleared and the panel closes all the same.
    const int year = dtpDEL.size() >= 4 ? number(dtpDEL.substr(dtpDEL.size() - 4)) : -1;
    const int month = number(dtpDEL.substr(0, 2));
    platform::WindowState& t = ctx_.services.window();
    t.lstSTAT.clear();
    t.lvwSTA.clear();
    rows_.clear();
    if (year > 0 && month >= 1 && month <= 12)
        statVEDI(year, month);
    closePanel();
}

void MailingStatistics::statVEDI(int year, int month) {
    shell::Services& svc = ctx_.services;
    platform::WindowState& t = svc.window();
    {
        // The inner block ends the busy cursor's life before the export at the end of the method
        // starts.
        print::BusyCursor busy(svc.dialogs());
        t.lvwSTA.clear();
        rows_.clear();
        statDIR_.clear();
        unreadable = 0;
        std::string root = ctx_.settings.general.pathFTP;
        if (!root.empty() && root.back() != '\\' && root.back() != '/')
            root += '\\';
        root += "_backup";
        // Without the backup folder statDIR_ stays empty, and the run still ends with a table
        // whose totals are zero.
        if (svc.files().isFolder(root))
            statCREATREE(root, year, month);

        const std::string& chosen = cmbNOME.at(cmbNOMEIndex);
        if (!chosen.starts_with("**")) {
            w_.myPBA0.setBarMin(0);
            w_.myPBA0.setBarMax(1);
            w_.myPBA0.setBarValue(1);
            statCALCOLA(chosen.substr(0, 2), chosen, year, month);
        } else {
            // The complete report covers every company of the list, EZ included.
            w_.myPBA0.setBarMin(0);
            w_.myPBA0.setBarMax(static_cast<int32_t>(cmbNOME.size() - 1));
            for (size_t i = 1; i < cmbNOME.size(); ++i) {
                w_.myPBA0.setBarValue(static_cast<int32_t>(i));
                svc.dialogs().processEvents();
                statCALCOLA(cmbNOME[i].substr(0, 2), cmbNOME[i], year, month);
            }
        }
        // Runs once, after the last company: statCALCOLA appends to lvwSTA and rows_, and the
        // total lines must follow all of its lines.
        statTOTALI();
    }
    for (shell::ProgressBar* b : {&w_.myPBA0, &w_.myPBA1, &w_.myPBA2}) {
        b->setBarMin(0);
        b->setBarMax(100);
        b->setBarValue(0);
    }
    print::xls_lvwSHOW(svc, t.lvwSTA, &w_.myPBA0, false, false);
}

void MailingStatistics::statCREATREE(const std::string& folder, int year, int month) {
    shell::Services& svc = ctx_.services;
    const std::string y = vb::Format(static_cast<int64_t>(year), "0000");
    const std::string m = vb::Format(static_cast<int64_t>(month), "00");
    // Descends into each subfolder whether or not its own name fits, since a month's folders may
    // lie at any depth. For January 2024 a name must start with "202401"; the stricter check of
    // day and time is left to periodKey.
    for (const platform::FileInfo& f :
         svc.files().list(folder, "*", platform::FileLayer::Kind::Folders)) {
        const std::string path = folder + "\\" + f.name;
        if (f.name.size() >= 6 && f.name.substr(0, 4) == y && f.name.substr(4, 2) == m) {
            // A folder of a product whose period cannot be read is left out rather than counted
            // in a month it may not belong to.
            if (!productOf(path).empty() && !periodKey(path, year, month))
                svc.logWRITE("    statCREATREE", ": ", "PERIODO NON LEGGIBILE [" + path + "]");
            else
                statDIR_.push_back(path);
        }
        statCREATREE(path, year, month);
    }
}

void MailingStatistics::statCALCOLA(std::string_view code, const std::string& entry, int year,
                                    int month) {
    shell::Services& svc = ctx_.services;
    platform::WindowState& t = svc.window();
    // lstSTAT is only the sorting aid for one company and starts empty each time, while lvwSTA and
    // rows_ keep the lines of the companies already counted.
    t.lstSTAT.clear();
    std::vector<StatRow> sorted; // lstSTAT's lines as counted, in its order
    w_.myPBA1.setBarMin(0);
    w_.myPBA1.setBarMax(static_cast<int32_t>(statDIR_.size()));
    for (size_t d = 0; d < statDIR_.size(); ++d) {
        const std::string& dir = statDIR_[d];
        w_.myPBA1.setBarValue(static_cast<int32_t>(d + 1));
        svc.dialogs().processEvents();
        const auto files = svc.files().list(dir, "*_" + std::string(code) + "_*.pdf");
        FolderCounts c;
        w_.myPBA2.setBarMin(0);
        // The empty case is separate because size() is unsigned and 0 - 1 would wrap to a huge
        // number.
        w_.myPBA2.setBarMax(files.empty() ? 0 : static_cast<int32_t>(files.size() - 1));
        const std::string product = productOf(dir);
        if (product.empty())
            continue;
        for (size_t i = 0; i < files.size(); ++i) {
            w_.myPBA2.setBarValue(static_cast<int32_t>(i));
            svc.dialogs().processEvents();
            const std::string pdf = dir + "\\" + files[i].name;
            const int32_t pages = print::pdf_getPAGES(svc, ctx_.settings.tools, pdf);
            // An unreadable PDF is logged and noted for the table's last line, then still passed
            // to countDocument.
            if (pages <= 0) {
                ++unreadable;
                svc.logWRITE("    statCALCOLA", ": ", "PAGINE NON LEGGIBILI [" + pdf + "]");
            }
            countDocument(c, pages, print::stampaCOLORE(ctx_, pdf));
        }
        // A folder without sheets for this company gets no line, but its unreadable files stay in
        // the count.
        if (c.sheets <= 0)
            continue;
        // The dereference relies on statCREATREE, which keeps a product folder only if periodKey
        // answers for the same year and month; folders without a product were skipped above.
        const std::string key = *periodKey(dir, year, month);
        const std::string date = key.substr(6, 2) + "-" + key.substr(4, 2) + "-" + key.substr(0, 4);
        std::string line = key + ";'" + date + ";" + entry + ";" + product;
        for (int64_t v : {c.envelopesUpTo16, c.envelopesOver16, c.sheets, c.sheetsUpTo16,
                          c.sheetsOver16, c.colourSheetsTimes2, c.blackWhiteSheets})
            line += ";" + std::to_string(v);
        // lstSTAT sorts its lines by period key; the counted lines follow it to their places.
        const size_t place = t.lstSTAT.add(line);
        // The sixth number, "eccedenze", is the sheets beyond the first in each envelope:
        // documents of 3, 1 and 20 sheets make 24 sheets in 3 envelopes, so 24 - 2 - 1 = 21.
        sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(place),
                      StatRow{"'" + date,
                              entry,
                              product,
                              {c.envelopesUpTo16, c.envelopesOver16, c.sheets, c.sheetsUpTo16,
                               c.sheetsOver16, c.sheets - c.envelopesUpTo16 - c.envelopesOver16,
                               c.colourSheetsTimes2, c.blackWhiteSheets}});
    }
    // The lines in their sorted order (by period key) into lvwSTA.
    w_.myPBA0.setBarValue(0);
    for (StatRow& row : sorted) {
        std::vector<std::string> cells{row.shownDate, row.company, row.product};
        for (int64_t v : row.counts)
            cells.push_back(std::to_string(v));
        // The group text is needed in the table only for the first sort in statTOTALI, which
        // blanks it afterwards.
        cells.push_back(row.group());
        cells.push_back("");
        t.lvwSTA.add(std::move(cells));
        rows_.push_back(std::move(row));
    }
}

void MailingStatistics::statTOTALI() {
    platform::WindowState& t = ctx_.services.window();
    platform::ListTable& sta = t.lvwSTA;
    t.lvwDAY.clear();
    // Subtotals are found by comparing neighbouring rows, so equal groups must first stand
    // together.
    follow(rows_, sta.sort(kGroup, platform::SortOrder::Ascending));
    shell::lvwAUTOSIZE(sta, w_.measure);
    sta.setVisible(false); // a hidden table: sized, never shown

    // One subtotal row per company|product group; one of empty texts and zeros for no rows.
    std::array<int64_t, kSums> sums{};
    auto subtotal = [&t, &sums](const StatRow* last) {
        // Keeps only month and year: "'05-01-2024" is cut to its last seven characters and shown
        // as "'01-2024".
        const std::string text = last ? last->shownDate : "";
        std::vector<std::string> cells{"'" +
                                           (text.size() > 7 ? text.substr(text.size() - 7) : text),
                                       last ? last->company : "", last ? last->product : ""};
        for (int64_t s : sums)
            cells.push_back(std::to_string(s));
        cells.resize(13);
        t.lvwDAY.add(std::move(cells));
        sums.fill(0);
    };
    std::array<int64_t, kSums> grand{};
    for (size_t r = 0; r < rows_.size(); ++r) {
        // A change of group closes the previous one before the current row is added. The last
        // group has no successor, so its subtotal is written after the loop.
        if (r > 0 && rows_[r].group() != rows_[r - 1].group())
            subtotal(&rows_[r - 1]);
        for (size_t k = 0; k < kSums; ++k) {
            sums[k] += rows_[r].counts[k];
            grand[k] += rows_[r].counts[k];
        }
    }
    subtotal(rows_.empty() ? nullptr : &rows_.back());

    // Back to date order for the reader. This must come before the total lines are added, or they
    // would be sorted in among the counted ones.
    follow(rows_, sta.sort(0, platform::SortOrder::Ascending));
    for (size_t r = 0; r < sta.count(); ++r)
        sta.setCell(r, kGroup, "");
    // From here on lvwSTA has more lines than rows_, so the two no longer match by index.
    sta.add(std::vector<std::string>(13));
    // Three texts come first so that the grand totals fall under the eight number columns.
    std::vector<std::string> totals{"", "", "TOTALI"};
    for (int64_t g : grand)
        totals.push_back(std::to_string(g));
    totals.resize(13);
    sta.add(std::move(totals));
    sta.add(std::vector<std::string>(13));
    sta.add(std::vector<std::string>(13));
    // The subtotals were collected in lvwDAY so that they can follow the grand total here,
    // although they were computed before it was written.
    for (const platform::ListRow& row : t.lvwDAY.rows())
        sta.add(row.cells);
    // The table says how many files were counted as 0 pages because they could not be read.
    if (unreadable > 0) {
        sta.add(std::vector<std::string>(13));
        std::vector<std::string> note{"PDF non leggibili (contati con 0 pagine): " +
                                      std::to_string(unreadable)};
        note.resize(13);
        sta.add(std::move(note));
    }
}

} // namespace vorn::backoffice
