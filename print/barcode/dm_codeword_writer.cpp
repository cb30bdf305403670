#include "print/barcode/dm_codeword_writer.h"

#include "print/barcode/dm_high_level.h"

namespace vorn::print::barcode::datamatrix {

namespace {

constexpr std::uint8_t kPlanAscii = 0, kPlanC40 = 1, kPlanText = 2, kPlanX12 = 3, kPlanB256 = 5;
constexpr std::uint8_t kLatchC40 = 230, kLatchB256 = 231, kUpperShift = 235, kLatchX12 = 238,
                       kLatchText = 239, kUnlatch = 254, kPad = 129;

bool IsTripleMode(std::uint8_t m) { return m == kPlanC40 || m == kPlanText || m == kPlanX12; }

// Position of a character in the Shift 2 set: the punctuation 33..47, 58..64, 91..95.
int Shift2Value(unsigned char c) {
    if (c >= 33 && c <= 47)
        return c - 33;
    if (c >= 58 && c <= 64)
        return c - 58 + 15;
    if (c >= 91 && c <= 95)
        return c - 91 + 22;
    return -1;
}

// Basic-set value of space, digits and the mode's letters (3..39).
int BasicValue(unsigned char c) {
    if (c == ' ')
        return 3;
    if (IsDigit(c))
        return c - '0' + 4;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 14;
    return c - 'a' + 14; // Text's small letters
}

// Appends the values of one character in C40 or Text; answers the count appended.
int TripleModeValues(unsigned char c, bool text, std::uint8_t* v) {
    int k = 0;
    if (IsExtended(c)) {
        v[k++] = 1;  // Shift 2
        v[k++] = 30; // Upper Shift
        c = static_cast<unsigned char>(c - 128);
    }
    if (text ? IsTextBasic(c) : IsC40Basic(c)) {
        v[k++] = static_cast<std::uint8_t>(BasicValue(c));
    } else if (c < 32) {
        v[k++] = 0; // Shift 1
        v[k++] = c;
    } else if (Shift2Value(c) >= 0) {
        v[k++] = 1;
        v[k++] = static_cast<std::uint8_t>(Shift2Value(c));
    } else {
        v[k++] = 2; // Shift 3
        if (!text)
            v[k++] = static_cast<std::uint8_t>(c - 96); // codes 96..127
        else if (c == 96)
            v[k++] = 0;
        else if (c >= 'A' && c <= 'Z')
            v[k++] = static_cast<std::uint8_t>(c - 'A' + 1);
        else
            v[k++] = static_cast<std::uint8_t>(c - 123 + 27); // codes 123..127
    }
    return k;
}

int X12Value(unsigned char c) {
    if (c == '\r')
        return 0;
    if (c == '*')
        return 1;
    if (c == '>')
        return 2;
    if (IsC40Basic(c))
        return BasicValue(c);
    return -1;
}

// The codewords written so far, with the mode they leave the symbol in and the position reached
// in the text.
struct Writing {
    const unsigned char* s;
    int n;
    int capacity;
    std::vector<std::uint8_t>& out;
    std::uint8_t current = kPlanAscii;
    int pos = 0;

