/*
 * Turns batch lines or a window list into a Sheet of text fields and writes that Sheet as CSV or
 * as an .xlsx workbook. At the end of a job xlsASSEMBLA takes the two batches in turn:
 * listingSheet builds the fields, showSheet copies them to the work table, and csvWRITE_SAVE or
 * xls_lvwSAVE puts the file in place. Window lists go through sheetOf instead and end in a scratch
 * workbook that is opened for the user. Texts stay in the code page throughout and become UTF-8 on
 * their way into the workbook library. Failures travel as ListingError; xlsASSEMBLA catches them
 * per batch, the other entry points let them through.
 */
#include "print/listings.h"

#include "platform/replacing_file.h"

#include "platform/codec.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/pdf_output.h"
#include "shell/progress_bar.h"
#include "shell/services.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vorn::print {

// The length of this array sets the width of a listing sheet. listingSheet fills the first eight
// columns; the four trailing "#" columns stay empty but are still written.
const char* const kListingHeaders[12] = {"#",
                                         "busta/scatola",
                                         "cod tracciamento",
                                         "dest:nome e cognome",
                                         "dest:indirizzo",
                                         "dest:cap",
                                         "dest:località",
                                         "dest:provincia",
                                         "#",
                                         "#",
                                         "#",
                                         "#"};

namespace {

// The default palette of the spreadsheet's colour indexes 1..56, as RGB.
constexpr std::uint32_t kPalette[57] = {
    0,        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF,
    0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF,
    0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC,
    0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00,
    0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300,
    0x993366, 0x333399, 0x333333};

// A field of a sheet row; "" past its end.
const std::string& field(const std::vector<std::string>& row, size_t c) {
    // Static because the function returns a reference, which must stay valid after the call for a
    // row that is too short.
    static const std::string none;
    return c < row.size() ? row[c] : none;
}

// Removes one leading apostrophe, the text mark: "'00123" gives "00123", while "''x" keeps its
// second one and gives "'x".
std::string dropMark(const std::string& field) {
    return !field.empty() && field.front() == '\'' ? field.substr(1) : field;
}

// Accepts a null bar, so callers need no test of their own. The range is set before the value, so
// the value is set against the new limits.
void setProgress(shell::ProgressBar* p, int32_t min, int32_t max, int32_t value) {
    if (!p)
        return;
    p->setBarMin(min);
    p->setBarMax(max);
    p->setBarValue(value);
}

// The list's multiple selection is off while it is copied; afterwards the first row is
// selected, as the operator expects to find it.
class SelectionGuard {
public:
    // Construction changes nothing. The selecting is left to the destructor, so it also happens
    // when the copy ends with an exception.
    explicit SelectionGuard(platform::ListTable& list) : list_(list) {}
    ~SelectionGuard() {
        if (!list_.empty())
            list_.select(0);
    }

private:
    platform::ListTable& list_;
};

// Written beside the target ("~" + name + ".part") and renamed over it when complete.
void commit(platform::ReplacingFile& file) {
    // A failed rename becomes an exception naming the final file, not the scratch one, since that
    // is the name the operator knows.
    if (!file.commit())
        throw ListingError("impossibile scrivere il file " + file.destination().string());
}

// Turns a path text into a path of the running system. A text without a native counterpart is an
// error here, so the writers can rely on having a target.
std::filesystem::path nativeTarget(shell::Services& svc, std::string_view file) {
    const auto native = svc.files().native(file);
    if (!native)
        throw ListingError("percorso non raggiungibile: " + std::string(file));
    return *native;
}

// Builds the path text of one batch's file, adding a backslash when the folder ends in neither
// separator. The time goes down to the minute, so a second run for the same order, company and
// batch within that minute gets the same name and replaces the first file.
std::string listingName(shell::Services& svc, const ListingArgs& a, const char* batch) {
    std::string folder = a.jobFolder;
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    return folder + vb::Format(svc.clock().now(), "yyyymmdd_hhmm") + "_" + a.numCOMMESSA + "_" +
           a.codAZIENDA + "_tabulato_" + batch + (a.usaCSV ? ".csv" : ".xlsx");
}

} // namespace

std::string elapsedText(shell::Services& svc, double start) {
    double seconds = svc.clock().timer() - start;
    // The timer restarts at midnight, so a negative difference means the day changed: start 86390
    // and now 5 give -86385, and adding 86400 gives 15 seconds.
    if (seconds < 0)
        seconds += 86400; // past midnight
    return "eseguito in " + vb::Format(seconds, "#,##0.00") + " secondi";
}

