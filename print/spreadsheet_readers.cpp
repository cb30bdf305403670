#include "print/spreadsheet_readers.h"

#include "platform/codec.h"
#include "platform/dialogs.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/listings.h"
#include "print/pdf_output.h"
#include "shell/progress_bar.h"
#include "shell/services.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vorn::print {

namespace {

constexpr int kOpenError = 1004;

std::string nativeOf(shell::Services& svc, std::string_view file) {
    const auto native = svc.files().native(file);
    if (!native || !svc.files().isFile(file))
        throw XlsxError(kOpenError, "Impossibile trovare il file '" + std::string(file) + "'.");
    return native->string();
}

// The box of the readers, the hourglass ended first: the error number and its description.
void errorBox(shell::Services& svc, BusyCursor& busy, const XlsxError& e) {
    busy.end();
    svc.dialogs().msgBox("Si è verificato l'errore: [" + std::to_string(e.number()) + "]\r\n" +
                             e.what(),
                         platform::Buttons::OK, platform::Icon::Critical, "ORRORE");
}

std::string valueOf(const XlsxSheet& s, int row, int column, bool collapse) {
    const std::string v = s.value(row, column);
    return collapse ? xls_trimSPACES(v) : v;
}

// One row read into the list; the progress bar moves every 64th row.
void addRow(shell::Services& svc, platform::ListTable& list, shell::ProgressBar* progress, int nth,
            int row, std::vector<std::string> cells) {
    list.add(std::move(cells));
    if (progress && nth % 64 == 0)
        progress->setBarValue(row);
    svc.dialogs().processEvents();
}

} // namespace

std::string xls_trimSPACES(std::string_view text) {
    std::string s(text);
    for (int n = 50; n >= 2; --n)
        s = vb::Replace(s, vb::Space(n), " ");
    return vb::Trim(s);
}

std::string xls_usedRANGE(shell::Services& svc, std::string_view file, std::string_view sheet,
                          bool) {
    const double start = svc.clock().timer();
    const XlsxSheet s = XlsxWorkbook(nativeOf(svc, file)).sheet(sheet);
    return elapsedText(svc, start) + "§" + vb::Format(s.usedRows(), "#,##0") + "§" +
           vb::Format(s.usedColumns(), "#,##0");
}

std::string xls_sheetNAMES(shell::Services& svc, platform::ListTable& combo, std::string_view file,
                           bool) {
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    combo.clear();
    try {
        const XlsxWorkbook book(nativeOf(svc, file));
        for (const std::string& name : book.sheetNames())
            combo.add(name);
        if (!combo.empty())
            combo.select(0);
    } catch (const XlsxError& e) {
        errorBox(svc, busy, e);
    }
    return elapsedText(svc, start);
}

std::string xls_readHEADERS(shell::Services& svc, platform::ListTable& listBox,
                            std::string_view file, std::string_view sheet, int firstColumn,
                            int lastColumn, bool, bool collapse) {
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    listBox.clear();
    XlsxSheet s;
    try {
        s = XlsxWorkbook(nativeOf(svc, file)).sheet(sheet);
        for (int k = std::max(firstColumn, 1); k <= lastColumn; ++k) {
            const std::string v = valueOf(s, 1, k, collapse);
            if (v.empty())
                break;
            listBox.add(vb::Format(k, "00") + " - " + v);
        }
    } catch (const XlsxError& e) {
        errorBox(svc, busy, e);
    }
    return elapsedText(svc, start) + "§" + std::to_string(s.usedRows()) + "§" +
           std::to_string(s.usedColumns());
}

