#include "pdf/flate_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn::pdf {

namespace {
constexpr std::array<DeflateLevel, 6> kLevels = {{
    {4, 4, 16, 16},
    {8, 16, 32, 32},
    {8, 16, 128, 128},
    {8, 32, 128, 256},
    {32, 128, 258, 1024},
    {32, 258, 258, 4096},
}};
} // namespace

const std::array<DeflateLevel, 6> kDeflateLevels = kLevels;

namespace {

constexpr int kMaxMatch = 258;
constexpr int kMaxDistance = 32767;
// The links are kept for the last 32768 positions only: a search never follows a position
// further back than the largest distance, and that position's slot is not reused before the
// search has moved 32768 positions on.
constexpr std::size_t kWindow = 32768;

// RFC 1951 tables.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Transmission order of the code-length code lengths.
constexpr std::uint8_t kClOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

} // namespace

namespace flate_detail {
// One symbol's code, bit-reversed so that sending it least significant bit first puts its most
// significant bit first on the wire.
struct SymbolCode {
    std::uint16_t code;
    std::uint8_t length;
};
} // namespace flate_detail

namespace {
using flate_detail::SymbolCode;

struct Tables {
    std::uint8_t lenCode[kMaxMatch + 1]; // length -> length code - 257
    // Distance code of distance d: dist[d - 1] below 257, dist[256 + ((d - 1) >> 7)] above
    // (from code 16 on, every code covers whole multiples of 128).
    std::uint8_t distCode[512];
    SymbolCode fixedLit[288];
    SymbolCode fixedDist[30];
};

// Bytes bit-reversed.
constexpr std::array<std::uint8_t, 256> MakeByteReversal() {
    std::array<std::uint8_t, 256> r{};
    for (int v = 0; v < 256; ++v) {
        int x = 0;
        for (int i = 0; i < 8; ++i)
            x |= ((v >> i) & 1) << (7 - i);
        r[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(x);
    }
    return r;
}
constexpr std::array<std::uint8_t, 256> kByteReversal = MakeByteReversal();

// The low n bits of code (n from 1 to 16) in reverse order.
constexpr std::uint16_t Reverse(std::uint32_t code, int n) {
    const std::uint32_t r16 = (static_cast<std::uint32_t>(kByteReversal[code & 0xFF]) << 8) |
                              kByteReversal[(code >> 8) & 0xFF];
    return static_cast<std::uint16_t>(r16 >> (16 - n));
}

// Canonical codes (RFC 1951 3.2.2), bit-reversed. The lengths are counted into four tables in
// turn, so that runs of equal lengths do not wait on one counter.
constexpr void ReversedCodes(const std::uint8_t* lengths, int last, SymbolCode* codes) {
    int count4[4][17] = {};
    int s = 0;
    for (; s + 4 <= last + 1; s += 4) {
        ++count4[0][lengths[s]];
        ++count4[1][lengths[s + 1]];
        ++count4[2][lengths[s + 2]];
        ++count4[3][lengths[s + 3]];
    }
    for (; s <= last; ++s)
        ++count4[0][lengths[s]];
    int count[17];
    for (int len = 0; len <= 16; ++len)
        count[len] = count4[0][len] + count4[1][len] + count4[2][len] + count4[3][len];
    count[0] = 0;
    std::uint32_t next[17] = {0};
    std::uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code + static_cast<std::uint32_t>(count[len - 1])) << 1;
        next[len] = code;
    }
    for (s = 0; s <= last; ++s) {
        const int len = lengths[s];
        codes[s].length = static_cast<std::uint8_t>(len);
        codes[s].code = len ? Reverse(next[len]++, len) : 0;
    }
}

constexpr Tables MakeTables() {
    Tables x{};
    for (int c = 0; c < 29; ++c) {
        const int top = c == 28 ? 258 : kLengthBase[c] + (1 << kLengthExtra[c]) - 1;
        for (int l = kLengthBase[c]; l <= top && l <= kMaxMatch; ++l)
            x.lenCode[l] = static_cast<std::uint8_t>(c);
    }
    x.lenCode[258] = 28;
    for (int c = 0; c < 30; ++c) {
        const int top = kDistBase[c] + (1 << kDistExtra[c]) - 1;
        for (int d = kDistBase[c]; d <= top && d <= kMaxDistance; ++d) {
            if (d <= 256)
                x.distCode[d - 1] = static_cast<std::uint8_t>(c);
            else
                x.distCode[256 + ((d - 1) >> 7)] = static_cast<std::uint8_t>(c);
        }
    }
    std::uint8_t litLen[288] = {}, distLen[30] = {};
    for (int s = 0; s < 288; ++s)
        litLen[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    for (int s = 0; s < 30; ++s)
        distLen[s] = 5;
    ReversedCodes(litLen, 287, x.fixedLit);
    ReversedCodes(distLen, 29, x.fixedDist);
    return x;
}

constexpr Tables kTables = MakeTables();

inline int DistanceCode(int distance) {
    const int d = distance - 1;
    return kTables.distCode[d < 256 ? d : 256 + (d >> 7)];
}

// Little-endian stores into the output.
inline void Store64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

} // namespace

namespace flate_detail {
// Bits least significant first through a 64-bit accumulator: Put adds bits, Flush writes the
// whole bytes (always eight, of which the unfinished ones are rewritten by the next flush).
// At most 56 bits may be put between two flushes; the buffer needs 8 bytes of room past the
// last byte written.
struct BitWriter {
    std::uint8_t* p;
    std::uint64_t acc = 0;
    int count = 0;
    void Put(std::uint64_t value, int n) {
        acc |= value << count;
        count += n;
    }
    void Flush() {
        Store64(p, acc);
        p += count >> 3;
        acc >>= count & ~7;
        count &= 7;
    }
    // The last unfinished byte, padded with zero bits.
    void Finish() {
        Flush();
        if (count) {
            *p++ = static_cast<std::uint8_t>(acc);
            acc = 0;
            count = 0;
        }
    }
};
} // namespace flate_detail

