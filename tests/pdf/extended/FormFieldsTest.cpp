// Form fields and scripts as independent tools see them: qpdf's form view (names, types, flags,
// values, choices, quadding, annotation flags), the scripts behind every action resolved
// through qpdf's object dump, qpdf --check on every file, and the widget dictionaries' keys.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "form_tools.h"
#include "pdf/engine_test_util.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

using vorn::pdf::test_access::Graphics;
using vorn::pdf::test_access::Writer;

using namespace vorn::pdf;
using namespace vorn::pdf::test;

namespace {

// Fixes the clock and the prefix for the scripts below. The prefix comes back in the font names of
// the default appearance, as in /PFXArial.
const char* kHead = "@clock 2024-01-02 03:04:05\n@prefix PFX\n";

// The widget dictionary of the field with the given name, as written in the file.
std::string Widget(const std::string& raw, const std::string& name) {
    // The closing parenthesis and the blank belong to the search, so "total" finds neither
    // "totals" nor "total.sub". From the name the search goes back to the start of the dictionary
    // and on to endobj, which relies on the widget opening with exactly this text. An absent field
    // gives an empty string, so a check that some key is missing would pass on it.
    const std::size_t t = raw.find("/T (" + name + ") ");
    if (t == std::string::npos)
        return {};
    const std::size_t b = raw.rfind("<< /Type /Annot /Subtype /Widget", t);
    const std::size_t e = raw.find("endobj", t);
    return raw.substr(b, e - b);
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// After the name, the type and the rectangle, DrawField takes a value and an argument whose
// meaning depends on the type: 30 is the /MaxLen of the text field, 2 picks the second option Y of
// the combo box counted from 1, 0 picks none in the list, and for the push button it is the script
// behind /A.
TEST(FormFields, QpdfShowsTheFieldsWithTheirValuesAndChoices) {
    TempDir dir("forms");
    const auto pdf = dir / "form.pdf";
    std::string script = std::string(kHead) + "BeginDoc \"" + pdf.string() + "\"\nBeginPage 0\n" +
                         "SetFont \"Arial\" 10\n"
                         "DrawField \"name\" 0 10 10 100 20 \"Mario (Rossi)\" 30 \"Your name\" 0\n"
                         "DrawField \"combo\" 3 10 40 100 20 \"X|Y|Z\" 2 \"\" 0\n"
                         "DrawField \"list\" 2 10 70 100 60 \"A|B\" 0 \"\" 0\n"
                         "DrawField \"ok\" 1 10 140 20 20 TRUE \"\" \"\" 0\n"
                         "DrawField \"no\" 1 40 140 20 20 no \"\" \"\" 0\n"
                         "DrawField \"r\" 4 10 170 20 20 false \"\" \"\" 0\n"
                         "DrawField \"go\" 5 10 200 60 20 \"Go\" \"app.alert('hi');\" \"\" 0\n"
                         "EndPage\nBeginPage 0\n";
    // More fields on one page than the table's first capacity.
    for (int i = 1; i <= 12; ++i)
        script += "DrawField \"f" + std::to_string(i) + "\" 0 10 " + std::to_string(20 * i) +
                  " 50 15 \"v" + std::to_string(i) + "\" 0 \"\" 0\n";
    // The second page is still open here; EndDoc has to finish it, or its twelve fields would be
    // missing from the dump.
    script += "EndDoc\n";
    RunScript(dir, script);
    ExpectQpdfClean(pdf);
    // Each row ends with the value, the default value, the choices, the quadding and the
    // annotation flags. In the flags column 131072 marks a combo box, 65536 a push button, and
    // 49152 is 32768 + 16384 for a radio button that cannot be switched off by a click. The value
    // of "ok" is the name /S#EC; its byte EC is not valid UTF-8 by itself and shows up as the
    // replacement character.
    std::string expected = "field|name|/Tx|0|Mario (Rossi)|Mario (Rossi)||0|4\n"
                           "field|combo|/Ch|131072|Y|Y|X,Y,Z|0|4\n"
                           "field|list|/Ch|0|||A,B|0|4\n"
                           "field|ok|/Btn|0|/S\xEF\xBF\xBD|/Yes||0|4\n"
                           "field|no|/Btn|0||||0|4\n"
                           "field|r|/Btn|49152||||0|4\n"
                           "field|go|/Btn|65536||||0|4\n";
    for (int i = 1; i <= 12; ++i)
        expected += "field|f" + std::to_string(i) + "|/Tx|0|v" + std::to_string(i) + "|v" +
                    std::to_string(i) + "||0|4\n";
    // Both pages list their widgets as annotations.
    expected += "ANNOTS|1|7\nANNOTS|2|12\nCO|\nFA|go|A|app.alert('hi');\n";
    EXPECT_EQ(FormDump(pdf), expected);
    int status = -1;
    EXPECT_TRUE(
        Has(RunTool("pdfinfo " + Quote(pdf.string()), &status), "Form:            AcroForm\n"));

    // The raw dictionary shows what the dump leaves out: the border style, the length limit and
    // the default appearance.
    const std::string raw = ReadFile(pdf);
    const std::string name = Widget(raw, "name");
    EXPECT_TRUE(Has(name, " /F 4 ")) << name;
    EXPECT_TRUE(Has(name, "/BS << /Type /Border /W 1 /S /S>>")) << name;
    EXPECT_TRUE(Has(name, " /MaxLen 30 ")) << name;
    EXPECT_TRUE(Has(name, " /DA (/PFXArial 10 Tf 0 0 0 rg ) ")) << name;
    EXPECT_TRUE(Has(Widget(raw, "ok"), " /V /S#EC /DV /Yes ")) << Widget(raw, "ok");
    EXPECT_TRUE(Has(Widget(raw, "combo"), "/Opt [ (X)(Y)(Z) ]  /DV (Y) /V (Y)"))
        << Widget(raw, "combo");
    // Without a default option: the options and no value.
    EXPECT_TRUE(Has(Widget(raw, "list"), "/Opt [ (A)(B) ] ")) << Widget(raw, "list");
    EXPECT_FALSE(Has(Widget(raw, "list"), "/DV ")) << Widget(raw, "list");
    EXPECT_TRUE(Has(Widget(raw, "go"), "/MK << /CA (Go) ")) << Widget(raw, "go");
}

// Several cases set competing bits to pin which one wins. 2048 beats 4096, giving /Q 2; width 2
// from 32768 beats width 3 from 65536; the border styles rank dashed, inset, bevelled, underlined;
// and 90 degrees beats 180, which beats 270. Reordering the tests of these bits in the engine
// would break those cases.
TEST(FormFields, OptionBitsWriteTheirKeys) {
    // `options` is the sum passed to DrawField. Each text in `present` must occur in the widget's
    // dictionary and each in `absent` must not.
    struct Case {
        const char* name;
        int type;
        long options;
        std::vector<std::string> present, absent;
    };
    // Annotation flags start at 4: option 1 adds 2, giving 6, and option 2 takes the 4 away, so 3
    // leaves 2, and 2 alone leaves nothing and no /F is written. The options 8, 16, 32 and 128
    // together give /Ff 1 + 4096 + 8192 + 2097152 = 2109441. The bit that gives a check box the
    // mark (5) leaves a radio button at (l). A type outside the known ones, such as 9, still
    // becomes a widget but has neither /FT nor /MK.
    const std::vector<Case> cases = {
        {"plain",
         0,
         0,
         {" /F 4 ", "/W 1 /S /S>>", " /Ff 0 ", " /BC [ 0 0 0 ] ", " /BG [ 1 1 1 ] "},
         {"/Q "}},
        {"hidden", 0, 1, {" /F 6 "}, {}},
        {"noprint", 0, 2, {"]\r/BS"}, {"/F "}},
        {"both", 0, 3, {" /F 2 "}, {}},
        {"nobg", 0, 4, {" /BC [ 0 0 0 ] "}, {"/BG"}},
        {"flags", 0, 8 + 16 + 32 + 128, {" /Ff 2109441 "}, {}},
        {"right", 0, 2048 + 4096, {"\r/Q 2 "}, {"/Q 1"}},
        {"centre", 0, 4096, {"\r/Q 1 "}, {}},
        {"auto", 0, 8192, {"/PFXArial 0 Tf 0 0 0 rg "}, {}},
        {"noborder", 0, 16384, {" /BG [ 1 1 1 ] "}, {"/BS", "/BC"}},
        {"w2dash", 0, 32768 + 65536 + 131072 + 524288, {"/W 2 /S /D /D [ 1 1 ]>>"}, {}},
        {"w3inset", 0, 65536 + 524288 + 262144, {"/W 3 /S /I>>"}, {}},
        {"bevel", 0, 262144 + 1048576, {"/W 1 /S /B>>"}, {}},
        {"under", 0, 1048576, {"/W 1 /S /U>>"}, {}},
        {"rot90",
         0,
         67108864 + 134217728 + 268435456,
         {"/BG [ 1 1 1 ] /R 90 >>"},
         {"/R 180", "/R 270"}},
        {"rot180", 0, 134217728 + 268435456, {"/R 180 "}, {"/R 270"}},
        {"rot270", 0, 268435456, {"/R 270 "}, {}},
        {"cross", 1, 0, {"/CA (4) "}, {}},
        {"style5", 1, 4194304 + 8388608 + 2097152, {"/CA (5) "}, {}},
        {"styleF", 1, 8388608 + 2097152, {"/CA (F) "}, {}},
        {"stylel", 1, 2097152 + 16777216, {"/CA (l) "}, {}},
        {"styleH", 1, 16777216 + 33554432, {"/CA (H) "}, {}},
        {"stylen", 1, 33554432, {"/CA (n) "}, {}},
        {"radio", 4, 4194304 + 8, {"/Ff 49153 ", "/CA (l) "}, {}},
        {"push", 5, 8, {"/Ff 65537 /DA", "/CA (push) "}, {"/A <<"}},
        {"combo", 3, 8, {"/FT /Ch /Ff 131073 "}, {"/DV"}},
        {"other", 9, 0, {" /F 4 "}, {"/FT", "/MK"}},
    };
    TempDir dir("forms-bits");
    const auto pdf = dir / "bits.pdf";
    std::string script = std::string(kHead) + "BeginDoc \"" + pdf.string() +
                         "\"\nBeginPage 0\nSetFont \"Arial\" 10\n";
    // Grows by 25 inside the loop, so that no two fields overlap. The name doubles as the value,
    // which is why the push button shows (push). The argument after it is empty, so the combo box
    // gets no default and the button no action.
    int y = 0;
    for (const Case& c : cases)
        script += "DrawField \"" + std::string(c.name) + "\" " + std::to_string(c.type) + " 10 " +
                  std::to_string(y += 25) + " 50 15 \"" + c.name + "\" \"\" \"\" " +
                  std::to_string(c.options) + "\n";
    script += "EndDoc\n";
    RunScript(dir, script);
    ExpectQpdfClean(pdf);
    const std::string raw = ReadFile(pdf);
    for (const Case& c : cases) {
        const std::string w = Widget(raw, c.name);
        // Stops here because the checks on `absent` would all succeed on an empty string.
        ASSERT_FALSE(w.empty()) << c.name;
        for (const std::string& p : c.present)
            EXPECT_TRUE(Has(w, p)) << c.name << ": " << p << "\n" << w;
        for (const std::string& p : c.absent)
            EXPECT_FALSE(Has(w, p)) << c.name << ": " << p << "\n" << w;
    }
    // The same bits as qpdf reads them.
    const std::string dump = FormDump(pdf);
    EXPECT_TRUE(Has(dump, "field|right|/Tx|0|right|right||2|4\n")) << dump;
    EXPECT_TRUE(Has(dump, "field|centre|/Tx|0|centre|centre||1|4\n")) << dump;
    EXPECT_TRUE(Has(dump, "field|flags|/Tx|2109441|")) << dump;
    EXPECT_TRUE(Has(dump, "field|both|/Tx|0|both|both||0|2\n")) << dump;
    // None of these needs more than the base version.
    EXPECT_EQ(raw.substr(0, 8), "%PDF-1.3");
}

TEST(FormFields, NewerFlagsRaiseTheVersion) {
    const std::vector<std::pair<long, std::string>> cases = {
        {256, "%PDF-1.4"}, {512, "%PDF-1.4"}, {1024, "%PDF-1.5"}, {256 + 512 + 1024, "%PDF-1.5"}};
    // One document for each case, since the version belongs to the whole file. With the three
    // options together the highest need wins and the header says 1.5.
    for (const auto& [options, header] : cases) {
        TempDir dir("forms-version");
        const auto pdf = dir / "v.pdf";
        RunScript(dir, std::string(kHead) + "BeginDoc \"" + pdf.string() +
                           "\"\nBeginPage 0\nSetFont \"Arial\" 10\n" +
                           "DrawField \"t\" 0 10 10 50 15 \"\" 0 \"\" " + std::to_string(options) +
                           "\nEndDoc\n");
        ExpectQpdfClean(pdf);
        EXPECT_EQ(ReadFile(pdf).substr(0, 8), header) << options;
        const std::string dump = FormDump(pdf);
        // Translates the options into the flag bits of the file; the three together give 4194304 +
        // 8388608 + 16777216 = 29360128.
        const long flags = (options & 256 ? 4194304 : 0) + (options & 512 ? 8388608 : 0) +
                           (options & 1024 ? 16777216 : 0);
        EXPECT_TRUE(Has(dump, "field|t|/Tx|" + std::to_string(flags) + "|")) << dump;
    }
}

// An event given for "total" also reaches "total.sub", whose name continues after a period, but
// not "totals". Event 8 is the calculation and enters both fields in the calculation order as
// well. Event 0 on "go" replaces the script that DrawField had put there, so first() is gone from
// the result. "tot" is the beginning of several names but the name of no field, and is ignored.
TEST(FormFields, FieldEventsReachTheFieldAndItsChildren) {
    TempDir dir("forms-events");
    const auto pdf = dir / "events.pdf";
    RunScript(dir, std::string(kHead) + "BeginDoc \"" + pdf.string() + "\"\nBeginPage 0\n" +
                       // Without fields on the page an event is ignored.
                       "OnFieldEvent 1 \"total\" \"early();\"\n"
                       "SetFont \"Arial\" 10\n"
                       "DrawField \"total\" 0 10 10 50 15 \"\" 0 \"\" 0\n"
                       "DrawField \"total.sub\" 0 10 30 50 15 \"\" 0 \"\" 0\n"
                       "DrawField \"totals\" 0 10 50 50 15 \"\" 0 \"\" 0\n"
                       "DrawField \"go\" 5 10 70 50 15 \"Go\" \"first();\" \"\" 0\n"
                       "OnFieldEvent 8 \"total\" \"sum();\"\n"
                       "OnFieldEvent 0 \"go\" \"second();\"\n"
                       "OnFieldEvent 1 \"go\" \"down();\"\n"
                       "OnFieldEvent 2 \"go\" \"enter();\"\n"
                       "OnFieldEvent 3 \"go\" \"exit();\"\n"
                       "OnFieldEvent 4 \"go\" \"focus();\"\n"
                       "OnFieldEvent 5 \"go\" \"blur();\"\n"
                       "OnFieldEvent 6 \"totals\" \"key();\"\n"
                       "OnFieldEvent 7 \"totals\" \"valid();\"\n"
                       "OnFieldEvent 9 \"totals\" \"format();\"\n"
                       // Ignored: an event outside the table, an empty script, an unknown field.
                       "OnFieldEvent 10 \"totals\" \"never();\"\n"
                       "OnFieldEvent -1 \"totals\" \"never();\"\n"
                       "OnFieldEvent 1 \"totals\" \"\"\n"
                       "OnFieldEvent 1 \"tot\" \"unused();\"\n"
                       "EndDoc\n");
    ExpectQpdfClean(pdf);
    const std::string dump = FormDump(pdf);
    // Cuts off the field and ANNOTS rows, leaving the calculation order and the actions. The
    // actions of a field come sorted by key, not in the order of the calls.
    const std::string events = dump.substr(dump.find("CO|"));
    EXPECT_EQ(events, "CO|total,total.sub\n"
                      "FA|total|C|sum();\n"
                      "FA|total.sub|C|sum();\n"
                      "FA|totals|F|format();\n"
                      "FA|totals|K|key();\n"
                      "FA|totals|V|valid();\n"
                      "FA|go|A|second();\n"
                      "FA|go|Bl|blur();\n"
                      "FA|go|D|down();\n"
                      "FA|go|E|enter();\n"
                      "FA|go|Fo|focus();\n"
                      "FA|go|X|exit();\n");
    // Poppler names each entry by its event.
    int status = -1;
    // second() is listed twice because field and widget are one dictionary here, and its /A is
    // reported once for each role. sum() is listed twice because two fields carry it.
    EXPECT_EQ(RunTool("pdfinfo -js " + Quote(pdf.string()), &status),
              "Calculate Field:\nsum();\n\n"
              "Calculate Field:\nsum();\n\n"
              "Field Modified:\nkey();\n\n"
              "Format Field:\nformat();\n\n"
              "Validate Field:\nvalid();\n\n"
              "Field Activated:\nsecond();\n\n"
              "Widget Annotation Activated:\nsecond();\n\n"
              "Widget Annotation Cursor Enter:\nenter();\n\n"
              "Widget Annotation Cursor Leave:\nexit();\n\n"
              "Widget Annotation Mouse Pressed:\ndown();\n\n"
              "Widget Annotation Focus In:\nfocus();\n\n"
              "Widget Annotation Focus Out:\nblur();\n\n");
    EXPECT_FALSE(Has(ReadFile(pdf), "never();"));
    EXPECT_FALSE(Has(ReadFile(pdf), "early();"));
}

// The last argument of OnDocEvent decides what happens to a script already in the slot: with 0 the
// new one is appended, as in open1();open2();, and with -1 it takes the slot over, so old(); is
// lost. Events 0 and 1 belong to the page open at the time, 2 to 7 to the document, and 8 goes
// into the name dictionary. 9 and -1 lie outside the table and are ignored.
TEST(FormFields, DocumentAndPageScripts) {
    TempDir dir("forms-doc");
    const auto pdf = dir / "doc.pdf";
    RunScript(dir,
              std::string(kHead) + "BeginDoc \"" + pdf.string() + "\"\n" +
                  "OnDocEvent 2 \"open1();\" 0\nOnDocEvent 2 \"open2();\" 0\n"
                  "OnDocEvent 5 \"save1();\" 0\nOnDocEvent 5 \"save2();\" 0\n"
                  "OnDocEvent 3 \"old();\" 0\nOnDocEvent 3 \"close();\" -1\n"
                  "OnDocEvent 4 \"wp();\" 0\nOnDocEvent 6 \"dp();\" 0\nOnDocEvent 7 \"ds();\" 0\n"
                  "OnDocEvent 8 \"var g = 1;\" 1\n"
                  "OnDocEvent 9 \"never();\" 0\nOnDocEvent -1 \"never();\" 0\n"
                  "BeginPage 0\nOnDocEvent 0 \"po();\" 0\nOnDocEvent 1 \"pc();\" 0\n"
                  "BeginPage 0\nOnDocEvent 1 \"pc2();\" 0\n"
                  // The slots of a page are emptied by the next page.
                  "BeginPage 0\n"
                  "EndDoc\n");
    ExpectQpdfClean(pdf);
    EXPECT_EQ(FormDump(pdf), "DOC|OpenAction|open1();open2();\n"
                             "DOC|DP|dp();\n"
                             "DOC|DS|ds();\n"
                             "DOC|WC|close();\n"
                             "DOC|WP|wp();\n"
                             "DOC|WS|save1();save2();\n"
                             "PAGE|1|C|pc();\n"
                             "PAGE|1|O|po();\n"
                             "PAGE|2|C|pc2();\n"
                             "NAMES|globalscript|var g = 1;\n");
    // Poppler names each slot by its event.
    int status = -1;
    // The opening script is not in this list, so the dump above is what checks it.
    EXPECT_EQ(RunTool("pdfinfo -js " + Quote(pdf.string()), &status),
              "Name Dictionary \"globalscript\":\nvar g = 1;\n\n"
              "Before Close Document:\nclose();\n\n"
              "Before Save Document:\nsave1();save2();\n\n"
              "After Save Document:\nds();\n\n"
              "Before Print Document:\nwp();\n\n"
              "After Print Document:\ndp();\n\n"
              "Page Open:\npo();\n\n"
              "Page Close:\npc();\n\n"
              "Page Close:\npc2();\n\n");
    EXPECT_EQ(status, 0);
    const std::string raw = ReadFile(pdf);
    // The header rises because of the document's closing, saving and printing events; the next
    // test uses 0, 1, 2 and 8 and stays at 1.3.
    EXPECT_EQ(raw.substr(0, 8), "%PDF-1.4");
    EXPECT_FALSE(Has(raw, "never();"));
}

TEST(FormFields, ScriptsBeforePageAndDocumentStayAtTheBaseVersion) {
    TempDir dir("forms-base");
    const auto pdf = dir / "base.pdf";
    RunScript(dir, std::string(kHead) + "BeginDoc \"" + pdf.string() + "\"\nBeginPage 0\n" +
                       "OnDocEvent 0 \"a();\" 0\nOnDocEvent 1 \"b();\" 0\nOnDocEvent 2 \"c();\" 0\n"
                       "OnDocEvent 8 \"d();\" 0\nEndDoc\n");
    ExpectQpdfClean(pdf);
    EXPECT_EQ(ReadFile(pdf).substr(0, 8), "%PDF-1.3");
}

TEST(FormFields, ColoursOfBackgroundBorderAndText) {
    // The first character of a colour tells its kind: # is RGB, % gray and @ CMYK, which end up as
    // rg, g and k in the appearance string. `parts` runs to the closing brackets of /MK, so an
    // extra key fails the check. An empty `border` means that /BS must be missing.
    struct Case {
        const char* fill;
        bool fillOff;
        const char* line;
        bool lineOff;
        const char* text;
        std::string parts, border, da;
    };
    const std::vector<Case> cases = {
        {"@0 0 0 0.2", false, "#1 0 0", false, "@0.1 0.2 0.3 0.4",
         " /MK << /BC [ 1 0 0 ]  /BG [ 0 0 0 0.2 ] >>", "/BS << /Type /Border /W 1 /S /S>>",
         "Tf 0.1 0.2 0.3 0.4 k )"},
        // A gray or CMYK line gets the border colour but no border style; a disabled fill
        // gives no background; a disabled RGB line no style.
        {"%0.5", true, "%0.25", false, "%0.75", " /MK << /BC [ 0.25 ] >>", "", "Tf 0.75 g )"},
        {"#0 1 0", false, "#0 0 1", true, "#0 0 1", " /MK << /BC [ 0 0 1 ]  /BG [ 0 1 0 ] >>", "",
         "Tf 0 0 1 rg )"},
        // A pattern colour has no components: no key and no colour operator.
        {"STRIPES", false, "STRIPES", false, "STRIPES", " /MK <<>>", "", "10 Tf )"},
    };
    for (const Case& c : cases) {
        enginetest::TempDir dir;
        const std::string file = dir / "colours.pdf";
        vbPDF pdf(enginetest::FixedHooks());
        pdf.BeginDoc(file);
        pdf.BeginPage(0);
        pdf.SetFont("Arial", 10);
        // Sets the drawing state directly; it has to be filled before DrawField, which takes its
        // colours from it.
        GraphicsState& gs = Graphics(pdf).current();
        gs.fill = c.fill;
        gs.fillDisabled = c.fillOff;
        gs.line = c.line;
        gs.lineDisabled = c.lineOff;
        gs.text = c.text;
        pdf.DrawField("c", 0, 10, 10, 50, 15, "", "", "", 0);
        pdf.EndDoc();
        ExpectQpdfClean(file);
        const std::string w = Widget(ReadFile(file), "c");
        EXPECT_TRUE(Has(w, c.parts)) << c.fill << "\n" << w;
        if (c.border.empty())
            EXPECT_FALSE(Has(w, "/BS")) << w;
        else
            EXPECT_TRUE(Has(w, c.border)) << w;
        EXPECT_TRUE(Has(w, c.da)) << w;
    }
}

TEST(FormFields, DecimalFontSizeWhateverTheLocale) {
    // Copied into a string at once, because the buffer setlocale points to may be overwritten by
    // the next call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "it_IT.UTF-8"), nullptr) << "locale it_IT.UTF-8 missing";
    const std::locale savedGlobal = std::locale::global(std::locale("it_IT.UTF-8"));
    enginetest::TempDir dir;
    const std::string file = dir / "size.pdf";
    {
        // Drawing and EndDoc both run while the Italian locale is in force, and the block destroys
        // the engine before it is lifted. Numbers formatted through the locale would come out as
        // 10,5 and break the PDF syntax.
        vbPDF pdf(enginetest::FixedHooks());
        pdf.BeginDoc(file);
        pdf.BeginPage(0);
        pdf.SetFont("Arial", 10.5f);
        pdf.SetScale(2, 0); // millimetres
        pdf.DrawField("s", 0, 10.5f, 20, 30, 5, "", "", "", 0);
        pdf.EndDoc();
    }
    // Restored before the checks, so that a failure cannot leave the locale to later tests. The
    // order matters: setting a named global locale also sets the C locale, so setlocale comes last
    // to bring back the saved one.
    std::locale::global(savedGlobal);
    std::setlocale(LC_ALL, saved.c_str());
    ExpectQpdfClean(file);
    const std::string w = Widget(ReadFile(file), "s");
    // The font size stays in points although the scale is millimetres. For the far corner below, x
    // is 10.5 + 30 = 40.5 mm = 114.803 points, and y is 842 less 25 mm, or 70.866 points, which
    // gives 771.134.
    EXPECT_TRUE(Has(w, "10.5 Tf 0 0 0 rg )")) << w;
    // x' = s x, y' = H - s y in points: 10.5 mm = 29.764, H - 20 mm = 842 - 56.693.
    EXPECT_TRUE(Has(w, "/Rect [ 29.764 785.307 114.803 771.134]")) << w;
}

TEST(FormFields, IgnoredUnderPdfaAndRefusedWithoutFont) {
    enginetest::TempDir dir;
    const std::string file = dir / "pdfa.pdf";
    vbPDF pdf(enginetest::FixedHooks());
    pdf.BeginDoc(file);
    pdf.BeginPage(0);
    // The default appearance must name a font.
    try {
        // The refused call must leave nothing behind: the same name is drawn again once a font is
        // set, and the dump at the end shows one field.
        pdf.DrawField("x", 0, 10, 10, 50, 15, "", "", "", 0);
        ADD_FAILURE() << "no error without a font";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    pdf.SetFont("Arial", 10);
    pdf.DrawField("x", 0, 10, 10, 50, 15, "", "", "", 0);
    // Switched on after the field is drawn, so that the field event has a target and is ignored
    // for the mode alone. It is switched off again before EndDoc, and the calls must have been
    // dropped at once, not held back until then.
    Writer(pdf).SetPdfa(true);
    pdf.OnFieldEvent(1, "x", "never();");
    pdf.OnDocEvent(2, "never();", 0);
    pdf.OnDocEvent(0, "never();", 0);
    Writer(pdf).SetPdfa(false);
    pdf.EndDoc();
    ExpectQpdfClean(file);
    EXPECT_EQ(FormDump(file), "field|x|/Tx|0||||0|4\nANNOTS|1|1\nCO|\n");
    EXPECT_FALSE(Has(ReadFile(file), "never"));
}
