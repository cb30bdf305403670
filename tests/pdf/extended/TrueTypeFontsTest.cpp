// TrueType fonts: real DejaVu and Liberation files checked against fontTools, pdffonts and
// pdftotext; built fonts for the exact rules (scaling, names, flags, charsets); damaged fonts
// refused with their error and without a font object.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "pdf/codepages.h"
#include "pdf/extended/truetype_barcode_tools.h"
#include "pdf/extended/truetype_builder.h"
#include "pdf/extended/truetype_reader.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

using vorn::pdf::test_access::Fonts;
using vorn::pdf::test_access::Graphics;
using vorn::pdf::test_access::Writer;

namespace {

using namespace extendedtest;
using namespace truetypetest;
using vorn::pdf::test::ReadFile;
using vorn::pdf::test::TempDir;
using vorn::pdf::test::WriteFile;

// These are installed system fonts at fixed Linux paths, so the tests that use them need both font
// packages. Widths and descriptors are not hard-coded for them: the oracle computes these from the
// same files at run time.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation/";

// fontTools' view of a font in a code page: the widths of codes 32..255 scaled to 1000 and
// the descriptor text the loader must write, computed from fontTools' tables.
const char* const kOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
def facts(path, codec):
  f = TTFont(path)
  upem = f['head'].unitsPerEm
  table = None
  for t in f['cmap'].tables:
      if t.platformID == 3 and t.format == 4:
          table = t
          break
  cmap = table.cmap if table else {}
  symbol = table is not None and table.platEncID == 0
  order = f.getGlyphOrder()
  hm = f['hmtx'].metrics
  glyf = f['glyf']
  sc = lambda v: round(v * 1000 / upem)
  widths, box = [], [0, 0, 0, 0]
  for code in range(256):
      try:
          ch = bytes([code]).decode(codec)
      except UnicodeDecodeError:
          widths.append(sc(hm[order[0]][0]))
          continue
      name = cmap.get(ord(ch), order[0])
      widths.append(sc(hm[name][0]))
      g = glyf[name]
      if g.numberOfContours >= 0 and hasattr(g, 'xMin'):
          box = [min(box[0], g.xMin), min(box[1], g.yMin), max(box[2], g.xMax), max(box[3], g.yMax)]
  os2, post, hhea = f['OS/2'], f['post'], f['hhea']
  angle = round(post.italicAngle, 2)
  a = sc(os2.usWinAscent)
  flags = (64 if angle != 0 else 0) + (1 if post.isFixedPitch else 0) + (4 if symbol else 32)
  angleText = ('%g' % angle)
  full = [r for r in f['name'].names if r.platformID == 3 and r.platEncID == (0 if symbol else 1) and r.nameID == 4]
  name = str(full[0].toUnicode()).replace(' ', '')
  for r in full[1:]:
      if r.langID in (1033, 2057, 3081, 4105, 5129, 6153):
          name = str(r.toUnicode()).replace(' ', '')
          break
  suffix = ('Bold' if os2.usWeightClass > 500 else '') + ('Italic' if angle != 0 else '')
  print(' '.join(str(w) for w in widths[32:]))
  print(name + (',' + suffix if suffix else ''))
  print('/Flags %d /FontBBox [%d %d %d %d] /MissingWidth %d /StemV %d /ItalicAngle %s /CapHeight %d '
        '/XHeight %d /Ascent %d /Descent %d /MaxWidth %d /AvgWidth %d' % (
        flags, sc(box[0]), sc(box[1]), sc(box[2]), sc(box[3]), sc(hm[order[0]][0]),
        120 if os2.usWeightClass > 500 else 70, angleText, a, round(a / 2), a,
        -sc(os2.usWinDescent), sc(hhea.advanceWidthMax), sc(os2.xAvgCharWidth)))

args = sys.argv[1:]
for i in range(0, len(args), 2):
    facts(args[i], args[i + 1])
)PY";

// Lines made up of blanks and form feeds are dropped, because pdftotext ends each page with a form
// feed and adds empty lines. Thus "One\n\nTwo\n\n\f" gives two entries, and callers can count
// lines exactly.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        if (line.find_first_not_of(" \f") != std::string::npos)
            out.push_back(line);
    return out;
}

// The /Widths array of the font object whose /Name ends with the resource name.
std::string WidthsOf(const std::string& pdf, const std::string& resource) {
    // The blank after the resource name keeps "DV" from matching "DVMB". The search reads the raw
    // file, so it depends on font objects being written uncompressed, with /Widths after /Name.
    const std::size_t at = pdf.find("/Name /T" + resource + " ");
    // A readable text is returned instead of a failure here, so the caller's comparison fails and
    // prints which font was missing.
    if (at == std::string::npos)
        return "(no font " + resource + ")";
    const std::size_t open = pdf.find("/Widths [", at);
    const std::size_t close = pdf.find(']', open);
    std::string w = pdf.substr(open + 9, close - open - 9);
    // The array is broken with carriage returns, which have to become blanks before it can be
    // compared with the oracle's single line.
    for (char& c : w)
        if (c == '\r')
            c = ' ';
    return w;
}

