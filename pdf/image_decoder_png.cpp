// PNG: the zlib data of the IDAT chunks is embedded as it stands, with the PNG predictor
// named in the image's decode parameters. It is inflated once here only to make sure it holds
// every row, so that a damaged file gives no image instead of an image a reader rejects.
#include "pdf/image_decode_util.h"
#include "pdf/inflate.h"
#include "platform/checked.h"

namespace vorn::pdf {

namespace {

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

std::uint32_t ChunkType(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

bool ValidDepth(int colorType, int depth) {
    switch (colorType) {
    case 0:
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
        return depth == 8;
    default:
        return false;
    }
}

// True when the zlib stream inflates to at least the bytes of every filtered row, each row
// starting with a filter type from 0 to 4.
bool ImageDataComplete(const std::vector<std::uint8_t>& zlib, std::uint64_t rowBytes,
                       std::uint64_t rows) {
    if (zlib.size() < 2)
        return false;
    const unsigned cmf = zlib[0], flg = zlib[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20))
        return false;
    const std::uint64_t expected = (rowBytes + 1) * rows;
    std::vector<std::uint8_t> out;
    try {
        Inflate(zlib.data() + 2, zlib.size() - 2, out, expected, expected);
    } catch (const InflateError& e) {
        // More data than the rows need is harmless to a reader; everything else is damage.
        if (e.kind() != InflateError::Kind::OutputLimit)
            return false;
    }
    if (out.size() < expected)
        return false;
    for (std::uint64_t r = 0; r < rows; ++r)
        if (out[r * (rowBytes + 1)] > 4)
            return false;
    return true;
}

} // namespace

DecodeResult DecodePng(std::span<const std::uint8_t> data, const DecodeLimits& limits) {
    return detail::RunDecoder([&](DecodeResult& result) {
        const detail::ByteReader in(data);
        if (data.size() < 8 || !std::equal(kSignature, kSignature + 8, data.begin()))
            return;
        // From here on the file claims to be a PNG: data that ends early is damage.
        if (in.be32(12) != ChunkType("IHDR"))
            return;
        in.need(0, 33);
        const std::uint32_t width = in.be32(16);
        const std::uint32_t height = in.be32(20);
        const int depth = in.u8(24);
        const int colorType = in.u8(25);
        if (!ValidDepth(colorType, depth) || in.u8(26) != 0 || in.u8(27) != 0 || in.u8(28) != 0)
            return;
        if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || !detail::CheckSize(width, height, limits))
            return;

        std::vector<std::uint8_t> palette;
        std::vector<std::uint8_t> idat;
        std::string mask;
        std::string transparency;
        bool hasPalette = false;
        std::uint64_t pos = 33;
        while (pos < data.size()) {
            const std::uint32_t length = in.be32(pos);
            const std::uint32_t type = in.be32(pos + 4);
            const auto body = in.bytes(pos + 8, length);
            if (type == ChunkType("IEND"))
                break;
            if (type == ChunkType("PLTE")) {
                palette.assign(body.begin(), body.end());
                hasPalette = true;
            } else if (type == ChunkType("tRNS")) {
                transparency.assign(body.begin(), body.end());
            } else if (type == ChunkType("IDAT")) {
                idat.insert(idat.end(), body.begin(), body.end());
            }
            pos += std::uint64_t{12} + length;
        }

        // A palette only means indexed samples for colour type 3; in a true-colour file it is
        // a mere suggestion for viewers with few colours.
        const bool indexed = colorType == 3;
        if (indexed &&
            (!hasPalette || palette.empty() || palette.size() % 3 != 0 || palette.size() > 768))
            throw detail::DecodeFailure{err::kInvalidFormat};
        if (!transparency.empty()) {
            const auto* t = reinterpret_cast<const std::uint8_t*>(transparency.data());
            if (indexed) {
                for (std::size_t i = 0; i < transparency.size(); ++i) {
                    if (t[i] == 0) {
                        detail::AppendMaskPair(mask, static_cast<unsigned>(i));
                        break;
                    }
                }
            } else {
                // Two bytes per value (gray, or red, green, blue); the low byte counts.
                const std::size_t values = colorType == 0 ? 1 : 3;
                if (transparency.size() >= values * 2)
                    for (std::size_t i = 0; i < values; ++i)
                        detail::AppendMaskPair(mask, t[2 * i + 1]);
            }
        }
        const int channels = colorType == 2 ? 3 : 1;
        const std::uint64_t rowBytes = (std::uint64_t{width} * static_cast<std::size_t>(channels) *
                                            static_cast<std::size_t>(depth) +
                                        7) /
                                       8;
        if (!ImageDataComplete(idat, rowBytes, height))
            throw detail::DecodeFailure{err::kInvalidFormat};

        DecodedImage& img = result.image.emplace();
        img.model = indexed ? ColorModel::PngIndexed : ColorModel::Png;
        img.samples = std::move(idat);
        if (indexed)
            img.palette = std::move(palette);
        // The file's 32-bit sizes: one beyond the signed range is a broken file.
        const auto broken = [] { throw detail::DecodeFailure{err::kInvalidFormat}; };
        img.width = platform::checkedNarrow<std::int32_t>(width, broken);
        img.height = platform::checkedNarrow<std::int32_t>(height, broken);
        img.bits = depth;
        img.colorSpace = colorType == 0 ? "DeviceGray" : colorType == 2 ? "DeviceRGB" : "";
        img.filter = "/FlateDecode";
        img.mask = std::move(mask);
        img.kind = ImageKind::JpegOrPng;
    });
}

} // namespace vorn::pdf
