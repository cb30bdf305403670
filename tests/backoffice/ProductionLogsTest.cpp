// The production-log share at start-up and the TAC log collection over a fixture folder:
// what is copied, what is left, and the longer copy kept before a restarted log replaces it
// (checked with cmp).

#include "backoffice/production_logs.h"

#include "backoffice/i40_site.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace vorn;
using namespace vorn::backoffice;
using vorn::platform::DateTime;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

bool same(const fs::path& a, const fs::path& b) {
    const std::string cmd = "cmp -s '" + a.string() + "' '" + b.string() + "'";
    const int rc = std::system(cmd.c_str());
    EXPECT_NE(rc, -1);
    EXPECT_NE(WEXITSTATUS(rc), 2) << "cmp failed on " << a << " " << b;
    return rc == 0;
}

struct Site : test::I40Site {
    Site() : I40Site(DateTime::ymd(2026, 12, 14, 17, 20, 0)) {
        fs::create_directories(fx.dir / "tacpc/old");
        fx.services->paths().addShare("\\\\tacpc\\log", fx.dir / "tacpc");
        s.i40.tacIDIR = "i40_TAC\\";
        s.i40.tac = "\\\\tacpc\\log";
    }
    fs::path src(const std::string& n) const { return fx.dir / "tacpc" / n; }
    fs::path dst(const std::string& n) const { return fx.dir / "prod/I40/i40_TAC" / n; }
    ProductionLogs logs{*fx.services, s};
};

} // namespace

TEST(ProductionLogShare, InitNotesTheRootOnlyWhenItsFolderExists) {
    Site site;
    site.logs.i40logINIT();
    EXPECT_EQ(site.logs.root(), "r:\\I40\\");
    fs::remove_all(site.fx.dir / "prod/I40");
    site.logs.i40logINIT();
    EXPECT_EQ(site.logs.root(), "");
    fs::remove_all(site.fx.dir / "prod");
    site.logs.i40logINIT();
    EXPECT_EQ(site.logs.root(), "");
}

TEST(ProductionLogShare, TacCollectionCopiesSkipsAndKeeps) {
    Site site;
    site.logs.i40logINIT();
    TestFolder::write(site.src("a.csv"), "new;1\r\n");
    TestFolder::write(site.src("B.CSV"), "same;size\r\n");
    TestFolder::write(site.dst("B.CSV"), "SAME;SIZE\r\n");
    TestFolder::write(site.src("grown.csv"), "1\r\n2\r\n3\r\n");
    TestFolder::write(site.dst("grown.csv"), "1\r\n");
    TestFolder::write(site.src("restart.csv"), "x\r\n");
    TestFolder::write(site.dst("restart.csv"), "long earlier log\r\n");
    TestFolder::write(site.src("c.txt"), "not a csv");
    TestFolder::write(site.src("old/d.csv"), "in a sub-folder");

    // (The scheduler's latch of the minute is tested by its task: LinksEndToEnd.)
    site.logs.backupTAC();
    EXPECT_TRUE(same(site.src("a.csv"), site.dst("a.csv")));
    EXPECT_EQ(TestFolder::read(site.dst("B.CSV")), "SAME;SIZE\r\n"); // equal size: left alone
    EXPECT_TRUE(same(site.src("grown.csv"), site.dst("grown.csv")));
    EXPECT_TRUE(same(site.src("restart.csv"), site.dst("restart.csv")));
    EXPECT_EQ(TestFolder::read(site.dst("restart_20261214_172000.csv")), "long earlier log\r\n");
    EXPECT_FALSE(fs::exists(site.dst("c.txt")));
    EXPECT_FALSE(fs::exists(site.dst("d.csv")));
    EXPECT_EQ(site.fx.transcript(), "");

    // A second pass copies nothing more.
    const auto before = fs::last_write_time(site.dst("a.csv"));
    site.logs.backupTAC();
    EXPECT_EQ(fs::last_write_time(site.dst("a.csv")), before);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(site.fx.dir / "prod/I40/i40_TAC"))
        ++files;
    EXPECT_EQ(files, 5u);
}

TEST(ProductionLogShare, NoRootOrNoShareCopiesNothing) {
    Site site;
    TestFolder::write(site.src("a.csv"), "x");
    site.logs.backupTAC(); // no root noted
    site.logs.backupTAC();
    EXPECT_FALSE(fs::exists(site.fx.dir / "prod/I40/i40_TAC"));
    const std::string log = site.log();
    // Said once, not on every pass.
    EXPECT_EQ(log.find("log path not found"), log.rfind("log path not found"));
    EXPECT_NE(log.find("    backupTAC: log path not found"), std::string::npos);

    site.logs.i40logINIT();
    fs::remove_all(site.fx.dir / "tacpc");
    site.logs.backupTAC(); // the TAC share is gone: an empty listing
    EXPECT_FALSE(fs::exists(site.fx.dir / "prod/I40/i40_TAC"));
}

TEST(ProductionLogShare, FailedCopyShowsTheWarningAndGoesOn) {
    Site site;
    site.logs.i40logINIT();
    TestFolder::write(site.src("a.csv"), "a");
    TestFolder::write(site.src("b.csv"), "b");
    // A file where the TAC folder should be: every copy fails, each with its box.
    TestFolder::write(site.fx.dir / "prod/I40/i40_TAC", "in the way");
    site.logs.backupTAC();
    const std::string t = site.fx.transcript();
    const auto first = t.find("Copia File (shFileCOPY)");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(t.find("Copia File (shFileCOPY)", first + 1), std::string::npos);
    EXPECT_NE(t.find("b.csv"), std::string::npos);
}
