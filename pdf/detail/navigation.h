// The outline entries (entry 1 is the title) and the named destinations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::pdf {

struct OutlineEntry {
    std::int32_t viewType = 0; // 0..5
    std::string caption;
    std::int32_t level = 1; // 1..254
    std::int32_t page = 1;  // page position current when the entry was added
    std::string color;      // "r g b", empty for none
    std::int32_t style = 0; // 1 italic, 2 bold
    std::string view;       // view or action text
    // Set by NumberOutline.
    std::int32_t parent = 0, self = 0, first = 0, last = 0, next = 0, prev = 0;
};

// A named destination (extended DefineRef, LinkTo).
struct DestinationRecord {
    std::string name;      // "/" + prefix + "REF_" + name, or "/" + prefix + "LINK_" + n
    std::int32_t page = 0; // page position current at the call
    std::string view;      // "/FitB", "/XYZ x y zoom" ...
    std::string pageText;  // "+n", "-n", "#FIRST", "#LAST", "#NEXT", "#PREV" or ""
};

class NavigationParts {
public:
    // An outline entry, the newest; answers its 1-based index (entry 1 is the title).
    std::size_t AddOutlineEntry(OutlineEntry entry) {
        outline_.push_back(std::move(entry));
        return outline_.size();
    }
    // The caption of the title entry, when there is one.
    void SetTitle(const std::string& caption) {
        if (!outline_.empty())
            outline_[0].caption = caption;
    }
    // Numbers the entries as objects after `root` (entry j as root + j) and links each to its
    // parent and siblings; answers the count of top entries under the title.
    std::int32_t NumberOutline(std::int32_t root);

    // A named destination.
    void AddDestination(DestinationRecord destination) {
        destinations_.push_back(std::move(destination));
    }

    // The destinations and the outline entries follow the pages at positions `first` and
    // `second`, which were exchanged.
    void SwapPages(std::int32_t first, std::int32_t second);

    const std::vector<OutlineEntry>& outline() const { return outline_; }
    const std::vector<DestinationRecord>& destinations() const { return destinations_; }

    // A new document's state.
    void Reset() { *this = NavigationParts{}; }

private:
    std::vector<OutlineEntry> outline_;
    std::vector<DestinationRecord> destinations_;
};

} // namespace vorn::pdf