    int Count() const { return static_cast<int>(out.size()); }
    void Put(int v) { out.push_back(static_cast<std::uint8_t>(v)); }
};

// One ASCII step: a digit pair in one codeword, an extended character behind Upper Shift, any
// other character as its code + 1; a triple mode is unlatched first.
void WriteAsciiStep(Writing& w) {
    const unsigned char* s = w.s;
    if (IsTripleMode(w.current))
        w.Put(kUnlatch);
    if (w.pos + 1 < w.n && IsDigit(s[w.pos]) && IsDigit(s[w.pos + 1])) {
        w.Put(130 + (s[w.pos] - '0') * 10 + (s[w.pos + 1] - '0'));
        w.pos += 2;
    } else if (IsExtended(s[w.pos])) {
        w.Put(kUpperShift);
        w.Put(s[w.pos] - 127);
        ++w.pos;
    } else {
        w.Put(s[w.pos] + 1);
        ++w.pos;
    }
    w.current = kPlanAscii;
}

// One C40, Text or X12 step: characters become values until none is pending or the text ends,
// every three values two codewords, the latch before the first of them. False when a character
// has no value in the mode or the text ends inside a triple that cannot be completed.
bool WriteTripleStep(Writing& w, std::uint8_t mode) {
    std::uint8_t values[64];
    int pending = 0;
    bool first = true;
    auto writeTriple = [&](int a, int b, int c) {
        if (first && w.current != mode) {
            if (IsTripleMode(w.current))
                w.Put(kUnlatch);
            w.Put(mode == kPlanC40 ? kLatchC40 : mode == kPlanText ? kLatchText : kLatchX12);
            w.current = mode;
        }
        first = false;
        const int packed = 1600 * a + 40 * b + c + 1;
        w.Put(packed >> 8);
        w.Put(packed & 0xFF);
    };
    do {
        const unsigned char c = w.s[w.pos++];
        if (mode == kPlanX12) {
            const int v = X12Value(c);
            if (v < 0)
                return false;
            values[pending++] = static_cast<std::uint8_t>(v);
        } else {
            pending += TripleModeValues(c, mode == kPlanText, values + pending);
        }
        while (pending >= 3) {
            writeTriple(values[0], values[1], values[2]);
            for (int q = 3; q < pending; ++q)
                values[q - 3] = values[q];
            pending -= 3;
        }
    } while (pending > 0 && w.pos < w.n);
    if (pending == 0)
        return true;
    // The text ends inside a triple: two values with exactly two codewords left for them (after
    // a latch still to be written) are completed by a Shift 1; anything else cannot be written.
    const int switching = (first && w.current != mode) ? (IsTripleMode(w.current) ? 2 : 1) : 0;
    if (pending != 2 || w.capacity - w.Count() - switching != 2)
        return false;
    writeTriple(values[0], values[1], 0);
    return true;
}

// The run of Base 256 characters from the position: the latch, the length (two codewords past
// 249) and the bytes, each randomised by its 1-based codeword position in 255 states.
void WriteBase256Run(Writing& w, const std::vector<std::uint8_t>& plan) {
    int length = 0;
    while (w.pos + length < w.n && plan[static_cast<std::size_t>(w.pos + length)] == kPlanB256)
        ++length;
    if (IsTripleMode(w.current))
        w.Put(kUnlatch);
    w.Put(kLatchB256);
    auto putRandomised = [&](int value) {
        const int p = w.Count() + 1;
        int r = value + (149 * p) % 255 + 1;
        if (r > 255)
            r -= 256;
        w.Put(r);
    };
    if (length <= 249) {
        putRandomised(length);
    } else {
        putRandomised(length / 250 + 249);
        putRandomised(length % 250);
    }
    for (int q = 0; q < length; ++q)
        putRandomised(w.s[w.pos + q]);
    w.pos += length;
    w.current = kPlanAscii;
}

// The end of the data: the unlatch of a mode still open and the pads, the first plain, the
// others randomised in 253 states, up to the capacity.
void WritePadding(Writing& w) {
    if (w.current != kPlanAscii && w.Count() < w.capacity)
        w.Put(kUnlatch);
    if (w.Count() < w.capacity)
        w.Put(kPad);
    while (w.Count() < w.capacity) {
        const int p = w.Count() + 1;
        int r = kPad + (149 * p) % 253 + 1;
        if (r > 254)
            r -= 254;
        w.Put(r);
    }
}

} // namespace

bool WriteCodewords(std::string_view text, const std::vector<std::uint8_t>& plan, int capacity,
                    std::vector<std::uint8_t>& out) {
    out.clear();
    out.reserve(static_cast<std::size_t>(capacity) + 8);
    Writing w{reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
              capacity, out};
    while (w.pos < w.n && w.Count() < capacity) {
        // End of symbol: with one codeword left a triple mode ends without its unlatch and the
        // last character goes into that codeword in ASCII. X12 follows the same rule: ending
        // X12 earlier, with two codewords left, would leave a last triple unwritable and would
        // make a decoder read two ASCII codewords as one X12 triple.
        if (IsTripleMode(w.current) && capacity - w.Count() <= 1)
            w.current = kPlanAscii;
        const std::uint8_t mode = plan[static_cast<std::size_t>(w.pos)];
        if (mode == kPlanAscii) {
            WriteAsciiStep(w);
        } else if (IsTripleMode(mode)) {
            if (!WriteTripleStep(w, mode))
                return false;
        } else if (mode == kPlanB256) {
            WriteBase256Run(w, plan);
        } else {
            return false; // a plan code no mode has
        }
    }
    if (w.pos < w.n || w.Count() > capacity)
        return false;
    WritePadding(w);
    return true;
}

} // namespace vorn::print::barcode::datamatrix
