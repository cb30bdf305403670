// Targa: uncompressed (type 2) and run-length (type 10) true-colour files of 24 or 32 bits,
// decoded to RGB samples stored bottom row first.
#include "pdf/image_decode_util.h"

namespace vorn::pdf {

// Decodes in one pass and then puts the pixels in order. The header checks come first and return
// with no image for a variant the decoder does not handle. Next the start of the pixel data is
// worked out, and both the plain and the run-length branch feed the same put step, which appends
// one RGB pixel at a time in file order. Only when the buffer is full are rows and columns swapped
// in place, as the descriptor asks, and the buffer is then moved into the result.
DecodeResult DecodeTga(std::span<const std::uint8_t> data, const DecodeLimits& limits) {
    return detail::RunDecoder([&](DecodeResult& result) {
        const detail::ByteReader in(data);
        if (data.size() < 18)
            return;
        const int type = in.u8(2);
        const std::int32_t width = static_cast<std::int32_t>(in.le16(12));
        const std::int32_t height = static_cast<std::int32_t>(in.le16(14));
        const int depth = in.u8(16);
        const int descriptor = in.u8(17);
        if (type != 2 && type != 10)
            return;
        if (depth != 24 && depth != 32)
            return;
        // With 32 bits the descriptor must be exactly 8, so the row and column swaps further down
        // can only run for 24-bit files.
        if (depth == 32 && descriptor != 8)
            return;
        if (!detail::CheckSize(width, height, limits))
            return;
        const int pixelBytes = descriptor == 8 ? 4 : 3;

        // Pixel data follows the image ID and, when the file has one, the colour map.
        std::uint64_t pos = 18 + std::uint64_t{in.u8(0)};
        // The map's size is its entry count times the entry width rounded up to whole bytes: 256
        // entries of 15 bits take 256 * 2 = 512 bytes.
        if (in.u8(1) != 0)
            pos += std::uint64_t{in.le16(5)} * ((in.u8(7) + 7u) / 8u);

        // Widened before multiplying, since 65535 * 65535 does not fit in 32 signed bits.
        const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
        std::vector<std::uint8_t> rgb(pixels * 3);
        bool keyed = false;
        std::uint8_t key[3] = {0, 0, 0};
        std::uint64_t done = 0;
        // Turns the file's blue, green, red into red, green, blue. The write itself has no bounds
        // check, so callers must keep done below pixels. Each pixel with alpha 0 overwrites key,
        // so the last one in file order decides the mask colour.
        const auto put = [&](std::uint64_t at) {
            const auto px = in.bytes(at, static_cast<std::size_t>(pixelBytes));
            std::uint8_t* out = &rgb[done * 3];
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
            if (pixelBytes == 4 && px[3] == 0) {
                keyed = true;
                std::copy(out, out + 3, key);
            }
            ++done;
        };
        if (type == 2) {
            in.need(pos, pixels * static_cast<std::size_t>(pixelBytes));
            for (std::uint64_t i = 0; i < pixels; ++i)
                put(pos + i * static_cast<std::size_t>(pixelBytes));
        } else {
            while (done < pixels) {
                const int header = in.u8(pos++);
                if (header >= 128) {
                    // A header of 130 repeats one stored pixel 130 - 127 = 3 times. The cap stops
                    // a run that is longer than the image from writing past rgb.
                    const std::uint64_t count = std::min<std::uint64_t>(
                        static_cast<std::size_t>(header - 127), pixels - done);
                    for (std::uint64_t i = 0; i < count; ++i)
                        put(pos);
                    pos += static_cast<std::size_t>(pixelBytes);
                } else {
                    // Here the header is one less than the number of pixels stored one after
                    // another: 4 means 5 pixels.
                    const std::uint64_t count = std::min<std::uint64_t>(
                        static_cast<std::size_t>(header + 1), pixels - done);
                    for (std::uint64_t i = 0; i < count; ++i)
                        put(pos + i * static_cast<std::size_t>(pixelBytes));
                    pos += std::uint64_t(header + 1) * static_cast<std::size_t>(pixelBytes);
                }
            }
        }

        // Bit 5 of the descriptor puts the first row at the top, bit 4 the first column at the
        // right; the samples are stored bottom row first, left to right.
        const std::uint64_t rowBytes = std::uint64_t(width) * 3;
        // The byte at row r, column c (both from 0).
        const auto at = [&](std::int32_t r, std::int32_t c) {
            return rgb.begin() +
                   static_cast<std::ptrdiff_t>(static_cast<std::uint64_t>(r) * rowBytes +
                                               static_cast<std::uint64_t>(c) * 3);
        };
        if (descriptor & 0x20) {
            // Stopping at half the height keeps rows from being swapped back; with 5 rows, 0 and 1
            // trade with 4 and 3, and row 2 stays.
            for (std::int32_t r = 0; r < height / 2; ++r)
                std::swap_ranges(at(r, 0), at(r + 1, 0), at(height - 1 - r, 0));
        }
        if (descriptor & 0x10) {
            for (std::int32_t r = 0; r < height; ++r)
                for (std::int32_t a = 0, b = width - 1; a < b; ++a, --b)
                    std::swap_ranges(at(r, a), at(r, a) + 3, at(r, b));
        }

        DecodedImage& img = result.image.emplace();
        img.model = ColorModel::Targa;
        img.samples = std::move(rgb);
        img.width = width;
        img.height = height;
        img.bits = depth;
        // Without a transparent pixel the mask stays empty, and WriteImageObject then writes no
        // /Mask entry.
        if (keyed)
            for (const auto c : key)
                detail::AppendMaskPair(img.mask, c);
        img.kind = ImageKind::Targa;
    });
}

} // namespace vorn::pdf
