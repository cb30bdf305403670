/*
 * Cuts INI text into a flat list of classified lines and answers reads and writes from that list.
 * A text function builds a Profile over the caller's bytes, finds the first header of the section
 * and then searches for a key up to the next header. Lines are kept as offsets into the text, so
 * writeString can splice a new value in and copy the bytes around it as they were. The file reads
 * go through one shared cache; writeStringFile reads the file itself, drops the kept copies and
 * then has the file replaced whole.
 */
#include "platform/profile.h"

#include "platform/codec.h"
#include "platform/file_layer.h"
#include "platform/settled_file_cache.h"
#include "platform/vb_text.h"
#include "platform/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vorn::platform::profile {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// CR and LF are not blanks here, because the parser cuts a line's content off before its line end
// and trims only afterwards.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Offsets into the profile's text with start <= contentEnd <= end. "a=1" with CR LF at offset 0
// gives 0, 3 and 5; contentEnd == end means the text stops without a line end.
struct Line {
    size_t start;      // first byte of the line
    size_t contentEnd; // first byte of the line end
    size_t end;        // first byte after the line end
};

enum class Kind { Other, Section, Entry };

// The name is an owned copy converted to program text, while valueStart stays an offset into the
// raw bytes: in a UTF-8 file the two differ in length, so an offset must not be worked out from
// the name.
struct Parsed {
    Line line;
    Kind kind = Kind::Other;
    std::string name;      // section or key name, in program text
    size_t valueStart = 0; // entries: first byte after "=" and the blanks behind it
};

// Holds only a view of the text, so the caller's bytes must outlive the object.
class Profile {
public:
    explicit Profile(std::string_view text) : text_(text) {
        size_t pos = 0;
        // The mark is skipped before the first line is cut; left in place it would stand before
        // the "[" of a header on the first line and hide that section.
        if (text_.substr(0, kBom.size()) == kBom) {
            utf8_ = true;
            pos = kBom.size();
        }
        // A pass takes at least one byte, content or line end, so the loop ends. A text that ends
        // in a line end gets no extra empty line after it.
        while (pos < text_.size()) {
            Line l{pos, pos, pos};
            size_t e = pos;
            while (e < text_.size() && text_[e] != '\r' && text_[e] != '\n')
                ++e;
            l.contentEnd = e;
            if (e < text_.size()) {
                if (text_[e] == '\r' && e + 1 < text_.size() && text_[e + 1] == '\n')
                    e += 2;
                else
                    ++e;
                // The first line end met decides what added lines get, also in a file that mixes
                // several kinds.
                if (eol_.empty())
                    eol_ = std::string(text_.substr(l.contentEnd, e - l.contentEnd));
            }
            l.end = e;
            lines_.push_back(parse(l));
            pos = e;
        }
        if (eol_.empty())
            eol_ = "\r\n";
    }

    const std::vector<Parsed>& lines() const { return lines_; }
    std::string_view text() const { return text_; }
    const std::string& eol() const { return eol_; }

    // Program text to the file's encoding and back.
    std::string toFile(std::string_view s) const {
        return utf8_ ? cp1252ToUtf8(s) : std::string(s);
    }
    std::string fromFile(std::string_view s) const {
        return utf8_ ? utf8ToCp1252(s) : std::string(s);
    }

