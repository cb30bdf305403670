// Page import: a source page becomes a Form XObject of the output document (once per document
// and page), with its resources and every object they reference copied once per source, and
// is drawn with "q sx 0 0 -sy x y+h cm /<P>PDF_s.p Do Q".
#include "pdf/page_import.h"

#include <cmath>
#include <optional>
#include <set>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/object_import.h"
#include "pdf/docinfo.h"
#include "pdf/reader.h"
#include "pdf/stream_decoders.h"
#include "pdf/white_space.h"
#include "platform/hex_digit.h"

namespace vorn::pdf {

namespace {

SourceDocument& ImportSource(Document& doc, const std::string& Filename, std::int32_t PageNumber);
void WritePageForm(Document& doc, SourceDocument& srcDoc, std::int32_t PageNumber,
                   const std::string& name);
void WriteFormObject(Document& doc, std::int32_t form, const float box[4],
                     const std::string& resources, std::string& content, const std::string& filter,
                     const std::string& decodeParms, bool hasContent);
void DrawPageForm(Document& doc, const SourcePage& page, const std::string& name, float DestX,
                  float DestY, float xDim, float YDim);

} // namespace
namespace {

enum class Tok {
    End,
    Int,
    Number,
    Name,
    String,
    DictOpen,
    DictClose,
    ArrOpen,
    ArrClose,
    Word,
    Other
};

struct Token {
    Tok kind = Tok::End;
    std::size_t begin = 0, end = 0;
};

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}
    std::size_t pos() const { return i_; }
    void seek(std::size_t p) { i_ = p; }

    Token Next() {
        for (;;) {
            while (i_ < s_.size() && IsPdfWhiteSpace(s_[i_]))
                ++i_;
            if (i_ < s_.size() && s_[i_] == '%') {
                while (i_ < s_.size() && s_[i_] != '\r' && s_[i_] != '\n')
                    ++i_;
                continue;
            }
            break;
        }
        Token t;
        t.begin = i_;
        if (i_ >= s_.size()) {
            t.end = i_;
            return t;
        }
        const char c = s_[i_];
        if (c == '(') {
            int depth = 0;
            std::size_t j = i_;
            while (j < s_.size()) {
                if (s_[j] == '\\') {
                    j += 2;
                    continue;
                }
                if (s_[j] == '(')
                    ++depth;
                else if (s_[j] == ')' && --depth == 0) {
                    ++j;
                    break;
                }
                ++j;
            }
            return Finish(t, Tok::String, std::min(j, s_.size()));
        }
        if (c == '<') {
            if (i_ + 1 < s_.size() && s_[i_ + 1] == '<')
                return Finish(t, Tok::DictOpen, i_ + 2);
            std::size_t j = s_.find('>', i_ + 1);
            return Finish(t, Tok::String, j == std::string_view::npos ? s_.size() : j + 1);
        }
        if (c == '>') {
            if (i_ + 1 < s_.size() && s_[i_ + 1] == '>')
                return Finish(t, Tok::DictClose, i_ + 2);
            return Finish(t, Tok::Other, i_ + 1);
        }
        if (c == '[')
            return Finish(t, Tok::ArrOpen, i_ + 1);
        if (c == ']')
            return Finish(t, Tok::ArrClose, i_ + 1);
        if (c == '{' || c == '}' || c == ')')
            return Finish(t, Tok::Other, i_ + 1);
        std::size_t j = i_ + 1;
        while (j < s_.size() && !IsPdfWhiteSpace(s_[j]) && !IsPdfDelimiter(s_[j]))
            ++j;
        if (c == '/')
            return Finish(t, Tok::Name, j);
        const std::string_view w = s_.substr(i_, j - i_);
        bool digits = !w.empty(), numeric = !w.empty();
        for (std::size_t k = 0; k < w.size(); ++k) {
            const char x = w[k];
            if (x < '0' || x > '9')
                digits = false;
            if (!((x >= '0' && x <= '9') || x == '.' || ((x == '-' || x == '+') && k == 0)))
                numeric = false;
        }
        return Finish(t, digits ? Tok::Int : numeric ? Tok::Number : Tok::Word, j);
    }

    std::string_view Text(const Token& t) const { return s_.substr(t.begin, t.end - t.begin); }

