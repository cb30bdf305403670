// The mailing statistics of one month: the floating panel picSTAT (company combo cmbNOME, month
// dtpDEL, "&Calcola" and "C&hiudi"), the walk of the backup tree under the intake folder, the
// envelopes and sheets per company, postal product, size class and colour, and the result
// table lvwSTA with its totals and subtotals, handed to the spreadsheet view.
//
// A month folder is a folder of the backup tree whose name begins with the year and month. Its
// period is the time stamp "yyyymmdd_hhmmss" of the last 15 characters of its path; job
// folders are named "yyyymmdd_hhmm_" + order + "_" + company, so when those characters are no
// time stamp of the chosen month the period comes from the date at the start of the folder
// name. A folder whose period cannot be read either way is skipped with a log line.
#pragma once

#include "platform/datetime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::print {
struct PrintContext;
}
namespace vorn::shell {
class MainWindowState;
}

namespace vorn::backoffice {

// The counts of one month folder for one company: the fields 4 to 10 of a statistics line.
struct FolderCounts {
    int64_t envelopesUpTo16 = 0;
    int64_t envelopesOver16 = 0;
    int64_t sheets = 0;
    int64_t sheetsUpTo16 = 0;
    int64_t sheetsOver16 = 0;
    int64_t colourSheetsTimes2 = 0;
    int64_t blackWhiteSheets = 0;
};

// One line of lvwSTA as the counts made it: the shown date "'dd-mm-yyyy", the company entry,
// the product, and the eight counted columns from "fino ad 8 " to "b/n".
struct StatRow {
    std::string shownDate, company, product;
    std::array<int64_t, 8> counts{};
    std::string group() const { return company + "|" + product; }
};

// Sheets of a document of `pages` pages: the count rounded up to even, halved.
int64_t sheetsOf(int64_t pages);
// Adds one document of `pages` pages to the counts.
void countDocument(FolderCounts& c, int64_t pages, bool colour);
// The product label of a folder path by its marker ("\AR\", "\PT\", "\RS\", "\PE\", letter case
// ignored, the first of that order found); "" for none.
std::string productOf(std::string_view folderPath);
// The period key "yyyymmdd_hhmmss" of a month folder of year/month (see above); nullopt when it
// cannot be read.
std::optional<std::string> periodKey(std::string_view folderPath, int year, int month);

// The 13 column headers of lvwSTA and lvwDAY.
extern const char* const kStatHeaders[13];
// The companies of cmbNOME, the complete report first.
extern const char* const kStatCompanies[10];

class MailingStatistics {
public:
    MailingStatistics(print::PrintContext& ctx, shell::MainWindowState& window);

    // --- the panel's state ---
    std::vector<std::string> cmbNOME; // the company list
    size_t cmbNOMEIndex = 0;          // the chosen entry
    platform::DateTime mtvDEL;        // the month view's value
    std::string dtpDEL;               // the chosen month, "MM-yyyy"
    bool picSTATVisible = false;
    // PDF files of the last run whose pages could not be counted (each counted as 0 pages).
    int unreadable = 0;

    // Start-up: the company list, its first entry chosen, the month before today.
    void initSTAT();
    // Menu "&Mostra statistiche..." and toolbar button "Report": automatic mode off (its state
    // remembered), the three bars at 0, the panel shown.
    void statPARAMS();
    // A change of the month view.
    void statMESE(const platform::DateTime& day);
    // cmbNOME's text chosen by its entry text (letter case ignored); false when it has none.
    bool chooseCompany(std::string_view entry);
    // "&Calcola": the run for the chosen company and month, then the panel closes.
    void cmdStatDO_Click();
    // "C&hiudi".
    void cmdStatCANCEL_Click();

    // The whole run on year and month: folders, counts, totals, the spreadsheet view.
    void statVEDI(int year, int month);

    std::function<void()> onChange;

private:
    void statCREATREE(const std::string& folder, int year, int month);
    void statCALCOLA(std::string_view code, const std::string& entry, int year, int month);
    void statTOTALI();
    void closePanel();
    void changed() const;

    print::PrintContext& ctx_;
    shell::MainWindowState& w_;
    std::vector<std::string> statDIR_;
    std::vector<StatRow> rows_; // lvwSTA's counted lines, in its order
    bool wasAuto_ = false;
};

} // namespace vorn::backoffice