namespace {

// Adler-32 (RFC 1950). Sums are reduced every 5552 bytes, the most that keeps b in 32 bits. Each
// 16-byte block adds 16 a + sum (16 - i) x_i to b and sum x_i to a, so the blocks need no
// byte-by-byte chain; the SSE2 form computes those sums four lanes at a time.
std::uint32_t Adler32(const std::uint8_t* p, std::size_t n) {
    constexpr std::uint32_t kBase = 65521;
    constexpr std::size_t kChunk = 5552; // a multiple of 16
    std::uint32_t a = 1, b = 0;
    while (n >= 16) {
        std::size_t chunk = std::min(n, kChunk) & ~static_cast<std::size_t>(15);
        n -= chunk;
        const std::size_t blocks = chunk / 16;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i wLo = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
        const __m128i wHi = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
        __m128i vs1 = zero; // byte sum so far in this chunk (lane 0 and 2 of psadbw)
        __m128i vps = zero; // sum over blocks of the byte sum before each block
        __m128i vs2 = zero; // weighted sums
        for (std::size_t k = 0; k < blocks; ++k, p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            vps = _mm_add_epi32(vps, vs1);
            vs1 = _mm_add_epi32(vs1, _mm_sad_epu8(x, zero));
            vs2 = _mm_add_epi32(vs2, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), wLo));
            vs2 = _mm_add_epi32(vs2, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), wHi));
        }
        alignas(16) std::uint32_t s1[4], ps[4], s2[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(s1), vs1);
        _mm_store_si128(reinterpret_cast<__m128i*>(ps), vps);
        _mm_store_si128(reinterpret_cast<__m128i*>(s2), vs2);
        const std::uint32_t sum1 = s1[0] + s1[2];
        const std::uint32_t sumPs = ps[0] + ps[2];
        const std::uint32_t sum2 = s2[0] + s2[1] + s2[2] + s2[3];
#else
        std::uint32_t sum1 = 0, sumPs = 0, sum2 = 0;
        for (std::size_t k = 0; k < blocks; ++k, p += 16) {
            sumPs += sum1;
            std::uint32_t bs = 0, ws = 0;
            for (int i = 0; i < 16; ++i) {
                bs += p[i];
                ws += static_cast<std::uint32_t>(16 - i) * p[i];
            }
            sum1 += bs;
            sum2 += ws;
        }
#endif
        b += 16 * (static_cast<std::uint32_t>(blocks) * a + sumPs) + sum2;
        a += sum1;
        a %= kBase;
        b %= kBase;
    }
    while (n--) {
        a += *p++;
        b += a;
    }
    a %= kBase;
    b %= kBase;
    return (b << 16) | a;
}

// The run scheme of code lengths shared by counting and writing: emit (symbol, extra value,
// extra bit count) for each symbol sent.
template <class Emit> void ScanCodeLengths(const std::uint8_t* lengths, int last, Emit emit) {
    int prev = -1;
    int next = lengths[0];
    int count = 0;
    int maxCount = 7, minCount = 4;
    if (next == 0)
        maxCount = 138, minCount = 3;
    for (int n = 0; n <= last; ++n) {
        int cur = next;
        next = n + 1 <= last ? lengths[n + 1] : -1;
        if (++count < maxCount && cur == next)
            continue;
        if (count < minCount) {
            for (int k = 0; k < count; ++k)
                emit(cur, 0, 0);
        } else if (cur != 0) {
            if (cur != prev) {
                emit(cur, 0, 0);
                --count;
            }
            emit(16, count - 3, 2);
        } else if (count <= 10) {
            emit(17, count - 3, 3);
        } else {
            emit(18, count - 11, 7);
        }
        count = 0;
        prev = cur;
        if (next == 0)
            maxCount = 138, minCount = 3;
        else if (cur == next)
            maxCount = 6, minCount = 3;
        else
            maxCount = 7, minCount = 4;
    }
}

// The tree builder's symbol limit (286 literal/length or 19 code-length symbols and room).
constexpr int kMaxTreeSymbols = 320;
using SymbolKeys = std::array<std::uint64_t, kMaxTreeSymbols>;

// A node's key: its frequency above its name's complement, so the smallest key is the node
// of lowest frequency and, of equal frequencies, of the later name.
std::uint64_t NodeKey(std::uint64_t f, int sym) {
    return (f << 9) | static_cast<std::uint64_t>(511 - sym);
}

// The keys of the used symbols, sorted; answers their count.
std::size_t SortLeaves(std::span<const std::uint32_t> freq, int n, int used, SymbolKeys& leaves) {
    std::size_t leafCount = 0;
    std::uint32_t maxFreq = 0;
    for (int s = 0; s < n; ++s)
        maxFreq = std::max(maxFreq, freq[static_cast<std::size_t>(s)]);
    if (used > 64 && maxFreq < 65536) {
        // Two stable counting passes, on the frequency's low byte then its high byte, over the
        // symbols taken from the last: equal frequencies stay in key order (later names first).
        SymbolKeys tmp;
        std::uint32_t lo[256] = {}, hi[256] = {};
        for (int s = n - 1; s >= 0; --s)
            if (freq[static_cast<std::size_t>(s)]) {
                tmp[leafCount++] = NodeKey(freq[static_cast<std::size_t>(s)], s);
                ++lo[freq[static_cast<std::size_t>(s)] & 0xFF];
                ++hi[freq[static_cast<std::size_t>(s)] >> 8];
            }
        std::uint32_t sumLo = 0, sumHi = 0;
        for (int v = 0; v < 256; ++v) {
            const std::uint32_t cl = lo[v], ch = hi[v];
            lo[v] = sumLo;
            hi[v] = sumHi;
            sumLo += cl;
            sumHi += ch;
        }
        for (std::size_t i = 0; i < leafCount; ++i)
            leaves[lo[(tmp[i] >> 9) & 0xFF]++] = tmp[i];
        for (std::size_t i = 0; i < leafCount; ++i)
            tmp[hi[(leaves[i] >> 17) & 0xFF]++] = leaves[i];
        std::copy(tmp.begin(), tmp.begin() + static_cast<std::ptrdiff_t>(leafCount),
                  leaves.begin());
    } else {
        for (int s = 0; s < n; ++s)
            if (freq[static_cast<std::size_t>(s)])
                leaves[leafCount++] = NodeKey(freq[static_cast<std::size_t>(s)], s);
        std::sort(leaves.begin(), leaves.begin() + static_cast<std::ptrdiff_t>(leafCount));
    }
    return leafCount;
}