namespace {

// The sheet of a window list: its headers, as many as the list has or its longest row holds
// fields, and its rows.
Sheet sheetOf(const platform::ListTable& list) {
    Sheet sheet;
    // At least one column, even for a list without headers or fields, because writeSheet writes
    // column 0 of each row and records its width without testing that it exists.
    size_t columns = std::max<size_t>(list.columns().size(), 1);
    for (const platform::ListRow& r : list.rows())
        columns = std::max(columns, r.cells.size());
    // Columns beyond the list's own headers get an empty header: two headers and a longest row of
    // four fields give four columns, the last two untitled.
    for (size_t c = 0; c < columns; ++c)
        sheet.headers.push_back(c < list.columns().size() ? list.columns()[c].header : "");
    for (const platform::ListRow& r : list.rows()) {
        sheet.rows.push_back(r.cells);
        // Pads short rows to the common width. Nothing is cut, since `columns` is already the
        // maximum over the rows.
        sheet.rows.back().resize(columns);
    }
    return sheet;
}

} // namespace

Sheet listingSheet(const std::vector<ListingRow>& rows) {
    Sheet sheet{std::vector<std::string>(std::begin(kListingHeaders), std::end(kListingHeaders)),
                {}};
    for (const ListingRow& r : rows) {
        // Double blanks are reduced first because the split below goes by position: five
        // characters of CAP, a blank, the town, a blank and two characters of province.
        const std::string t = vb::Replace(vb::Trim(r.capTown), "  ", " ");
        // Sized to the headers up front, so the columns not assigned below are present as empty
        // fields.
        std::vector<std::string> cells(sheet.headers.size());
        cells[0] = r.position;
        // The apostrophe marks the field as text. The work table receives it with the mark; both
        // file writers drop it.
        cells[1] = "'" + r.boxText;
        cells[2] = "'" + r.trackCode;
        // "§" separates the lines inside a block, so the title is joined as one more line: title
        // "Ditta" and block "Alfa§Beta" give "Ditta - Alfa - Beta".
        cells[3] = vb::Trim(vb::Replace(r.title + "§" + r.nameBlock, "§", " - "));
        cells[4] = vb::Trim(vb::Replace("'" + r.addressBlock, "§", " - "));
        cells[5] = "'" + vb::Left(t, 5);
        // The 9 is the fixed part: 5 for the CAP, 2 blanks, 2 for the province. "20100 Milano MI"
        // has 15 characters, so the town is the 6 from position 7, "Milano". With 9 or fewer there
        // is no room for a town, and the test keeps the length from becoming zero or negative.
        cells[6] = t.size() > 9 ? vb::Mid(t, 7, vb::Len(t) - 9) : "";
        cells[7] = vb::Right(t, 2);
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

namespace {

// The work table filled from a sheet; false for no rows.
bool showSheet(shell::Services& svc, const Sheet& sheet, platform::ListTable& xls,
               shell::ProgressBar* progress) {
    BusyCursor busy(svc.dialogs());
    xls.clear();
    // The columns are rebuilt when their number differs. A table that already has the right number
    // keeps its present headers.
    if (xls.columns().size() != sheet.headers.size())
        xls.setColumns(sheet.headers);
    const size_t n = sheet.rows.size();
    setProgress(progress, 0, static_cast<int32_t>(n), 0);
    for (size_t i = 0; i < n; ++i) {
        xls.add(sheet.rows[i]);
        if (progress)
            progress->setBarValue(static_cast<int32_t>(i + 1));
        // Window events run between rows, so the screen stays alive during a long copy. Handlers
        // can therefore run in mid-loop, and the sheet and the table must outlive them.
        svc.dialogs().processEvents();
    }
    // The table has been cleared by now even when the answer is false, so an empty second batch
    // leaves the work table empty after the job.
    return n > 0;
}

} // namespace

bool xlsSETUP(shell::Services& svc, const std::vector<ListingRow>& rows, platform::ListTable& xls,
              shell::ProgressBar* progress) {
    return showSheet(svc, listingSheet(rows), xls, progress);
}

std::string csvWRITE_SAVE(shell::Services& svc, const Sheet& sheet, shell::ProgressBar* progress,
                          std::string_view file) {
    // Without rows no file is made, and one already at the target stays as it is.
    if (sheet.rows.empty())
        return "";
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    const auto target = nativeTarget(svc, file);
    const size_t columns = sheet.headers.size();

    // The whole text is collected in memory and handed over in one write at the end, so an error
    // while building it leaves the target untouched.
    std::string out;
    // The bar runs twice, first over the headers and then, restarted from 0, over the rows.
    setProgress(progress, 0, static_cast<int32_t>(columns), 0);
    for (size_t c = 0; c < columns; ++c) {
        if (c)
            out += ';';
        out += sheet.headers[c];
        if (progress)
            progress->setBarValue(static_cast<int32_t>(c + 1));
    }
    out += "\r\n";
    setProgress(progress, 0, static_cast<int32_t>(sheet.rows.size()), 0);
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        for (size_t c = 0; c < columns; ++c) {
            if (c)
                out += ';';
            out += dropMark(field(sheet.rows[r], c));
        }
        out += "\r\n";
        // The bar moves every 64 rows, and its last step is made after the file is written: with
        // 100 rows it shows 64, then 100.
        if (progress && (r + 1) % 64 == 0)
            progress->setBarValue(static_cast<int32_t>(r + 1));
        svc.dialogs().processEvents();
    }
    if (!platform::ReplacingFile::write(target, out, "~"))
        throw ListingError("impossibile scrivere il file " + target.string());
    if (progress)
        progress->setBarValue(static_cast<int32_t>(sheet.rows.size()));
    return elapsedText(svc, start);
}

namespace {

// The sheet into a workbook; with `o.follow` each row written is selected in `shown`.
void writeSheet(shell::Services& svc, const Sheet& sheet, const std::string& nativeFile,
                const WorkbookOptions& o, platform::ListTable* shown) {
    // The library keeps the workbook in memory and writes the file in workbook_close, which also
    // frees the workbook with its sheets and formats.
    lxw_workbook* wb = workbook_new(nativeFile.c_str());
    if (!wb)
        throw ListingError("impossibile creare la cartella di lavoro " + nativeFile);
    const std::string sheetName = platform::cp1252ToUtf8(o.sheetName);
    // A null name lets the library choose its default. A name it refuses, such as one over 31
    // characters, gives a null sheet.
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.empty() ? nullptr : sheetName.c_str());
    if (!ws) {
        // Closing is what frees the workbook, so it has to come before the throw.
        workbook_close(wb);
        throw ListingError("nome del foglio non valido: " + o.sheetName);
    }
    lxw_format* header = workbook_add_format(wb);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format* cell = workbook_add_format(wb);
    format_set_align(cell, LXW_ALIGN_LEFT);
    format_set_align(cell, LXW_ALIGN_VERTICAL_CENTER);
    // One filled format per status, in the order of the option's three colours. They are created
    // when colours were given and used under the same condition, so the null entries are not
    // reached.
    std::array<lxw_format*, 3> status{};
    if (o.statusColours)
        for (size_t i = 0; i < 3; ++i) {
            status[i] = workbook_add_format(wb);
            format_set_align(status[i], LXW_ALIGN_LEFT);
            format_set_align(status[i], LXW_ALIGN_VERTICAL_CENTER);
            format_set_pattern(status[i], LXW_PATTERN_SOLID);
            // Keeps the index inside the palette, whose entry 0 is just a filler: 0 is taken as 1,
            // and 99 as 56.
            const int index = std::clamp((*o.statusColours)[i], 1, 56);
            format_set_bg_color(status[i], kPalette[index]);
        }

    const size_t columns = sheet.headers.size();
    std::vector<size_t> widths(columns, 0);
    // Measured on the code-page text, where a byte is a character. After the conversion to UTF-8
    // an accented letter would count as two.
    auto width = [&widths](size_t c, const std::string& text) {
        widths[c] = std::max(widths[c], text.size());
    };
    setProgress(o.progress, 0, static_cast<int32_t>(columns), 0);
    for (size_t c = 0; c < columns; ++c) {
        const std::string& h = sheet.headers[c];
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), platform::cp1252ToUtf8(h).c_str(),
                               header);
        width(c, h);
    }
    setProgress(o.progress, 0, static_cast<int32_t>(sheet.rows.size()), 0);
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const std::vector<std::string>& row = sheet.rows[r];
        // Sheet row 0 holds the headers, so data row r goes one line lower.
        const auto xr = static_cast<lxw_row_t>(r + 1);
        // The running number is written as a number and takes the place of the row's first field,
        // which the CSV writer does write.
        if (o.positionInFirstColumn) {
            worksheet_write_number(ws, xr, 0, static_cast<double>(r + 1), cell);
            width(0, std::to_string(r + 1));
        } else {
            worksheet_write_string(ws, xr, 0,
                                   platform::cp1252ToUtf8(dropMark(field(row, 0))).c_str(), cell);
            width(0, field(row, 0));
        }
        for (size_t c = 1; c < columns; ++c) {
            lxw_format* f = cell;
            // The `columns >= 3` test must come before the subtraction, which is unsigned and
            // would wrap for a narrower sheet. With 24 columns the coloured one is index 21.
            if (o.statusColours && columns >= 3 && c == columns - 3) {
                // The status is read from index 20, a different field from the one being coloured.
                // A row too short to have it reads as "" and gets the third colour.
                const std::string& s = field(row, 20);
                f = status[s == "INESISTENTE" ? 0 : s == "VERIFICARE" ? 1 : 2];
            }
            const std::string v = dropMark(field(row, c));
            worksheet_write_string(ws, xr, static_cast<lxw_col_t>(c),
                                   platform::cp1252ToUtf8(v).c_str(), f);
            width(c, v);
        }
        // `shown` must hold its rows in the sheet's order, because the sheet's row index is used
        // to select in it.
        if (o.follow && shown)
            shown->select(r);
        if (o.progress && (r + 1) % 64 == 0)
            o.progress->setBarValue(static_cast<int32_t>(r + 1));
        svc.dialogs().processEvents();
    }
    // Two characters of margin are added after the cap: a longest text of 10 gives width 12, one
    // of 300 gives 252, which stays under the spreadsheet's limit of 255.
    for (size_t c = 0; c < columns; ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             static_cast<double>(std::min<size_t>(widths[c], 250)) + 2, nullptr);
    // Disk errors show up here, as this call does the writing. `wb` is freed whatever the result
    // and must not be used afterwards.
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw ListingError("impossibile scrivere il file " + nativeFile);
}

} // namespace

