// The layers: look-up by name and the display order of the catalog.
#include "pdf/detail/layer_set.h"

#include "pdf/lexical.h"

namespace vorn::pdf {

std::size_t LayerSet::Find(const std::string& name) const {
    const std::string wanted = lexical::UpperAscii(name);
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (lexical::UpperAscii(records_[i].name) == wanted)
            return i + 1;
    return 0;
}

std::string LayerSet::BuildOrder() {
    CutParentCycles();
    OrderUnder("", 0);
    std::string order;
    for (const LayerRecord& layer : records_)
        if (layer.parent.empty() && layer.listed)
            order += std::to_string(layer.objectNumber) + " 0 R " + layer.children;
    return order;
}

void LayerSet::CutParentCycles() {
    // Layers whose parents lead back to themselves would never be reached from the top of
    // the viewer's list: the first layer of each such cycle (in table order) becomes a
    // top-level layer, so the others hang below it again.
    const std::size_t count = records_.size();
    auto parentOf = [&](std::size_t i) -> std::size_t {
        const std::string& p = records_[i].parent;
        if (p.empty())
            return count;
        for (std::size_t j = 0; j < count; ++j)
            if (records_[j].name == p)
                return j;
        return count;
    };
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<bool> seen(count, false);
        std::size_t at = parentOf(i);
        while (at < count && !seen[at] && at != i) {
            seen[at] = true;
            at = parentOf(at);
        }
        if (at == i)
            records_[i].parent.clear();
    }
}

std::string LayerSet::OrderUnder(const std::string& parent, std::size_t depth) {
    // Layers whose parents form a cycle are never reached from the top and are skipped; the
    // depth bound keeps a malformed parent chain from recursing without end.
    std::string text;
    if (depth > records_.size())
        return text;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].parent != parent)
            continue;
        text += std::to_string(records_[i].objectNumber) + " 0 R ";
        std::string children = OrderUnder(records_[i].name, depth + 1);
        if (!children.empty()) {
            records_[i].children = "[" + children + "] ";
            text += records_[i].children;
        }
    }
    return text;
}

} // namespace vorn::pdf
