/*
 * Turns RichText into RTF and back. rtfWrite goes over the runs twice, first to collect the font
 * and colour tables that stand ahead of the body, then to write each run as the difference from
 * the format before it. Reader goes over the bytes once: read() saves and restores a GroupState at
 * the braces, control() splits off a control word, word_() applies it, and characters pass through
 * byte() and append() into a table or the current paragraph. Fonts and colours are looked up as
 * each character arrives, so the tables must come before the text that uses them.
 */
#include "backoffice/rich_text.h"

#include "platform/codec.h"
#include "platform/hex_digit.h"

#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace vorn::backoffice {

std::string RichText::plainText() const {
    std::string out;
    // The separator goes in front of each paragraph but the first, so the text has no trailing
    // line break, while an empty paragraph still counts: "a", "", "b" gives "a", CR LF, CR LF,
    // "b".
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        if (p)
            out += "\r\n";
        for (const TextRun& r : paragraphs[p].runs)
            out += r.text;
    }
    return out;
}

namespace {

// --- writing ---

int halfPoints(double size) { return static_cast<int>(std::lround(size * 2)); }

// `fontName`: ";" ends a name in the font table, so there it is written as "\'3b" too.
void escapeInto(std::string& out, std::string_view text, bool fontName = false) {
    static const char* hex = "0123456789abcdef";
    // The byte must be unsigned here: as a negative char, 0xE8 would miss the test for 0x80 and
    // give a bad index into hex. As it is, 0xE8 becomes "\'e8".
    for (unsigned char c : text) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t' && !fontName) {
            // The space ends the control word and is not text. Without it a following "le" would
            // be read as part of a word "table".
            out += "\\tab ";
        } else if (c >= 0x80 || c < 0x20 || (fontName && c == ';')) {
            // Code-page bytes and control bytes as "\'xx".
            out += "\\'";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

// Red is the lowest byte: 0x0080FF gives "\red255\green128\blue0;".
std::string colourEntry(uint32_t bgr) {
    return "\\red" + std::to_string(bgr & 0xFF) + "\\green" + std::to_string((bgr >> 8) & 0xFF) +
           "\\blue" + std::to_string((bgr >> 16) & 0xFF) + ";";
}

} // namespace

std::string rtfWrite(const RichText& text) {
    // The tables: every font and colour the runs use, in order of first use.
    std::vector<std::string> fonts;
    std::vector<uint32_t> colours;
    // Returns the position of a value, adding it at the end when it is new. The first pass adds
    // everything, so in the second pass the lookups find what the tables already written contain.
    auto indexOf = [](auto& list, const auto& value) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == value)
                return i;
        list.push_back(value);
        return list.size() - 1;
    };
    // The default format goes in first, so that font 0, which "\deff0" names, is the default font
    // even in a document without runs.
    const CharFormat defaults;
    indexOf(fonts, defaults.font);
    indexOf(colours, defaults.colour);
    for (const Paragraph& p : text.paragraphs)
        for (const TextRun& r : p.runs) {
            indexOf(fonts, r.format.font);
            indexOf(colours, r.format.colour);
        }

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
        escapeInto(out, fonts[i], true);
        out += ";}";
    }
    // The lone ";" is entry 0, the automatic colour. The colours collected here therefore start at
    // entry 1, which is why "\cf" is written with the index plus one.
    out += "}\r\n{\\colortbl ;";
    for (uint32_t c : colours)
        out += colourEntry(c);
    out += "}\r\n\\viewkind4\\uc1";

    // Character formatting carries over from run to run and across paragraphs; only the
    // changes are written.
    struct State {
        // These start values match no real index or size, so the first run with text states its
        // font, size and colour in full. The flags start as off, which is also the reader's
        // starting state.
        size_t font = SIZE_MAX, colour = SIZE_MAX;
        int size = -1;
        bool bold = false, italic = false, underline = false, strike = false;
    } s;
    for (const Paragraph& p : text.paragraphs) {
        // "\pard" resets the alignment, so a centred paragraph does not centre the next one. It
        // leaves character formatting alone, and so s is kept from paragraph to paragraph.
        out += "\\pard";
        if (p.align == Alignment::Right)
            out += "\\qr";
        else if (p.align == Alignment::Centre)
            out += "\\qc";
        // A control word before text needs its delimiter.
        bool delimit = true;
        for (const TextRun& r : p.runs) {
            // An empty run is passed over before s is updated, so the next run is still compared
            // with the format last written.
            if (r.text.empty())
                continue;
            const CharFormat& f = r.format;
            std::string words;
            const size_t font = indexOf(fonts, f.font), colour = indexOf(colours, f.colour);
            if (font != s.font)
                words += "\\f" + std::to_string(font);
            // Sizes are compared in the unit they are written in: 10 and 10.2 points both round to
            // 20 and cause no new "\fs".
            if (halfPoints(f.size) != s.size)
                words += "\\fs" + std::to_string(halfPoints(f.size));
            if (colour != s.colour)
                words += "\\cf" + std::to_string(colour + 1);
            if (f.bold != s.bold)
                words += f.bold ? "\\b" : "\\b0";
            if (f.italic != s.italic)
                words += f.italic ? "\\i" : "\\i0";
            if (f.underline != s.underline)
                words += f.underline ? "\\ul" : "\\ulnone";
            if (f.strike != s.strike)
                words += f.strike ? "\\strike" : "\\strike0";
            s = {font, colour, halfPoints(f.size), f.bold, f.italic, f.underline, f.strike};
            // One space ends the last control word. A first run whose format has not changed still
            // needs it after "\pard", or "abc" would be read as the word "pardabc". Anywhere else
            // the space would show up as text.
            if (!words.empty() || delimit)
                out += words + " ";
            delimit = false;
            escapeInto(out, r.text);
        }
        // The last paragraph gets its "\par" too. The reader adds no paragraph at the closing
        // brace when no runs are pending, so the paragraph count survives a round trip.
        out += "\\par\r\n";
    }
    out += "}";
    return out;
}

