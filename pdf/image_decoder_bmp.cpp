// BMP: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or run-length (RLE8, RLE4).
// Indexed pictures keep their packed indices over the palette; the others become RGB.
// Samples are stored bottom row first.
#include "pdf/image_decode_util.h"

namespace vorn::pdf {

namespace {

// Expands RLE8 / RLE4 data into rows of `stride` bytes.
std::vector<std::uint8_t> DecodeRle(const detail::ByteReader& in, std::uint64_t pos, int bits,
                                    std::uint64_t stride, std::uint64_t rows) {
    // Starts as all zeros, so pixels the data skips or never reaches keep index 0.
    std::vector<std::uint8_t> out(stride * rows);
    // Counts the padding as pixels: at 8 bits a width of 5 has a stride of 8 and thus 8 pixels a
    // row. The cursor can so run over the rows as one sequence.
    const std::uint64_t rowPixels = stride * 8 / static_cast<std::size_t>(bits);
    const std::uint64_t total = rowPixels * rows;
    std::uint64_t p = 0; // pixel cursor over the padded rows
    const auto set = [&](std::uint8_t value) {
        // A run reaching past the last row is cut off here, which keeps the writes inside the
        // buffer.
        if (p >= total)
            return;
        if (bits == 8) {
            out[p] = value;
        } else {
            // Two pixels share a byte, the even one in the high half; the mask preserves the
            // neighbour.
            std::uint8_t& b = out[p / 2];
            b = (p % 2 == 0) ? std::uint8_t((b & 0x0F) | (value << 4))
                             : std::uint8_t((b & 0xF0) | (value & 0x0F));
        }
        ++p;
    };
    // Stops once the picture is full, even without an end-of-bitmap code. Data that ends sooner
    // makes u8 throw, which fails the whole decoding.
    while (p < total) {
        const unsigned count = in.u8(pos);
        const unsigned value = in.u8(pos + 1);
        pos += 2;
        if (count > 0) {
            // In RLE4 the two halves of the value alternate: count 5 with value 0x12 gives 1, 2,
            // 1, 2, 1.
            for (unsigned i = 0; i < count; ++i)
                set(static_cast<std::uint8_t>(
                    bits == 8 ? value : ((i % 2 == 0) ? value >> 4 : value & 0x0F)));
            continue;
        }
        switch (value) {
        case 0: // end of line: the rest of the row stays zero
            if (p % rowPixels != 0)
                p += rowPixels - p % rowPixels;
            break;
        case 1: // end of bitmap
            return out;
        case 2: // delta: its two bytes are passed over without moving
            pos += 2;
            break;
        default: { // literal run of `value` pixels, padded to an even byte count
            // At 4 bits, 5 pixels take 3 bytes, and the cursor then moves on by 4. The bounds of
            // the whole run are checked before any of it is copied.
            const std::uint64_t bytes = bits == 8 ? value : (value + 1) / 2;
            const auto literal = in.bytes(pos, bytes);
            for (unsigned i = 0; i < value; ++i)
                set(bits == 8 ? literal[i]
                              : ((i % 2 == 0) ? literal[i / 2] >> 4 : literal[i / 2] & 0x0F));
            pos += bytes + (bytes % 2);
            break;
        }
        }
    }
    return out;
}

} // namespace

DecodeResult DecodeBmp(std::span<const std::uint8_t> data, std::optional<RgbKey> colorKey,
                       const DecodeLimits& limits) {
    return detail::RunDecoder([&](DecodeResult& result) {
        const detail::ByteReader in(data);
        // Foreign data fails with an error, whereas the unsupported variants below return without
        // an image and without throwing.
        if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
            throw detail::DecodeFailure{err::kFileNotFound};
        const std::uint32_t offset = in.le32(10);
        const std::uint32_t headerSize = in.le32(14);
        const auto width = static_cast<std::int32_t>(in.le32(18));
        const auto rawHeight = static_cast<std::int32_t>(in.le32(22));
        const int bits = static_cast<int>(in.le16(28));
        const std::uint32_t compression = in.le32(30);
        // The 12-byte OS/2 header has another layout; it is not supported.
        if (headerSize < 40)
            return;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return;
        // Run-length coding is tied to the depth: 1 is RLE8 and needs 8 bits, 2 is RLE4 and needs
        // 4.
        if (!(compression == 0 || (compression == 1 && bits == 8) ||
              (compression == 2 && bits == 4)))
            return;
        // A negative height stores the rows top first (never run-length coded).
        const bool topDown = rawHeight < 0;
        // INT32_MIN is refused because its negation does not fit in 32 bits.
        if (topDown && (compression != 0 || rawHeight == INT32_MIN))
            return;
        const std::int32_t height = topDown ? -rawHeight : rawHeight;
        // Must precede the allocations below, whose sizes follow from width and height. Too many
        // pixels throws; a width or height that is not positive ends without an image.
        if (!detail::CheckSize(width, height, limits))
            return;

        std::vector<std::uint8_t> palette;
        std::string mask;
        if (bits <= 8) {
            const std::uint32_t entries = 1u << bits;
            // A colour count of 0, or one not below the full size, means a full table. With 8 bits
            // and 16 colours used, 64 bytes are read but the palette still has 768, the rest
            // black, so every index has an entry.
            const std::uint32_t used = in.le32(46);
            const std::uint32_t stored = (used > 0 && used < entries) ? used : entries;
            const auto table = in.bytes(14 + std::uint64_t{headerSize}, std::uint64_t{stored} * 4);
            palette.assign(std::size_t{entries} * 3, 0);
            int keyIndex = -1;
            for (std::uint32_t i = 0; i < stored; ++i) {
                // The file stores blue, green, red and a fourth byte that is dropped; the palette
                // is red, green, blue.
                palette[i * 3] = table[i * 4 + 2];
                palette[i * 3 + 1] = table[i * 4 + 1];
                palette[i * 3 + 2] = table[i * 4];
                // If several entries have the key colour, the last one becomes the transparent
                // index.
                if (colorKey && palette[i * 3] == colorKey->red &&
                    palette[i * 3 + 1] == colorKey->green && palette[i * 3 + 2] == colorKey->blue)
                    keyIndex = static_cast<int>(i);
            }
            // The mask of an indexed picture names the palette index, not the colour: index 5
            // gives "5 5 ".
            if (keyIndex >= 0)
                detail::AppendMaskPair(mask, static_cast<unsigned>(keyIndex));
        } else if (colorKey) {
            for (const auto c : {colorKey->red, colorKey->green, colorKey->blue})
                detail::AppendMaskPair(mask, c);
        }

        // Rows are padded to 4 bytes: 5 pixels at 24 bits need 15 bytes and have a stride of 16.
        const std::uint64_t stride =
            ((std::uint64_t(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
        std::vector<std::uint8_t> stored;
        std::span<const std::uint8_t> rows;
        if (compression == 0) {
            // The last row may lack its padding.
            const std::uint64_t rowBytes =
                (std::uint64_t(width) * static_cast<std::size_t>(bits) + 7) / 8;
            // The row loop below reads through raw pointers, so this check is what keeps it inside
            // the data. For 5 by 2 pixels at 24 bits it asks for 16 + 15 = 31 bytes from the
            // offset.
            in.need(offset, stride * static_cast<std::size_t>((height - 1)) + rowBytes);
            rows = data.subspan(offset);
        } else {
            stored = DecodeRle(in, offset, bits, stride, static_cast<std::size_t>(height));
            rows = stored;
        }

        const std::uint64_t w = static_cast<std::uint64_t>(width);
        const int outBits = bits <= 8 ? bits : 24;
        // Output rows are padded just to a whole byte: 5 pixels at 4 bits take 3 bytes, against a
        // stride of 4.
        const std::uint64_t outRow = (w * static_cast<std::size_t>(outBits) + 7) / 8;
        std::vector<std::uint8_t> samples(outRow * static_cast<std::size_t>(height));
        for (std::int32_t r = 0; r < height; ++r) {
            // Output rows run bottom first, as the file stores them unless it is top-down.
            const std::int32_t source = topDown ? height - 1 - r : r;
            const std::uint8_t* src = rows.data() + std::uint64_t(source) * stride;
            std::uint8_t* dst = samples.data() + std::uint64_t(r) * outRow;
            switch (bits) {
            case 16:
                for (std::uint64_t x = 0; x < w; ++x) {
                    // Five bits per colour with red on top, each times 8: 0x7C00 gives 248, 0, 0.
                    // The top bit is ignored.
                    const unsigned v = src[x * 2] | src[x * 2 + 1] << 8;
                    dst[x * 3] = static_cast<std::uint8_t>(((v >> 10) & 31) * 8);
                    dst[x * 3 + 1] = static_cast<std::uint8_t>(((v >> 5) & 31) * 8);
                    dst[x * 3 + 2] = static_cast<std::uint8_t>((v & 31) * 8);
                }
                break;
            case 24:
            case 32: {
                // At 32 bits the step of 4 passes over the fourth byte of each pixel.
                const int step = bits / 8;
                for (std::uint64_t x = 0; x < w; ++x) {
                    dst[x * 3] = src[x * static_cast<std::size_t>(step) + 2];
                    dst[x * 3 + 1] = src[x * static_cast<std::size_t>(step) + 1];
                    dst[x * 3 + 2] = src[x * static_cast<std::size_t>(step)];
                }
                break;
            }
            default:
                // Indexed rows stay packed; copying outRow bytes leaves out the stride's padding.
                std::copy(src, src + outRow, dst);
                break;
            }
        }

        DecodedImage& img = result.image.emplace();
        img.model = ColorModel::Bmp;
        img.samples = std::move(samples);
        img.palette = std::move(palette);
        img.width = width;
        img.height = height;
        // The depth of the samples as stored here, so 16 and 32 bit files report 24.
        img.bits = outBits;
        img.mask = std::move(mask);
        img.kind = ImageKind::Bmp;
    });
}

} // namespace vorn::pdf