    // Index of the first header of the section, or npos.
    size_t findSection(std::string_view section) const {
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].kind == Kind::Section && vb::equalsNoCase(lines_[i].name, section))
                return i;
        return npos;
    }

    // One past the last line of the section that starts at header index h.
    size_t sectionEnd(size_t h) const {
        // h must be a real header index: npos + 1 would wrap to 0 and take in the lines before the
        // first header.
        size_t i = h + 1;
        while (i < lines_.size() && lines_[i].kind != Kind::Section)
            ++i;
        return i;
    }

    // The search stops at the next header, so a key that stands only in a second section of the
    // same name is not found.
    size_t findKey(size_t h, std::string_view key) const {
        const size_t end = sectionEnd(h);
        for (size_t i = h + 1; i < end; ++i)
            if (lines_[i].kind == Kind::Entry && vb::equalsNoCase(lines_[i].name, key))
                return i;
        return npos;
    }

    std::string value(const Parsed& p) const {
        std::string_view v =
            trimBlanks(text_.substr(p.valueStart, p.line.contentEnd - p.valueStart));
        // Quotes go after the blanks outside them, so blanks inside the quotes survive. The size
        // check keeps a lone quote from counting as both ends.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        return fromFile(v);
    }

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    Parsed parse(const Line& l) const {
        Parsed p;
        p.line = l;
        std::string_view content = text_.substr(l.start, l.contentEnd - l.start);
        size_t lead = 0;
        // The number of leading blanks is kept because valueStart is worked out from it below.
        while (lead < content.size() && isBlank(content[lead]))
            ++lead;
        content.remove_prefix(lead);
        if (content.empty() || content.front() == ';')
            return p;
        if (content.front() == '[') {
            // Text behind the "]" is ignored; without a "]" the rest of the line is the name.
            const size_t close = content.find(']');
            std::string_view name = content.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            p.kind = Kind::Section;
            p.name = fromFile(trimBlanks(name));
            return p;
        }
        // The first "=" parts key from value, so a value may hold further ones: "a=b=c" gives the
        // key "a" and the value "b=c".
        const size_t eq = content.find('=');
        if (eq == std::string_view::npos)
            return p;
        const std::string_view key = trimBlanks(content.substr(0, eq));
        if (key.empty())
            return p;
        p.kind = Kind::Entry;
        p.name = fromFile(key);
        // Back from the trimmed content to an offset in the text: "  k = v" starting at 10 has
        // lead 2 and eq 2, so v is 15 and moves on to 16. An empty value stops at contentEnd,
        // which keeps valueStart <= contentEnd for value() and writeString.
        size_t v = l.start + lead + eq + 1;
        while (v < l.contentEnd && isBlank(text_[v]))
            ++v;
        p.valueStart = v;
        return p;
    }

    std::string_view text_;
    bool utf8_ = false;
    std::string eol_;
    std::vector<Parsed> lines_;
};

// The profile files' texts, kept while each file is unchanged: the settings are read key by
// key, many times a minute, from files that seldom change.
SettledFileCache& textCache() {
    // One cache for the whole process, with up to 8 files of at most 1 MiB; a larger file is read
    // again on each call.
    static SettledFileCache cache(8, 1 << 20);
    return cache;
}

bool readCached(const std::filesystem::path& file, std::string& out) {
    return textCache().read(file.native(), out) == SettledFileCache::Result::Read;
}

} // namespace

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const Profile p(text);
    const size_t h = p.findSection(section);
    if (h == Profile::npos)
        return std::nullopt;
    const size_t k = p.findKey(h, key);
    if (k == Profile::npos)
        return std::nullopt;
    return p.value(p.lines()[k]);
}

std::string readString(std::string_view text, std::string_view section, std::string_view key,
                       size_t bufferSize) {
    // Answered early because bufferSize - 1 would wrap round to the largest size_t and cut
    // nothing.
    if (bufferSize == 0)
        return "";
    std::string v = findValue(text, section, key).value_or("");
    // One place is left for the terminator of a C buffer: with a size of 5, "abcdef" comes back as
    // "abcd". The length counts bytes of program text, after any conversion from UTF-8.
    if (v.size() > bufferSize - 1)
        v.resize(bufferSize - 1);
    return v;
}

Entries readSection(std::string_view text, std::string_view section) {
    const Profile p(text);
    Entries out;
    const size_t h = p.findSection(section);
    if (h == Profile::npos)
        return out;
    const size_t end = p.sectionEnd(h);
    for (size_t i = h + 1; i < end; ++i) {
        const Parsed& l = p.lines()[i];
        if (l.kind != Kind::Entry)
            continue;
        // Names are compared without letter case, so "Key" followed by "KEY" gives one entry, with
        // the spelling and value of the first.
        bool seen = false;
        for (const auto& e : out)
            if (vb::equalsNoCase(e.first, l.name))
                seen = true;
        if (!seen)
            out.emplace_back(l.name, p.value(l));
    }
    return out;
}

