/*
 * Keeps a list as rows of texts in memory and reports changes to an optional observer. The add
 * overloads end in insert(), the one place where a row enters the deque, so the key check and the
 * shift of the selection are done there. Rows are addressed by their current index, and the
 * selection is such an index too, so insert(), remove() and sort() adjust it to stay on the same
 * row. Notices go out after the state is updated, so an observer that reads the table back sees
 * the new rows.
 */
#include "platform/list_table.h"

#include "platform/vb_text.h"

#include <algorithm>
#include <numeric>

namespace vorn::platform {
namespace {
// cell() returns a reference, so a missing cell needs a string that outlives the call.
const std::string kEmpty;
}

const std::string& ListRow::text() const { return cell(0); }

const std::string& ListRow::cell(size_t column) const {
    return column < cells.size() ? cells[column] : kEmpty;
}

// Empty keys are exempt, so many rows may go without one. The scan is linear; except names the row
// being rekeyed, so that its own present key does not count as a duplicate.
void ListTable::checkKey(const std::string& key, std::optional<size_t> except) const {
    if (key.empty())
        return;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (i != except && rows_[i].key == key)
            throw DuplicateKey(key);
}

size_t ListTable::add(std::string text) {
    ListRow r;
    r.cells.push_back(std::move(text));
    return add(std::move(r));
}

size_t ListTable::add(std::vector<std::string> cells, std::string key) {
    ListRow r;
    r.cells = std::move(cells);
    r.key = std::move(key);
    return add(std::move(r));
}

size_t ListTable::add(ListRow row) {
    size_t at = rows_.size();
    if (sortedInsert_) {
        const std::string& t = row.text();
        // The search needs the rows to be in text order already. Among b, c, c a new c gets index
        // 3, after its equals.
        at = static_cast<size_t>(std::upper_bound(rows_.begin(), rows_.end(), t,
                                                  [](const std::string& v, const ListRow& r) {
                                                      return vb::compareText(v, r.text()) < 0;
                                                  }) -
                                 rows_.begin());
    }
    return insert(at, std::move(row));
}

size_t ListTable::insert(size_t index, ListRow row) {
    if (index > rows_.size())
        throw std::out_of_range("list row index");
    // Checked before anything is changed: a duplicate key throws and leaves the table as it was.
    checkKey(row.key, std::nullopt);
    if (row.cells.empty())
        row.cells.emplace_back();
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
    // A selected row at or after index has moved one place on: with row 2 selected, an insert at 2
    // makes it 3. The observer hears of the insert, not of a selection change.
    if (selected_ && *selected_ >= index)
        ++*selected_;
    if (observer_)
        observer_->rowsInserted(index, 1);
    return index;
}

void ListTable::remove(size_t index) {
    if (index >= rows_.size())
        throw std::out_of_range("list row index");
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing the selected row leaves nothing selected; with row 5 selected, removing row 2 makes
    // it 4.
    if (selected_) {
        if (*selected_ == index)
            selected_.reset();
        else if (*selected_ > index)
            --*selected_;
    }
    if (observer_)
        observer_->rowsRemoved(index, 1);
}

void ListTable::clear() {
    rows_.clear();
    selected_.reset();
    resetAll();
}

void ListTable::changed(size_t row) {
    if (observer_)
        observer_->rowChanged(row);
}

void ListTable::resetAll() {
    if (observer_)
        observer_->reset();
}

void ListTable::setCell(size_t row, size_t column, std::string text) {
    ListRow& r = rows_.at(row);
    // Writing column 3 of a row with one cell first adds the empty cells 1 to 3.
    if (r.cells.size() <= column)
        r.cells.resize(column + 1);
    r.cells[column] = std::move(text);
    changed(row);
}

void ListTable::setKey(size_t row, std::string key) {
    // Called for its range check alone: at() throws before the key scan and the unchecked
    // rows_[row] below.
    rows_.at(row);
    checkKey(key, row);
    rows_[row].key = std::move(key);
    changed(row);
}

void ListTable::setTag(size_t row, std::string tag) {
    rows_.at(row).tag = std::move(tag);
    changed(row);
}

void ListTable::setToolTip(size_t row, std::string toolTip) {
    rows_.at(row).toolTip = std::move(toolTip);
    changed(row);
}

void ListTable::setItemData(size_t row, int64_t data) {
    rows_.at(row).itemData = data;
    changed(row);
}

void ListTable::setChecked(size_t row, bool checked) {
    rows_.at(row).checked = checked;
    changed(row);
}

std::optional<size_t> ListTable::findKey(std::string_view key) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == key)
            return i;
    return std::nullopt;
}

