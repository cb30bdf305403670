/*
 * Decodes PDF stream data by running it through the filters named in its /Filter value.
 * DecodeStream splits the names and the matching parameters into two lists of equal order, then
 * feeds the output of each decoder to the next. Flate and LZW results also pass through
 * UndoPredictor, which restores rows with the help of PngRestore. Malformed input ends in the one
 * RuntimeError raised by Invalid, while some data that merely stops early yields what was decoded
 * so far.
 */
#include "pdf/stream_decoders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pdf/errors.h"
#include "pdf/reader_parser.h"
#include "pdf/white_space.h"
#include "platform/hex_digit.h"

namespace vorn::pdf {
namespace {

[[noreturn]] void Invalid() { throw RuntimeError(err::kInvalidFormat, "Invalid file format"); }

// Called before an append, so the output never grows past the limit; reaching it exactly is
// allowed.
void Room(const std::string& out, std::size_t more, std::size_t maxOutput) {
    if (out.size() + more > maxOutput)
        Invalid();
}

// The filter names of a /Filter value, in the order they were applied when decoding.
std::vector<std::string> FilterNames(std::string_view filter) {
    // Only text after a slash counts, so a single name and an array are read alike: "[/A85 /Fl]"
    // gives "A85" and "Fl".
    std::vector<std::string> names;
    for (std::size_t i = 0; i < filter.size();) {
        if (filter[i] != '/') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < filter.size() && !IsPdfWhiteSpace(filter[j]) && filter[j] != '/' &&
               filter[j] != '[' && filter[j] != ']' && filter[j] != '<' && filter[j] != '>')
            ++j;
        names.emplace_back(filter.substr(i + 1, j - i - 1));
        i = j;
    }
    return names;
}

// The elements of a /DecodeParms value: one text per filter ("" for null or absent).
std::vector<std::string> ParamsList(std::string_view parms, std::size_t filters) {
    std::vector<std::string> list;
    std::size_t i = 0;
    while (i < parms.size() && IsPdfWhiteSpace(parms[i]))
        ++i;
    // A value that is not an array is taken whole as the parameters of the first filter.
    const bool array = i < parms.size() && parms[i] == '[';
    if (!array) {
        list.emplace_back(parms);
    } else {
        ++i;
        while (i < parms.size() && parms[i] != ']') {
            if (IsPdfWhiteSpace(parms[i])) {
                ++i;
                continue;
            }
            if (parms.compare(i, 2, "<<") == 0) {
                // Counting the brackets keeps nested dictionaries inside their element; the
                // element ends where the depth returns to 0, or at the end of the text.
                int depth = 0;
                std::size_t j = i;
                while (j < parms.size()) {
                    if (parms.compare(j, 2, "<<") == 0) {
                        ++depth;
                        j += 2;
                    } else if (parms.compare(j, 2, ">>") == 0) {
                        j += 2;
                        if (--depth == 0)
                            break;
                    } else {
                        ++j;
                    }
                }
                list.emplace_back(parms.substr(i, j - i));
                i = j;
            } else {
                // null (or anything else): no parameters for that filter.
                while (i < parms.size() && !IsPdfWhiteSpace(parms[i]) && parms[i] != ']' &&
                       parms.compare(i, 2, "<<") != 0)
                    ++i;
                // The empty text holds the place of this filter, so later dictionaries stay
                // aligned: "[null <</Columns 4>>]" gives "" and then the dictionary.
                list.emplace_back();
            }
        }
    }
    // Pads with empty texts so that DecodeStream can index this list by filter number.
    list.resize(std::max(list.size(), filters));
    return list;
}

int IntParam(ParserBuffer& b, std::string_view key, int fallback, int low, int high) {
    if (!b.FindKey(key, 0))
        return fallback;
    const float v = b.ReadNumber();
    // Written as a negated range so that NaN fails as well; the check must precede the cast, which
    // is undefined for values an int cannot hold.
    if (!(v >= static_cast<float>(low) && v <= static_cast<float>(high)))
        Invalid();
    return static_cast<int>(v);
}

} // namespace