// --- reading ---

namespace {

// Destinations whose contents are not body text. Without this list their contents would appear
// among the paragraphs. The match is exact, including case.
const std::set<std::string, std::less<>> kSkipped = {"stylesheet",
                                                     "info",
                                                     "pict",
                                                     "object",
                                                     "header",
                                                     "footer",
                                                     "headerl",
                                                     "headerr",
                                                     "headerf",
                                                     "footerl",
                                                     "footerr",
                                                     "footerf",
                                                     "listtable",
                                                     "listoverridetable",
                                                     "rsidtbl",
                                                     "generator",
                                                     "xmlnstbl",
                                                     "themedata",
                                                     "colorschememapping",
                                                     "latentstyles",
                                                     "datastore",
                                                     "filetbl",
                                                     "revtbl",
                                                     "nonshppict",
                                                     "fldinst",
                                                     "bkmkstart",
                                                     "bkmkend",
                                                     "footnote",
                                                     "annotation",
                                                     "atnid",
                                                     "atnauthor",
                                                     "pn",
                                                     "pntext",
                                                     "listtext",
                                                     "template",
                                                     "userprops",
                                                     "docvar",
                                                     "mmathPr",
                                                     "pgdsctbl"};

// Where append() sends the characters of the current group.
enum class Dest { Text, FontTable, ColourTable, Skip };

// Bounds the stack of saved states, which would otherwise grow with each "{" of the input.
constexpr size_t kMaxDepth = 1000;

// What a "{" saves and its "}" brings back, so that formatting or a destination set inside a group
// ends with it. Size 12 applies to text before any "\fs"; it is RTF's default and differs from the
// 10 of CharFormat.
struct GroupState {
    Dest dest = Dest::Text;
    int font = 0;
    double size = 12;
    bool bold = false, italic = false, underline = false, strike = false;
    int colour = 0;
    Alignment align = Alignment::Left;
    int uc = 1;
};

// Serves for one read(): the position moves on and the result is moved out. The input is held as a
// view, so its bytes must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    RichText read() {
        if (in_.substr(0, 5) != "{\\rtf")
            throw RtfError("not an RTF document");
        std::vector<GroupState> stack;
        GroupState s;
        bool started = false;
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                if (stack.size() >= kMaxDepth)
                    throw RtfError("groups nested too deep");
                stack.push_back(s);
                started = true;
                continue;
            }
            if (c == '}') {
                // Done before the state is restored, while s still says FontTable. A font entry
                // whose name lacks its ";" is recorded here.
                if (s.dest == Dest::FontTable)
                    endFont();
                if (stack.empty())
                    break;
                // Text before the document's closing brace ends in the document's state.
                if (stack.size() == 1)
                    endParagraph(s, false);
                s = stack.back();
                stack.pop_back();
                if (stack.empty() && started)
                    break; // the document's closing brace
                continue;
            }
            if (c == '\\') {
                control(s);
                continue;
            }
            // Bare line breaks only lay out the file. Paragraphs end at "\par", "\line" or a
            // backslash before the break.
            if (c == '\r' || c == '\n')
                continue;
            byte(s, c);
        }
        // Input that stops in body text without its closing brace gets here with runs pending, and
        // they are kept as a last paragraph.
        endParagraph(s, false);
        return std::move(out_);
    }

