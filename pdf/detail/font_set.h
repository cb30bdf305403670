// The fonts of the document and the font resources text of the shared resources.
#pragma once

#include <string>
#include <vector>

#include "pdf/font_record.h"

namespace vorn::pdf {

class FontSet {
public:
    std::vector<FontRecord>& records() { return records_; }
    const std::vector<FontRecord>& records() const { return records_; }
    // After "/Font <<" CR.
    std::string& resources() { return resources_; }
    const std::string& resources() const { return resources_; }

    // A new document's state.
    void Reset() { *this = FontSet{}; }

private:
    std::vector<FontRecord> records_;
    std::string resources_;
};

} // namespace vorn::pdf
