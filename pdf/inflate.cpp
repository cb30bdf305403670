// Deflate decoder (RFC 1951) with flat two-level decode tables.
//
// Codes are looked up by the next input bits (least significant first): a primary table holds
// every code up to kLitBits / kDistBits long directly, longer codes go through a sub-table
// that the primary entry points at. An entry carries what its symbol means (a literal byte,
// the base and extra-bit count of a length or distance, the end of the block), so the symbol
// loop needs no second lookup. One 64-bit refill per symbol covers the longest
// length/distance pair (15 + 5 + 15 + 13 bits).
#include "pdf/inflate.h"
#include "platform/checked.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace vorn::pdf {
namespace {

constexpr int kMaxBits = 15;
constexpr int kLitBits = 10;
constexpr int kDistBits = 8;
constexpr int kCodeLengthBits = 7;

// Table entry: bits 0-3 code length (0 = no code has this value; for a sub-table pointer, the
// primary bits), bits 4-5 zero (so that the low 6 bits are the shift count as they stand),
// bits 6-7 and 12-14 the kind, bits 8-11 extra bits of a length or distance (for a pointer,
// the sub-table bits), bits 16-31 the value (literal byte, length or distance base,
// code-length symbol, sub-table offset).
constexpr std::uint32_t kLiteral = 0x40;
constexpr std::uint32_t kPointer = 0x80;
constexpr std::uint32_t kLength = 0x1000; // also a distance, in the distance table
constexpr std::uint32_t kEnd = 0x2000;
constexpr std::uint32_t kReserved = 0x4000; // a code for a symbol no stream may use
constexpr unsigned kShift = 63;             // the code length of an entry, as a shift count
constexpr unsigned kExtraShift = 8;

constexpr std::array<std::uint16_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                     4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                     9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// What each symbol's entry says, without its code length.
constexpr std::array<std::uint32_t, 288> kLitMeaning = [] {
    std::array<std::uint32_t, 288> t{};
    for (std::uint32_t s = 0; s < 256; ++s)
        t[s] = (s << 16) | kLiteral;
    t[256] = kEnd;
    for (std::uint32_t s = 257; s < 286; ++s)
        t[s] = (std::uint32_t{kLengthBase[s - 257]} << 16) |
               (std::uint32_t{kLengthExtra[s - 257]} << kExtraShift) | kLength;
    t[286] = t[287] = kReserved;
    return t;
}();
constexpr std::array<std::uint32_t, 32> kDistMeaning = [] {
    std::array<std::uint32_t, 32> t{};
    for (std::uint32_t s = 0; s < 30; ++s)
        t[s] = (std::uint32_t{kDistBase[s]} << 16) | (std::uint32_t{kDistExtra[s]} << kExtraShift) |
               kLength;
    t[30] = t[31] = kReserved;
    return t;
}();
constexpr std::array<std::uint32_t, 19> kCodeLengthMeaning = [] {
    std::array<std::uint32_t, 19> t{};
    for (std::uint32_t s = 0; s < 19; ++s)
        t[s] = (s << 16) | kLiteral;
    return t;
}();

// Room for a primary table and its sub-tables: a sub-table holds at least one code longer
// than the primary bits and at most 2^(15 - primary bits) entries.
constexpr std::size_t kLitRoom =
    (std::size_t{1} << kLitBits) + (std::size_t{288} << (kMaxBits - kLitBits));
constexpr std::size_t kDistRoom =
    (std::size_t{1} << kDistBits) + (std::size_t{32} << (kMaxBits - kDistBits));
constexpr std::size_t kCodeLengthRoom = std::size_t{1} << kCodeLengthBits; // no longer codes

enum class Build { Complete, Incomplete, OverSubscribed };

// The bits of each byte in reverse order.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (int b = 0; b < 8; ++b)
            r |= ((v >> b) & 1u) << (7 - b);
        t[v] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

// The code lengths of a table counted per length, in four quarters side by side, each with
// its own tally and its own sort positions: runs of equal lengths would otherwise make every
// step wait for the memory write of the one before.
struct LengthTally {
    int quarter = 0;
    const std::uint8_t* part[4] = {};
    int partLen[4] = {};
    std::array<std::array<std::uint16_t, kMaxBits + 1>, 4> tally{};
    std::array<int, kMaxBits + 1> count{}; // all quarters; count[0] = 0
};

void TallyLengths(const std::uint8_t* lengths, int n, LengthTally& t) {
    const int quarter = n / 4;
    t.quarter = quarter;
    for (int q = 0; q < 4; ++q) {
        t.part[q] = lengths + q * quarter;
        t.partLen[q] = q < 3 ? quarter : n - 3 * quarter;
    }
    for (int j = 0; j < quarter; ++j) {
        ++t.tally[0][t.part[0][j]];
        ++t.tally[1][t.part[1][j]];
        ++t.tally[2][t.part[2][j]];
        ++t.tally[3][t.part[3][j]];
    }
    for (int j = quarter; j < t.partLen[3]; ++j)
        ++t.tally[3][t.part[3][j]];
    for (int len = 0; len <= kMaxBits; ++len)
        t.count[static_cast<std::size_t>(len)] =
            t.tally[0][static_cast<std::size_t>(len)] + t.tally[1][static_cast<std::size_t>(len)] +
            t.tally[2][static_cast<std::size_t>(len)] + t.tally[3][static_cast<std::size_t>(len)];
    t.count[0] = 0;
}

// Symbols sorted by (length, symbol): canonical code order. Unused symbols (length 0) go
// behind the others, so that the loop needs no branch. Each quarter's symbols of a length
// follow those of the quarters before.
void SortSymbols(const LengthTally& t, std::array<std::uint16_t, 288>& sorted) {
    std::array<std::array<int, kMaxBits + 1>, 4> offs;
    offs[0][1] = 0;
    for (int len = 1; len < kMaxBits; ++len)
        offs[0][static_cast<std::size_t>(len + 1)] =
            offs[0][static_cast<std::size_t>(len)] + t.count[static_cast<std::size_t>(len)];
    offs[0][0] = offs[0][kMaxBits] + t.count[kMaxBits];
    for (int q = 1; q < 4; ++q)
        for (int len = 0; len <= kMaxBits; ++len)
            offs[static_cast<std::size_t>(q)][static_cast<std::size_t>(len)] =
                offs[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(len)] +
                t.tally[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(len)];
    const int quarter = t.quarter;
    for (int j = 0; j < quarter; ++j) {
        sorted[static_cast<std::size_t>(offs[0][t.part[0][j]]++)] = static_cast<std::uint16_t>(j);
        sorted[static_cast<std::size_t>(offs[1][t.part[1][j]]++)] =
            static_cast<std::uint16_t>(quarter + j);
        sorted[static_cast<std::size_t>(offs[2][t.part[2][j]]++)] =
            static_cast<std::uint16_t>(2 * quarter + j);
        sorted[static_cast<std::size_t>(offs[3][t.part[3][j]]++)] =
            static_cast<std::uint16_t>(3 * quarter + j);
    }
    for (int j = quarter; j < t.partLen[3]; ++j)
        sorted[static_cast<std::size_t>(offs[3][t.part[3][j]]++)] =
            static_cast<std::uint16_t>(3 * quarter + j);
}

// A code of `len` bits, least significant bit first (the order the bit reader sees it).
unsigned ReversedCode(unsigned code, int len) {
    return ((static_cast<unsigned>(kReversed[code & 0xFF]) << 8) | kReversed[(code >> 8) & 0xFF]) >>
           (16 - len);
}

// Where FillPrimaryTable left the canonical walk for the sub-tables.
struct CanonicalWalk {
    unsigned code = 0; // canonical code, most significant bit first
    int k = 0;         // next symbol of `sorted`
};

// The primary table, filled length by length in canonical order: before the codes of length
// L are written, the first 2^(L-1) entries (complete for the shorter codes) are copied behind
// themselves, which repeats every shorter code at each of its 2^L positions; entries that no
// code reaches stay 0.
CanonicalWalk FillPrimaryTable(std::uint32_t* table, const LengthTally& t,
                               const std::array<std::uint16_t, 288>& sorted, int maxLen,
                               int rootBits, const std::uint32_t* meaning) {
    CanonicalWalk w;
    const std::size_t rootSize = std::size_t{1} << rootBits;
    table[0] = 0;
    std::size_t filled = 1; // entries valid for codes up to the current length
    const int rootTop = std::min(maxLen, rootBits);
    for (int len = 1; len <= rootTop; ++len) {
        std::memcpy(table + filled, table, filled * sizeof *table);
        filled <<= 1;
        for (int c = t.count[static_cast<std::size_t>(len)]; c > 0; --c, ++w.k, ++w.code)
            table[ReversedCode(w.code, len)] =
                meaning[sorted[static_cast<std::size_t>(w.k)]] | static_cast<std::uint32_t>(len);
        w.code <<= 1;
    }
    for (; filled < rootSize; filled <<= 1)
        std::memcpy(table + filled, table, filled * sizeof *table);
    return w;
}

// Longer codes: each run of codes sharing the primary bits gets a sub-table of as many bits
// as those codes need, behind the primary table.
void FillSubTables(std::uint32_t* table, const LengthTally& t,
                   const std::array<std::uint16_t, 288>& sorted, int maxLen, int rootBits,
                   const std::uint32_t* meaning, CanonicalWalk w) {
    std::array<int, kMaxBits + 1> remaining = t.count;
    const std::size_t rootSize = std::size_t{1} << rootBits;
    std::size_t end = rootSize;
    std::size_t subOffset = 0;
    int subBits = 0;
    unsigned curPrefix = ~0u;
    const unsigned rootMask = static_cast<unsigned>(rootSize - 1);
    for (int len = rootBits + 1; len <= maxLen; ++len) {
        for (; remaining[static_cast<std::size_t>(len)] > 0;
             --remaining[static_cast<std::size_t>(len)], ++w.k, ++w.code) {
            const unsigned rev = ReversedCode(w.code, len);
            const unsigned prefix = rev & rootMask;
            if (prefix != curPrefix) {
                subBits = len - rootBits;
                int room = 1 << subBits;
                while (subBits + rootBits < maxLen) {
                    room -= remaining[static_cast<std::size_t>(subBits + rootBits)];
                    if (room <= 0)
                        break;
                    ++subBits;
                    room <<= 1;
                }
                subOffset = end;
                end += std::size_t{1} << subBits;
                std::memset(table + subOffset, 0, (std::size_t{1} << subBits) * sizeof *table);
                table[prefix] = (static_cast<std::uint32_t>(subOffset) << 16) | kPointer |
                                (static_cast<std::uint32_t>(subBits) << kExtraShift) |
                                static_cast<std::uint32_t>(rootBits);
                curPrefix = prefix;
            }
            const std::uint32_t entry =
                meaning[sorted[static_cast<std::size_t>(w.k)]] | static_cast<std::uint32_t>(len);
            const unsigned step = 1u << (len - rootBits);
            for (unsigned i = rev >> rootBits; i < (1u << subBits); i += step)
                table[subOffset + i] = entry;
        }
        w.code <<= 1;
    }
}

// Builds the decode table of `n` code lengths with `rootBits` primary bits into `table`
// (room for the primary table and every sub-table); `meaning` gives each symbol's entry.
Build BuildHuffmanTable(std::uint32_t* table, const std::uint8_t* lengths, int n, int rootBits,
                        const std::uint32_t* meaning) {
    LengthTally t;
    TallyLengths(lengths, n, t);
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left = (left << 1) - t.count[static_cast<std::size_t>(len)];
        if (left < 0)
            return Build::OverSubscribed;
    }
    const Build result = left == 0 ? Build::Complete : Build::Incomplete;
    int maxLen = 0;
    for (int len = kMaxBits; len >= 1; --len)
        if (t.count[static_cast<std::size_t>(len)]) {
            maxLen = len;
            break;
        }
    if (maxLen == 0) {
        std::memset(table, 0, (std::size_t{1} << rootBits) * sizeof *table);
        return result;
    }
    std::array<std::uint16_t, 288> sorted;
    SortSymbols(t, sorted);
    const CanonicalWalk w = FillPrimaryTable(table, t, sorted, maxLen, rootBits, meaning);
    if (maxLen > rootBits)
        FillSubTables(table, t, sorted, maxLen, rootBits, meaning, w);
    return result;
}

