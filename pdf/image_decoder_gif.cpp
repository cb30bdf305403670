// GIF: one frame (image descriptor) of a GIF87a / GIF89a file, LZW-decoded into packed palette
// indices over the logical screen, stored bottom row first.
#include <array>

#include "pdf/image_decode_util.h"
#include "platform/checked.h"

namespace vorn::pdf {

namespace {

struct ColorTable {
    std::vector<std::uint8_t> palette; // padded as the image object needs it
    int bits = 0;
};

// Copies a colour table of `entries` entries: tables of 32 to 256 entries go into 768 bytes
// at 8 bits per index, of 8 or 16 entries into 48 bytes at 4 bits, of 2 or 4 as they stand.
ColorTable ReadColorTable(const detail::ByteReader& in, std::uint64_t pos, unsigned entries) {
    const auto bytes = in.bytes(pos, std::uint64_t{entries} * 3);
    ColorTable table;
    if (entries >= 32) {
        table.bits = 8;
        table.palette.assign(768, 0);
    } else if (entries >= 8) {
        table.bits = 4;
        table.palette.assign(48, 0);
    } else {
        table.bits = entries == 4 ? 2 : 1;
        table.palette.assign(std::size_t{entries} * 3, 0);
    }
    std::copy(bytes.begin(), bytes.end(), table.palette.begin());
    return table;
}

// Screen-row order of the frame's rows.
std::vector<std::uint32_t> RowOrder(std::uint32_t height, bool interlaced) {
    std::vector<std::uint32_t> order;
    order.reserve(height);
    if (!interlaced) {
        for (std::uint32_t r = 0; r < height; ++r)
            order.push_back(r);
        return order;
    }
    static const std::uint32_t kStart[4] = {0, 4, 2, 1};
    static const std::uint32_t kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (std::uint32_t r = kStart[pass]; r < height; r += kStep[pass])
            order.push_back(r);
    return order;
}

class GifFrameWriter {
public:
    GifFrameWriter(std::vector<std::uint8_t>& samples, std::uint32_t screenWidth,
                   std::uint32_t screenHeight, int bits, std::uint32_t left, std::uint32_t top,
                   std::uint32_t width, std::uint32_t height, bool interlaced)
        : samples_(samples), screenWidth_(screenWidth), screenHeight_(screenHeight), bits_(bits),
          rowBytes_((std::uint64_t{screenWidth} * static_cast<std::size_t>(bits) + 7) / 8),
          left_(left), top_(top), width_(width), rows_(RowOrder(height, interlaced)) {}

    bool full() const { return row_ >= rows_.size(); }