    // Consumes one value whose first token is `t`; returns the end of the value.
    std::size_t SkipValue(const Token& t) {
        if (t.kind == Tok::DictOpen || t.kind == Tok::ArrOpen) {
            int depth = 1;
            for (;;) {
                const Token u = Next();
                if (u.kind == Tok::End)
                    return u.end;
                if (u.kind == Tok::DictOpen || u.kind == Tok::ArrOpen)
                    ++depth;
                if ((u.kind == Tok::DictClose || u.kind == Tok::ArrClose) && --depth == 0)
                    return u.end;
            }
        }
        if (t.kind == Tok::Int) {
            const std::size_t save = i_;
            const Token g = Next();
            if (g.kind == Tok::Int) {
                const Token r = Next();
                if (r.kind == Tok::Word && Text(r) == "R")
                    return r.end;
            }
            i_ = save;
        }
        return t.end;
    }

private:
    Token Finish(Token t, Tok k, std::size_t end) {
        t.kind = k;
        t.end = end;
        i_ = end;
        return t;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

std::int64_t ToInt(std::string_view d) {
    std::int64_t v = 0;
    for (char c : d) {
        if (v > (std::int64_t{1} << 40))
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string HexString(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string h = "<";
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        h.push_back(d[c >> 4]);
        h.push_back(d[c & 15]);
    }
    return h + ">";
}

} // namespace

std::string DecodeStringToken(std::string_view tok) {
    std::string out;
    if (tok.empty())
        return out;
    if (tok[0] == '<') {
        int hi = -1;
        for (std::size_t i = 1; i < tok.size() && tok[i] != '>'; ++i) {
            const char c = tok[i];
            const int v = platform::hexDigitValue(static_cast<unsigned char>(c));
            if (v < 0)
                continue;
            if (hi < 0) {
                hi = v;
            } else {
                out.push_back(static_cast<char>(hi * 16 + v));
                hi = -1;
            }
        }
        if (hi >= 0)
            out.push_back(static_cast<char>(hi * 16));
        return out;
    }
    std::size_t end = tok.size();
    if (end >= 2 && tok[end - 1] == ')')
        --end;
    for (std::size_t i = 1; i < end; ++i) {
        const char c = tok[i];
        if (c != '\\') {
            // An end of line in a string is one LF, whatever its form.
            if (c == '\r') {
                out.push_back('\n');
                if (i + 1 < end && tok[i + 1] == '\n')
                    ++i;
            } else {
                out.push_back(c);
            }
            continue;
        }
        if (++i >= end)
            break;
        const char e = tok[i];
        switch (e) {
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case '\r':
            if (i + 1 < end && tok[i + 1] == '\n')
                ++i;
            break;
        case '\n':
            break;
        default:
            if (e >= '0' && e <= '7') {
                int v = 0, n = 0;
                while (n < 3 && i < end && tok[i] >= '0' && tok[i] <= '7') {
                    v = v * 8 + (tok[i] - '0');
                    ++i;
                    ++n;
                }
                --i;
                out.push_back(static_cast<char>(v & 0xFF));
            } else {
                out.push_back(e);
            }
        }
    }
    return out;
}

std::string RewriteObjectText(std::string_view raw,
                              const std::function<std::string(std::int32_t)>& mapRef,
                              const std::function<std::string(const std::string&)>& mapString) {
    std::string out;
    out.reserve(raw.size() + 16);
    Lexer lx(raw);
    std::size_t copied = 0;
    Token prev2, prev1; // the two tokens before the current one
    for (;;) {
        const Token t = lx.Next();
        if (t.kind == Tok::End)
            break;
        if (t.kind == Tok::Word && lx.Text(t) == "R" && prev1.kind == Tok::Int &&
            prev2.kind == Tok::Int && prev2.begin >= copied) {
            const std::int64_t n = ToInt(lx.Text(prev2));
            out.append(raw.substr(copied, prev2.begin - copied));
            out.append(mapRef(n < 0 || n > 0x7FFFFFFF ? -1 : static_cast<std::int32_t>(n)));
            copied = t.end;
            prev1 = prev2 = Token{};
            continue;
        }
        if (t.kind == Tok::String && mapString) {
            out.append(raw.substr(copied, t.begin - copied));
            out.append(mapString(DecodeStringToken(lx.Text(t))));
            copied = t.end;
        }
        prev2 = prev1;
        prev1 = t;
    }
    out.append(raw.substr(copied));
    return out;
}

std::string RawDictValue(std::string_view raw, std::string_view key) {
    Lexer lx(raw);
    Token t;
    do {
        t = lx.Next();
    } while (t.kind != Tok::End && t.kind != Tok::DictOpen);
    if (t.kind == Tok::End)
        return {};
    for (;;) {
        const Token k = lx.Next();
        if (k.kind == Tok::End || k.kind == Tok::DictClose)
            return {};
        const Token v = lx.Next();
        if (v.kind == Tok::End || v.kind == Tok::DictClose)
            return {};
        const std::size_t end = lx.SkipValue(v);
        if (k.kind == Tok::Name && lx.Text(k).substr(1) == key)
            return std::string(raw.substr(v.begin, end - v.begin));
    }
}

std::vector<std::int32_t> RawReferences(std::string_view value) {
    std::vector<std::int32_t> refs;
    RewriteObjectText(value, [&](std::int32_t n) {
        if (n > 0)
            refs.push_back(n);
        return std::string();
    });
    return refs;
}

std::string ImportObjects(Document& doc, SourceReader& reader, const std::string& text,
                          std::int32_t ownerObject) {
    SourceDocument& srcDoc = reader.document();
    // Output numbers are reserved before an object is read, so that reference cycles end at
    // an object already marked; the objects are then written one after the other.
    std::vector<std::pair<std::int32_t, std::int32_t>> queue;
    auto mapRef = [&](std::int32_t n) -> std::string {
        if (n <= 0 || static_cast<std::size_t>(n) >= srcDoc.entries.size() ||
            !srcDoc.entries[static_cast<std::size_t>(n)].Defined())
            return "null";
        SourceXrefEntry& e = srcDoc.entries[static_cast<std::size_t>(n)];
        if (e.outputNumber == 0) {
            // The source's page tree is never pulled into the output.
            const std::string type = reader.ReadObject(n, false).type;
            if (type == "Page" || type == "Pages")
                return "null";
            e.outputNumber = doc.writer().ReserveObjectNumber();
            queue.emplace_back(n, e.outputNumber);
        }
        return std::to_string(e.outputNumber) + " 0 R";
    };
    std::int32_t owner = ownerObject;
    std::function<std::string(const std::string&)> mapString;
    if (doc.writer().security().encrypting())
        mapString = [&](const std::string& bytes) {
            std::string b = bytes;
            doc.writer().security().Encrypt(b, owner);
            return HexString(b);
        };
    const std::string result = RewriteObjectText(text, mapRef, mapString);
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const auto [source, out] = queue[q];
        const SourceObject o = reader.ReadObject(source, true);
        owner = out;
        const std::string body = RewriteObjectText(o.raw, mapRef, mapString);
        doc.writer().StartObject(out);
        doc.writer().WriteLine(body);
        if (o.hasStream) {
            // Written in pieces: the data, often the largest part, is not copied again.
            std::string ciphered;
            if (doc.writer().security().encrypting()) {
                ciphered = o.stream;
                doc.writer().security().Encrypt(ciphered, out);
            }
            doc.writer().WriteRaw("stream\r\n");
            doc.writer().WriteRaw(doc.writer().security().encrypting() ? ciphered : o.stream);
            doc.writer().WriteRaw("\rendstream\n");
        }
        doc.writer().WriteEndObj();
    }
    return result;
}

namespace {

// Resources, from the page or the nearest ancestor that has them, as written ("<< >>" when
// none has any).
std::string InheritedResources(SourceReader& reader, const SourceObject& pageObj,
                               std::int32_t pageNumber) {
    std::string resources;
    std::string raw = pageObj.raw;
    std::set<std::int32_t> visited{pageNumber};
    for (;;) {
        resources = RawDictValue(raw, "Resources");
        if (!resources.empty())
            break;
        const auto parent = RawReferences(RawDictValue(raw, "Parent"));
        if (parent.empty() || !visited.insert(parent[0]).second)
            break;
        raw = reader.ReadObject(parent[0], false).raw;
    }
    return resources.empty() ? "<< >>" : resources;
}

// The page's rotation (/Rotate, inherited), 0 without one.
std::int16_t InheritedRotation(SourceReader& reader, const SourceObject& pageObj) {
    const std::string rot = GetInherited(pageObj.text, "Rotate", &reader);
    if (rot.empty())
        return 0;
    const double r = std::nearbyint(ConvertNumber(rot));
    if (r < -32768 || r > 32767)
        throw RuntimeError(err::kOverflow, "Overflow");
    return static_cast<std::int16_t>(r);
}

// The content streams: the page's own /Contents, a reference, an array, or a reference to one.
std::vector<std::int32_t> ContentStreams(SourceReader& reader, const SourceObject& pageObj) {
    const std::string value = RawDictValue(pageObj.raw, "Contents");
    std::vector<std::int32_t> streams = RawReferences(value);
    if (streams.size() == 1 && !value.empty() && value[0] != '[') {
        const SourceObject target = reader.ReadObject(streams[0], false);
        std::size_t i = 0;
        while (i < target.raw.size() && IsPdfWhiteSpace(target.raw[i]))
            ++i;
        if (i < target.raw.size() && target.raw[i] == '[')
            streams = RawReferences(target.raw);
    }
    return streams;
}

// A page's content for its form: one stream as stored, with its filter and parameters; several
// streams decoded and joined with a line break, so that the last token of one never fuses with
// the first of the next.
struct ImportedContent {
    std::string data;
    std::string filter, decodeParms;
};

ImportedContent ReadContent(SourceReader& reader, const std::vector<std::int32_t>& streams) {
    ImportedContent c;
    if (streams.size() == 1) {
        const SourceObject s = reader.ReadObject(streams[0], true);
        c.data = s.stream;
        c.filter = s.filter;
        c.decodeParms = RawDictValue(s.raw, "DecodeParms");
        return c;
    }
    for (std::size_t k = 0; k < streams.size(); ++k) {
        const SourceObject s = reader.ReadObject(streams[k], true);
        // Each stream is decoded by its own filters and parameters (an indirect
        // /DecodeParms is taken from its object).
        std::string parms = RawDictValue(s.raw, "DecodeParms");
        if (const auto refs = RawReferences(parms);
            refs.size() == 1 && !parms.empty() && parms[0] != '[')
            parms = reader.ReadObject(refs[0], false).raw;
        const std::string data = DecodeStream(s.stream, s.filter, parms);
        if (k)
            c.data.push_back('\n');
        c.data += data;
    }
    return c;
}

} // namespace

void vbPDF::ImportPage(const std::string& Filename, std::int32_t PageNumber, float DestX,
                       float DestY, float xDim, float YDim) {
    Document& impl = *document_;
    SourceDocument& srcDoc = ImportSource(impl, Filename, PageNumber);
    const std::string name = impl.props().resourcePrefix() + "PDF_" +
                             std::to_string(impl.sources().current()) + "." +
                             std::to_string(PageNumber);
    if (srcDoc.pages[static_cast<std::size_t>(PageNumber - 1)].objectNumber > 0)
        WritePageForm(impl, srcDoc, PageNumber, name);
    // Drawing, also when the form existed already.
    DrawPageForm(impl, srcDoc.pages[static_cast<std::size_t>(PageNumber - 1)], name, DestX, DestY,
                 xDim, YDim);
    impl.writer().RequireVersion(srcDoc.version);
}

// The source document of the file, read (or found) as the current source, with the page.
namespace {

SourceDocument& ImportSource(Document& doc, const std::string& Filename, std::int32_t PageNumber) {
    // A source that cannot be read raises its error: the page is never left blank without a
    // trace (the caller rewrites the file with the repair tool, or refuses it).
    std::optional<RuntimeError> failure;
    {
        DocumentInfo info;
        doc.sources().ReadInfo(Filename, info, doc.readerDiagnostics(), [&](const RuntimeError& e) {
            doc.errors().Record("GetInfo", Filename, e);
            failure = e;
        });
    }
    SourceDocument* const current = doc.sources().FindCurrent();
    if (!current)
        throw failure ? *failure : RuntimeError(err::kInvalidFormat);
    SourceDocument& srcDoc = *current;
    if (srcDoc.encrypted)
        throw RuntimeError(err::kInvalidFormat);
    if (srcDoc.pageCount == 0) {
        if (srcDoc.errorNumber != 0)
            throw RuntimeError(srcDoc.errorNumber, srcDoc.errorText);
        throw RuntimeError(err::kInvalidFormat);
    }
    if (PageNumber < 1 || PageNumber > srcDoc.pageCount)
        throw RuntimeError(err::kSubscript);
    return srcDoc;
}

// The page as a Form XObject of the output, its resources and what they reference copied;
// the page record then holds the form's size, rotation and origin.
void WritePageForm(Document& doc, SourceDocument& srcDoc, std::int32_t PageNumber,
                   const std::string& name) {
    SourceReader reader(srcDoc, doc.sources().OpenFile(srcDoc), doc.readerDiagnostics());
    SourcePage& page = srcDoc.pages[static_cast<std::size_t>(PageNumber - 1)];
    const SourceObject pageObj = reader.ReadObject(page.objectNumber, false);
    std::string resources = InheritedResources(reader, pageObj, page.objectNumber);

    // Geometry: MediaBox and /Rotate, inherited.
    float box[4] = {0, 0, 0, 0};
    ParseBox(GetInherited(pageObj.text, "MediaBox", &reader), box);
    const float width = box[2] - box[0];
    const float height = box[3] - box[1];
    if (width == 0 || height == 0)
        throw RuntimeError(err::kDivisionByZero, "Division by zero");
    const std::int16_t rotation = InheritedRotation(reader, pageObj);

    const std::vector<std::int32_t> streams = ContentStreams(reader, pageObj);
    ImportedContent content = ReadContent(reader, streams);

    const std::int32_t form = doc.writer().ReserveObjectNumber();
    resources = ImportObjects(doc, reader, resources, form);
    if (!content.decodeParms.empty())
        content.decodeParms = ImportObjects(doc, reader, content.decodeParms, form);
    if (content.filter.find(" R") != std::string::npos)
        content.filter = ImportObjects(doc, reader, content.filter, form);
    WriteFormObject(doc, form, box, resources, content.data, content.filter, content.decodeParms,
                    !streams.empty());

    doc.images().AddResource("/" + name + " " + std::to_string(form) + " 0 R \r");
    page.objectNumber = -page.objectNumber;
    page.width = width;
    page.height = height;
    page.rotation = rotation;
    page.originX = box[0];
    page.originY = box[1];
}

// The form object of an imported page: its box, resources and content stream (an empty one
// when the page has none).
void WriteFormObject(Document& doc, std::int32_t form, const float box[4],
                     const std::string& resources, std::string& content, const std::string& filter,
                     const std::string& decodeParms, bool hasContent) {
    doc.writer().StartObject(form);
    doc.writer().WriteLine("<< /Type /XObject /Subtype /Form /FormType 1");
    doc.writer().WriteLine(
        "   /BBox [" + doc.writer().FormatNumber(box[0]) + " " + doc.writer().FormatNumber(box[1]) +
        " " + doc.writer().FormatNumber(box[2]) + " " + doc.writer().FormatNumber(box[3]) + " ]");
    // A MediaBox that does not start at 0, 0: the form's origin is moved to its corner.
    if (box[0] != 0 || box[1] != 0)
        doc.writer().WriteLine("   /Matrix [1 0 0 1 " + doc.writer().FormatNumber(-box[0]) + " " +
                               doc.writer().FormatNumber(-box[1]) + "]");
    doc.writer().WriteLine("   /Resources " + resources);
    if (hasContent) {
        doc.writer().WriteLine("   /Length " + std::to_string(content.size()));
        if (!filter.empty())
            doc.writer().WriteLine("   /Filter " + filter);
        if (!decodeParms.empty())
            doc.writer().WriteLine("   /DecodeParms " + decodeParms);
        doc.writer().WriteLine(">>");
        if (doc.writer().security().encrypting())
            doc.writer().security().Encrypt(content, form);
        doc.writer().WriteRaw("stream\r\n");
        doc.writer().WriteRaw(content);
        doc.writer().WriteRaw("\rendstream\n");
    } else {
        doc.writer().WriteLine("   /Length 0");
        doc.writer().WriteLine(">>");
        doc.writer().WriteLine("stream\r\nendstream");
    }
    doc.writer().WriteEndObj();
}

// The page's form drawn at DestX, DestY, xDim by YDim (a missing dimension keeps the page's
// proportions, both missing its size).
void DrawPageForm(Document& doc, const SourcePage& page, const std::string& name, float DestX,
                  float DestY, float xDim, float YDim) {
    if (page.width == 0 || page.height == 0)
        throw RuntimeError(err::kDivisionByZero, "Division by zero");
    doc.owner().SetXY(DestX, DestY);
    const float scale = doc.geometry().scale();
    if (xDim == 0 && YDim == 0) {
        xDim = page.width / scale;
        YDim = page.height / scale;
    } else if (xDim == 0) {
        xDim = YDim * page.width / page.height;
    } else if (YDim == 0) {
        YDim = xDim * page.height / page.width;
    }
    const float sx = xDim * scale / page.width;
    const float sy = YDim * scale / page.height;
    AddToContent(doc, "q");
    AddToContent(doc, doc.writer().FormatNumber(sx) + " 0 0 " + doc.writer().FormatNumber(-sy) +
                          " " + FormatCoord(doc, DestX) + " " + FormatCoord(doc, DestY + YDim) +
                          " cm");
    AddToContent(doc, "/" + name + " Do");
    AddToContent(doc, "Q");
    const float left = doc.graphics().current().x;
    const float top = doc.geometry().pageHeight() - doc.graphics().current().y;
    SetLastRect(doc, left, top, left + scale * xDim, top - scale * YDim);
}

} // namespace

} // namespace vorn::pdf
