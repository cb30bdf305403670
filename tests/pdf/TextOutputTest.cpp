// Standard fonts, text output and measurement: the operators written, the font objects, and
// what independent readers (pdftotext, pdffonts, qpdf) make of the files.
#include <gtest/gtest.h>

#include <regex>

#include "pdf/codepages.h"
#include "pdf/detail/text_output.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"
#include "pdf_test_tools.h"

using vorn::pdf::test_access::Content;
using vorn::pdf::test_access::Fonts;
using vorn::pdf::test_access::Graphics;
using vorn::pdf::test_access::Internals;

using namespace vorn::pdf;
using namespace vorn::pdf::test;

namespace {

const char* const kPrefix = "ATEST+";

EngineHooks FixedHooks() {
    EngineHooks h;
    h.fixedPrefix = kPrefix;
    h.clock = [] { return LocalDateTime{2024, 3, 1, 10, 0, 0}; };
    return h;
}

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The operator lines written to the open page since `from`.
std::vector<std::string> Lines(const vbPDF& pdf, std::size_t from = 0) {
    const std::string& text = Content(pdf).pageText();
    std::vector<std::string> lines;
    std::size_t i = from;
    while (i < text.size()) {
        if (text[i] != '\r') {
            ++i;
            continue;
        }
        const std::size_t end = text.find('\r', i + 1);
        lines.push_back(text.substr(i + 1, end == std::string::npos ? end : end - i - 1));
        i = end == std::string::npos ? text.size() : end;
    }
    return lines;
}

struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// The words of `pdftotext -bbox` (UTF-8).
std::vector<Word> BoundingBoxes(const std::filesystem::path& pdf) {
    int status = 0;
    const std::string html = RunTool("pdftotext -bbox " + Quote(pdf.string()) + " -", &status);
    EXPECT_EQ(status, 0);
    std::vector<Word> words;
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4]), (*it)[5]});
    return words;
}

// Extent of the words whose baseline box lies around y (points from the top).
std::pair<double, double> LineExtent(const std::vector<Word>& words, double baseline) {
    double lo = 1e9, hi = -1e9;
    for (const auto& w : words) {
        if (w.yMin < baseline && w.yMax > baseline - 2) {
            lo = std::min(lo, w.xMin);
            hi = std::max(hi, w.xMax);
        }
    }
    return {lo, hi};
}

void Check(const std::filesystem::path& pdf) {
    int status = 0;
    const std::string out = RunTool("qpdf --check " + Quote(pdf.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
}

class TextOutput : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"pdftotext", "pdffonts", "qpdf"})
            ASSERT_TRUE(HaveTool(tool)) << tool << " is needed by these tests";
    }
    TempDir dir{"text"};
};

} // namespace

TEST_F(TextOutput, AlignedTextsLandWhereAsked) {
    const auto file = dir / "aligned.pdf";
    vbPDF pdf(FixedHooks());
    pdf.SetScale(2);
    pdf.BeginDoc(file.string());
    pdf.BeginPage();
    pdf.SetFont("Arial", 10);
    pdf.DrawText(200, 60, "Via Roma 1", 2);
    // The position moves by the measured width whatever the alignment.
    EXPECT_NEAR(Graphics(pdf).current().x, (200 + pdf.GetTextWidth("Via Roma 1")) * 2.8346455f,
                0.01);
    pdf.DrawText(105, 80, "Centrato sulla pagina", 4);
    pdf.DrawText(10, 100, "Allineato a sinistra", 1);
    pdf.SetFont("Times New Roman", 12, 1);
    pdf.DrawText(150, 120, "Grassetto a destra", 2);
    pdf.SetFont("Courier", 9);
    pdf.DrawText(60, 140, "Courier centrato", 4);
    pdf.EndPage();
    pdf.EndDoc();
    ASSERT_EQ(pdf.ErrNumber(), 0);
    Check(file);

    const auto words = BoundingBoxes(file);
    const double mm = 2.8346455;
    const struct {
        double baseline;
        int align;
        double x;
    } lines[] = {{60, 2, 200}, {80, 4, 105}, {100, 1, 10}, {120, 2, 150}, {140, 4, 60}};
    for (const auto& l : lines) {
        const auto [lo, hi] = LineExtent(words, l.baseline * mm);
        SCOPED_TRACE(l.baseline);
        if (l.align == 2)
            EXPECT_NEAR(hi, l.x * mm, 0.3);
        else if (l.align == 4)
            EXPECT_NEAR((lo + hi) / 2, l.x * mm, 0.3);
        else
            EXPECT_NEAR(lo, l.x * mm, 0.3);
    }
    // A worked case: a right-aligned 10-point text at 200 mm ends at 566.93 pt.
    EXPECT_NEAR(LineExtent(words, 60 * mm).second, 566.93, 0.3);
}