// Merges the two nodes of smallest key until one is left and sets every node's parent;
// answers the number of nodes. The leaves wait sorted by key; the merged nodes in a second
// sorted queue, which a new node joins at the back or just before the nodes of its frequency
// with larger keys (merged frequencies never decrease, and every node made later has a larger
// frequency than both it was made of), so the smallest key is always at the front of one of
// the two.
int MergeNodes(const SymbolKeys& leaves, std::size_t leafCount, int n,
               std::array<std::uint16_t, 2 * kMaxTreeSymbols>& parent) {
    SymbolKeys merged;
    std::array<std::uint16_t, kMaxTreeSymbols> nodeOf; // name -> current node
    for (int s = 0; s < n; ++s)
        nodeOf[static_cast<std::size_t>(s)] = static_cast<std::uint16_t>(s);
    std::size_t leafAt = 0, mergedAt = 0, mergedEnd = 0;
    auto take = [&]() {
        if (mergedAt == mergedEnd || (leafAt < leafCount && leaves[leafAt] < merged[mergedAt]))
            return leaves[leafAt++];
        return merged[mergedAt++];
    };
    int nodes = n;
    for (std::size_t left = leafCount; left >= 2; --left) {
        const std::uint64_t ka = take();
        const std::uint64_t kb = take();
        const int a = 511 - static_cast<int>(ka & 511);
        const int b = 511 - static_cast<int>(kb & 511);
        parent[nodeOf[static_cast<std::size_t>(a)]] = static_cast<std::uint16_t>(nodes);
        parent[nodeOf[static_cast<std::size_t>(b)]] = static_cast<std::uint16_t>(nodes);
        nodeOf[static_cast<std::size_t>(a)] = static_cast<std::uint16_t>(nodes);
        ++nodes;
        const std::uint64_t k = NodeKey((ka >> 9) + (kb >> 9), a);
        std::size_t i = mergedEnd++;
        for (; i > mergedAt && merged[i - 1] > k; --i)
            merged[i] = merged[i - 1];
        merged[i] = k;
    }
    return nodes;
}

// Each used symbol's length, the depth of its leaf; answers the largest.
int LeafDepths(std::span<const std::uint32_t> freq, int n, int nodes,
               const std::array<std::uint16_t, 2 * kMaxTreeSymbols>& parent,
               std::span<std::uint8_t> lengths) {
    // Depths from the root (the last merged node) down: a node's parent was made after it.
    std::array<std::uint8_t, 2 * kMaxTreeSymbols> depth;
    depth[static_cast<std::size_t>(nodes - 1)] = 0;
    for (int v = nodes - 2; v >= n; --v)
        depth[static_cast<std::size_t>(v)] =
            static_cast<std::uint8_t>(depth[parent[static_cast<std::size_t>(v)]] + 1);
    int maxLen = 0;
    for (int s = 0; s < n; ++s)
        if (freq[static_cast<std::size_t>(s)]) {
            lengths[static_cast<std::size_t>(s)] =
                static_cast<std::uint8_t>(depth[parent[static_cast<std::size_t>(s)]] + 1);
            maxLen = std::max<int>(maxLen, lengths[static_cast<std::size_t>(s)]);
        }
    return maxLen;
}

// Cuts the lengths to `limit` (ITU-T T.81 Annex K.3) and hands them out again, shortest
// first, in the order of the unlimited lengths (then of the symbols).
void LimitLengths(int n, int maxLen, int limit, std::span<std::uint8_t> lengths) {
    std::array<int, kMaxTreeSymbols + 2> count{};
    for (int s = 0; s < n; ++s)
        ++count[lengths[static_cast<std::size_t>(s)]];
    count[0] = 0;
    for (int i = maxLen; i > limit; --i) {
        while (count[static_cast<std::size_t>(i)] > 0) {
            int j = i - 2;
            while (j > 0 && count[static_cast<std::size_t>(j)] == 0)
                --j;
            count[static_cast<std::size_t>(i)] -= 2;
            count[static_cast<std::size_t>(i - 1)] += 1;
            count[static_cast<std::size_t>(j + 1)] += 2;
            count[static_cast<std::size_t>(j)] -= 1;
        }
    }
    std::array<std::uint16_t, kMaxTreeSymbols> order;
    std::array<int, kMaxTreeSymbols + 2> start{};
    for (int s = 0; s < n; ++s)
        if (lengths[static_cast<std::size_t>(s)])
            ++start[lengths[static_cast<std::size_t>(s)] + 1];
    for (int len = 1; len <= maxLen + 1; ++len)
        start[static_cast<std::size_t>(len)] += start[static_cast<std::size_t>(len - 1)];
    for (int s = 0; s < n; ++s)
        if (lengths[static_cast<std::size_t>(s)])
            order[static_cast<std::size_t>(start[lengths[static_cast<std::size_t>(s)]]++)] =
                static_cast<std::uint16_t>(s);
    std::size_t k = 0;
    for (int len = 1; len <= limit; ++len)
        for (int c = 0; c < count[static_cast<std::size_t>(len)]; ++c)
            lengths[order[k++]] = static_cast<std::uint8_t>(len);
}

} // namespace

