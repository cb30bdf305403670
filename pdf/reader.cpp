#include "pdf/reader.h"

#include <algorithm>
#include <cstring>

#include "pdf/inflate.h"
#include "pdf/read_failures.h"
#include "pdf/stream_decoders.h"
#include "platform/checked.h"

namespace vorn::pdf {
namespace {

// An object is read in pieces that grow from the first, which holds most dictionaries whole:
// the keywords are looked for in little more than the object itself.
constexpr std::size_t kFirstPiece = 512;
constexpr std::size_t kLargestPiece = 65536;
// An object's text (its dictionary, before "stream" or "endobj") is never read beyond this:
// a damaged file without the keywords would otherwise be read to its end for every object.
constexpr std::size_t kMaxObjectText = std::size_t{8} << 20;
constexpr std::size_t kTrailerBytes = 1024;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsEol(int c) { return c == '\r' || c == '\n'; }

// Place of `kw` at or after `from` (and before `limit`) whose next character is one of
// `followers`. Sets `pending` when an occurrence stands at the very end of the text, so that
// more data decides it.
std::size_t FindKeyword(const std::string& text, std::string_view kw, std::size_t from,
                        std::string_view followers, bool& pending,
                        std::size_t limit = std::string::npos) {
    pending = false;
    std::size_t p = from;
    for (;;) {
        p = text.find(kw, p);
        if (p == std::string::npos || p >= limit)
            return std::string::npos;
        const std::size_t after = p + kw.size();
        if (after >= text.size()) {
            pending = true;
            return std::string::npos;
        }
        if (followers.find(text[after]) != std::string_view::npos)
            return p;
        ++p;
    }
}

// The place just past "obj" at `headerEnd` and the line end after it.
std::size_t TextStartAfterHeader(const std::string& raw, std::size_t headerEnd) {
    std::size_t at = headerEnd + 3;
    if (at + 1 < raw.size() && raw[at] == '\r' && raw[at + 1] == '\n')
        return at + 2;
    if (at < raw.size() && IsEol(raw[at]))
        return at + 1;
    return at;
}

// The header's first word as the object number it claims. A word of more than nine
// characters is no object number (and is not converted at all: twenty digits overflow).
std::int32_t HeaderWordNumber(const std::string& raw) {
    const std::size_t sp = raw.find(' ');
    const std::string word = raw.substr(0, std::min(sp, raw.size()));
    if (word.empty() || word.size() >= 10)
        return 0;
    std::int32_t n = 0;
    for (char c : word) {
        if (!IsDigit(static_cast<unsigned char>(c)))
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The number of the "n g obj" header near the start of an object's bytes (0 when there is
// none): the first "obj" that does not end an "endobj" decides. An offset that stands a few
// bytes before the header, or on the end of the object before it, still finds it.
std::int32_t DeclaredNumber(const std::string& raw) {
    constexpr std::size_t kWindow = 64;
    auto blank = [](char c) { return c == ' ' || c == '\t' || IsEol(c); };
    std::size_t at = raw.find("obj");
    while (at != std::string::npos && at >= 3 && raw.compare(at - 3, 3, "end") == 0)
        at = raw.find("obj", at + 1);
    if (at == std::string::npos || at >= kWindow)
        return 0;
    std::size_t i = at;
    auto back = [&](bool digits) {
        const std::size_t end = i;
        while (i > 0 &&
               (digits ? IsDigit(static_cast<unsigned char>(raw[i - 1])) : blank(raw[i - 1])))
            --i;
        return end - i;
    };
    if (back(false) == 0 || back(true) == 0 || back(false) == 0)
        return 0;
    const std::size_t end = i;
    const std::size_t len = back(true);
    if (len == 0 || len > 9 || (i > 0 && !blank(raw[i - 1])))
        return 0;
    std::int32_t n = 0;
    for (std::size_t k = i; k < end; ++k)
        n = n * 10 + (raw[k] - '0');
    return n;
}

std::string TypeOf(const std::string& text) {
    ParserBuffer b(text);
    if (!b.FindKey("Type", 0))
        return {};
    std::string v = b.ReadValue(false);
    if (!v.empty() && v[0] == '/')
        v.erase(0, 1);
    return v;
}

// Big-endian field of a cross-reference stream row.
std::uint64_t Field(const std::uint8_t* p, int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

// A whole number read from the file, checked against [low, high]: out of it the file is
// damaged: Overflow, the answer of every number the reader cannot use.
std::int64_t InRange(std::int64_t v, std::int64_t low, std::int64_t high) {
    if (v < low || v > high)
        Fail(ReadFailure::NumberOutOfRange);
    return v;
}

// The same for a 32-bit number.
std::int32_t InRange32(std::int64_t v) {
    return platform::checkedNarrow<std::int32_t>(v, [] { Fail(ReadFailure::NumberOutOfRange); });
}

// Reads a run of decimal digits at the file position; saturates far beyond any valid value.
std::int64_t ReadDigits(SourceFile& f, std::int64_t& p) {
    std::int64_t v = 0;
    while (IsDigit(f.Byte(p))) {
        if (v < (std::int64_t{1} << 40))
            v = v * 10 + (f.Byte(p) - '0');
        ++p;
    }
    return v;
}

// The /W field widths of a cross-reference stream (each 0..8 bytes).
void ReadFieldWidths(ParserBuffer& b, int (&w)[3]) {
    if (!b.FindKey("W", 0))
        return;
    ParserBuffer wb(b.ReadValue(false));
    if (wb.CharAt(0) == '[')
        wb.Advance(1);
    for (int& x : w) {
        x = static_cast<int>(InRange(wb.ReadWhole(), 0, 8));
    }
}

// The /Index pairs (first object, count) of a cross-reference stream; one pair over the
// whole /Size without it.
std::vector<std::int64_t> ReadIndexPairs(ParserBuffer& b, std::int64_t size) {
    std::vector<std::int64_t> index;
    if (b.FindKey("Index", 0)) {
        ParserBuffer ib(b.ReadValue(false));
        if (ib.CharAt(0) == '[')
            ib.Advance(1);
        while (ib.GetPos() < ib.GetLength() && ib.CharAt(ib.GetPos()) != ']') {
            const std::size_t before = ib.GetPos();
            index.push_back(ib.ReadWhole());
            if (ib.GetPos() == before)
                break;
        }
        if (index.size() % 2)
            index.pop_back();
    }
    if (index.empty())
        index = {0, size};
    return index;
}

// The rows of a cross-reference stream's data: with /Columns, PNG row predictors (one byte
// per pixel) undone; the layout's stride is set to the row length.
std::vector<std::uint8_t> RestoreRows(const std::string& data, std::int64_t columns,
                                      XrefRowLayout& layout) {
    layout.stride = static_cast<std::size_t>(layout.rowSize());
    if (columns <= 0)
        return {data.begin(), data.end()};
    if (columns > (1 << 20))
        Fail(ReadFailure::NumberOutOfRange);
    const std::size_t stride = static_cast<std::size_t>(columns);
    layout.stride = stride;
    const std::size_t stored = stride + 1;
    const std::size_t n = data.size() / stored;
    std::vector<std::uint8_t> rows(n * stride, 0);
    std::vector<std::uint8_t> above(stride, 0);
    for (std::size_t r = 0; r < n; ++r) {
        const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(data.data()) + r * stored;
        std::uint8_t* out = rows.data() + r * stride;
        const int ft = in[0];
        for (std::size_t i = 0; i < stride; ++i) {
            const int x = in[i + 1];
            const int left = i ? out[i - 1] : 0;
            const int up = above[i];
            const int ul = i ? above[i - 1] : 0;
            // A row of another filter type restores as zeros.
            out[i] = static_cast<std::uint8_t>(std::max(0, PngRestore(ft, x, left, up, ul)));
        }
        std::memcpy(above.data(), out, stride);
    }
    return rows;
}

// The entry one row of a cross-reference stream gives; false for a row to skip (an object
// stream place beyond the numbers the reader takes).
bool EntryFromRow(const std::uint8_t* r, const int (&w)[3], SourceXrefEntry& e) {
    const std::uint64_t f1 = w[0] ? Field(r, w[0]) : 1;
    const std::uint64_t f2 = Field(r + w[0], w[1]);
    const std::uint64_t f3 = Field(r + w[0] + w[1], w[2]);
    if (f1 == 0) {
        e.type = SourceXrefEntry::kFree;
        return true;
    }
    e.type = static_cast<std::int16_t>(std::min<std::uint64_t>(f1, 255));
    if (f1 == 1) {
        e.offset = static_cast<std::int64_t>(std::min<std::uint64_t>(f2, std::uint64_t{1} << 50));
    } else if (f1 == 2) {
        if (f2 > 0x7FFFFFFF || f3 > 0x7FFFFFFF)
            return false;
        e.objStream = static_cast<std::int32_t>(f2);
        e.index = w[2] ? static_cast<std::int32_t>(f3) : 0;
    }
    return true;
}

} // namespace

std::size_t SourceReader::MaxEntries(std::int64_t fileSize) {
    // Every object takes bytes of the file; object streams compress, so leave room above that.
    const std::int64_t cap = std::max<std::int64_t>(fileSize, 0) + 1024;
    return static_cast<std::size_t>(std::min<std::int64_t>(cap, std::int64_t{1} << 22));
}

void SourceReader::Grow(std::int64_t highest) {
    if (highest < 0)
        return;
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(highest + 1, static_cast<std::int64_t>(MaxEntries(file_.Size()))));
    if (doc_.entries.size() < want)
        doc_.entries.resize(want);
}

void SourceReader::SetEntry(std::int64_t number, const SourceXrefEntry& e) {
    if (number < 0)
        return;
    Grow(number);
    if (number >= static_cast<std::int64_t>(doc_.entries.size()))
        return; // beyond the cap
    SourceXrefEntry& cur = doc_.entries[static_cast<std::size_t>(number)];
    if (cur.type != 0)
        return; // a newer section decided already
    const std::int32_t out = cur.outputNumber;
    cur = e;
    cur.outputNumber = out;
}

std::string SourceReader::InflateStream(const std::string& bytes) const {
    if (bytes.size() < 2)
        Fail(ReadFailure::StreamUndecodable);
    std::string data = bytes.substr(2);
    try {
        InflateData(data, 1000);
    } catch (const InflateError&) {
        Fail(ReadFailure::StreamUndecodable);
    }
    return data;
}

SourceObject SourceReader::ReadObject(std::int32_t number, bool wantStream, std::int64_t offset) {
    std::int64_t start = offset;
    if (number != 0) {
        if (number < 0 || static_cast<std::size_t>(number) >= doc_.entries.size())
            return {};
        const SourceXrefEntry e = doc_.entries[static_cast<std::size_t>(number)];
        if (e.type == 2)
            return ReadObjectStreamMember(e);
        if (e.type != 1)
            return {};
        start = e.offset;
    }
    if (start < 0 || start >= file_.Size())
        return {};
    const ObjectBytes bytes = ReadObjectBytes(start);
    SourceObject o = ObjectFromBytes(bytes);
    if (wantStream && bytes.isStream)
        ReadStreamData(o, start, bytes.kwPos);
    return o;
}

SourceObject SourceReader::ReadObjectStreamMember(const SourceXrefEntry& e) {
    SourceObject o;
    LoadObjStream(e.objStream);
    auto it = doc_.objectStreams.find(e.objStream);
    if (it == doc_.objectStreams.end())
        return o;
    const SourceObjectStream& os = it->second;
    const std::int64_t idx = os.memberCount == 1 ? 0 : e.index;
    if (idx < 0 || idx >= os.memberCount)
        return o;
    VORN_ASSERT(static_cast<std::size_t>(idx) + 1 < os.memberOffsets.size());
    const std::int64_t size = static_cast<std::int64_t>(os.body.size());
    const std::int64_t b =
        std::clamp<std::int64_t>(os.memberOffsets[static_cast<std::size_t>(idx)], 0, size);
    const std::int64_t en =
        std::clamp<std::int64_t>(os.memberOffsets[static_cast<std::size_t>(idx + 1)], b, size);
    o.raw = os.body.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(en - b));
    o.declaredNumber = os.memberNumbers[static_cast<std::size_t>(idx)];
    o.text = NormaliseObjectText(o.raw, true);
    o.type = TypeOf(o.text);
    return o;
}

SourceReader::ObjectBytes SourceReader::ReadObjectBytes(std::int64_t start) {
    // Read pieces until the end of the dictionary (the keyword "endobj" or "stream").
    ObjectBytes b;
    std::size_t searchFrom = 0;
    std::size_t piece = kFirstPiece;
    for (;;) {
        const std::size_t got =
            file_.ReadAppend(start + static_cast<std::int64_t>(b.raw.size()), piece, b.raw);
        piece = std::min(piece * 2, kLargestPiece);
        const bool atEnd = got == 0 ||
                           start + static_cast<std::int64_t>(b.raw.size()) >= file_.Size() ||
                           b.raw.size() >= kMaxObjectText;
        if (b.headerEnd == std::string::npos) {
            b.headerEnd = b.raw.find("obj");
            if (b.headerEnd != std::string::npos) {
                b.textStart = TextStartAfterHeader(b.raw, b.headerEnd);
                searchFrom = b.textStart;
            } else if (!atEnd) {
                continue;
            }
        }
        if (b.headerEnd == std::string::npos || FindClosingKeyword(b, atEnd, searchFrom))
            break;
    }
    return b;
}

bool SourceReader::FindClosingKeyword(ObjectBytes& b, bool atEnd, std::size_t& searchFrom) {
    // The first of the two keywords: "endobj" is looked for only before "stream" (a stream's
    // data may be long).
    bool p1 = false, p2 = false;
    const std::size_t s = FindKeyword(b.raw, "stream", searchFrom, "\r\n", p2);
    const std::size_t a = FindKeyword(b.raw, "endobj", searchFrom, "\n\r ", p1, s);
    if (a != std::string::npos || s != std::string::npos) {
        if (s != std::string::npos && (a == std::string::npos || s < a)) {
            b.kwPos = s;
            b.isStream = true;
        } else {
            b.kwPos = a;
        }
        return true;
    }
    if (atEnd) {
        if (p1)
            b.kwPos = b.raw.size() - 6; // "endobj" as the last bytes of the file
        return true;
    }
    searchFrom = std::max(b.textStart, b.raw.size() >= 7 ? b.raw.size() - 7 : 0);
    return false;
}

SourceObject SourceReader::ObjectFromBytes(const ObjectBytes& b) {
    SourceObject o;
    o.headerNumber = HeaderWordNumber(b.raw);
    o.declaredNumber = DeclaredNumber(b.raw);
    const std::size_t textStart = b.headerEnd == std::string::npos ? 0 : b.textStart;
    std::size_t end = b.kwPos == std::string::npos ? b.raw.size() : b.kwPos;
    end = std::max(end, textStart);
    if (end >= textStart + 2 && b.raw[end - 2] == '\r' && b.raw[end - 1] == '\n')
        end -= 2;
    if (end >= textStart + 1 && b.raw[end - 1] == '\r')
        end -= 1;
    o.raw = b.raw.substr(textStart, end - textStart);
    o.text = NormaliseObjectText(o.raw, true);
    o.type = TypeOf(o.text);
    return o;
}

void SourceReader::ReadStreamData(SourceObject& o, std::int64_t start, std::size_t kwPos) {
    ParserBuffer b(o.text, this);
    if (b.FindKey("Filter", 0))
        o.filter = b.ReadValue(false);
    if (!b.FindKey("Length", 0))
        return;
    const std::string lv = b.ReadResolved();
    std::int64_t length = 0;
    if (!lv.empty()) {
        length = std::max<std::int64_t>(ConvertWhole(lv), 0);
    }
    // The line end after "stream" is read from the file: it may lie past the bytes read for
    // the dictionary.
    const std::int64_t kwEnd = start + static_cast<std::int64_t>(kwPos + 6);
    const std::int64_t fileAt =
        kwEnd + (file_.Byte(kwEnd) == '\r' && file_.Byte(kwEnd + 1) == '\n' ? 2 : 1);
    // The length is never taken beyond the end of the file.
    length = std::min<std::int64_t>(length, std::max<std::int64_t>(0, file_.Size() - fileAt));
    if (length >= 1)
        o.stream = file_.Read(fileAt, static_cast<std::size_t>(length));
    o.hasStream = true;
}

std::string SourceReader::GetObjectText(std::int32_t number) {
    return ReadObject(number, false).text;
}

void SourceReader::XrefError(std::int64_t offset, std::int32_t root, std::int32_t info) {
    if (!diag_)
        return;
    diag_->LogLine("vbPDF|zzPrsReadXREF", "Parsing XRef error: ",
                   "|" + std::to_string(offset) + "|" + std::to_string(root) + "|" +
                       std::to_string(info) + "|");
    diag_->StatusText(1, "Parsing XRef error");
}

void SourceReader::ReadXref(std::int64_t offset, std::int32_t& root, std::int32_t& info) {
    ReadXrefSection(offset, root, info, true);
}

void SourceReader::ReadXrefSection(std::int64_t offset, std::int32_t& root, std::int32_t& info,
                                   bool followPrev) {
    // A /Prev chain that comes back to a section already read ends there.
    if (!visitedSections_.insert(offset).second)
        return;
    std::int64_t p = offset;
    while (IsEol(file_.Byte(p)))
        ++p;
    const int c = file_.Byte(p);
    if (c == 'x' || c == 'r' || c == 'e' || c == 'f') {
        // Accept an offset that points at the "r" or "e" of "xref".
        for (int i = 0; i < 4; ++i) {
            const int b = file_.Byte(p++);
            if (b == 'f' || b < 0)
                break;
        }
        ReadClassicTable(p, root, info, followPrev);
    } else if (IsDigit(c)) {
        ReadXrefStream(p, root, info, followPrev);
    } else {
        XrefError(offset, root, info);
    }
}

void SourceReader::ReadClassicTable(std::int64_t p, std::int32_t& root, std::int32_t& info,
                                    bool followPrev) {
    auto skip = [&] {
        for (int b = file_.Byte(p); b == '\r' || b == '\n' || b == ' '; b = file_.Byte(++p)) {
        }
    };
    skip();
    std::vector<std::int64_t> freed;
    auto applyFreed = [&] {
        SourceXrefEntry e;
        e.type = SourceXrefEntry::kFree;
        for (const std::int64_t n : freed)
            if (n > 0)
                SetEntry(n, e);
        freed.clear();
    };
    for (;;) {
        const std::int64_t first = ReadDigits(file_, p);
        while (file_.Byte(p) == ' ')
            ++p;
        std::int64_t count = ReadDigits(file_, p);
        skip();
        // A table cut short by the end of the file holds only the entries that are there.
        count = std::min<std::int64_t>(count, (file_.Size() - p) / 20);
        if (count > 0) {
            Grow(first + count - 1);
            const std::string rows = file_.Read(p, static_cast<std::size_t>(count * 20));
            for (std::int64_t i = 0; i < count; ++i) {
                const char* r = rows.data() + i * 20;
                std::int64_t off = 0;
                for (int k = 0; k < 10; ++k) {
                    if (!IsDigit(static_cast<unsigned char>(r[k])))
                        Fail(ReadFailure::XrefRowUnreadable);
                    off = off * 10 + (r[k] - '0');
                }
                SourceXrefEntry e;
                if (r[17] == 'f') {
                    // A free entry deletes the object for every older section. In a hybrid
                    // file the stream that /XRefStm names may define it: it is applied after
                    // that stream.
                    freed.push_back(first + i);
                    continue;
                }
                e.type = 1;
                e.offset = off;
                SetEntry(first + i, e);
            }
            p += count * 20;
        }
        skip();
        const int c = file_.Byte(p);
        if (IsDigit(c))
            continue;
        if (c != 't') {
            applyFreed(); // a section without a trailer
            return;
        }
        break;
    }

    std::string trailer = file_.Read(p, kTrailerBytes + 1);
    // The window may reach into a later update; its keys are not this trailer's.
    const std::size_t sx = trailer.find("startxref");
    if (sx != std::string::npos)
        trailer.resize(sx);
    ParserBuffer b(trailer, this);
    if (b.FindKey("Encrypt", 0))
        doc_.encrypted = true;
    if (b.FindKey("Size", 0))
        Grow(b.ReadWhole() - 1);
    if (root == 0 && b.FindKey("Root", 0))
        root = b.ReadRef();
    if (info == 0 && b.FindKey("Info", 0))
        info = b.ReadRef();
    // Hybrid file: the stream named by /XRefStm belongs to this section and comes before the
    // older sections.
    if (b.FindKey("XRefStm", 0)) {
        const std::int64_t x = b.ReadWhole();
        if (x > 0)
            ReadXrefSection(x, root, info, false);
    }
    applyFreed();
    if (followPrev && b.FindKey("Prev", 0)) {
        ReadXrefSection(b.ReadWhole(), root, info, true);
    }
}

void SourceReader::ReadXrefStream(std::int64_t offset, std::int32_t& root, std::int32_t& info,
                                  bool followPrev) {
    const SourceObject obj = ReadObject(0, true, offset);
    if (obj.type != "XRef")
        return;
    ParserBuffer b(obj.text, this);
    if (root == 0 && b.FindKey("Root", 0))
        root = b.ReadRef();
    if (info == 0 && b.FindKey("Info", 0))
        info = b.ReadRef();
    std::int64_t size = 0;
    if (b.FindKey("Size", 0)) {
        size = b.ReadWhole();
        Grow(size - 1);
    }
    if (b.FindKey("Encrypt", 0))
        doc_.encrypted = true;
    XrefRowLayout layout;
    ReadFieldWidths(b, layout.widths);
    std::int64_t columns = 0;
    if (b.FindKey("DecodeParms", 0)) {
        ParserBuffer pb(b.ReadValue(true));
        if (pb.FindKey("Columns", 0))
            columns = pb.ReadWhole();
    }
    const std::vector<std::int64_t> index = ReadIndexPairs(b, size);

    // The data is Flate-compressed unless the stream names no filter at all.
    const std::string data = obj.filter.empty() ? obj.stream : InflateStream(obj.stream);
    const std::vector<std::uint8_t> rows = RestoreRows(data, columns, layout);
    if (layout.rowSize() > 0 && layout.stride >= static_cast<std::size_t>(layout.rowSize()))
        SetStreamEntries(rows, layout, index, followPrev);
    if (followPrev && b.FindKey("Prev", 0)) {
        ReadXrefSection(b.ReadWhole(), root, info, true);
    }
}

void SourceReader::SetStreamEntries(const std::vector<std::uint8_t>& rows,
                                    const XrefRowLayout& layout,
                                    const std::vector<std::int64_t>& index, bool followPrev) {
    const std::size_t nRows = rows.size() / layout.stride;
    std::size_t row = 0;
    for (std::size_t k = 0; k + 1 < index.size() && row < nRows; k += 2) {
        const std::int64_t first = index[k];
        const std::int64_t count =
            std::min<std::int64_t>(index[k + 1], static_cast<std::int64_t>(nRows - row));
        if (first < 0 || count <= 0)
            continue;
        Grow(first + count - 1);
        for (std::int64_t j = 0; j < count; ++j, ++row) {
            const std::int64_t num = first + j;
            if (num == 0)
                continue; // the head of the free list
            SourceXrefEntry e;
            if (!EntryFromRow(rows.data() + row * layout.stride, layout.widths, e))
                continue;
            // Free: the object is deleted for the older sections. The stream of a hybrid file
            // lists free rows for the objects its table defines, which are set already; it
            // deletes nothing of the older sections.
            if (e.type == SourceXrefEntry::kFree && !followPrev)
                continue;
            SetEntry(num, e);
        }
    }
}

void SourceReader::LoadObjStream(std::int32_t number) {
    if (doc_.objectStreams.count(number))
        return;
    if (number <= 0 || static_cast<std::size_t>(number) >= doc_.entries.size())
        return;
    if (doc_.entries[static_cast<std::size_t>(number)].type != 1)
        return;
    // An object stream whose /Length lies inside itself would load itself again.
    if (!loading_.insert(number).second)
        return;
    struct Guard {
        std::set<std::int32_t>& s;
        std::int32_t n;
        ~Guard() { s.erase(n); }
    } guard{loading_, number};

    const SourceObject obj = ReadObject(number, true);
    ParserBuffer b(obj.text, this);
    std::int64_t n = 0, first = 0;
    if (b.FindKey("N", 0))
        n = b.ReadWhole();
    if (b.FindKey("First", 0))
        first = b.ReadWhole();
    const bool flate = obj.filter == "/FlateDecode" || obj.filter == "[/FlateDecode]" ||
                       obj.filter == "[/FlateDecode ]" || obj.filter == "[ /FlateDecode ]";
    const std::string data = flate ? InflateStream(obj.stream) : obj.stream;
    if (n < 0 || first < 0 || first > static_cast<std::int64_t>(data.size()))
        Fail(ReadFailure::ObjectStreamDamaged);

    std::string header = data.substr(0, static_cast<std::size_t>(first));
    for (char& c : header)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    ParserBuffer hb(header);
    SourceObjectStream os;
    os.first = InRange32(first);
    if (n > static_cast<std::int64_t>(header.size()) / 2 + 1)
        Fail(ReadFailure::ObjectStreamDamaged);
    os.memberCount = InRange32(n);
    os.memberNumbers.assign(static_cast<std::size_t>(n) + 1, 0);
    os.memberOffsets.assign(static_cast<std::size_t>(n) + 1, 0);
    for (std::int64_t i = 0; i < n; ++i) {
        hb.SkipWhite();
        if (hb.GetPos() >= hb.GetLength())
            Fail(ReadFailure::ObjectStreamDamaged);
        os.memberNumbers[static_cast<std::size_t>(i)] = InRange32(hb.ReadWhole());
        os.memberOffsets[static_cast<std::size_t>(i)] = hb.ReadWhole();
    }
    os.body = data.substr(static_cast<std::size_t>(first));
    os.memberNumbers[static_cast<std::size_t>(n)] = 0;
    os.memberOffsets[static_cast<std::size_t>(n)] = static_cast<std::int64_t>(os.body.size());
    VORN_ASSERT(os.memberNumbers.size() == os.memberOffsets.size() &&
                os.memberNumbers.size() == static_cast<std::size_t>(os.memberCount) + 1);
    doc_.objectStreams.emplace(number, std::move(os));
}

bool SourceReader::Resolves(std::int32_t number, const SourceObject& obj) const {
    if (number <= 0 || static_cast<std::size_t>(number) >= doc_.entries.size() ||
        !doc_.entries[static_cast<std::size_t>(number)].Defined())
        return false;
    const std::size_t first = obj.text.find_first_not_of(' ');
    return first != std::string::npos && obj.text.compare(first, 2, "<<") == 0 &&
           obj.declaredNumber == number;
}

bool SourceReader::ReadKids(const std::string& nodeText, std::vector<std::int32_t>& kids) {
    ParserBuffer b(nodeText, this);
    if (!b.FindKey("Kids", 0))
        return false;
    std::string value = b.ReadValue(false);
    const auto trim = [](std::string& t) {
        const std::size_t a = t.find_first_not_of(' ');
        const std::size_t e = t.find_last_not_of(' ');
        t = a == std::string::npos ? std::string() : t.substr(a, e - a + 1);
    };
    // An array object given by reference.
    if (!value.empty() && value.back() == 'R') {
        ParserBuffer rb(value);
        const std::int32_t n = rb.ReadRef();
        value = n > 0 ? GetObjectText(n) : std::string();
        trim(value);
    }
    if (value.size() < 2 || value.front() != '[' || value.back() != ']')
        return false;
    // Every element a reference "n g R": anything else among them (null, a number, a
    // dictionary) would drop or invent a kid.
    std::vector<std::string> words;
    std::size_t at = 1;
    const std::size_t end = value.size() - 1;
    while (at < end) {
        while (at < end && value[at] == ' ')
            ++at;
        std::size_t w = at;
        while (w < end && value[w] != ' ')
            ++w;
        if (w > at)
            words.emplace_back(value, at, w - at);
        at = w;
    }
    const auto whole = [](const std::string& t) {
        return !t.empty() && t.size() <= 9 &&
               std::all_of(t.begin(), t.end(), [](char c) { return IsDigit(c); });
    };
    if (words.size() % 3 != 0)
        return false;
    for (std::size_t k = 0; k < words.size(); k += 3) {
        if (!whole(words[k]) || !whole(words[k + 1]) || words[k + 2] != "R")
            return false;
        const std::int32_t n = static_cast<std::int32_t>(std::stol(words[k]));
        if (n <= 0)
            return false;
        kids.push_back(n);
    }
    return true;
}

std::optional<ReadFailure> SourceReader::ReadPageTree(std::int32_t root) {
    std::optional<ReadFailure> failure;
    const auto fail = [&failure](ReadFailure f) {
        if (!failure)
            failure = f;
    };
    const auto typeOf = [this](const std::string& text) {
        ParserBuffer b(text, this);
        return b.FindKey("Type", 0) ? b.ReadValue(false) : std::string();
    };
    struct Frame {
        std::int32_t node;
        std::vector<std::int32_t> kids;
        std::size_t next = 0;
    };
    const SourceObject top = ReadObject(root, false);
    if (!Resolves(root, top) || typeOf(top.text) != "/Pages")
        return ReadFailure::RootNotPages;
    std::vector<Frame> stack(1, Frame{root, {}});
    if (!ReadKids(top.text, stack[0].kids))
        return ReadFailure::KidsUnreadable;
    // Every node and page once: a kid met again (a cycle, or one listed twice) would count
    // its pages twice or never end.
    std::set<std::int32_t> visited{root};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.kids.size()) {
            stack.pop_back();
            continue;
        }
        const std::int32_t node = f.node;
        const std::int32_t kid = f.kids[f.next++];
        if (!visited.insert(kid).second) {
            fail(ReadFailure::NodeMetTwice);
            continue;
        }
        // A reference that leads to no object, or to bytes that are another object's.
        const SourceObject obj = ReadObject(kid, false);
        if (!Resolves(kid, obj)) {
            fail(ReadFailure::KidUnresolved);
            continue;
        }
        const std::string type = typeOf(obj.text);
        bool page = type == "/Page";
        if (type.empty()) {
            // Without /Type a kid is a page by its keys: a leaf (no /Kids) whose /Parent is
            // the node that lists it.
            ParserBuffer b(obj.text, this);
            const bool leaf = !b.FindKey("Kids", 0);
            page = leaf && b.FindKey("Parent", 0) && b.ReadRef() == node;
        }
        if (page) {
            SourcePage p;
            p.objectNumber = kid;
            doc_.pages.push_back(p);
            doc_.pageCount = InRange32(static_cast<std::int64_t>(doc_.pages.size()));
        } else if (type == "/Pages") {
            Frame child{kid, {}};
            if (ReadKids(obj.text, child.kids))
                stack.push_back(std::move(child));
            else
                fail(ReadFailure::KidsUnreadable);
        } else {
            fail(ReadFailure::KidWrongType);
        }
    }
    return failure;
}

} // namespace vorn::pdf