private:
    // Starts just after the backslash. A symbol is one character and takes no delimiter, whereas a
    // word may carry a number and one space.
    void control(GroupState& s) {
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                byte(s, c);
                break;
            case '\'': {
                const auto hex = [](char h) {
                    return platform::hexDigitValue(static_cast<unsigned char>(h));
                };
                // "\'e8" gives 14 * 16 + 8 = 232. Without two hex digits just the "\'" is dropped,
                // and what follows is read as ordinary input. The escaped flag keeps "\'3b" in a
                // font name from ending the name.
                if (pos_ + 2 <= in_.size() && hex(in_[pos_]) >= 0 && hex(in_[pos_ + 1]) >= 0) {
                    byte(s, static_cast<char>(hex(in_[pos_]) * 16 + hex(in_[pos_ + 1])), true);
                    pos_ += 2;
                }
                break;
            }
            case '~':
                // 0xA0 is the no-break space of Windows-1252.
                byte(s, '\xA0');
                break;
            case '_':
                byte(s, '-');
                break;
            // Skips the rest of the group whatever word follows, since word_() ignores words while
            // the destination is Skip.
            case '*':
                s.dest = Dest::Skip;
                break;
            // Of a CR LF after the backslash the CR ends the paragraph, and read() then drops the
            // LF, so it counts once.
            case '\r':
            case '\n':
                endParagraph(s, true);
                break;
            default: // "\-" and other symbols
                break;
            }
            return;
        }
        std::string word;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) &&
               word.size() < 32)
            word += in_[pos_++];
        std::optional<long> param;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        std::string digits;
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_])) &&
               digits.size() < 10)
            digits += in_[pos_++];
        if (!digits.empty())
            param = (negative ? -1 : 1) * std::stol(digits);
        // Just one space belongs to the control word. In "\b" followed by two spaces and "x", the
        // second space is text.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        word_(s, word, param);
    }

    void word_(GroupState& s, const std::string& w, std::optional<long> p) {
        // A switch without a number turns on: "\b" and "\b1" set bold, "\b0" clears it.
        const bool on = !p || *p != 0;
        // Nothing inside a skipped group can change the destination again; the closing brace does
        // so by restoring the outer state.
        if (s.dest == Dest::Skip)
            return;
        if (w == "fonttbl") {
            s.dest = Dest::FontTable;
        } else if (w == "colortbl") {
            s.dest = Dest::ColourTable;
        } else if (kSkipped.count(w)) {
            s.dest = Dest::Skip;
        } else if (s.dest == Dest::FontTable) {
            // Inside the font table "\f" opens an entry instead of choosing a font, which is why
            // this branch stands ahead of the text formatting. endFont() first stores an entry
            // still open.
            if (w == "f" && p) {
                endFont();
                fontNumber_ = static_cast<int>(*p);
            }
        } else if (s.dest == Dest::ColourTable) {
            // Held to 0..255 so that a component cannot spill into its neighbour's byte when
            // append() shifts them together: "\red300" counts as 255.
            const int v = p ? static_cast<int>(std::min<long>(std::max<long>(*p, 0), 255)) : 0;
            if (w == "red")
                red_ = v, anyColour_ = true;
            else if (w == "green")
                green_ = v, anyColour_ = true;
            else if (w == "blue")
                blue_ = v, anyColour_ = true;
        } else if (w == "deff" && p) {
            // The number is enough here, because append() turns it into a name later. "\deff" may
            // thus stand ahead of the font table.
            defaultFont_ = static_cast<int>(*p);
            s.font = defaultFont_;
        } else if (w == "par" || w == "line") {
            // "\line" has no form of its own in RichText, so it becomes a paragraph end and is
            // written back as "\par".
            endParagraph(s, true);
        } else if (w == "pard") {
            s.align = Alignment::Left;
        } else if (w == "plain") {
            const GroupState reset;
            s.font = defaultFont_;
            s.size = reset.size;
            s.bold = s.italic = s.underline = s.strike = false;
            s.colour = 0;
        } else if (w == "ql" || w == "qj") {
            // Alignment has no value for justified text, so "\qj" reads as left.
            s.align = Alignment::Left;
        } else if (w == "qr") {
            s.align = Alignment::Right;
        } else if (w == "qc") {
            s.align = Alignment::Centre;
        } else if (w == "b") {
            s.bold = on;
        } else if (w == "i") {
            s.italic = on;
        } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" ||
                   w == "ulth" || w == "ulwave") {
            // The underline styles all become the one plain underline that CharFormat holds.
            s.underline = on;
        } else if (w == "ulnone") {
            s.underline = false;
        } else if (w == "strike" || w == "striked") {
            s.strike = on;
        } else if (w == "f" && p) {
            s.font = static_cast<int>(*p);
        } else if (w == "fs" && p && *p > 0 && *p <= 32767) {
            // Half points to points: "\fs21" is 10.5. A value out of range leaves the size as it
            // was.
            s.size = static_cast<double>(*p) / 2;
        } else if (w == "cf" && p) {
            s.colour = static_cast<int>(*p);
        } else if (w == "uc" && p && *p >= 0) {
            s.uc = static_cast<int>(*p);
        } else if (w == "u" && p) {
            // RTF writes the code as a signed 16-bit number, so values above 32767 arrive
            // negative: -4064 stands for 61472. Half of a surrogate pair is no character by itself
            // and becomes "?".
            long code = *p < 0 ? *p + 65536 : *p;
            if (code < 0 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF))
                code = '?';
            std::string utf8;
            if (code < 0x80) {
                utf8 += static_cast<char>(code);
            } else if (code < 0x800) {
                utf8 += static_cast<char>(0xC0 | (code >> 6));
                utf8 += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                // Three-byte UTF-8: 8364, the euro sign, gives E2 82 AC, which is 0x80 in
                // Windows-1252.
                utf8 += static_cast<char>(0xE0 | (code >> 12));
                utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (code & 0x3F));
            }
            for (char b : platform::utf8ToCp1252(utf8))
                append(s, b);
            skip_ = s.uc;
        } else if (w == "tab") {
            byte(s, '\t');
        } else if (w == "emdash") {
            byte(s, '\x97');
        } else if (w == "endash") {
            byte(s, '\x96');
        } else if (w == "bullet") {
            byte(s, '\x95');
        } else if (w == "lquote") {
            byte(s, '\x91');
        } else if (w == "rquote") {
            byte(s, '\x92');
        } else if (w == "ldblquote") {
            byte(s, '\x93');
        } else if (w == "rdblquote") {
            byte(s, '\x94');
        }
    }

    // `escaped`: a byte written as "\'xx", never a table's separator.
    void byte(GroupState& s, char c, bool escaped = false) {
        // Literal characters, "\'xx" and named symbols such as "\emdash" all pass here, so each
        // counts as one replacement character.
        if (skip_ > 0) {
            --skip_;
            return;
        }
        append(s, c, escaped);
    }

    void append(GroupState& s, char c, bool escaped = false) {
        switch (s.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            if (c == ';' && !escaped)
                endFont();
            else
                fontName_ += c;
            return;
        case Dest::ColourTable:
            if (c == ';') {
                // "\red255\green128\blue0;" is stored as 0x0080FF. An entry without components is
                // stored too, as 0, because "\cf" counts positions in the table.
                colours_.push_back(
                    anyColour_ ? static_cast<uint32_t>(red_ | (green_ << 8) | (blue_ << 16)) : 0);
                red_ = green_ = blue_ = 0;
                anyColour_ = false;
            }
            return;
        case Dest::Text:
            break;
        }
        CharFormat f;
        // A font number missing from the table leaves the default font name of CharFormat.
        if (auto it = fonts_.find(s.font); it != fonts_.end())
            f.font = it->second;
        f.size = s.size;
        f.bold = s.bold;
        f.italic = s.italic;
        f.underline = s.underline;
        f.strike = s.strike;
        // Entry 0 and numbers outside the table, negative ones included, give colour 0.
        f.colour = s.colour > 0 && static_cast<size_t>(s.colour) < colours_.size()
                       ? colours_[static_cast<size_t>(s.colour)]
                       : 0;
        // A new run starts only when the format really differs, so control words that change
        // nothing do not split the text.
        if (current_.runs.empty() || !(current_.runs.back().format == f))
            current_.runs.push_back({f, ""});
        current_.runs.back().text += c;
    }

    void endFont() {
        // A negative number means no entry is open. The ";", the next "\f" and the closing brace
        // can therefore each call this for the same entry, and the later calls store nothing.
        if (fontNumber_ >= 0) {
            std::string name = fontName_;
            while (!name.empty() && name.front() == ' ')
                name.erase(0, 1);
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            // A blank name is not stored, so its number falls back to the default font. A number
            // defined twice keeps the later name.
            if (!name.empty())
                fonts_[fontNumber_] = name;
        }
        fontNumber_ = -1;
        fontName_.clear();
    }

    void endParagraph(const GroupState& s, bool always) {
        if (s.dest != Dest::Text)
            return;
        // "\par" passes true, so blank lines are kept; the end of the document passes false, so it
        // adds no empty paragraph.
        if (!always && current_.runs.empty())
            return;
        // The alignment in force at the paragraph's end applies to all of it, even when "\qc" came
        // after some of its text.
        current_.align = s.align;
        out_.paragraphs.push_back(std::move(current_));
        // Gives the moved-from paragraph a definite empty state before the next character arrives.
        current_ = {};
    }

    std::string_view in_;
    size_t pos_ = 0;
    RichText out_;
    Paragraph current_;
    std::map<int, std::string> fonts_;
    int fontNumber_ = -1, defaultFont_ = 0;
    std::string fontName_;
    // The colour table's first entry is the automatic colour when it is empty.
    std::vector<uint32_t> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool anyColour_ = false;
    int skip_ = 0;
};

} // namespace

// The bytes are needed only during the call, as the result holds its own copies of the text and
// font names.
RichText rtfRead(std::string_view rtf) { return Reader(rtf).read(); }

} // namespace vorn::backoffice
