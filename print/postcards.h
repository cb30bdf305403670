// Return-receipt postcards: three cards to an A4 sheet over the picture of the card fronts,
// each sheet followed by its back page. The cards of a batch are spread over the sheets in
// cut-and-stack order: with o = ceil(n / 3) sheets, sheet i holds rows i, i + o and i + 2o, so
// the printed stack cut into three piles and laid pile after pile gives the running order.
#pragma once

#include "print/job_rows.h"
#include "shell/settings.h"

#include <string>
#include <vector>

namespace vorn::shell {
class Services;
class ProgressBar;
} // namespace vorn::shell

namespace vorn::print {

class BarcodePictures;

struct PostcardArgs {
    const std::vector<CardRow>& cards;   // the cards of one batch, in the job's order
    const shell::PostcardLayout& layout; // settings().cartoline.market or .smart
    shell::ProgressBar* progress = nullptr;
    std::string outputFile{};  // path text
    bool show = false;         // open the file when it is written
    std::string productCode{}; // SMART cards: "V2" prints each card's reference on the back
    bool compress = true;      // pdfCOMPRIMI
};

// The MARKET cards ([CartolineMarket]) and the SMART cards ([CartolineSmart]). The barcode
// pictures are saved in memory under the scratch folder's "dm"/"bc" + slot + sheet "00000" +
// "_temp.bmp" and dropped once their sheet is drawn. Engine and file-system errors reach the
// caller as PrintError.
void pdfSTAMPA_CARTOLINA(shell::Services& svc, BarcodePictures& pictures, const PostcardArgs& a);
void pdfSTAMPA_CARTOLINA_SM(shell::Services& svc, BarcodePictures& pictures, const PostcardArgs& a);

// The lines of a recipient or return-address block: ", " and then "," become a blank, letters
// go to upper case, the text is split at "§" and parts that are empty after trimming dropped.
std::vector<std::string> cardLines(const std::string& block);

} // namespace vorn::print
