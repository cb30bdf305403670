// Shared pieces of the raster decoders (internal to pdf/).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pdf/errors.h"
#include "pdf/image_decoders.h"
#include "platform/checked.h"

namespace vorn::pdf::detail {

// Thrown inside a decoder to give up with an error number.
struct DecodeFailure {
    std::int32_t number;
};

// Bounds-checked reads; a read outside the bytes fails with error 9.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint64_t size() const { return data_.size(); }
    bool has(std::uint64_t position, std::uint64_t count = 1) const {
        return position <= data_.size() && count <= data_.size() - position;
    }
    std::uint8_t u8(std::uint64_t position) const {
        need(position, 1);
        return data_[position];
    }
    std::uint32_t le16(std::uint64_t p) const {
        need(p, 2);
        return data_[p] | data_[p + 1] << 8;
    }
    std::uint32_t le32(std::uint64_t p) const {
        need(p, 4);
        return std::uint32_t{data_[p]} | std::uint32_t{data_[p + 1]} << 8 |
               std::uint32_t{data_[p + 2]} << 16 | std::uint32_t{data_[p + 3]} << 24;
    }
    std::uint32_t be16(std::uint64_t p) const {
        need(p, 2);
        return data_[p] << 8 | data_[p + 1];
    }
    std::uint32_t be32(std::uint64_t p) const {
        need(p, 4);
        return std::uint32_t{data_[p]} << 24 | std::uint32_t{data_[p + 1]} << 16 |
               std::uint32_t{data_[p + 2]} << 8 | std::uint32_t{data_[p + 3]};
    }
    std::span<const std::uint8_t> bytes(std::uint64_t position, std::uint64_t count) const {
        need(position, count);
        return data_.subspan(position, count);
    }
    void need(std::uint64_t position, std::uint64_t count) const {
        if (!has(position, count))
            throw DecodeFailure{err::kSubscript};
    }

private:
    std::span<const std::uint8_t> data_;
};

// Refuses images whose pixel count exceeds the limit (or is 0 in one dimension: false).
inline bool CheckSize(std::int64_t width, std::int64_t height, const DecodeLimits& limits) {
    if (width <= 0 || height <= 0)
        return false;
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > limits.maxPixels)
        throw DecodeFailure{err::kOutOfMemory};
    return true;
}

// "v v " for one component, as the colour-key mask lists minimum and maximum.
inline void AppendMaskPair(std::string& mask, unsigned value) {
    const std::string v = std::to_string(value);
    mask += v + ' ' + v + ' ';
}

template <class Body> DecodeResult RunDecoder(Body&& body) {
    DecodeResult result;
    try {
        body(result);
        // A decoded image has both sizes (checked against the limit before it was expanded) and
        // whole palette triples.
        VORN_ASSERT(!result.image || (result.image->width > 0 && result.image->height > 0 &&
                                      result.image->palette.size() % 3 == 0));
    } catch (const DecodeFailure& failure) {
        result.image.reset();
        result.errorNumber = failure.number;
    } catch (const std::bad_alloc&) {
        result.image.reset();
        result.errorNumber = err::kOutOfMemory;
    }
    return result;
}

} // namespace vorn::pdf::detail
