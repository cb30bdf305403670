// Object writer: lines, numbered objects with their cross-reference entries, streams with their
// filters, content buffers, and the number and string formats of every value written.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "pdf/detail/engine.h"
#include "pdf/lexical.h"
#include "platform/hex_digit.h"

namespace vorn::pdf {

namespace {

constexpr double kPowers10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

} // namespace

void Engine::EnsureFile() const {
    if (!st_.file)
        throw RuntimeError(err::kBadFileNumber);
}

void Engine::WriteRaw(std::string_view bytes) {
    EnsureFile();
    if (bytes.empty())
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), st_.file) != bytes.size()) {
        std::clearerr(st_.file);
        throw RuntimeError(errno == ENOSPC ? err::kDiskFull : err::kDeviceIo);
    }
    st_.position += static_cast<std::int64_t>(bytes.size());
}

void Engine::WriteLine(std::string_view text) {
    EnsureFile();
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    WriteRaw(line);
}

void Engine::WriteEndObj() { WriteLine("endobj"); }

std::int32_t Engine::StartObject(std::int32_t number) {
    EnsureFile();
    ObjectTable& t = st_.objects;
    if (number <= 0)
        number = t.highest + 1;
    if (number > t.highest)
        t.highest = number;
    if (static_cast<std::size_t>(number) >= t.lines.size())
        t.lines.resize(static_cast<std::size_t>(number + 1));
    char offset[16];
    auto pos = static_cast<unsigned long long>(st_.position);
    std::snprintf(offset, sizeof offset, "%010llu", pos % 10000000000ULL);
    t.lines[static_cast<std::size_t>(number)] = std::string(offset) + " 00000 n\r";
    WriteLine(std::to_string(number) + " 0 obj");
    t.current = number;
    return number;
}

void Engine::WriteStream(std::string data, std::int32_t number, std::string_view filter,
                         std::int32_t length1, std::int32_t kind) {
    EnsureFile();
    // Empty data still gets a complete stream (with the filters' encoding of nothing), so the
    // caller's open dictionary is always closed.
    std::string filterText = ApplyFilters(data, filter, kind);
    if (st_.security.on && st_.security.cipher)
        st_.security.cipher(data, number == 0 ? st_.objects.current : number);
    if (!filterText.empty() && filterText != "none") {
        if (filterText.find(' ') != std::string::npos)
            filterText = "[" + filterText + "]";
        WriteLine("/Filter " + filterText);
    }
    if (length1 > 0)
        WriteLine("/Length1 " + std::to_string(length1));
    WriteRaw("/Length " + std::to_string(data.size()) + " >>\rstream\n");
    WriteRaw(data);
    WriteRaw("\n");
    WriteLine("endstream");
}

std::int32_t Engine::AddStreamObject(const std::string& text) {
    std::int32_t n = StartObject(0);
    WriteLine("<<");
    WriteStream(text, 0, "", 0, kStreamText);
    WriteEndObj();
    return n;
}

void Engine::AddToContent(std::string_view text) {
    ContentBuffer* target = nullptr;
    if (st_.pageOpen && !st_.formObjectOpen && !st_.tilingOpen)
        target = &st_.pageContent;
    else if (st_.formObjectOpen)
        target = &st_.formContent;
    else if (st_.tilingOpen)
        target = &st_.tilingContent;
    if (!target)
        return;
    target->text.push_back('\r');
    target->text.append(text);
}

float Engine::RoundNumber(float x) const {
    int p = st_.precision;
    if (p < 0)
        p = 0;
    if (p > 6)
        p = 6;
    const double scale = kPowers10[p];
    double v = static_cast<double>(x);
    double r =
        v >= 0 ? std::floor(v * scale + 0.5) / scale : -(std::floor(-v * scale + 0.5) / scale);
    return static_cast<float>(r);
}

std::string Engine::FormatNumber(float x) const {
    float r = RoundNumber(x);
    if (!std::isfinite(r))
        return "0";
    if (r == 0)
        return "0"; // also for -0
    // Seven significant digits of the single-precision value, then plain notation.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(r),
                             std::chars_format::scientific, 6);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    bool neg = sci[0] == '-';
    if (neg)
        sci.remove_prefix(1);
    // sci = "d.dddddde[+-]XX"
    std::string digits;
    digits.push_back(sci[0]);
    std::size_t epos = sci.find('e');
    for (std::size_t i = 2; i < epos; ++i)
        digits.push_back(sci[i]);
    int exp = 0;
    std::from_chars(sci.data() + epos + 2, sci.data() + sci.size(), exp);
    if (sci[epos + 1] == '-')
        exp = -exp;
    // Place the decimal point: digits[0] has weight 10^exp.
    std::string intPart, fracPart;
    int pointAt = exp + 1; // number of digits before the point
    if (pointAt <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
        intPart = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<std::size_t>(pointAt));
        fracPart = digits.substr(static_cast<std::size_t>(pointAt));
    }
    while (!fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();
    std::string out;
    if (neg)
        out.push_back('-');
    out += intPart;
    if (!fracPart.empty()) {
        out.push_back('.');
        out += fracPart;
    }
    if (out == "-0")
        return "0";
    return out;
}

std::string Engine::FormatCoord(float x) const { return FormatNumber(x * st_.scale); }

std::string Engine::EscapeString(std::string_view t) {
    std::string out;
    out.reserve(t.size() + 8);
    for (char c : t) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '(':
            out += "\\(";
            break;
        case ')':
            out += "\\)";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string Engine::FormatString(const std::string& t) {
    if (t.empty())
        return "()";
    if (st_.security.on && st_.security.cipher) {
        std::string bytes = t;
        st_.security.cipher(bytes, st_.objects.current);
        return "(" + EscapeString(bytes) + ")";
    }
    return "(" + EscapeString(t) + ")";
}

std::string Engine::ReplaceText(const std::string& text, const std::string& find,
                                const std::string& replacement, std::int32_t start,
                                std::int32_t count) {
    if (find.empty())
        return text;
    std::size_t from = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
    if (from >= text.size())
        return text;
    std::string out = text.substr(0, from);
    std::int64_t left = count < 0 ? INT64_MAX : count;
    std::size_t i = from;
    while (left > 0) {
        std::size_t hit = text.find(find, i);
        if (hit == std::string::npos)
            break;
        out.append(text, i, hit - i);
        out += replacement;
        i = hit + find.size();
        --left;
    }
    out.append(text, i, std::string::npos);
    return out;
}

std::vector<std::string> Engine::SplitText(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    if (text.empty() || separator.empty()) {
        parts.push_back(text);
        return parts;
    }
    std::size_t i = 0;
    for (;;) {
        std::size_t hit = text.find(separator, i);
        if (hit == std::string::npos) {
            parts.push_back(text.substr(i));
            break;
        }
        parts.push_back(text.substr(i, hit - i));
        i = hit + separator.size();
    }
    return parts;
}

std::string Engine::DecodeHex(std::string_view hex) {
    // A character that is no hexadecimal digit counts as 0.
    auto nibble = [](char c) { return std::max(0, platform::hexDigitValue(c)); };
    std::string out(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
    return out;
}

} // namespace vorn::pdf
