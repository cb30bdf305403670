// The pages of the document: their records in creation order and their order in the file,
// the open page (number, annotations, form fields, transition) and the page labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::pdf {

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
    // By creation order, [0] = first page begun.
    std::vector<PageRecord>& records() { return records_; }
    const std::vector<PageRecord>& records() const { return records_; }
    // [position - 1] = 1-based index into records().
    std::vector<std::int32_t>& order() { return order_; }
    const std::vector<std::int32_t>& order() const { return order_; }
    std::int32_t& count() { return count_; }
    std::int32_t count() const { return count_; }
    // Position of the open (or last) page.
    std::int32_t& current() { return current_; }
    std::int32_t current() const { return current_; }
    bool& open() { return open_; }
    bool open() const { return open_; }
    // The open page was reopened by BeginOnPage.
    bool& reopened() { return reopened_; }
    bool reopened() const { return reopened_; }
    // "n 0 R " of the open page's annotations.
    std::string& annotations() { return annotations_; }
    const std::string& annotations() const { return annotations_; }
    // Form fields of the open page.
    std::vector<FieldRecord>& fields() { return fields_; }
    const std::vector<FieldRecord>& fields() const { return fields_; }
    // Inside of /PageLabels /Nums.
    std::string& labels() { return labels_; }
    const std::string& labels() const { return labels_; }
    // The ranges of SetLabel, written after labels() in call order.
    std::vector<PageLabelRange>& labelRanges() { return labelRanges_; }
    const std::vector<PageLabelRange>& labelRanges() const { return labelRanges_; }
    // Inside of the open page's /Trans.
    std::string& transition() { return transition_; }
    const std::string& transition() const { return transition_; }
    float& duration() { return duration_; }
    float duration() const { return duration_; }
    std::string& defaultTransition() { return defaultTransition_; }
    const std::string& defaultTransition() const { return defaultTransition_; }
    float& defaultDuration() { return defaultDuration_; }
    float defaultDuration() const { return defaultDuration_; }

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