std::optional<size_t> ListTable::findText(std::string_view text, size_t column, size_t from,
                                          bool partial) const {
    // A row without this column counts as holding an empty text. A from past the end finds
    // nothing.
    for (size_t i = from; i < rows_.size(); ++i) {
        const std::string& c = rows_[i].cell(column);
        if (partial ? vb::startsWithNoCase(c, text) : vb::equalsNoCase(c, text))
            return i;
    }
    return std::nullopt;
}

void ListTable::select(std::optional<size_t> row) {
    if (row && *row >= rows_.size())
        throw std::out_of_range("list row index");
    selected_ = row;
    if (observer_)
        observer_->selectionChanged(selected_);
}

void ListTable::selectLast() {
    select(rows_.empty() ? std::nullopt : std::optional<size_t>(rows_.size() - 1));
}

void ListTable::setColumns(const std::vector<std::string>& headers, int width) {
    columns_.clear();
    for (const std::string& h : headers)
        columns_.push_back({h, width});
    resetAll();
}

size_t ListTable::addColumn(std::string header, int width) {
    columns_.push_back({std::move(header), width});
    resetAll();
    return columns_.size() - 1;
}

void ListTable::setColumnWidth(size_t column, int width) {
    columns_.at(column).width = width;
    resetAll();
}

void ListTable::clearColumns() {
    columns_.clear();
    resetAll();
}

std::vector<size_t> ListTable::sort(size_t column, SortOrder order) {
    sortKey_ = column;
    sortOrder_ = order;
    std::vector<size_t> idx(rows_.size());
    std::iota(idx.begin(), idx.end(), size_t{0});
    // Sorts row numbers, not rows: idx[k] becomes the present place of the row that belongs at k.
    // Descending tests c > 0 instead of reversing the result, so equal rows keep their order there
    // too.
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        const int c = vb::compareText(rows_[a].cell(column), rows_[b].cell(column));
        return order == SortOrder::Ascending ? c < 0 : c > 0;
    });
    // The rows are put in their sorted places where they stand (each cycle of the
    // permutation in turn), so a long list is not held twice while it is sorted.
    std::optional<size_t> newSelected;
    // Looks up the old selection while idx still refers to the old places; with idx 2, 0, 1 a
    // selection of 2 becomes 0.
    for (size_t k = 0; k < idx.size(); ++k)
        if (selected_ && idx[k] == *selected_)
            newSelected = k;
    std::vector<bool> placed(idx.size(), false);
    for (size_t start = 0; start < idx.size(); ++start) {
        if (placed[start])
            continue;
        // Position k takes the row at idx[k]; follow the cycle from `start`.
        ListRow first = std::move(rows_[start]);
        size_t k = start;
        // With idx 2, 0, 1 and rows A, B, C: A is held in first, place 0 takes C, place 2 takes B,
        // and place 1, whose source is the start, takes A, giving C, A, B. A row already in its
        // place skips the loop.
        while (idx[k] != start) {
            rows_[k] = std::move(rows_[idx[k]]);
            placed[k] = true;
            k = idx[k];
        }
        rows_[k] = std::move(first);
        placed[k] = true;
    }
    selected_ = newSelected;
    resetAll();
    return idx;
}

void ListTable::setTag(std::string tag) { tag_ = std::move(tag); }

void ListTable::setToolTip(std::string toolTip) {
    toolTip_ = std::move(toolTip);
    resetAll();
}

void ListTable::setBackColor(uint32_t bgr) {
    backColor_ = bgr;
    resetAll();
}

void ListTable::setVisible(bool v) {
    visible_ = v;
    resetAll();
}

} // namespace vorn::platform
