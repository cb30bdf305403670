// The pages of the document: their records in creation order and their order in the file,
// the open page (number, annotations, form fields, transition) and the page labels.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::pdf {

// A page position after the pages at positions a and b were exchanged.
inline std::int32_t SwappedPosition(std::int32_t position, std::int32_t a, std::int32_t b) {
    if (position == a)
        return b;
    if (position == b)
        return a;
    return position;
}

// A widget field recorded on the open page (filled by the extended DrawField).
struct FieldRecord {
    std::string name;
    std::string tooltip;
    std::string defaultAppearance;
    std::string appearanceParts;   // the inside of /MK
    std::string caption;           // check style character of check boxes, radio and push buttons
    std::string value;             // list and combo boxes: the options separated by "|"
    std::int32_t defaultIndex = 0; // 1-based default option, 0 = none
    std::string additionalActions;
    bool calculate = false;
    std::string action;
    std::int32_t type = 0;  // 0 text, 1 check box, 2 list, 3 combo, 4 radio, 5 push button
    std::string dictionary; // begins "<< /Type /Annot /Subtype /Widget "
};

struct PageRecord {
    std::int32_t objectNumber = 0; // its first content stream is the next number
    std::string body;              // page dictionary body, "/Parent" .. ">>"
    bool placeholder = false;      // annotation list still holds "##name##"
    std::string extraContents;     // "n 0 R " of content streams added later
    std::string annotations;       // "n 0 R " of each annotation and widget
};

// One page-label range (SetLabel). The prefix is kept as given and formatted when the catalog
// is written, so that under protection it is encrypted with the catalog's own key.
struct PageLabelRange {
    std::int32_t index = 0;       // 0-based index of the range's first page
    std::string style;            // " /S /D" ...
    std::string prefix;           // empty: no /P
    std::int32_t firstValue = -1; // -1: no /St
};

class PageTree {
public:
    // BeginPage: a page at 1-based position `position` (0 or beyond the end appends), open and
    // empty, with the default transition; the later positions move one place up. Answers the
    // position.
    std::int32_t Begin(std::int32_t position);
    // EndPage: the page is closed (its record is filed by File).
    void Close() { open_ = false; }
    // The closed page's record, the newest one, filled and put at the page's position; it takes
    // the page's annotations.
    void File(std::int32_t objectNumber, std::string body);
    // BeginOnPage: the page at `position` is open again, its annotations empty.
    void Reopen(std::int32_t position);
    // EndOnPage: the reopened page is closed; answers the 1-based index of its record, 0 when
    // its position holds none.
    std::int32_t CloseReopened();
    // The record at `index` (CloseReopened's answer) gains the content stream `contentObject`
    // and the page's annotations, which are emptied.
    void AddToRecord(std::int32_t index, std::int32_t contentObject);
    // SwapPages: exchanges two distinct positions of the document (an open page follows its
    // position); false, and nothing changes, for any other pair.
    bool Swap(std::int32_t first, std::int32_t second);
    // The file position of a 1-based position's page object; 0 for none.
    std::int32_t ObjectAt(std::int32_t position) const;

    // "n 0 R " of an annotation (or "##name## " of a form object not yet defined) on the open
    // page.
    void AddAnnotation(const std::string& reference) { annotations_ += reference; }
    // The references of a form object defined now replace its placeholder on every page and
    // on the open one.
    void ResolvePlaceholders(const std::string& placeholder, const std::string& references);
    // The placeholders nobody resolved are dropped from the records.
    void DropPlaceholders();

    // A form field of the open page (DrawField).
    void AddField(FieldRecord field) { fields_.push_back(std::move(field)); }
    // The open page's fields named `name` or its children ("name.x"), newest first.
    std::vector<FieldRecord*> FieldsNamed(const std::string& name);
    // The fields are written (their widgets are on the page).
    void ClearFields() { fields_.clear(); }

    // SetLabel: a range starting at the open page, else at the next one.
    void AddLabelRange(PageLabelRange range);
    // Entries put before the ranges inside /PageLabels /Nums.
    void SetLabels(const std::string& entries) { labels_ = entries; }
    // SetPageTransition: the open page's transition, else the one of the pages begun from now.
    void SetTransition(const std::string& transition, float duration);

    // By creation order, [0] = first page begun.
    const std::vector<PageRecord>& records() const { return records_; }
    // [position - 1] = 1-based index into records().
    const std::vector<std::int32_t>& order() const { return order_; }
    std::int32_t count() const { return count_; }
    // Position of the open (or last) page.
    std::int32_t current() const { return current_; }
    bool open() const { return open_; }
    // The open page was reopened by BeginOnPage.
    bool reopened() const { return reopened_; }
    // "n 0 R " of the open page's annotations.
    const std::string& annotations() const { return annotations_; }
    // Form fields of the open page.
    const std::vector<FieldRecord>& fields() const { return fields_; }
    // Inside of /PageLabels /Nums.
    const std::string& labels() const { return labels_; }
    // The ranges of SetLabel, written after labels() in call order.
    const std::vector<PageLabelRange>& labelRanges() const { return labelRanges_; }
    // Inside of the open page's /Trans.
    const std::string& transition() const { return transition_; }
    float duration() const { return duration_; }

    // A new document's state.
    void Reset() { *this = PageTree{}; }

private:
    std::vector<PageRecord> records_;
    std::vector<std::int32_t> order_;
    std::int32_t count_ = 0;
    std::int32_t current_ = 0;
    bool open_ = false;
    bool reopened_ = false;
    std::string annotations_;
    std::vector<FieldRecord> fields_;
    std::string labels_;
    std::vector<PageLabelRange> labelRanges_;
    std::string transition_;
    float duration_ = 0;
    std::string defaultTransition_;
    float defaultDuration_ = 0;
};

} // namespace vorn::pdf
