// The lowest layer of the PDF reader: a text with a read position and the scanners that work
// on it. The reader is a light scanner, not a full PDF lexer: it works on the normalised text
// of one object at a time, finds keys by searching for "/" and the key's name, and turns every
// value into a text. Scans never run past the end of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::pdf {

// Gives the normalised text of an object by number (the reader behind the parser).
class ObjectTextSource {
public:
    virtual ~ObjectTextSource() = default;
    virtual std::string GetObjectText(std::int32_t number) = 0;
};

// NUL dropped, CR and LF made spaces, then each pair of spaces made one in a single pass.
// With `dropSpaceBeforeEol` (the reader's text form of an object), a space that stands just
// before CR or LF in `raw` is dropped first.
std::string NormaliseObjectText(std::string_view raw, bool dropSpaceBeforeEol = false);
// CR and LF made spaces, pairs of spaces collapsed until none is left (captured values).
std::string NormaliseValue(std::string_view raw);
// The decoded body of a literal string.
std::string UnescapeString(std::string_view body);

class ParserBuffer {
public:
    explicit ParserBuffer(std::string text, ObjectTextSource* source = nullptr)
        : text_(std::move(text)), source_(source) {}

    const std::string& Text() const { return text_; }
    std::size_t GetPos() const { return pos_; } // 0-based
    void SetPos(std::size_t p) { pos_ = p < text_.size() ? p : text_.size(); }
    void Advance(std::size_t n) { SetPos(pos_ + n); }
    std::size_t GetLength() const { return text_.size(); }
    std::string_view Peek(std::size_t n) const;
    // Place of the first occurrence at or after `from`, npos when absent.
    std::size_t Find(std::string_view what, std::size_t from) const {
        return text_.find(what, from);
    }
    void SkipWhite();
    int CharAt(std::size_t p) const {
        return p < text_.size() ? static_cast<unsigned char>(text_[p]) : -1;
    }

    // The run of digits, "-" and "." after white space, as a number; 0 for an empty run.
    float ReadNumber();
    // The same run as a whole number (an offset, a size, a count, an object number): read
    // exactly, never through a floating-point value, a fraction cut off; 0 for an empty run.
    // Throws as ConvertWhole does.
    std::int64_t ReadWhole();
    // A reference "n g R": the object number, 0 when there is none.
    std::int32_t ReadRef();
    // Finds "/" + key in the dictionary text from `start` (npos = the current position); on
    // success the position stands just past the key's name. The name is matched whole: a
    // longer name that begins with the key ("/Countx", "/Length1") is not the key.
    bool FindKey(std::string_view key, std::size_t start = std::string::npos);
    // The value at the position as a text; `resolve` replaces a reference by the object's text.
    std::string ReadValue(bool resolve);
    // A number as text, or the referenced object's text for "n g R".
    std::string ReadResolved();
    // An array of references or a single reference, appended to `list`.
    void ReadRefs(std::vector<std::int32_t>& list);

private:
    std::string ReadNumberRun();
    // A run as a 32-bit integer: a run of digits exactly, one with a fraction rounded (halves
    // to even); Overflow beyond 32 bits.
    static std::int32_t RunToLong(const std::string& run);
    std::int32_t ReadInteger();

    std::string text_;
    std::size_t pos_ = 0;
    ObjectTextSource* source_;
};

// The references of an array given as a text.
void ParseRefArray(const std::string& text, std::vector<std::int32_t>& list,
                   ObjectTextSource* source);
// The key's value in a page dictionary, else in its ancestors through /Parent (references
// resolved); empty when no node of the chain has it. A /Parent chain that comes back to a
// node already visited ends the lookup.
std::string GetInherited(const std::string& dictionary, std::string_view key,
                         ObjectTextSource* source);

// Reads the leading number of a text as the VB conversion would ("." decimal separator,
// surrounding blanks ignored); throws RuntimeError 13 when it does not convert.
double ConvertNumber(std::string_view text);

// The largest offset, size, count or object number the reader takes from a file: far beyond
// any real file, and small enough that a sum of two of them never overflows.
inline constexpr std::int64_t kLargestWhole = 9'000'000'000'000'000;

// Reads a decimal number text as a whole number, digit by digit (never through a
// floating-point value, so that every offset of a large file is exact): surrounding blanks
// ignored, a leading sign taken, a fraction cut off. Throws RuntimeError 13 for a text that
// is no such number, 6 (Overflow) for one beyond +-kLargestWhole.
std::int64_t ConvertWhole(std::string_view text);

} // namespace vorn::pdf
