// Notes, stamps, text notes, file-attachment icons and document attachments, checked with
// qpdf (annotation facts, --check, --list-attachments) and pdfdetach.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "pdf/engine_test_util.h"
#include "pdf/extended/annotations_links_tools.h"
#include "pdf/testing/engine_access.h"

using vorn::pdf::test_access::Content;
using vorn::pdf::test_access::Images;
using vorn::pdf::test_access::Pages;
using vorn::pdf::test_access::Security;
using vorn::pdf::test_access::Writer;

using namespace vorn::pdf;
using namespace vorn::pdf::test;

namespace {

// Runs drawing and attachment commands, mostly as small scripts, and examines the saved PDF with
// outside tools instead of the engine's own state. A typical test builds the script lines, runs
// them, looks in the output for results or raised errors, has qpdf check the file, and compares
// the annotation facts of a page. Detach fetches embedded files back, so that their bytes can be
// compared with BinaryBytes. A few tests drive the engine directly, where they need a state set
// through the access classes.
std::string Detach(const std::filesystem::path& file, const std::string& args,
                   int* status = nullptr) {
    return RunTool("pdfdetach " + args + " " + Quote(file.string()) + " 2>&1", status);
}

// Bytes of every value, then a longer run, so the round trip covers binary data.
std::string BinaryBytes() {
    std::string b;
    // An int counter is needed, since a char could not count through all 256 values.
    for (int i = 0; i < 256; ++i)
        b.push_back(static_cast<char>(i));
    // 251 is prime and does not divide 7919, so the run steps through 251 different values before
    // it repeats.
    for (int i = 0; i < 20000; ++i)
        b.push_back(static_cast<char>((i * 7919) % 251));
    // Data ending in line-end characters shows whether the exact length is kept, as a reader could
    // take them for the line break before endstream. The whole comes to 256 + 20000 + 3 = 20259
    // bytes.
    b += "\r\n\r";
    return b;
}

} // namespace

TEST(Notes, BoxAlignmentBorderAndAppearance) {
    struct Case {
        std::string args;   // after the text and box
        std::string expect; // a part of the annotation's facts
        std::string absent;
    };
    // The arguments are alignment, border style, two dash lengths and flags. Alignment 4 gives Q=1
    // and 2 gives Q=2, while 1 writes no Q at all. An unknown style such as 9 leaves out /S but
    // keeps the width, 0.5 mm times 2.8346 = 1.417 points. The box at 10 mm on a page 842 points
    // high has its top at 842 - 28.346 = 813.654.
    const std::vector<Case> cases = {
        {"1 0 0 0",
         "BS={/S:/S,/Type:/Border,/W:1.417} C=[1,1,1] Contents=Nota (1) DA=/PX+Arial 12 Tf 0 0 0 "
         "rg  F=0 "
         "Rect=[28.346,813.654,170.079,756.961] T=Ufficio",
         " Q="},
        {"4 1 3 2", "BS={/D:[3,2],/S:/D,/Type:/Border,/W:1.417}", ""},
        {"4 1 3 2", " Q=1 ", ""},
        {"2 2 0 0 4", "BS={/S:/B,/Type:/Border,/W:1.417}", ""},
        {"2 2 0 0 4", " F=4 Q=2 ", ""},
        {"1 3", "BS={/S:/I,", " Q="},
        {"1 4", "BS={/S:/U,", ""},
        {"1 9", "BS={/Type:/Border,/W:1.417}", ""},
    };
    TempDir dir("notes");
    const auto file = dir / "notes.pdf";
    std::vector<std::string> lines = {"BeginDoc \"" + file.string() + "\"",
                                      "SetDocProperty \"\" \"\" \"Ufficio\" \"\" \"\" \"\"",
                                      "SetScale 2",
                                      "BeginPage",
                                      "SetFont \"Arial\" 12",
                                      "SetLineWidth 0.5"};
    // The number in each text ties a note to its case, and its brackets also put string escaping
    // to the test.
    for (std::size_t i = 0; i < cases.size(); ++i)
        lines.push_back("DrawNote \"Nota (" + std::to_string(i + 1) + ")\" 10 10 50 20 " +
                        cases[i].args);
    lines.push_back("EndDoc");
    const std::string out = RunScript(dir, "notes", lines);
    EXPECT_EQ(out.find("Raised"), std::string::npos) << out;
    ExpectQpdfClean(file);
    const std::vector<std::string> notes = FactLines(Facts(file), "p1 FreeText ");
    // An assertion, not an expectation, because the loop below uses the same index for both lists.
    ASSERT_EQ(notes.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NE(notes[i].find(cases[i].expect), std::string::npos) << notes[i];
        // An empty text is found at position 0 in any string, so cases with nothing to exclude
        // must skip this check.
        if (!cases[i].absent.empty()) {
            EXPECT_EQ(notes[i].find(cases[i].absent), std::string::npos) << notes[i];
        }
        EXPECT_NE(notes[i].find("Contents=Nota (" + std::to_string(i + 1) + ")"),
                  std::string::npos);
    }
}

