// The font records: look-up by key and name, and the newest one's withdrawal.
#include "pdf/detail/font_set.h"

#include <algorithm>
#include <utility>

namespace vorn::pdf {

// Gives the position counted from 1, so that 0 is free to mean "not found". The charset is
// compared besides the key because "SYMBOL" is the same key in two charsets.
std::int32_t FontSet::Find(const std::string& key, std::int32_t charset) const {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const FontRecord& r = records_[i];
        if (r.key.size() == key.size() && r.key == key && r.charset == charset)
            return static_cast<std::int32_t>(i + 1);
    }
    return 0;
}

bool FontSet::NameTaken(const std::string& name) const {
    return std::any_of(records_.begin(), records_.end(),
                       [&](const FontRecord& o) { return o.name == name; });
}

std::int32_t FontSet::Add(FontRecord record) {
    records_.push_back(std::move(record));
    return static_cast<std::int32_t>(records_.size());
}

// Undoes the latest Add. The list must not be empty, and resourcesBefore must be the resource text
// as it stood before that font's entry was appended.
void FontSet::WithdrawNewest(std::string resourcesBefore) {
    records_.pop_back();
    resources_ = std::move(resourcesBefore);
}

} // namespace vorn::pdf