std::vector<std::string> sectionNames(std::string_view text) {
    const Profile p(text);
    std::vector<std::string> out;
    for (const Parsed& l : p.lines()) {
        if (l.kind != Kind::Section)
            continue;
        bool seen = false;
        for (const auto& n : out)
            if (vb::equalsNoCase(n, l.name))
                seen = true;
        if (!seen)
            out.push_back(l.name);
    }
    return out;
}

std::string writeString(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const Profile p(text);
    const std::string& eol = p.eol();
    const std::string entry = p.toFile(key) + "=" + p.toFile(value);
    std::string out;
    const size_t h = p.findSection(section);
    if (h == Profile::npos) {
        out = std::string(text);
        // An unfinished last line is closed first, or the new header would be glued to it. A text
        // that is only the byte-order mark has no line to close.
        if (!out.empty() && out.back() != '\n' && out.back() != '\r' && out != kBom)
            out += eol;
        out += "[" + p.toFile(section) + "]" + eol + entry + eol;
        return out;
    }
    const size_t k = p.findKey(h, key);
    if (k != Profile::npos) {
        const Parsed& l = p.lines()[k];
        // Everything up to the value and from the line end on is copied, so the key's spelling and
        // the blanks round "=" stay. Quotes and trailing blanks of the old value go with it: "k =
        // old " set to "new" becomes "k = new".
        out.append(text.substr(0, l.valueStart));
        out.append(p.toFile(value));
        out.append(text.substr(l.line.contentEnd));
        return out;
    }
    // After the last entry (or other non-blank, non-comment line) of the section.
    const size_t end = p.sectionEnd(h);
    // Starting at the header puts the first entry of an empty section right below it; blank lines
    // behind the last entry stay behind the added one.
    size_t after = h;
    for (size_t i = h + 1; i < end; ++i)
        if (p.lines()[i].kind == Kind::Entry)
            after = i;
    const Line& l = p.lines()[after].line;
    out.append(text.substr(0, l.end));
    if (l.end == l.contentEnd) // the file's last line has no line end
        out += eol;
    out += entry + eol;
    out.append(text.substr(l.end));
    return out;
}

std::string readStringFile(const std::filesystem::path& file, std::string_view section,
                           std::string_view key, size_t bufferSize) {
    std::string text;
    if (!readCached(file, text))
        return "";
    return readString(text, section, key, bufferSize);
}

Entries readSectionFile(const std::filesystem::path& file, std::string_view section) {
    std::string text;
    if (!readCached(file, text))
        return {};
    return readSection(text, section);
}

bool writeStringFile(const std::filesystem::path& given, std::string_view section,
                     std::string_view key, std::string_view value) {
    // A link is followed, so the replacement lands where the link points.
    std::error_code ec;
    std::filesystem::path file = given;
    // Resolved before anything is read, since a rename onto the link's own name would replace the
    // link and leave its destination unchanged. A link that cannot be resolved fails the write.
    if (std::filesystem::is_symlink(given, ec)) {
        file = std::filesystem::canonical(given, ec);
        if (ec)
            return false;
    }
    std::string text;
    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (exists) {
        // Replacing by rename asks for rights on the folder, not on the file, so a read-only file
        // has to be turned down here.
        if (!S_ISREG(st.st_mode) || ::access(file.c_str(), W_OK) != 0)
            return false;
        if (!readWholeFile(file.c_str(), text))
            return false;
    }
    const std::string updated = writeString(text, section, key, value);
    // The cache is keyed by the path as it was asked for, so both the resolved path and the given
    // one are dropped.
    textCache().forget(file.native());
    textCache().forget(given.native());
    // Durable: a crash leaves the old file or the new one, never a part.
    return FileLayer::replaceNative(file, updated);
}

} // namespace vorn::platform::profile