// Restores one byte from its row's filter type and its already restored neighbours, given as 0 to
// 255; results wrap to a byte.
int PngRestore(int type, int x, int left, int up, int upLeft) {
    switch (type) {
    case 0:
        return x;
    case 1:
        return (x + left) & 0xFF;
    case 2:
        return (x + up) & 0xFF;
    case 3:
        // The sum is taken as int, without wrapping at 256: left 200 and up 100 average 150.
        return (x + (left + up) / 2) & 0xFF;
    case 4: {
        // Picks the neighbour nearest to left + up - upLeft, with ties going to left, then up. For
        // left 10, up 20 and upLeft 15 the estimate is 15, so upLeft is used.
        const int p = left + up - upLeft;
        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
        const int nearest = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
        return (x + nearest) & 0xFF;
    }
    default:
        // No restored byte is negative, so UndoPredictor can recognise an unknown type by the
        // sign.
        return -1;
    }
}

std::string DecodeAscii85(std::string_view data, std::size_t maxOutput) {
    std::string out;
    std::size_t i = 0;
    while (i < data.size() && IsPdfWhiteSpace(data[i]))
        ++i;
    if (data.compare(i, 2, "<~") == 0)
        i += 2;
    std::uint32_t group[5];
    int n = 0;
    // Turns count characters into count - 1 bytes, filling missing digits with 84, the highest.
    // "5l" has digits 20 and 75, which makes 1090685999, whose top byte is 0x41.
    auto flush = [&](int count) {
        std::uint64_t v = 0;
        for (int k = 0; k < 5; ++k)
            v = v * 85 + (k < count ? group[k] : 84);
        // Five digits can reach 4437053124, more than 32 bits hold, hence the 64-bit sum and this
        // check.
        if (v > 0xFFFFFFFFULL)
            Invalid();
        Room(out, 4, maxOutput);
        for (int k = 0; k < count - 1; ++k)
            out.push_back(static_cast<char>((v >> (24 - 8 * k)) & 0xFF));
    };
    for (; i < data.size(); ++i) {
        const char c = data[i];
        if (IsPdfWhiteSpace(c))
            continue;
        if (c == '~')
            break; // "~>", the end of the data
        // Stands for four zero bytes, but only between groups; inside one it falls to the range
        // check below and is refused.
        if (c == 'z' && n == 0) {
            Room(out, 4, maxOutput);
            out.append(4, '\0');
            continue;
        }
        if (c < '!' || c > 'u')
            Invalid();
        group[n++] = static_cast<std::uint32_t>(c - '!');
        if (n == 5) {
            flush(5);
            n = 0;
        }
    }
    // One leftover character carries less than 8 bits, so it cannot form a byte.
    if (n == 1)
        Invalid();
    if (n > 1)
        flush(n);
    return out;
}