TEST_F(TextOutput, OperatorsOfOneText) {
    const auto file = dir / "ops.pdf";
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc(file.string());
    pdf.BeginPage();
    pdf.SetFont("Arial", 10);
    const std::size_t from = Content(pdf).pageText().size();
    pdf.DrawText(10, 20, "AB", 1);
    EXPECT_EQ(Lines(pdf, from),
              (std::vector<std::string>{"0 0 0 rg", "BT", "/ATEST+Arial 10 Tf ",
                                        "1 0 0 -1 10 20 Tm", "(AB) Tj", "ET", "1 1 1 rg"}));
    EXPECT_FLOAT_EQ(pdf.GetTextWidth("AB"), 13.34f);
    EXPECT_FLOAT_EQ(Graphics(pdf).current().x, 10 + 13.34f);
    EXPECT_FLOAT_EQ(Graphics(pdf).current().y, 20);
    EXPECT_FLOAT_EQ(pdf.GetTextHeight(), 12.21f);
    EXPECT_FLOAT_EQ(pdf.GetTextWidth(""), 0);

    // Parentheses and backslashes are escaped in the operator, measured as they are.
    const std::size_t mark = Content(pdf).pageText().size();
    pdf.DrawText(0, 0, "a(b)\\c", 1);
    EXPECT_EQ(Lines(pdf, mark)[4], "(a\\(b\\)\\\\c) Tj");
    EXPECT_FLOAT_EQ(pdf.GetTextWidth("a(b)\\c"),
                    (556 + 333 + 556 + 333 + 278 + 500) * 10 / 1000.0f);
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);
}

TEST_F(TextOutput, Measurement) {
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc((dir / "measure.pdf").string());
    // 'a b' in Courier at 10: 3 x 6 points, plus spacing, times the scaling, over the scale.
    pdf.SetFont("Courier", 10);
    EXPECT_FLOAT_EQ(pdf.GetTextWidth("a b"), 18);
    Graphics(pdf).current().wordSpacing = 2;
    Graphics(pdf).current().charSpacing = 0.5f;
    Graphics(pdf).current().horizontalScaling = 80;
    EXPECT_FLOAT_EQ(pdf.GetTextWidth("a b"), (18 + 2 + 3 * 0.5f) * 0.8f);
    pdf.SetScale(2);
    EXPECT_FLOAT_EQ(pdf.GetTextWidth("a b"), (18 + 2 + 3 * 0.5f) * 0.8f / 2.8346455f);
    EXPECT_FLOAT_EQ(pdf.GetTextHeight(), 10 * 1133 / 1000.0f / 2.8346455f);
    EXPECT_FLOAT_EQ(MeasureText(Internals(pdf), "a b", 0, 10), 0);
    // Ten spaces at 10 points: 27.8 in the Western Arial table, 27.7 in the Cyrillic one.
    vbPDF other(FixedHooks());
    other.BeginDoc((dir / "measure2.pdf").string());
    other.SetFont("Arial", 10);
    EXPECT_FLOAT_EQ(other.GetTextWidth(std::string(10, ' ')), 27.8f);
    other.SetFont("Arial", 10, 0, 204);
    EXPECT_FLOAT_EQ(other.GetTextWidth(std::string(10, ' ')), 27.7f);
}

