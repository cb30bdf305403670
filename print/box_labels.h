// Box labels: the sheets that travel with the boxes of a job to the post office.
//
// etichettaINIZIALIZZA weighs every document of a job list, counts the pieces per weight
// bracket and destination zone and makes one or two box-label rows (the window shows them in
// lvwDATA): the first row for the pieces up to 50 g, the second for those over 50 g, while the
// CAP range and the first and last tracking code of each row come from the split at 20 g
// (working tables lvwDA8 and lvwDA9). pdfSTAMPA_ETICHETTA prints the rows, three labels to an
// A4 page over the label-form picture, each page followed by a blank page.
#pragma once

#include "platform/datetime.h"
#include "platform/list_table.h"
#include "print/job_rows.h"
#include "shell/settings.h"

#include <optional>
#include <string>

namespace vorn::shell {
class Services;
class ProgressBar;
class WaitingStore;
} // namespace vorn::shell

namespace vorn::print {

// Weight of a piece of `pages` pages in grams: 5 x (1 + pages / 2 + pages mod 2), the half
// going to the even neighbour (3 pages weigh 18 g).
int pieceWeight(int pages);

// The weight bracket of a weight, 1..7 ("fino a 20g" .. "> 1000 <= 2000g"); 0 above 2000 g.
int weightBracket(int grams);
// The caption of bracket 1..7.
std::string bracketCaption(int bracket);

// The per-product values of a label row; nothing found leaves caption, CMP and SAP empty and
// the sender at the customer text.
struct LabelProduct {
    std::string caption, cmp, sender, sap;
};
LabelProduct labelProduct(const std::string& productCode, const std::string& customerText,
                          const std::string& partnerSAP, const shell::PrintSettings& settings);

struct LabelTableArgs {
    platform::ListTable& list;  // the job's document list (sorted by "CAP|BAC" afterwards)
    shell::WaitingStore& store; // the waiting documents the list shows
    std::string productCode{};  // selects the label values; "NO" only clears the rows
    // The labels made: their rows replaced, their texts the list's customer text and approval
    // codes in the store (but for "NO", which keeps the texts).
    BoxLabels& labels;
    platform::ListTable& da8; // working tables lvwDA8 (up to 20 g) and lvwDA9
    platform::ListTable& da9;
    std::string firm{};       // not used
    std::string partnerSAP{}; // contract code of the partner's utility customers (Z1 .. ZB)
    const shell::PrintSettings& settings;
};

// The job texts that the label table publishes for the job builder.
struct LabelJobTexts {
    std::string jobAZIENDA{}; // the list's customer text
    std::string omo008{};     // first 9 characters of the list's approval codes
    std::string omo009{};     // its last 9 when it is longer than 9, else empty
};

LabelJobTexts etichettaINIZIALIZZA(const LabelTableArgs& a);

struct LabelSheetArgs {
    const BoxLabels& labels; // each row one label; the customer text prints as its sender
    shell::ProgressBar* progress = nullptr;
    std::string outputFile{}; // its last four characters become ".pdf"
    bool show = false;        // open the file when it is written
    std::optional<platform::DateTime> jobDate{};
    std::string formPicture{}; // peRC + etiMODULO
    bool compress = true;      // pdfCOMPRIMI
};

// Writes the label sheets. Engine and file-system errors reach the caller.
void pdfSTAMPA_ETICHETTA(shell::Services& svc, const LabelSheetArgs& a);

} // namespace vorn::print
