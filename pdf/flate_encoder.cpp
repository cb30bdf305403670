#include "pdf/flate_encoder.h"

#include <algorithm>
#include <cstring>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn::pdf {

const std::array<DeflateLevel, 6> kDeflateLevels = {{
    {4, 4, 16, 16},
    {8, 16, 32, 32},
    {8, 16, 128, 128},
    {8, 32, 128, 256},
    {32, 128, 258, 1024},
    {32, 258, 258, 4096},
}};

namespace {

constexpr int kMaxMatch = 258;
constexpr int kMaxDistance = 32767;
// The links are kept for the last 32768 positions only: a search never follows a position
// further back than the largest distance, and that position's slot is not reused before the
// search has moved 32768 positions on.
constexpr std::size_t kWindow = 32768;

// RFC 1951 tables.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                           15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,
                                         17,   25,   33,   49,   65,   97,    129,   193,
                                         257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                         4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Transmission order of the code-length code lengths.
constexpr std::uint8_t kClOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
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

constexpr std::uint16_t Reverse(std::uint32_t code, int n) {
    std::uint32_t r = 0;
    for (int i = 0; i < n; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return static_cast<std::uint16_t>(r);
}

// Canonical codes (RFC 1951 3.2.2), bit-reversed.
constexpr void ReversedCodes(const std::uint8_t* lengths, int last, SymbolCode* codes) {
    int count[17] = {0};
    for (int s = 0; s <= last; ++s) ++count[lengths[s]];
    count[0] = 0;
    std::uint32_t next[17] = {0};
    std::uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code + static_cast<std::uint32_t>(count[len - 1])) << 1;
        next[len] = code;
    }
    for (int s = 0; s <= last; ++s) {
        const int len = lengths[s];
        codes[s].length = static_cast<std::uint8_t>(len);
        codes[s].code = len ? Reverse(next[len]++, len) : 0;
    }
}