// Runs of blanks and line breaks become one blank and both ends are trimmed, which matches the
// oracle's widths joined by single blanks. How the engine breaks the array into lines then has no
// effect on the comparison.
std::string Squeeze(std::string s) {
    s = std::regex_replace(s, std::regex("[ \r\n]+"), " ");
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(0, 1);
    return s;
}

struct RealFont {
    std::string file, alias;
    // The charset for AddFont and the Python codec must name the same code page, as 238 and cp1250
    // do. Otherwise the oracle looks up different characters for the codes from 128 on.
    int charset;
    const char* codec;
};

TEST(TrueTypeFonts, RealFontsMatchFontToolsAndEmbedWhole) {
    // Besides the six charsets, the rows cover upright, italic, bold and bold italic faces, fixed
    // pitch and a symbol font, so that each term of the oracle's flags and name suffix takes
    // effect in at least one row.
    const RealFont cases[] = {
        {kDejaVu + "DejaVuSans.ttf", "DV", 0, "cp1252"},
        {kLiberation + "LiberationSans-Italic.ttf", "LSI", 238, "cp1250"},
        {kDejaVu + "DejaVuSansMono-Bold.ttf", "DVMB", 204, "cp1251"},
        {kLiberation + "LiberationSans-Regular.ttf", "LS", 161, "cp1253"},
        {kLiberation + "LiberationSerif-BoldItalic.ttf", "LSBI", 186, "cp1257"},
        {kLiberation + "LiberationMono-Regular.ttf", "LM", 162, "cp1254"},
        {(vorn::pdf::test::FixtureDir() / "truetype" / "seed-symbol.ttf").string(), "SY", 0,
         "cp1252"},
    };
    TempDir dir("truetype-real");
    const auto oracle = dir / "oracle.py";
    WriteFile(oracle, kOracle);
    std::string script = "BeginDoc \"" + (dir / "real.pdf").string() + "\"\nBeginPage\n";
    std::string expected = "BeginDoc: " + (dir / "real.pdf").string() + "\nBeginPage: 1\n";
    for (const RealFont& f : cases) {
        // The arguments are file, alias, embedding and charset; -1 asks for embedding. The
        // expected output grows alongside the script, so an error line from any font makes the
        // comparison below fail.
        script +=
            "AddFont \"" + f.file + "\" " + f.alias + " -1 " + std::to_string(f.charset) + "\n";
        expected += "AddFont: \"" + f.alias + "\"\n";
    }
    script += "EndPage\nEndDoc\n";
    ASSERT_EQ(RunScript(dir.path(), script), expected);
    const auto pdfPath = (dir / "real.pdf").string();
    ExpectSound(pdfPath);
    const std::string pdf = ReadFile(pdfPath);

    const auto fonts = Lines(Tool("pdffonts " + Quote(pdfPath)));
    // pdffonts prints two heading lines and then one row for each font. The rows are read in the
    // order of the AddFont calls, which is why row 2 + i belongs to case i.
    ASSERT_EQ(fonts.size(), 2 + std::size(cases));
    std::string arguments;
    for (const RealFont& f : cases)
        arguments += " " + Quote(f.file) + " " + f.codec;
    const auto oracleLines = Lines(Tool("/usr/bin/python3 " + Quote(oracle.string()) + arguments));
    ASSERT_EQ(oracleLines.size(), 3 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const RealFont& f = cases[i];
        SCOPED_TRACE(f.file);
        const std::vector<std::string> facts(oracleLines.begin() + 3 * i,
                                             oracleLines.begin() + 3 * i + 3);
        EXPECT_EQ(Squeeze(WidthsOf(pdf, f.alias)), facts[0]);
        // BaseFont and descriptor as fontTools' tables give them.
        const std::string descriptor =
            "/FontDescriptor /FontName /" + facts[1] + " " + facts[2] + " ";
        EXPECT_NE(pdf.find("<< /Type /Font /Subtype /TrueType /Name /T" + f.alias + " /BaseFont /" +
                           facts[1] + " "),
                  std::string::npos);
        // The position is kept because the search for the embedded file starts from this
        // descriptor and not from the beginning of the document.
        const std::size_t at = pdf.find(descriptor);
        ASSERT_NE(at, std::string::npos) << descriptor;
        // pdffonts: TrueType, embedded, not a subset.
        std::istringstream row(fonts[2 + i]);
        // Splitting at blanks works because each of these columns holds a single word for a simple
        // TrueType font.
        std::string name, type, encoding, emb, sub;
        row >> name >> type >> encoding >> emb >> sub;
        EXPECT_EQ(name, facts[1]);
        EXPECT_EQ(type, "TrueType");
        EXPECT_EQ(emb, "yes");
        EXPECT_EQ(sub, "no");
        // The embedded stream is the whole file.
        std::smatch m;
        // The match results point into the searched string, so the tail needs a name that outlives
        // them. If this font had no /FontFile2, the search could reach the next font's stream, and
        // the byte comparison would then fail.
        const std::string tail = pdf.substr(at, 2000);
        ASSERT_TRUE(std::regex_search(tail, m, std::regex("/FontFile2 ([0-9]+) 0 R")));
        const auto stream = dir / "font.bin";
        Tool("qpdf --show-object=" + m[1].str() + " --filtered-stream-data " + Quote(pdfPath) +
             " > " + Quote(stream.string()));
        // The two files are compared as a plain truth value, so a mismatch does not print whole
        // binary fonts into the test log.
        EXPECT_TRUE(ReadFile(stream) == ReadFile(f.file));
    }
}

