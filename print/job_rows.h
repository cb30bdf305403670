// The rows a job hands its print products: a postcard, a listing line and a box label, each a
// value with named fields. The window shows them in its tables (lvwCAR8/9, lvwREP8/9, lvwDATA):
// `cells()` gives a row's cells there, and `fromCells` reads the cells back for a journal that
// an earlier build wrote in that form.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vorn::platform {
class ListTable;
}

namespace vorn::print {

// A postcard: its running number, the recipient and sender blocks (lines split at "§"), the
// box, service, approval and firm texts, the tracking code, the DataMatrix content, the job
// date and the document's reference.
struct CardRow {
    std::string position, recipient, boxText, serviceText, approval, trackCode, dataMatrix,
        trackText, firmText, jobDate, sender, reference;
    std::vector<std::string> cells() const; // the twelve columns in this order
    static CardRow fromCells(const std::vector<std::string>& cells);
    bool operator==(const CardRow&) const = default;
};

// A listing line: the name block and the address block hold their lines split at "§"; capTown
// is "CAP TOWN PROVINCE". The table writes the box text, code and address as texts (a leading
// "'").
struct ListingRow {
    std::string position, boxText, trackCode, title, nameBlock, addressBlock, capTown, extraLine;
    std::vector<std::string> cells() const;
    static ListingRow fromCells(const std::vector<std::string>& cells);
    bool operator==(const ListingRow&) const = default;
};

// A weight bracket of a box label: its caption and its piece counts for the zones AM, CP, EU.
// An empty caption prints the bracket as "-".
struct LabelBracket {
    std::string caption;
    std::array<std::string, 3> zones;
    bool operator==(const LabelBracket&) const = default;
};

// A box label: the job's document count + 1 ("05"), the product caption, the CMP, the sender and
// SAP code, the shipping date (a date, or empty for the job's date), seven brackets, the total,
// the CAP range ("da CAP x§a CAP y"), the basin and destination, the first and last tracking
// code and the box number. Texts split at "§" print on two or three lines.
struct BoxLabelRow {
    std::string number, product, cmp, sender, sap, shippingDate;
    std::array<LabelBracket, 7> brackets;
    std::string total, capRange, basin, destination, firstCode, lastCode, boxNumber;
    std::vector<std::string> cells() const; // lvwDATA's 51 columns
    static BoxLabelRow fromCells(const std::vector<std::string>& cells);
    bool operator==(const BoxLabelRow&) const = default;
};

// The box labels of a job: the customer text each label prints as its sender, the job's
// approval codes (008 then 009) and the rows.
struct BoxLabels {
    std::string customerText, approvalCodes;
    std::vector<BoxLabelRow> rows;
    bool operator==(const BoxLabels&) const = default;
};

// The texts a batch's postcard and listing tables carry: the customer text (their tag) and the
// batch's approval code (their tool tip).
struct BatchTexts {
    std::string customer, approval;
    bool operator==(const BatchTexts&) const = default;
};

// The window's tables filled from the rows: the rows' cells, and the texts as tag and tool tip.
void showRows(platform::ListTable& table, const std::vector<CardRow>& rows);
void showRows(platform::ListTable& table, const std::vector<ListingRow>& rows);
void showRows(platform::ListTable& table, const BoxLabels& labels);
void showTexts(platform::ListTable& table, const BatchTexts& texts);

} // namespace vorn::print