// The output grows in a buffer of the thread's own that is not zero-filled and is kept for the
// next stream (unless it grew large), and the decode tables likewise; the bytes decoded are
// copied to the caller's vector once at the end.
struct Scratch {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::unique_ptr<std::uint32_t[]> tables{new std::uint32_t[kLitRoom + kDistRoom]};
    bool busy = false; // a decode of this thread is using it
};
constexpr std::size_t kScratchKept = std::size_t{8} << 20;

class OutputBuffer {
public:
    explicit OutputBuffer(Scratch& s) : s_(s) {}
    std::uint8_t* data() { return s_.data.get(); }
    std::size_t size() const { return s_.size; }
    // Grows to n bytes at least, keeping the first `used` bytes.
    void grow(std::size_t n, std::size_t used) {
        if (n <= s_.size)
            return;
        std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[n]);
        if (used)
            std::memcpy(bigger.get(), s_.data.get(), used);
        s_.data = std::move(bigger);
        s_.size = n;
    }

private:
    Scratch& s_;
};

// The fixed codes are no longer than 9 bits: no sub-tables.
static_assert(kLitBits >= 9 && kDistBits >= 5);
struct FixedTables {
    std::uint32_t lit[1 << kLitBits];
    std::uint32_t dist[1 << kDistBits];
    FixedTables() {
        std::array<std::uint8_t, 288> l{};
        for (int i = 0; i < 144; ++i)
            l[static_cast<std::size_t>(i)] = 8;
        for (int i = 144; i < 256; ++i)
            l[static_cast<std::size_t>(i)] = 9;
        for (int i = 256; i < 280; ++i)
            l[static_cast<std::size_t>(i)] = 7;
        for (int i = 280; i < 288; ++i)
            l[static_cast<std::size_t>(i)] = 8;
        BuildHuffmanTable(lit, l.data(), 288, kLitBits, kLitMeaning.data());
        std::array<std::uint8_t, 32> d{};
        d.fill(5);
        BuildHuffmanTable(dist, d.data(), 32, kDistBits, kDistMeaning.data());
    }
};
// Built on first use, so that a decode run by another file's static initialiser finds them.
const FixedTables& Fixed() {
    static const FixedTables tables;
    return tables;
}

