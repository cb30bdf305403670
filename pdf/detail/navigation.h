// The outline entries (entry 1 is the title) and the named destinations.
#pragma once

#include <cstdint>
#include <string>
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
    // Set by WriteOutlines.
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
    std::vector<OutlineEntry>& outline() { return outline_; }
    const std::vector<OutlineEntry>& outline() const { return outline_; }
    std::vector<DestinationRecord>& destinations() { return destinations_; }
    const std::vector<DestinationRecord>& destinations() const { return destinations_; }

    // A new document's state.
    void Reset() { *this = NavigationParts{}; }

private:
    std::vector<OutlineEntry> outline_;
    std::vector<DestinationRecord> destinations_;
};

} // namespace vorn::pdf
