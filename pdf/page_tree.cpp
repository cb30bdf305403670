// The page tree's bookkeeping: positions, records, the open page's annotations and fields.
#include "pdf/detail/page_tree.h"

#include <utility>

namespace vorn::pdf {

namespace {

// Replaces every occurrence of a placeholder in an annotation list; true if there was one.
bool ResolvePlaceholder(std::string& list, const std::string& placeholder,
                        const std::string& references) {
    bool changed = false;
    for (std::size_t at = list.find(placeholder); at != std::string::npos;
         at = list.find(placeholder, at + references.size())) {
        list.replace(at, placeholder.size(), references);
        changed = true;
    }
    return changed;
}

// Removes the placeholders left in an annotation list ("##name## "), so that it holds object
// references only.
void StripPlaceholders(std::string& list) {
    for (std::size_t at = list.find("##"); at != std::string::npos; at = list.find("##", at)) {
        std::size_t end = list.find("##", at + 2);
        end = end == std::string::npos ? list.size() : end + 2;
        if (end < list.size() && list[end] == ' ')
            ++end;
        list.erase(at, end - at);
    }
}

} // namespace

std::int32_t PageTree::Begin(std::int32_t position) {
    // A number beyond the end appends, so the page list never has gaps.
    ++count_;
    if (position == 0 || position > count_)
        position = count_;
    // Lists grow with the count.
    records_.resize(static_cast<std::size_t>(count_));
    order_.resize(static_cast<std::size_t>(count_), 0);
    // Inserting moves the later positions one place up.
    if (position < count_) {
        for (std::int32_t pos = count_; pos > position; --pos)
            order_[static_cast<std::size_t>(pos - 1)] = order_[static_cast<std::size_t>(pos - 2)];
        order_[static_cast<std::size_t>(position - 1)] = 0;
    }
    current_ = position;
    annotations_.clear();
    open_ = true;
    transition_ = defaultTransition_;
    duration_ = defaultDuration_;
    fields_.clear();
    return position;
}

void PageTree::File(std::int32_t objectNumber, std::string body) {
    PageRecord& rec = records_[static_cast<std::size_t>(count_ - 1)];
    rec.objectNumber = objectNumber;
    order_[static_cast<std::size_t>(current_ - 1)] = count_;
    rec.body = std::move(body);
    rec.annotations = annotations_;
    rec.placeholder = annotations_.find("##") != std::string::npos;
}

void PageTree::Reopen(std::int32_t position) {
    current_ = position;
    open_ = true;
    reopened_ = true;
    annotations_.clear();
}

std::int32_t PageTree::CloseReopened() {
    open_ = false;
    reopened_ = false;
    const std::size_t pos = static_cast<std::size_t>(current_ - 1);
    if (current_ < 1 || pos >= order_.size())
        return 0;
    const std::int32_t index = order_[pos];
    if (index < 1 || static_cast<std::size_t>(index) > records_.size())
        return 0;
    return index;
}

void PageTree::AddToRecord(std::int32_t index, std::int32_t contentObject) {
    PageRecord& rec = records_[static_cast<std::size_t>(index - 1)];
    rec.annotations += annotations_;
    if (annotations_.find("##") != std::string::npos)
        rec.placeholder = true;
    rec.extraContents += std::to_string(contentObject) + " 0 R ";
    annotations_.clear();
}

bool PageTree::Swap(std::int32_t first, std::int32_t second) {
    if (first < 1 || second < 1 || first > count_ || second > count_ || first == second)
        return false;
    // An open page has no entry yet (or, reopened, is closed at its position): its position
    // follows the swap, so that closing it fills the entry where it now stands.
    std::swap(order_[static_cast<std::size_t>(first - 1)],
              order_[static_cast<std::size_t>(second - 1)]);
    if (open_)
        current_ = SwappedPosition(current_, first, second);
    return true;
}

std::int32_t PageTree::ObjectAt(std::int32_t position) const {
    if (position < 1 || position > count_)
        return 0;
    const std::int32_t index = order_[static_cast<std::size_t>(position - 1)];
    if (index < 1 || index > static_cast<std::int32_t>(records_.size()))
        return 0;
    return records_[static_cast<std::size_t>(index - 1)].objectNumber;
}

void PageTree::ResolvePlaceholders(const std::string& placeholder, const std::string& references) {
    // Every placeholder of a page, not only its first.
    for (PageRecord& page : records_) {
        if (!page.placeholder)
            continue;
        if (ResolvePlaceholder(page.annotations, placeholder, references))
            page.placeholder = page.annotations.find("##") != std::string::npos;
    }
    ResolvePlaceholder(annotations_, placeholder, references);
}

void PageTree::DropPlaceholders() {
    for (PageRecord& page : records_) {
        if (!page.placeholder)
            continue;
        StripPlaceholders(page.annotations);
        page.placeholder = false;
    }
}

std::vector<FieldRecord*> PageTree::FieldsNamed(const std::string& name) {
    std::vector<FieldRecord*> found;
    const std::string childPrefix = name + ".";
    for (auto it = fields_.rbegin(); it != fields_.rend(); ++it)
        if (it->name == name || it->name.compare(0, childPrefix.size(), childPrefix) == 0)
            found.push_back(&*it);
    return found;
}

void PageTree::AddLabelRange(PageLabelRange range) {
    range.index = open_ ? current_ - 1 : current_;
    labelRanges_.push_back(std::move(range));
}

void PageTree::SetTransition(const std::string& transition, float duration) {
    if (open_) {
        transition_ = transition;
        duration_ = duration;
    } else {
        defaultTransition_ = transition;
        defaultDuration_ = duration;
    }
}

} // namespace vorn::pdf