[[noreturn]] void Throw(InflateError::Kind kind, const char* what) {
    throw InflateError(kind, what);
}

class Decoder {
public:
    Decoder(const std::uint8_t* in, std::size_t size, Scratch& scratch, std::size_t maxOutput)
        : in_(in), end_(in + size), out_(scratch), max_(maxOutput), lit_(scratch.tables.get()),
          dist_(scratch.tables.get() + kLitRoom) {}

    std::size_t produced() const { return pos_; }

    int Run(std::size_t initialRoom) {
        out_.grow(std::min(std::max<std::size_t>(initialRoom, 1024), max_ + kSlack) + kSlack, 0);
        int status = kInflateOk;
        bool final = false;
        while (!final) {
            Refill();
            final = Bits(1) != 0;
            const unsigned type = static_cast<unsigned>(Bits(2));
            CheckInput();
            switch (type) {
            case 0: {
                if (!Stored())
                    status = std::min(status, kInflateStoredLengthMismatch);
                break;
            }
            case 1:
                Codes(Fixed().lit, Fixed().dist);
                break;
            case 2: {
                Dynamic();
                Codes(lit_, dist_);
                break;
            }
            default:
                status = std::min(status, kInflateReservedBlock);
                break;
            }
        }
        return status;
    }

private:
    static constexpr std::size_t kSlack = 16; // room for the 16-byte copy steps

