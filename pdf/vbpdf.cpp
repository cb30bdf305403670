// Document object: the instance state, its reset, the output file's opening and the document
// settings.
#include "pdf/detail/document.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>

#include "pdf/lexical.h"

namespace vorn::pdf {

namespace {

LocalDateTime Now(const Document& doc);
double NextRandom(Document& doc);

// The fixed Creator text: the tool the engine is built with.
constexpr const char* kCreator = "GNU C++ 12";

std::int32_t OpenErrorNumber(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return err::kPathNotFound;
    case ENOSPC:
        return err::kDiskFull;
    case ENAMETOOLONG:
        return err::kBadFileNumber;
    default:
        return err::kPathFileAccess;
    }
}

std::string TwoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

Document::Document(vbPDF& owner, EngineHooks hooks) : owner_(owner), hooks_(std::move(hooks)) {}

// An unfinished document is left as written (the writer releases its handle).
Document::~Document() = default;

namespace {

LocalDateTime Now(const Document& doc) {
    if (doc.hooks().clock)
        return doc.hooks().clock();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

// Without a random hook: one generator per thread, seeded once, so an instance made for one
// page count does not pay for seeding its own.
double DefaultRandom() {
    thread_local std::mt19937_64 gen(std::random_device{}());
    return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
}

double NextRandom(Document& doc) {
    double r = doc.hooks().random ? doc.hooks().random() : DefaultRandom();
    if (!(r >= 0.0))
        r = 0.0;
    if (r >= 1.0)
        r = std::nextafter(1.0, 0.0);
    return r;
}

} // namespace

void vbPDF::Abort() {
    Document& impl = *document_;
    // An open output file is closed as it stands.
    impl.writer().Reset();
    // Every component returns to a new document's state; the error texts survive a reset,
    // only the number is cleared.
    impl.geometry().Reset();
    impl.props().Reset();
    impl.pages().Reset();
    impl.content().Reset();
    impl.graphics().Reset();
    impl.fonts().Reset();
    impl.images().Reset();
    impl.sources().Reset();
    impl.navigation().Reset();
    impl.layers().Reset();
    impl.interactive().Reset();
    impl.frames().Reset();
    impl.drawing().Reset();
    impl.errors().ClearNumber();

    // Document properties.
    LocalDateTime now = Now(impl);
    const std::string creationDate = "D:" + std::to_string(now.year) + TwoDigits(now.month) +
                                     TwoDigits(now.day) + TwoDigits(now.hour) +
                                     TwoDigits(now.minute) + TwoDigits(now.second) + "+01'00'";
    impl.props().Begin(creationDate, kCreator);
    // Unit and paper.
    SetScale(0);
    SetPaperSize(0);
    // Resource prefix.
    if (impl.hooks().fixedPrefix) {
        impl.props().SetResourcePrefix(*impl.hooks().fixedPrefix);
    } else {
        auto n = static_cast<std::uint32_t>(lexical::RoundHalfEven(NextRandom(impl) * 16777215.0));
        impl.props().SetResourcePrefix("A" + lexical::HexDigits(n) + "+");
    }
    // Outline entry 1: the title (what AddBookmark (Title, 0, 0) makes of it).
    OutlineEntry title;
    title.caption = impl.props().title();
    title.level = 1;
    title.page = 1;
    title.view = "/FitB";
    impl.navigation().AddOutlineEntry(title);
}

std::string vbPDF::BeginDoc(const std::string& Filename) {
    Document& impl = *document_;
    const char* method = "BeginDoc";
    // The random number for a temporary name.
    auto n = static_cast<std::uint32_t>(lexical::RoundHalfEven(NextRandom(impl) * 16777215.0));
    // The sources' files of an unfinished document are not carried into this one.
    impl.sources().CloseFiles();
    // A name of our own when none is given.
    std::string path = Filename;
    if (path.empty())
        path = "~" + lexical::LastChars("000000" + lexical::HexDigits(n), 6) + ".pdf";
    // Open for writing, replacing an existing file (one already open is closed first).
    if (!impl.writer().Create(path)) {
        std::int32_t num = OpenErrorNumber(errno);
        impl.errors().Record(method, path, num, ErrorText(num));
    }
    // The header, three lines; each failing write is recorded.
    static const char* const kHeader[] = {"%PDF-1.3", "%\xFF\xFF\xFF\xFF", "% LarkPDF Lib 2022.1"};
    for (const char* line : kHeader) {
        try {
            impl.writer().WriteLine(line);
        } catch (const RuntimeError& e) {
            impl.errors().Record(method, path, e);
        }
    }
    // Objects 1, 2 and 3 are reserved for EndDoc.
    impl.writer().ReserveFirstObjects(3);
    return path;
}

void vbPDF::SetScale(std::int32_t ScaleMode, float UserFactor) {
    Document& impl = *document_;
    impl.geometry().SetScale(ScaleMode, UserFactor);
}

void vbPDF::SetPaperSize(std::int32_t PaperSize, float UserWidth, float UserHeight) {
    Document& impl = *document_;
    impl.geometry().SetPaperSize(PaperSize, UserWidth, UserHeight);
}

void vbPDF::SetMargins(float Left, float Right, float Top, float Bottom, bool ClipPage) {
    Document& impl = *document_;
    impl.geometry().SetMargins(Left, Right, Top, Bottom, ClipPage);
}

void vbPDF::SetPageView(std::int32_t ViewMode) {
    Document& impl = *document_;
    impl.props().SetView(impl.pages().open(), ViewMode);
}

void vbPDF::SetDocProperty(const std::string& DocTitle, const std::string& DocSubject,
                           const std::string& DocAuthor, const std::string& DocCreator,
                           const std::string& DocProducer, const std::string& DocKeywords) {
    Document& impl = *document_;
    impl.props().SetInformation(DocTitle, DocSubject, DocAuthor, DocCreator, DocProducer,
                                DocKeywords);
    impl.navigation().SetTitle(DocTitle);
}

void vbPDF::SetXY(float X, float Y) {
    Document& impl = *document_;
    impl.graphics().current().x = X * impl.geometry().scale();
    impl.graphics().current().y = Y * impl.geometry().scale();
}

} // namespace vorn::pdf
