// The list views and list boxes of the main window serve the routines as in-memory tables.
// ListTable is that table without a window: rows of texts (cell 0 is the item's text, cells
// 1.. its sub-items), each row with a key, a tag, a tool tip, a number (a list box's item
// data) and a check mark; the list's own tag, tool tip and back colour; column headers with
// widths; a selected row; a text sort that keeps the order of equal rows. The Qt window shows
// a table through a model adapter that listens to its changes.
//
// Rows count from 0 here (a list view's ListItems count from 1): row(0) is the first row.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform {

struct ListRow {
    std::vector<std::string> cells;
    std::string key;
    std::string tag;
    std::string toolTip;
    int64_t itemData = 0;
    bool checked = false;

    const std::string& text() const;
    // "" beyond the last cell.
    const std::string& cell(size_t column) const;
};

struct ListColumn {
    std::string header;
    int width = 1440; // twips; a column of 1 twip or less is hidden
};

// Told about every change, so a view can follow the table.
class ListObserver {
public:
    virtual ~ListObserver() = default;
    virtual void rowsInserted(size_t first, size_t count) = 0;
    virtual void rowsRemoved(size_t first, size_t count) = 0;
    virtual void rowChanged(size_t row) = 0;
    virtual void selectionChanged(std::optional<size_t> row) = 0;
    // Anything else: the whole table may differ (sort, clear, columns, properties).
    virtual void reset() = 0;
};

class DuplicateKey : public std::invalid_argument {
public:
    explicit DuplicateKey(const std::string& key)
        : std::invalid_argument("key is not unique in the list: " + key) {}
};

enum class SortOrder { Ascending, Descending };

class ListTable {
public:
    explicit ListTable(std::string name = "") : name_(std::move(name)) {}
    ListTable(const ListTable&) = delete;
    ListTable& operator=(const ListTable&) = delete;

    const std::string& name() const { return name_; }

    // --- rows ---
    size_t count() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const ListRow& row(size_t i) const { return rows_.at(i); }
    const std::deque<ListRow>& rows() const { return rows_; }
    const std::string& cell(size_t row, size_t column) const { return rows_.at(row).cell(column); }

    // Appends a row (or, with `sorted` set, inserts it at its place in text order after its
    // equals, as a sorted list box does); answers its index. A non-empty key that another row
    // carries throws DuplicateKey.
    size_t add(std::string text);
    size_t add(std::vector<std::string> cells, std::string key = "");
    size_t add(std::initializer_list<std::string> cells, std::string key = "") {
        return add(std::vector<std::string>(cells), std::move(key));
    }
    size_t add(ListRow row);
    size_t insert(size_t index, ListRow row);
    void remove(size_t index);
    void clear(); // every row; columns and the list's own properties stay

    void setCell(size_t row, size_t column, std::string text);
    void setKey(size_t row, std::string key);
    void setTag(size_t row, std::string tag);
    void setToolTip(size_t row, std::string toolTip);
    void setItemData(size_t row, int64_t data);
    void setChecked(size_t row, bool checked);

    std::optional<size_t> findKey(std::string_view key) const;
    // The first row at or after `from` whose cell equals the text (letter case ignored),
    // or, with `partial`, begins with it.
    std::optional<size_t> findText(std::string_view text, size_t column = 0, size_t from = 0,
                                   bool partial = false) const;

    // --- selection ---
    std::optional<size_t> selected() const { return selected_; }
    void select(std::optional<size_t> row);
    void selectLast();

    // --- columns ---
    const std::vector<ListColumn>& columns() const { return columns_; }
    void setColumns(const std::vector<std::string>& headers, int width = 1440);
    size_t addColumn(std::string header, int width = 1440);
    void setColumnWidth(size_t column, int width);
    void clearColumns();

    // --- sorting ---
    // Sorts on the texts of one column with the text order of the VB runtime's text comparisons
    // (letter case ignored, accented letters beside their base); equal rows keep their order.
    // Answers the order given: row k is the one that stood at place answer[k].
    std::vector<size_t> sort(size_t column, SortOrder order = SortOrder::Ascending);
    // A list box's Sorted property: added rows go to their place in text order.
    void setSortedInsert(bool on) { sortedInsert_ = on; }
    // The list view's sort settings as last used (a header click flips the order).
    size_t sortKey() const { return sortKey_; }
    SortOrder sortOrder() const { return sortOrder_; }

    // --- the list's own properties ---
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(std::string toolTip);
    // A colour in the VB runtime's form: &H00BBGGRR (red is 255).
    uint32_t backColor() const { return backColor_; }
    void setBackColor(uint32_t bgr);
    bool visible() const { return visible_; }
    void setVisible(bool v);

    void setObserver(ListObserver* observer) { observer_ = observer; }

    static constexpr uint32_t kWindowBackground = 0xFFFFFF;

private:
    void checkKey(const std::string& key, std::optional<size_t> except) const;
    void changed(size_t row);
    void resetAll();

    std::string name_;
    // A deque: the logs and progress lists drop their oldest row for every new one, and long
    // lists grow without being moved whole.
    std::deque<ListRow> rows_;
    std::vector<ListColumn> columns_;
    std::optional<size_t> selected_;
    std::string tag_;
    std::string toolTip_;
    uint32_t backColor_ = kWindowBackground;
    bool visible_ = false;
    bool sortedInsert_ = false;
    size_t sortKey_ = 0;
    SortOrder sortOrder_ = SortOrder::Ascending;
    ListObserver* observer_ = nullptr;
};

} // namespace vorn::platform
