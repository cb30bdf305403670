/*
 * Checks starting programs, opening documents and capturing output, using small shell scripts in
 * place of real programs. A recording script writes its arguments to a file, which shows exactly
 * what the child received after path lookup, argument splitting and text conversion. shellWAIT can
 * be checked as soon as it returns, whereas tests of the opener poll for the record. The last test
 * covers openers that fail or outlive the watch time.
 */
#include "shell/processes.h"
#include "support/program.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

using vorn::test::ShellFixture;
using vorn::test::TestFolder;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// A program that writes its arguments, one per line, to the file named by RECORD_TO.
struct ProcessSite : ShellFixture {
    // Set from the base's dir before the constructor body runs, which builds this path into the
    // script.
    fs::path record = dir / "args.txt";
    ProcessSite() {
        // Written beside the record and renamed, so a reader never sees half of it.
        TestFolder::write(dir / "tools/Rec.sh",
                          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                              record.string() + ".part' && mv '" + record.string() + ".part' '" +
                              record.string() + "'\n");
        ::chmod((dir / "tools/Rec.sh").c_str(), 0755);
    }
    std::string recorded() { return TestFolder::read(record); }
};
} // namespace

TEST(Processes, ShellWaitRunsTheProgramWithItsArguments) {
    ProcessSite s;
    auto& p = s.services->processes();
    const std::string tool = s.services->peRC() + "TOOLS\\rec.sh";
    // Quotes group words, but no shell interprets the text: the semicolon and $(x) arrive
    // literally.
    p.shellWAIT(tool, "-o \"out file.pdf\" a;b $(x)");
    EXPECT_EQ(s.recorded(), "-o\nout file.pdf\na;b\n$(x)\n");
    p.shellWAIT(tool, "");
    // With no arguments the script still replaces the record, so an empty file proves that it ran
    // again.
    EXPECT_EQ(s.recorded(), "");
    // The list form needs no quoting, so a b stays one argument. The single byte E9 reaches the
    // program as UTF-8, C3 A9.
    const auto r = p.shellWAIT(tool, std::vector<std::string>{"perch\xE9", "a b"}, 60s);
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(s.recorded(), "perch\xC3\xA9\na b\n");
    // Removed so that the check after the next call cannot be met by an old record.
    fs::remove(s.record);
    p.shellWAIT(s.services->peRC() + "tools\\missing.sh", "x");
    EXPECT_FALSE(fs::exists(s.record));
    EXPECT_FALSE(p.shellWAIT("Q:\\rec.sh", std::vector<std::string>{}, std::nullopt).started);
}

TEST(Processes, OpenGoesThroughTheOpener) {
    ProcessSite s;
    auto& p = s.services->processes();
    p.setOpener((s.dir / "tools/Rec.sh").string());
    TestFolder::write(s.dir / "in/Doc.pdf", "%PDF");
    auto waitForRecord = [&] {
        vorn::test::waitFor([&] { return fs::exists(s.record); }, 60s);
        const std::string r = s.recorded();
        // Without this the next wait would return at once with the previous call's arguments.
        fs::remove(s.record);
        return r;
    };
    // 42 stands for started, 2 for a missing file and 31 for no program to open it. The path is
    // given in another letter case, but the opener receives the name as it is on disk.
    EXPECT_EQ(p.shellOPEN(s.services->peRC() + "IN\\doc.PDF"), 42);
    EXPECT_EQ(waitForRecord(), (s.dir / "in/Doc.pdf").string() + "\n");
    // A web address is passed on unchanged, blank included, with no file lookup.
    EXPECT_EQ(p.shellOPEN("https://example.org/a b"), 42);
    EXPECT_EQ(waitForRecord(), "https://example.org/a b\n");
    EXPECT_EQ(p.shellOPEN(s.services->peRC() + "in\\missing.pdf"), 2);
    EXPECT_EQ(p.shellEXEC(s.services->peRC() + "in\\Doc.pdf", "print"), 31);
    EXPECT_EQ(p.shellEXEC(s.services->peRC() + "in", "explore"), 42);
    EXPECT_EQ(waitForRecord(), (s.dir / "in").string() + "\n");
    p.setOpener((s.dir / "no-opener").string());
    EXPECT_EQ(p.shellOPEN(s.services->peRC() + "in\\Doc.pdf"), 31);
}