int BuildHuffmanTree(std::span<std::uint32_t> freq, int lastSymbol, int limit,
                     std::span<std::uint8_t> lengths) {
    const int n = lastSymbol + 1;
    if (n > kMaxTreeSymbols)
        return -1;
    int used = 0;
    for (int s = 0; s < n; ++s) {
        lengths[static_cast<std::size_t>(s)] = 0;
        used += freq[static_cast<std::size_t>(s)] != 0;
    }
    if (used == 0)
        return -1;
    if (used == 1) {
        for (int s = 0; s < n; ++s)
            if (freq[static_cast<std::size_t>(s)] == 0) {
                freq[static_cast<std::size_t>(s)] = 1;
                break;
            }
    }
    // A node is named by its first symbol; the merged node keeps the name of the smaller of
    // the two. Nodes 0..n-1 are the leaves, n.. the merged nodes; a symbol's length is the
    // depth of its leaf, one bit for every merge its node took part in.
    SymbolKeys leaves;
    const std::size_t leafCount = SortLeaves(freq, n, used, leaves);
    std::array<std::uint16_t, 2 * kMaxTreeSymbols> parent; // node -> merged node
    const int nodes = MergeNodes(leaves, leafCount, n, parent);
    const int maxLen = LeafDepths(freq, n, nodes, parent, lengths);
    if (maxLen > limit)
        LimitLengths(n, maxLen, limit, lengths);
    return 0;
}

std::int64_t BuildHuffmanCodes(std::span<const std::uint8_t> lengths, int lastSymbol,
                               std::span<std::uint16_t> codes) {
    int count[17] = {0};
    for (int s = 0; s <= lastSymbol; ++s)
        if (lengths[static_cast<std::size_t>(s)] > 0 && lengths[static_cast<std::size_t>(s)] <= 16)
            ++count[lengths[static_cast<std::size_t>(s)]];
    std::uint32_t next[17] = {0};
    std::uint32_t code = 0;
    int longest = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code + static_cast<std::uint32_t>(count[len - 1])) << 1;
        if (len == 1)
            code = 0;
        next[len] = code;
        if (count[len])
            longest = len;
    }
    for (int s = 0; s <= lastSymbol; ++s) {
        int len = lengths[static_cast<std::size_t>(s)];
        codes[static_cast<std::size_t>(s)] = len ? static_cast<std::uint16_t>(next[len]++) : 0;
    }
    if (longest == 0)
        return 0;
    // Unused code space at the longest length.
    std::int64_t space = 1LL << longest;
    for (int len = 1; len <= longest; ++len)
        space -= static_cast<std::int64_t>(count[len]) << (longest - len);
    return space;
}

// ---- Prefix index ----
//
// Two forms of the same index, which give a search exactly the earlier positions with the same
// three bytes, newest first:
// - chains: one linked list of positions per hash bucket, newest first; a search skips the
//   positions of other prefixes that share the bucket. Inserting is cheap, but every candidate
//   is a dependent load, so long walks are slow.
// - groups: the positions sorted by prefix, and by position within a prefix. Positions are
//   indexed in ascending order, so the indexed positions of a prefix are always those of its
//   group below the position searched; a search walks the group down from there without
//   dependent loads, and inserting costs nothing, but the sort costs more than inserting.
// Matching starts on the chains and moves to the groups when the searches walk long.

namespace {
inline std::uint32_t PrefixAt(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) |
           p[2];
}

// Length of the match of cand and cur, whose first three bytes are equal, up to maxLen.
inline int MatchLength(const std::uint8_t* cand, const std::uint8_t* cur, int maxLen) {
    int len = 3;
    while (len + 8 <= maxLen) {
        std::uint64_t x, y;
        std::memcpy(&x, cand + len, 8);
        std::memcpy(&y, cur + len, 8);
        const std::uint64_t diff = x ^ y;
        if (diff) {
            if constexpr (std::endian::native == std::endian::little)
                return len + (std::countr_zero(diff) >> 3);
            else
                return len + (std::countl_zero(diff) >> 3);
        }
        len += 8;
    }
    while (len < maxLen && cand[len] == cur[len])
        ++len;
    return len;
}

inline bool TooFar(std::int32_t p, std::int32_t c) {
    return static_cast<std::uint32_t>(p) - static_cast<std::uint32_t>(c) >
           static_cast<std::uint32_t>(kMaxDistance);
}

// Where a search stands in its list of candidates, and how many it has passed.
struct Cursor {
    std::int32_t at;
    int passed;
};

struct Found {
    int len;
    std::int32_t pos;
};

constexpr std::uint32_t kHashMul = 2654435761u;
// The end of a chain: further back than any distance from any position of any stream.
constexpr std::int32_t kNoPosition = static_cast<std::int32_t>(0xC0C0C0C0u);
// Chain links are built this many positions ahead of the searches, into a ring of twice that
// many: a search reads links up to kMaxDistance back only, which the next chunk never reaches.
constexpr std::int32_t kLinkChunk = 32768;
constexpr std::size_t kLinkRing = 2 * kLinkChunk;

// The three bytes at p, as the chains key them (p + 3 must be readable).
inline std::uint32_t ChainKey(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little)
        return v & 0xFFFFFF;
    else
        return v >> 8;
}

// Positions are kept as position + base, where base moves on past every earlier stream's
// positions by more than the largest distance, so that the bucket heads left by earlier streams
// read as too far back and the table is never cleared between streams. The links of a chunk of
// positions are made in one tight pass before they are searched; searching inserts nothing.
struct ChainIndex {
    const std::uint8_t* in;
    std::int32_t* head;
    std::int32_t* links; // ring: (position + base) -> the previous one of its bucket, + base
    int shift;
    std::int32_t base;
    std::int32_t built; // positions below are linked
    std::int32_t last;  // the last position with three bytes

