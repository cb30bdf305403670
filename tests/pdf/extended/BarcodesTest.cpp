// Vector barcodes: rendered at 300 dpi and decoded by zbarimg to their texts with check
// characters; POSTNET bars counted and read back from the pixels; widths, zoom clamping,
// refused codes and the written operators.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "pdf/extended/truetype_barcode_tools.h"

namespace {

using namespace extendedtest;
using vorn::pdf::test::ReadFile;
using vorn::pdf::test::TempDir;

struct Symbol {
    int type;
    std::string code;
    bool check;
    float zoom;
    std::string decoded; // zbarimg's "TYPE:data"
};

std::string Printable(int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c)
        s += static_cast<char>(c);
    return s;
}

std::string DigitPairs(int from, int to) {
    std::string s;
    for (int v = from; v <= to; ++v)
        s += std::to_string(v / 10) + std::to_string(v % 10);
    return s;
}

// A script text in quotes (quotes doubled).
std::string InQuotes(const std::string& s) {
    return "\"" + std::regex_replace(s, std::regex("\""), "\"\"") + "\"";
}

// The numbers a member printed, in order.
std::vector<double> Results(const std::string& output, const std::string& member) {
    std::vector<double> values;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(member + ": ", 0) == 0)
            values.push_back(std::stod(line.substr(member.size() + 2)));
    return values;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The content of every page, uncompressed, as qpdf writes it.
std::string Content(const std::string& pdf) {
    return Tool("qpdf --qdf --object-streams=disable " + Quote(pdf) + " -");
}

TEST(Barcodes, DecodeWithCheckDigits) {
    const Symbol symbols[] = {
        {0, "978020137962", false, 1, "EAN-13:9780201379624"},
        {0, "4006381333931", false, 1.2f, "EAN-13:4006381333931"}, // the 13th character is ignored
        {5, "5512345", false, 1, "EAN-8:55123457"},
        {5, "9638507", false, 0.5f, "EAN-8:96385074"},
        {1, "CODE39", false, 1, "CODE-39:CODE39"},
        {1, "CODE39", true, 1, "CODE-39:CODE39W"}, // (12+24+13+14+3+9) mod 43 = 32
        {1, "a-1.b", true, 1, "CODE-39:+A-1.+B5"}, // full ASCII pairs, their values in the check
        {2, "56789", false, 1, "I2/5:056789"},
        {2, "56789", true, 1, "I2/5:567893"},
        {2, "1234567890", true, 1, "I2/5:012345678905"},
        {4, "5678", false, 1, "CODE-128:5678"},
        {4, "56789", false, 1, "CODE-128:56789"},
        {4, "Hello 12345678 World!", false, 1, "CODE-128:Hello 12345678 World!"},
        {4, "AB1234", false, 1, "CODE-128:AB1234"},
        {4, Printable(32, 79), false, 0.8f, "CODE-128:" + Printable(32, 79)},
        {4, Printable(80, 126), false, 0.8f, "CODE-128:" + Printable(80, 126)},
        {4, DigitPairs(0, 49), false, 0.8f, "CODE-128:" + DigitPairs(0, 49)},
        {4, DigitPairs(50, 99), false, 0.8f, "CODE-128:" + DigitPairs(50, 99)},
    };
    TempDir dir("barcodes-decode");
    const std::string out = (dir / "codes.pdf").string();
    std::string script = "BeginDoc \"" + out + "\"\n";
    for (const Symbol& s : symbols)
        script += "BeginPage\nDrawBarCode " + std::to_string(s.type) + " " + InQuotes(s.code) +
                  " 30 60 True " + std::to_string(s.zoom) + " 0 " + (s.check ? "True" : "False") +
                  "\nEndPage\n";
    script += "EndDoc\n";
    const std::string result = RunScript(dir.path(), script);
    EXPECT_EQ(result.find("DrawBarCode: 0\n"), std::string::npos) << result;
    ExpectSound(out);
    // The band of each page that holds its symbol, one image per page; one zbarimg run reads
    // them in page order.
    Tool("pdftoppm -r 300 -gray -x 0 -y 200 -W 1750 -H 300 " + Quote(out) + " " +
         Quote((dir / "page").string()));
    std::string images, expected;
    for (std::size_t i = 0; i < std::size(symbols); ++i) {
        const std::string n = std::to_string(i + 1);
        images +=
            " " +
            Quote((dir / ("page-" + std::string(n.size() < 2 ? "0" : "") + n + ".pgm")).string());
        expected += symbols[i].decoded + "\n";
    }
    EXPECT_EQ(Tool("zbarimg -q --nodbus" + images + " 2>/dev/null"), expected);
    // The texts under the bars: EAN-13 in its three groups with the check digit; the others
    // as passed.
    EXPECT_EQ(FirstLine(Tool("pdftotext -f 1 -l 1 " + Quote(out) + " -")), "9 780201 379624");
    EXPECT_EQ(FirstLine(Tool("pdftotext -f 3 -l 3 " + Quote(out) + " -")), "5512 3457");
    EXPECT_EQ(FirstLine(Tool("pdftotext -f 8 -l 8 " + Quote(out) + " -")), "56789");
    EXPECT_EQ(FirstLine(Tool("pdftotext -f 7 -l 7 " + Quote(out) + " -")), "a-1.b");
}

