// The image records and the XObject resources text.
#include "pdf/detail/image_set.h"

namespace vorn::pdf {

// Needs at least one record, since back() of an empty list is undefined; the record's name and
// registered flag keep their values.
void ImageSet::FillNewest(std::int32_t width, std::int32_t height, ImageKind kind,
                          std::int16_t frame, std::int32_t objectNumber) {
    ImageRecord& r = records_.back();
    r.width = width;
    r.height = height;
    r.kind = kind;
    r.frame = frame;
    r.objectNumber = objectNumber;
}

void DropResourceEntry(std::string& list, const std::string& name) {
    // The slash and the trailing space make only the whole name match: dropping IMG_1 leaves an
    // entry that starts "/IMG_12 " alone.
    const std::string key = "/" + name + " ";
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find('\r', at);
        end = end == std::string::npos ? list.size() : end + 1;
        // After an erase the next entry begins at the same position, so `at` moves only past
        // entries that are kept.
        if (list.compare(at, key.size(), key) == 0)
            list.erase(at, end - at);
        else
            at = end;
    }
}

void ImageSet::ReplaceResource(const std::string& name, const std::string& entry) {
    DropResourceEntry(resources_, name);
    resources_ += entry;
}

} // namespace vorn::pdf
