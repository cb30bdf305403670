#include "pdf/docinfo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>

#include "pdf/index_memo.h"
#include "pdf/read_failures.h"
#include "pdf/reader.h"
#include "pdf/source_files.h"

namespace vorn::pdf {
namespace {

// Runs one step of GetInfo; a failure is reported and the next step goes on. Answers whether
// the step ran through. A number out of the reader's range (Overflow) leaves the structure
// the step reads untrustworthy: `untrusted` then drops what the step had read of it, so the
// document answers no pages and the caller asks the page-count tool.
template <typename F>
bool Step(const std::function<void(const RuntimeError&)>& onError,
          const std::function<void()>& untrusted, F&& f) {
    try {
        f();
        return true;
    } catch (const RuntimeError& e) {
        if (untrusted && e.number() == err::kOverflow)
            untrusted();
        if (onError)
            onError(e);
    } catch (const std::bad_alloc&) {
        if (onError)
            onError(ReadError(ReadFailure::OutOfMemory));
    } catch (const std::exception&) {
        if (onError)
            onError(ReadError(ReadFailure::Unexpected));
    }
    return false;
}

template <typename F> bool Step(const std::function<void(const RuntimeError&)>& onError, F&& f) {
    return Step(onError, {}, std::forward<F>(f));
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The header's version digit (the "n" of "%PDF-1.n", less 3); CR and LF before the header are
// skipped, and `lead` is set to their count plus one.
void ReadHeaderVersion(SourceDocument& doc, SourceFile& file, std::int64_t& lead) {
    std::int64_t p = 0;
    int c;
    do {
        c = file.Byte(p++);
    } while (c == '\r' || c == '\n');
    lead = p;
    if (c < 0)
        Fail(ReadFailure::EmptyFile);
    std::string v = file.Read(p, 8);
    const std::size_t at = v.find("PDF-1.");
    if (at != std::string::npos)
        v.erase(at, 6);
    const double n = ConvertNumber(v);
    doc.version = static_cast<std::int32_t>(std::nearbyint(n)) - 3;
}

// The offset of the newest cross-reference section, from the tail of the file.
std::int64_t FindNewestXref(SourceFile& file, std::int64_t lead) {
    const std::int64_t size = file.Size();
    const std::int64_t from = size > 65 ? size - 65 : 0;
    const std::string tail = file.Read(from, 65);
    std::size_t a = tail.find("startxref");
    a = a == std::string::npos ? tail.size() : a + 9;
    std::size_t b = tail.find("%%EOF", a);
    if (b == std::string::npos)
        b = tail.size();
    const std::int64_t v = ConvertWhole(tail.substr(a, b - a));
    if (v < 0)
        Fail(ReadFailure::NumberOutOfRange);
    return v + (lead - 1);
}

void ReadInfoStrings(SourceDocument& doc, SourceReader& reader) {
    const std::string text = doc.infoObject ? reader.GetObjectText(doc.infoObject) : "";
    ParserBuffer b(text, &reader);
    struct {
        const char* key;
        std::string* field;
    } keys[] = {{"Title", &doc.title},
                {"Author", &doc.author},
                {"Creator", &doc.creator},
                {"Producer", &doc.producer},
                {"Subject", &doc.subject}};
    for (auto& k : keys)
        if (b.FindKey(k.key, 0))
            *k.field = b.ReadValue(false);
}

// The root's /Count: -1 when the root has none; a value that is no whole number (a string, a
// reference to a missing object) is damage, not absence: CountUnreadable.
std::int32_t DeclaredCount(const std::string& node, SourceReader& reader,
                           std::optional<ReadFailure>& failure) {
    ParserBuffer root(node, &reader);
    if (!root.FindKey("Count", 0))
        return -1;
    std::string v = root.ReadValue(true);
    const std::size_t a = v.find_first_not_of(' ');
    v = a == std::string::npos ? std::string() : v.substr(a, v.find_last_not_of(' ') - a + 1);
    if (v.empty() ||
        !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        failure = ReadFailure::CountUnreadable;
        return -1;
    }
    // A count beyond the reader's range is damaged too.
    const std::int64_t n = ConvertWhole(v);
    if (n > 0x7FFFFFFF)
        Fail(ReadFailure::NumberOutOfRange);
    return static_cast<std::int32_t>(n);
}

// Reads the catalog the trailer names and walks its page tree, keeping the root's /Count. The
// count stands only when the walk is whole: every kid a page or a node, none met twice, the
// root's /Count (where it has one) the number of pages found, and at least one page.
// Otherwise the count is 0, so that the caller asks the page-count tool, the failure is kept
// as `treeFailure` and raised; the pages the walk found stay as `walkedPages`.
void ReadPages(SourceDocument& doc, SourceReader& reader, std::string& catalog) {
    std::optional<ReadFailure> failure;
    // The catalog, and no other object its offset may land on.
    const SourceObject root =
        doc.rootObject > 0 ? reader.ReadObject(doc.rootObject, false) : SourceObject();
    std::int32_t pages = 0;
    if (reader.Resolves(doc.rootObject, root)) {
        catalog = root.text;
        ParserBuffer b(catalog, &reader);
        pages = b.FindKey("Pages", 0) ? b.ReadRef() : 0;
        failure = pages > 0 ? reader.ReadPageTree(pages) : ReadFailure::RootNotPages;
    } else {
        failure = ReadFailure::NoCatalog;
    }
    doc.walkedPages = doc.pageCount;
    if (!failure) {
        doc.declaredPages = DeclaredCount(reader.GetObjectText(pages), reader, failure);
        if (!failure && doc.declaredPages >= 0 && doc.declaredPages != doc.walkedPages)
            failure = ReadFailure::CountDisagrees;
        else if (!failure && doc.walkedPages == 0)
            failure = ReadFailure::NoPages;
    }
    if (failure) {
        doc.treeFailure = failure;
        doc.pageCount = 0;
        doc.pages.clear();
        Fail(*failure);
    }
}

// The PDF/A mark: the metadata's pdfaid name space, else a GTS_PDFA1 output intent.
void ReadPdfaMark(SourceDocument& doc, SourceReader& reader, const std::string& catalog) {
    ParserBuffer b(catalog, &reader);
    std::int32_t metadata = 0;
    if (b.FindKey("Metadata", 0))
        metadata = b.ReadRef();
    if (metadata > 0) {
        const SourceObject m = reader.ReadObject(metadata, true);
        doc.pdfa = m.stream.find("xmlns:pdfaid=") != std::string::npos;
        return;
    }
    if (!b.FindKey("OutputIntents", 0))
        return;
    std::string t = b.ReadValue(true);
    if (t.find("<<") != std::string::npos) {
        doc.pdfa = t.find("/GTS_PDFA1") != std::string::npos;
        return;
    }
    std::string inner;
    for (char c : t)
        if (c != '[' && c != ']')
            inner.push_back(c);
    ParserBuffer ib(inner, &reader);
    const std::int32_t r = ib.ReadRef();
    if (r > 0)
        doc.pdfa = reader.GetObjectText(r).find("/GTS_PDFA1") != std::string::npos;
}

// Indexes the open file into `doc`: header version, newest cross-reference section,
// information strings, page tree, PDF/A mark. Each failing step goes to `onError` and is
// skipped; an encrypted file is left as soon as the cross-reference tells it.
//
// The page count is answered only when it is whole: a walk stopped by any error answers 0
// (the caller then asks the page-count tool), and so does a walk over a cross-reference that
// failed part way, unless the root's /Count was read and agrees with the walk.
void IndexSource(SourceDocument& doc, SourceFile& file, ReaderDiagnostics* diagnostics,
                 const std::function<void(const RuntimeError&)>& onError) {
    SourceReader reader(doc, file, diagnostics);
    std::int64_t lead = 0;
    Step(onError, [&] { ReadHeaderVersion(doc, file, lead); });
    std::int64_t startxref = 0;
    Step(onError, [&] { startxref = FindNewestXref(file, lead); });
    const auto forgetXref = [&] {
        doc.entries.clear();
        doc.rootObject = 0;
        doc.infoObject = 0;
    };
    const bool xrefWhole = Step(onError, forgetXref, [&] {
        doc.entries.clear();
        reader.ReadXref(startxref, doc.rootObject, doc.infoObject);
    });
    if (doc.encrypted)
        return;
    Step(onError, [&] { ReadInfoStrings(doc, reader); });
    std::string catalog;
    const bool walkWhole = Step(onError, [&] { ReadPages(doc, reader, catalog); });
    if (!walkWhole && doc.pageCount > 0)
        doc.walkedPages = doc.pageCount; // stopped part way: the pages found until then
    const bool proven = doc.declaredPages >= 0 && doc.declaredPages == doc.walkedPages;
    if (!walkWhole || (!xrefWhole && !proven)) {
        doc.walkFailed = true;
        doc.pageCount = 0;
        doc.pages.clear();
    }
    Step(onError, [&] { ReadPdfaMark(doc, reader, catalog); });
}

// Forwards the reader's diagnostics and tells whether there were any.
class WatchedDiagnostics final : public ReaderDiagnostics {
public:
    explicit WatchedDiagnostics(ReaderDiagnostics* next) : next_(next) {}
    void LogLine(const std::string& tag, const std::string& text,
                 const std::string& message) override {
        used = true;
        if (next_)
            next_->LogLine(tag, text, message);
    }
    void StatusText(int panel, const std::string& text) override {
        used = true;
        if (next_)
            next_->StatusText(panel, text);
    }
    bool used = false;

private:
    ReaderDiagnostics* next_;
};

} // namespace

std::string SourceKey(const std::string& path) {
    // The path exactly as given: on Linux "cust.pdf" and "CUST.pdf" are two files, and a
    // count or a page of one must never be answered from the other.
    return path;
}

bool ParseBox(const std::string& text, float box[4]) {
    std::string t;
    for (char c : text)
        if (c != '[' && c != ']')
            t.push_back(c);
    std::vector<std::string> parts;
    std::string cur;
    for (char c : t) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    if (parts.empty())
        return false;
    if (parts.size() < 4)
        throw RuntimeError(err::kSubscript, "Subscript out of range");
    for (int i = 0; i < 4; ++i) {
        const double v = ConvertNumber(parts[static_cast<std::size_t>(i)]);
        if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
            throw RuntimeError(err::kOverflow, "Overflow");
        box[i] = static_cast<float>(v);
    }
    return true;
}

namespace {

// Indexes `file`, open at `path`, as a new source at the end of the list and makes it the
// current one. An encrypted file is dropped from the list again: false.
bool AddSource(std::vector<SourceDocument>& sources, std::int32_t& current, const std::string& path,
               std::shared_ptr<SourceFile> file, ReaderDiagnostics* diagnostics,
               const std::function<void(const RuntimeError&)>& report) {
    sources.emplace_back();
    current = static_cast<std::int32_t>(sources.size());
    SourceDocument& doc = sources.back();
    // Every failing step is kept with the source as well: a page import from a source
    // that could not be read raises it.
    const std::function<void(const RuntimeError&)> onError = [&](const RuntimeError& e) {
        doc.errorNumber = e.number();
        doc.errorText = e.what();
        if (report)
            report(e);
    };
    doc.key = SourceKey(path);
    doc.path = path;
    doc.fileSize = file->Size();
    if (!RecallIndex(doc.key, *file, doc)) {
        WatchedDiagnostics watched(diagnostics);
        bool clean = true;
        IndexSource(doc, *file, &watched, [&](const RuntimeError& e) {
            clean = false;
            onError(e);
        });
        if (doc.encrypted) {
            sources.pop_back();
            current = 0;
            if (report)
                report(ReadError(ReadFailure::Encrypted));
            return false;
        }
        if (clean && !watched.used)
            RememberIndex(doc, *file);
    }
    KeepSourceFile(sources, doc, std::move(file));
    return true;
}

// What GetInfo answers of the source `found` (1-based) of the list, made the current one.
std::int32_t AnswerInfo(const std::vector<SourceDocument>& sources, std::int32_t& current,
                        std::int32_t found, DocumentInfo& info) {
    current = found;
    const SourceDocument& doc = sources[static_cast<std::size_t>(found - 1)];
    info.title = doc.title;
    info.author = doc.author;
    info.subject = doc.subject;
    info.encrypted = doc.encrypted ? -1 : 0;
    info.pdfa = doc.pdfa ? -1 : 0;
    info.version = static_cast<std::int16_t>(doc.version + 3);
    info.walkedPages = doc.walkedPages;
    info.declaredPages = doc.declaredPages;
    info.damagedTree = (doc.treeFailure || doc.walkFailed) && doc.walkedPages > 0;
    return doc.pageCount;
}

} // namespace

std::int32_t ReadDocumentInfo(std::vector<SourceDocument>& sources, std::int32_t& current,
                              const std::string& path, DocumentInfo& info,
                              ReaderDiagnostics* diagnostics,
                              const std::function<void(const RuntimeError&)>& report) {
    const std::string key = SourceKey(path);
    std::int32_t found = 0;
    if (current > 0 && static_cast<std::size_t>(current) <= sources.size() &&
        sources[static_cast<std::size_t>(current - 1)].key == key)
        found = current; // the source asked about last, as every page of a copy asks
    for (std::size_t i = 0; found == 0 && i < sources.size(); ++i)
        if (sources[i].key == key)
            found = static_cast<std::int32_t>(i + 1);
    // A source whose file is open for the document being written is answered from that file;
    // otherwise the path must name a file (a new one is looked at by opening it).
    const auto refuse = [&](const RuntimeError& e) {
        current = 0;
        if (report)
            report(e);
        return 0;
    };
    const bool open = found != 0 && sources[static_cast<std::size_t>(found - 1)].file;
    if (found != 0 && !open && !FileExists(path))
        return refuse(ReadError(ReadFailure::FileNotFound));

    if (found == 0) {
        auto file = std::make_shared<SourceFile>();
        if (!file->Open(path))
            return refuse(
                ReadError(FileExists(path) ? ReadFailure::FileAccess : ReadFailure::FileNotFound));
        if (!AddSource(sources, current, path, std::move(file), diagnostics, report))
            return 0;
        found = current;
    } else if (const SourceDocument& doc = sources[static_cast<std::size_t>(found - 1)];
               doc.pageCount == 0 && doc.errorNumber != 0 && report) {
        // A source indexed before without pages answers 0 again with the error that said why.
        report(RuntimeError(doc.errorNumber, doc.errorText));
    }
    return AnswerInfo(sources, current, found, info);
}

std::int32_t ReadOpenedDocumentInfo(std::vector<SourceDocument>& sources, std::int32_t& current,
                                    const std::string& path, std::shared_ptr<SourceFile> file,
                                    DocumentInfo& info, ReaderDiagnostics* diagnostics,
                                    const std::function<void(const RuntimeError&)>& report) {
    if (!AddSource(sources, current, path, std::move(file), diagnostics, report))
        return 0;
    return AnswerInfo(sources, current, current, info);
}

bool ReadPageGeometry(std::vector<SourceDocument>& sources, std::int32_t current,
                      const std::string& path, std::int32_t pageNumber, float scale, float& width,
                      float& height, std::int16_t& rotate, ReaderDiagnostics* diagnostics) {
    if (current <= 0 || static_cast<std::size_t>(current) > sources.size())
        return false;
    SourceDocument& doc = sources[static_cast<std::size_t>(current - 1)];
    if (doc.key != SourceKey(path) || doc.encrypted)
        return false;
    if (pageNumber < 1 || pageNumber > doc.pageCount)
        return false;
    const SourcePage& page = doc.pages[static_cast<std::size_t>(pageNumber - 1)];
    float w = 0, h = 0;
    std::int16_t rot = 0;
    if (page.objectNumber < 0) {
        w = page.width;
        h = page.height;
        rot = page.rotation;
    } else {
        SourceReader reader(doc, OpenSourceFile(sources, doc), diagnostics);
        const std::string text = reader.GetObjectText(page.objectNumber);
        float box[4] = {0, 0, 0, 0};
        if (ParseBox(GetInherited(text, "MediaBox", &reader), box)) {
            w = box[2] - box[0];
            h = box[3] - box[1];
        }
        const std::string r = GetInherited(text, "Rotate", &reader);
        if (!r.empty()) {
            const double v = std::nearbyint(ConvertNumber(r));
            if (v < -32768 || v > 32767)
                throw RuntimeError(err::kOverflow, "Overflow");
            rot = static_cast<std::int16_t>(v);
        }
    }
    if (scale == 0)
        throw RuntimeError(err::kDivisionByZero, "Division by zero");
    // Cut to one decimal. A size within a millionth below the next tenth counts as that tenth:
    // a page written at 21 cm reads back as 20.99999 and must not lose a millimetre at every
    // copy.
    const auto cut = [scale](float v) {
        const double tenths = static_cast<double>(v) / scale * 10.0;
        return static_cast<float>(std::floor(tenths + std::fabs(tenths) * 1e-6) / 10.0);
    };
    width = cut(w);
    height = cut(h);
    rotate = rot;
    return true;
}

} // namespace vorn::pdf