// Writes straight to the given file, without a scratch copy. sheetOf copies the list first, so
// events handled during the writing cannot change what is written.
void writeWorkbook(shell::Services& svc, platform::ListTable& list, const std::string& nativeFile,
                   const WorkbookOptions& o) {
    SelectionGuard selection(list);
    writeSheet(svc, sheetOf(list), nativeFile, o, &list);
}

std::string xls_lvwSAVE(shell::Services& svc, const Sheet& sheet, shell::ProgressBar* progress,
                        std::string_view file) {
    if (sheet.rows.empty())
        return "";
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    const auto target = nativeTarget(svc, file);
    // The library needs a file name to write to, so it gets the scratch one. If writeSheet throws,
    // commit is not reached and an existing target keeps its content.
    platform::ReplacingFile output(target, "~");
    writeSheet(svc, sheet, output.scratch(), {.progress = progress}, nullptr);
    commit(output);
    return elapsedText(svc, start);
}

void showWorkbook(shell::Services& svc, platform::ListTable& list, const WorkbookOptions& o) {
    const std::string temp = svc.tempPERC();
    // The file name is appended directly to `temp`, so tempPERC must answer with a trailing
    // separator.
    svc.files().createFolder(temp);
    // The list's address is part of the name to tell apart two lists shown within the same second.
    const std::string name =
        temp + "VornSERVER_" + vb::Format(svc.clock().now(), "yyyymmddhhmmss") + "_" +
        std::to_string(reinterpret_cast<std::uintptr_t>(&list) % 100000) + ".xlsx";
    // The writer needs the native path, while shellOPEN gets the path text. The workbook is closed
    // when this returns, so the opener finds a complete file.
    writeWorkbook(svc, list, nativeTarget(svc, name).string(), o);
    svc.processes().shellOPEN(name);
}

