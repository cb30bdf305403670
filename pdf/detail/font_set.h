// The fonts of the document and the font resources text of the shared resources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/font_record.h"

namespace vorn::pdf {

class FontSet {
public:
    // The 1-based index of the font with this upper-case key and charset; 0 for none.
    std::int32_t Find(const std::string& key, std::int32_t charset) const;
    // Whether a font has this resource name already.
    bool NameTaken(const std::string& name) const;
    // A font, the newest; answers its 1-based index.
    std::int32_t Add(FontRecord record);
    // The newest font is withdrawn (its object was not written) and the resources text is put
    // back to `resourcesBefore`, what it held before the font was added.
    void WithdrawNewest(std::string resourcesBefore);
    // The entry "/name n 0 R " of a font object written.
    void AddResource(const std::string& entry) { resources_ += entry; }

    const std::vector<FontRecord>& records() const { return records_; }
    const FontRecord& newest() const { return records_.back(); }
    // After "/Font <<" CR.
    const std::string& resources() const { return resources_; }

    // A new document's state.
    void Reset() { *this = FontSet{}; }

private:
    std::vector<FontRecord> records_;
    std::string resources_;
};

} // namespace vorn::pdf
