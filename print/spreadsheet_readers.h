// The spreadsheet module's general routines: read sheets of an .xlsx workbook (a zip archive
// of XML parts, see spreadsheet_readers_book.h) into the window's tables, and export a table to
// a new workbook shown to the user. Cell values come back as the VB runtime's text conversion
// gives them: texts as they are, numbers in the Italian form ("1,5"), TRUE/FALSE as
// "True"/"False". The used range spans the cells that hold a value. The visible flags of a
// spreadsheet application have no meaning here: no spreadsheet application runs.
#pragma once

#include "platform/list_table.h"
#include "print/spreadsheet_readers_book.h"

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::shell {
class Services;
class ProgressBar;
} // namespace vorn::shell

namespace vorn::print {

// Every run of 2 to 50 blanks becomes one blank (longest runs first), then both ends trimmed.
std::string xls_trimSPACES(std::string_view text);

// Elapsed-time text + "§" + the used range's rows and columns, each "#,##0". Errors reach the
// caller (the routine has no handling of its own).
std::string xls_usedRANGE(shell::Services& svc, std::string_view file, std::string_view sheet,
                          bool visible);
// The sheet names into the combo box (the first selected).
std::string xls_sheetNAMES(shell::Services& svc, platform::ListTable& combo, std::string_view file,
                           bool visible);
// Row 1 from the first to the last column, up to the first empty cell, as "00 - value" items;
// answers the elapsed-time text + "§" + used rows + "§" + used columns.
std::string xls_readHEADERS(shell::Services& svc, platform::ListTable& listBox,
                            std::string_view file, std::string_view sheet, int firstColumn,
                            int lastColumn, bool visible, bool collapse);
// Rows first to last (texts; 0 = 1, a last row not above the first = the used rows) with every
// used column: row text "000000", headers "000" .. n.
std::string xls_readSHEET(shell::Services& svc, platform::ListTable& list, std::string_view file,
                          std::string_view sheet, std::string_view firstRow,
                          std::string_view lastRow, shell::ProgressBar* progress, bool visible);
// The rectangle into the list: row text "#,##0", the value of sheet column k in field k; with
// `headers` the columns "num", "col 1" .. "col m" and one blank header.
std::string xls_readRANGE(shell::Services& svc, platform::ListTable& list, std::string_view file,
                          std::string_view sheet, int firstRow, int lastRow, int firstColumn,
                          int lastColumn, shell::ProgressBar* progress, bool headers, bool visible,
                          bool collapse);
// The list in a new workbook (headers centred, column 1 the row's position), on a sheet of the
// given name, shown when `visible`; with `colour` the third-last column of each row takes colour
// index c1 when field 20 is "INESISTENTE", c2 when it is "VERIFICARE", c3 otherwise. A failure
// shows the "Errore Excel" box and ends it.
std::string xls_lvwEXPORT_COLOR(shell::Services& svc, platform::ListTable& list,
                                shell::ProgressBar* rowProgress, shell::ProgressBar* columnProgress,
                                std::string_view sheetName, bool visible, bool follow, bool colour,
                                int c1, int c2, int c3, bool columnProgressOn);

} // namespace vorn::print