    // Links positions up to q + 1 (at most last) before a search at q or q + 1.
    void Ready(std::int32_t q) {
        if (q + 1 >= built && built <= last)
            Build();
    }
    void Build() {
        const std::int32_t to = std::min(built + kLinkChunk, last + 1);
        const std::int32_t whole = std::min(to, last); // positions whose fourth byte exists
        std::int32_t q = built;
        for (; q < whole; ++q) {
            const std::int32_t a = q + base;
            std::int32_t& h = head[(ChainKey(in + q) * kHashMul) >> shift];
            links[static_cast<std::size_t>(a) & (kLinkRing - 1)] = h;
            h = a;
        }
        for (; q < to; ++q) {
            const std::int32_t a = q + base;
            std::int32_t& h = head[(PrefixKey(q) * kHashMul) >> shift];
            links[static_cast<std::size_t>(a) & (kLinkRing - 1)] = h;
            h = a;
        }
        built = to;
    }
    std::uint32_t PrefixKey(std::int32_t q) const {
        const std::uint8_t b[4] = {in[q], in[q + 1], in[q + 2], 0};
        return ChainKey(b);
    }
    void Insert(std::int32_t) {}
    void InsertRange(std::int32_t, std::int32_t) {}
    std::uint32_t Key(const std::uint8_t* s) const { return ChainKey(s); }
    // Earlier positions than `indexed` only (a search at p + 1 before p is indexed).
    Cursor Start(std::int32_t p, std::int32_t indexed) const {
        std::int32_t a = links[static_cast<std::size_t>(p + base) & (kLinkRing - 1)];
        if (a == indexed + base && indexed < p)
            a = links[static_cast<std::size_t>(a) & (kLinkRing - 1)];
        return Cursor{a, 0};
    }
    // The next candidate of the prefix key, or -1 at the end (which stays the end).
    std::int32_t Next(Cursor& c, std::int32_t p, std::uint32_t key) const {
        const std::int32_t pa = p + base;
        for (;;) {
            const std::int32_t x = c.at;
            if (TooFar(pa, x)) {
                c.at = kNoPosition;
                return -1;
            }
            c.at = links[static_cast<std::size_t>(x) & (kLinkRing - 1)];
            const std::int32_t xr = x - base;
            if (ChainKey(in + xr) == key)
                return xr;
        }
    }
};

// Groups of positions lo .. hi - 1: (prefix << 32 | position) items in order, item -1 holding
// no prefix, and each position's place there (by position - lo).
struct GroupIndex {
    const std::uint64_t* items;
    const std::int32_t* place;
    std::int32_t lo;

    void Ready(std::int32_t) {}
    void Insert(std::int32_t) {}
    void InsertRange(std::int32_t, std::int32_t) {}
    std::uint32_t Key(const std::uint8_t* s) const { return PrefixAt(s); }
    Cursor Start(std::int32_t p, std::int32_t indexed) const {
        std::int32_t at = place[p - lo] - 1;
        // The one position of the group between the indexed ones and p (a search at p + 1
        // while p is not yet indexed).
        if (static_cast<std::int32_t>(static_cast<std::uint32_t>(items[at])) >= indexed)
            --at;
        return Cursor{at, 0};
    }
    std::int32_t Next(Cursor& c, std::int32_t p, std::uint32_t key) const {
        const std::uint64_t item = items[c.at];
        const std::int32_t x = static_cast<std::int32_t>(static_cast<std::uint32_t>(item));
        // Another prefix (the group's end) or a position too far back: the search, and any
        // search on from here, ends.
        if ((item >> 32) != key || TooFar(p, x))
            return -1;
        --c.at;
        return x;
    }
};

// The longest match at p among the next candidates of the cursor, at most `Chain` of them in
// all (the cursor's passed ones included), newest first; a strictly longer match replaces the
// best, and the search ends once the best reaches `stop`. stopOnly: the caller takes the result
// only when it reaches `stop`, so a candidate that differs at the stop length's last byte can be
// passed over (it neither ends the search nor changes what the caller takes).
template <int Chain, class Index>
inline Found FindLongestMatch(const Index& ix, const std::uint8_t* in, std::int32_t n,
                              std::int32_t p, int stop, bool stopOnly, Cursor& cur) {
    Found f{2, 0};
    int maxLen = n - 1 - p;
    if (maxLen > kMaxMatch)
        maxLen = kMaxMatch;
    if (maxLen < 3 || (stopOnly && stop > maxLen))
        return f;
    const std::uint8_t* s = in + p;
    const std::uint32_t key = ix.Key(s);
    const int probe = stopOnly ? stop - 1 : 0;
    while (cur.passed < Chain) {
        const std::int32_t c = ix.Next(cur, p, key);
        if (c < 0)
            break;
        ++cur.passed;
        const std::uint8_t* cand = in + c;
        // Only a candidate that also matches at the current best length can be longer.
        if (cand[f.len] != s[f.len] || cand[probe] != s[probe])
            continue;
        const int len = MatchLength(cand, s, maxLen);
        if (len > f.len) {
            f.len = len;
            f.pos = c;
            if (len >= stop || len >= maxLen)
                break;
        }
    }
    return f;
}
} // namespace

// Positions lo .. hi - 1 (hi at most n - 2) sorted by their three bytes: three stable counting
// passes, on the third byte, the second and the first, over (prefix, position) items.
void FlateEncoder::BuildGroups(std::int32_t lo, std::int32_t hi) {
    const std::size_t first = static_cast<std::size_t>(lo);
    const std::size_t m = static_cast<std::size_t>(hi);
    const std::size_t count = m - first;
    const std::uint8_t* in = in_;
    if (sortB_.size() < count) {
        sortA_.resize(count + 1);
        sortB_.resize(count);
        groupOf_.resize(count);
    }
    // Byte counts of positions first .. m - 1 at offsets 0, 1 and 2, from one count of the
    // bytes first .. m + 1.
    std::uint32_t h[3][256];
    {
        std::uint32_t c4[4][256] = {};
        std::size_t i = first;
        const std::size_t n = m + 2;
        for (; i + 4 <= n; i += 4) {
            ++c4[0][in[i]];
            ++c4[1][in[i + 1]];
            ++c4[2][in[i + 2]];
            ++c4[3][in[i + 3]];
        }
        for (; i < n; ++i)
            ++c4[0][in[i]];
        for (int v = 0; v < 256; ++v) {
            const std::uint32_t all = c4[0][v] + c4[1][v] + c4[2][v] + c4[3][v];
            h[0][v] = h[1][v] = h[2][v] = all;
        }
        --h[0][in[m]];
        --h[0][in[m + 1]];
        --h[1][in[first]];
        --h[1][in[m + 1]];
        --h[2][in[first]];
        --h[2][in[first + 1]];
    }
    for (auto& t : h) {
        std::uint32_t sum = 0;
        for (std::uint32_t& v : t) {
            const std::uint32_t c = v;
            v = sum;
            sum += c;
        }
    }
    sortA_[0] = ~0ull; // before the first group
    std::uint64_t* A = sortA_.data() + 1;
    std::uint64_t* B = sortB_.data();
    std::int32_t* place = groupOf_.data();
    for (std::size_t q = first; q < m; ++q)
        A[h[2][in[q + 2]]++] = (static_cast<std::uint64_t>(PrefixAt(in + q)) << 32) | q;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t item = A[k];
        B[h[1][(item >> 40) & 0xFF]++] = item;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t item = B[k];
        const std::size_t at = h[0][(item >> 48) & 0xFF]++;
        A[at] = item;
        place[static_cast<std::uint32_t>(item) - first] = static_cast<std::int32_t>(at);
    }
}

