// Document and page extras of vbPDF: position and page queries, number precision and table
// growth, reopening and swapping pages, page labels, page transitions and the viewer word.
#include <string>

#include "pdf/detail/engine.h"

namespace vorn::pdf {

namespace {

// Style texts of SetPageTransition, after "<< /Type /Trans /D " t " ".
constexpr const char* kTransitionStyles[] = {
    "",
    "/S /Split /Dm /H /M /I >> ",
    "/S /Split /Dm /V /M /I >> ",
    "/S /Split /Dm /H /M /O >> ",
    "/S /Split /Dm /V /M /O >> ",
    "/S /Wipe /Di 180 >> ",
    "/S /Wipe /Di 0 >> ",
    "/S /Wipe /Di 270 >> ",
    "/S /Wipe /Di 90 >> ",
    "/S /Box /M /I >> ",
    "/S /Box /M /O >> ",
    "/S /Blinds /Dm /H >> ",
    "/S /Blinds /Dm /V >> ",
    "/S /Dissolve >> ",
    "/S /Glitter /Di 0 >> ",
    "/S /Glitter /Di 270 >> ",
    "/S /Glitter /Di 315 >> ",
    "/S /R >> ",
};
constexpr std::int32_t kTransitionCount =
    static_cast<std::int32_t>(sizeof kTransitionStyles / sizeof kTransitionStyles[0]);

// Style texts of SetLabel, 1-based.
constexpr const char* kLabelStyles[] = {" /S /D", " /S /R", " /S /r", " /S /A", " /S /a"};

// Page modes that PDF/A-1 does not know (8 optional content, 16 attachments) and the unread
// bits 1024 and 2048 are dropped from the viewer word under PDF/A.
constexpr std::uint32_t kPdfaViewerMask = 0xFFFFF3E7u;

// The position after a swap of a and b.
std::int32_t Swapped(std::int32_t page, std::int32_t a, std::int32_t b) {
    if (page == a)
        return b;
    if (page == b)
        return a;
    return page;
}

} // namespace

float Engine::GetX() const { return graphics_.current().x / geometry_.scale(); }

float Engine::GetY() const { return graphics_.current().y / geometry_.scale(); }

float Engine::GetPageWidth(bool KeepMargins) const {
    const float margins = KeepMargins ? geometry_.marginLeft() + geometry_.marginRight() : 0.0f;
    return (geometry_.pageWidth() - margins) / geometry_.scale();
}

float Engine::GetPageHeight(bool KeepMargins) const {
    const float margins = KeepMargins ? geometry_.marginTop() + geometry_.marginBottom() : 0.0f;
    return (geometry_.pageHeight() - margins) / geometry_.scale();
}

void Engine::SetPrecision(std::int32_t w) {
    if (w >= 0 && w <= 6)
        writer_.SetPrecision(w);
}

void Engine::SetMemoryUsage(std::int32_t value) {
    // The tables are vectors that grow by themselves; the factor is kept as the document's
    // setting.
    if (value >= 1 && value <= 10)
        props_.growthFactor() = value;
}

void Engine::BeginOnPage(std::int32_t& PageNumber) {
    // A position outside the page order has no page to reopen: nothing changes.
    if (PageNumber < 1 || PageNumber > pages_.count()) {
        errors_.Record("BeginOnPage", "", err::kSubscript, ErrorText(err::kSubscript));
        throw RuntimeError(err::kSubscript);
    }
    // An open page is ended first.
    if (pages_.open())
        EndPage();
    // The page is open again, its added content empty.
    pages_.current() = PageNumber;
    ResetBuffer(content_.page());
    pages_.open() = true;
    pages_.reopened() = true;
    // Fill, line and text colour become black; fill and line are written at once.
    GraphicsState& g = graphics_.current();
    for (ColorSpec* color : {&g.fill, &g.line, &g.text})
        *color = "Black";
    for (std::string* secondary : {&g.fillSecondary, &g.lineSecondary, &g.textSecondary})
        secondary->clear();
    ParseColor(g.fill, g.fillSecondary);
    EmitFillColor(g.fill, g.fillSecondary);
    ParseColor(g.line, g.lineSecondary);
    EmitStrokeColor(g.line, g.lineSecondary);
    ParseColor(g.text, g.textSecondary);
    g.textDisabled = false;
    // Text settings and position start afresh.
    g.charSpacing = 0;
    g.wordSpacing = 0;
    g.horizontalScaling = 100;
    g.x = 0;
    g.y = 0;
    g.lineSpacing = 1;
    pages_.annotations().clear();
}

void Engine::EndOnPage() {
    if (!pages_.open())
        return;
    pages_.open() = false;
    pages_.reopened() = false;
    // The page record of the position, looked up before anything is written.
    const std::size_t pos = static_cast<std::size_t>(pages_.current() - 1);
    if (pages_.current() < 1 || pos >= pages_.order().size())
        throw RuntimeError(err::kSubscript);
    const std::int32_t index = pages_.order()[pos];
    if (index < 1 || static_cast<std::size_t>(index) > pages_.records().size())
        throw RuntimeError(err::kSubscript);
    // The added content, run after the page's first stream and under its transform.
    const std::int32_t n = writer_.StartObject(0);
    writer_.WriteLine("<<");
    writer_.WriteStream(GetBufferText(content_.page()), 0, "", 0, kStreamText);
    writer_.WriteEndObj();
    // The page record gains the added content and annotations.
    PageRecord& rec = pages_.records()[static_cast<std::size_t>(index - 1)];
    rec.annotations += pages_.annotations();
    if (pages_.annotations().find("##") != std::string::npos)
        rec.placeholder = true;
    rec.extraContents += std::to_string(n) + " 0 R ";
    pages_.annotations().clear();
}

void Engine::SwapPages(std::int32_t FirstPage, std::int32_t SecondPage) {
    // Two distinct pages of the document, or nothing.
    if (FirstPage < 1 || SecondPage < 1 || FirstPage > pages_.count() ||
        SecondPage > pages_.count() || FirstPage == SecondPage)
        return;
    // An open page has no entry yet (or, reopened, is closed at its position): its
    // position follows the swap, so that closing it fills the entry where it now stands.
    std::swap(pages_.order()[static_cast<std::size_t>(FirstPage - 1)],
              pages_.order()[static_cast<std::size_t>(SecondPage - 1)]);
    if (pages_.open())
        pages_.current() = Swapped(pages_.current(), FirstPage, SecondPage);
    // Destinations and outline entries follow their pages.
    for (DestinationRecord& d : navigation_.destinations())
        d.page = Swapped(d.page, FirstPage, SecondPage);
    if (navigation_.outline().size() >= 2)
        for (OutlineEntry& e : navigation_.outline())
            e.page = Swapped(e.page, FirstPage, SecondPage);
}

void Engine::SetLabel(std::int32_t PageLabel, const std::string& LabelPrefix,
                      std::int32_t FirstValue) {
    // Label styles 1 to 5 only.
    if (PageLabel < 1 || PageLabel > 5)
        return;
    PageLabelRange range;
    range.style = kLabelStyles[PageLabel - 1];
    // The prefix is formatted with the catalog (FormatPageLabels).
    range.prefix = LabelPrefix;
    range.firstValue = FirstValue;
    // The range starts at the open page, or at the next one.
    range.index = pages_.open() ? pages_.current() - 1 : pages_.current();
    pages_.labelRanges().push_back(std::move(range));
}

std::string Engine::FormatPageLabels() {
    std::string text;
    for (const PageLabelRange& r : pages_.labelRanges()) {
        std::string keys = r.style;
        if (!r.prefix.empty())
            keys += " /P " + writer_.FormatString(r.prefix);
        if (r.firstValue != -1)
            keys += " /St " + std::to_string(r.firstValue);
        text += std::to_string(r.index) + " << " + keys + " >> ";
    }
    return text;
}

void Engine::SetPageTransition(std::int32_t Transition, float ShowTime, float TransTime) {
    // A style outside the table gets the dictionary without a style (a plain replace),
    // balanced, and the error is recorded.
    std::string text;
    if (Transition < 0 || Transition >= kTransitionCount) {
        errors_.Record("SetPageTransition", "", err::kInvalidCall, ErrorText(err::kInvalidCall));
        text = "<< /Type /Trans /D " + writer_.FormatNumber(TransTime) + " >> ";
    } else if (Transition != 0) {
        text = "<< /Type /Trans /D " + writer_.FormatNumber(TransTime) + " " +
               kTransitionStyles[Transition];
    }
    // The transition of the open page, or of the next one.
    if (pages_.open()) {
        pages_.transition() = text;
        pages_.duration() = ShowTime;
    } else {
        pages_.defaultTransition() = text;
        pages_.defaultDuration() = ShowTime;
    }
}

void Engine::SetViewerPreferences(std::int32_t Mode) {
    auto word = static_cast<std::uint32_t>(Mode);
    if (writer_.pdfa())
        word &= kPdfaViewerMask;
    props_.viewerPreferences() = word;
}

} // namespace vorn::pdf