// A text in each of the six charsets comes back from pdftotext unchanged.
TEST(TrueTypeFonts, SixCharsetsReadBack) {
    // The texts are UTF-8. Some literals are split because a hex escape takes in every hex digit
    // that follows: "\xA9" directly before "e" would be read as the single escape \xA9e.
    const std::pair<int, std::string> texts[] = {
        {0, "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
            "e, na\xC3\xAFve fa\xC3\xA7"
            "ade \xE2\x80\x94 10 \xE2\x82\xAC"},
        {238,
         "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84, "
         "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88"},
        {204, "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91 "
              "\xD1\x8D\xD1\x82\xD0\xB8\xD1\x85 \xD0\xB1\xD1\x83\xD0\xBB\xD0\xBE\xD0\xBA"},
        {161, "\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80\xCE\xAC\xCE\xB6\xCF\x89 "
              "\xCF\x84\xCE\xB7\xCE\xBD "
              "\xCF\x88\xCF\x85\xCF\x87\xCE\xBF\xCF\x86\xCE\xB8\xCF\x8C\xCF\x81\xCE\xB1"},
        {162, "Pijamal\xC4\xB1 hasta ya\xC4\x9F\xC4\xB1z \xC5\x9Fof\xC3\xB6re \xC3\xA7"
              "abucak g\xC3\xBCvendi \xC4\xB0"},
        {186, "Gl\xC4\x81\xC5\xBE\xC5\xA1\xC4\xB7\xC5\xAB\xC5\x86"
              "a r\xC5\xAB\xC4\xB7\xC4\xAB\xC5\xA1i, \xC4\xAElinkdama \xC5\xA1paga"},
    };
    TempDir dir("truetype-charsets");
    const std::string out = (dir / "charsets.pdf").string();
    std::string script = "BeginDoc \"" + out + "\"\nBeginPage\n";
    float y = 50;
    for (const auto& [charset, text] : texts) {
        // The script carries bytes of the charset's code page, while pdftotext answers in UTF-8.
        // None of the texts contains a question mark, so one in the converted bytes would point to
        // a character that was lost before the engine saw it.
        const std::string bytes = vorn::pdf::Utf8ToCodePage(text, charset);
        ASSERT_EQ(bytes.find('?'), std::string::npos) << text;
        // The same file is loaded once for each charset under its own alias, such as DV238, so
        // that SetFont can tell the six loads apart.
        script += "AddFont \"" + kDejaVu + "DejaVuSans.ttf\" DV" + std::to_string(charset) + " 0 " +
                  std::to_string(charset) + "\nSetFont DV" + std::to_string(charset) + " 12 0 " +
                  std::to_string(charset) + "\nDrawText 40 " + std::to_string(y) + " \"" + bytes +
                  "\" 1\n";
        // Forty points between the baselines, from 50 down to 250, keep the texts on separate
        // lines, so pdftotext returns them in the order in which they were drawn.
        y += 40;
    }
    script += "EndPage\nEndDoc\n";
    const std::string result = RunScript(dir.path(), script);
    EXPECT_EQ(result.find("Error"), std::string::npos) << result;
    ExpectSound(out);
    const auto lines = Lines(Tool("pdftotext " + Quote(out) + " -"));
    ASSERT_EQ(lines.size(), std::size(texts));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], texts[i].second);
}

// A font built with chosen values, loaded through the engine's API.
struct Loaded {
    // The return value of AddFont: the alias if one was given, otherwise the font's full name
    // without blanks. It is empty when the font is refused.
    std::string name;
    std::int32_t error = 0;
    std::string description;
    // The last font record after the call; it keeps its default values when there is none.
    vorn::pdf::FontRecord record;
    std::string pdf;       // the finished file
    std::size_t fonts = 0; // font records after the call
};

