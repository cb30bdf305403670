// Numbers of a canonical colour ("#r g b", "@c m y k", "%g"): its components, the bytes of a
// colour key, and conversion between the three colour kinds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/lexical.h"

namespace vorn::pdf::extended {

// The components after the kind character, 0..1 each.
inline std::vector<double> ColorComponents(const std::string& spec) {
    std::vector<double> values;
    std::size_t pos = 1;
    while (pos < spec.size()) {
        while (pos < spec.size() && spec[pos] == ' ')
            ++pos;
        if (pos >= spec.size())
            break;
        std::size_t end = spec.find(' ', pos);
        if (end == std::string::npos)
            end = spec.size();
        values.push_back(std::clamp(lexical::LeadingNumber(spec.substr(pos, end - pos)), 0.0, 1.0));
        pos = end;
    }
    return values;
}

struct RgbBytes {
    std::uint8_t red = 0, green = 0, blue = 0;
};

// A colour-key argument as bytes: an RGB colour gives 255 x each component (halves to even),
// any other colour black.
inline RgbBytes ColorKeyBytes(const Document& pdf, const std::string& text) {
    std::string color = text, secondary;
    ParseColor(pdf, color, secondary);
    RgbBytes key;
    if (color.empty() || color[0] != '#')
        return key;
    const std::vector<double> c = ColorComponents(color);
    auto byte = [&](std::size_t i) {
        return i < c.size() ? static_cast<std::uint8_t>(lexical::RoundHalfEven(c[i] * 255))
                            : std::uint8_t{0};
    };
    key.red = byte(0);
    key.green = byte(1);
    key.blue = byte(2);
    return key;
}

// The colour's components in another kind ('#', '@' or '%'), by the device conversions:
// gray = 0.3 r + 0.59 g + 0.11 b, CMYK with black as the common part of c, m and y.
inline std::vector<double> ConvertColor(char from, const std::vector<double>& v, char to) {
    auto at = [&](std::size_t i) { return i < v.size() ? v[i] : 0.0; };
    double r = 0, g = 0, b = 0;
    switch (from) {
    case '#':
        r = at(0), g = at(1), b = at(2);
        break;
    case '@': {
        const double k = at(3);
        r = 1 - std::min(1.0, at(0) + k);
        g = 1 - std::min(1.0, at(1) + k);
        b = 1 - std::min(1.0, at(2) + k);
        break;
    }
    default:
        r = g = b = at(0);
        break;
    }
    switch (to) {
    case '#':
        return {r, g, b};
    case '@': {
        const double k = std::min({1 - r, 1 - g, 1 - b});
        return {1 - r - k, 1 - g - k, 1 - b - k, k};
    }
    default:
        return {0.3 * r + 0.59 * g + 0.11 * b};
    }
}

} // namespace vorn::pdf::extended