TEST_F(TextOutput, NoFontSelected) {
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc((dir / "nofont.pdf").string());
    pdf.BeginPage();
    EXPECT_EQ(pdf.GetTextWidth("abc"), 0);
    EXPECT_EQ(pdf.GetTextHeight(), 0);
    const std::string before = Content(pdf).pageText();
    try {
        pdf.DrawText(10, 10, "abc", 1);
        ADD_FAILURE() << "DrawText without a font must raise";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(Content(pdf).pageText(), before);
}

// A SetFont whose font object cannot be written (no file open) keeps no font record, so no
// later text can name a font that does not exist; once the file is open the font is made.
TEST_F(TextOutput, FailedSetFontKeepsNoRecord) {
    vbPDF pdf(FixedHooks());
    EXPECT_THROW(pdf.SetFont("Arial", 10), RuntimeError);
    EXPECT_TRUE(Fonts(pdf).records().empty());
    EXPECT_EQ(Fonts(pdf).resources(), "");
    EXPECT_EQ(Graphics(pdf).current().fontIndex, 0);
    const auto file = dir / "font-after.pdf";
    pdf.BeginDoc(file.string());
    pdf.BeginPage();
    pdf.SetFont("Arial", 10);
    ASSERT_EQ(Fonts(pdf).records().size(), 1u);
    EXPECT_EQ(Graphics(pdf).current().fontIndex, 1);
    pdf.DrawText(10, 10, "abc", 1);
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);
}

TEST_F(TextOutput, PlaceTextModes) {
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc((dir / "modes.pdf").string());
    pdf.BeginPage();
    pdf.SetFont("Courier", 10);
    const auto place = [&](std::string text, float box, std::int32_t flags) {
        const std::size_t from = Content(pdf).pageText().size();
        PlaceText(Internals(pdf), 10, 20, box, text, 0, flags, false);
        return std::make_pair(text, Lines(pdf, from));
    };
    // Justify: double blanks collapse, one trailing blank goes, the blank is widened.
    // Glyphs 2 x 6, blank 6, box 30: extra = 30 - 12 - 6 = 12 points on one blank.
    auto [text, lines] = place("a  b ", 30, 64);
    EXPECT_EQ(text, "a b");
    EXPECT_EQ(lines[4], "12 Tw (a b) Tj 0 Tw");
    EXPECT_FLOAT_EQ(Graphics(pdf).current().x, 10 + 30);
    std::tie(text, lines) = place("ab", 30, 64); // no blanks: left, no Tw
    EXPECT_EQ(lines[4], "(ab) Tj");
    // Right and centre in a box.
    std::tie(text, lines) = place("ab", 30, 2);
    EXPECT_EQ(lines[3], "1 0 0 -1 28 20 Tm");
    std::tie(text, lines) = place("ab", 30, 4);
    EXPECT_EQ(lines[3], "1 0 0 -1 19 20 Tm");
    std::tie(text, lines) = place("ab", 30, 3); // any other value: left
    EXPECT_EQ(lines[3], "1 0 0 -1 10 20 Tm");
    // Shrink to fit: a narrower text is left alone, a wider one compressed.
    Graphics(pdf).current().horizontalScaling = 90;
    std::tie(text, lines) = place("ab", 30, 128);
    EXPECT_EQ(lines[4], "(ab) Tj");
    std::tie(text, lines) = place("abcdef", 30, 128);
    EXPECT_EQ(lines[4], "83.333 Tz (abcdef) Tj 90 Tz");
    // Fit: a narrower text is stretched too.
    std::tie(text, lines) = place("ab", 30, 256);
    EXPECT_EQ(lines[4], "250 Tz (ab) Tj  90 Tz");
    // The scaling of the state is the one before the call.
    EXPECT_FLOAT_EQ(Graphics(pdf).current().horizontalScaling, 90);
    EXPECT_FLOAT_EQ(pdf.GetTextWidth("ab"), 12 * 0.9f);
    std::tie(text, lines) = place("", 30, 256); // nothing to stretch
    EXPECT_EQ(lines[4], "() Tj");
    // A new line starts at the left margin one line height lower.
    Graphics(pdf).current().horizontalScaling = 100;
    std::string t = "x";
    PlaceText(Internals(pdf), 10, 20, 0, t, 0, 1, true);
    EXPECT_FLOAT_EQ(Graphics(pdf).current().x, 0);
    EXPECT_FLOAT_EQ(Graphics(pdf).current().y, 20 + 11.33f);
}

