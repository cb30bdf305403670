/*
 * Turns raw stream bytes into LZW, run-length, base-85 or hexadecimal form, each encoder building
 * and returning its own string. The LZW encoder is the one with helpers: a table finds the longest
 * string seen so far, and a bit writer packs its code into bytes. The code width must change at
 * the same entry at which a decoder changes it, so the order of writing a code, entering a string
 * and widening matters. The table's cells outlive a call and are shared by the calls of a thread.
 */
#include "pdf/encoders.h"

#include <vector>

namespace vorn::pdf {

namespace {

// Packs codes most significant bit first.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    // The code must fit in width bits, as higher bits would spill into those already waiting. At
    // most 7 bits wait between calls, so the 12-bit codes used here fit the 32-bit buffer easily.
    // Code 256 in 9 bits emits byte 0x80 and leaves one zero bit.
    void Put(std::uint32_t code, int width) {
        buf_ = (buf_ << width) | code;
        count_ += width;
        while (count_ >= 8) {
            count_ -= 8;
            out_.push_back(static_cast<char>((buf_ >> count_) & 0xFF));
        }
        buf_ &= (1u << count_) - 1;
    }
    // Pads the last byte with zero bits on the right; without this call up to 7 bits would be
    // lost.
    void Finish() {
        if (count_ > 0)
            out_.push_back(static_cast<char>((buf_ << (8 - count_)) & 0xFF));
        count_ = 0;
        buf_ = 0;
    }

private:
    std::string& out_;
    std::uint32_t buf_ = 0;
    int count_ = 0;
};

// The string table: the code of (prefix code, byte) at prefix * 256 + byte, 0 for none (codes
// start at 258). The cells, 256 KB at level 0 up to 2 MB at level 3, are allocated once per
// thread; a table clears exactly the cells it filled, when it restarts and when it ends (also
// by an exception), so the next call finds them all empty.
class LzwTable {
public:
    // Only one table may be live per thread: a second would see the first one's codes, and growing
    // the cells would leave the first with a dangling pointer. A lower level reuses the larger
    // cells of an earlier call.
    explicit LzwTable(int level) {
        const std::size_t cells = std::size_t{256} << (9 + level);
        if (threadCells_.size() < cells)
            threadCells_.assign(cells, 0);
        cells_ = threadCells_.data();
        // Room for more entries than a table takes before it restarts, so Put does not reallocate.
        filled_.reserve(std::size_t{1} << (9 + level));
    }
    ~LzwTable() { Clear(); }
    LzwTable(const LzwTable&) = delete;
    LzwTable& operator=(const LzwTable&) = delete;

    void Clear() {
        for (const std::uint32_t cell : filled_)
            cells_[cell] = 0;
        filled_.clear();
    }
    static std::uint32_t Cell(int prefix, unsigned char byte) {
        return static_cast<std::uint32_t>(prefix) << 8 | byte;
    }
    // The code of the string at the cell; 0 when it is not in the table.
    int Code(std::uint32_t cell) const { return cells_[cell]; }
    void Put(std::uint32_t cell, int code) {
        cells_[cell] = static_cast<std::uint16_t>(code);
        filled_.push_back(cell);
    }

private:
    static thread_local std::vector<std::uint16_t> threadCells_;
    std::uint16_t* cells_;
    std::vector<std::uint32_t> filled_;
};

thread_local std::vector<std::uint16_t> LzwTable::threadCells_;

} // namespace

