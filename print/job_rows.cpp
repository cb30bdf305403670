/*
 * Converts postcard, listing and box label rows to flat lists of table cells and back, and fills
 * the window's tables from them. A cell is known only by its column number, so cells() and
 * fromCells() of a row must agree on the order; the box label keeps both in step by running them
 * through one column map, eachLabelField.
 */
#include "print/job_rows.h"

#include "platform/list_table.h"

namespace vorn::print {

namespace {

// The label fields fill columns 0 to 40; columns 41 to 50 are left as empty strings.
constexpr size_t kLabelColumns = 51;
constexpr size_t kFirstBracket = 6; // then caption, AM, CP, EU per bracket

// A list shorter than the row gives empty fields for the absent columns instead of a read past its
// end.
std::string at(const std::vector<std::string>& cells, size_t i) {
    return i < cells.size() ? cells[i] : std::string();
}

// A text cell of the listing table without its mark.
std::string unmarked(const std::vector<std::string>& cells, size_t i) {
    std::string s = at(cells, i);
    // Just one apostrophe is removed, so a text that itself begins with one survives the round
    // trip, and a cell without the mark is read as it stands.
    return !s.empty() && s.front() == '\'' ? s.substr(1) : s;
}

} // namespace

std::vector<std::string> CardRow::cells() const {
    return {position,   recipient, boxText,  serviceText, approval, trackCode,
            dataMatrix, trackText, firmText, jobDate,     sender,   reference};
}

// The values go to the members in their order of declaration. All twelve are strings, so the
// compiler would not notice two that were swapped.
CardRow CardRow::fromCells(const std::vector<std::string>& c) {
    return {at(c, 0), at(c, 1), at(c, 2), at(c, 3), at(c, 4),  at(c, 5),
            at(c, 6), at(c, 7), at(c, 8), at(c, 9), at(c, 10), at(c, 11)};
}

// The mark is added to an empty text too: an empty box text becomes a lone "'", which unmarked
// turns back into "".
std::vector<std::string> ListingRow::cells() const {
    return {position,  "'" + boxText,      "'" + trackCode, title,
            nameBlock, "'" + addressBlock, capTown,         extraLine};
}

ListingRow ListingRow::fromCells(const std::vector<std::string>& c) {
    return {at(c, 0), unmarked(c, 1), unmarked(c, 2), at(c, 3),
            at(c, 4), unmarked(c, 5), at(c, 6),       at(c, 7)};
}

namespace {

// Each field of a box label with its column in lvwDATA, for the cells and their reading alike.
template <class Row, class F> void eachLabelField(Row& r, const F& f) {
    // Row is const when called from cells() and mutable when called from fromCells(), so the same
    // pointers serve for reading and for writing.
    for (auto [column, field] : {std::pair{0, &r.number},
                                 {1, &r.product},
                                 {2, &r.cmp},
                                 {3, &r.sender},
                                 {4, &r.sap},
                                 {5, &r.shippingDate}})
        f(static_cast<size_t>(column), *field);
    for (size_t b = 0; b < r.brackets.size(); ++b) {
        // Each bracket takes four columns: bracket 0 has its caption in 6 and its zones in 7 to 9,
        // bracket 6 has 30 and 31 to 33. The fixed columns after the loop therefore start at 34,
        // and another bracket would run into them.
        const size_t column = kFirstBracket + 4 * b;
        f(column, r.brackets[b].caption);
        for (size_t z = 0; z < 3; ++z)
            f(column + 1 + z, r.brackets[b].zones[z]);
    }
    for (auto [column, field] : {std::pair{34, &r.total},
                                 {35, &r.capRange},
                                 {36, &r.basin},
                                 {37, &r.destination},
                                 {38, &r.firstCode},
                                 {39, &r.lastCode},
                                 {40, &r.boxNumber}})
        f(static_cast<size_t>(column), *field);
}

} // namespace

std::vector<std::string> BoxLabelRow::cells() const {
    // The list gets its full size first because the lambda assigns by index and does not append.
    std::vector<std::string> c(kLabelColumns);
    eachLabelField(*this, [&c](size_t column, const std::string& field) { c[column] = field; });
    return c;
}

BoxLabelRow BoxLabelRow::fromCells(const std::vector<std::string>& c) {
    BoxLabelRow r;
    eachLabelField(r, [&c](size_t column, std::string& field) { field = at(c, column); });
    return r;
}

namespace {

// The table is emptied first, so filling it again replaces the old rows, and an empty list leaves
// no rows.
template <class Row> void fill(platform::ListTable& table, const std::vector<Row>& rows) {
    table.clear();
    for (const Row& r : rows)
        table.add(r.cells());
}

} // namespace

void showRows(platform::ListTable& table, const std::vector<CardRow>& rows) { fill(table, rows); }

void showRows(platform::ListTable& table, const std::vector<ListingRow>& rows) {
    fill(table, rows);
}

// Labels bring their texts along with their rows; the tag and tool tip of the postcard and listing
// tables are set separately through showTexts.
void showRows(platform::ListTable& table, const BoxLabels& labels) {
    fill(table, labels.rows);
    table.setTag(labels.customerText);
    table.setToolTip(labels.approvalCodes);
}

void showTexts(platform::ListTable& table, const BatchTexts& texts) {
    table.setTag(texts.customer);
    table.setToolTip(texts.approval);
}

} // namespace vorn::print