// ---- Pass 1 ----

namespace {
// The chains hand over to the groups when their searches have walked more than this many
// candidates per position over the last kSwitchSpan positions, and at least kSwitchRest
// positions remain: a candidate costs the chains a dependent load, the groups a sort of every
// position left.
constexpr int kSwitchRate = 4;
constexpr std::int32_t kSwitchSpan = 4096;
constexpr std::int32_t kSwitchRest = 16384;
// The groups are sorted for this many positions at a time (and the 32767 before them, still
// within reach), which bounds their memory for any stream length.
constexpr std::int32_t kGroupSpan = 1 << 18;
} // namespace

template <int Level, class Index>
std::int32_t FlateEncoder::MatchPass(Index& ix, std::int32_t p, std::int32_t end,
                                     bool mayHandOver) {
    constexpr DeflateLevel lv = kLevels[Level];
    const std::uint8_t* in = in_;
    const std::int32_t n = n_;
    const std::int32_t lastIndexed = n - 3;
    std::uint32_t* tok = tokens_.data() + tokenCount_;
    std::uint32_t* litFreq = litFreq_.data();
    std::uint32_t* distFreq = distFreq_.data();
    auto literal = [&](std::int32_t q) {
        const std::uint8_t c = in[q];
        *tok++ = c;
        ++litFreq[c];
    };
    std::int32_t checkAt = mayHandOver ? p + kSwitchSpan : n;
    std::int64_t walked = 0;
    // A search at p reads the index at p and p + 1.
    while (p + 3 <= n - 1 && p + 1 < end) {
        if (p >= checkAt) {
            if (walked > static_cast<std::int64_t>(kSwitchRate) * kSwitchSpan &&
                n - p >= kSwitchRest)
                break;
            walked = 0;
            checkAt = p + kSwitchSpan;
        }
        ix.Ready(p);
        Cursor cur = ix.Start(p, p);
        Found f = FindLongestMatch<lv.chain>(ix, in, n, p, lv.stop, false, cur);
        if constexpr (lv.deeper > lv.stop) {
            // Below the stop length the first search has used the chain up.
            if (f.len >= lv.stop && f.len < lv.deeper) {
                const Found g = FindLongestMatch<lv.chain>(ix, in, n, p, f.len, true, cur);
                if (g.len > f.len)
                    f = g;
            }
        }
        walked += cur.passed;
        if (f.len >= 3 && f.len < lv.lazy) {
            Cursor next = ix.Start(p + 1, p);
            const Found g = FindLongestMatch<lv.chain>(ix, in, n, p + 1, f.len, true, next);
            walked += next.passed;
            if (g.len > f.len) {
                literal(p);
                ix.Insert(p);
                ++p;
                f = g;
            }
        }
        if (f.len == 3 && p - f.pos > 4096)
            f.len = 0;
        if (f.len >= 3) {
            const int distance = p - f.pos;
            const int dc = DistanceCode(distance);
            // Token: bit 31, distance code in bits 23..27, length - 3 in bits 15..22,
            // distance - 1 in bits 0..14.
            *tok++ = 0x80000000u | (static_cast<std::uint32_t>(dc) << 23) |
                     (static_cast<std::uint32_t>(f.len - 3) << 15) |
                     static_cast<std::uint32_t>(distance - 1);
            ++litFreq[257 + kTables.lenCode[f.len]];
            ++distFreq[dc];
            const std::int32_t to = std::min(p + f.len - 1, lastIndexed);
            ix.InsertRange(p, to);
            p += f.len;
        } else {
            literal(p);
            ix.Insert(p);
            ++p;
        }
    }
    tokenCount_ = static_cast<std::size_t>(tok - tokens_.data());
    return p;
}

// Pass 1: the chains first; once their searches walk long, the groups for the rest, built for
// the positions still within reach (both give the same candidates, so the switch changes
// nothing in the output).
template <int Level> void FlateEncoder::Match() {
    std::int32_t p = 0;
    if (n_ >= 4) {
        int bits = 9;
        while (bits < 17 && (1 << (bits - 1)) < n_)
            ++bits;
        const std::size_t buckets = static_cast<std::size_t>(1) << bits;
        if (slotHead_.size() < buckets)
            slotHead_.resize(buckets, kNoPosition);
        if (links_.size() != kLinkRing)
            links_.resize(kLinkRing);
        // Positions + base stay below 2^30 (and kNoPosition stays too far from all of them).
        if (static_cast<std::size_t>(static_cast<std::int64_t>(chainBase_) + n_) + kWindow >
            (std::int64_t{1} << 30)) {
            std::fill(slotHead_.begin(), slotHead_.end(), kNoPosition);
            chainBase_ = 0;
        }
        const std::int32_t m = n_ - 2; // positions with three bytes
        ChainIndex chains{in_, slotHead_.data(), links_.data(), 32 - bits, chainBase_, 0, m - 1};
        const std::int64_t next =
            static_cast<std::int64_t>(chainBase_) + n_ + std::int64_t{kWindow};
        chainBase_ = static_cast<std::int32_t>(std::min<std::int64_t>(next, std::int64_t{1} << 30));
        p = MatchPass<Level>(chains, 0, m, true);
        while (p + 3 <= n_ - 1) {
            const std::int32_t lo = std::max<std::int32_t>(0, p - kMaxDistance);
            const std::int32_t hi = m - p > kGroupSpan ? p + kGroupSpan : m;
            BuildGroups(lo, hi);
            GroupIndex groups{sortA_.data() + 1, groupOf_.data(), lo};
            p = MatchPass<Level>(groups, p, hi, false);
        }
    }
    std::uint32_t* tok = tokens_.data() + tokenCount_;
    for (; p < n_; ++p) {
        *tok++ = in_[p];
        ++litFreq_[in_[p]];
    }
    tokenCount_ = static_cast<std::size_t>(tok - tokens_.data());
}

