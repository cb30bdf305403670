// The office tools of the real program through the scripted operator: the mailing statistics
// of a month over a backup tree of the intake share (menu "&Mostra statistiche...", the panel's
// month, company and "&Calcola"), the result table in the window's dump and the workbook the
// desktop opener got, read back with openpyxl; a broadcast message typed, formatted, saved and
// published in the editor (menu "Crea un messaggio &broadcast (WIP)"), read by unrtf and
// compared with its published copy.
#include "support/program_folder.h"

#include "pdf/vbpdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace vorn::test::e2e;
using vorn::test::TestFolder;

namespace {

// A PDF of `pages` empty pages.
void pdfOf(const fs::path& file, int pages) {
    // The loop counts from 1, so `pages` is exactly the number of BeginPage/EndPage pairs; the
    // statistics expected below are derived from that number.
    vorn::pdf::vbPDF doc;
    doc.BeginDoc(file.string());
    for (int p = 1; p <= pages; ++p) {
        doc.BeginPage();
        doc.EndPage();
    }
    doc.EndDoc();
}

// Puts one mailing into a backup folder: the PDF and, beside it, a text file with the same stem,
// so "a_NA_1.pdf" gets "a_NA_1.txt". The stem is the name less its last four characters, so `name`
// must end in a three-letter extension with its dot.
void doc(const fs::path& folder, const std::string& name, int pages, bool colour) {
    fs::create_directories(folder);
    pdfOf(folder / name, pages);
    // The second line of the text file has 30 fields split by semicolons. Only the one at index
    // 25, counted from 0, carries meaning here: "1" for colour, "0" for black and white. The
    // others are filler, but they keep that field in its place.
    std::string record;
    for (int i = 0; i < 30; ++i)
        record += (i ? ";" : "") + std::string(i == 25 ? (colour ? "1" : "0") : "x");
    TestFolder::write(folder / (name.substr(0, name.size() - 4) + ".txt"),
                      "header\r\n" + record + "\r\n");
}

// Builds a table line as the dump prints it: 13 cells joined by tabs. Missing cells become empty
// ones, so eleven values end in two tabs and `row({})` is twelve tabs, the blank separator line.
// More than 13 values would be cut off without notice.
std::string row(std::initializer_list<const char*> cells) {
    std::vector<std::string> all(cells.begin(), cells.end());
    all.resize(13);
    std::string out;
    for (size_t i = 0; i < all.size(); ++i)
        out += (i ? "\t" : "") + all[i];
    return out;
}

} // namespace