    const std::uint8_t* in_;
    const std::uint8_t* end_;
    OutputBuffer out_;
    std::size_t max_;
    std::size_t pos_ = 0;
    std::uint64_t buf_ = 0;
    unsigned count_ = 0;   // bits in buf_
    unsigned phantom_ = 0; // zero bits put into buf_ past the end of the input
    std::uint32_t* lit_;
    std::uint32_t* dist_;

    // Tops a bit buffer up to at least 56 bits; the symbol loops hold theirs in locals. Past
    // the end of the input, zero bits are added and counted; consuming any of them is a
    // truncated stream (CheckInput).
    void Refill(std::uint64_t& buf, unsigned& count, const std::uint8_t*& in) {
        VORN_ASSERT(count < 64);
        if (end_ - in >= 8) [[likely]] {
            std::uint64_t w;
            std::memcpy(&w, in, 8);
            if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
                w = __builtin_bswap64(w);
            buf |= w << count;
            in += (63 - count) >> 3;
            count |= 56;
            return;
        }
        buf_ = buf;
        count_ = count;
        in_ = in;
        RefillAtEnd();
        buf = buf_;
        count = count_;
        in = in_;
    }
    void Refill() { Refill(buf_, count_, in_); }
    [[gnu::noinline]] void RefillAtEnd() {
        CheckInput();
        while (count_ <= 56) {
            if (in_ < end_) {
                buf_ |= static_cast<std::uint64_t>(*in_++) << count_;
            } else {
                phantom_ += 8;
            }
            count_ += 8;
        }
    }
    void CheckInput() const {
        if (phantom_ > count_)
            Throw(InflateError::Kind::Truncated, "Inflate: input ends before the final block");
    }
    std::uint32_t Bits(unsigned n) {
        // Every caller refills before it takes bits, and takes at most 32 at once.
        VORN_ASSERT(n <= 32 && n <= count_);
        const std::uint32_t v = static_cast<std::uint32_t>(buf_ & ((std::uint64_t{1} << n) - 1));
        buf_ >>= n;
        count_ -= n;
        return v;
    }
    [[gnu::noinline]] void Room(std::size_t n) {
        if (n > max_ - pos_ || pos_ > max_)
            Throw(InflateError::Kind::OutputLimit, "Inflate: output limit exceeded");
        if (pos_ + n + kSlack > out_.size()) {
            std::size_t grown = std::max(out_.size() * 2, pos_ + n + kSlack);
            grown = std::min(grown, max_ + kSlack);
            out_.grow(std::max(grown, pos_ + n + kSlack), pos_);
        }
    }

