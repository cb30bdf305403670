// The optional-content layers and layer groups and the properties resources text that names
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::pdf {

// An optional-content layer (extended BeginLayer).
struct LayerRecord {
    std::string name;
    bool on = true;
    bool listed = true;
    std::int32_t objectNumber = 0; // set by EndDoc
    std::string parent;            // empty at top level
    std::string children;          // order text of the children, set by BuildOrder
};

// A layer group (extended BeginConditionalLayer), written as an /OCMD.
struct LayerGroupRecord {
    std::int32_t visibility = 0; // 0 any on, 1 any off, 2 all on, 3 all off
    std::string layers;          // comma-separated layer names
};

class LayerSet {
public:
    // The 1-based index of the layer with this name in any letter case; 0 for none.
    std::size_t Find(const std::string& name) const;
    // A layer, the newest; answers its 1-based index.
    std::size_t Add(LayerRecord record) {
        records_.push_back(std::move(record));
        return records_.size();
    }
    // Layer `index` (1-based) was written as object `objectNumber`.
    void MarkWritten(std::size_t index, std::int32_t objectNumber) {
        records_[index - 1].objectNumber = objectNumber;
    }
    // The display order, once the layers are written: a layer whose parents lead back to it
    // becomes a top-level layer (the first of each cycle, in table order), each layer gets the
    // order text of its children, and the answer is the order text of the listed top-level
    // layers.
    std::string BuildOrder();

    // A layer group, the newest; answers its 1-based index.
    std::size_t AddGroup(LayerGroupRecord group) {
        groups_.push_back(std::move(group));
        return groups_.size();
    }

    // A properties resource entry ("/name n 0 R ").
    void AddResource(const std::string& entry) { resources_ += entry; }

    const std::vector<LayerRecord>& records() const { return records_; }
    const std::vector<LayerGroupRecord>& groups() const { return groups_; }
    // Layers and layer groups, after "/Properties <<".
    const std::string& resources() const { return resources_; }

    // A new document's state.
    void Reset() { *this = LayerSet{}; }

private:
    // Clears the parent of the first layer of each parent cycle.
    void CutParentCycles();
    // The order text of the layers under `parent` ("" for the top level), setting the
    // children's texts on the way.
    std::string OrderUnder(const std::string& parent, std::size_t depth);

    std::vector<LayerRecord> records_;
    std::vector<LayerGroupRecord> groups_;
    std::string resources_;
};

} // namespace vorn::pdf