// ---- Block choice ----

int FlateEncoder::ChooseBlock() {
    const std::int64_t stored = static_cast<std::int64_t>(n_) + 5;
    // Fixed code.
    std::int64_t bits = 0;
    for (int s = 0; s < 288; ++s) {
        if (!litFreq_[static_cast<std::size_t>(s)])
            continue;
        std::int64_t per = kTables.fixedLit[s].length;
        if (s >= 257 && s <= 285)
            per += kLengthExtra[s - 257];
        bits += per * litFreq_[static_cast<std::size_t>(s)];
    }
    for (int d = 0; d < 30; ++d)
        bits +=
            static_cast<std::int64_t>(5 + kDistExtra[d]) * distFreq_[static_cast<std::size_t>(d)];
    const std::int64_t fixed = (bits + 3) / 8 + 1;
    // Dynamic code.
    std::int64_t dynamic = 1LL << 30;
    int r1 = BuildHuffmanTree(litFreq_, 287, 15, dynLitLen_);
    int r2 = BuildHuffmanTree(distFreq_, 29, 15, dynDistLen_);
    if (r1 == 0 && r2 == 0) {
        lastLit_ = 287;
        while (lastLit_ > 0 && dynLitLen_[static_cast<std::size_t>(lastLit_)] == 0)
            --lastLit_;
        lastDist_ = 29;
        while (lastDist_ > 0 && dynDistLen_[static_cast<std::size_t>(lastDist_)] == 0)
            --lastDist_;
        clFreq_.fill(0);
        auto count = [&](int sym, int, int) { ++clFreq_[static_cast<std::size_t>(sym)]; };
        ScanCodeLengths(dynLitLen_.data(), lastLit_, count);
        ScanCodeLengths(dynDistLen_.data(), lastDist_, count);
        BuildHuffmanTree(clFreq_, 18, 7, clLen_);
        lastCl_ = 18;
        while (lastCl_ > 0 && clLen_[kClOrder[lastCl_]] == 0)
            --lastCl_;
        std::int64_t b = 0;
        for (int s = 0; s < 288; ++s) {
            if (!litFreq_[static_cast<std::size_t>(s)])
                continue;
            std::int64_t per = dynLitLen_[static_cast<std::size_t>(s)];
            if (s >= 257 && s <= 285)
                per += kLengthExtra[s - 257];
            b += per * litFreq_[static_cast<std::size_t>(s)];
        }
        for (int d = 0; d < 30; ++d)
            b += static_cast<std::int64_t>(dynDistLen_[static_cast<std::size_t>(d)] +
                                           kDistExtra[d]) *
                 distFreq_[static_cast<std::size_t>(d)];
        b += 3LL * lastCl_;
        for (int s = 0; s < 19; ++s)
            b += static_cast<std::int64_t>(clFreq_[static_cast<std::size_t>(s)]) *
                 clLen_[static_cast<std::size_t>(s)];
        b += 2LL * clFreq_[16] + 3LL * clFreq_[17] + 7LL * clFreq_[18];
        dynamic = (b + 3) / 8 + 1;
    }
    int type = 0;
    std::int64_t size = stored;
    if (fixed < size)
        type = 1, size = fixed;
    if (dynamic < size)
        type = 2, size = dynamic;
    // The dynamic estimate leaves out the 17 header bits and one 3-bit code-length entry.
    chosenSize_ = static_cast<std::size_t>(size) + 3;
    return type;
}

// ---- Pass 2 ----

std::uint8_t* FlateEncoder::WriteStored(std::uint8_t* o) const {
    std::int32_t pos = 0;
    do {
        const std::int32_t len = std::min<std::int32_t>(65535, n_ - pos);
        // Block header (final bit, type 00) padded to the byte boundary.
        *o++ = pos + len >= n_ ? 1 : 0;
        o[0] = static_cast<std::uint8_t>(len);
        o[1] = static_cast<std::uint8_t>(len >> 8);
        o[2] = static_cast<std::uint8_t>(~len);
        o[3] = static_cast<std::uint8_t>((~len) >> 8);
        o += 4;
        if (len)
            std::memcpy(o, in_ + pos, static_cast<std::size_t>(len));
        o += len;
        pos += len;
    } while (pos < n_);
    return o;
}

