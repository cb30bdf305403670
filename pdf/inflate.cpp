// Deflate decoder (RFC 1951) with flat two-level decode tables.
//
// Codes are looked up by the next input bits (least significant first): a primary table holds
// every code up to kLitBits / kDistBits long directly, longer codes go through a sub-table
// that the primary entry points at. One 64-bit refill per symbol covers the longest
// length/distance pair (15 + 5 + 15 + 13 bits).
#include "pdf/inflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace vorn::pdf {
namespace {

constexpr int kMaxBits = 15;
constexpr int kLitBits = 10;
constexpr int kDistBits = 8;

// Table entry: bits 0-3 code length (0 = no code has this value), bits 4-7 sub-table bits,
// bit 8 sub-table pointer, bits 16-31 symbol or sub-table offset.
constexpr std::uint32_t kPointer = 0x100;

constexpr std::array<std::uint16_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11, 13,
                                                      15, 17, 19, 23, 27, 31, 35, 43, 51, 59,
                                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                                      1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                                      4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,
                                                    4, 4, 5, 5, 6, 6, 7, 7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

enum class Build { Complete, Incomplete, OverSubscribed };

// The bits of each byte in reverse order.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (int b = 0; b < 8; ++b) r |= ((v >> b) & 1u) << (7 - b);
        t[v] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

// Builds a decode table for `n` code lengths with `rootBits` primary bits.
Build BuildHuffmanTable(std::vector<std::uint32_t>& table, const std::uint8_t* lengths, int n,
                        int rootBits) {
    std::array<int, kMaxBits + 1> count{};
    for (int i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left = (left << 1) - count[len];
        if (left < 0) return Build::OverSubscribed;
    }
    int maxLen = 0;
    for (int len = kMaxBits; len >= 1; --len)
        if (count[len]) { maxLen = len; break; }

    // Symbols sorted by (length, symbol): canonical code order.
    std::array<int, kMaxBits + 2> offs{};
    for (int len = 1; len <= kMaxBits; ++len) offs[len + 1] = offs[len] + count[len];
    std::array<std::uint16_t, 320> sorted{};
    for (int i = 0; i < n; ++i)
        if (lengths[i]) sorted[offs[lengths[i]]++] = static_cast<std::uint16_t>(i);
    int total = 0;
    for (int len = 1; len <= kMaxBits; ++len) total += count[len];

    table.assign(std::size_t{1} << rootBits, 0);
    if (total == 0) return left == 0 ? Build::Complete : Build::Incomplete;

    std::array<int, kMaxBits + 1> remaining = count;
    unsigned code = 0;   // canonical code, most significant bit first
    int len = 1;
    while (len <= kMaxBits && count[len] == 0) ++len;
    unsigned curPrefix = ~0u;
    std::size_t subOffset = 0;
    int subBits = 0;
    const unsigned rootMask = (1u << rootBits) - 1;
    for (int k = 0; k < total; ++k) {
        const int sym = sorted[k];
        while (remaining[len] == 0) {
            ++len;
            code <<= 1;
        }
        // Reverse the code so that it can be matched against LSB-first input bits.
        const unsigned rev = ((static_cast<unsigned>(kReversed[code & 0xFF]) << 8) |
                              kReversed[(code >> 8) & 0xFF]) >>
                             (16 - len);
        const std::uint32_t entry = (static_cast<std::uint32_t>(sym) << 16) |
                                    static_cast<std::uint32_t>(len);
        if (len <= rootBits) {
            for (unsigned i = rev; i <= rootMask; i += 1u << len) table[i] = entry;
        } else {
            const unsigned prefix = rev & rootMask;
            if (prefix != curPrefix) {
                // New sub-table: as many bits as the codes sharing this prefix need.
                subBits = len - rootBits;
                int room = 1 << subBits;
                while (subBits + rootBits < maxLen) {
                    room -= remaining[subBits + rootBits];
                    if (room <= 0) break;
                    ++subBits;
                    room <<= 1;
                }
                subOffset = table.size();
                table.resize(subOffset + (std::size_t{1} << subBits), 0);
                table[prefix] = (static_cast<std::uint32_t>(subOffset) << 16) | kPointer |
                                (static_cast<std::uint32_t>(subBits) << 4) |
                                static_cast<std::uint32_t>(rootBits);
                curPrefix = prefix;
            }
            const unsigned step = 1u << (len - rootBits);
            for (unsigned i = rev >> rootBits; i < (1u << subBits); i += step)
                table[subOffset + i] = entry;
        }
        --remaining[len];
        ++code;
    }
    return left == 0 ? Build::Complete : Build::Incomplete;
}

// The output grows in a buffer of the thread's own that is not zero-filled and is kept for the
// next stream (unless it grew large), and the decode tables likewise; the bytes decoded are
// copied to the caller's vector once at the end.
struct Scratch {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::vector<std::uint32_t> lit, dist;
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
        if (n <= s_.size) return;
        std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[n]);
        if (used) std::memcpy(bigger.get(), s_.data.get(), used);
        s_.data = std::move(bigger);
        s_.size = n;
    }