TEST(OfficeEndToEnd, TheStatisticsOfAMonthFromTheMenuToTheWorkbook) {
    ProgramFolder f;
    const fs::path backup = f.dir / "shares/intake/qmz_ftp/_backup";
    // March 2026 over four products; February and another customer stay out.
    doc(backup / "AR/20260305_1412_00004711_NORVE", "a_NA_1.pdf", 5, true);
    // 34 pages make 17 sheets, past the limit of 8, while the 5 pages of the first file make 3.
    // Together they give the line of 5 March: one mailing on each side of the limit, 20 sheets,
    // and 2 + 16 = 18 sheets beyond the first of each mailing.
    doc(backup / "AR/20260305_1412_00004711_NORVE", "b_NA_2.pdf", 34, false);
    // Lies in a NORVE folder and in the right month, yet must not be counted: the code inside the
    // file name decides the customer, not the folder. Its 4 sheets would raise the total of 25.
    doc(backup / "AR/20260305_1412_00004711_NORVE", "c_XX_1.pdf", 8, false);
    doc(backup / "PT/20260320_0900_00004712_NORVE", "d_NA_1.pdf", 2, false);
    // This folder name has no customer suffix, so the expected "NA" line can come only from the
    // file name.
    doc(backup / "RS/20260301_120000", "e_NA_1.pdf", 3, true);
    doc(backup / "PE/20260302_0800_00004714_EZU", "f_EZ_1.pdf", 4, false);
    doc(backup / "AR/20260215_1000_00004700_NORVE", "g_NA_1.pdf", 10, false);
    // The desktop opener records the workbook it is given.
    fs::create_directories(f.dir / "bin");
    // A shell script stands in for the desktop's opener and appends its first argument, plus a
    // newline, to opened.txt. It is found because its folder is put at the front of PATH for the
    // program, and it must be executable for that lookup to work.
    TestFolder::write(f.dir / "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                                                  (f.dir / "opened.txt").string() + "'\n");
    fs::permissions(f.dir / "bin/xdg-open", fs::perms::owner_all);
    const std::string dump = (f.dir / "dump.txt").string();
    // The first button press comes before the menu has opened the panel and must be refused. The
    // date only selects the month: 17 March still yields lines from 1 to 20 March.
    TestFolder::write(f.dir / "actions.txt", "button cmdStatDO\nmenu s_STAT\n"
                                             "date mtvDEL 17/03/2026\n"
                                             "text cmbNOME ** Report Completo\n"
                                             "button cmdStatDO\ndump " +
                                                 dump + "\nclose\n");
    TestFolder::write(f.dir / "answers.txt", "OK\n");
    auto p = f.start("t.txt", "",
                     {{"VORN_ACTIONS", (f.dir / "actions.txt").string()},
                      {"PATH", (f.dir / "bin").string() + ":" + std::getenv("PATH")}});
    // Declared after `p`, so it is destroyed before it and its raw pointer stays valid to the end.
    Reaper r{p.get()};
    const auto end = waitExit(*p, 120s);
    // Has to stay a fatal assertion: on a timeout the optional is empty and the next line would
    // dereference it.
    ASSERT_TRUE(end.has_value()) << f.read("t.txt");
    EXPECT_EQ(end->exitCode, 0) << f.read("t.txt");

    const std::string t = f.read("t.txt");
    EXPECT_NE(t.find("action | button cmdStatDO |  | refused: hidden"), std::string::npos) << t;
    EXPECT_NE(t.find("action | menu s_STAT |  | done"), std::string::npos) << t;
    EXPECT_NE(t.find("action | text cmbNOME ** Report Completo |  | done"), std::string::npos);
    const std::string d = f.read("dump.txt");
    // The 12 rows are four daily lines, a blank, the totals, two blanks and four monthly lines.
    // Each customer and product has one day in March, so the monthly figures equal the daily ones,
    // only sorted by customer and product. A colour sheet counts twice in the colour column (3
    // sheets give 6), a black and white sheet once (17 give 17).
    const std::vector<std::string> expected = {
        "[lvwSTA] rows=12",
        row({"'01-03-2026", "NA Norvesta Assicurazioni", "RACCOMANDATA MARKET", "1", "0", "2", "2",
             "0", "1", "4", "0"}),
        row({"'02-03-2026", "EZ Ezu Assicurazioni", "POSTA ESTERA", "1", "0", "2", "2", "0", "1",
             "0", "2"}),
        row({"'05-03-2026", "NA Norvesta Assicurazioni", "RACCOMANDATA MARKET A/R", "1", "1", "20",
             "3", "17", "18", "6", "17"}),
        row({"'20-03-2026", "NA Norvesta Assicurazioni", "POSTA TIME", "1", "0", "1", "1", "0", "0",
             "0", "1"}),
        row({}),
        row({"", "", "TOTALI", "4", "1", "25", "8", "17", "20", "10", "20"}),
        row({}),
        row({}),
        row({"'03-2026", "EZ Ezu Assicurazioni", "POSTA ESTERA", "1", "0", "2", "2", "0", "1", "0",
             "2"}),
        row({"'03-2026", "NA Norvesta Assicurazioni", "POSTA TIME", "1", "0", "1", "1", "0", "0",
             "0", "1"}),
        row({"'03-2026", "NA Norvesta Assicurazioni", "RACCOMANDATA MARKET", "1", "0", "2", "2",
             "0", "1", "4", "0"}),
        row({"'03-2026", "NA Norvesta Assicurazioni", "RACCOMANDATA MARKET A/R", "1", "1", "20",
             "3", "17", "18", "6", "17"}),
    };
    EXPECT_EQ(dumpBlock(d, "lvwSTA"), expected) << d;
    EXPECT_NE(d.find("\nentry s_STAT enabled=1 checked=0\n"), std::string::npos);

    // The workbook handed to the opener: headers, then the rows (the text mark "'" not shown).
    std::string opened;
    // The predicate stores each read in `opened`, so the text that ended the wait is the one used
    // below. The result of the wait is ignored because the next assertion catches a timeout.
    waitFor([&] { return !(opened = f.read("opened.txt")).empty(); }, 60s);
    ASSERT_FALSE(opened.empty());
    // Drops the newline the script added, leaving a bare path for Python. A second opening would
    // leave a newline inside the string, and the workbook would not load.
    opened.pop_back();
    vorn::platform::ProcessRequest py;
    // Sheet row 1 holds the headers, so a table row sits one lower in the sheet: row 2 is the
    // first daily line and row 7 the totals, sixth in the table. The slice leaves out the two
    // padding columns, and empty cells print as nothing.
    py.argv = {"/usr/bin/python3", "-c",
               "import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
               "for r in (1,2,7):\n  print('|'.join('' if c.value is None else str(c.value) for c "
               "in ws[r][:11]))",
               opened};
    py.captureOutput = true;
    const auto out = f.runner.run(py);
    EXPECT_EQ(
        out.text(),
        "periodo|societ\xC3\xA0|tariffa|fino ad 8 |oltre 8|tot fogli|fogli fino ad 8|fogli oltre 8|"
        "eccedenze|col|b/n\n"
        "01-03-2026|NA Norvesta Assicurazioni|RACCOMANDATA MARKET|1|0|2|2|0|1|4|0\n"
        "||TOTALI|4|1|25|8|17|20|10|20\n")
        << out.text();
}

// The script presses save before the editor exists, opens it, types, makes the first six
// characters ("Avviso") bold and publishes without having saved. That brings up the notice and the
// request for a description, whose answer "avviso" becomes part of the file name. The "\\n" in the
// typed text reaches the action file as a backslash and an n, and must end up as a line break.
TEST(OfficeEndToEnd, ABroadcastWrittenSavedAndPublishedFromTheMenu) {
    ProgramFolder f;
    const fs::path published = f.dir / "shares/intake/qmz_ftp/broadcast";
    fs::create_directories(published);
    const std::string dump = (f.dir / "dump.txt").string();
    // The text holds an "è" (UTF-8 in the action file).
    TestFolder::write(f.dir / "actions.txt",
                      "button salva\nmenu s_BCAST\n"
                      "text rtfMSG Avviso: la consegna \xC3\xA8 sospesa\\nper lavori\n"
                      "text rtfSEL 0 6\nbutton grassetto\nbutton pubblica\ndump " +
                          dump + "\nbutton mnuCHIUDI\nbutton salva\nclose\n");
    TestFolder::write(f.dir / "answers.txt", "text:avviso\nOK\n");
    auto p = f.start("t.txt", "", {{"VORN_ACTIONS", (f.dir / "actions.txt").string()}});
    Reaper r{p.get()};
    const auto end = waitExit(*p, 120s);
    ASSERT_TRUE(end.has_value()) << f.read("t.txt");
    EXPECT_EQ(end->exitCode, 0) << f.read("t.txt");

    const std::string t = f.read("t.txt");
    // Each line is searched for on its own, so their order is not checked. The entry of the
    // unsaved-message notice stops at the last bar, which leaves the answer given to it open.
    for (const char* line :
         {"action | button salva |  | refused: hidden\n", "action | menu s_BCAST |  | done\n",
          "action | button grassetto |  | done\n",
          "Messaggio non salvato | \xC3\x88 necessario salvare il messaggio broadcast\\nper "
          "poterlo "
          "pubblicare sui client Vorn Sender\xC2\xAE. | OK | ",
          "Salva Messaggio Broadcast | Indica una breve descrizione del messaggio: | Input | "
          "text:avviso\n",
          "action | button pubblica |  | done\n", "action | button mnuCHIUDI |  | done\n",
          "action | close |  | done\n"})
        EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
    // Closed without a question (saved), so the second "salva" finds the editor gone.
    EXPECT_EQ(countOf(t, "action | button salva |  | refused: hidden"), 2u) << t;
    // The leading newline ties the match to the start of a line; without it the title "Salva
    // Messaggio Broadcast" would be counted too.
    EXPECT_EQ(countOf(t, "\nMessaggio Broadcast | "), 0u) << t;

    const fs::path saved = f.dir / "MSG_A_avviso.broadcast";
    const std::string bytes = TestFolder::read(saved);
    EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("\\b Avviso\\b0 "), std::string::npos) << bytes;
    vorn::platform::ProcessRequest cmp;
    // cmp exits with zero only when both files exist and are equal byte for byte, so this also
    // proves that the published copy was written.
    cmp.argv = {"cmp", saved.string(), (published / "MSG_A_avviso.broadcast").string()};
    cmp.captureOutput = true;
    const auto same = f.runner.run(cmp);
    EXPECT_TRUE(same.succeeded()) << same.text();
    vorn::platform::ProcessRequest un;
    un.argv = {"unrtf", "--text", saved.string()};
    un.captureOutput = true;
    const auto text = f.runner.run(un);
    ASSERT_TRUE(text.succeeded()) << "unrtf: " << text.text();
    // unrtf writes the code page's byte of the accent.
    EXPECT_NE(text.text().find("Avviso: la consegna \xE8 sospesa\nper lavori"), std::string::npos)
        << text.text();
    EXPECT_NE(f.read("dump.txt").find("\nentry s_BCAST enabled=1 checked=0\n"), std::string::npos);
}