// The top-left 4 x 1.4 inches of a page from pdftoppm, grey-scale (binary PGM).
struct Gray {
    int width = 0, height = 0;
    std::string pixels;
    bool Dark(int x, int y) const {
        return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]) < 128;
    }
};

Gray Render(const std::string& pdf, const std::string& prefix) {
    Tool("pdftoppm -r 300 -gray -x 0 -y 0 -W 1200 -H 420 -singlefile " + Quote(pdf) + " " +
         Quote(prefix));
    std::ifstream in(prefix + ".pgm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    Gray g;
    in >> magic >> g.width >> g.height >> maxval;
    in.get();
    g.pixels.resize(static_cast<std::size_t>(g.width) * g.height);
    in.read(g.pixels.data(), static_cast<std::streamsize>(g.pixels.size()));
    EXPECT_EQ(magic, "P5");
    return g;
}

// The dark runs along a pixel row: their middle columns.
std::vector<int> Runs(const Gray& g, int row) {
    std::vector<int> mids;
    int start = -1;
    for (int x = 0; x <= g.width; ++x) {
        const bool dark = x < g.width && g.Dark(x, row);
        if (dark && start < 0)
            start = x;
        if (!dark && start >= 0) {
            mids.push_back((start + x - 1) / 2);
            start = -1;
        }
    }
    return mids;
}

// POSTNET read back from the pixels: the bars through the half-bar band, the full ones above
// it; digits by the bar weights 7, 4, 2, 1, 0 (11 meaning 0).
TEST(Barcodes, PostnetBarsFromPixels) {
    struct Case {
        std::string code;
        std::size_t bars;
        std::string digits; // with the check digit
    };
    const Case cases[] = {
        {"98765-4321", 52, "9876543215"},
        {"12345", 32, "123455"},
        {"123456789", 32, "123455"}, // not 10 characters: the first five only
        {"00000", 32, "000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TempDir dir("barcodes-postnet");
        const std::string out = (dir / "postnet.pdf").string();
        // Points, top-left at (72, 72): full bars span 72..81 pt, half bars 77.4..81 pt.
        const std::string result = RunScript(
            dir.path(), "BeginDoc \"" + out + "\"\nBeginPage\nDrawBarCode 3 " + InQuotes(c.code) +
                            " 72 72 True 1 0 False\nEndPage\nEndDoc\n");
        // 5 bar widths, the bars on a 3.6 pt pitch, 5 bar widths.
        const auto width = Results(result, "DrawBarCode");
        ASSERT_EQ(width.size(), 1u);
        EXPECT_NEAR(width[0], 2 * 7.2 + 3.6 * static_cast<double>(c.bars), 1e-3);
        const Gray g = Render(out, (dir / "p").string());
        const int lower = static_cast<int>(79.2 * 300 / 72);
        const int upper = static_cast<int>(74 * 300 / 72);
        const std::vector<int> all = Runs(g, lower);
        const std::vector<int> full = Runs(g, upper);
        ASSERT_EQ(all.size(), c.bars);
        std::string digits;
        std::size_t f = 0;
        std::vector<bool> tall;
        for (const int x : all) {
            const bool isFull = f < full.size() && std::abs(full[f] - x) <= 2;
            if (isFull)
                ++f;
            tall.push_back(isFull);
        }
        EXPECT_EQ(f, full.size());
        ASSERT_TRUE(tall.front() && tall.back());
        const int weights[] = {7, 4, 2, 1, 0};
        for (std::size_t d = 1; d + 5 < tall.size(); d += 5) {
            int v = 0, fulls = 0;
            for (int k = 0; k < 5; ++k)
                if (tall[d + k])
                    v += weights[k], ++fulls;
            EXPECT_EQ(fulls, 2);
            digits += static_cast<char>('0' + (v == 11 ? 0 : v));
        }
        EXPECT_EQ(digits, c.digits);
        EXPECT_EQ(Tool("pdftotext " + Quote(out) + " -").substr(0, c.code.size() + 1),
                  c.code + "\n");
    }
}

// Widths with quiet zones, in user units (millimetres here), and the clamped zoom factor.
TEST(Barcodes, WidthsAndZoomClamp) {
    TempDir dir("barcodes-width");
    const std::string out = (dir / "w.pdf").string();
    const std::string script = "BeginDoc \"" + out +
                               "\"\nSetScale 2\nBeginPage\n"
                               "DrawBarCode 0 \"978020137962\" 10 10 False 1 0 False\n"
                               "DrawBarCode 0 \"978020137962\" 10 60 False 0.5 0 False\n"
                               "DrawBarCode 0 \"978020137962\" 10 110 False 3 0 False\n"
                               "DrawBarCode 5 \"1234567\" 10 160 False 1 0 False\n"
                               "DrawBarCode 4 \"5678\" 10 200 False 1 0 False\n"
                               "DrawBarCode 4 \"56789\" 10 210 False 1 0 False\n"
                               "DrawBarCode 2 \"56789\" 10 220 False 1 0 False\n"
                               "DrawBarCode 1 \"A\" 10 230 False 1 0 False\n"
                               "DrawBarCode 1 \"A\" 10 240 False 1 0 True\n"
                               "DrawBarCode 6 \"1\" 10 250 True 1 0 False\n"
                               "EndPage\nEndDoc\n";
    const std::string result = RunScript(dir.path(), script);
    const std::vector<double> widths = Results(result, "DrawBarCode");
    ASSERT_EQ(widths.size(), 10u);
    const double mm = 72 / 25.4;
    const auto expect = [&](std::size_t i, double points) {
        EXPECT_NEAR(widths[i], points / mm, 1e-4) << i;
    };
    expect(0, 113 * 0.936);
    expect(1, 113 * 0.936 * 0.8);
    expect(2, 113 * 0.936 * 2);
    expect(3, 85 * 0.936);
    // Code 128 "5678": start C, 56, 78, check, stop; "56789": then code set B for the "9".
    expect(4, (10 + 4 * 11 + 13 + 9) * 0.72);
    expect(5, (10 + 6 * 11 + 13 + 9) * 0.72);
    // Interleaved 2 of 5 "56789" as 056789: start, three pairs of 18 N, stop, quiet zones.
    expect(6, (5 + 4 + 3 * 18 + 5 + 5) * 0.72);
    // Code 39: quiet zone, *A*, gaps (the stop's of two), quiet zone; the check adds 2 + 15.
    expect(7, (10 + 3 * 15 + 1 + 2 + 10) * 0.72);
    expect(8, (10 + 4 * 15 + 1 + 2 + 2 + 10) * 0.72);
    expect(9, 0);
    ExpectSound(out);
}

// The written operators: EAN modules as rectangles with longer guards under a text, Code 39 as
// stroked lines with their own widths and the line width restored, refused codes writing
// nothing.
TEST(Barcodes, WrittenOperators) {
    TempDir dir("barcodes-ops");
    const std::string out = (dir / "ops.pdf").string();
    const std::string script =
        "BeginDoc \"" + out +
        "\"\nBeginPage\nSetLineWidth 2.5\nSetFont Times 12\n"
        "AddToContent \"%ean\"\nDrawBarCode 5 \"0000000\" 0 0 True 1 20 False\n"
        "AddToContent \"%code39\"\nDrawCode39 \"1\" 0 100 False 1 0 False\n"
        "AddToContent \"%refused\"\n"
        "DrawBarCode 4 \"\" 0 200 False 1 0 False\nDrawBarCode 4 \"A\x1F\" 0 200 False 1 0 False\n"
        "DrawBarCode 4 \"A\x7F\" 0 200 False 1 0 False\nDrawBarCode 4 \"\xC3\x86\" 0 200 False 1 0 "
        "False\n"
        "DrawBarCode 1 \"\xC3\xA9\" 0 200 False 1 0 False\nDrawBarCode 7 \"1\" 0 200 True 1 0 "
        "False\n"
        "AddToContent \"%end\"\nDrawBarCode 4 \"A\" 0 300 True 1 4 False\nDrawText 0 400 \"After\" "
        "1\n"
        "EndPage\nEndDoc\n";
    const std::string result = RunScript(dir.path(), script);
    const std::vector<double> widths = Results(result, "DrawBarCode");
    ASSERT_EQ(widths.size(), 8u) << result;
    EXPECT_NEAR(widths[0], 85 * 0.936, 1e-4);
    for (std::size_t i = 1; i < 7; ++i)
        EXPECT_EQ(widths[i], 0) << i;
    const std::vector<double> code39 = Results(result, "DrawCode39");
    ASSERT_EQ(code39.size(), 1u);
    EXPECT_NEAR(code39[0], 68 * 0.72, 1e-4);
    ExpectSound(out);
    const std::string content = Content(out);
    const auto between = [&](const std::string& a, const std::string& b) {
        const std::size_t from = content.find(a);
        return content.substr(from, content.find(b, from) - from);
    };
    // EAN-8 "0000000" (check 0): 2 + 2 + 2 dark guard modules, set A "0" has 3 dark modules,
    // set C "0" 4; bars 20 - 4.68 high, guards 20.
    const std::string ean = between("%ean", "%code39");
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(ean, " re f*"), 6u + 4 * 3 + 4 * 4);
    EXPECT_EQ(count(ean, " 0.936 20 re f*"), 6u);
    EXPECT_EQ(count(ean, " 0.936 15.32 re f*"), 4u * 3 + 4 * 4);
    EXPECT_NE(ean.find("10.296 0 0.936 20 re f*"), std::string::npos); // first guard bar after 11 X
    EXPECT_NE(ean.find("/TCourierNew 10.08 Tf"), std::string::npos);
    // Code 39 "*1*": 15 bars with their line widths, then the kept width again.
    const std::string c39 = between("%code39", "%refused");
    EXPECT_EQ(count(c39, " l S"), 15u);
    EXPECT_EQ(count(c39, "0.72 w"), 9u);
    EXPECT_EQ(count(c39, "2.16 w"), 6u);
    EXPECT_NE(c39.find("7.56 100 m 7.56 114.4 l S"),
              std::string::npos); // first bar: narrow, centred
    EXPECT_NE(c39.find("l S\n2.5 w\n"), std::string::npos);
    EXPECT_EQ(between("%refused", "%end"), "%refused\n");
    // A height below the text gap: bars one module high. The text's font does not stay:
    // the state is restored and the next text is set in the font chosen before.
    const std::string after = content.substr(content.find("%end"));
    EXPECT_NE(after.find("\n7.2 300 0.72 0.72 re f*"), std::string::npos)
        << after; // after 10 X of quiet zone
    const std::size_t courier = after.find("/TCourierNew 10.08 Tf");
    ASSERT_NE(courier, std::string::npos);
    EXPECT_NE(after.find("/TTimesNewRoman 12 Tf", courier), std::string::npos);
}

} // namespace