    void put(unsigned index) {
        if (full())
            return;
        const std::uint64_t x = std::uint64_t{left_} + column_;
        const std::uint64_t y = std::uint64_t{top_} + rows_[row_];
        if (x < screenWidth_ && y < screenHeight_) {
            const std::uint64_t bit = x * static_cast<std::size_t>(bits_);
            const unsigned shift =
                static_cast<std::uint32_t>(8 - bits_) - static_cast<unsigned>(bit % 8);
            const unsigned value = index & ((1u << bits_) - 1);
            std::uint8_t& b = samples_[(screenHeight_ - 1 - y) * rowBytes_ + bit / 8];
            b = static_cast<std::uint8_t>((b & ~(((1u << bits_) - 1) << shift)) | value << shift);
        }
        if (++column_ == width_) {
            column_ = 0;
            ++row_;
        }
    }

private:
    std::vector<std::uint8_t>& samples_;
    std::uint32_t screenWidth_, screenHeight_;
    int bits_;
    std::uint64_t rowBytes_;
    std::uint32_t left_, top_, width_;
    std::vector<std::uint32_t> rows_;
    std::size_t row_ = 0;
    std::uint32_t column_ = 0;
};

// LZW as GIF defines it, codes read least significant bit first. The end code or the end of
// the data ends the frame; a code that is not yet defined is damage.
void DecodeLzw(const std::vector<std::uint8_t>& data, int minCodeSize, GifFrameWriter& out) {
    const unsigned clear = 1u << minCodeSize;
    const unsigned end = clear + 1;
    std::array<std::uint16_t, 4096> prefix{};
    std::array<std::uint8_t, 4096> suffix{};
    std::array<std::uint8_t, 4096> first{};
    std::array<std::uint8_t, 4097> stack{};
    for (unsigned i = 0; i < clear; ++i) {
        suffix[i] = static_cast<std::uint8_t>(i);
        first[i] = static_cast<std::uint8_t>(i);
    }
    unsigned width = static_cast<std::uint32_t>(minCodeSize + 1);
    unsigned next = clear + 2;
    int previous = -1;
    std::uint64_t bitPos = 0;
    const std::uint64_t totalBits = std::uint64_t{data.size()} * 8;
    while (!out.full() && bitPos + width <= totalBits) {
        unsigned code = 0;
        for (unsigned i = 0; i < width; ++i, ++bitPos)
            code |= ((data[bitPos / 8] >> (bitPos % 8)) & 1u) << i;
        if (code == clear) {
            width = static_cast<std::uint32_t>(minCodeSize + 1);
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return;
        if (previous < 0) {
            if (code >= clear)
                throw detail::DecodeFailure{err::kInvalidFormat};
            out.put(code);
            previous = static_cast<int>(code);
            continue;
        }
        if (code > next || (code == next && next >= 4096))
            throw detail::DecodeFailure{err::kInvalidFormat};
        // Unwind the string of the code (or, for the next free code, of the previous one
        // followed by its own first character).
        std::size_t depth = 0;
        unsigned c = code == next ? static_cast<unsigned>(previous) : code;
        const std::uint8_t head = first[c];
        if (code == next)
            stack[depth++] = head;
        // Every code's prefix is an older code, so the chain ends within the table's size.
        while (c >= clear) {
            VORN_ASSERT(depth + 1 < stack.size() && prefix[c] < c);
            stack[depth++] = suffix[c];
            c = prefix[c];
        }
        VORN_ASSERT(depth < stack.size());
        stack[depth++] = suffix[c];
        while (depth > 0)
            out.put(stack[--depth]);
        if (next < 4096) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = head;
            first[next] = first[static_cast<std::size_t>(previous)];
            ++next;
            if (next == (1u << width) && width < 12)
                ++width;
        }
        previous = static_cast<int>(code);
    }
}

} // namespace

DecodeResult DecodeGif(std::span<const std::uint8_t> data, std::int32_t frame,
                       const DecodeLimits& limits) {
    return detail::RunDecoder([&](DecodeResult& result) {
        const detail::ByteReader in(data);
        if (data.size() < 6)
            return;
        const std::string signature(data.begin(), data.begin() + 6);
        if (signature != "GIF87a" && signature != "GIF89a")
            return;
        // From here on the file claims to be a GIF: data that ends early is damage.
        const std::uint32_t screenWidth = in.le16(6);
        const std::uint32_t screenHeight = in.le16(8);
        const unsigned packed = in.u8(10);
        const unsigned background = in.u8(11);
        std::uint64_t pos = 13;
        ColorTable global;
        if (packed & 0x80) {
            const unsigned entries = 2u << (packed & 7);
            global = ReadColorTable(in, pos, entries);
            pos += std::uint64_t{entries} * 3;
        }
        std::int32_t count = 0;
        for (;;) {
            const unsigned introducer = in.u8(pos++);
            if (introducer == 0x3B) // ";" trailer: the frame asked for does not exist
                return;
            if (introducer == 0x21) { // "!" extension: label, then sub-blocks
                ++pos;
                for (unsigned len = in.u8(pos++); len != 0; len = in.u8(pos++))
                    pos += len;
                continue;
            }
            if (introducer != 0x2C) // any other byte is passed over
                continue;
            const std::uint32_t left = in.le16(pos);
            const std::uint32_t top = in.le16(pos + 2);
            const std::uint32_t width = in.le16(pos + 4);
            const std::uint32_t height = in.le16(pos + 6);
            const unsigned flags = in.u8(pos + 8);
            pos += 9;
            ColorTable local;
            if (flags & 0x80) {
                const unsigned entries = 2u << (flags & 7);
                local = ReadColorTable(in, pos, entries);
                pos += std::uint64_t{entries} * 3;
            }
            const int minCodeSize = in.u8(pos++);
            std::vector<std::uint8_t> lzw;
            const bool wanted = ++count == frame;
            for (unsigned len = in.u8(pos++); len != 0; len = in.u8(pos++)) {
                const auto block = in.bytes(pos, len);
                if (wanted)
                    lzw.insert(lzw.end(), block.begin(), block.end());
                pos += len;
            }
            if (!wanted)
                continue;

            const ColorTable& table = (flags & 0x80) ? local : global;
            if (table.bits == 0 || minCodeSize < 1 || minCodeSize > 11)
                throw detail::DecodeFailure{err::kInvalidFormat};
            if (!detail::CheckSize(screenWidth, screenHeight, limits))
                return;
            DecodedImage& img = result.image.emplace();
            img.samples.assign(
                (std::uint64_t{screenWidth} * static_cast<std::size_t>(table.bits) + 7) / 8 *
                    screenHeight,
                0);
            GifFrameWriter writer(img.samples, screenWidth, screenHeight, table.bits, left, top,
                                  width, height, (flags & 0x40) != 0);
            if (width > 0 && height > 0)
                DecodeLzw(lzw, minCodeSize, writer);
            img.model = ColorModel::Gif;
            img.palette = table.palette;
            img.width = platform::checkedNarrow<std::int32_t>(screenWidth);
            img.height = platform::checkedNarrow<std::int32_t>(screenHeight);
            img.bits = table.bits;
            // The background index is the colour key. One beyond the index width matches no
            // pixel, and a mask outside the index range would make the image invalid.
            if (background < (1u << table.bits))
                detail::AppendMaskPair(img.mask, background);
            img.kind = ImageKind::Gif;
            // The image record numbers frames in 16 bits; a later frame is an overflow.
            img.frame = platform::checkedNarrow<std::int16_t>(
                frame, [] { throw detail::DecodeFailure{err::kOverflow}; });
            return;
        }
    });
}

} // namespace vorn::pdf
