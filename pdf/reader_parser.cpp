/*
 * Turns the text of a PDF object into numbers, references and value texts. ParserBuffer holds its
 * own copy of the text and one read position that its scanners move: FindKey sets it just past a
 * key, and ReadValue, ReadRef or ReadRefs then read from there. Number reading goes in two steps,
 * ReadNumberRun cutting out the characters and ConvertNumber or ConvertWhole checking them.
 * Following a reference needs the ObjectTextSource, which ReadResolved and GetInherited ask for
 * the text of another object. A malformed or oversized number ends in Fail, while a missing value
 * gives 0 or an empty text.
 */
#include "pdf/reader_parser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "pdf/read_failures.h"
#include "pdf/white_space.h"
#include "platform/hex_digit.h"

namespace vorn::pdf {
namespace {

// The blanks the light scanner skips in an object's normalised text (NUL is dropped there).
bool IsObjectTextBlank(int c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }
// Takes an int so that the -1 CharAt gives past the end is simply no digit, and scans stop there
// without a test of their own.
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsNumberChar(int c) { return IsDigit(c) || c == '-' || c == '.'; }

// Neither may return: the callers go on as if their check had held, and ToSingle and ToLong would
// then cast a value out of range, which is undefined.
[[noreturn]] void TypeMismatch() { Fail(ReadFailure::NumberUnreadable); }
[[noreturn]] void Overflow() { Fail(ReadFailure::NumberOutOfRange); }

// Place of the name `needle` ("/" and the key) at or after `from`, matched whole: the
// character after it ends the name (a blank, a delimiter or the end of the text), so that
// "/Count" is not found in "/Countx".
std::size_t FindName(const std::string& text, const std::string& needle, std::size_t from) {
    for (std::size_t d = text.find(needle, from); d != std::string::npos;
         d = text.find(needle, d + 1)) {
        const std::size_t after = d + needle.size();
        if (after >= text.size() || IsPdfWhiteSpace(text[after]) || IsPdfDelimiter(text[after]))
            return d;
    }
    return std::string::npos;
}

// Single-precision conversion with VB's range check.
float ToSingle(double v) {
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        Overflow();
    return static_cast<float>(v);
}

// Rounds to a 32-bit integer, halves to even, as CLng does.
std::int32_t ToLong(double v) {
    // nearbyint rounds halves to even in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    // The range is tested after rounding, since 2147483647.5 becomes 2147483648 and no longer
    // fits; the negated test refuses NaN as well.
    const double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        Overflow();
    return static_cast<std::int32_t>(r);
}

} // namespace

double ConvertNumber(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsObjectTextBlank(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && IsObjectTextBlank(static_cast<unsigned char>(text[e - 1])))
        --e;
    if (b == e)
        TypeMismatch();
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    // from_chars takes a leading minus but no plus.
    if (*first == '+')
        ++first;
    double v = 0;
    // from_chars does not take a bare leading point: "-.5" and ".5" are read with a zero.
    std::string tmp;
    // "-.5" becomes "-0.5". The copy is declared outside this block because first and last point
    // into it until the conversion is done.
    if (first < last && (*first == '.' || (*first == '-' && first + 1 < last && first[1] == '.'))) {
        tmp.assign(first, last);
        tmp.insert(tmp[0] == '-' ? 1 : 0, "0");
        first = tmp.data();
        last = tmp.data() + tmp.size();
    }
    // The fixed format takes no exponent: "1e5" stops at the "e", ptr falls short of last and the
    // text is refused as a whole.
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range)
        Overflow();
    // "inf" and "nan" are no numbers of a file, though from_chars takes them.
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        TypeMismatch();
    return v;
}

std::int64_t ConvertWhole(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsObjectTextBlank(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && IsObjectTextBlank(static_cast<unsigned char>(text[e - 1])))
        --e;
    bool negative = false;
    if (b < e && (text[b] == '-' || text[b] == '+'))
        negative = text[b++] == '-';
    std::int64_t v = 0;
    std::size_t digits = 0;
    for (; b < e && IsDigit(static_cast<unsigned char>(text[b])); ++b, ++digits) {
        v = v * 10 + (text[b] - '0');
        // Tested after each digit, so v is at most kLargestWhole before the next multiplication
        // and the product stays far inside 64 bits. The limit is the same for both signs, so the
        // negation at the end cannot overflow either.
        if (v > kLargestWhole)
            Overflow();
    }
    if (b < e && text[b] == '.')
        for (++b; b < e && IsDigit(static_cast<unsigned char>(text[b])); ++b)
            ++digits;
    // Digits on either side of the point count: "-12.7" gives -12 and ".5" gives 0, but a lone "."
    // or "-" has none and is refused. Characters left over, as in "1-2", are refused too.
    if (digits == 0 || b != e)
        TypeMismatch();
    return negative ? -v : v;
}

