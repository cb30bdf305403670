// The outline's numbering and links, and the navigation targets that follow swapped pages.
#include "pdf/detail/navigation.h"

#include "pdf/detail/page_tree.h"

namespace vorn::pdf {

std::int32_t NavigationParts::NumberOutline(std::int32_t root) {
    std::vector<OutlineEntry>& ol = outline_;
    const std::size_t n = ol.size();
    for (std::size_t j = 0; j < n; ++j) {
        OutlineEntry& e = ol[j];
        e.self = root + static_cast<std::int32_t>(j) + 1;
        e.parent = e.first = e.last = e.next = e.prev = 0;
    }
    if (n == 0)
        return 0;
    ol[0].parent = root;
    // Parents and siblings. The title stands as the latest entry of level 0; an entry whose
    // level has no open entry one level up hangs under the nearest lower level that has one.
    std::vector<std::int32_t> latest(256, -1); // level -> 0-based entry index
    latest[0] = 0;
    std::vector<std::int32_t> lastChild(n, -1);
    std::int32_t topCount = 0;
    for (std::size_t j = 1; j < n; ++j) {
        OutlineEntry& e = ol[j];
        int lvl = e.level < 1 ? 1 : e.level > 254 ? 254 : e.level;
        latest[static_cast<std::size_t>(lvl)] = static_cast<std::int32_t>(j);
        if (lvl + 1 < 256)
            latest[static_cast<std::size_t>(lvl + 1)] = -1;
        int up = lvl - 1;
        while (up > 0 && latest[static_cast<std::size_t>(up)] < 0)
            --up;
        const std::int32_t parent = latest[static_cast<std::size_t>(up)];
        OutlineEntry& p = ol[static_cast<std::size_t>(parent)];
        e.parent = p.self;
        if (!p.first)
            p.first = e.self;
        p.last = e.self;
        std::int32_t before = lastChild[static_cast<std::size_t>(parent)];
        if (before >= 0) {
            ol[static_cast<std::size_t>(before)].next = e.self;
            e.prev = ol[static_cast<std::size_t>(before)].self;
        }
        lastChild[static_cast<std::size_t>(parent)] = static_cast<std::int32_t>(j);
        if (parent == 0)
            ++topCount;
    }
    return topCount;
}

void NavigationParts::SwapPages(std::int32_t first, std::int32_t second) {
    for (DestinationRecord& d : destinations_)
        d.page = SwappedPosition(d.page, first, second);
    // Entry 1 alone (the title, no outline yet) keeps its page.
    if (outline_.size() >= 2)
        for (OutlineEntry& e : outline_)
            e.page = SwappedPosition(e.page, first, second);
}

} // namespace vorn::pdf