TEST_F(TextOutput, DecorationLines) {
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc((dir / "deco.pdf").string());
    pdf.BeginPage();
    pdf.SetFont("Arial", 12, 4 | 16);
    const std::size_t from = Content(pdf).pageText().size();
    pdf.DrawText(10, 20, "ii", 1);
    const auto lines = Lines(pdf, from);
    // Underline 1.5 points below the baseline, strike-through above it, line width 0.75.
    const std::vector<std::string> tail(lines.begin() + 6, lines.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"q", "0.75 w ", "1 0 0 1 10 20 cm", "0 1.5 m 5.328 1.5 l S",
                                        "0 -3.6 m 5.328 -3.6 l S", "Q", "1 1 1 rg"}));
}

TEST_F(TextOutput, FontRecordsAndObjects) {
    const auto file = dir / "fonts.pdf";
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc(file.string());
    const auto& fonts = Fonts(pdf).records();
    const auto select = [&](const char* family, std::int32_t style, std::int32_t charset) {
        pdf.SetFont(family, 0, style, charset);
        return Graphics(pdf).current().fontIndex;
    };
    // Size 0 on a fresh document gives 10, and later keeps the size.
    EXPECT_EQ(select("Arial", 0, 0), 1);
    EXPECT_FLOAT_EQ(Graphics(pdf).current().fontSize, 10);
    pdf.SetFont("Arial", 14);
    pdf.SetFont("Arial");
    EXPECT_FLOAT_EQ(Graphics(pdf).current().fontSize, 14);
    // One record per font name and charset.
    EXPECT_EQ(select("Helvetica", 0, 0), 1);
    EXPECT_EQ(select("helvetica", 4, 0), 1); // underline alone: the regular record
    EXPECT_EQ(select("Arial", 1, 0), 2);
    EXPECT_EQ(select("Arial", 5, 0), 2);
    EXPECT_EQ(select("Times New Roman", 3, 238), 3);
    EXPECT_EQ(select("TIMES", 3, 238), 3);
    EXPECT_EQ(select("Arial", 0, 238), 4);
    for (const std::int32_t charset : {161, 162, 186, 204, 238}) {
        const auto first = select("Courier New", 2, charset);
        EXPECT_EQ(select("COURIERPS", 2, charset), first);
    }
    const std::size_t beforeOthers = fonts.size();
    EXPECT_EQ(select("Verdana", 1, 0), int(beforeOthers + 1));
    EXPECT_EQ(select("Verdana", 0, 0), int(beforeOthers + 1)); // style does not enter the name
    const auto sym = select("Symbol", 1, 0);
    const auto sym238 = select("Symbol", 0, 238);
    const auto zapf = select("Zapf Dingbats", 3, 204);
    EXPECT_NE(sym, sym238);

    struct Expect {
        std::int32_t index;
        const char* key;
        const char* name;
        const char* baseFont;
        bool differences;
    };
    const Expect expect[] = {
        {1, "ARIAL", "Arial", "Arial", false},
        {2, "ARIAL,BOLD", "Arial,Bold", "Arial,Bold", false},
        {3, "TIMESNEWROMAN,BOLDITALIC-238", "TimesNewRoman,BoldItalic-238",
         "TimesNewRoman,BoldItalic", true},
        {4, "ARIAL-238", "Arial-238", "Arial", true},
        {int(beforeOthers + 1), "VERDANA", "Verdana", "Arial,Bold", false},
        {sym, "SYMBOL", "Symbol", "Symbol", false},
        {sym238, "SYMBOL", "Symbol-238", "Symbol", false},
        {zapf, "ZAPFDINGBATS", "ZapfDingbats", "ZapfDingbats", false},
    };
    for (const auto& e : expect) {
        SCOPED_TRACE(e.key);
        const FontRecord& r = fonts[e.index - 1];
        EXPECT_EQ(r.key, e.key);
        EXPECT_EQ(r.name, e.name);
        EXPECT_EQ(r.baseFont, e.baseFont);
        EXPECT_EQ(!r.differences.empty(), e.differences);
    }
    EXPECT_EQ(fonts[3].differences.substr(0, 10), "[128 /Euro");
    // An empty family is listed under the prefix alone, in Arial's metrics.
    pdf.SetFont("");
    EXPECT_EQ(Graphics(pdf).current().fontKey, "");
    EXPECT_EQ(fonts.back().baseFont, "Arial");
    pdf.BeginPage();
    pdf.SetFont("Arial", 10);
    pdf.DrawText(10, 30, "Arial", 1);
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);

    // Each record was written once, at its first selection, in the form of its family.
    const std::string bytes = ReadFile(file);
    EXPECT_NE(bytes.find("<< /Type /Font /Subtype /Type1 /Name /ATEST+Arial /BaseFont /Arial "
                         "/FirstChar 32 /LastChar 255\n/Encoding << /Type /Encoding "
                         "/BaseEncoding /WinAnsiEncoding  >>\n >>\nendobj\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("/Name /ATEST+Arial-238 /BaseFont /Arial /FirstChar 32 /LastChar "
                         "255\n/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding "
                         "/Differences [128 /Euro 130 /quotesinglbase"),
              std::string::npos);
    EXPECT_NE(bytes.find("/Name /ATEST+Symbol /BaseFont /Symbol /FirstChar 32 /LastChar "
                         "255\n >>\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("/Name /ATEST+Symbol-238 /BaseFont /Symbol"), std::string::npos);
    std::size_t objects = 0;
    for (std::size_t at = 0; (at = bytes.find("/Type /Font ", at)) != std::string::npos; ++at)
        ++objects;
    EXPECT_EQ(objects, fonts.size());

    int status = 0;
    const std::string list = RunTool("pdffonts " + Quote(file.string()), &status);
    EXPECT_EQ(status, 0);
    const std::regex arial(R"(\nArial\s+Type 1\s+WinAnsi\s+no\s+no\s+no)");
    EXPECT_TRUE(std::regex_search(list, arial)) << list;
    const std::regex bold(R"(\nArial,Bold\s+Type 1\s+WinAnsi\s+no\s+no\s+no)");
    EXPECT_TRUE(std::regex_search(list, bold)) << list;
    const std::regex times(R"(\nTimesNewRoman,BoldItalic\s+Type 1\s+Custom\s+no\s+no\s+no)");
    EXPECT_TRUE(std::regex_search(list, times)) << list;
    const std::regex symbol(R"(\nSymbol\s+Type 1\s+Symbol\s+no\s+no\s+no)");
    EXPECT_TRUE(std::regex_search(list, symbol)) << list;
}

TEST_F(TextOutput, CodePageTextsExtractUnchanged) {
    // Western text as the program holds it (Windows-1252 bytes), and texts of the other
    // charsets converted to their code pages by the caller.
    struct Case {
        const char* family;
        std::int32_t charset;
        std::string utf8;
    };
    const Case cases[] = {
        {"Arial", 0, U8(u8"àèéìòù € § ® Perché così?")},
        {"Times New Roman", 238, U8(u8"Łódź Świętochłowice Žluťoučký kůň")},
        {"Arial", 238, U8(u8"Győr Kraków Braşov Ťažký")},
        {"Arial", 204, U8(u8"Привет, мир! Ёлка №5")},
        {"Courier", 161, U8(u8"Καλή ώρα, φίλε")},
        {"Arial", 162, U8(u8"Işık ğüşöç İstanbul")},
        {"Times", 186, U8(u8"Ąžuolas Rīga Šiauliai")},
    };
    const auto file = dir / "codepages.pdf";
    vbPDF pdf(FixedHooks());
    pdf.SetScale(2);
    pdf.BeginDoc(file.string());
    pdf.BeginPage();
    float y = 20;
    for (const auto& c : cases) {
        pdf.SetFont(c.family, 11, 0, c.charset);
        const std::string bytes = Utf8ToCodePage(c.utf8, c.charset);
        ASSERT_EQ(std::count(bytes.begin(), bytes.end(), '?'),
                  std::count(c.utf8.begin(), c.utf8.end(), '?'))
            << "every character has a code";
        pdf.DrawText(20, y, bytes, 1);
        y += 10;
    }
    // The Greek table names capital delta and omega and small mu /Delta, /Omega and /mu,
    // which readers take for the increment, ohm and micro signs that look the same.
    pdf.SetFont("Arial", 11, 0, 161);
    pdf.DrawText(20, y, Utf8ToCodePage(U8(u8"ΔΩμ"), 161), 1);
    y += 10;
    // The literal below is compiled into Windows-1252: the program's own Western bytes.
    pdf.SetFont("Arial", 11);
    pdf.DrawText(20, y, "Qualità ° µ", 1);
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);

    int status = 0;
    const std::string text =
        RunTool("pdftotext -layout -enc UTF-8 " + Quote(file.string()) + " -", &status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto b = line.find_first_not_of(" \f");
        if (b != std::string::npos)
            lines.push_back(line.substr(b, line.find_last_not_of(' ') - b + 1));
    }
    ASSERT_EQ(lines.size(), std::size(cases) + 2) << text;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i], cases[i].utf8) << cases[i].charset;
    EXPECT_EQ(lines[std::size(cases)], U8(u8"\u2206\u2126\u00B5"));
    EXPECT_EQ(lines.back(), U8(u8"Qualità ° µ"));
}

