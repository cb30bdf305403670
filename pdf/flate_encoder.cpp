#include "pdf/flate_encoder.h"

#include <algorithm>
#include <cstring>
#include <queue>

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

struct Tables {
    std::uint8_t lenCode[kMaxMatch + 1]; // length -> code - 257
    std::uint8_t distCode[kMaxDistance + 1];
    std::uint8_t fixedLitLen[288];
    std::uint16_t fixedLitCode[288]; // bit-reversed, ready to send
    std::uint8_t fixedDistLen[30];
    std::uint16_t fixedDistCode[30];
};

std::uint16_t Reverse(std::uint32_t code, int n) {
    std::uint32_t r = 0;
    for (int i = 0; i < n; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return static_cast<std::uint16_t>(r);
}

// Canonical codes, bit-reversed for sending least significant bit first.
void ReversedCodes(const std::uint8_t* lengths, int last, std::uint16_t* codes) {
    std::uint16_t plain[300];
    BuildHuffmanCodes(std::span<const std::uint8_t>(lengths, last + 1), last,
                      std::span<std::uint16_t>(plain, last + 1));
    for (int s = 0; s <= last; ++s) codes[s] = Reverse(plain[s], lengths[s]);
}

const Tables& GetTables() {
    static const Tables t = [] {
        Tables x{};
        for (int c = 0; c < 29; ++c) {
            int top = c == 28 ? 258 : kLengthBase[c] + (1 << kLengthExtra[c]) - 1;
            for (int l = kLengthBase[c]; l <= top && l <= kMaxMatch; ++l)
                x.lenCode[l] = static_cast<std::uint8_t>(c);
        }
        x.lenCode[258] = 28;
        for (int c = 0; c < 30; ++c) {
            int top = kDistBase[c] + (1 << kDistExtra[c]) - 1;
            for (int d = kDistBase[c]; d <= top && d <= kMaxDistance; ++d)
                x.distCode[d] = static_cast<std::uint8_t>(c);
        }
        for (int s = 0; s < 288; ++s)
            x.fixedLitLen[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        for (int s = 0; s < 30; ++s) x.fixedDistLen[s] = 5;
        ReversedCodes(x.fixedLitLen, 287, x.fixedLitCode);
        ReversedCodes(x.fixedDistLen, 29, x.fixedDistCode);
        return x;
    }();
    return t;
}

std::uint32_t Adler32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t a = 1, b = 0;
    while (n > 0) {
        std::size_t chunk = n < 5552 ? n : 5552;
        n -= chunk;
        while (chunk--) {
            a += *p++;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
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
    for (int s = 0; s < n; ++s) lengths[s] = 0;
    int used = 0;
    for (int s = 0; s < n; ++s)
        if (freq[s]) ++used;
    if (used == 0) return -1;
    if (used == 1) {
        for (int s = 0; s < n; ++s)
            if (freq[s] == 0) {
                freq[s] = 1;
                break;
            }
    }
    // Nodes are named by a member symbol; a node's members form a list. The heap holds one key
    // per node: its frequency above its symbol's complement, so the smallest key is the node
    // of lowest frequency and, of equal frequencies, of the later symbol.
    constexpr int kMaxSymbols = 320;
    if (n > kMaxSymbols) return -1;
    std::array<int, kMaxSymbols> nextMember, tail;
    std::array<std::uint64_t, kMaxSymbols> heap;
    std::size_t heapSize = 0;
    auto key = [](std::uint64_t f, int sym) { return (f << 9) | static_cast<std::uint64_t>(511 - sym); };
    auto push = [&](std::uint64_t k) {
        std::size_t i = heapSize++;
        while (i > 0) {
            std::size_t parent = (i - 1) / 2;
            if (heap[parent] <= k) break;
            heap[i] = heap[parent];
            i = parent;
        }
        heap[i] = k;
    };
    auto pop = [&]() {
        std::uint64_t top = heap[0];
        std::uint64_t last = heap[--heapSize];
        std::size_t i = 0;
        for (;;) {
            std::size_t c = 2 * i + 1;
            if (c >= heapSize) break;
            if (c + 1 < heapSize && heap[c + 1] < heap[c]) ++c;
            if (last <= heap[c]) break;
            heap[i] = heap[c];
            i = c;
        }
        if (heapSize > 0) heap[i] = last;
        return top;
    };
    for (int s = 0; s < n; ++s) {
        tail[s] = s;
        nextMember[s] = -1;
        if (freq[s]) push(key(freq[s], s));
    }
    while (heapSize >= 2) {
        const std::uint64_t ka = pop();
        const std::uint64_t kb = pop();
        const int a = 511 - static_cast<int>(ka & 511);
        const int b = 511 - static_cast<int>(kb & 511);
        for (int m = a; m >= 0; m = nextMember[m]) ++lengths[m];
        for (int m = b; m >= 0; m = nextMember[m]) ++lengths[m];
        nextMember[tail[a]] = b;
        tail[a] = tail[b];
        push(key((ka >> 9) + (kb >> 9), a));
    }
    // Length limit (ITU-T T.81 Annex K.3).
    int maxLen = 0;
    for (int s = 0; s < n; ++s) maxLen = std::max<int>(maxLen, lengths[s]);
    if (maxLen <= limit) return 0;
    std::vector<int> count(maxLen + 2, 0);
    for (int s = 0; s < n; ++s)
        if (lengths[s]) ++count[lengths[s]];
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
    // Hand the lengths out again, shortest first, in the order of the unlimited lengths.
    std::vector<int> order;
    order.reserve(n);
    for (int s = 0; s < n; ++s)
        if (lengths[s]) order.push_back(s);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return lengths[a] < lengths[b]; });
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

inline void FlateEncoder::EmitLiteral(std::int32_t p) {
    tokens_.push_back(in_[p]);
    ++litFreq_[in_[p]];
}

inline void FlateEncoder::EmitMatch(int length, int distance) {
    const Tables& t = GetTables();
    tokens_.push_back((static_cast<std::uint32_t>(length) << 16) | static_cast<std::uint32_t>(distance));
    ++litFreq_[257 + t.lenCode[length]];
    ++distFreq_[t.distCode[distance]];
}

// ---- Block choice ----

int FlateEncoder::ChooseBlock() {
    const Tables& t = GetTables();
    const std::int64_t stored = static_cast<std::int64_t>(n_) + 5;
    // Fixed code.
    std::int64_t bits = 0;
    for (int s = 0; s < 288; ++s) {
        if (!litFreq_[s]) continue;
        std::int64_t per = t.fixedLitLen[s];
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
    if (dynamic < size) type = 2;
    return type;
}

// ---- Pass 2 ----

void FlateEncoder::PutBits(std::uint32_t value, int n) {
    bitBuf_ |= static_cast<std::uint64_t>(value) << bitCount_;
    bitCount_ += n;
    if (bitCount_ >= 32) {
        std::uint8_t b[4] = {static_cast<std::uint8_t>(bitBuf_), static_cast<std::uint8_t>(bitBuf_ >> 8),
                             static_cast<std::uint8_t>(bitBuf_ >> 16),
                             static_cast<std::uint8_t>(bitBuf_ >> 24)};
        out_->insert(out_->end(), b, b + 4);
        bitBuf_ >>= 32;
        bitCount_ -= 32;
    }
}

// Codes are kept bit-reversed, so sending them least significant bit first puts their most
// significant bit first on the wire.
void FlateEncoder::PutHuffmanCode(std::uint32_t code, int n) { PutBits(code, n); }

void FlateEncoder::FlushBits() {
    while (bitCount_ > 0) {
        out_->push_back(static_cast<std::uint8_t>(bitBuf_));
        bitBuf_ >>= 8;
        bitCount_ = bitCount_ > 8 ? bitCount_ - 8 : 0;
    }
    bitBuf_ = 0;
    bitCount_ = 0;
}

void FlateEncoder::WriteStored() {
    std::int32_t pos = 0;
    do {
        std::int32_t len = std::min<std::int32_t>(65535, n_ - pos);
        bool last = pos + len >= n_;
        PutBits(last ? 1 : 0, 1);
        PutBits(0, 2);
        FlushBits();
        std::uint8_t hdr[4] = {static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8),
                               static_cast<std::uint8_t>(~len), static_cast<std::uint8_t>((~len) >> 8)};
        out_->insert(out_->end(), hdr, hdr + 4);
        out_->insert(out_->end(), in_ + pos, in_ + pos + len);
        pos += len;
    } while (pos < n_);
}

void FlateEncoder::WriteSymbols(const std::uint8_t* litLen, const std::uint16_t* litCode,
                                const std::uint8_t* distLen, const std::uint16_t* distCode) {
    const Tables& t = GetTables();
    for (std::uint32_t tok : tokens_) {
        const int len = static_cast<int>(tok >> 16);
        if (len == 0) {
            PutHuffmanCode(litCode[tok], litLen[tok]);
            continue;
        }
        const int dist = static_cast<int>(tok & 0xFFFF);
        const int lc = t.lenCode[len];
        PutHuffmanCode(litCode[257 + lc], litLen[257 + lc]);
        if (kLengthExtra[lc]) PutBits(static_cast<std::uint32_t>(len - kLengthBase[lc]), kLengthExtra[lc]);
        const int dc = t.distCode[dist];
        PutHuffmanCode(distCode[dc], distLen[dc]);
        if (kDistExtra[dc]) PutBits(static_cast<std::uint32_t>(dist - kDistBase[dc]), kDistExtra[dc]);
    }
    PutHuffmanCode(litCode[256], litLen[256]);
}

void FlateEncoder::WriteCodeLengths(const std::uint8_t* lengths, int last) {
    std::uint16_t clCode[19];
    ReversedCodes(clLen_.data(), 18, clCode);
    ScanCodeLengths(lengths, last, [&](int sym, int extra, int extraBits) {
        PutHuffmanCode(clCode[sym], clLen_[sym]);
        if (extraBits) PutBits(static_cast<std::uint32_t>(extra), extraBits);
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
    out.clear();
    out_ = &out;
    bitBuf_ = 0;
    bitCount_ = 0;
    tokens_.clear();
    litFreq_.fill(0);
    distFreq_.fill(0);

    // Pass 1: matching.
    const std::int32_t n = n_;
    tokens_.reserve(size + 1);
    if (n >= 4) ResetIndex();
    std::int32_t p = 0;
    const std::int32_t lastIndexed = n - 3;
    auto indexRange = [&](std::int32_t from, int count) {
        for (std::int32_t q = from; q < from + count && q <= lastIndexed; ++q) InsertPosition(q);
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

    // Pass 2: output.
    out.reserve(static_cast<std::size_t>(n) / 2 + 64);
    out.push_back(0x78);
    out.push_back(0x5E);
    if (blockType_ == 0) {
        WriteStored();
    } else if (blockType_ == 1) {
        const Tables& t = GetTables();
        PutBits(1, 1);
        PutBits(1, 2);
        WriteSymbols(t.fixedLitLen, t.fixedLitCode, t.fixedDistLen, t.fixedDistCode);
    } else {
        PutBits(1, 1);
        PutBits(2, 2);
        PutBits(static_cast<std::uint32_t>(lastLit_ - 256), 5);
        PutBits(static_cast<std::uint32_t>(lastDist_), 5);
        PutBits(static_cast<std::uint32_t>(lastCl_ - 3), 4);
        for (int i = 0; i <= lastCl_; ++i) PutBits(clLen_[kClOrder[i]], 3);
        WriteCodeLengths(dynLitLen_.data(), lastLit_);
        WriteCodeLengths(dynDistLen_.data(), lastDist_);
        std::uint16_t litCode[288], distCode[30];
        ReversedCodes(dynLitLen_.data(), 287, litCode);
        ReversedCodes(dynDistLen_.data(), 29, distCode);
        WriteSymbols(dynLitLen_.data(), litCode, dynDistLen_.data(), distCode);
    }
    FlushBits();
    const std::uint32_t adler = Adler32(data, size);
    out.push_back(static_cast<std::uint8_t>(adler >> 24));
    out.push_back(static_cast<std::uint8_t>(adler >> 16));
    out.push_back(static_cast<std::uint8_t>(adler >> 8));
    out.push_back(static_cast<std::uint8_t>(adler));
    out_ = nullptr;
}

std::vector<std::uint8_t> FlateEncoder::Encode(std::span<const std::uint8_t> data, int level) {
    std::vector<std::uint8_t> out;
    Encode(data.data(), data.size(), level, out);
    return out;
}

std::string FlateEncoder::Encode(std::string_view data, int level) {
    std::vector<std::uint8_t> out;
    Encode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), level, out);
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

} // namespace vorn::pdf
