// JPEG: the file is embedded as it stands (DCT data); only the frame header is read, for the
// size and the number of components.
#include "pdf/image_decode_util.h"

namespace vorn::pdf {

namespace {

bool IsStartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

DecodeResult DecodeJpeg(std::span<const std::uint8_t> data, const DecodeLimits&) {
    return detail::RunDecoder([&](DecodeResult& result) {
        const detail::ByteReader in(data);
        const std::uint64_t n = data.size();
        if (n <= 10)
            return;
        // The start-of-image marker may follow some leading bytes.
        std::uint64_t p = 0;
        while (p + 10 < n && !(data[p] == 0xFF && data[p + 1] == 0xD8 && data[p + 2] == 0xFF))
            ++p;
        if (p + 10 >= n)
            return;
        p += 2; // the FF after D8
        for (;;) {
            while (p + 10 < n && data[p] == 0xFF)
                ++p;
            if (p + 10 >= n)
                return;
            const std::uint8_t marker = data[p];
            if (IsStartOfFrame(marker))
                break;
            // Skip the segment by its length, then look for the next FF from its last byte.
            p += in.be16(p + 1);
            while (p + 10 < n && data[p] != 0xFF)
                ++p;
            if (p + 10 >= n)
                return;
        }
        const std::uint64_t ff = p - 1;
        const std::int32_t height = static_cast<std::int32_t>(in.be16(ff + 5));
        const std::int32_t width = static_cast<std::int32_t>(in.be16(ff + 7));
        const int components = in.u8(ff + 9);
        const char* space = components == 1   ? "DeviceGray"
                            : components == 3 ? "DeviceRGB"
                            : components == 4 ? "DeviceCMYK"
                                              : nullptr;
        // Other component counts have no PDF colour space; a height of 0 (defined later by
        // a DNL segment) cannot be placed. The data is never expanded, so no size limit.
        if (space == nullptr || width == 0 || height == 0)
            return;
        DecodedImage& img = result.image.emplace();
        img.model = ColorModel::Jpeg;
        img.samples.assign(data.begin(), data.end());
        img.width = width;
        img.height = height;
        img.bits = 8 * components;
        img.colorSpace = space;
        img.filter = "/DCTDecode ";
        img.kind = ImageKind::JpegOrPng;
    });
}

} // namespace vorn::pdf
