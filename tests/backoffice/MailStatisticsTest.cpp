// Mailing statistics: sheets, size classes, colour and product markers as tables of cases; the
// whole table over a backup tree of two months, four products and five companies, written by
// hand row by row; an empty month; the panel's opening and closing in automatic mode.

#include "backoffice/mail_statistics.h"
#include "support/daily_log.h"
#include "support/null_print_host.h"

#include "pdf/vbpdf.h"
#include "print/print_context.h"
#include "shell/main_window_state.h"
#include "shell/server_operations.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vorn;
using namespace vorn::backoffice;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

TEST(StatisticsRules, SheetsAndSizeClasses) {
    struct Case {
        int64_t pages, sheets;
        bool over16;
    };
    for (const Case& c : {Case{5, 3, false}, Case{32, 16, false}, Case{34, 17, true},
                          Case{1, 1, false}, Case{0, 0, false}, Case{33, 17, true}}) {
        EXPECT_EQ(sheetsOf(c.pages), c.sheets) << c.pages;
        FolderCounts f;
        countDocument(f, c.pages, false);
        EXPECT_EQ(f.envelopesOver16, c.over16 ? 1 : 0) << c.pages;
        EXPECT_EQ(f.envelopesUpTo16, c.over16 ? 0 : 1) << c.pages;
        EXPECT_EQ(c.over16 ? f.sheetsOver16 : f.sheetsUpTo16, c.sheets) << c.pages;
    }
    // Colour counts twice: 3 sheets add 6 to "col"; black and white adds 3 to "b/n".
    FolderCounts f;
    countDocument(f, 5, true);
    countDocument(f, 6, false);
    EXPECT_EQ(f.colourSheetsTimes2, 6);
    EXPECT_EQ(f.blackWhiteSheets, 3);
    EXPECT_EQ(f.sheets, 6);
}

TEST(StatisticsRules, ProductMarkers) {
    const std::pair<const char*, const char*> cases[] = {
        {"X:\\ftp\\_backup\\AR\\20260305_1412", "RACCOMANDATA MARKET A/R"},
        {"X:\\ftp\\_backup\\pt\\20260305_1412", "POSTA TIME"},
        {"X:\\ftp\\_backup\\RS\\20260305_1412", "RACCOMANDATA MARKET"},
        {"X:\\ftp\\_backup\\PE\\20260305_1412", "POSTA ESTERA"},
        // Both markers: the first of the order wins.
        {"X:\\ftp\\_backup\\PT\\AR\\20260305_1412", "RACCOMANDATA MARKET A/R"},
        {"X:/ftp/_backup/PE/20260305_1412", "POSTA ESTERA"},
        {"X:\\ftp\\_backup\\PEX\\20260305_1412", ""},
        {"X:\\ftp\\_backup\\20260305_1412", ""},
    };
    for (const auto& [path, label] : cases)
        EXPECT_EQ(productOf(path), label) << path;
}

TEST(StatisticsRules, PeriodKeys) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        // A time stamp at the end of the path.
        {"X:\\b\\RS\\20260301_120000", "20260301_120000"},
        {"X:\\b\\RS\\20260301_120000\\", "20260301_120000"},
        // A job folder: the date and time at the start of its name.
        {"X:\\b\\AR\\20260305_1412_00004711_NORVE", "20260305_141200"},
        {"X:\\b\\AR\\20260305", "20260305_000000"},
        {"X:\\b\\AR\\20260305_backup", "20260305_000000"},
        // A stamp of another month at the end is not taken.
        {"X:\\b\\AR\\20260307_x_20260228_101010", "20260307_000000"},
        // No readable date of the month.
        {"X:\\b\\AR\\202603xx", std::nullopt},
        {"X:\\b\\AR\\20260332_1000_00000001_NORVE", std::nullopt},
        {"X:\\b\\AR\\2026031", std::nullopt},
    };
    for (const auto& [path, key] : cases)
        EXPECT_EQ(periodKey(path, 2026, 3), key) << path;
}

void makePdf(const fs::path& file, int pages) {
    pdf::vbPDF doc;
    doc.BeginDoc(file.string());
    for (int p = 1; p <= pages; ++p) {
        doc.BeginPage();
        doc.EndPage();
    }
    doc.EndDoc();
}

// The metadata file beside a PDF, field 25 of its second line the colour flag.
void metadata(const fs::path& pdf, bool colour) {
    std::string record;
    for (int i = 0; i < 30; ++i)
        record += (i ? ";" : "") + std::string(i == 25 ? (colour ? "1" : "0") : "x");
    TestFolder::write(fs::path(pdf).replace_extension(".txt"), "header\r\n" + record + "\r\n");
}

