// Listings: one line per document of a batch (running number, box text, tracking code and the
// recipient address split into name, address, CAP, town and province), written in the job
// folder at the end of a job, as a ";"-separated CSV file in the code page (usaCSV = "1") or
// as an .xlsx workbook whose texts are string cells, so CAPs and codes keep their leading
// zeros. The workbook writer serves the spreadsheet views too (xls_lvwSHOW and the exports of
// spreadsheet_readers.h): a scratch workbook opened with the desktop's opener.
#pragma once

#include "platform/list_table.h"
#include "print/job_rows.h"

#include <array>
#include <stdexcept>
#include <vector>

#include <optional>
#include <string>
#include <string_view>

namespace vorn::shell {
class Services;
class ProgressBar;
} // namespace vorn::shell

namespace vorn::print {

// The 12 headers of the work table lvwXLS (and of the CSV file's first line).
extern const char* const kListingHeaders[12];

struct ListingArgs {
    std::string jobFolder{};
    std::string firm{}; // not used
    std::string numCOMMESSA{};
    std::string codAZIENDA{};
    const std::vector<ListingRow>& rows008; // the listing lines of each batch
    const std::vector<ListingRow>& rows009;
    platform::ListTable& xls; // the work table lvwXLS
    bool usaCSV = false;
    shell::ProgressBar* progress = nullptr;
};

// The listing of each non-empty batch, named job folder + "yyyymmdd_hhmm_" + order + "_" +
// company + "_tabulato_008" (or "_009") + ".csv" or ".xlsx", the time read for each batch. A
// listing that cannot be written is logged ("ATTENZIONE") and the job goes on; the answer
// tells which files were written.
std::vector<std::string> xlsASSEMBLA(shell::Services& svc, const ListingArgs& a);

// What the listing and workbook writers write: the headers, and the rows' fields (a leading
// "'" marks a text and is not written).
struct Sheet {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
};

// The listing sheet of a batch (the 12 headers): per line its position, the box text and code
// as texts, the title and name block and the address block (lines joined with " - "), and the
// CAP, town and province split out of capTown.
Sheet listingSheet(const std::vector<ListingRow>& rows);
// Fills the work table with the listing sheet of a batch; false (and an empty work table) for
// no rows.
bool xlsSETUP(shell::Services& svc, const std::vector<ListingRow>& rows, platform::ListTable& xls,
              shell::ProgressBar* progress);

// Thrown when a listing or workbook cannot be written.
class ListingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The CSV file of a sheet (headers, then each row's fields, a leading "'" dropped), CP1252 with
// CR LF; an existing file is replaced. Answers "eseguito in " + seconds as "#,##0.00" +
// " secondi", "" for a sheet without rows; throws ListingError when the file cannot be written.
std::string csvWRITE_SAVE(shell::Services& svc, const Sheet& sheet, shell::ProgressBar* progress,
                          std::string_view file);
// The workbook of a sheet: headers centred, then per row its position (1, 2, 3 ...) and its
// fields from the second on as string cells (the leading "'" being the text mark, not shown).
std::string xls_lvwSAVE(shell::Services& svc, const Sheet& sheet, shell::ProgressBar* progress,
                        std::string_view file);
// The list in a scratch workbook (column 1 the row's text) opened for the user; with `follow`
// each copied row is selected in turn.
std::string xls_lvwSHOW(shell::Services& svc, platform::ListTable& list,
                        shell::ProgressBar* progress, bool unused, bool follow);

// What the workbook writer puts into a sheet; used by the writers above and the exports.
struct WorkbookOptions {
    bool positionInFirstColumn = true; // else the row's text
    std::string sheetName{};           // "" = the writer's own
    // Background of the third-last column by field 20: INESISTENTE, VERIFICARE, other.
    std::optional<std::array<int, 3>> statusColours{}; // colour indexes 1..56
    bool follow = false;
    shell::ProgressBar* progress = nullptr;
};
void writeWorkbook(shell::Services& svc, platform::ListTable& list, const std::string& nativeFile,
                   const WorkbookOptions& o);
// A scratch workbook in the temporary folder, opened with the desktop's opener.
void showWorkbook(shell::Services& svc, platform::ListTable& list, const WorkbookOptions& o);

// "eseguito in " + the seconds since `start` (the clock's timer) as "#,##0.00" + " secondi".
std::string elapsedText(shell::Services& svc, double start);

} // namespace vorn::print
