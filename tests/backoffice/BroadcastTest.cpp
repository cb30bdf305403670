// Broadcast messages: the RTF writer's bytes, the read-back of every format it writes, RTF of
// other writers, unrtf reading a written message with its accents; the editor's rules (sizes,
// alignment cycle, initial capitals, descriptions that cannot be file names).

#include "backoffice/broadcast_editor.h"
#include "backoffice/rich_text.h"

#include "platform/process.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::backoffice;
using vorn::test::TestFolder;

namespace vorn::backoffice {
// Readable failures: one line per run.
void PrintTo(const RichText& t, std::ostream* os) {
    // The alignment number is printed even for a paragraph without runs, so the empty third
    // paragraph of sample() still shows in a failure as a line of its own.
    for (const Paragraph& p : t.paragraphs) {
        *os << "\n[" << static_cast<int>(p.align) << "]";
        for (const TextRun& r : p.runs)
            *os << " <" << r.format.font << " " << r.format.size << " " << r.format.bold
                << r.format.italic << r.format.underline << r.format.strike << " "
                << r.format.colour << " '" << r.text << "'>";
    }
}
} // namespace vorn::backoffice

namespace {

// A run given no format takes CharFormat's defaults. TheWritersBytes pins them down as Segoe UI,
// \fs20 (10 points) and black, so changing a default there breaks the expected bytes.
TextRun run(std::string text, CharFormat f = {}) { return {std::move(f), std::move(text)}; }

// The four flags are positional: bold, italic, underline, strike. The colour keeps red in its low
// byte, so 255 is written as \red255\green0\blue0.
CharFormat fmt(std::string font, double size, bool b, bool i, bool u, bool s, uint32_t colour) {
    return {std::move(font), size, b, i, u, s, colour};
}

// One text holding what a round trip could lose: characters that RTF must escape, a tab,
// half-point sizes, an empty paragraph and three alignments. Accented literals have to reach the
// program as single Windows-1252 bytes, since the reader gives back one byte per letter.
RichText sample() {
    RichText t;
    t.paragraphs.push_back(
        {Alignment::Left,
         {run("Avviso: la consegna è sospesa "),
          run("oggi", fmt("Segoe UI", 10, true, false, false, false, 0)),
          run(" per {lavori} \\ €", fmt("Arial", 14.5, false, true, true, false, 0x0000FF))}});
    t.paragraphs.push_back(
        {Alignment::Centre,
         {run("CENTRO\tbarrato", fmt("Arial", 12, true, true, false, true, 0x00FF00))}});
    t.paragraphs.push_back({Alignment::Right, {}});
    t.paragraphs.push_back(
        {Alignment::Right,
         {run("à destra", fmt("Segoe UI", 4.5, false, false, false, false, 0x808080))}});
    return t;
}

TEST(RichText, TheWritersBytes) {
    RichText t;
    t.paragraphs.push_back(
        {Alignment::Left,
         {run("Perché "), run("sì", fmt("Arial", 12, true, false, true, false, 255))}});
    t.paragraphs.push_back({Alignment::Centre, {run("{x}")}});
    t.paragraphs.push_back({Alignment::Right, {run("qc")}});
    EXPECT_EQ(
        rtfWrite(t),
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fnil\\fcharset0 "
        "Segoe UI;}{\\f1\\fnil\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs20\\cf1 Perch\\'e9 \\f1\\fs24\\cf2\\b\\ul s\\'ec\\par\r\n"
        "\\pard\\qc\\f0\\fs20\\cf1\\b0\\ulnone \\{x\\}\\par\r\n"
        // No change of format: the paragraph's word still ends before the text.
        "\\pard\\qr qc\\par\r\n"
        "}");
}

TEST(RichText, EveryFormatReadsBack) {
    const RichText t = sample();
    const std::string rtf = rtfWrite(t);
    EXPECT_EQ(rtfRead(rtf), t);
    // Written again, the same bytes.
    EXPECT_EQ(rtfWrite(rtfRead(rtf)), rtf);
    // A text without paragraphs must come back without any, not with one empty paragraph.
    EXPECT_EQ(rtfRead(rtfWrite(RichText{})), RichText{});
}

TEST(RichText, OtherWritersRtf) {
    // Groups to skip, \plain, \u with its replacement, a control symbol, an unknown word, a
    // colour table without the automatic entry, a font by \deff.
    const std::string rtf =
        "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss\\fprq2 Verdana;}}"
        "{\\colortbl\\red10\\green20\\blue30;}"
        "{\\*\\generator Riched20 10.0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title x}}\n"
        "\\pard\\sa200\\qr\\fs28 Caf\\u233?\\~\\'e0{\\b  grassetto}\\plain  piano\\par "
        "\\cf0 fine\\line ultima}";
    // \fs28 gives 14 points. In "\b  grassetto" the first space ends the control word and the
    // second belongs to the text. \plain returns to 12 points and to the font named by \deff, here
    // Verdana.
    RichText want;
    want.paragraphs.push_back(
        {Alignment::Right,
         {run("Caf\xE9\xA0\xE0", fmt("Verdana", 14, false, false, false, false, 0)),
          run(" grassetto", fmt("Verdana", 14, true, false, false, false, 0)),
          run(" piano", fmt("Verdana", 12, false, false, false, false, 0))}});
    // Paragraph properties carry over until \pard.
    want.paragraphs.push_back(
        {Alignment::Right, {run("fine", fmt("Verdana", 12, false, false, false, false, 0))}});
    // \line starts a new paragraph just as \par does, and the right alignment carries over to it.
    want.paragraphs.push_back(
        {Alignment::Right, {run("ultima", fmt("Verdana", 12, false, false, false, false, 0))}});
    EXPECT_EQ(rtfRead(rtf), want);
    EXPECT_THROW(rtfRead("Caro cliente, ..."), RtfError);
    EXPECT_THROW(rtfRead(""), RtfError);
    // Unbalanced and cut documents read what they hold.
    EXPECT_EQ(rtfRead("{\\rtf1 testo").plainText(), "testo");
    // The brace that closes the document ends the reading, so the b after the surplus braces is
    // dropped.
    EXPECT_EQ(rtfRead("{\\rtf1 a}}}b").plainText(), "a");
}

// Runs the external unrtf program, which must be installed on the test machine. It checks the
// written file with a reader that shares no code with rtfRead.
TEST(RichText, UnrtfReadsAWrittenMessageWithItsAccents) {
    TestFolder dir;
    TestFolder::write(dir / "MSG_A_avviso.broadcast", rtfWrite(sample()) + "\r\n");
    platform::ProcessRunner runner;
    platform::ProcessRequest r;
    r.argv = {"unrtf", "--text", (dir / "MSG_A_avviso.broadcast").string()};
    r.captureOutput = true;
    const auto out = runner.run(r);
    ASSERT_TRUE(out.succeeded()) << "unrtf: " << out.text();
    const std::string text = out.text();
    // unrtf writes the code page's bytes as they are.
    for (const char* part : {"Avviso: la consegna \xE8 sospesa oggi per {lavori} \\", "CENTRO",
                             "barrato", "\xE0 destra"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST(BroadcastRules, SizesAlignmentAndCapitals) {
    struct SizeCase {
        double size;
        bool bigger;
        std::optional<double> result;
    };
    // A step multiplies by 1.2 or 0.8 and is refused at the limits: 5 would give 4, which is
    // already too small, while 6 gives 4.8. Upwards 212 still gives 254.4, but 213 would give
    // 255.6.
    for (const SizeCase& c :
         {SizeCase{10, true, 12}, SizeCase{10, false, 8}, SizeCase{5, false, std::nullopt},
          SizeCase{6, false, 4.8}, SizeCase{212, true, 254.4}, SizeCase{213, true, std::nullopt},
          SizeCase{4, true, 4.8}}) {
        const auto r = nextSize(c.size, c.bigger);
        // Asserted before the value is read, so that an unexpected refusal ends the test instead
        // of dereferencing an empty optional.
        ASSERT_EQ(r.has_value(), c.result.has_value()) << c.size;
        if (r) {
            EXPECT_NEAR(*r, *c.result, 1e-9) << c.size;
        }
    }
    EXPECT_EQ(nextAlignment(Alignment::Left), Alignment::Right);
    EXPECT_EQ(nextAlignment(Alignment::Right), Alignment::Centre);
    EXPECT_EQ(nextAlignment(Alignment::Centre), Alignment::Left);
    // No alignment, as opposed to a known one, starts the cycle at Left.
    EXPECT_EQ(nextAlignment(std::nullopt), Alignment::Left);

    const std::pair<const char*, const char*> caps[] = {
        {"posta veloce-prioritaria", "Posta Veloce-Prioritaria"},
        {"scrivi a info@posta.it", "Scrivi A Info@posta.It"},
        {"l'avviso è qui", "L'Avviso \xC8 Qui"},
        {"fine. ", "Fine. "},
        {" a", " A"},
        {"\xE8x(y)z[w]{v}\xBFq\xC0r", "\xC8x(Y)Z[W]{V}\xBFQ\xC0r"},
        {"", ""},
    };
    for (const auto& [in, out] : caps)
        EXPECT_EQ(upperFIRST(in), out) << in;
}

TEST(BroadcastRules, DescriptionsThatCannotBeFileNames) {
    for (const char* ok : {"avviso", "avviso di servizio è", "v1.2", "a-b_c"})
        EXPECT_EQ(descriptionFault(ok), "") << ok;
    // Refused are the empty text, path separators, the characters Windows forbids in file names,
    // the name ".." and control characters including 0x7F. A single dot inside a name, as in
    // "v1.2", passes above.
    for (const char* bad : {"", "a\\b", "a/b", "c:x", "a*", "a?", "\"a\"", "<a>", "a|b", "..",
                            "..\\x", "a\tb", "a\x7F"})
        EXPECT_NE(descriptionFault(bad), "") << bad;
}

} // namespace
