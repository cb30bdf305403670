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

class DrawingResources {
public:
    // After "/ExtGState << ".
    std::string& extGStateResources() { return extGStateResources_; }
    const std::string& extGStateResources() const { return extGStateResources_; }
    // After "/Pattern <<" CR, object 2 only.
    std::string& patternResources() { return patternResources_; }
    const std::string& patternResources() const { return patternResources_; }
    // Resources text of tiling patterns.
    std::string& tilingResources() { return tilingResources_; }
    const std::string& tilingResources() const { return tilingResources_; }
    // Values whose ExtGState object is already written: fill and stroke opacity 0..100.
    std::array<bool, 101>& alphaWritten() { return alphaWritten_; }
    const std::array<bool, 101>& alphaWritten() const { return alphaWritten_; }
    // The same for fill opacity only.
    std::array<bool, 101>& alphaFillWritten() { return alphaFillWritten_; }
    const std::array<bool, 101>& alphaFillWritten() const { return alphaFillWritten_; }
    // The same for stroke opacity only.
    std::array<bool, 101>& alphaLineWritten() { return alphaLineWritten_; }
    const std::array<bool, 101>& alphaLineWritten() const { return alphaLineWritten_; }
    // The same for blend modes 0..15.
    std::array<bool, 16>& blendWritten() { return blendWritten_; }
    const std::array<bool, 16>& blendWritten() const { return blendWritten_; }
    // The tiling pattern being recorded: trimmed upper-case name.
    std::string& tilingName() { return tilingName_; }
    const std::string& tilingName() const { return tilingName_; }
    // The dictionary text of the tiling pattern being recorded.
    std::string& tilingDictionary() { return tilingDictionary_; }
    const std::string& tilingDictionary() const { return tilingDictionary_; }
    // Names given to DrawObject that had no form object yet (each once).
    std::vector<std::string>& drawnBeforeDefined() { return drawnBeforeDefined_; }
    const std::vector<std::string>& drawnBeforeDefined() const { return drawnBeforeDefined_; }
    // Sections begun by BeginLayer/BeginConditionalLayer and not yet ended, by the content written
    // to ("p" + page serial, "f" + form object count, "t" + tiling serial).
    std::vector<std::string>& openLayerSections() { return openLayerSections_; }
    const std::vector<std::string>& openLayerSections() const { return openLayerSections_; }
    // Counts BeginTiling recordings.
    std::int32_t& tilingSerial() { return tilingSerial_; }
    std::int32_t tilingSerial() const { return tilingSerial_; }
    // Pattern names given as colours, each once, with whether used uncoloured.
    std::vector<std::pair<std::string, bool>>& usedPatterns() { return usedPatterns_; }
    const std::vector<std::pair<std::string, bool>>& usedPatterns() const { return usedPatterns_; }

    // A new document's state.
    void Reset() { *this = DrawingResources{}; }

private:
    std::string extGStateResources_;
    std::string patternResources_;
    std::string tilingResources_;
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
