#include "print/pdf_repair.h"

#include "pdf/vbpdf.h"
#include "print/page_copy.h"
#include "print/page_count.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vorn::print {

namespace {

// A file larger than this is not read whole for the check; it is rewritten instead.
constexpr std::uintmax_t kMaxChecked = std::uintmax_t{512} << 20;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0';
}

// The unsigned number at `at` (advanced past it); nothing when there is no digit or it is
// too long to be an offset.
std::optional<std::int64_t> number(std::string_view s, std::size_t& at) {
    const std::size_t start = at;
    std::int64_t v = 0;
    while (at < s.size() && isDigit(s[at]) && at - start < 15)
        v = v * 10 + (s[at++] - '0');
    if (at == start || (at < s.size() && isDigit(s[at])))
        return std::nullopt;
    return v;
}

void skipSpace(std::string_view s, std::size_t& at) {
    while (at < s.size() && isSpace(s[at]))
        ++at;
}

// The position just after "/Key" standing as a whole name in `dict`, or npos.
std::size_t findKey(std::string_view dict, std::string_view key) {
    for (std::size_t p = dict.find(key); p != std::string_view::npos; p = dict.find(key, p + 1)) {
        const std::size_t end = p + key.size();
        if (end >= dict.size() || isSpace(dict[end]) ||
            std::string_view("/[<(").find(dict[end]) != std::string_view::npos)
            return end;
    }
    return std::string_view::npos;
}

struct Entry {
    std::int64_t offset = 0;
    std::int64_t gen = 0;
    bool used = false;
};

// The file is read in pieces (its end, its table and trailer, one object at a time), so a
// volume of thousands of documents is checked without being held in memory whole.
class Checker {
public:
    Checker(int fd, std::size_t size) : fd_(fd), size_(size) {}

    bool sound() {
        if (read(0, 7, head_) != "%PDF-1." && head_ != "%PDF-2.")
            return false;
        // The end: "startxref", the table's offset, "%%EOF" and at most a line end after it;
        // all of it lies in the last 128 bytes of a file that has it.
        const std::size_t base = size_ > 128 ? size_ - 128 : 0;
        const std::string_view s = read(base, size_ - base, end_);
        if (s.size() != size_ - base)
            return false;
        const std::size_t eof = s.rfind("%%EOF");
        if (eof == std::string_view::npos || s.size() - eof > 7)
            return false;
        for (std::size_t i = eof + 5; i < s.size(); ++i)
            if (s[i] != '\r' && s[i] != '\n')
                return false;
        const std::size_t sx = s.rfind("startxref", eof);
        if (sx == std::string_view::npos || eof - sx > 40)
            return false;
        std::size_t at = sx + 9;
        skipSpace(s, at);
        const auto xref = number(s, at);
        if (!xref)
            return false;
        skipSpace(s, at);
        if (at != eof)
            return false;
        xref_ = static_cast<std::size_t>(*xref);
        return table() && objects();
    }

private:
    // One classic table, its trailer without /Prev, /XRefStm or /Encrypt, with /Root and a
    // /Size that covers exactly the table.
    bool table() {
        if (xref_ >= size_)
            return false;
        // The table and the trailer, from the table's offset to the end of the file.
        const std::string_view s = read(xref_, size_ - xref_, tail_);
        if (s.size() != size_ - xref_ || s.substr(0, 4) != "xref")
            return false;
        std::size_t at = 4;
        skipSpace(s, at);
        while (at < s.size() && isDigit(s[at])) {
            const auto first = number(s, at);
            if (!first || at >= s.size() || s[at] != ' ')
                return false;
            ++at;
            const auto count = number(s, at);
            if (!count)
                return false;
            skipSpace(s, at);
            if (*count > static_cast<std::int64_t>((s.size() - at) / 20))
                return false;
            if (static_cast<std::size_t>(*first + *count) > entries_.size())
                entries_.resize(static_cast<std::size_t>(*first + *count));
            for (std::int64_t i = 0; i < *count; ++i, at += 20) {
                const std::string_view row = s.substr(at, 20);
                std::size_t p = 0;
                const auto off = number(row, p);
                if (!off || p != 10 || row[10] != ' ')
                    return false;
                p = 11;
                const auto gen = number(row, p);
                if (!gen || p != 16 || row[16] != ' ' || (row[17] != 'n' && row[17] != 'f'))
                    return false;
                if (!((row[18] == ' ' && (row[19] == '\n' || row[19] == '\r')) ||
                      (row[18] == '\r' && row[19] == '\n')))
                    return false;
                Entry& e = entries_[static_cast<std::size_t>(*first + i)];
                e.offset = *off;
                e.gen = *gen;
                e.used = row[17] == 'n';
            }
        }
        if (s.substr(at, 7) != "trailer")
            return false;
        const std::string_view trailer = s.substr(at, s.rfind("startxref") - at);
        if (findKey(trailer, "/Prev") != std::string_view::npos ||
            findKey(trailer, "/XRefStm") != std::string_view::npos ||
            findKey(trailer, "/Encrypt") != std::string_view::npos ||
            findKey(trailer, "/Root") == std::string_view::npos)
            return false;
        std::size_t p = findKey(trailer, "/Size");
        if (p == std::string_view::npos)
            return false;
        skipSpace(trailer, p);
        const auto size = number(trailer, p);
        return size && static_cast<std::size_t>(*size) == entries_.size() && !entries_.empty() &&
               !entries_[0].used;
    }

