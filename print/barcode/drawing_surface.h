// A host drawing surface (a printer page or a picture) that the DataMatrix class can draw on in
// millimetres: the settings it saves and restores, and one filled-box operation.
#pragma once

#include <cstdint>

namespace vorn::print::barcode {

class DrawingSurface {
public:
    // Units of the surface's coordinates.
    enum class ScaleMode : std::int16_t {
        User = 0,
        Twips = 1,
        Points = 2,
        Pixels = 3,
        Characters = 4,
        Inches = 5,
        Millimeters = 6,
        Centimeters = 7,
    };

    // The six drawing settings that the symbol drawing changes and restores.
    struct DrawSettings {
        double drawWidth = 1;        // line width
        std::int16_t drawStyle = 0;  // 0 solid
        std::int16_t drawMode = 13;  // 13 copy pen
        std::int16_t fillStyle = 1;  // 0 solid, 1 transparent
        std::uint32_t fillColor = 0; // 0x00BBGGRR
        std::uint32_t foreColor = 0; // 0x00BBGGRR
        bool operator==(const DrawSettings&) const = default;
    };

    virtual ~DrawingSurface() = default;
    virtual ScaleMode GetScaleMode() const = 0;
    virtual void SetScaleMode(ScaleMode mode) = 0;
    virtual DrawSettings GetDrawSettings() const = 0;
    virtual void SetDrawSettings(const DrawSettings& settings) = 0;
    // A box from (x1, y1) to (x2, y2), in the current scale mode, filled in `color`.
    virtual void FillBox(double x1, double y1, double x2, double y2, std::uint32_t color) = 0;
};

} // namespace vorn::print::barcode