// Needs no output limit, because two digits make one byte and the result cannot outgrow the input.
std::string DecodeAsciiHex(std::string_view data) {
    std::string out;
    out.reserve(data.size() / 2);
    int high = -1;
    for (const char c : data) {
        if (c == '>')
            break;
        if (IsPdfWhiteSpace(c))
            continue;
        const int v = platform::hexDigitValue(c);
        if (v < 0)
            Invalid();
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    // An odd last digit counts as if a 0 followed: "417>" gives 0x41 and 0x70.
    if (high >= 0)
        out.push_back(static_cast<char>(high * 16));
    return out;
}

std::string DecodeLzw(std::string_view data, bool earlyChange, std::size_t maxOutput) {
    constexpr int kClear = 256, kEnd = 257, kFirst = 258, kMaxCodes = 4096;
    // Codes 256 and 257 keep empty slots, as they are handled before a lookup. A clear only resets
    // next; old entries are overwritten before the code < next test lets them be read again.
    std::vector<std::string> table(kMaxCodes);
    for (int k = 0; k < 256; ++k)
        table[static_cast<std::size_t>(k)] = std::string(1, static_cast<char>(k));
    std::string out;
    int width = 9, next = kFirst, prev = -1;
    std::uint32_t buffer = 0;
    int bits = 0;
    std::size_t at = 0;
    const int early = earlyChange ? 1 : 0;
    for (;;) {
        // At most 11 unread bits remain before a byte is added, so 32 bits suffice; used bits
        // above them are masked off when the code is taken.
        while (bits < width && at < data.size()) {
            buffer = (buffer << 8) | static_cast<std::uint8_t>(data[at++]);
            bits += 8;
        }
        if (bits < width)
            break; // the data ends without the end code
        const int code = static_cast<int>((buffer >> (bits - width)) & ((1u << width) - 1));
        bits -= width;
        if (code == kClear) {
            width = 9;
            next = kFirst;
            prev = -1;
            continue;
        }
        if (code == kEnd)
            break;
        std::string entry;
        // The first code after the start or a clear must be a plain byte, and adds no table entry
        // because there is no previous string to extend.
        if (prev < 0) {
            if (code >= 256)
                Invalid();
            entry = table[static_cast<std::size_t>(code)];
        } else {
            // A code equal to next names the entry about to be made, which is the previous string
            // plus its own first byte. Codes 65, 258 decode to "A" and then "AA".
            if (code < next)
                entry = table[static_cast<std::size_t>(code)];
            else if (code == next)
                entry = table[static_cast<std::size_t>(prev)] +
                        table[static_cast<std::size_t>(prev)][0];
            else
                Invalid();
            // Once all 4096 entries exist, the table stays as it is and codes remain 12 bits wide
            // until a clear.
            if (next < kMaxCodes) {
                table[static_cast<std::size_t>(next)] =
                    table[static_cast<std::size_t>(prev)] + entry[0];
                ++next;
                // With early change the width becomes 10 when next reaches 511, otherwise at 512.
                // Switching one code off would misread all codes that follow.
                if (next + early >= (1 << width) && width < 12)
                    ++width;
            }
        }
        Room(out, entry.size(), maxOutput);
        out += entry;
        prev = code;
    }
    return out;
}

std::string DecodeRunLength(std::string_view data, std::size_t maxOutput) {
    std::string out;
    for (std::size_t i = 0; i < data.size();) {
        // Below 128, length + 1 bytes are copied: 2 copies 3. Above 128, the next byte is repeated
        // 257 - length times: 254 repeats it 3 times. A copy cut short by the end of the data
        // keeps what is there.
        const int length = static_cast<std::uint8_t>(data[i++]);
        if (length == 128)
            break;
        if (length < 128) {
            const std::size_t n =
                std::min<std::size_t>(static_cast<std::size_t>(length + 1), data.size() - i);
            Room(out, n, maxOutput);
            out.append(data.substr(i, n));
            i += n;
        } else {
            if (i >= data.size())
                break;
            Room(out, static_cast<std::size_t>(257 - length), maxOutput);
            out.append(static_cast<std::size_t>(257 - length), data[i++]);
        }
    }
    return out;
}

FilterParams ParseFilterParams(std::string_view dictionary) {
    FilterParams p;
    // Null or absent parameters contain no dictionary, so the defaults of FilterParams apply.
    if (dictionary.find("<<") == std::string_view::npos)
        return p;
    ParserBuffer b{std::string(dictionary)};
    p.predictor = IntParam(b, "Predictor", 1, 0, 15);
    p.colors = IntParam(b, "Colors", 1, 1, 32);
    p.bitsPerComponent = IntParam(b, "BitsPerComponent", 8, 1, 16);
    p.columns = IntParam(b, "Columns", 1, 1, 1 << 20);
    p.earlyChange = IntParam(b, "EarlyChange", 1, 0, 1) != 0;
    return p;
}

std::string UndoPredictor(std::string_view data, const FilterParams& params) {
    if (params.predictor <= 1)
        return std::string(data);
    const std::size_t bitsPerPixel =
        static_cast<std::size_t>(params.colors) * static_cast<std::size_t>(params.bitsPerComponent);
    // Rows start on whole bytes, so the bits are rounded up: 10 columns of one 1-bit component
    // take 2 bytes. The ranges checked in ParseFilterParams keep the product at or below 2^29.
    const std::size_t stride = (bitsPerPixel * static_cast<std::size_t>(params.columns) + 7) / 8;
    // Distance in bytes to the left neighbour; pixels smaller than a byte use the byte before.
    const std::size_t bpp = std::max<std::size_t>(1, (bitsPerPixel + 7) / 8);
    std::string out;
    if (params.predictor == 2) {
        // TIFF: each component is the difference from the one a pixel to the left.
        if (params.bitsPerComponent != 8)
            Invalid();
        out.assign(data);
        // Working left to right in place means the byte added is already restored. The first pixel
        // of each row is stored unchanged, so i starts at bpp.
        for (std::size_t row = 0; row < out.size(); row += stride)
            for (std::size_t i = bpp; i < stride && row + i < out.size(); ++i)
                out[row + i] = static_cast<char>(out[row + i] + out[row + i - bpp]);
        return out;
    }
    // Values 10 to 15 are treated alike, since each row names its own filter type.
    if (params.predictor < 10)
        Invalid();
    // PNG: a filter-type byte in front of every row.
    const std::size_t stored = stride + 1;
    // With a stride of 4, 12 bytes make (12 + 4) / 5 = 3 rows, the last holding its type byte and
    // one data byte.
    const std::size_t rows = (data.size() + stride) / stored; // a last short row counts
    out.reserve(rows * stride);
    // The row above the first one counts as zeros.
    std::vector<std::uint8_t> above(stride, 0), cur(stride, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t begin = r * stored;
        // A type byte with no data behind it adds no row.
        if (begin + 1 >= data.size())
            break;
        const int type = static_cast<std::uint8_t>(data[begin]);
        const std::size_t n = std::min(stride, data.size() - begin - 1);
        for (std::size_t i = 0; i < n; ++i) {
            const int x = static_cast<std::uint8_t>(data[begin + 1 + i]);
            const int left = i >= bpp ? cur[i - bpp] : 0;
            const int up = above[i];
            const int ul = i >= bpp ? above[i - bpp] : 0;
            const int v = PngRestore(type, x, left, up, ul);
            if (v < 0)
                Invalid();
            cur[i] = static_cast<std::uint8_t>(v);
        }
        out.append(reinterpret_cast<const char*>(cur.data()), n);
        above = cur;
    }
    return out;
}

std::string DecodeStream(std::string data, std::string_view filter, std::string_view decodeParms) {
    const std::vector<std::string> names = FilterNames(filter);
    const std::vector<std::string> params = ParamsList(decodeParms, names.size());
    // Each filter works on the output of the one before, so the order of the names matters; with
    // no names the data comes back unchanged.
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& f = names[k];
        const FilterParams p = ParseFilterParams(params[k]);
        if (f == "FlateDecode" || f == "Fl") {
            if (data.size() < 2)
                Invalid();
            data.erase(0, 2); // the zlib header
            try {
                InflateData(data, 1000);
            } catch (const InflateError&) {
                // Inflate errors are turned into the same error as other bad data, so callers have
                // one kind to handle.
                Invalid();
            }
            data = UndoPredictor(data, p);
        } else if (f == "LZWDecode" || f == "LZW") {
            data = UndoPredictor(DecodeLzw(data, p.earlyChange), p);
        } else if (f == "ASCII85Decode" || f == "A85") {
            data = DecodeAscii85(data);
        } else if (f == "ASCIIHexDecode" || f == "AHx") {
            data = DecodeAsciiHex(data);
        } else if (f == "RunLengthDecode" || f == "RL") {
            data = DecodeRunLength(data);
        } else {
            // Filters not listed above, such as DCTDecode, are refused rather than passed through
            // undecoded.
            Invalid();
        }
    }
    return data;
}

} // namespace vorn::pdf