constexpr Tables MakeTables() {
    Tables x{};
    for (int c = 0; c < 29; ++c) {
        const int top = c == 28 ? 258 : kLengthBase[c] + (1 << kLengthExtra[c]) - 1;
        for (int l = kLengthBase[c]; l <= top && l <= kMaxMatch; ++l) x.lenCode[l] = static_cast<std::uint8_t>(c);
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
    for (int s = 0; s < 288; ++s) litLen[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    for (int s = 0; s < 30; ++s) distLen[s] = 5;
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
        for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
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
        __m128i vs1 = zero;  // byte sum so far in this chunk (lane 0 and 2 of psadbw)
        __m128i vps = zero;  // sum over blocks of the byte sum before each block
        __m128i vs2 = zero;  // weighted sums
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
template <class Emit>
void ScanCodeLengths(const std::uint8_t* lengths, int last, Emit emit) {
    int prev = -1;
    int next = lengths[0];
    int count = 0;
    int maxCount = 7, minCount = 4;
    if (next == 0) maxCount = 138, minCount = 3;
    for (int n = 0; n <= last; ++n) {
        int cur = next;
        next = n + 1 <= last ? lengths[n + 1] : -1;
        if (++count < maxCount && cur == next) continue;
        if (count < minCount) {
            for (int k = 0; k < count; ++k) emit(cur, 0, 0);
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

} // namespace

int BuildHuffmanTree(std::span<std::uint32_t> freq, int lastSymbol, int limit,
                     std::span<std::uint8_t> lengths) {
    const int n = lastSymbol + 1;
    constexpr int kMaxSymbols = 320;
    if (n > kMaxSymbols) return -1;
    int used = 0;
    for (int s = 0; s < n; ++s) {
        lengths[s] = 0;
        used += freq[s] != 0;
    }
    if (used == 0) return -1;
    if (used == 1) {
        for (int s = 0; s < n; ++s)
            if (freq[s] == 0) {
                freq[s] = 1;
                break;
            }
    }
    // A node is named by its first symbol; the merged node keeps the name of the smaller of
    // the two. The heap holds one key per node: its frequency above its name's complement, so
    // the smallest key is the node of lowest frequency and, of equal frequencies, of the later
    // name. Nodes 0..n-1 are the leaves, n.. the merged nodes; a symbol's length is the depth
    // of its leaf, one bit for every merge its node took part in.
    std::array<std::uint64_t, kMaxSymbols> heap;
    std::array<std::uint16_t, kMaxSymbols> nodeOf;       // name -> current node
    std::array<std::uint16_t, 2 * kMaxSymbols> parent;   // node -> merged node
    std::array<std::uint8_t, 2 * kMaxSymbols> depth;
    std::size_t heapSize = 0;
    auto key = [](std::uint64_t f, int sym) { return (f << 9) | static_cast<std::uint64_t>(511 - sym); };
    auto siftDown = [&](std::size_t i, std::uint64_t k) {
        for (;;) {
            std::size_t c = 2 * i + 1;
            if (c >= heapSize) break;
            if (c + 1 < heapSize && heap[c + 1] < heap[c]) ++c;
            if (k <= heap[c]) break;
            heap[i] = heap[c];
            i = c;
        }
        heap[i] = k;
    };
    for (int s = 0; s < n; ++s) {
        nodeOf[s] = static_cast<std::uint16_t>(s);
        if (freq[s]) heap[heapSize++] = key(freq[s], s);
    }
    for (std::size_t i = heapSize / 2; i-- > 0;) siftDown(i, heap[i]);
    int nodes = n;
    while (heapSize >= 2) {
        // The smallest node, then the next smallest, which the merged node replaces at the top.
        const std::uint64_t ka = heap[0];
        --heapSize;
        siftDown(0, heap[heapSize]);
        const std::uint64_t kb = heap[0];
        const int a = 511 - static_cast<int>(ka & 511);
        const int b = 511 - static_cast<int>(kb & 511);
        parent[nodeOf[a]] = static_cast<std::uint16_t>(nodes);
        parent[nodeOf[b]] = static_cast<std::uint16_t>(nodes);
        nodeOf[a] = static_cast<std::uint16_t>(nodes);
        ++nodes;
        siftDown(0, key((ka >> 9) + (kb >> 9), a));
    }
    // Depths from the root (the last merged node) down: a node's parent was made after it.
    depth[nodes - 1] = 0;
    for (int v = nodes - 2; v >= n; --v) depth[v] = static_cast<std::uint8_t>(depth[parent[v]] + 1);
    int maxLen = 0;
    for (int s = 0; s < n; ++s)
        if (freq[s]) {
            lengths[s] = static_cast<std::uint8_t>(depth[parent[s]] + 1);
            maxLen = std::max<int>(maxLen, lengths[s]);
        }
    if (maxLen <= limit) return 0;
    // Length limit (ITU-T T.81 Annex K.3).
    std::array<int, kMaxSymbols + 2> count{};
    for (int s = 0; s < n; ++s) ++count[lengths[s]];
    count[0] = 0;
    for (int i = maxLen; i > limit; --i) {
        while (count[i] > 0) {
            int j = i - 2;
            while (j > 0 && count[j] == 0) --j;
            count[i] -= 2;
            count[i - 1] += 1;
            count[j + 1] += 2;
            count[j] -= 1;
        }
    }
    // Hand the lengths out again, shortest first, in the order of the unlimited lengths (then
    // of the symbols).
    std::array<std::uint16_t, kMaxSymbols> order;
    std::array<int, kMaxSymbols + 2> start{};
    for (int s = 0; s < n; ++s)
        if (lengths[s]) ++start[lengths[s] + 1];
    for (int len = 1; len <= maxLen + 1; ++len) start[len] += start[len - 1];
    for (int s = 0; s < n; ++s)
        if (lengths[s]) order[static_cast<std::size_t>(start[lengths[s]]++)] = static_cast<std::uint16_t>(s);
    std::size_t k = 0;
    for (int len = 1; len <= limit; ++len)
        for (int c = 0; c < count[len]; ++c) lengths[order[k++]] = static_cast<std::uint8_t>(len);
    return 0;
}

std::int64_t BuildHuffmanCodes(std::span<const std::uint8_t> lengths, int lastSymbol,
                               std::span<std::uint16_t> codes) {
    int count[17] = {0};
    for (int s = 0; s <= lastSymbol; ++s)
        if (lengths[s] > 0 && lengths[s] <= 16) ++count[lengths[s]];
    std::uint32_t next[17] = {0};
    std::uint32_t code = 0;
    int longest = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code + static_cast<std::uint32_t>(count[len - 1])) << 1;
        if (len == 1) code = 0;
        next[len] = code;
        if (count[len]) longest = len;
    }
    for (int s = 0; s <= lastSymbol; ++s) {
        int len = lengths[s];
        codes[s] = len ? static_cast<std::uint16_t>(next[len]++) : 0;
    }
    if (longest == 0) return 0;
    // Unused code space at the longest length.
    std::int64_t space = 1LL << longest;
    for (int len = 1; len <= longest; ++len) space -= static_cast<std::int64_t>(count[len]) << (longest - len);
    return space;
}

// ---- Prefix index ----
//
// The chains of each three-byte prefix are kept as one linked list per hash bucket (newest
// first, linked through prev_ by position); a search skips the positions of other prefixes that
// share the bucket, so the candidates it counts and examines are exactly the positions with the
// same three bytes, newest first, as many as the level's chain length.

namespace {
inline std::uint32_t PrefixAt(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}
} // namespace

void FlateEncoder::ResetIndex() {
    int bits = 9;
    while (bits < 16 && (1 << (bits - 1)) < n_) ++bits;
    slotShift_ = 32 - bits;
    slotMask_ = (1u << bits) - 1;
    slotHead_.assign(static_cast<std::size_t>(1) << bits, -1);
    if (links_.size() != kWindow) links_.resize(kWindow);
}

inline std::int32_t FlateEncoder::ChainHead(std::int32_t p) const {
    return slotHead_[(PrefixAt(in_ + p) * 2654435761u) >> slotShift_];
}

inline void FlateEncoder::InsertPosition(std::int32_t p) {
    const std::uint32_t key = PrefixAt(in_ + p);
    std::int32_t& head = slotHead_[(key * 2654435761u) >> slotShift_];
    links_[static_cast<std::size_t>(p) & (kWindow - 1)] = Link{head, key};
    head = p;
}

void FlateEncoder::FindLongestMatch(std::int32_t p, int stop, bool restart, bool stopOnly) {
    int best = 2;
    std::int32_t cursor = cursor_;
    int passed = cursorIndex_;
    if (restart) {
        cursor = ChainHead(p);
        passed = 0;
    }
    int maxLen = n_ - 1 - p;
    if (maxLen > kMaxMatch) maxLen = kMaxMatch;
    // A search whose caller only takes a match that reaches the stop length can pass over every
    // candidate that differs at the stop length's last byte: it neither ends the search nor
    // changes what the caller takes.
    if (maxLen < 3 || (stopOnly && stop > maxLen)) {
        bestLen_ = best;
        cursor_ = cursor;
        cursorIndex_ = passed;
        return;
    }
    const std::uint8_t* cur = in_ + p;
    const Link* links = links_.data();
    const int chain = lv_.chain;
    const std::uint32_t key = PrefixAt(cur);
    const int probe = stopOnly ? stop - 1 : 0;
    std::int32_t bestPos = bestPos_;
    while (cursor >= 0 && passed < chain) {
        const std::int32_t c = cursor;
        if (p - c > kMaxDistance) {
            cursor = -1;
            break;
        }
        const Link link = links[c & (kWindow - 1)];
        cursor = link.prev;
        if (link.key != key) continue; // another prefix in the same bucket
        const std::uint8_t* cand = in_ + c;
        ++passed;
        // Only a candidate that also matches at the current best length can be longer.
        if (cand[best] != cur[best] || cand[probe] != cur[probe]) continue;
        int len = 3;
        while (len + 8 <= maxLen) {
            std::uint64_t a, b;
            std::memcpy(&a, cand + len, 8);
            std::memcpy(&b, cur + len, 8);
            const std::uint64_t x = a ^ b;
            if (x) {
                len += __builtin_ctzll(x) >> 3;
                goto measured;
            }
            len += 8;
        }
        while (len < maxLen && cand[len] == cur[len]) ++len;
    measured:
        if (len > maxLen) len = maxLen;
        if (len > best) {
            best = len;
            bestPos = c;
            if (len >= stop || len >= maxLen) break;
        }
    }
    bestLen_ = best;
    bestPos_ = bestPos;
    cursor_ = cursor;
    cursorIndex_ = passed;
}

// ---- Pass 1 ----
//
// Tokens: a literal is its byte; a match is bit 31, its distance code in bits 23..27, length - 3
// in bits 15..22 and distance - 1 in bits 0..14.

inline void FlateEncoder::EmitLiteral(std::int32_t p) {
    const std::uint8_t c = in_[p];
    tokens_[tokenCount_++] = c;
    ++litFreq_[c];
}

inline void FlateEncoder::EmitMatch(int length, int distance) {
    const int dc = DistanceCode(distance);
    tokens_[tokenCount_++] = 0x80000000u | (static_cast<std::uint32_t>(dc) << 23) |
                             (static_cast<std::uint32_t>(length - 3) << 15) |
                             static_cast<std::uint32_t>(distance - 1);
    ++litFreq_[257 + kTables.lenCode[length]];
    ++distFreq_[dc];
}

// ---- Block choice ----

int FlateEncoder::ChooseBlock() {
    const std::int64_t stored = static_cast<std::int64_t>(n_) + 5;
    // Fixed code.
    std::int64_t bits = 0;
    for (int s = 0; s < 288; ++s) {
        if (!litFreq_[s]) continue;
        std::int64_t per = kTables.fixedLit[s].length;
        if (s >= 257 && s <= 285) per += kLengthExtra[s - 257];
        bits += per * litFreq_[s];
    }
    for (int d = 0; d < 30; ++d) bits += static_cast<std::int64_t>(5 + kDistExtra[d]) * distFreq_[d];
    const std::int64_t fixed = (bits + 3) / 8 + 1;
    // Dynamic code.
    std::int64_t dynamic = 1LL << 30;
    int r1 = BuildHuffmanTree(litFreq_, 287, 15, dynLitLen_);
    int r2 = BuildHuffmanTree(distFreq_, 29, 15, dynDistLen_);
    if (r1 == 0 && r2 == 0) {
        lastLit_ = 287;
        while (lastLit_ > 0 && dynLitLen_[lastLit_] == 0) --lastLit_;
        lastDist_ = 29;
        while (lastDist_ > 0 && dynDistLen_[lastDist_] == 0) --lastDist_;
        clFreq_.fill(0);
        auto count = [&](int sym, int, int) { ++clFreq_[sym]; };
        ScanCodeLengths(dynLitLen_.data(), lastLit_, count);
        ScanCodeLengths(dynDistLen_.data(), lastDist_, count);
        BuildHuffmanTree(clFreq_, 18, 7, clLen_);
        lastCl_ = 18;
        while (lastCl_ > 0 && clLen_[kClOrder[lastCl_]] == 0) --lastCl_;
        std::int64_t b = 0;
        for (int s = 0; s < 288; ++s) {
            if (!litFreq_[s]) continue;
            std::int64_t per = dynLitLen_[s];
            if (s >= 257 && s <= 285) per += kLengthExtra[s - 257];
            b += per * litFreq_[s];
        }
        for (int d = 0; d < 30; ++d)
            b += static_cast<std::int64_t>(dynDistLen_[d] + kDistExtra[d]) * distFreq_[d];
        b += 3LL * lastCl_;
        for (int s = 0; s < 19; ++s) b += static_cast<std::int64_t>(clFreq_[s]) * clLen_[s];
        b += 2LL * clFreq_[16] + 3LL * clFreq_[17] + 7LL * clFreq_[18];
        dynamic = (b + 3) / 8 + 1;
    }
    int type = 0;
    std::int64_t size = stored;
    if (fixed < size) type = 1, size = fixed;
    if (dynamic < size) type = 2, size = dynamic;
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
        if (len) std::memcpy(o, in_ + pos, static_cast<std::size_t>(len));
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
    const std::uint32_t* tok = tokens_.data();
    const std::uint32_t* end = tok + tokenCount_;
    for (; tok != end; ++tok) {
        const std::uint32_t t = *tok;
        if (!(t & 0x80000000u)) {
            w.Put(lit[t].code, lit[t].length);
        } else {
            const std::uint32_t l = (t >> 15) & 0xFF;
            const std::uint32_t dc = (t >> 23) & 0x1F;
            w.Put(lenBits[l], lenCount[l]);
            const SymbolCode& c = dist[dc];
            const std::uint32_t extra = (t & 0x7FFF) - (kDistBase[dc] - 1u);
            w.Put(c.code | (static_cast<std::uint64_t>(extra) << c.length), c.length + kDistExtra[dc]);
        }
        w.Flush();
    }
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
    if (level < 0) level = 0;
    if (level > 5) level = 5;
    lv_ = kDeflateLevels[static_cast<std::size_t>(level)];
    in_ = data;
    n_ = static_cast<std::int32_t>(size);
    litFreq_.fill(0);
    distFreq_.fill(0);
    // The token array only grows, so a stream no longer than an earlier one allocates nothing.
    if (tokens_.size() < size + 1) tokens_.resize(size + 1);
    tokenCount_ = 0;

    // Pass 1: matching.
    const std::int32_t n = n_;
    if (n >= 4) ResetIndex();
    std::int32_t p = 0;
    const std::int32_t lastIndexed = n - 3;
    auto indexRange = [&](std::int32_t from, int count) {
        const std::int32_t to = std::min(from + count - 1, lastIndexed);
        for (std::int32_t q = from; q <= to; ++q) InsertPosition(q);
    };
    while (p + 3 <= n - 1) {
        FindLongestMatch(p, lv_.stop, true, false);
        int len = bestLen_;
        std::int32_t pos = bestPos_;
        if (len >= 3 && len < lv_.deeper) {
            FindLongestMatch(p, len, false, true);
            if (bestLen_ > len) {
                len = bestLen_;
                pos = bestPos_;
            }
        }
        if (len >= 3 && len < lv_.lazy) {
            FindLongestMatch(p + 1, len, true, true);
            if (bestLen_ > len) {
                EmitLiteral(p);
                InsertPosition(p);
                ++p;
                len = bestLen_;
                pos = bestPos_;
            }
        }
        if (len == 3 && p - pos > 4096) len = 0;
        if (len >= 3) {
            EmitMatch(len, p - pos);
            indexRange(p, len);
            p += len;
        } else {
            EmitLiteral(p);
            InsertPosition(p);
            ++p;
        }
    }
    for (; p < n; ++p) EmitLiteral(p);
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
