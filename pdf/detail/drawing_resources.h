// The resources of the extended drawing features: the ExtGState objects written for opacity
// and blend values, the pattern resources and the tiling pattern being recorded, the form
// objects drawn before they were defined and the open marked-content sections of layers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::pdf {

// The kinds of ExtGState object written once per value: fill and stroke opacity, fill opacity,
// stroke opacity (values 0..100) and blend mode (0..15).
enum class GraphicsStateKind : std::uint8_t { Alpha, AlphaFill, AlphaLine, Blend };

class DrawingResources {
public:
    // The object of `value` of `kind` is marked written; true when it was not yet.
    bool MarkWritten(GraphicsStateKind kind, std::int32_t value);
    // The entry "/name n 0 R " of an ExtGState object written.
    void AddExtGState(const std::string& entry) { extGStateResources_ += entry; }
    // The entry "/name n 0 R " CR of a pattern object written.
    void AddPattern(const std::string& entry) { patternResources_ += entry; }
    // The entry of pattern `name` ("/name n 0 R " CR) replaces any earlier one.
    void ReplacePattern(const std::string& name, const std::string& entry);
    // Whether the pattern resources hold an entry for resource name `name`.
    bool HasPattern(const std::string& name) const;
    // BeginTiling: a new recording, counted, of the tiling pattern `name` (trimmed upper-case)
    // with the dictionary text `dictionary`.
    void BeginTiling(std::string name, std::string dictionary);
    // DrawObject of a name that has no form object yet; each name is kept once.
    void NoteDrawnBeforeDefined(const std::string& name);
    // EndDoc made the form objects that were drawn before they were defined.
    void ClearDrawnBeforeDefined() { drawnBeforeDefined_.clear(); }
    // A pattern name given as a colour, kept once with whether it was used uncoloured.
    void NoteUsedPattern(const std::string& name, bool uncoloured);
    // EndDoc defined the patterns used as colours.
    void ClearUsedPatterns() { usedPatterns_.clear(); }
    // A layer section begun in the content `target`.
    void OpenLayerSection(std::string target) { openLayerSections_.push_back(std::move(target)); }
    // The innermost section open in the content `target` is ended; false when there is none.
    bool CloseLayerSection(const std::string& target);

    // After "/ExtGState << ".
    const std::string& extGStateResources() const { return extGStateResources_; }
    // After "/Pattern <<" CR, object 2 only.
    const std::string& patternResources() const { return patternResources_; }
    // The tiling pattern being recorded: trimmed upper-case name.
    const std::string& tilingName() const { return tilingName_; }
    // The dictionary text of the tiling pattern being recorded.
    const std::string& tilingDictionary() const { return tilingDictionary_; }
    // Names given to DrawObject that had no form object yet (each once).
    const std::vector<std::string>& drawnBeforeDefined() const { return drawnBeforeDefined_; }
    // Counts BeginTiling recordings.
    std::int32_t tilingSerial() const { return tilingSerial_; }
    // Pattern names given as colours, each once, with whether used uncoloured.
    const std::vector<std::pair<std::string, bool>>& usedPatterns() const { return usedPatterns_; }

    // A new document's state.
    void Reset() { *this = DrawingResources{}; }

private:
    std::string extGStateResources_;
    std::string patternResources_;
    std::array<bool, 101> alphaWritten_{};
    std::array<bool, 101> alphaFillWritten_{};
    std::array<bool, 101> alphaLineWritten_{};
    std::array<bool, 16> blendWritten_{};
    std::string tilingName_;
    std::string tilingDictionary_;
    std::vector<std::string> drawnBeforeDefined_;
    std::vector<std::string> openLayerSections_;
    std::int32_t tilingSerial_ = 0;
    std::vector<std::pair<std::string, bool>> usedPatterns_;
};

} // namespace vorn::pdf