    bool Stored() {
        // Drop the bits up to the next byte boundary and hand the whole bytes still held in the
        // bit buffer back to the input, so that LEN, NLEN and the data are read as bytes.
        Bits(count_ & 7);
        CheckInput();
        in_ -= (count_ - phantom_) / 8;
        buf_ = 0;
        count_ = 0;
        phantom_ = 0;
        if (end_ - in_ < 4)
            Throw(InflateError::Kind::Truncated, "Inflate: stored block truncated");
        const std::uint32_t len = in_[0] | (in_[1] << 8);
        const std::uint32_t nlen = in_[2] | (in_[3] << 8);
        in_ += 4;
        if (static_cast<std::size_t>(end_ - in_) < len)
            Throw(InflateError::Kind::Truncated, "Inflate: stored block truncated");
        Room(len);
        std::memcpy(out_.data() + pos_, in_, len);
        pos_ += len;
        in_ += len;
        return (len ^ 0xFFFFu) == nlen;
    }

    void Dynamic() {
        Refill();
        const unsigned hlit = Bits(5) + 257;
        const unsigned hdist = Bits(5) + 1;
        const unsigned hclen = Bits(4) + 4;
        std::array<std::uint8_t, 19> cl{};
        for (unsigned i = 0; i < hclen; ++i) {
            if (count_ < 3)
                Refill();
            cl[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(Bits(3));
        }
        CheckInput();
        if (hlit > 286 || hdist > 30)
            Throw(InflateError::Kind::InvalidLengths, "Inflate: too many codes");
        std::array<std::uint32_t, kCodeLengthRoom> clt;
        if (BuildHuffmanTable(clt.data(), cl.data(), 19, kCodeLengthBits,
                              kCodeLengthMeaning.data()) != Build::Complete)
            Throw(InflateError::Kind::InvalidLengths, "Inflate: invalid code-length code");
        // The lengths are read with the bit buffer in locals, refilled before every symbol.
        std::array<std::uint8_t, 286 + 30> lens;
        const unsigned total = hlit + hdist;
        std::uint64_t buf = buf_;
        unsigned count = count_;
        const std::uint8_t* in = in_;
        auto bits = [&](unsigned n) {
            const auto v = static_cast<std::uint32_t>(buf & ((std::uint64_t{1} << n) - 1));
            buf >>= n;
            count -= n;
            return v;
        };
        unsigned i = 0;
        while (i < total) {
            Refill(buf, count, in);
            const std::uint32_t e = clt[buf & ((1u << kCodeLengthBits) - 1)];
            if ((e & 0xF) == 0)
                Throw(InflateError::Kind::InvalidCode, "Inflate: invalid code");
            bits(e & kShift);
            const std::uint32_t sym = e >> 16;
            if (sym < 16) {
                lens[i++] = static_cast<std::uint8_t>(sym);
                continue;
            }
            unsigned rep;
            std::uint8_t val = 0;
            if (sym == 16) {
                if (i == 0)
                    Throw(InflateError::Kind::InvalidLengths,
                          "Inflate: repeat with no previous length");
                val = lens[i - 1];
                rep = 3 + bits(2);
            } else if (sym == 17) {
                rep = 3 + bits(3);
            } else {
                rep = 11 + bits(7);
            }
            if (i + rep > total)
                Throw(InflateError::Kind::InvalidLengths, "Inflate: repeat past the code lengths");
            std::memset(lens.data() + i, val, rep);
            i += rep;
        }
        buf_ = buf;
        count_ = count;
        in_ = in;
        CheckInput();
        if (lens[256] == 0)
            Throw(InflateError::Kind::InvalidLengths, "Inflate: no end-of-block code");
        if (BuildHuffmanTable(lit_, lens.data(), static_cast<int>(hlit), kLitBits,
                              kLitMeaning.data()) == Build::OverSubscribed)
            Throw(InflateError::Kind::InvalidLengths, "Inflate: invalid literal/length code");
        // An incomplete distance code is legal (a single code of length 1); values that no
        // code covers are refused when met.
        if (BuildHuffmanTable(dist_, lens.data() + hlit, static_cast<int>(hdist), kDistBits,
                              kDistMeaning.data()) == Build::OverSubscribed)
            Throw(InflateError::Kind::InvalidLengths, "Inflate: invalid distance code");
    }

    // The symbols of one block. The bit buffer, the input and output positions live in locals
    // here (the members are written back before any call that reads them), so that the hot
    // loop keeps them in registers.
    void Codes(const std::uint32_t* lit, const std::uint32_t* dist) {
        std::uint8_t* out = out_.data();
        std::size_t pos = pos_;
        // The output may reach this position without growing: the buffer's end less the slack,
        // or the cap.
        std::size_t limit = std::min(out_.size() - kSlack, max_);
        std::uint64_t buf = buf_;
        unsigned count = count_;
        const std::uint8_t* in = in_;
        auto save = [&] {
            buf_ = buf;
            count_ = count;
            in_ = in;
            pos_ = pos;
        };
        // Room for n more bytes (Room reads only the output position of the members).
        auto grow = [&](std::size_t n) {
            pos_ = pos;
            Room(n);
            out = out_.data();
            limit = std::min(out_.size() - kSlack, max_);
        };
        auto consume = [&](unsigned n) __attribute__((always_inline)) {
            buf >>= n;
            count -= n;
        };
        // The entry of the next code (the caller has refilled enough bits for it).
        auto lookup = [&](const std::uint32_t* t, unsigned rootBits)
            __attribute__((always_inline)) {
            std::uint32_t e = t[buf & ((1u << rootBits) - 1)];
            if (e & kPointer) [[unlikely]] {
                const unsigned subBits = (e >> kExtraShift) & 0xF;
                e = t[(e >> 16) + ((buf >> rootBits) & ((1u << subBits) - 1))];
            }
            return e;
        };
        auto literal = [&](std::uint32_t e) __attribute__((always_inline)) {
            consume(e & kShift);
            if (pos >= limit) [[unlikely]]
                grow(1);
            out[pos++] = static_cast<std::uint8_t>(e >> 16);
        };
        for (;;) {
            Refill(buf, count, in);
            std::uint32_t e = lookup(lit, kLitBits);
            if (e & kLiteral) {
                literal(e);
                // A second literal without a refill: 56 - 15 bits are still enough.
                e = lit[buf & ((1u << kLitBits) - 1)];
                if (e & kLiteral)
                    literal(e);
                continue;
            }
            if (!(e & kLength)) [[unlikely]] {
                if ((e & 0xF) == 0)
                    Throw(InflateError::Kind::InvalidCode, "Inflate: invalid code");
                consume(e & kShift);
                if (e & kEnd) {
                    save();
                    CheckInput();
                    return;
                }
                Throw(InflateError::Kind::InvalidCode, "Inflate: invalid length code");
            }
            consume(e & kShift);
            const unsigned lengthExtra = (e >> kExtraShift) & 0xF;
            const std::size_t length = (e >> 16) + (buf & ((std::uint64_t{1} << lengthExtra) - 1));
            consume(lengthExtra);
            const std::uint32_t d = lookup(dist, kDistBits);
            if (!(d & kLength)) [[unlikely]] {
                if ((d & 0xF) == 0)
                    Throw(InflateError::Kind::InvalidCode, "Inflate: invalid code");
                Throw(InflateError::Kind::InvalidCode, "Inflate: invalid distance code");
            }
            consume(d & kShift);
            const unsigned distExtra = (d >> kExtraShift) & 0xF;
            const std::size_t distance = (d >> 16) + (buf & ((std::uint64_t{1} << distExtra) - 1));
            consume(distExtra);
            if (phantom_ > count) [[unlikely]] {
                save();
                CheckInput();
            }
            if (distance > pos) [[unlikely]]
                Throw(InflateError::Kind::InvalidDistance,
                      "Inflate: distance before the start of the output");
            if (length > limit - pos) [[unlikely]]
                grow(length);
            std::uint8_t* dst = out + pos;
            const std::uint8_t* src = dst - distance;
            pos += length;
            if (distance >= 16) {
                // Chunks of 16 never overlap their own source; the slack absorbs the overrun.
                std::memcpy(dst, src, 16);
                for (std::size_t k = 16; k < length; k += 16)
                    std::memcpy(dst + k, src + k, 16);
            } else if (distance >= 8) {
                for (std::size_t k = 0; k < length; k += 8)
                    std::memcpy(dst + k, src + k, 8);
            } else if (distance == 1) {
                std::memset(dst, *src, length);
            } else {
                // The pattern of `distance` bytes: its first whole repeats reaching 8 bytes are
                // copied byte by byte, then 8 bytes at a time from that far back, which is a
                // multiple of the pattern and never overlaps its own source.
                const unsigned dd = static_cast<unsigned>(distance);
                const unsigned span = dd * ((7 + dd) / dd);
                std::size_t k = 0;
                for (; k < span && k < length; ++k)
                    dst[k] = src[k];
                for (; k < length; k += 8)
                    std::memcpy(dst + k, dst + k - span, 8);
            }
        }
    }
};

} // namespace

int Inflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out,
            std::size_t maxOutput, std::size_t initialRoom) {
    thread_local Scratch kept;
    // A decode that starts inside another of the same thread (never today) gets its own.
    std::unique_ptr<Scratch> own;
    if (kept.busy)
        own = std::make_unique<Scratch>();
    Scratch& scratch = own ? *own : kept;
    scratch.busy = true;
    struct Release {
        Scratch& s;
        ~Release() {
            s.busy = false;
            if (s.size > kScratchKept) {
                s.data.reset();
                s.size = 0;
            }
        }
    } release{scratch};
    Decoder d(data, size, scratch, maxOutput);
    const int status = d.Run(initialRoom);
    out.assign(scratch.data.get(), scratch.data.get() + d.produced());
    return status;
}

int InflateData(std::vector<std::uint8_t>& data, std::size_t initialRoom, std::size_t maxOutput) {
    std::vector<std::uint8_t> out;
    const int status = Inflate(data.data(), data.size(), out, maxOutput, initialRoom);
    data.swap(out);
    return status;
}

int InflateData(std::string& data, std::size_t initialRoom, std::size_t maxOutput) {
    std::vector<std::uint8_t> out;
    const int status = Inflate(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), out,
                               maxOutput, initialRoom);
    data.assign(reinterpret_cast<const char*>(out.data()), out.size());
    return status;
}

std::vector<std::uint8_t> InflateZlib(const std::uint8_t* data, std::size_t size,
                                      std::size_t maxOutput, int* status) {
    if (size < 2)
        throw InflateError(InflateError::Kind::Truncated, "Inflate: no zlib header");
    std::vector<std::uint8_t> out;
    const int s = Inflate(data + 2, size - 2, out, maxOutput, size * 4);
    if (status)
        *status = s;
    return out;
}

} // namespace vorn::pdf