// Builds a one-page document around a single AddFont call and finishes it even if the font is
// refused, so ExpectSound also checks that a failed load leaves a valid file. Everything is copied
// into the result, because the temporary directory lasts only as long as this function.
Loaded Load(const std::string& font, const std::string& alias = "", std::int32_t charset = 0,
            std::int32_t embedded = -1, bool pdfa = false) {
    TempDir dir("truetype-built");
    const std::string file = (dir / "font.ttf").string();
    WriteFile(file, font);
    vorn::pdf::EngineHooks hooks;
    // Resource names begin with this prefix, so the tests can search for exact names such as /TF.
    hooks.fixedPrefix = "T";
    vorn::pdf::vbPDF pdf(hooks);
    const std::string out = (dir / "out.pdf").string();
    pdf.BeginDoc(out);
    pdf.BeginPage(0);
    // The PDF/A state has to be set before AddFont, which lets it override the embedding and
    // charset arguments.
    Writer(pdf).SetPdfa(pdfa);
    Loaded l;
    // AddFont takes embedding before charset, the reverse of this function's own parameters. The
    // error is read directly afterwards, before another engine call is made.
    l.name = pdf.AddFont(file, alias, embedded, charset);
    l.error = pdf.ErrNumber();
    l.description = pdf.ErrDescription();
    l.fonts = Fonts(pdf).records().size();
    if (l.fonts)
        l.record = Fonts(pdf).records().back();
    if (!l.name.empty()) {
        // A successful AddFont also selects the font, and the current index counts from 1, so it
        // equals the number of records. This is why DrawText needs no SetFont first.
        EXPECT_EQ(Graphics(pdf).current().fontIndex, static_cast<std::int32_t>(l.fonts));
        pdf.DrawText(10, 20, "Ab", 1);
    }
    pdf.EndPage();
    pdf.EndDoc();
    ExpectSound(out);
    l.pdf = ReadFile(out);
    return l;
}

// The values are chosen so that each rule shows in the result. At 2048 units per em nearly every
// number needs rounding, and the composite glyph's huge box would turn the font box into [-244
// -439 1465 1465] if it were counted.
FontSpec Sample() {
    FontSpec f;
    f.unitsPerEm = 2048;
    f.glyphs = {Glyph{1229, true, 1, 100, -10, 1100, 1400}, Glyph{569, false},
                Glyph{1366, true, 2, 20, 0, 1300, 1466}, Glyph{1139, true, 1, 60, -25, 1080, 1062},
                Glyph{800, true, -1, -500, -900, 3000, 3000}};
    // space, "A", "b" and the euro sign (a composite glyph: no box).
    f.map = {{32, 32, 1}, {65, 65, 2}, {98, 98, 3}, {8364, 8364, 4}};
    // The records are platform, encoding, language, name id and text. The Mac name and the family
    // name do not qualify; the German full name does, then gives way to the British one, and the
    // later American one is no longer looked at.
    f.names = {Name{1, 0, 0, 4, "Mac Name"}, Name{3, 1, 1031, 4, "Sample Sans Deutsch"},
               Name{3, 1, 1033, 1, "Family"}, Name{3, 1, 2057, 4, "Sample Sans Bold"},
               Name{3, 1, 1033, 4, "Later English"}};
    f.weight = 600;
    f.winAscent = 1901, f.winDescent = 483;
    f.advanceMax = 2100, f.avgWidth = 1038;
    return f;
}

TEST(TrueTypeFonts, BuiltFontValues) {
    const Loaded l = Load(BuildFont(Sample()));
    ASSERT_EQ(l.error, 0) << l.description;
    // An empty alias: the full name without blanks; the first English record after the
    // first qualifying one wins and ends the scan.
    EXPECT_EQ(l.name, "SampleSansBold");
    // The key is the name in capitals, which lets fonts be found without regard to case. The base
    // font keeps its case and gains ",Bold" because the weight of 600 is above 500.
    EXPECT_EQ(l.record.key, "SAMPLESANSBOLD");
    EXPECT_EQ(l.record.baseFont, "SampleSansBold,Bold");
    EXPECT_TRUE(l.record.trueType);
    EXPECT_EQ(l.record.widths[32], 278); // 569 x 1000 / 2048 = 277.83
    EXPECT_EQ(l.record.widths[65], 667);
    EXPECT_EQ(l.record.widths[98], 556);
    EXPECT_EQ(l.record.widths[128], 391); // the euro's glyph
    EXPECT_EQ(l.record.widths[129], 600); // undefined in code page 1252: glyph 0
    EXPECT_EQ(l.record.widths[66], 600);  // "B" is not in the font: glyph 0
    // Ascent and descent are rounded separately and then added: 1901 x 1000 / 2048 = 928.2 and 483
    // x 1000 / 2048 = 235.8 give 928 + 236 = 1164.
    EXPECT_EQ(l.record.lineHeight, 928 + 236);
    EXPECT_EQ(l.record.descent, -236);
    EXPECT_TRUE(l.record.differences.empty());
    // The box: glyph 0 (mapped by the codes the font lacks), "A" and "b"; not the empty
    // space nor the composite euro.
    EXPECT_NE(
        l.pdf.find(
            "/FontName /SampleSansBold,Bold /Flags 32 /FontBBox [0 -12 635 716] /MissingWidth 600 "
            "/StemV 120 /ItalicAngle 0 /CapHeight 928 /XHeight 464 /Ascent 928 /Descent -236 "
            "/MaxWidth 1025 /AvgWidth 507 "),
        std::string::npos)
        << l.pdf;
}