std::string NormaliseObjectText(std::string_view raw, bool dropSpaceBeforeEol) {
    // Both passes in one buffer: the characters kept and converted, then the pairs of spaces
    // folded in place (the write position never passes the read position).
    std::string t(raw.size(), '\0');
    char* const p = t.data();
    std::size_t n = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // With the flag set, "a", space, CR, LF, "b" loses the space and the line end folds to one
        // blank, giving "a b". Without it three blanks reach the second pass and two remain.
        if (c == '\0' || (dropSpaceBeforeEol && c == ' ' && i + 1 < raw.size() &&
                          (raw[i + 1] == '\r' || raw[i + 1] == '\n')))
            continue;
        p[n++] = c == '\r' || c == '\n' ? ' ' : c;
    }
    // One left-to-right pass: each pair of spaces becomes one (three or four leave two).
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == ' ' && i + 1 < n && p[i + 1] == ' ')
            ++i;
        p[out++] = p[i];
    }
    t.resize(out);
    return t;
}

std::string NormaliseValue(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        const char d = (c == '\r' || c == '\n') ? ' ' : c;
        // Compared with the last character written, not the last one read, so a run of any length
        // leaves one space.
        if (d == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out.push_back(d);
    }
    return out;
}

std::string UnescapeString(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    std::size_t i = 0;
    while (i < body.size()) {
        const unsigned char c = static_cast<unsigned char>(body[i]);
        if (c != '\\') {
            // Dropping 0, 254 and 255 removes the byte order mark of a UTF-16 string and the zero
            // high bytes of its Latin letters, leaving one byte a letter.
            if (c != 0 && c != 254 && c != 255)
                out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (i + 1 >= body.size()) { // a trailing backslash is kept
            out.push_back('\\');
            break;
        }
        const char n = body[i + 1];
        if (n == '\\' || n == '(' || n == ')') {
            out.push_back(n);
            i += 2;
        } else if (n >= '0' && n <= '7') {
            int code = 0, digits = 0;
            std::size_t j = i + 1;
            // At most three octal digits belong to the escape: "\1012" is code 65, "A", followed
            // by a plain "2".
            while (j < body.size() && digits < 3 && body[j] >= '0' && body[j] <= '7') {
                code = code * 8 + (body[j] - '0');
                ++j;
                ++digits;
            }
            // Codes 0, 254 and 255 are dropped like the unescaped bytes above, and so is a
            // three-digit code too big for a byte, such as "\777" (511). Fewer than three digits
            // reach 63 at most, so only 0 needs a test there.
            const bool keep = digits < 3 ? code != 0 : (code >= 1 && code <= 253);
            if (keep)
                out.push_back(static_cast<char>(code));
            i = j;
        } else {
            i += 2; // "\n", "\r", "\t", "\b", "\f" and the like vanish
        }
    }
    return out;
}

// The view points into the buffer's own text and must not outlive it. substr cuts n at the end of
// the text, but throws for a start beyond it, hence the test.
std::string_view ParserBuffer::Peek(std::size_t n) const {
    if (pos_ >= text_.size())
        return {};
    return std::string_view(text_).substr(pos_, n);
}

void ParserBuffer::SkipWhite() {
    while (pos_ < text_.size() && IsObjectTextBlank(static_cast<unsigned char>(text_[pos_])))
        ++pos_;
}

// Blanks are skipped on both sides, so afterwards the position stands on the next token. ReadRef,
// ReadValue and ReadResolved rely on this when they look at once for a digit or "R".
std::string ParserBuffer::ReadNumberRun() {
    SkipWhite();
    const std::size_t b = pos_;
    while (pos_ < text_.size() && IsNumberChar(static_cast<unsigned char>(text_[pos_])))
        ++pos_;
    std::string run = text_.substr(b, pos_ - b);
    SkipWhite();
    return run;
}

float ParserBuffer::ReadNumber() {
    const std::string run = ReadNumberRun();
    if (run.empty())
        return 0;
    return ToSingle(ConvertNumber(run));
}

std::int64_t ParserBuffer::ReadWhole() {
    const std::string run = ReadNumberRun();
    return run.empty() ? 0 : ConvertWhole(run);
}

std::int32_t ParserBuffer::RunToLong(const std::string& run) {
    if (run.empty())
        return 0;
    // Only a run with a point goes through floating point. A whole one must not: 16777217 has no
    // exact single-precision form and would come back as 16777216.
    if (run.find('.') != std::string::npos)
        return ToLong(ToSingle(ConvertNumber(run)));
    const std::int64_t v = ConvertWhole(run);
    if (v < -2147483648LL || v > 2147483647LL)
        Overflow();
    return static_cast<std::int32_t>(v);
}

std::int32_t ParserBuffer::ReadInteger() { return RunToLong(ReadNumberRun()); }

std::int32_t ParserBuffer::ReadRef() {
    // The first number is checked as a number now, and taken as an object number (exactly, in
    // 32 bits) only when "R" follows.
    const std::string run = ReadNumberRun();
    if (!run.empty())
        ToSingle(ConvertNumber(run));
    // Read even if no "R" follows, so a failed reference still uses up its numbers. Object number
    // 0 gives the same answer as no reference.
    ReadNumber(); // the generation, not kept
    if (CharAt(pos_) == 'R') {
        ++pos_;
        return RunToLong(run);
    }
    return 0;
}

bool ParserBuffer::FindKey(std::string_view key, std::size_t start) {
    if (start == std::string::npos)
        start = pos_;
    std::string needle;
    needle.reserve(key.size() + 1);
    needle.push_back('/');
    needle.append(key);
    // The search begins at the first "<<" from start on, so start must not lie past the opening of
    // the dictionary meant. When the key is not found, the position stays as it was.
    std::size_t p = text_.find("<<", start);
    if (p == std::string::npos)
        return false;
    p += 2;
    std::size_t d = std::string::npos; // cached next key occurrence
    for (;;) {
        // State 1.
        if (d == std::string::npos || d < p)
            d = FindName(text_, needle, p);
        if (d == std::string::npos)
            return false;
        // In "<< /A << /Count 1 >> /Count 5 >>" the first hit lies after the inner "<<", so the
        // scan moves past the inner ">>" and the second hit, the one before 5, is taken.
        const std::size_t c = text_.find("<<", p);
        if (c == std::string::npos || d < c) {
            pos_ = d + needle.size();
            return true;
        }
        // State 2: the key lies inside a nested dictionary; go on after its end.
        const std::size_t e = text_.find(">>", c + 2);
        if (e == std::string::npos)
            return false;
        p = e + 2;
    }
}

std::string ParserBuffer::ReadValue(bool resolve) {
    SkipWhite();
    const int c = CharAt(pos_);
    if (c < 0)
        return {};
    if (c == '/') {
        // The scan starts after the name's own "/", which would otherwise end it. The slash stays
        // in the result.
        std::size_t e = pos_ + 1;
        while (e < text_.size()) {
            const char x = text_[e];
            if (x == '[' || x == ' ' || x == '/' || x == '(' || x == '<' || x == '>' || x == '\r' ||
                x == '\n')
                break;
            ++e;
        }
        std::string name = text_.substr(pos_, e - pos_);
        pos_ = e;
        return name;
    }
    if (c == '[') {
        int depth = 0;
        std::size_t e = pos_;
        for (; e < text_.size(); ++e) {
            if (text_[e] == '[')
                ++depth;
            else if (text_[e] == ']' && --depth == 0)
                break;
        }
        const std::size_t end = e < text_.size() ? e + 1 : text_.size();
        std::string v = NormaliseValue(std::string_view(text_).substr(pos_, end - pos_));
        pos_ = end;
        return v;
    }
    if (c == '<' && CharAt(pos_ + 1) == '<') {
        int depth = 0;
        std::size_t e = pos_;
        std::size_t end = text_.size();
        while (e + 1 < text_.size()) {
            // Both marks are stepped over whole, so ">>>>" counts as two closings and no character
            // serves in two marks.
            if (text_[e] == '<' && text_[e + 1] == '<') {
                ++depth;
                e += 2;
            } else if (text_[e] == '>' && text_[e + 1] == '>') {
                e += 2;
                if (--depth == 0) {
                    end = e;
                    break;
                }
            } else {
                ++e;
            }
        }
        std::string v = NormaliseValue(std::string_view(text_).substr(pos_, end - pos_));
        pos_ = end;
        return v;
    }
    if (c == '(') {
        std::size_t e = pos_ + 1;
        while (e < text_.size() && text_[e] != ')') {
            // An escaped bracket or backslash is passed as a pair, so the ")" in "(a\)b)" does not
            // end the string and UnescapeString yields "a)b".
            if (text_[e] == '\\' && e + 1 < text_.size() &&
                (text_[e + 1] == '\\' || text_[e + 1] == '(' || text_[e + 1] == ')'))
                e += 2;
            else
                ++e;
        }
        const std::size_t bodyEnd = e < text_.size() ? e : text_.size();
        std::string v =
            UnescapeString(std::string_view(text_).substr(pos_ + 1, bodyEnd - pos_ - 1));
        pos_ = e < text_.size() ? e + 1 : text_.size();
        return v;
    }
    if (c == '<') {
        // A dictionary's "<<" was handled above, so a "<" here opens a hexadecimal string.
        std::size_t e = text_.find('>', pos_ + 1);
        if (e == std::string::npos)
            e = text_.size();
        // White space may separate the digits of a hexadecimal string.
        std::string digits;
        for (std::size_t i = pos_ + 1; i < e; ++i)
            if (!IsObjectTextBlank(static_cast<unsigned char>(text_[i])))
                digits.push_back(text_[i]);
        std::string v;
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
            const int hi = platform::hexDigitValue(static_cast<unsigned char>(digits[i]));
            const int lo = platform::hexDigitValue(static_cast<unsigned char>(digits[i + 1]));
            if (hi < 0 || lo < 0)
                TypeMismatch();
            const int byte = hi * 16 + lo;
            // Only printable ASCII is kept: "<FEFF0041>" gives "A". Any other character among the
            // digits is an error, not skipped.
            if (byte >= 32 && byte <= 126)
                v.push_back(static_cast<char>(byte));
        }
        pos_ = e < text_.size() ? e + 1 : text_.size();
        return v;
    }
    if (IsNumberChar(c)) {
        if (resolve)
            return ReadResolved();
        std::string out;
        const std::int32_t n = ReadInteger();
        // A digit after the first number means a reference is expected: "12 0 R" comes back as
        // that text, while two numbers without "R" give an empty one.
        if (IsDigit(CharAt(pos_))) {
            const std::int32_t g = ReadInteger();
            if (CharAt(pos_) == 'R')
                out = std::to_string(n) + " " + std::to_string(g) + " R";
        } else {
            out = std::to_string(n);
        }
        Advance(1);
        return out;
    }
    // A keyword such as true or null lands here: the text is empty, as for a missing value, and
    // the position stays on it.
    return {};
}

