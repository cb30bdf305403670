// The images and the form objects of the document, and the XObject resources text that
// names them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pdf/image_record.h"

namespace vorn::pdf {

// A reusable form object (extended BeginObject/EndObject).
struct FormObjectRecord {
    std::string alias;          // resource name after the prefix
    std::string annotations;    // "n 0 R " per annotation, or "##name##" while undefined
    std::int32_t placement = 0; // 1 first page, 2 even, 4 odd, 8 never on page 1, 16 foreground
};

// Removes the entry of a resource name from a resource list ("/name n 0 R " lines ending with
// CR): an object recorded again under its name replaces its earlier one, as a reader would take
// the last of two equal keys, without the key written twice.
void DropResourceEntry(std::string& list, const std::string& name);

class ImageSet {
public:
    // An image record, the newest; answers its 1-based index.
    std::size_t Add(ImageRecord record) {
        records_.push_back(std::move(record));
        return records_.size();
    }
    // The newest record's image object was written: its number and what the decoder found.
    void FillNewest(std::int32_t width, std::int32_t height, ImageKind kind, std::int16_t frame,
                    std::int32_t objectNumber);
    void SetNewestObject(std::int32_t objectNumber) { records_.back().objectNumber = objectNumber; }
    // The records after the first `count` are withdrawn (their images were not written).
    void KeepFirst(std::size_t count) { records_.resize(count); }

    // A form object being recorded (BeginObject).
    void AddForm(FormObjectRecord form) { forms_.push_back(std::move(form)); }
    // Annotations made while the newest form object is recorded travel with it.
    void AddToNewestForm(const std::string& annotations) {
        forms_.back().annotations += annotations;
    }
    // The newest form object is given up.
    void DropNewestForm() { forms_.pop_back(); }

    // An XObject resource entry.
    void AddResource(const std::string& entry) { resources_ += entry; }
    // The entry of resource `name` ("/name n 0 R " CR) replaces any earlier one.
    void ReplaceResource(const std::string& name, const std::string& entry);

    const std::vector<ImageRecord>& records() const { return records_; }
    const std::vector<FormObjectRecord>& forms() const { return forms_; }
    // After "/XObject <<" CR.
    const std::string& resources() const { return resources_; }

    // A new document's state.
    void Reset() { *this = ImageSet{}; }

private:
    std::vector<ImageRecord> records_;
    std::vector<FormObjectRecord> forms_;
    std::string resources_;
};

} // namespace vorn::pdf