TEST(Notes, WithoutAFontNothingIsWritten) {
    TempDir dir("nofont");
    const auto file = dir / "nofont.pdf";
    const std::string out = RunScript(dir, "nofont",
                                      {"BeginDoc \"" + file.string() + "\"", "BeginPage",
                                       "DrawNote \"x\" 10 10 50 20", "EndDoc"});
    // The script sets no font, so DrawNote raises error 9; the lines after it still run and the
    // document is closed normally.
    EXPECT_NE(out.find("Raised: 9 | Subscript out of range"), std::string::npos) << out;
    ExpectQpdfClean(file);
    // The error has to come before the page's list is touched, or a half-made note would show up
    // here.
    EXPECT_TRUE(FactLines(Facts(file), "p1 ").empty());
}

TEST(PlaceHolders, KindsGiveSubtypeAndName) {
    struct Case {
        int kind;
        std::string subtype, name; // name "" = no /Name
    };
    // Kinds from 256 on give stamps and those from 0 to 6 give named note icons. The values
    // outside, 7, 300 and -3, still make a Text annotation, only without a name.
    const std::vector<Case> cases = {
        {256, "Stamp", "/Approved"},
        {262, "Stamp", "/Expired"},
        {269, "Stamp", "/TopSecret"},
        {0, "Text", "/Note"},
        {6, "Text", "/NewParagraph"},
        {7, "Text", ""},
        {300, "Text", ""},
        {-3, "Text", ""},
    };
    TempDir dir("ph");
    const auto file = dir / "ph.pdf";
    std::vector<std::string> lines = {"BeginDoc \"" + file.string() + "\"", "BeginPage"};
    for (const Case& c : cases)
        lines.push_back("DrawPlaceHolder \"Testo\" " + std::to_string(c.kind) + " 100 50 80 30");
    lines.push_back("EndDoc");
    RunScript(dir, "ph", lines);
    ExpectQpdfClean(file);
    const std::vector<std::string> facts = FactLines(Facts(file), "p1 ");
    ASSERT_EQ(facts.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        // Searching backwards from position 0 can match only at the start, and the space after the
        // subtype rules out longer names.
        EXPECT_EQ(facts[i].rfind("p1 " + c.subtype + " ", 0), 0u) << facts[i];
        if (c.name.empty())
            EXPECT_EQ(facts[i].find("Name="), std::string::npos) << facts[i];
        else
            EXPECT_NE(facts[i].find("Name=" + c.name + " "), std::string::npos) << facts[i];
        // Stamps cover the box, notes sit at its corner.
        const std::string rect =
            c.subtype == "Stamp" ? "Rect=[100,792,180,762]" : "Rect=[100,792,100,792]";
        // No scale is set, so the numbers are points: the top is 842 - 50 = 792, and a stamp
        // reaches to 100 + 80 = 180 across and 792 - 30 = 762 down. A note's box has no size.
        EXPECT_NE(facts[i].find(rect), std::string::npos) << facts[i];
        EXPECT_NE(facts[i].find("Contents=Testo"), std::string::npos) << facts[i];
    }
}

