// The engine's own zlib (RFC 1950) encoder: one final Deflate block (RFC 1951), stored, fixed
// or dynamic Huffman, whichever the size estimates find smallest. Matching uses an exact
// three-byte prefix index whose chains hold the newest positions of each prefix, with a
// level table for search depth and lazy matching.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::pdf {

// One row of the level table.
struct DeflateLevel {
    int stop;   // a search ends once its best match reaches this length
    int deeper; // a best match below this length searches on along the same chain
    int lazy;   // a best match below this length is tried again one byte later
    int chain;  // positions kept (and examined) per prefix
};

// Levels 0..5; a level above 5 is taken as 5.
extern const std::array<DeflateLevel, 6> kDeflateLevels;

// Huffman code construction shared by the encoder (and its tests): code lengths from
// frequencies, limited to `limit` bits. Returns -1 when no symbol has a non-zero frequency.
// When exactly one has, the first symbol with frequency 0 gets frequency 1 (in `freq`) so that
// two codes of length 1 result.
int BuildHuffmanTree(std::span<std::uint32_t> freq, int lastSymbol, int limit,
                     std::span<std::uint8_t> lengths);
// Canonical codes (RFC 1951 3.2.2) for the lengths; returns the unused code space at the
// longest length (0 for a complete code).
std::int64_t BuildHuffmanCodes(std::span<const std::uint8_t> lengths, int lastSymbol,
                               std::span<std::uint16_t> codes);

namespace flate_detail {
struct SymbolCode;
struct BitWriter;
} // namespace flate_detail

class FlateEncoder {
public:
    // The zlib stream of the data at the level.
    std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> data, int level);
    std::string Encode(std::string_view data, int level);
    // The same, into a caller's buffer (cleared first), so that repeated calls reuse memory.
    void Encode(const std::uint8_t* data, std::size_t size, int level,
                std::vector<std::uint8_t>& out);

    // Block type chosen for the last stream: 0 stored, 1 fixed, 2 dynamic.
    int lastBlockType() const { return blockType_; }

private:
    // Pass 1 at a level, with the prefix index that suits the stream (see the source).
    template <int Level> void Match();
    // Matching from p on while the index covers p + 1 (below end); returns where it stopped
    // (the stream's last bytes, the index's end, or where the chains hand over to the groups).
    template <int Level, class Index>
    std::int32_t MatchPass(Index& ix, std::int32_t p, std::int32_t end, bool mayHandOver);
    void BuildGroups(std::int32_t lo, std::int32_t hi);

    // Block choice and pass 2
    using SymbolCode = flate_detail::SymbolCode;
    using BitWriter = flate_detail::BitWriter;
    int ChooseBlock();
    std::uint8_t* WriteStored(std::uint8_t* o) const;
    void WriteSymbols(BitWriter& w, const SymbolCode* lit, const SymbolCode* dist) const;
    void WriteCodeLengths(BitWriter& w, const std::uint8_t* lengths, int last) const;

    const std::uint8_t* in_ = nullptr;
    std::int32_t n_ = 0;

    // Chains: bucket (hash of the three bytes) -> newest position (or the end mark), and each
    // position's link to the one before in its bucket, for the positions within reach; both
    // hold positions + chainBase_, which moves on with every stream (see the source).
    std::vector<std::int32_t> slotHead_;
    std::vector<std::int32_t> links_;
    std::int32_t chainBase_ = 0;
    // Groups: the sort's (prefix, position) items, by prefix behind one item of no prefix, and
    // each position's place there, for a span of positions at a time. They only grow.
    std::vector<std::uint64_t> sortA_, sortB_;
    std::vector<std::int32_t> groupOf_;

    // Pass 1 output: literals and matches (see MatchPass), tokenCount_ of them. The array only
    // grows, and is reused by the streams after it.
    std::vector<std::uint32_t> tokens_;
    std::size_t tokenCount_ = 0;
    std::array<std::uint32_t, 288> litFreq_{};
    std::array<std::uint32_t, 30> distFreq_{};

    // Dynamic code built by the estimate, reused by pass 2.
    std::array<std::uint8_t, 288> dynLitLen_{};
    std::array<std::uint8_t, 30> dynDistLen_{};
    std::array<std::uint8_t, 19> clLen_{};
    std::array<std::uint32_t, 19> clFreq_{};
    int lastLit_ = 0, lastDist_ = 0, lastCl_ = 0;

    // Bytes the chosen block takes at most.
    std::size_t chosenSize_ = 0;
    int blockType_ = 0;
    // Output of the string overload, kept for the next stream.
    std::vector<std::uint8_t> scratch_;
};

} // namespace vorn::pdf