TEST(TrueTypeFonts, StyleFlagsAndCharsets) {
    struct Case {
        const char* what;
        std::uint16_t weight;
        std::int16_t angle;
        // The lower half of the 16.16 italic angle, added to the signed upper half: -13 with
        // 0x8000 is -13 + 0.5 = -12.5.
        std::uint16_t fraction;
        std::uint32_t fixed;
        // The encoding of the cmap table: 1 for Unicode, 0 for symbol. It decides both the flag
        // and which name records qualify.
        std::uint16_t encoding;
        std::int32_t charset;
        const char* baseFont;
        const char* flags; // "/Flags f "
        const char* stem;  // "/StemV s /ItalicAngle a "
    };
    // The flags add up: 32 for a font that is not symbolic or 4 for one that is, 64 for italic and
    // 1 for fixed pitch. Bold italic with fixed pitch is therefore 32 + 64 + 1 = 97.
    const Case cases[] = {
        {"weight 500 is not bold", 500, 0, 0, 0, 1, 0, "Sample", "/Flags 32 ",
         "/StemV 70 /ItalicAngle 0 "},
        {"italic -12.5", 400, -13, 0x8000, 0, 1, 0, "Sample,Italic", "/Flags 96 ",
         "/StemV 70 /ItalicAngle -12.5 "},
        {"bold italic, fixed pitch", 700, -12, 0, 1, 1, 238, "Sample,BoldItalic", "/Flags 97 ",
         "/StemV 120 /ItalicAngle -12 "},
        {"symbol font", 400, 0, 0, 0, 0, 0, "SymbolName", "/Flags 4 ", "/StemV 70 /ItalicAngle 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontSpec f;
        f.glyphs = {Glyph{}, Glyph{250}};
        f.map = {{32, 32, 1}};
        // Both names are in every font, so the base font shows that the record is picked by the
        // cmap's encoding: "Sample" for 1 and "SymbolName" for 0.
        f.names = {Name{3, 1, 1033, 4, "Sample"}, Name{3, 0, 1033, 4, "Symbol Name"}};
        f.weight = c.weight, f.angle = c.angle, f.angleFraction = c.fraction,
        f.fixedPitch = c.fixed;
        f.cmapEncoding = c.encoding;
        const Loaded l = Load(BuildFont(f), "ALIAS", c.charset);
        ASSERT_EQ(l.error, 0) << l.description;
        // An alias replaces the returned name only; the base font still comes from the font's own
        // name table.
        EXPECT_EQ(l.name, "ALIAS");
        EXPECT_EQ(l.record.baseFont, c.baseFont);
        // The blanks after the name and the number make both exact: an unexpected ",Bold" or a
        // longer flag value would not match.
        const std::string descriptor = std::string("/FontName /") + c.baseFont + " " + c.flags;
        EXPECT_NE(l.pdf.find(descriptor), std::string::npos) << descriptor;
        EXPECT_NE(l.pdf.find(c.stem), std::string::npos) << c.stem;
        // Charset 238: the Central European differences in the record and the font object.
        EXPECT_EQ(l.record.differences, vorn::pdf::GetEncodingDifferences(c.charset));
        EXPECT_EQ(l.record.differences.empty(), c.charset == 0);
        if (c.charset == 238) {
            EXPECT_NE(l.record.differences.find("/Lslash"), std::string::npos);
            EXPECT_NE(l.pdf.find("/Differences " + l.record.differences), std::string::npos);
        }
    }
}

TEST(TrueTypeFonts, LocaFormatsAndRangeOffsetsAgree) {
    FontSpec f = Sample();
    const Loaded base = Load(BuildFont(f), "F");
    ASSERT_EQ(base.error, 0) << base.description;
    f.locFormat = 1;
    f.rangeOffsets = true;
    // Glyph 0 keeps its 1229 units and glyph 1 its 569, and the later glyphs repeat 569. Codes 65
    // and 66 therefore measure 278 instead of 667 and 556, while a code that failed to map would
    // show glyph 0's width of 600.
    f.longMetrics = 2; // glyphs 2.. take the advance of the last long metric
    f.map = {{32, 33, 1}, {65, 66, 2}, {98, 98, 3}};
    const Loaded other = Load(BuildFont(f), "F");
    ASSERT_EQ(other.error, 0) << other.description;
    EXPECT_EQ(other.record.widths[32], 278);
    EXPECT_EQ(other.record.widths[33], 278);
    EXPECT_EQ(other.record.widths[65], 278);
    EXPECT_EQ(other.record.widths[66], 278);
    // The cut stops before the closing bracket, so the expected text has none either.
    const auto box = [](const std::string& pdf) {
        const std::size_t at = pdf.find("/FontBBox");
        return pdf.substr(at, pdf.find(']', at) - at);
    };
    // "!" and "B" now reach glyphs 2 and 3, the euro none: the same box as before.
    EXPECT_EQ(box(other.pdf), box(base.pdf));
    // Comparing the two fonts would miss an error that both share, so the box is also checked
    // against fixed numbers.
    EXPECT_EQ(box(base.pdf), "/FontBBox [0 -12 635 716");
}

TEST(TrueTypeFonts, EmbeddingAndPdfa) {
    const std::string font = BuildFont(Sample());
    const auto embeddedBytes = [&](const Loaded& l) {
        return l.pdf.find("/FontFile2") != std::string::npos;
    };
    // Only -1 embeds the font file; 1 and 0 both leave it out.
    EXPECT_TRUE(embeddedBytes(Load(font, "F", 0, -1)));
    EXPECT_FALSE(embeddedBytes(Load(font, "F", 0, 1)));
    EXPECT_FALSE(embeddedBytes(Load(font, "F", 0, 0)));
    // PDF/A: always embedded, charset 0.
    const Loaded a = Load(font, "F", 238, 0, true);
    EXPECT_TRUE(embeddedBytes(a));
    EXPECT_EQ(a.record.charset, 0);
    EXPECT_TRUE(a.record.differences.empty());
}

TEST(TrueTypeFonts, MissingFileAndSelectionByAlias) {
    TempDir dir("truetype-missing");
    const std::string out = (dir / "m.pdf").string();
    const std::string missing = (dir / "none.ttf").string();
    // The failed AddFont does not end the script. Arial is selected after the second font is
    // loaded, so "Selected" can only be in that font if SetFont finds "MyFont" from "MYFONT".
    const std::string result = RunScript(
        dir.path(), "BeginDoc \"" + out + "\"\nBeginPage\nAddFont \"" + missing +
                        "\" X -1 0\n"
                        "AddFont \"" +
                        kDejaVu +
                        "DejaVuSans.ttf\" MyFont 1 0\nSetFont Arial 10\n"
                        "SetFont MYFONT 12\nDrawText 10 20 \"Selected\" 1\nEndPage\nEndDoc\n");
    EXPECT_EQ(result,
              "BeginDoc: " + out +
                  "\nBeginPage: 1\nAddFont: \"\"\nError: 53 | vbPDF.AddFont | File not found - " +
                  missing + "\nAddFont: \"MyFont\"\n");
    const auto fonts = Lines(Tool("pdffonts " + Quote(out)));
    // Two heading lines plus the loaded font and Arial; the missing file must not add a row.
    ASSERT_EQ(fonts.size(), 4u);
    EXPECT_EQ(fonts[2].substr(0, 11), "DejaVuSans ");
    EXPECT_NE(fonts[2].find(" no  no "), std::string::npos) << fonts[2]; // not embedded
    const std::string text = Tool("pdftotext " + Quote(out) + " -");
    EXPECT_EQ(Lines(text), std::vector<std::string>{"Selected"});
    // The text is set in the loaded font: its resource name in the content.
    const std::string content = Tool("qpdf --qdf --object-streams=disable " + Quote(out) + " -");
    // The resource name keeps the spelling given to AddFont, not the capitals used in SetFont.
    EXPECT_NE(content.find("/TMyFont 12 Tf"), std::string::npos);
}

// Damaged fonts: each is refused with error 321 naming the fault; no record, no font object.
TEST(TrueTypeFonts, DamagedFontsAreRefused) {
    const std::string good = BuildFont(Sample());
    const auto dir = Directory(good);
    // Gives the offset of a table inside the good font. It holds for copies patched in place, but
    // a font built with other settings needs its own directory.
    const auto at = [&](const char* tag) { return dir.at(tag).first; };
    struct Case {
        const char* what;
        // The font is made only when its case runs, so a problem while building it is reported
        // under that case's trace.
        std::function<std::string()> make;
        const char* fault;
    };
    const Case cases[] = {
        {"empty file", [] { return std::string(); },
         "file table: 2 bytes at 4 outside its 0 bytes"},
        {"directory past the end", [&] { return good.substr(0, 40); },
         "file table: 160 bytes at 12 outside its 40 bytes"},
        {"table past the end",
         [&] {
             std::string s = good;
             // The table directory starts at byte 12 with 16 bytes for each entry, the offset at 8
             // and the length at 12. The entries are in tag order, so glyf is entry 2; the ten of
             // them make the 160 bytes named in the case above.
             Patch32(s, 12 + 16 * 2 + 12, 0x10000);
             return s;
         },
         "glyf table: 65536 bytes at"},
        {"offset past the end",
         [&] {
             std::string s = good;
             // An offset this close to 2^32 wraps to a small number if the length is added in 32
             // bits: 0xFFFFFFF0 + 0x20 gives 0x10. The range check has to refuse it all the same.
             Patch32(s, 12 + 16 * 1 + 8, 0xFFFFFFF0u);
             return s;
         },
         "cmap table: "},
        {"no glyf table",
         [&] {
             FontSpec f = Sample();
             f.omit = {"glyf"};
             return BuildFont(f);
         },
         "no glyf table"},
        {"no name table",
         [&] {
             FontSpec f = Sample();
             f.omit = {"name"};
             return BuildFont(f);
         },
         "no name table"},
        {"unitsPerEm 0",
         [&] {
             std::string s = good;
             // Every scaled value is divided by unitsPerEm, so 0 has to be refused before any
             // width is computed.
             Patch16(s, at("head") + 18, 0);
             return s;
         },
         "head table: unitsPerEm 0"},
        {"OS/2 too short",
         [&] {
             std::string s = good;
             // A length of 70 ends the table just before the Windows ascent at offset 74, so the
             // fault names that read.
             Patch32(s, 12 + 16 * 0 + 12, 70);
             return s;
         },
         "OS/2 table: 2 bytes at 74 outside its 70 bytes"},
        {"numberOfHMetrics 0",
         [&] {
             std::string s = good;
             // Glyphs beyond the long metrics repeat the last advance, and with a count of 0 there
             // is none to repeat.
             Patch16(s, at("hhea") + 34, 0);
             return s;
         },
         "numberOfHMetrics 0"},
        {"more long metrics than hmtx holds",
         [&] {
             std::string s = good;
             // Each long metric takes 4 bytes, so 9000 of them need 36000, while the table holds 5
             // glyphs x 4 = 20.
             Patch16(s, at("hhea") + 34, 9000);
             return s;
         },
         "hmtx table: 36000 bytes at 0 outside its 20 bytes"},
        {"cmap subtable outside",
         [&] {
             std::string s = good;
             // The cmap header takes 4 bytes and each encoding record 8, with the subtable offset
             // 4 bytes into the record. Byte 16 is therefore the offset in the second record.
             Patch32(s, at("cmap") + 16, 60000);
             return s;
         },
         "cmap table: 2 bytes at 60000"},
        {"segment count past the table",
         [&] {
             std::string s = good;
             // The field holds twice the segment count. Four arrays of 4000 bytes and 2 bytes of
             // padding make 16002, starting 14 bytes into the subtable at 20, which is 34.
             Patch16(s, at("cmap") + 20 + 6, 4000);
             return s;
         },
         "cmap table: 16002 bytes at 34"},
        {"range offset past the table",
         [&] {
             FontSpec f = Sample();
             f.rangeOffsets = true;
             std::string s = BuildFont(f);
             // Four ranges and the closing segment make five. The first range offset comes after a
             // 14-byte header, 2 bytes of padding and three arrays of 2 x 5 bytes. The layout
             // differs from the good font, so the directory is read again.
             Patch16(s, Directory(s).at("cmap").first + 20 + 16 + 6 * 5, 30000);
             return s;
         },
         "cmap table: 2 bytes at "},
        {"overlapping segments",
         [&] {
             FontSpec f = Sample();
             // Segments are counted from 0: the one for 65 lies inside 32 to 90, which makes it
             // segment 1.
             f.map = {{32, 90, 1}, {65, 65, 2}};
             return BuildFont(f);
         },
         "cmap table: segment 1 overlaps the one before"},
        {"loca too short",
         [&] {
             std::string s = good;
             // Four bytes hold two short offsets, but five glyphs need six, since the end of each
             // glyph is the start of the next.
             Patch32(s, 12 + 16 * 6 + 12, 4);
             return s;
         },
         "loca table: 2 bytes at"},
        {"glyph data outside glyf",
         [&] {
             std::string s = good;
             // Short offsets are stored halved, so 0x7000 stands for 28672 x 2 = 57344. This is
             // the third entry, the start of the glyph for "A".
             Patch16(s, at("loca") + 4, 0x7000);
             return s;
         },
         "glyf table: 2 bytes at 57344"},
        {"name string outside",
         [&] {
             std::string s = good;
             // Name records follow a 6-byte header, 12 bytes each, with the string offset at 10.
             // Record 3 is "Sample Sans Bold", the one that the language rule picks; its 16
             // characters take 32 bytes in UTF-16.
             Patch16(s, at("name") + 6 + 12 * 3 + 10, 5000);
             return s;
         },
         "name table: 32 bytes at"},
        {"no full name",
         [&] {
             FontSpec f = Sample();
             f.names = {Name{3, 1, 1033, 1, "Family"}};
             return BuildFont(f);
         },
         "name table: no full name of platform 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded l = Load(c.make(), "BAD");
        EXPECT_EQ(l.name, "");
        EXPECT_EQ(l.error, 321);
        // The message has a fixed form: the general text, the fault in brackets, then the full
        // path. Checking both ends as well as the fault keeps that form intact.
        EXPECT_EQ(l.description.rfind("Invalid file format (", 0), 0u) << l.description;
        EXPECT_NE(l.description.find(c.fault), std::string::npos) << l.description;
        EXPECT_NE(l.description.find(") - /"), std::string::npos) << l.description;
        EXPECT_EQ(l.fonts, 0u);
        EXPECT_EQ(l.pdf.find("/FontDescriptor"), std::string::npos);
    }
}

// Every prefix of a real font is read or refused with error 321, never with another error;
// the whole font reads with its name and fixed pitch.
TEST(TrueTypeFonts, TruncatedRealFont) {
    const std::string font = ReadFile(kDejaVu + "DejaVuSansMono.ttf");
    // A font of this size gives more than a hundred prefixes at steps of 997 bytes. The step is
    // odd, so the cuts fall on even and odd lengths in turn.
    ASSERT_GT(font.size(), 100000u);
    for (std::size_t n = 0; n < font.size(); n += 997) {
        const std::string part = font.substr(0, n);
        try {
            // Either outcome is accepted. An exception of another type is not caught here and
            // fails the test.
            const vorn::pdf::truetype::FontFile f(part);
        } catch (const vorn::pdf::RuntimeError& e) {
            ASSERT_EQ(e.number(), 321) << n;
        }
    }
    const vorn::pdf::truetype::FontFile whole(font);
    EXPECT_EQ(whole.fullName, "DejaVuSansMono");
    EXPECT_TRUE(whole.fixedPitch);
}

} // namespace

// A full name with PDF delimiters is written as a PDF name (#xx); the same font loaded twice
// gets two resource names.
TEST(TrueTypeFonts, NamesStayValidPdfNames) {
    FontSpec f = Sample();
    // The blank is dropped from the name, while the brackets, the slash and the number sign must
    // be escaped as #28, #29, #2F and #23. The weight of 400 keeps a ",Bold" suffix out of the
    // expected names.
    f.names = {Name{3, 1, 1033, 4, "Odd (Name)/1#"}};
    f.weight = 400;
    TempDir dir("truetype-names");
    const std::string font = (dir / "odd.ttf").string();
    WriteFile(font, BuildFont(f));
    const std::string out = (dir / "n.pdf").string();
    const std::string result =
        RunScript(dir.path(), "BeginDoc \"" + out + "\"\nBeginPage\nAddFont \"" + font +
                                  "\" \"\" -1 0\nDrawText 10 20 \"One\" 1\nAddFont \"" + font +
                                  "\" \"\" -1 238\nDrawText 10 40 \"Two\" 1\nEndPage\nEndDoc\n");
    EXPECT_EQ(result, "BeginDoc: " + out +
                          "\nBeginPage: 1\nAddFont: \"Odd(Name)/1#\"\nAddFont: \"Odd(Name)/1#\"\n");
    ExpectSound(out);
    const auto fonts = Lines(Tool("pdffonts " + Quote(out)));
    ASSERT_EQ(fonts.size(), 4u);
    // pdffonts decodes the escapes, so the readable name comes back here, while the raw file below
    // must show the escaped form.
    EXPECT_EQ(fonts[2].substr(0, 13), "Odd(Name)/1# ");
    EXPECT_EQ(fonts[3].substr(0, 13), "Odd(Name)/1# ");
    const std::string pdf = ReadFile(out);
    EXPECT_NE(pdf.find("/Name /TOdd#28Name#29#2F1#23 /BaseFont /Odd#28Name#29#2F1#23 "),
              std::string::npos);
    // The second load of the name gets its charset appended to the resource name. Without that,
    // both texts would refer to one resource, although the encodings differ.
    EXPECT_NE(pdf.find("/Name /TOdd#28Name#29#2F1#23-238 /BaseFont /Odd#28Name#29#2F1#23 "),
              std::string::npos);
    EXPECT_EQ(Lines(Tool("pdftotext " + Quote(out) + " -")),
              (std::vector<std::string>{"One", "Two"}));
}
