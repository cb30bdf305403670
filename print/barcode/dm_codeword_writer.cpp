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

} // namespace

bool WriteCodewords(std::string_view text, const std::vector<std::uint8_t>& plan, int capacity,
                    std::vector<std::uint8_t>& out) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const int n = static_cast<int>(text.size());
    out.clear();
    out.reserve(static_cast<std::size_t>(capacity) + 8);
    auto k = [&] { return static_cast<int>(out.size()); };
    auto put = [&](int v) { out.push_back(static_cast<std::uint8_t>(v)); };

    std::uint8_t current = kPlanAscii;
    int pos = 0;
    while (pos < n && k() < capacity) {
        // End of symbol: with one codeword left a triple mode ends without its unlatch and the
        // last character goes into that codeword in ASCII. X12 follows the same rule: ending
        // X12 earlier, with two codewords left, would leave a last triple unwritable and would
        // make a decoder read two ASCII codewords as one X12 triple.
        if (IsTripleMode(current) && capacity - k() <= 1)
            current = kPlanAscii;

        const std::uint8_t mode = plan[static_cast<std::size_t>(pos)];
        if (mode == kPlanAscii) {
            if (IsTripleMode(current))
                put(kUnlatch);
            if (pos + 1 < n && IsDigit(s[pos]) && IsDigit(s[pos + 1])) {
                put(130 + (s[pos] - '0') * 10 + (s[pos + 1] - '0'));
                pos += 2;
            } else if (IsExtended(s[pos])) {
                put(kUpperShift);
                put(s[pos] - 127);
                ++pos;
            } else {
                put(s[pos] + 1);
                ++pos;
            }
            current = kPlanAscii;
        } else if (IsTripleMode(mode)) {
            // One step: characters become values until none is pending or the text ends.
            std::uint8_t values[64];
            int pending = 0;
            bool first = true;
            auto writeTriple = [&](int a, int b, int c) {
                if (first && current != mode) {
                    if (IsTripleMode(current))
                        put(kUnlatch);
                    put(mode == kPlanC40 ? kLatchC40 : mode == kPlanText ? kLatchText : kLatchX12);
                    current = mode;
                }
                first = false;
                const int packed = 1600 * a + 40 * b + c + 1;
                put(packed >> 8);
                put(packed & 0xFF);
            };
            do {
                const unsigned char c = s[pos++];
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
            } while (pending > 0 && pos < n);
            if (pending > 0) {
                // The text ends inside a triple: two values with exactly two codewords left
                // for them (after a latch still to be written) are completed by a Shift 1;
                // anything else cannot be written.
                const int switching =
                    (first && current != mode) ? (IsTripleMode(current) ? 2 : 1) : 0;
                if (pending == 2 && capacity - k() - switching == 2)
                    writeTriple(values[0], values[1], 0);
                else
                    return false;
            }
        } else if (mode == kPlanB256) {
            int length = 0;
            while (pos + length < n && plan[static_cast<std::size_t>(pos + length)] == kPlanB256)
                ++length;
            if (IsTripleMode(current))
                put(kUnlatch);
            put(kLatchB256);
            // 255-state randomising at the 1-based codeword position.
            auto putRandomised = [&](int value) {
                const int p = k() + 1;
                int r = value + (149 * p) % 255 + 1;
                if (r > 255)
                    r -= 256;
                put(r);
            };
            if (length <= 249) {
                putRandomised(length);
            } else {
                putRandomised(length / 250 + 249);
                putRandomised(length % 250);
            }
            for (int q = 0; q < length; ++q)
                putRandomised(s[pos + q]);
            pos += length;
            current = kPlanAscii;
        } else {
            return false; // a plan code no mode has
        }
    }
    if (pos < n || k() > capacity)
        return false;

    if (current != kPlanAscii && k() < capacity)
        put(kUnlatch);
    if (k() < capacity)
        put(kPad);
    while (k() < capacity) {
        const int p = k() + 1; // 253-state randomising
        int r = kPad + (149 * p) % 253 + 1;
        if (r > 254)
            r -= 254;
        put(r);
    }
    return true;
}

} // namespace vorn::print::barcode::datamatrix
