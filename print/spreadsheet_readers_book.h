// The workbook part of the spreadsheet readers: an .xlsx workbook (a zip archive of XML parts,
// read with libzip and expat) as sheet names and the values of one sheet. Every part is read
// in pieces and parsed as it arrives, never held whole, and the archive is read within limits
// of entry count, entry size and total size, so that a small hostile archive cannot take the
// memory of a large one. Cell values come back as the VB runtime's text conversion gives them:
// texts as they are, numbers in the Italian form ("1,5"), TRUE/FALSE as "True"/"False".
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::print {

// A workbook that cannot be read, with the error number the routines show (1004 for a file
// that cannot be opened or read, 9 for a sheet the workbook does not hold).
class XlsxError : public std::runtime_error {
public:
    XlsxError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

// The limits a workbook archive is read within; beyond any of them the workbook is refused
// (1004). Entry bytes are counted as they are inflated: the directory's sizes are not trusted.
struct WorkbookLimits {
    std::int64_t maxEntries = 10000;                    // entries in the archive's directory
    std::int64_t maxEntryBytes = std::int64_t{1} << 30; // inflated bytes of one entry
    std::int64_t maxTotalBytes = std::int64_t{2} << 30; // inflated bytes read of the workbook
    std::int64_t maxCells = 20'000'000;                 // values kept: cells and shared strings
};

// One sheet's values by (row, column), both from 1; texts in CP1252.
struct XlsxSheet {
    std::map<std::pair<int, int>, std::string> cells;
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0; // 0: no value at all

    std::string value(int row, int column) const;
    int usedRows() const { return lastRow ? lastRow - firstRow + 1 : 0; }
    int usedColumns() const { return lastColumn ? lastColumn - firstColumn + 1 : 0; }
};

class XlsxWorkbook {
public:
    // Reads the workbook at a native path; throws XlsxError.
    explicit XlsxWorkbook(const std::string& nativeFile, WorkbookLimits limits = {});
    // Sheet names in workbook order.
    const std::vector<std::string>& sheetNames() const { return names_; }
    // The sheet of that name (letter case ignored, as the spreadsheet finds it).
    XlsxSheet sheet(std::string_view name) const;

private:
    std::string file_;
    WorkbookLimits limits_;
    std::vector<std::string> names_;
    std::vector<std::string> parts_; // archive entry of each sheet
    std::vector<std::string> shared_;
};

// A cell reference "AB12" as row 12, column 28; false for anything else: no letters, more
// than three letters, a column past XFD (16384), no row, or a row past 1048576.
bool xlsxCellRef(std::string_view ref, int& row, int& column);

} // namespace vorn::print