    // Every object in use starts at its offset with its own number and generation, ends with
    // "endobj" before the next object, and a stream in it is as long as its /Length says.
    bool objects() {
        std::vector<std::size_t> starts;
        for (const Entry& e : entries_)
            if (e.used) {
                if (e.offset <= 0 || static_cast<std::size_t>(e.offset) >= xref_)
                    return false;
                starts.push_back(static_cast<std::size_t>(e.offset));
            }
        std::sort(starts.begin(), starts.end());
        if (std::adjacent_find(starts.begin(), starts.end()) != starts.end())
            return false;
        for (std::size_t n = 0; n < entries_.size(); ++n) {
            const Entry& e = entries_[n];
            if (!e.used)
                continue;
            const std::size_t begin = static_cast<std::size_t>(e.offset);
            const auto next = std::upper_bound(starts.begin(), starts.end(), begin);
            const std::size_t end = next == starts.end() ? xref_ : *next;
            const std::string_view o = read(begin, end - begin, object_);
            if (o.size() != end - begin || !object(n, e.gen, o))
                return false;
        }
        return true;
    }

    bool object(std::size_t n, std::int64_t gen, std::string_view o) {
        std::size_t at = 0;
        const auto num = number(o, at);
        if (!num || static_cast<std::size_t>(*num) != n || at >= o.size() || o[at] != ' ')
            return false;
        ++at;
        const auto g = number(o, at);
        if (!g || *g != gen)
            return false;
        skipSpace(o, at);
        if (o.substr(at, 3) != "obj")
            return false;
        const std::size_t endobj = o.rfind("endobj");
        if (endobj == std::string_view::npos || endobj < at + 3)
            return false;
        const std::string_view body = o.substr(at + 3, endobj - at - 3);
        // A stream: "stream" right after the dictionary's closing ">>".
        const std::size_t close = body.find(">>");
        std::size_t kw = std::string_view::npos;
        for (std::size_t p = body.find("stream"); p != std::string_view::npos;
             p = body.find("stream", p + 1)) {
            if (p >= 3 && body.substr(p - 3, 3) == "end")
                continue;
            kw = p;
            break;
        }
        if (kw == std::string_view::npos || close == std::string_view::npos || close > kw)
            return true;
        // Only blanks between the dictionary (its last ">>") and the keyword.
        std::size_t q = body.rfind(">>", kw) + 2;
        skipSpace(body, q);
        if (q != kw)
            return true; // "stream" inside a string or name of a dictionary without data
        std::size_t data = kw + 6;
        if (body.substr(data, 2) == "\r\n")
            data += 2;
        else if (data < body.size() && body[data] == '\n')
            data += 1;
        else
            return false;
        const auto length = streamLength(body.substr(0, kw));
        if (!length || data + static_cast<std::size_t>(*length) > body.size())
            return false;
        std::size_t after = data + static_cast<std::size_t>(*length);
        skipSpace(body, after);
        if (body.substr(after, 9) != "endstream")
            return false;
        after += 9;
        skipSpace(body, after);
        return after == body.size();
    }