std::string ParserBuffer::ReadResolved() {
    const std::string run = ReadNumberRun();
    if (!IsDigit(CharAt(pos_))) {
        // A number: a whole one is answered exactly in 64 bits (a stream's /Length, a count).
        if (!run.empty() && run.find('.') == std::string::npos)
            return std::to_string(ConvertWhole(run));
        // A fraction is rounded to a 32-bit integer, so "2.5" is answered as "2".
        return std::to_string(RunToLong(run));
    }
    const std::int32_t n = RunToLong(run);
    ReadNumber();
    SkipWhite();
    if (CharAt(pos_) != 'R')
        return {};
    // Without a source a reference cannot be followed and reads as empty.
    if (!source_)
        return {};
    return NormaliseValue(source_->GetObjectText(n));
}

void ParserBuffer::ReadRefs(std::vector<std::int32_t>& list) {
    SkipWhite();
    if (CharAt(pos_) == '[') {
        std::size_t close = text_.find(']', pos_);
        if (close == std::string::npos)
            close = text_.size();
        ++pos_;
        // The shortest reference, "1 0 R", has five characters, so with fewer left before the
        // bracket there is none to read. "[1 0 R 2 0 R]" has its bracket at 12: the rounds start
        // at 1 and 6, and at 12 the loop ends.
        while (pos_ + 5 <= close) {
            const std::size_t before = pos_;
            const std::int32_t r = ReadRef();
            if (r != 0)
                list.push_back(r);
            // ReadRef moves over nothing when no number stands here, for example at a name, and
            // the loop would never end.
            if (pos_ == before)
                break;
        }
        return;
    }
    const std::int32_t r = ReadRef();
    if (r != 0)
        list.push_back(r);
}

void ParseRefArray(const std::string& text, std::vector<std::int32_t>& list,
                   ObjectTextSource* source) {
    ParserBuffer b(text, source);
    b.ReadRefs(list);
}

std::string GetInherited(const std::string& dictionary, std::string_view key,
                         ObjectTextSource* source) {
    std::string text = dictionary;
    std::set<std::int32_t> visited;
    for (;;) {
        ParserBuffer b(text, source);
        // The nearest node that has the key decides, even when its value reads as empty. Every
        // search starts at 0 because b holds a new text in each round.
        if (b.FindKey(key, 0))
            return b.ReadValue(true);
        if (!source || !b.FindKey("Parent", 0))
            return {};
        const std::int32_t parent = b.ReadRef();
        // The number of the starting dictionary is not known here, so a loop back to it may pass
        // through it once more. With page 5 under node 4 and 4 under 5, the parents 4 and 5 are
        // entered, and the second 4 ends the lookup.
        if (parent <= 0 || !visited.insert(parent).second)
            return {};
        text = source->GetObjectText(parent);
    }
}

} // namespace vorn::pdf
