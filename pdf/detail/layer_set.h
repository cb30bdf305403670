// The optional-content layers and layer groups and the properties resources text that names
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::pdf {

// An optional-content layer (extended BeginLayer).
struct LayerRecord {
    std::string name;
    bool on = true;
    bool listed = true;
    std::int32_t objectNumber = 0; // set by EndDoc
    std::string parent;            // empty at top level
    std::string children;          // order text of the children, set by BuildLayerOrder
};

// A layer group (extended BeginConditionalLayer), written as an /OCMD.
struct LayerGroupRecord {
    std::int32_t visibility = 0; // 0 any on, 1 any off, 2 all on, 3 all off
    std::string layers;          // comma-separated layer names
};

class LayerSet {
public:
    std::vector<LayerRecord>& records() { return records_; }
    const std::vector<LayerRecord>& records() const { return records_; }
    std::vector<LayerGroupRecord>& groups() { return groups_; }
    const std::vector<LayerGroupRecord>& groups() const { return groups_; }
    // Layers and layer groups, after "/Properties <<".
    std::string& resources() { return resources_; }
    const std::string& resources() const { return resources_; }

    // A new document's state.
    void Reset() { *this = LayerSet{}; }

private:
    std::vector<LayerRecord> records_;
    std::vector<LayerGroupRecord> groups_;
    std::string resources_;
};

} // namespace vorn::pdf