std::string EncodeLzw(std::string_view data, int level) {
    if (level < 0)
        level = 0;
    if (level > 3)
        level = 3;
    constexpr int kClear = 256, kEnd = 257, kFirst = 258;
    // The last code entered before a restart: 511, 1023, 2047 or 4095 for levels 0 to 3.
    const int limit = (1 << (9 + level)) - 1;
    std::string out;
    out.reserve(data.size() / 2 + 16);
    BitWriter bits(out);
    LzwTable table(level);
    int width = 9;
    int next = kFirst;
    bits.Put(kClear, width);
    if (data.empty()) {
        bits.Put(kEnd, width);
        bits.Finish();
        return out;
    }
    // Enters a new string and widens or restarts the table as it fills.
    auto enter = [&](std::uint32_t cell) {
        table.Put(cell, next);
        int entered = next++;
        // Widening comes one entry early, at 511 and not 512, because early change expects it. At
        // level 0 entry 511 also fills the table, so the clear code below goes out in 10 bits
        // before the width returns to 9.
        if (entered == 511 || entered == 1023 || entered == 2047)
            ++width;
        if (entered >= limit) {
            bits.Put(kClear, width);
            table.Clear();
            next = kFirst;
            width = 9;
        }
    };
    // w is the code of the longest string matched so far. "ABABAB" gives 256, 65, 66, 258, 258,
    // 257, where 258 stands for "AB", entered when the first "A" was written.
    int w = static_cast<unsigned char>(data[0]);
    for (std::size_t i = 1; i < data.size(); ++i) {
        const auto k = static_cast<unsigned char>(data[i]);
        const std::uint32_t cell = LzwTable::Cell(w, k);
        if (const int code = table.Code(cell); code != 0) {
            w = code;
            continue;
        }
        // Written before the new string is entered, since entering may change the width or clear
        // the table.
        bits.Put(static_cast<std::uint32_t>(w), width);
        enter(cell);
        // A single byte is its own code, so w stays valid even when the table has just been
        // cleared.
        w = k;
    }
    // The last string's code; it makes an entry too, which may widen the codes.
    bits.Put(static_cast<std::uint32_t>(w), width);
    {
        // Repeats the counting of enter without filling a cell, as no byte follows. If next is 511
        // at level 1, the end code must take 10 bits.
        int entered = next++;
        if (entered == 511 || entered == 1023 || entered == 2047)
            ++width;
        if (entered >= limit) {
            bits.Put(kClear, width);
            next = kFirst;
            width = 9;
        }
    }
    bits.Put(kEnd, width);
    bits.Finish();
    return out;
}

std::string EncodeRunLength(std::string_view data) {
    std::string out;
    out.reserve(data.size() + data.size() / 128 + 2);
    const std::size_t n = data.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 1 < n && data[i + 1] == data[i]) {
            std::size_t run = 2;
            while (run < 128 && i + run < n && data[i + run] == data[i])
                ++run;
            // A run of 2 gives 255 and one of 128 gives 129, so length bytes never collide with
            // the end marker 128.
            out.push_back(static_cast<char>(257 - run));
            out.push_back(data[i]);
            i += run;
        } else {
            // A literal stretch stops where an equal pair begins: "abbb" becomes 0, "a", 254, "b",
            // 128.
            std::size_t len = 1;
            while (len < 128 && i + len < n &&
                   !(i + len + 1 < n && data[i + len] == data[i + len + 1]))
                ++len;
            out.push_back(static_cast<char>(len - 1));
            out.append(data.substr(i, len));
            i += len;
        }
    }
    out.push_back(static_cast<char>(128));
    return out;
}

std::string EncodeAscii85(std::string_view data) {
    std::string out;
    out.reserve(data.size() * 5 / 4 + 8);
    const std::size_t n = data.size();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint32_t v =
            (static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 24) |
            (static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1])) << 16) |
            (static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 2])) << 8) |
            static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 3]));
        if (v == 0) {
            out.push_back('z');
            continue;
        }
        char group[5];
        // Digits come out lowest first, so the group is filled from the back; "Man " becomes
        // "9jqo^".
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<char>(v % 85 + 33);
            v /= 85;
        }
        out.append(group, 5);
    }
    // A tail of m bytes is padded with zeros and written as m + 1 characters. It never uses "z":
    // one zero byte gives "!!".
    std::size_t m = n - i;
    if (m > 0) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 8) | (k < m ? static_cast<unsigned char>(data[i + k]) : 0u);
        char group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<char>(v % 85 + 33);
            v /= 85;
        }
        out.append(group, m + 1);
    }
    out += "~>";
    return out;
}

std::string EncodeAsciiHex(std::string_view data, bool endMarker) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2 + 1);
    for (char c : data) {
        // A plain char may be negative, which would index before the digits.
        auto b = static_cast<unsigned char>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    if (endMarker)
        out.push_back('>');
    return out;
}

} // namespace vorn::pdf
