// The images and the form objects of the document, and the XObject resources text that
// names them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/image_record.h"

namespace vorn::pdf {

// A reusable form object (extended BeginObject/EndObject).
struct FormObjectRecord {
    std::string alias;          // resource name after the prefix
    std::string annotations;    // "n 0 R " per annotation, or "##name##" while undefined
    std::int32_t placement = 0; // 1 first page, 2 even, 4 odd, 8 never on page 1, 16 foreground
};

class ImageSet {
public:
    std::vector<ImageRecord>& records() { return records_; }
    const std::vector<ImageRecord>& records() const { return records_; }
    std::vector<FormObjectRecord>& forms() { return forms_; }
    const std::vector<FormObjectRecord>& forms() const { return forms_; }
    // After "/XObject <<" CR.
    std::string& resources() { return resources_; }
    const std::string& resources() const { return resources_; }

    // A new document's state.
    void Reset() { *this = ImageSet{}; }

private:
    std::vector<ImageRecord> records_;
    std::vector<FormObjectRecord> forms_;
    std::string resources_;
};

} // namespace vorn::pdf