std::string xls_lvwSHOW(shell::Services& svc, platform::ListTable& list,
                        shell::ProgressBar* progress, bool, bool follow) {
    if (list.empty())
        return "";
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    showWorkbook(svc, list,
                 {.positionInFirstColumn = false, .follow = follow, .progress = progress});
    return elapsedText(svc, start);
}

std::vector<std::string> xlsASSEMBLA(shell::Services& svc, const ListingArgs& a) {
    std::vector<std::string> written;
    // A missing job folder gives an empty answer without a log line.
    if (!svc.files().isFolder(a.jobFolder))
        return written;
    const std::pair<const std::vector<ListingRow>*, const char*> batches[] = {{&a.rows008, "008"},
                                                                              {&a.rows009, "009"}};
    for (auto [rows, batch] : batches) {
        const Sheet sheet = listingSheet(*rows);
        if (!showSheet(svc, sheet, a.xls, a.progress))
            continue;
        const std::string file = listingName(svc, a, batch);
        // Caught inside the loop, so a failure of batch 008 does not keep 009 from being tried.
        try {
            // The work table shows the sheet being written, its first row selected afterwards.
            SelectionGuard selection(a.xls);
            if (a.usaCSV)
                csvWRITE_SAVE(svc, sheet, a.progress, file);
            else
                xls_lvwSAVE(svc, sheet, a.progress, file);
            // Reached when the writer returned without throwing, so the answer lists files that
            // are in place.
            written.push_back(file);
        } catch (const std::exception& e) {
            svc.logWRITE("ATTENZIONE", shell::kStars,
                         "TABULATO NON SCRITTO [" + file + "]: " + e.what());
        }
    }
    return written;
}

} // namespace vorn::print