class Statistics : public ::testing::Test {
protected:
    ShellFixture fx; // 07/04/2025
    shell::Settings settings;
    vorn::test::NullPrintHost host;
    print::PrintContext ctx{*fx.services, settings, host};
    shell::ServerOperations ops;
    shell::MainWindowState w{*fx.services, ops};
    MailingStatistics stat{ctx, w};
    fs::path backup = fx.dir / "ftp" / "_backup";
    platform::WindowState& t = fx.services->window();

    void SetUp() override {
        fs::create_directories(fx.dir / "temp");
        fx.services->paths().bindFixedDrive('X', fx.dir.path());
        settings.general.pathFTP = "X:\\ftp\\";
        // The spreadsheet view is opened with a program that does nothing.
        TestFolder::write(fx.dir / "opener.sh", "#!/bin/sh\nexit 0\n");
        fs::permissions(fx.dir / "opener.sh", fs::perms::owner_all);
        fx.services->processes().setOpener((fx.dir / "opener.sh").string());
    }
    void doc(const std::string& folder, const std::string& name, int pages, bool colour = false) {
        fs::create_directories(backup / folder);
        makePdf(backup / folder / name, pages);
        metadata(backup / folder / name, colour);
    }
    void tree() {
        // March 2026.
        doc("AR/20260305_1412_00004711_NORVE", "a_NA_1.pdf", 5, true);
        doc("AR/20260305_1412_00004711_NORVE", "b_NA_2.pdf", 32);
        doc("AR/20260305_1412_00004711_NORVE", "c_NA_3.pdf", 34);
        doc("AR/20260305_1412_00004711_NORVE", "d_NP_1.pdf", 3);
        TestFolder::write(backup / "AR/20260305_1412_00004711_NORVE/bad_NP_2.pdf", "not a pdf");
        doc("AR/20260305_1412_00004711_NORVE", "e_XX_1.pdf", 9); // another customer
        doc("PT/20260320_0900_00004712_NORVE", "f_NA_1.pdf", 1);
        doc("PT/AR/20260325_1100_00004715_NORVE", "j_NA_1.pdf", 4);
        doc("RS/20260301_120000", "n_NA_1.pdf", 1);
        doc("RS/20260311_1000_00004713_OXEL", "h_OA_1.pdf", 2);
        doc("PE/20260302_0800_00004714_EZU", "i_EZ_1.pdf", 7, true);
        doc("XX/20260310_1000_00004716_NORVE", "l_NA_1.pdf", 6); // no product marker
        doc("AR/202603xx", "m_NA_1.pdf", 2);                     // no readable period
        // February 2026.
        doc("AR/20260215_1000_00004700_NORVE", "k_NA_1.pdf", 10);
        doc("AR/20260215_1000_00004700_NORVE", "k_NP_1.pdf", 40, true);
    }
    std::vector<std::string> table() const {
        std::vector<std::string> out;
        for (const auto& r : t.lvwSTA.rows()) {
            std::string line;
            for (size_t c = 0; c < 13; ++c)
                line += (c ? "|" : "") + r.cell(c);
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> log() const { return vorn::test::logRows(t.no_lstLOG); }
    void run(const std::string& month, const std::string& company = "** Report Completo") {
        stat.initSTAT();
        ASSERT_TRUE(stat.chooseCompany(company));
        stat.dtpDEL = month;
        stat.statPARAMS();
        stat.cmdStatDO_Click();
    }
};

const char* const kNA = "NA Norvesta Assicurazioni";

TEST_F(Statistics, TheCompleteReportOfAMonthRowByRow) {
    tree();
    run("03-2026");
    const std::string na = kNA, np = "NP Norvesta Previdenza", oa = "OA Olpa Assicurazioni",
                      ez = "EZ Ezu Assicurazioni";
    const std::string ar = "RACCOMANDATA MARKET A/R", rs = "RACCOMANDATA MARKET", pt = "POSTA TIME",
                      pe = "POSTA ESTERA";
    const std::vector<std::string> expected = {
        // The rows by date.
        "'01-03-2026|" + na + "|" + rs + "|1|0|1|1|0|0|0|1||",
        "'02-03-2026|" + ez + "|" + pe + "|1|0|4|4|0|3|8|0||",
        "'05-03-2026|" + na + "|" + ar + "|2|1|36|19|17|33|6|33||",
        // The unreadable PDF is an envelope of 0 sheets.
        "'05-03-2026|" + np + "|" + ar + "|2|0|2|2|0|0|0|2||",
        "'11-03-2026|" + oa + "|" + rs + "|1|0|1|1|0|0|0|1||",
        "'20-03-2026|" + na + "|" + pt + "|1|0|1|1|0|0|0|1||",
        "'25-03-2026|" + na + "|" + ar + "|1|0|2|2|0|1|0|2||",
        "||||||||||||",
        "||TOTALI|9|1|47|30|17|37|14|40||",
        "||||||||||||",
        "||||||||||||",
        // The subtotals by company|product.
        "'03-2026|" + ez + "|" + pe + "|1|0|4|4|0|3|8|0||",
        "'03-2026|" + na + "|" + pt + "|1|0|1|1|0|0|0|1||",
        "'03-2026|" + na + "|" + rs + "|1|0|1|1|0|0|0|1||",
        "'03-2026|" + na + "|" + ar + "|3|1|38|21|17|34|6|35||",
        "'03-2026|" + np + "|" + ar + "|2|0|2|2|0|0|0|2||",
        "'03-2026|" + oa + "|" + rs + "|1|0|1|1|0|0|0|1||",
        // How many files could not be counted.
        "||||||||||||",
        "PDF non leggibili (contati con 0 pagine): 1||||||||||||",
    };
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(stat.unreadable, 1);
    EXPECT_EQ(t.lvwSTA.columns().size(), 13u);
    EXPECT_EQ(t.lvwSTA.columns()[3].header, "fino ad 8 ");
    // One line for the folder without a period (not one per company), one for the bad PDF.
    const auto lines = log();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(),
                   "    statCREATREE: PERIODO NON LEGGIBILE [X:\\ftp\\_backup\\AR\\202603xx]"),
        1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "    statCALCOLA: PAGINE NON LEGGIBILI [X:\\ftp\\_backup\\AR\\"
                         "20260305_1412_00004711_NORVE\\bad_NP_2.pdf]"),
              1);
    // The spreadsheet view was written in the scratch folder.
    bool workbook = false;
    for (const auto& e : fs::directory_iterator(fx.dir / "temp"))
        workbook |= e.path().extension() == ".xlsx";
    EXPECT_TRUE(workbook);
}