TEST_F(TextOutput, TrueTypeFontObjectWithWidthsDescriptorAndFile) {
    // The writer as the TrueType loader uses it: a record of its own, the font file and the
    // descriptor entries.
    const auto file = dir / "truetype.pdf";
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc(file.string());
    FontRecord r;
    r.trueType = true;
    r.key = "DEJAVU";
    r.baseFont = "DejaVuSans";
    for (int i = 0; i < 256; ++i)
        r.widths[i] = static_cast<std::int16_t>(300 + i);
    Fonts(pdf).Add(std::move(r));
    using namespace std::string_literals;
    const std::string fontFile = "\x00\x01\x00\x00 not really a font, but bytes to embed"s;
    const std::int32_t n = WriteFontObject(
        Internals(pdf), "DejaVu", fontFile, static_cast<std::int32_t>(fontFile.size()),
        "/Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
        "/CapHeight 700 /StemV 80");
    pdf.BeginPage();
    pdf.EndPage();
    pdf.EndDoc();
    Check(file);

    const std::string bytes = ReadFile(file);
    std::string widths = "/Widths [";
    for (int code = 32; code < 256; ++code) {
        widths += std::to_string(300 + code) + " ";
        if (code % 16 == 15)
            widths += "\r";
    }
    const std::string object =
        std::to_string(n) +
        " 0 obj\n<< /Type /Font /Subtype /TrueType /Name /ATEST+DejaVu "
        "/BaseFont /DejaVuSans /FirstChar 32 /LastChar 255\n/Encoding << /Type /Encoding "
        "/BaseEncoding /WinAnsiEncoding  >>\n/FontDescriptor " +
        std::to_string(n + 1) + " 0 R\r" + widths + "]\r>>\nendobj\n" + std::to_string(n + 1) +
        " 0 obj\n<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 ";
    EXPECT_NE(bytes.find(object), std::string::npos);
    EXPECT_NE(bytes.find("/StemV 80 \n/FontFile2 " + std::to_string(n + 2) + " 0 R >>\nendobj\n" +
                         std::to_string(n + 2) + " 0 obj\n<<\n/Length1 " +
                         std::to_string(fontFile.size())),
              std::string::npos);
    EXPECT_NE(bytes.find("/ATEST+DejaVu " + std::to_string(n) + " 0 R "), std::string::npos);
    EXPECT_NE(bytes.find(fontFile), std::string::npos);
}