TEST(Processes, StandardOutputAsText) {
    ProcessSite s;
    auto& p = s.services->processes();
    // Two writes arrive as one piece or two, as the reads fall: each piece after a "§".
    const std::string both = p.stdoutGET("sh -c \"printf 'uno due'; printf ' err' >&2\"", "");
    EXPECT_TRUE(both == "§uno due err" || both == "§uno due§ err") << both;
    EXPECT_EQ(p.stdoutGET("sh -c \"printf 'perch\xE9'\"", ""), "§perch\xE9");
    fs::create_directories(s.dir / "work");
    // The second argument is the working folder, again found in any letter case.
    EXPECT_EQ(p.stdoutGET("pwd", s.services->peRC() + "WORK"),
              "§" + (s.dir / "work").string() + "\n");
    EXPECT_EQ(p.stdoutGET("true", ""), "");
    // A program that cannot be started gives the same empty text as one that prints nothing.
    EXPECT_EQ(p.stdoutGET("/nonexistent/prog", ""), "");
    EXPECT_EQ(p.stdoutGET("", ""), "");
    // Long output arrives in pieces of at most 10,240 bytes, each after a "§".
    const std::string big = p.stdoutGET("head -c 25000 /dev/zero", "");
    size_t marks = 0;
    for (char c : big)
        if (c == '\xA7')
            ++marks;
    // 25,000 bytes in pieces of at most 10,240 need at least three; short reads can make more, so
    // the total is checked against the marks counted.
    EXPECT_GE(marks, 3u);
    EXPECT_EQ(big.size(), 25000u + marks);
    EXPECT_GT(s.dialogs().eventsRun(), 0);
}

TEST(Processes, AnOpenerThatFailsIsReportedAndEveryChildIsReaped) {
    ProcessSite s;
    auto& p = s.services->processes();
    TestFolder::write(s.dir / "in/Doc.txt", "x");
    const std::string doc = s.services->peRC() + "in\\Doc.txt";
    // xdg-open without a desktop: its fallback program is missing and it ends with a failure.
    TestFolder::write(s.dir / "tools/fail.sh",
                      "#!/bin/sh\necho 'x-terminal-emulator: not found' >&2\nexit 3\n");
    ::chmod((s.dir / "tools/fail.sh").c_str(), 0755);
    p.setOpener((s.dir / "tools/fail.sh").string());
    // The script ends with code 3 while still being watched, so its failure becomes 31 instead of
    // 42.
    EXPECT_EQ(p.shellOPEN(doc), 31);
    EXPECT_FALSE(p.openOrReport(doc));
    EXPECT_EQ(s.transcript(), "Apri file | Impossibile aprire il file\\n'" + doc +
                                  "'\\n\\nNessun programma per aprirlo. | OK | OK\n");
    // The log's name comes from the fixture's date, not from today's.
    const std::string log =
        TestFolder::read(s.dir / (std::string("2025-04-07_VornServer_ZIRA.log")));
    EXPECT_NE(log.find("        **ERROR** shellOPEN: " + doc + "|31|\r\n"), std::string::npos)
        << log;

    // An opener still running after the watch counts as started; once it ends it is reaped, so
    // no zombie stays behind.
    const fs::path pidFile = s.dir / "opener.pid";
    TestFolder::write(s.dir / "tools/slow.sh", "#!/bin/sh\necho $$ > '" + pidFile.string() +
                                                   ".part'\nmv '" + pidFile.string() + ".part' '" +
                                                   pidFile.string() + "'\nsleep 0.3\n");
    ::chmod((s.dir / "tools/slow.sh").c_str(), 0755);
    p.setOpener((s.dir / "tools/slow.sh").string());
    // Shorter than the script's 0.3 second sleep, so the watch runs out while the opener is alive.
    p.setOpenerWatch(50ms);
    EXPECT_EQ(p.shellOPEN(doc), 42);
    ASSERT_TRUE(vorn::test::waitFor([&] { return fs::exists(pidFile); }, 60s));
    const pid_t pid = std::stoi(TestFolder::read(pidFile));
    EXPECT_TRUE(vorn::test::waitFor(
        [&] {
            // Reaping is repeated on each poll because the opener may still be running at the
            // first ones; signal 0 then merely asks whether the process exists.
            s.services->processRunner().reap();
            return ::kill(pid, 0) != 0 && errno == ESRCH; // a zombie still answers
        },
        60s));
}