TEST_F(Statistics, TheOtherMonthAndOneCompanyAlone) {
    tree();
    run("02-2026", kNA);
    const std::string ar = "RACCOMANDATA MARKET A/R";
    EXPECT_EQ(table(), (std::vector<std::string>{
                           std::string("'15-02-2026|") + kNA + "|" + ar + "|1|0|5|5|0|4|0|5||",
                           "||||||||||||",
                           "||TOTALI|1|0|5|5|0|4|0|5||",
                           "||||||||||||",
                           "||||||||||||",
                           std::string("'02-2026|") + kNA + "|" + ar + "|1|0|5|5|0|4|0|5||",
                       }));
    run("02-2026", "NP Norvesta Previdenza");
    EXPECT_EQ(table()[0], "'15-02-2026|NP Norvesta Previdenza|" + ar + "|0|1|20|0|20|19|40|0||");
}

TEST_F(Statistics, AnEmptyMonthAndAMissingBackupTree) {
    const std::vector<std::string> empty = {
        "||||||||||||", "||TOTALI|0|0|0|0|0|0|0|0||", "||||||||||||",
        "||||||||||||", "'|||0|0|0|0|0|0|0|0||",
    };
    run("04-2026"); // no backup tree at all
    EXPECT_EQ(table(), empty);
    tree();
    run("04-2026");
    EXPECT_EQ(table(), empty);
}

TEST_F(Statistics, ThePanelTurnsAutomaticModeOffAndBack) {
    std::vector<std::string> calls;
    w.setAUTO = [&](bool on, bool panel, const std::string& caption) {
        calls.push_back(std::string(on ? "on" : "off") + (panel ? " panel " : " ") + caption);
        w.timAUTO.enabled = on;
    };
    stat.initSTAT();
    // The month before today (07/04/2025), the complete report chosen.
    EXPECT_EQ(stat.dtpDEL, "03-2025");
    EXPECT_EQ(stat.cmbNOME.size(), 10u);
    EXPECT_EQ(stat.cmbNOME[stat.cmbNOMEIndex], "** Report Completo");
    stat.statMESE(platform::DateTime::ymd(2026, 11, 17));
    EXPECT_EQ(stat.dtpDEL, "11-2026");

    w.timAUTO.enabled = true;
    w.myPBA1.setBarValue(7);
    stat.statPARAMS();
    EXPECT_TRUE(stat.picSTATVisible);
    EXPECT_EQ(w.myPBA1.barValue(), 0);
    stat.statPARAMS(); // opened again: the mode from before the first opening is kept
    stat.cmdStatCANCEL_Click();
    EXPECT_FALSE(stat.picSTATVisible);
    EXPECT_EQ(calls, (std::vector<std::string>{"off panel ** NON ATTIVO IN QUESTO CONTESTO **",
                                               "on panel ** NON ATTIVO IN QUESTO CONTESTO **"}));
    EXPECT_FALSE(stat.chooseCompany("ZZ Nessuno"));
}

} // namespace
