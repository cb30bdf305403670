// Document and page extras of vbPDF: position and page queries, number precision and table
// growth, reopening and swapping pages, page labels, page transitions and the viewer word.
#include <string>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/document_output.h"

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

} // namespace

float vbPDF::GetX() const {
    const Document& impl = *document_;
    return impl.graphics().current().x / impl.geometry().scale();
}

float vbPDF::GetY() const {
    const Document& impl = *document_;
    return impl.graphics().current().y / impl.geometry().scale();
}

float vbPDF::GetPageWidth(bool KeepMargins) const {
    const Document& impl = *document_;
    const float margins =
        KeepMargins ? impl.geometry().marginLeft() + impl.geometry().marginRight() : 0.0f;
    return (impl.geometry().pageWidth() - margins) / impl.geometry().scale();
}

float vbPDF::GetPageHeight(bool KeepMargins) const {
    const Document& impl = *document_;
    const float margins =
        KeepMargins ? impl.geometry().marginTop() + impl.geometry().marginBottom() : 0.0f;
    return (impl.geometry().pageHeight() - margins) / impl.geometry().scale();
}

void vbPDF::SetPrecision(std::int32_t w) {
    Document& impl = *document_;
    if (w >= 0 && w <= 6)
        impl.writer().SetPrecision(w);
}

void vbPDF::SetMemoryUsage(std::int32_t value) {
    Document& impl = *document_;
    // The tables are vectors that grow by themselves; the factor is kept as the document's
    // setting.
    if (value >= 1 && value <= 10)
        impl.props().SetGrowthFactor(value);
}

void vbPDF::BeginOnPage(std::int32_t& PageNumber) {
    Document& impl = *document_;
    // A position outside the page order has no page to reopen: nothing changes.
    if (PageNumber < 1 || PageNumber > impl.pages().count()) {
        impl.errors().Record("BeginOnPage", "", err::kSubscript, ErrorText(err::kSubscript));
        throw RuntimeError(err::kSubscript);
    }
    // An open page is ended first.
    if (impl.pages().open())
        EndPage();
    // The page is open again, its added content empty.
    impl.pages().Reopen(PageNumber);
    impl.content().ClearPage();
    // Fill, line and text colour become black; fill and line are written at once.
    GraphicsState& g = impl.graphics().current();
    for (ColorSpec* color : {&g.fill, &g.line, &g.text})
        *color = "Black";
    for (std::string* secondary : {&g.fillSecondary, &g.lineSecondary, &g.textSecondary})
        secondary->clear();
    ParseColor(impl, g.fill, g.fillSecondary);
    EmitFillColor(impl, g.fill, g.fillSecondary);
    ParseColor(impl, g.line, g.lineSecondary);
    EmitStrokeColor(impl, g.line, g.lineSecondary);
    ParseColor(impl, g.text, g.textSecondary);
    g.textDisabled = false;
    // Text settings and position start afresh.
    g.charSpacing = 0;
    g.wordSpacing = 0;
    g.horizontalScaling = 100;
    g.x = 0;
    g.y = 0;
    g.lineSpacing = 1;
}

void vbPDF::EndOnPage() {
    Document& impl = *document_;
    if (!impl.pages().open())
        return;
    // The page record of the position, looked up before anything is written.
    const std::int32_t index = impl.pages().CloseReopened();
    if (index == 0)
        throw RuntimeError(err::kSubscript);
    // The added content, run after the page's first stream and under its transform.
    const std::int32_t n = impl.writer().StartObject(0);
    impl.writer().WriteLine("<<");
    impl.writer().WriteStream(impl.content().pageText(), 0, "", 0, kStreamText);
    impl.writer().WriteEndObj();
    // The page record gains the added content and annotations.
    impl.pages().AddToRecord(index, n);
}

void vbPDF::SwapPages(std::int32_t FirstPage, std::int32_t SecondPage) {
    Document& impl = *document_;
    // Two distinct pages of the document, or nothing.
    if (!impl.pages().Swap(FirstPage, SecondPage))
        return;
    // Destinations and outline entries follow their pages.
    impl.navigation().SwapPages(FirstPage, SecondPage);
}

void vbPDF::SetLabel(std::int32_t PageLabel, const std::string& LabelPrefix,
                     std::int32_t FirstValue) {
    Document& impl = *document_;
    // Label styles 1 to 5 only.
    if (PageLabel < 1 || PageLabel > 5)
        return;
    PageLabelRange range;
    range.style = kLabelStyles[PageLabel - 1];
    // The prefix is formatted with the catalog (FormatPageLabels).
    range.prefix = LabelPrefix;
    range.firstValue = FirstValue;
    // The range starts at the open page, or at the next one.
    impl.pages().AddLabelRange(std::move(range));
}

std::string FormatPageLabels(Document& doc) {
    std::string text;
    for (const PageLabelRange& r : doc.pages().labelRanges()) {
        std::string keys = r.style;
        if (!r.prefix.empty())
            keys += " /P " + doc.writer().FormatString(r.prefix);
        if (r.firstValue != -1)
            keys += " /St " + std::to_string(r.firstValue);
        text += std::to_string(r.index) + " << " + keys + " >> ";
    }
    return text;
}

void vbPDF::SetPageTransition(std::int32_t Transition, float ShowTime, float TransTime) {
    Document& impl = *document_;
    // A style outside the table gets the dictionary without a style (a plain replace),
    // balanced, and the error is recorded.
    std::string text;
    if (Transition < 0 || Transition >= kTransitionCount) {
        impl.errors().Record("SetPageTransition", "", err::kInvalidCall,
                             ErrorText(err::kInvalidCall));
        text = "<< /Type /Trans /D " + impl.writer().FormatNumber(TransTime) + " >> ";
    } else if (Transition != 0) {
        text = "<< /Type /Trans /D " + impl.writer().FormatNumber(TransTime) + " " +
               kTransitionStyles[Transition];
    }
    // The transition of the open page, or of the next one.
    impl.pages().SetTransition(text, ShowTime);
}

void vbPDF::SetViewerPreferences(std::int32_t Mode) {
    Document& impl = *document_;
    auto word = static_cast<std::uint32_t>(Mode);
    if (impl.writer().pdfa())
        word &= kPdfaViewerMask;
    impl.props().SetViewerPreferences(word);
}

} // namespace vorn::pdf