// The symbols of pass 1 and the end-of-block code, with the given code (a match's length code
// and its extra bits, then its distance code and extra bits, sent as one group of bits).
void FlateEncoder::WriteSymbols(BitWriter& w, const SymbolCode* lit, const SymbolCode* dist) const {
    // Per length 3..258: length code and extra bits together; per distance code, its code.
    std::uint32_t lenBits[kMaxMatch - 2];
    std::uint8_t lenCount[kMaxMatch - 2];
    for (int l = 3; l <= kMaxMatch; ++l) {
        const int lc = kTables.lenCode[l];
        const SymbolCode& c = lit[257 + lc];
        lenBits[l - 3] = c.code | (static_cast<std::uint32_t>(l - kLengthBase[lc]) << c.length);
        lenCount[l - 3] = static_cast<std::uint8_t>(c.length + kLengthExtra[lc]);
    }
    // Per distance code: its code and the bits of its extra value's offset (for the extra value
    // is distance - 1 - (base - 1)).
    std::uint32_t distBits[30];
    std::uint8_t distCount[30];
    for (int d = 0; d < 30; ++d) {
        distBits[d] = dist[d].code;
        distCount[d] = static_cast<std::uint8_t>(dist[d].length + kDistExtra[d]);
    }
    // Both forms of every token are worked out and the right one picked by mask, without a
    // branch on the token's kind (literals and matches alternate unpredictably). Every token is
    // flushed: at most 7 bits are pending before one, a match adds at most 48.
    const std::uint32_t* tok = tokens_.data();
    const std::uint32_t* end = tok + tokenCount_;
    std::uint8_t* o = w.p;
    std::uint64_t acc = w.acc;
    int count = w.count;
    for (; tok != end; ++tok) {
        const std::uint32_t t = *tok;
        const SymbolCode& c = lit[t & 0xFF];
        const std::uint32_t l = (t >> 15) & 0xFF;
        const std::uint32_t dc = (t >> 23) & 0x1F;
        const std::uint64_t extra = (t & 0x7FFF) - (kDistBase[dc] - 1u);
        const std::uint64_t dpart = distBits[dc] | (extra << dist[dc].length);
        const std::uint64_t mBits = lenBits[l] | (dpart << lenCount[l]);
        const int mCount = lenCount[l] + distCount[dc];
        const std::uint64_t isMatch = 0 - static_cast<std::uint64_t>(t >> 31);
        const std::uint64_t bits = (mBits & isMatch) | (c.code & ~isMatch);
        const int n = static_cast<int>((static_cast<std::uint64_t>(mCount) & isMatch) |
                                       (c.length & ~isMatch));
        acc |= bits << count;
        count += n;
        Store64(o, acc);
        o += count >> 3;
        acc >>= count & ~7;
        count &= 7;
    }
    w.p = o;
    w.acc = acc;
    w.count = count;
    w.Put(lit[256].code, lit[256].length);
    w.Flush();
}

void FlateEncoder::WriteCodeLengths(BitWriter& w, const std::uint8_t* lengths, int last) const {
    SymbolCode clCode[19];
    ReversedCodes(clLen_.data(), 18, clCode);
    ScanCodeLengths(lengths, last, [&](int sym, int extra, int extraBits) {
        w.Put(clCode[sym].code | (static_cast<std::uint64_t>(extra) << clCode[sym].length),
              clCode[sym].length + extraBits);
        w.Flush();
    });
}

// ---- Entry points ----

void FlateEncoder::Encode(const std::uint8_t* data, std::size_t size, int level,
                          std::vector<std::uint8_t>& out) {
    if (level < 0)
        level = 0;
    if (level > 5)
        level = 5;
    in_ = data;
    n_ = static_cast<std::int32_t>(size);
    litFreq_.fill(0);
    distFreq_.fill(0);
    // The token array only grows, so a stream no longer than an earlier one allocates nothing.
    if (tokens_.size() < size + 1)
        tokens_.resize(size + 1);
    tokenCount_ = 0;

    // Pass 1: matching.
    switch (level) {
    case 0:
        Match<0>();
        break;
    case 1:
        Match<1>();
        break;
    case 2:
        Match<2>();
        break;
    case 3:
        Match<3>();
        break;
    case 4:
        Match<4>();
        break;
    default:
        Match<5>();
        break;
    }
    ++litFreq_[256];

    blockType_ = ChooseBlock();

    // Pass 2: output, into room for the chosen size, the header, the checksum and the
    // bit writer's 8-byte stores.
    std::size_t room = 2 + 4 + 8;
    if (blockType_ == 0)
        room += size + 5 * (size / 65535 + 1);
    else
        room += chosenSize_;
    out.resize(room);
    std::uint8_t* o = out.data();
    *o++ = 0x78;
    *o++ = 0x5E;
    if (blockType_ == 0) {
        o = WriteStored(o);
    } else {
        BitWriter w{o};
        if (blockType_ == 1) {
            w.Put(1 | (1 << 1), 3);
            WriteSymbols(w, kTables.fixedLit, kTables.fixedDist);
        } else {
            w.Put(1 | (2 << 1), 3);
            w.Put(static_cast<std::uint32_t>(lastLit_ - 256), 5);
            w.Put(static_cast<std::uint32_t>(lastDist_), 5);
            w.Put(static_cast<std::uint32_t>(lastCl_ - 3), 4);
            w.Flush();
            for (int i = 0; i <= lastCl_; ++i) {
                w.Put(clLen_[kClOrder[i]], 3);
                w.Flush();
            }
            WriteCodeLengths(w, dynLitLen_.data(), lastLit_);
            WriteCodeLengths(w, dynDistLen_.data(), lastDist_);
            SymbolCode litCode[288], distCode[30];
            ReversedCodes(dynLitLen_.data(), 287, litCode);
            ReversedCodes(dynDistLen_.data(), 29, distCode);
            WriteSymbols(w, litCode, distCode);
        }
        w.Finish();
        o = w.p;
    }
    const std::uint32_t adler = Adler32(data, size);
    o[0] = static_cast<std::uint8_t>(adler >> 24);
    o[1] = static_cast<std::uint8_t>(adler >> 16);
    o[2] = static_cast<std::uint8_t>(adler >> 8);
    o[3] = static_cast<std::uint8_t>(adler);
    o += 4;
    out.resize(static_cast<std::size_t>(o - out.data()));
}

std::vector<std::uint8_t> FlateEncoder::Encode(std::span<const std::uint8_t> data, int level) {
    std::vector<std::uint8_t> out;
    Encode(data.data(), data.size(), level, out);
    return out;
}

std::string FlateEncoder::Encode(std::string_view data, int level) {
    Encode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), level, scratch_);
    return std::string(reinterpret_cast<const char*>(scratch_.data()), scratch_.size());
}

} // namespace vorn::pdf
