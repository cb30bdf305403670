// Document object: the instance state, its reset, the output file's opening and the document
// settings.
#include "pdf/detail/engine.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>

#include "pdf/lexical.h"
#include "pdf/source_files.h"

namespace vorn::pdf {

namespace {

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

Engine::Engine() : Engine(EngineHooks{}) {}

Engine::Engine(EngineHooks hooks) : hooks_(std::move(hooks)) {
    // One generator per thread, seeded once: an instance made for one page count does not
    // pay for seeding its own.
    defaultRandom_ = []() {
        thread_local std::mt19937_64 gen(std::random_device{}());
        return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
    };
    Abort();
}

// An unfinished document is left as written (the writer releases its handle).
Engine::~Engine() = default;

LocalDateTime Engine::Now() const {
    if (hooks_.clock)
        return hooks_.clock();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

double Engine::NextRandom() {
    double r = hooks_.random ? hooks_.random() : defaultRandom_();
    if (!(r >= 0.0))
        r = 0.0;
    if (r >= 1.0)
        r = std::nextafter(1.0, 0.0);
    return r;
}

void Engine::Abort() {
    // An open output file is closed as it stands.
    writer_.Reset();
    // Every component returns to a new document's state; the error texts survive a reset,
    // only the number is cleared.
    geometry_.Reset();
    props_.Reset();
    pages_.Reset();
    content_.Reset();
    graphics_.Reset();
    fonts_.Reset();
    images_.Reset();
    sources_.Reset();
    navigation_.Reset();
    layers_.Reset();
    interactive_.Reset();
    frames_.Reset();
    drawing_.Reset();
    errors_.ClearNumber();

    // Document properties.
    LocalDateTime now = Now();
    props_.creationDate() = "D:" + std::to_string(now.year) + TwoDigits(now.month) +
                            TwoDigits(now.day) + TwoDigits(now.hour) + TwoDigits(now.minute) +
                            TwoDigits(now.second) + "+01'00'";
    props_.creator() = kCreator;
    // Unit and paper.
    SetScale(0);
    SetPaperSize(0);
    // File identifier source.
    props_.fileIdSource() = props_.creationDate();
    // Resource prefix.
    if (hooks_.fixedPrefix) {
        props_.resourcePrefix() = *hooks_.fixedPrefix;
    } else {
        auto n = static_cast<std::uint32_t>(lexical::RoundHalfEven(NextRandom() * 16777215.0));
        props_.resourcePrefix() = "A" + lexical::HexDigits(n) + "+";
    }
    // Outline entry 1: the title (what AddBookmark (Title, 0, 0) makes of it).
    OutlineEntry title;
    title.caption = props_.title();
    title.level = 1;
    title.page = 1;
    title.view = "/FitB";
    navigation_.outline().push_back(title);
}

std::string Engine::BeginDoc(const std::string& Filename) {
    const char* method = "BeginDoc";
    // The random number for a temporary name.
    auto n = static_cast<std::uint32_t>(lexical::RoundHalfEven(NextRandom() * 16777215.0));
    // The sources' files of an unfinished document are not carried into this one.
    CloseSourceFiles(sources_.documents());
    // A name of our own when none is given.
    std::string path = Filename;
    if (path.empty())
        path = "~" + lexical::LastChars("000000" + lexical::HexDigits(n), 6) + ".pdf";
    // Open for writing, replacing an existing file (one already open is closed first).
    if (!writer_.Create(path)) {
        std::int32_t num = OpenErrorNumber(errno);
        errors_.Record(method, path, num, ErrorText(num));
    }
    // The header, three lines; each failing write is recorded.
    static const char* const kHeader[] = {"%PDF-1.3", "%\xFF\xFF\xFF\xFF", "% LarkPDF Lib 2022.1"};
    for (const char* line : kHeader) {
        try {
            writer_.WriteLine(line);
        } catch (const RuntimeError& e) {
            errors_.Record(method, path, e);
        }
    }
    // Objects 1, 2 and 3 are reserved for EndDoc.
    writer_.ReserveFirstObjects(3);
    return path;
}

void Engine::SetScale(std::int32_t ScaleMode, float UserFactor) {
    geometry_.SetScale(ScaleMode, UserFactor);
}

void Engine::SetPaperSize(std::int32_t PaperSize, float UserWidth, float UserHeight) {
    geometry_.SetPaperSize(PaperSize, UserWidth, UserHeight);
}

void Engine::SetMargins(float Left, float Right, float Top, float Bottom, bool ClipPage) {
    geometry_.SetMargins(Left, Right, Top, Bottom, ClipPage);
}

void Engine::SetPageView(std::int32_t ViewMode) {
    if (pages_.open())
        props_.pageView() = ViewMode;
    else
        props_.defaultView() = ViewMode;
}

void Engine::SetDocProperty(const std::string& DocTitle, const std::string& DocSubject,
                            const std::string& DocAuthor, const std::string& DocCreator,
                            const std::string& DocProducer, const std::string& DocKeywords) {
    props_.title() = DocTitle;
    props_.subject() = DocSubject;
    props_.keywords() = DocKeywords;
    if (!navigation_.outline().empty())
        navigation_.outline()[0].caption = DocTitle;
    if (!DocAuthor.empty())
        props_.author() = DocAuthor;
    if (!DocCreator.empty())
        props_.creator() = DocCreator;
    if (!DocProducer.empty())
        props_.producer() = DocProducer;
}

void Engine::SetXY(float X, float Y) {
    graphics_.current().x = X * geometry_.scale();
    graphics_.current().y = Y * geometry_.scale();
}

} // namespace vorn::pdf
