// Helpers of the image tests: fixture files, PPM pixels, and the pixels a reader shows for a
// decoded image.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/image_decoders.h"

namespace vorn::pdf::test {

inline std::string FixturePath(const std::string& name) {
    return std::string(VORN_SOURCE_DIR) + "/tests/pdf/fixtures/images/" + name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // top row first

    bool operator==(const Pixels&) const = default;
};

// Reads a binary PPM (P6, maxval 255), as pdftoppm and the fixture script write them.
inline Pixels ReadPpm(const std::vector<std::uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string magic;
    int maxval = 0;
    Pixels p;
    in >> magic >> p.width >> p.height >> maxval;
    if (magic != "P6" || maxval != 255)
        throw std::runtime_error("not a P6 PPM");
    in.get();
    const auto offset = static_cast<std::size_t>(in.tellg());
    p.rgb.assign(bytes.begin() + offset, bytes.end());
    if (p.rgb.size() != std::size_t(p.width) * p.height * 3)
        throw std::runtime_error("short PPM");
    return p;
}

// The pixels a reader shows for decoded (not embedded) samples: palette lookup, the
// bottom-first row order of kinds 1, 3 and 4, and colour-key pixels as white paper.
inline Pixels Render(const DecodedImage& img) {
    Pixels p;
    p.width = img.width;
    p.height = img.height;
    std::vector<unsigned> mask;
    {
        std::istringstream in(img.mask);
        unsigned v;
        while (in >> v)
            mask.push_back(v);
    }
    const bool indexed = img.bits <= 8 && img.model != ColorModel::Targa;
    const std::size_t rowBytes =
        indexed ? (std::size_t(img.width) * img.bits + 7) / 8 : std::size_t(img.width) * 3;
    const bool bottomUp = img.kind != ImageKind::JpegOrPng && img.kind != ImageKind::Raw;
    for (int y = 0; y < img.height; ++y) {
        const int row = bottomUp ? img.height - 1 - y : y;
        const std::uint8_t* src = img.samples.data() + row * rowBytes;
        for (int x = 0; x < img.width; ++x) {
            std::uint8_t rgb[3];
            bool transparent;
            if (indexed) {
                const std::size_t bit = std::size_t(x) * img.bits;
                const unsigned v =
                    (src[bit / 8] >> (8 - img.bits - bit % 8)) & ((1u << img.bits) - 1);
                for (int c = 0; c < 3; ++c)
                    rgb[c] = v * 3 + c < img.palette.size() ? img.palette[v * 3 + c] : 0;
                transparent = mask.size() == 2 && v >= mask[0] && v <= mask[1];
            } else {
                std::copy(src + x * 3, src + x * 3 + 3, rgb);
                transparent = mask.size() == 6;
                for (int c = 0; c < 3 && transparent; ++c)
                    transparent = rgb[c] >= mask[2 * c] && rgb[c] <= mask[2 * c + 1];
            }
            for (int c = 0; c < 3; ++c)
                p.rgb.push_back(transparent ? 255 : rgb[c]);
        }
    }
    return p;
}

} // namespace vorn::pdf::test
