// The drawing resources' bookkeeping: the ExtGState objects written, the pattern entries, the
// tiling recording, the names noted for EndDoc and the open layer sections.
#include "pdf/detail/drawing_resources.h"

#include <algorithm>
#include <cstddef>

#include "pdf/detail/image_set.h"

namespace vorn::pdf {

// Remembers which resources a document has already written, named or opened, so that its writers
// can ask before they repeat one. Graphics states are tracked by flags indexed by value, patterns
// as one text of entries, and names and layer sections as lists in order of arrival. MarkWritten
// both asks and records: the first call for a kind and value gives true, later ones false, and the
// value must be a valid index for its kind.
bool DrawingResources::MarkWritten(GraphicsStateKind kind, std::int32_t value) {
    const auto at = static_cast<std::size_t>(value);
    bool* written = nullptr;
    switch (kind) {
    case GraphicsStateKind::Alpha:
        written = &alphaWritten_[at];
        break;
    case GraphicsStateKind::AlphaFill:
        written = &alphaFillWritten_[at];
        break;
    case GraphicsStateKind::AlphaLine:
        written = &alphaLineWritten_[at];
        break;
    case GraphicsStateKind::Blend:
        written = &blendWritten_[at];
        break;
    }
    if (*written)
        return false;
    *written = true;
    return true;
}

// The old entry goes before the new one is appended, so a redefined name moves to the end of the
// text.
void DrawingResources::ReplacePattern(const std::string& name, const std::string& entry) {
    DropResourceEntry(patternResources_, name);
    patternResources_ += entry;
}

// The blank after the name is part of the search, so that "P1" does not match an entry for "P10".
bool DrawingResources::HasPattern(const std::string& name) const {
    // An entry begins the text or follows the CR that ends the one before.
    return ("\r" + patternResources_).find("\r/" + name + " ") != std::string::npos;
}

void DrawingResources::BeginTiling(std::string name, std::string dictionary) {
    ++tilingSerial_;
    tilingName_ = std::move(name);
    tilingDictionary_ = std::move(dictionary);
}

void DrawingResources::NoteDrawnBeforeDefined(const std::string& name) {
    if (std::find(drawnBeforeDefined_.begin(), drawnBeforeDefined_.end(), name) ==
        drawnBeforeDefined_.end())
        drawnBeforeDefined_.push_back(name);
}

// The first note of a name wins: a later call with another uncoloured flag changes nothing.
void DrawingResources::NoteUsedPattern(const std::string& name, bool uncoloured) {
    for (const auto& used : usedPatterns_)
        if (used.first == name)
            return;
    usedPatterns_.emplace_back(name, uncoloured);
}

// Searches from the newest section back and removes one match, so sections need not close in
// nesting order. With A, B, A open, closing A leaves A, B; a target that is not open gives false.
bool DrawingResources::CloseLayerSection(const std::string& target) {
    for (std::size_t i = openLayerSections_.size(); i-- > 0;) {
        if (openLayerSections_[i] != target)
            continue;
        openLayerSections_.erase(openLayerSections_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

} // namespace vorn::pdf