    // The stream's /Length: a number, or a reference to an object that holds one.
    std::optional<std::int64_t> streamLength(std::string_view dict) {
        std::size_t p = findKey(dict, "/Length");
        if (p == std::string_view::npos)
            return std::nullopt;
        skipSpace(dict, p);
        const auto value = number(dict, p);
        if (!value)
            return std::nullopt;
        std::size_t r = p;
        skipSpace(dict, r);
        std::size_t g = r;
        const auto refGen = number(dict, g);
        std::size_t rr = g;
        skipSpace(dict, rr);
        if (!refGen || rr >= dict.size() || dict[rr] != 'R')
            return value;
        const std::size_t n = static_cast<std::size_t>(*value);
        if (n >= entries_.size() || !entries_[n].used || entries_[n].gen != *refGen)
            return std::nullopt;
        // The object that holds the length, read up to a window's size: a length that the
        // window cuts off is not taken, and the file counts as unsound.
        const std::size_t offset = static_cast<std::size_t>(entries_[n].offset);
        const std::size_t wanted = std::min<std::size_t>(kLengthWindow, size_ - offset);
        const std::string_view s = read(offset, wanted, length_);
        if (s.size() != wanted)
            return std::nullopt;
        std::size_t at = 0;
        if (!number(s, at))
            return std::nullopt;
        skipSpace(s, at);
        if (!number(s, at))
            return std::nullopt;
        skipSpace(s, at);
        if (s.substr(at, 3) != "obj")
            return std::nullopt;
        at += 3;
        skipSpace(s, at);
        const auto length = number(s, at);
        if (at >= s.size() && wanted < size_ - offset)
            return std::nullopt;
        return length;
    }

    // Up to `length` bytes from `offset` into `buffer`; fewer when the file is shorter or
    // cannot be read.
    std::string_view read(std::size_t offset, std::size_t length, std::string& buffer) const {
        buffer.resize(length);
        std::size_t got = 0;
        while (got < length) {
            const ssize_t n =
                ::pread(fd_, buffer.data() + got, length - got, static_cast<off_t>(offset + got));
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        buffer.resize(got);
        return buffer;
    }

    static constexpr std::size_t kLengthWindow = 4096;
    int fd_;
    std::size_t size_;
    std::string head_, end_, tail_, object_, length_;
    std::size_t xref_ = 0;
    std::vector<Entry> entries_;
};

} // namespace

bool pdfStructureSound(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size == 0 || size > kMaxChecked)
        return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool sound = Checker(fd, static_cast<std::size_t>(size)).sound();
    ::close(fd);
    return sound;
}

bool rewritePdf(PrintContext& ctx, const std::filesystem::path& in,
                const std::filesystem::path& out, int pages) {
    std::error_code ec;
    bool written = pages > 0;
    try {
        auto pdf = ctx.newEngine();
        pdf->BeginDoc(out.string());
        ensureOpen(*pdf);
        applyCompression(*pdf, ctx);
        for (int p = 1; written && p <= pages; ++p) {
            written = copyPage(*pdf, in.string(), p, PaperRule::OwnSize);
            if (written)
                pdf->EndPage();
        }
        if (written)
            pdf->EndDoc();
    } catch (const std::exception&) {
        written = false;
    }
    if (written && engineCount(out, nullptr) == pages && pdfStructureSound(out))
        return true;
    std::filesystem::remove(out, ec);
    return false;
}

} // namespace vorn::print