private:
    Scratch& s_;
};

class Decoder {
public:
    Decoder(const std::uint8_t* in, std::size_t size, Scratch& scratch, std::size_t maxOutput)
        : in_(in), end_(in + size), out_(scratch), max_(maxOutput), lit_(scratch.lit),
          dist_(scratch.dist) {}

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
                if (!Stored()) status = std::min(status, kInflateStoredLengthMismatch);
                break;
            }
            case 1:
                Codes(FixedLit(), FixedDist());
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
    static constexpr std::size_t kSlack = 16; // room for the 8-byte copy steps

    const std::uint8_t* in_;
    const std::uint8_t* end_;
    OutputBuffer out_;
    std::size_t max_;
    std::size_t pos_ = 0;
    std::uint64_t buf_ = 0;
    unsigned count_ = 0;   // bits in buf_
    unsigned phantom_ = 0; // zero bits put into buf_ past the end of the input
    std::vector<std::uint32_t>& lit_;
    std::vector<std::uint32_t>& dist_;

    static const std::vector<std::uint32_t>& FixedLit() {
        static const std::vector<std::uint32_t> t = [] {
            std::array<std::uint8_t, 288> l{};
            for (int i = 0; i < 144; ++i) l[i] = 8;
            for (int i = 144; i < 256; ++i) l[i] = 9;
            for (int i = 256; i < 280; ++i) l[i] = 7;
            for (int i = 280; i < 288; ++i) l[i] = 8;
            std::vector<std::uint32_t> v;
            BuildHuffmanTable(v, l.data(), 288, kLitBits);
            return v;
        }();
        return t;
    }
    static const std::vector<std::uint32_t>& FixedDist() {
        static const std::vector<std::uint32_t> t = [] {
            std::array<std::uint8_t, 32> l{};
            l.fill(5);
            std::vector<std::uint32_t> v;
            BuildHuffmanTable(v, l.data(), 32, kDistBits);
            return v;
        }();
        return t;
    }

    // Tops the bit buffer up to at least 56 bits. Past the end of the input, zero bits are
    // added and counted; consuming any of them is a truncated stream (CheckInput).
    void Refill() {
        if (end_ - in_ >= 8) {
            std::uint64_t w;
            std::memcpy(&w, in_, 8);
            if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) w = __builtin_bswap64(w);
            buf_ |= w << count_;
            in_ += (63 - count_) >> 3;
            count_ |= 56;
            return;
        }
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
        if (phantom_ > count_) throw InflateError(InflateError::Kind::Truncated,
                                                  "Inflate: input ends before the final block");
    }
    std::uint32_t Bits(unsigned n) {
        const std::uint32_t v = static_cast<std::uint32_t>(buf_ & ((std::uint64_t{1} << n) - 1));
        buf_ >>= n;
        count_ -= n;
        return v;
    }
    // Decodes one symbol; the caller has refilled.
    std::uint32_t Decode(const std::vector<std::uint32_t>& t, unsigned rootBits) {
        std::uint32_t e = t[buf_ & ((1u << rootBits) - 1)];
        if (e & kPointer) {
            const unsigned sb = (e >> 4) & 0xF;
            e = t[(e >> 16) + ((buf_ >> rootBits) & ((1u << sb) - 1))];
        }
        const unsigned len = e & 0xF;
        if (len == 0) throw InflateError(InflateError::Kind::InvalidCode, "Inflate: invalid code");
        buf_ >>= len;
        count_ -= len;
        return e >> 16;
    }
    void Room(std::size_t n) {
        if (n > max_ - pos_ || pos_ > max_)
            throw InflateError(InflateError::Kind::OutputLimit, "Inflate: output limit exceeded");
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
            throw InflateError(InflateError::Kind::Truncated, "Inflate: stored block truncated");
        const std::uint32_t len = in_[0] | (in_[1] << 8);
        const std::uint32_t nlen = in_[2] | (in_[3] << 8);
        in_ += 4;
        if (static_cast<std::size_t>(end_ - in_) < len)
            throw InflateError(InflateError::Kind::Truncated, "Inflate: stored block truncated");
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
            if (count_ < 3) Refill();
            cl[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(Bits(3));
        }
        CheckInput();
        if (hlit > 286 || hdist > 30)
            throw InflateError(InflateError::Kind::InvalidLengths, "Inflate: too many codes");
        std::vector<std::uint32_t> clt;
        if (BuildHuffmanTable(clt, cl.data(), 19, 7) != Build::Complete)
            throw InflateError(InflateError::Kind::InvalidLengths,
                               "Inflate: invalid code-length code");
        std::array<std::uint8_t, 286 + 30> lens{};
        unsigned i = 0;
        while (i < hlit + hdist) {
            Refill();
            const std::uint32_t sym = Decode(clt, 7);
            if (sym < 16) {
                lens[i++] = static_cast<std::uint8_t>(sym);
                continue;
            }
            unsigned rep;
            std::uint8_t val = 0;
            if (sym == 16) {
                if (i == 0)
                    throw InflateError(InflateError::Kind::InvalidLengths,
                                       "Inflate: repeat with no previous length");
                val = lens[i - 1];
                rep = 3 + Bits(2);
            } else if (sym == 17) {
                rep = 3 + Bits(3);
            } else {
                rep = 11 + Bits(7);
            }
            if (i + rep > hlit + hdist)
                throw InflateError(InflateError::Kind::InvalidLengths,
                                   "Inflate: repeat past the code lengths");
            std::memset(lens.data() + i, val, rep);
            i += rep;
        }
        CheckInput();
        if (lens[256] == 0)
            throw InflateError(InflateError::Kind::InvalidLengths,
                               "Inflate: no end-of-block code");
        if (BuildHuffmanTable(lit_, lens.data(), static_cast<int>(hlit), kLitBits) ==
            Build::OverSubscribed)
            throw InflateError(InflateError::Kind::InvalidLengths,
                               "Inflate: invalid literal/length code");
        // An incomplete distance code is legal (a single code of length 1); values that no
        // code covers are refused when met.
        if (BuildHuffmanTable(dist_, lens.data() + hlit, static_cast<int>(hdist), kDistBits) ==
            Build::OverSubscribed)
            throw InflateError(InflateError::Kind::InvalidLengths,
                               "Inflate: invalid distance code");
    }

    // The symbols of one block. The bit buffer, the input and output positions live in locals
    // here (the members are written back before any call that reads them), so that the hot
    // loop keeps them in registers.
    void Codes(const std::vector<std::uint32_t>& litTable,
               const std::vector<std::uint32_t>& distTable) {
        const std::uint32_t* lit = litTable.data();
        const std::uint32_t* dist = distTable.data();
        std::uint8_t* out = out_.data();
        std::size_t room = out_.size() - kSlack; // the output may reach this position
        std::size_t pos = pos_;
        std::uint64_t buf = buf_;
        unsigned count = count_;
        const std::uint8_t* in = in_;
        const std::size_t max = max_;
        auto save = [&] {
            buf_ = buf;
            count_ = count;
            in_ = in;
            pos_ = pos;
        };
        auto load = [&] {
            buf = buf_;
            count = count_;
            in = in_;
            pos = pos_;
            out = out_.data();
            room = out_.size() - kSlack;
        };
        auto bits = [&](unsigned n) {
            const auto v = static_cast<std::uint32_t>(buf & ((std::uint64_t{1} << n) - 1));
            buf >>= n;
            count -= n;
            return v;
        };
        auto decode = [&](const std::uint32_t* t, unsigned rootBits) {
            std::uint32_t e = t[buf & ((1u << rootBits) - 1)];
            if (e & kPointer) {
                const unsigned sb = (e >> 4) & 0xF;
                e = t[(e >> 16) + ((buf >> rootBits) & ((1u << sb) - 1))];
            }
            const unsigned len = e & 0xF;
            if (len == 0) throw InflateError(InflateError::Kind::InvalidCode, "Inflate: invalid code");
            buf >>= len;
            count -= len;
            return e >> 16;
        };
        auto grow = [&](std::size_t n) {
            save();
            Room(n);
            load();
        };
        for (;;) {
            if (end_ - in >= 8) {
                std::uint64_t w;
                std::memcpy(&w, in, 8);
                if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) w = __builtin_bswap64(w);
                buf |= w << count;
                in += (63 - count) >> 3;
                count |= 56;
            } else {
                save();
                Refill();
                load();
            }
            const std::uint32_t sym = decode(lit, kLitBits);
            if (sym < 256) {
                if (pos >= room || pos >= max) grow(1);
                out[pos++] = static_cast<std::uint8_t>(sym);
                // A second literal without a refill: 56 - 15 bits are still enough.
                if (count >= kMaxBits) {
                    const std::uint32_t e = lit[buf & ((1u << kLitBits) - 1)];
                    if (!(e & kPointer) && (e & 0xF) && (e >> 16) < 256) {
                        buf >>= (e & 0xF);
                        count -= (e & 0xF);
                        if (pos >= room || pos >= max) grow(1);
                        out[pos++] = static_cast<std::uint8_t>(e >> 16);
                    }
                }
                continue;
            }
            if (sym == 256) {
                save();
                CheckInput();
                return;
            }
            const unsigned li = sym - 257;
            if (li >= kLengthBase.size())
                throw InflateError(InflateError::Kind::InvalidCode, "Inflate: invalid length code");
            const unsigned length = kLengthBase[li] + bits(kLengthExtra[li]);
            const std::uint32_t ds = decode(dist, kDistBits);
            if (ds >= kDistBase.size())
                throw InflateError(InflateError::Kind::InvalidCode,
                                   "Inflate: invalid distance code");
            const std::size_t distance = kDistBase[ds] + bits(kDistExtra[ds]);
            if (phantom_ > count) {
                save();
                CheckInput();
            }
            if (distance > pos)
                throw InflateError(InflateError::Kind::InvalidDistance,
                                   "Inflate: distance before the start of the output");
            if (length > room - pos || pos + length > max) grow(length);
            std::uint8_t* dst = out + pos;
            const std::uint8_t* src = dst - distance;
            if (distance >= 8) {
                // Chunks of 8 never overlap their own source; the slack absorbs the overrun.
                for (unsigned k = 0; k < length; k += 8) std::memcpy(dst + k, src + k, 8);
            } else if (distance == 1) {
                std::memset(dst, *src, length);
            } else {
                // The pattern of `distance` bytes: its first whole repeats reaching 8 bytes are
                // copied byte by byte, then 8 bytes at a time from that far back, which is a
                // multiple of the pattern and never overlaps its own source.
                const unsigned d = static_cast<unsigned>(distance);
                const unsigned span = d * ((7 + d) / d);
                unsigned k = 0;
                for (; k < span && k < length; ++k) dst[k] = src[k];
                for (; k < length; k += 8) std::memcpy(dst + k, dst + k - span, 8);
            }
            pos += length;
        }
    }
};

} // namespace

int Inflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out,
            std::size_t maxOutput, std::size_t initialRoom) {
    thread_local Scratch kept;
    Scratch own;
    // A decode that starts inside another of the same thread (never today) gets its own.
    Scratch& scratch = kept.busy ? own : kept;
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
    const int status = Inflate(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                               out, maxOutput, initialRoom);
    data.assign(reinterpret_cast<const char*>(out.data()), out.size());
    return status;
}

std::vector<std::uint8_t> InflateZlib(const std::uint8_t* data, std::size_t size,
                                      std::size_t maxOutput, int* status) {
    if (size < 2)
        throw InflateError(InflateError::Kind::Truncated, "Inflate: no zlib header");
    std::vector<std::uint8_t> out;
    const int s = Inflate(data + 2, size - 2, out, maxOutput, size * 4);
    if (status) *status = s;
    return out;
}

} // namespace vorn::pdf