TEST(PlaceHolders, AttachmentIconEmbedsTheFile) {
    TempDir dir("phfile");
    const auto file = dir / "icon.pdf";
    const auto attached = dir / "a.pdf";
    // The name ends in .pdf but the content is plain binary data, as the file is embedded without
    // being parsed.
    WriteFile(attached, BinaryBytes());
    const std::string out = RunScript(
        dir, "icon",
        {
            "BeginDoc \"" + file.string() + "\"",
            "SetCompression 2 2 2",
            "BeginPage",
            "DrawPlaceHolder \"" + attached.string() + "|Contratto\" 514 20 20",
            "DrawPlaceHolder \"" + (dir / "missing.pdf").string() + "|Nothing\" 513 20 40",
            "DrawPlaceHolder \"" + attached.string() + "\" 600 20 60",
            "EndDoc",
        });
    // The caller's text keeps only the path.
    EXPECT_NE(out.find("DrawPlaceHolder: \"" + attached.string() + "\"\n"), std::string::npos)
        << out;
    ExpectQpdfClean(file);
    const std::vector<std::string> facts = FactLines(Facts(file), "p1 ");
    // Three icons are drawn, but the one whose file is missing is left out without harming its
    // neighbours.
    ASSERT_EQ(facts.size(), 2u) << "the missing file adds nothing";
    EXPECT_NE(facts[0].find("p1 FileAttachment "), std::string::npos);
    EXPECT_NE(facts[0].find("Contents=Contratto "), std::string::npos) << facts[0];
    EXPECT_NE(facts[0].find("Name=/Paperclip "), std::string::npos) << facts[0];
    // Only the last part of the path is stored, so the folder does not get into the document.
    EXPECT_NE(facts[0].find("/F:a.pdf,/Type:/Filespec}"), std::string::npos) << facts[0];
    // Kind 600 has no icon name and its text has no part after a bar, so both entries are left out
    // while the file is still attached.
    EXPECT_EQ(facts[1].find("Name="), std::string::npos) << facts[1];
    EXPECT_EQ(facts[1].find("Contents="), std::string::npos) << facts[1];
    int status = -1;
    // The script never calls AddAttach, so the file that pdfdetach saves can only come from an
    // icon.
    Detach(file, "-save 1 -o " + Quote((dir / "back.bin").string()), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(dir / "back.bin"), BinaryBytes());
}

TEST(PlaceHolders, UnreadableFileRaisesBeforeAnythingIsWritten) {
    TempDir dir("wa");
    const auto file = dir / "wa.pdf";
    // The last text argument names the file to embed. A missing file and a folder fail in
    // different ways, with errors 53 and 75, and the script goes on after each.
    const std::string out = RunScript(dir, "wa",
                                      {
                                          "BeginDoc \"" + file.string() + "\"",
                                          "BeginPage",
                                          "WriteAnnotation \"<< /Type /Annot /Subtype "
                                          "/FileAttachment /Rect [0 0 10 10]\" \"\" \"\" \"\" \"" +
                                              (dir / "gone.txt").string() + "\" True",
                                          "WriteAnnotation \"<< /Type /Annot /Subtype "
                                          "/FileAttachment /Rect [0 0 10 10]\" \"\" \"\" \"\" \"" +
                                              dir.path().string() + "\" True",
                                          "EndDoc",
                                      });
    EXPECT_NE(out.find("Raised: 53 | File not found"), std::string::npos) << out;
    EXPECT_NE(out.find("Raised: 75 | Path/File access error"), std::string::npos) << out;
    ExpectQpdfClean(file);
    // Neither failed call may leave an entry in the page's annotation list.
    EXPECT_TRUE(FactLines(Facts(file), "p1 ").empty());
}

