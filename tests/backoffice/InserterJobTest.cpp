// The inserter job file: the job name's letters, the fixed-width records against a golden
// file written from the record layout, the drop and the copy under the production-log root,
// and the log lines of a missing share.

#include "backoffice/inserter_job.h"

#include "backoffice/i40_site.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vorn;
using namespace vorn::backoffice;
using vorn::platform::DateTime;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

std::string golden(const std::string& name) {
    return TestFolder::read(fs::path(VORN_SOURCE_DIR) / "tests/backoffice/golden" / name);
}

struct Site : test::I40Site {
    Site() : I40Site(DateTime::ymd(2026, 12, 14, 17, 5, 9)) {
        fs::create_directories(fx.dir / "drop");
        fs::create_directories(fx.dir / "prod/I40/i40_Quadient");
        fx.services->paths().addShare("\\\\inserter01\\drop", fx.dir / "drop");
        s.i40.drive = "L:";
        s.i40.quadient = "\\\\inserter01\\drop\\";
        s.i40.quaIDIR = "i40_Quadient\\";
        job = InserterJob{jaf.I40nomeJAF("00004711"), {1, 7, 1250}};
    }
    InserterJobFile jaf{*fx.services, s};
    InserterJob job;
};

} // namespace

TEST(InserterJob, NameLetters) {
    struct Case {
        DateTime at;
        const char* order;
        const char* name;
    } cases[] = {
        {DateTime::ymd(2026, 12, 14, 17, 5), "4711", "SFLNQ04711"},
        {DateTime::ymd(2026, 12, 14, 17, 5), "00004711", "SFLNQ04711"},
        {DateTime::ymd(2026, 12, 14, 17, 5), "250000", "SFLNQ250000"},
        {DateTime::ymd(2021, 1, 22, 21, 0), "", "SAAWU00000"},
        {DateTime::ymd(2025, 3, 31, 23, 59), "7", "SEC5X00007"},
        // The hour 0 has no place in the alphabet: the unused "V".
        {DateTime::ymd(2026, 12, 14, 0, 30), "4711", "SFLNV04711"},
        // A year beyond the alphabet gives no letter.
        {DateTime::ymd(2056, 1, 1, 1, 0), "1", "SAAA00001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(I40nomeJAF(c.at, c.order), c.name) << c.name;
}

TEST(InserterJob, RecordsEqualTheGoldenFile) {
    const std::string text =
        jafText("sflnq04711", {1, 7, 1250}, DateTime::ymd(2026, 12, 14, 17, 5, 9));
    EXPECT_EQ(text, golden("SFLNQ04711.jaf"));
    // An empty list: the header alone; a longer name fills ten columns.
    const std::string alone = jafText("SFLNQ250000", {}, DateTime::ymd(2026, 12, 14, 17, 5, 9));
    ASSERT_EQ(alone.size(), 102u);
    EXPECT_EQ(alone.substr(0, 11), "HSFLNQ25000");
}

// A journal keeps each document's figure as text; the file of a resumed job reads the figures
// as numbers the way a first run's file has them, whatever the text holds.
TEST(InserterJob, JournalFiguresGiveTheColumnsOfTheirNumbers) {
    struct Case {
        const char* text;
        int64_t sheet;
        const char* columns;
    };
    const Case cases[] = {{"7", 7, "007"},     {"1250", 1250, "125"}, {"", 0, "000"},
                          {"12 x", 12, "012"}, {"x12", 0, "000"},     {"-3", -3, "000"}};
    for (const Case& c : cases) {
        EXPECT_EQ(sheetFigure(c.text), c.sheet) << c.text;
        const std::string file =
            jafText("SFLNQ04711", {sheetFigure(c.text)}, DateTime::ymd(2026, 12, 14, 17, 5, 9));
        EXPECT_EQ(file.substr(kJafHeaderLength + 2 + 53, 3), c.columns) << c.text;
    }
}

TEST(InserterJob, DropsTheFileAndCopiesItUnderTheRoot) {
    Site site;
    site.jaf.i40ExpQUAD(site.job);
    const std::string want = golden("SFLNQ04711.jaf");
    EXPECT_EQ(TestFolder::read(site.fx.dir / "drop/SFLNQ04711.jaf"), want);
    EXPECT_EQ(TestFolder::read(site.fx.dir / "prod/I40/i40_Quadient/SFLNQ04711.jaf"), want);
    EXPECT_FALSE(fs::exists(site.fx.dir / "temp/SFLNQ04711.jaf"));
    EXPECT_TRUE(fs::is_empty(site.fx.dir / "temp"));
    // The drop drive is unmapped again, the production-log drive stays.
    EXPECT_FALSE(site.fx.services->paths().drive('L'));
    EXPECT_TRUE(site.fx.services->paths().drive('R'));
    const std::string log = site.log();
    EXPECT_NE(log.find("    testPATH QUADIENT: mount L:|\\\\inserter01\\drop\\\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("    logQUA: mount r:|\\\\fs01\\prod\r\n"), std::string::npos);
}

// The drop is told the file once it is whole under its scratch name in the share, before it
// takes its name: a "no" leaves nothing in the share. A stop after a "yes" leaves the scratch,
// which i40FinishQUAD names; a file already gone from the share (taken) is not made again.
TEST(InserterJob, TheDropIsToldTheFileWholeBeforeItTakesItsName) {
    const std::string drop = "\\\\inserter01\\drop\\SFLNQ04711.jaf";
    Site site;
    const fs::path target = site.fx.dir / "drop/SFLNQ04711.jaf";
    const fs::path scratch = site.fx.dir / "drop/SFLNQ04711.jaf.part";
    std::string told;
    site.jaf.i40ExpQUAD(site.job, [&](const std::string& name) {
        told = name;
        EXPECT_EQ(TestFolder::read(scratch), golden("SFLNQ04711.jaf"));
        EXPECT_FALSE(fs::exists(target));
        return false;
    });
    EXPECT_EQ(told, drop);
    EXPECT_TRUE(fs::is_empty(site.fx.dir / "drop"));
    EXPECT_NE(site.log().find("    QUADIENT: copia non riuscita [" + drop + "]"),
              std::string::npos);

    // A stop right after the "yes": the scratch as it was then.
    site.jaf.i40ExpQUAD(site.job, [&](const std::string&) {
        fs::copy_file(scratch, site.fx.dir / "kept");
        return false;
    });
    fs::rename(site.fx.dir / "kept", scratch);
    site.jaf.i40FinishQUAD(drop);
    EXPECT_EQ(TestFolder::read(target), golden("SFLNQ04711.jaf"));
    EXPECT_FALSE(fs::exists(scratch));
    EXPECT_NE(site.log().find("    QUADIENT: file completato [" + drop + "]"), std::string::npos);
    // Taken by the inserter since: nothing is made again.
    fs::remove(target);
    site.jaf.i40FinishQUAD(drop);
    EXPECT_TRUE(fs::is_empty(site.fx.dir / "drop"));
}

// The copy under the production-log root is told whole under its scratch name like the share's,
// and a drop can make it alone (the share's copy whole already): a "no" leaves nothing of it.
TEST(InserterJob, TheLogCopyIsToldWholeAndCanBeMadeAlone) {
    Site site;
    const fs::path log = site.fx.dir / "prod/I40/i40_Quadient/SFLNQ04711.jaf";
    std::vector<std::string> told;
    backoffice::JafDrop logOnly{false, true, {}, [&](const std::string& path) {
                                    told.push_back(path);
                                    EXPECT_TRUE(fs::exists(log.string() + ".part"));
                                    EXPECT_FALSE(fs::exists(log));
                                    return told.size() > 1;
                                }};
    site.jaf.i40ExpQUAD(site.job, logOnly);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(fs::is_empty(log.parent_path()));
    site.jaf.i40ExpQUAD(site.job, logOnly);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], told[1]);
    EXPECT_EQ(TestFolder::read(log), golden("SFLNQ04711.jaf"));
    EXPECT_TRUE(fs::is_empty(site.fx.dir / "drop"));
}

TEST(InserterJob, MissingRootFolderStillDrops) {
    Site site;
    fs::remove_all(site.fx.dir / "prod/I40");
    site.jaf.i40ExpQUAD(site.job);
    EXPECT_TRUE(fs::exists(site.fx.dir / "drop/SFLNQ04711.jaf"));
    EXPECT_FALSE(fs::exists(site.fx.dir / "prod/I40"));
}

TEST(InserterJob, MissingSharesAreLogged) {
    {
        Site site;
        fs::remove_all(site.fx.dir / "drop");
        site.jaf.i40ExpQUAD(site.job);
        EXPECT_NE(site.log().find("    QUADIENT: AIMS RIP NOT FOUND (maybe power off)\r\n"),
                  std::string::npos);
        EXPECT_EQ(site.log().find("logQUA"), std::string::npos);
        EXPECT_FALSE(fs::exists(site.fx.dir / "prod/I40/i40_Quadient/SFLNQ04711.jaf"));
    }
    {
        Site site;
        fs::remove_all(site.fx.dir / "prod");
        site.jaf.i40ExpQUAD(site.job);
        EXPECT_NE(site.log().find("    logQUA: log path not found\r\n"), std::string::npos);
        EXPECT_FALSE(fs::exists(site.fx.dir / "drop/SFLNQ04711.jaf"));
    }
}