std::string xls_readSHEET(shell::Services& svc, platform::ListTable& list, std::string_view file,
                          std::string_view sheet, std::string_view firstRow,
                          std::string_view lastRow, shell::ProgressBar* progress, bool) {
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    const bool wasVisible = list.visible();
    list.clear();
    list.clearColumns();
    try {
        const XlsxSheet s = XlsxWorkbook(nativeOf(svc, file)).sheet(sheet);
        int first = static_cast<int>(vb::Val(firstRow));
        if (first <= 0)
            first = 1;
        int last = static_cast<int>(vb::Val(lastRow));
        if (last <= first)
            last = s.usedRows();
        const int n = s.usedColumns();
        for (int k = 0; k <= n; ++k)
            list.addColumn(vb::Format(k, "000"));
        list.setVisible(false);
        if (progress) {
            progress->setBarMin(first);
            progress->setBarMax(std::max(first, last));
            progress->setBarValue(first);
        }
        for (int j = first; j <= last; ++j) {
            std::vector<std::string> cells{vb::Format(j, "000000")};
            for (int k = 1; k <= n; ++k)
                cells.push_back(s.value(j, k));
            addRow(svc, list, progress, j - first + 1, j, std::move(cells));
        }
    } catch (const XlsxError& e) {
        errorBox(svc, busy, e);
    }
    list.setVisible(wasVisible);
    return elapsedText(svc, start);
}

std::string xls_readRANGE(shell::Services& svc, platform::ListTable& list, std::string_view file,
                          std::string_view sheet, int firstRow, int lastRow, int firstColumn,
                          int lastColumn, shell::ProgressBar* progress, bool headers, bool,
                          bool collapse) {
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    const bool wasVisible = list.visible();
    list.clear();
    try {
        const XlsxSheet s = XlsxWorkbook(nativeOf(svc, file)).sheet(sheet);
        firstColumn = std::max(firstColumn, 1);
        if (headers) {
            list.clearColumns();
            list.addColumn("num", 0);
            for (int m = 1; m <= lastColumn - firstColumn + 1; ++m)
                list.addColumn("col " + std::to_string(m));
            list.addColumn(" ");
        }
        list.setVisible(false);
        if (progress) {
            progress->setBarMin(firstRow);
            progress->setBarMax(std::max(firstRow, lastRow));
            progress->setBarValue(firstRow);
        }
        for (int j = std::max(firstRow, 1); j <= lastRow; ++j) {
            // The fields carry the sheet's column numbers.
            std::vector<std::string> cells(static_cast<size_t>(std::max(lastColumn, 0)) + 1);
            cells[0] = vb::Format(j, "#,##0");
            for (int k = firstColumn; k <= lastColumn; ++k)
                cells[static_cast<size_t>(k)] = valueOf(s, j, k, collapse);
            addRow(svc, list, progress, j - firstRow + 1, j, std::move(cells));
        }
    } catch (const XlsxError& e) {
        errorBox(svc, busy, e);
    }
    list.setVisible(wasVisible);
    return elapsedText(svc, start);
}

std::string xls_lvwEXPORT_COLOR(shell::Services& svc, platform::ListTable& list,
                                shell::ProgressBar* rowProgress, shell::ProgressBar*,
                                std::string_view sheetName, bool visible, bool follow, bool colour,
                                int c1, int c2, int c3, bool) {
    if (list.empty())
        return "";
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    WorkbookOptions o{
        .sheetName = std::string(sheetName), .follow = follow, .progress = rowProgress};
    if (colour)
        o.statusColours = std::array<int, 3>{c1, c2, c3};
    try {
        if (visible) {
            showWorkbook(svc, list, o);
        } else {
            const std::string temp = svc.tempPERC();
            svc.files().createFolder(temp);
            const auto native = svc.files().native(temp + "VornSERVER_export.xlsx");
            if (!native)
                throw ListingError("percorso non raggiungibile: " + temp);
            writeWorkbook(svc, list, native->string(), o);
        }
    } catch (const std::exception& e) {
        busy.end();
        svc.dialogs().msgBox(e.what(), platform::Buttons::OK, platform::Icon::Exclamation,
                             "Errore Excel: '1004'");
        return elapsedText(svc, start);
    }
    return elapsedText(svc, start);
}

} // namespace vorn::print