TEST(Attachments, DetachedBytesEqualTheFile) {
    // The modification date is written with its zone offset, so the zone is fixed to get +00'00'
    // on every machine.
    setenv("TZ", "UTC", 1);
    TempDir dir("attach");
    const auto file = dir / "attach.pdf";
    // A Windows path as a Linux file name: the name is what follows the last "\".
    const auto source = dir / "c:\\docs\\x.txt";
    // On Linux the backslashes are ordinary characters of one file name, so the path library would
    // return the whole "c:\docs\x.txt" as the name.
    WriteFile(source, BinaryBytes());
    std::tm when{};
    when.tm_year = 2023 - 1900;
    // Months count from zero, so 10 is November and appears as 11 in the expected date.
    when.tm_mon = 10;
    when.tm_mday = 28;
    when.tm_hour = 9;
    when.tm_min = 15;
    when.tm_sec = 42;
    // timegm reads the fields as UTC, whereas mktime would use the local zone.
    const auto stamp = std::chrono::system_clock::from_time_t(timegm(&when));
    // File times use a clock of their own, so the system time has to be converted first.
    std::filesystem::last_write_time(source, std::chrono::file_clock::from_sys(stamp));
    const std::string out =
        RunScript(dir, "attach",
                  {
                      "BeginDoc \"" + file.string() + "\"",
                      "SetCompression 2 2 2",
                      "AddAttach \"" + source.string() + "\" \"\" \"Fattura di prova\"",
                      "BeginPage",
                      "EndDoc",
                  });
    // The name was passed empty, and the call fills it in with the file's own name.
    EXPECT_NE(out.find("AddAttach: True \"x.txt\""), std::string::npos) << out;
    ExpectQpdfClean(file);
    int status = -1;
    const std::string list = Detach(file, "-list", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(list.find("1 embedded files\n1: x.txt"), std::string::npos) << list;
    Detach(file, "-save 1 -o " + Quote((dir / "back.bin").string()), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(dir / "back.bin"), BinaryBytes());
    // Size, date and description as another reader sees them.
    const std::string facts = Facts(file);
    // The stored size is that of the file before compression, although the script turns
    // compression on.
    EXPECT_NE(facts.find("attachment x.txt {/Desc:Fattura di "
                         "prova,/EF:{/F:stream({/Params:{/ModDate:D:20231128091542+00'00',"
                         "/Size:" +
                         std::to_string(BinaryBytes().size()) + "},/Type:/EmbeddedFile}:"),
              std::string::npos)
        << facts.substr(0, 400);
    const std::string qpdf = RunTool("qpdf --list-attachments --verbose " + Quote(file.string()));
    EXPECT_NE(qpdf.find("modification date: D:20231128091542+00'00'"), std::string::npos) << qpdf;
    EXPECT_NE(qpdf.find("description: Fattura di prova"), std::string::npos) << qpdf;
    // Attachments raise the version to 1.4.
    EXPECT_EQ(ReadFile(file).substr(0, 8), "%PDF-1.4");
}

TEST(Attachments, NamesAreListedInNameOrder) {
    TempDir dir("attach2");
    const auto file = dir / "two.pdf";
    WriteFile(dir / "b.txt", "bee");
    WriteFile(dir / "a.txt", "ay");
    // The files are added as b.txt, Zeta.txt and alfa.txt, in neither the expected order nor its
    // reverse, so a writer that kept the order of the calls would fail. One source is attached
    // twice under different names.
    const std::string out =
        RunScript(dir, "two",
                  {
                      "BeginDoc \"" + file.string() + "\"",
                      "AddAttach \"" + (dir / "b.txt").string() + "\" \"\"",
                      "AddAttach \"" + (dir / "a.txt").string() + "\" \"Zeta.txt\"",
                      "AddAttach \"" + (dir / "a.txt").string() + "\" \"alfa.txt\"",
                      "EndDoc",
                  });
    EXPECT_NE(out.find("AddAttach: True \"b.txt\"\nAddAttach: True \"Zeta.txt\"\nAddAttach: True "
                       "\"alfa.txt\""),
              std::string::npos)
        << out;
    ExpectQpdfClean(file);
    const std::vector<std::string> lines = FactLines(Facts(file), "attachment ");
    ASSERT_EQ(lines.size(), 3u);
    // The order is by byte value, in which capitals precede small letters: Z, then a, then b.
    // Readers look names up in a sorted tree, so the order matters to them.
    EXPECT_EQ(lines[0].rfind("attachment Zeta.txt ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("attachment alfa.txt ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("attachment b.txt ", 0), 0u);
    int status = -1;
    Detach(file, "-saveall -o " + Quote(dir.path().string() + "/"), &status);
    EXPECT_EQ(status, 0);
    // No alfa.txt existed in the folder before, so this content must have come out of the PDF.
    EXPECT_EQ(ReadFile(dir / "alfa.txt"), "ay");
}

TEST(Attachments, FilesThatCannotBeReadAttachNothing) {
    TempDir dir("attach3");
    const auto file = dir / "none.pdf";
    const std::string out =
        RunScript(dir, "none",
                  {
                      "BeginDoc \"" + file.string() + "\"",
                      "AddAttach \"" + (dir / "missing.txt").string() + "\" \"\"",
                      "AddAttach \"" + dir.path().string() + "\" \"folder\"",
                      "EndDoc",
                  });
    // When the call fails no name is filled in, so an empty one stays empty; the folder case below
    // keeps the name it was given.
    EXPECT_NE(out.find("AddAttach: False \"\"\nError: 53 | vbPDF.AddAttach | File not found - " +
                       (dir / "missing.txt").string()),
              std::string::npos)
        << out;
    EXPECT_NE(
        out.find(
            "AddAttach: False \"folder\"\nError: 75 | vbPDF.AddAttach | Path/File access error - " +
            dir.path().string()),
        std::string::npos)
        << out;
    ExpectQpdfClean(file);
    EXPECT_NE(Detach(file, "-list").find("0 embedded files"), std::string::npos);
    // A failed attachment must not raise the version, which goes to 1.4 only when a file is really
    // embedded.
    EXPECT_EQ(ReadFile(file).substr(0, 8), "%PDF-1.3");
}

TEST(Attachments, RefusedUnderPdfA) {
    TempDir dir("attachpdfa");
    const std::string file = (dir / "a.pdf").string();
    WriteFile(dir / "x.txt", "x");
    vbPDF pdf(enginetest::FixedHooks());
    pdf.BeginDoc(file);
    // Set directly through the access class once the document is open, before either kind of
    // attachment is tried.
    Writer(pdf).SetPdfa(true);
    std::string name;
    EXPECT_FALSE(pdf.AddAttach((dir / "x.txt").string(), name, ""));
    // The refusal shows only in the returned value: no error is recorded and the name stays empty.
    EXPECT_EQ(pdf.ErrNumber(), 0);
    EXPECT_EQ(name, "");
    pdf.BeginPage(0);
    std::string content = (dir / "x.txt").string() + "|Nota";
    pdf.DrawPlaceHolder(content, 512, 10, 10);
    // The part after the bar is cut from the caller's text even though no icon is drawn.
    EXPECT_EQ(content, (dir / "x.txt").string());
    pdf.EndDoc();
    ExpectQpdfClean(file);
    EXPECT_NE(Detach(file, "-list").find("0 embedded files"), std::string::npos);
    EXPECT_TRUE(FactLines(Facts(file), "p1 ").empty());
}

TEST(Annotations, ListedOnTheirOwnPageOnly) {
    TempDir dir("pages");
    const auto file = dir / "pages.pdf";
    // Pages with one, two and no annotations show that the list starts empty on each new page and
    // that nothing carries over to the last.
    RunScript(dir, "pages",
              {
                  "BeginDoc \"" + file.string() + "\"",
                  "BeginPage",
                  "DrawPlaceHolder \"uno\" 0 10 10",
                  "BeginPage",
                  "DrawPlaceHolder \"due\" 1 10 10",
                  "DrawPlaceHolder \"tre\" 2 10 10",
                  "BeginPage",
                  "EndDoc",
              });
    ExpectQpdfClean(file);
    const std::string facts = Facts(file);
    EXPECT_EQ(FactLines(facts, "p1 ").size(), 1u) << facts;
    EXPECT_EQ(FactLines(facts, "p2 ").size(), 2u) << facts;
    EXPECT_EQ(FactLines(facts, "p3 ").size(), 0u) << facts;
    EXPECT_NE(facts.find("p2 Text C=[1,1,1] Contents=tre F=0 Name=/Help"), std::string::npos)
        << facts;
}

TEST(Annotations, MadeWhileRecordingAFormObjectGoToThatObject) {
    TempDir dir("formannot");
    const std::string file = (dir / "form.pdf").string();
    vbPDF pdf(enginetest::FixedHooks());
    pdf.BeginDoc(file);
    pdf.BeginPage(0);
    // The recording state as the form-object writer leaves it between its begin and end.
    Images(pdf).AddForm(FormObjectRecord{"LOGO", "", 0});
    // From here until CloseForm, new annotations are added to the newest form record and not to
    // the page.
    Content(pdf).OpenForm();
    std::string content = "nel modulo";
    pdf.DrawPlaceHolder(content, 0, 10, 10);
    Content(pdf).CloseForm();
    content = "sulla pagina";
    pdf.DrawPlaceHolder(content, 1, 10, 10);
    // Both lists are copied now, because the next step removes the form record and EndDoc finishes
    // the page.
    const std::string formList = Images(pdf).forms().back().annotations;
    const std::string pageList = Pages(pdf).annotations();
    Images(pdf).DropNewestForm();
    pdf.EndDoc();
    ExpectQpdfClean(file);
    ASSERT_FALSE(formList.empty());
    // This also fails when the page's list is empty, since an empty text is found in any string.
    EXPECT_EQ(formList.find(pageList), std::string::npos);
    // The page lists only its own annotation; the object's one waits for the pages that draw it.
    const std::vector<std::string> facts = FactLines(Facts(file), "p1 ");
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_NE(facts[0].find("Contents=sulla pagina"), std::string::npos) << facts[0];
    // The list starts with a reference of the form "12 0 R", so the text up to the first space is
    // the object number.
    const std::string object = formList.substr(0, formList.find(' '));
    // The annotation was written as an object of its own, so qpdf can show it even though the page
    // does not list it.
    EXPECT_NE(
        RunTool("qpdf --show-object=" + object + " " + Quote(file)).find("/Contents (nel modulo)"),
        std::string::npos);
}

// Under protection every string takes its own object's key: attachment names sit in the
// catalog, so they are formatted when the catalog is written, not when the file is attached.
TEST(Attachments, NamesTakeTheCatalogKey) {
    TempDir dir("attachkey");
    const std::string file = (dir / "key.pdf").string();
    WriteFile(dir / "x.txt", "x");
    vbPDF pdf(enginetest::FixedHooks());
    pdf.BeginDoc(file);
    // A stand-in cipher that shows which object's key a string got.
    Security(pdf).on = true;
    // XOR with the low seven bits of the object number undoes itself when applied again, and it
    // keeps ASCII text within seven bits.
    Security(pdf).cipher = [](std::string& bytes, std::int32_t object) {
        for (char& c : bytes)
            c = static_cast<char>(c ^ (object & 0x7F));
    };
    std::string name;
    ASSERT_TRUE(pdf.AddAttach((dir / "x.txt").string(), name, ""));
    pdf.BeginPage(0);
    pdf.EndDoc();
    const std::string raw = ReadFile(file);
    const std::size_t catalogAt = raw.find("<< /Type /Catalog");
    ASSERT_NE(catalogAt, std::string::npos);
    // Searching backwards from the catalog's dictionary finds its own object header, and the
    // number stands between the line start and " 0 obj".
    const std::size_t objAt = raw.rfind(" 0 obj", catalogAt);
    const std::size_t numberAt = raw.rfind('\n', objAt) + 1;
    const int catalog = std::stoi(raw.substr(numberAt, objAt - numberAt));
    const std::string marker = "/EmbeddedFiles << /Names [ (";
    const std::size_t at = raw.find(marker, catalogAt);
    ASSERT_NE(at, std::string::npos);
    std::string stored;
    // The cipher can produce brackets, backslashes or line ends, which the writer escapes. The
    // loop undoes this and stops only at a closing bracket without a backslash before it.
    for (std::size_t i = at + marker.size(); raw[i] != ')'; ++i) {
        if (raw[i] == '\\') {
            ++i;
            stored.push_back(raw[i] == 'r' ? '\r' : raw[i] == 'n' ? '\n' : raw[i]);
        } else {
            stored.push_back(raw[i]);
        }
    }
    // Decoding with the catalog's number gives back the name only if that number was used as the
    // key; formatting the name at attach time would have used another object's.
    for (char& c : stored)
        c = static_cast<char>(c ^ (catalog & 0x7F));
    EXPECT_EQ(stored, "x.txt");
}
