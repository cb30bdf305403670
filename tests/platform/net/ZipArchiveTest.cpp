// Entry names that an extraction refuses, and what the archive class writes.
#include "platform/net/zip_archive.h"

#include "support/program.h"
#include "support/test_folder.h"
#include "support/tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <thread>

using vorn::platform::net::isSafeEntryName;
using vorn::platform::net::ZipArchive;
using vorn::test::TestFolder;

// A ".." is refused only as a whole path component, so "a..b/..c" and "..." pass, while "a/.."
// fails although it would end in the folder itself. A backslash separates components just as "/"
// does, and a drive prefix, a leading separator, an empty name or a control byte is enough to
// refuse.
TEST(ZipArchive, EntryNamesThatWouldLeaveTheFolder) {
    struct Case {
        // A std::string rather than a C string, so that the name with a zero byte keeps all three
        // of its bytes.
        std::string name;
        bool safe;
    };
    const std::vector<Case> cases = {
        {"report.csv", true},
        {"dir/report.csv", true},
        {"dir/", true},
        {"a..b/..c", true},
        {"...", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\share\\x", false},
        {"C:x", false},
        {"c:\\x", false},
        {"../x", false},
        {"..", false},
        {"a/../../x", false},
        {"a\\..\\x", false},
        {"a/..", false},
        {std::string("a\0b", 3), false},
        {"nl\nx.csv", false},
        {"cr\rx.csv", false},
        {"esc\x1B[2J.csv", false},
        {"del\x7F.csv", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeEntryName(c.name), c.safe) << c.name;
}

TEST(ZipArchive, WritesReadsAndReplacesEntries) {
    TestFolder dir;
    TestFolder::write(dir / "a.txt", "alpha");
    TestFolder::write(dir / "b.txt", "beta");
    ZipArchive z;
    // A missing parent folder already fails at creation, not only when the archive is written. The
    // same object is used again below, so a failed create or open must leave it usable.
    EXPECT_FALSE(z.create(dir / "missing" / "x.zip"));
    EXPECT_FALSE(z.open(dir / "x.zip"));
    ASSERT_TRUE(z.create(dir / "x.zip"));
    EXPECT_TRUE(z.addFile(dir / "a.txt", "a.txt"));
    EXPECT_TRUE(z.addFolder("sub/"));
    EXPECT_TRUE(z.addFile(dir / "b.txt", "sub/b.txt"));
    // A source file that does not exist fails at once and must not spoil the entries already
    // added: the write below still succeeds.
    EXPECT_FALSE(z.addFile(dir / "none.txt", "none.txt"));
    EXPECT_TRUE(z.writeAndClose());
    // A second object reads the file from disk, so the check covers what was written and not what
    // the first object remembers.
    ZipArchive r;
    ASSERT_TRUE(r.open(dir / "x.zip"));
    // Entries come back in the order they were added, and the folder keeps its trailing slash.
    EXPECT_EQ(r.entryNames(), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
    // An entry of the same name is replaced.
    TestFolder::write(dir / "a2.txt", "alpha 2");
    EXPECT_TRUE(r.addFile(dir / "a2.txt", "a.txt"));
    EXPECT_TRUE(r.writeAndClose());
    ZipArchive e;
    ASSERT_TRUE(e.open(dir / "x.zip"));
    const auto result = e.extractTo(dir / "out");
    // Two files; the folder entry "sub/" does not count.
    EXPECT_EQ(result.extracted, 2);
    EXPECT_TRUE(result.refused.empty());
    EXPECT_EQ(TestFolder::read(dir / "out" / "a.txt"), "alpha 2");
    EXPECT_EQ(TestFolder::read(dir / "out" / "sub" / "b.txt"), "beta");
}

namespace {

// An archive written by Python's zipfile: a whole entry "ok.csv" first, then `second` with
// `bytes` of content, stored (its CRC then checks the bytes as they are) or deflated; with
// `damage` one byte of the stored content is changed afterwards, so its CRC no longer fits.
std::filesystem::path pythonZip(const TestFolder& dir, const std::string& second, size_t bytes,
                                bool deflated, bool damage) {
    const auto zip = dir / "in.zip";
    // The entry name travels as an argument, so one with a line break needs no quoting inside the
    // script. The search for "PPPP" finds the start of the stored content, as the names used here
    // have no such run, and the byte ten further on is changed. This works only for stored entries
    // of more than ten bytes, because deflating would remove the run.
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('ok.csv', 'h\\nline\\n')\n"
        "z.writestr(zipfile.ZipInfo(sys.argv[2]), b'P' * int(sys.argv[3]), " +
        std::string(deflated ? "zipfile.ZIP_DEFLATED" : "zipfile.ZIP_STORED") +
        ")\n"
        "z.close()\n"
        "if sys.argv[4] == '1':\n"
        "    data = bytearray(open(sys.argv[1], 'rb').read())\n"
        "    at = data.index(b'PPPP')\n"
        "    data[at + 10] = ord('Q')\n"
        "    open(sys.argv[1], 'wb').write(data)\n";
    const auto r = vorn::test::runTool({"/usr/bin/python3", "-c", script, zip.string(), second,
                                        std::to_string(bytes), damage ? "1" : "0"},
                                       vorn::test::Stderr::Merge);
    // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns a
    // value. The tool's output is shown if the script failed.
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return zip;
}

} // namespace

TEST(ZipArchive, AnArchiveThatCannotBeExtractedWholeLeavesNothing) {
    struct Case {
        const char* what;
        size_t bytes;
        bool deflated, damage;
        int64_t limit;
        const char* error;
    };
    // In the first case the limit 0 sets no bound, so only the CRC can fail. In the second,
    // 3,145,728 bytes meet a limit of 1,048,576; deflated, they take far less room in the archive,
    // so the limit has to apply to the unpacked size.
    const Case cases[] = {
        {"bad CRC", 5000, false, true, 0, "entry report.csv: CRC error"},
        {"over the limit", 3u << 20, true, false, 1 << 20,
         "entry report.csv is larger than the limit of 1048576 bytes"},
    };
    for (const Case& c : cases) {
        TestFolder dir;
        ZipArchive z;
        ASSERT_TRUE(z.open(pythonZip(dir, "report.csv", c.bytes, c.deflated, c.damage))) << c.what;
        const auto r = z.extractTo(dir / "out", c.limit);
        // -1 marks an extraction that was given up, as opposed to a count of files.
        EXPECT_EQ(r.extracted, -1) << c.what;
        EXPECT_EQ(z.lastError(), c.error) << c.what;
        // Neither the damaged entry, nor its scratch file, nor the whole entry before it.
        EXPECT_TRUE(std::filesystem::is_empty(dir / "out")) << c.what;
    }
    // The same archive undamaged and within the limit extracts whole.
    TestFolder dir;
    ZipArchive z;
    ASSERT_TRUE(z.open(pythonZip(dir, "report.csv", 5000, false, false)));
    // Both "ok.csv" and "report.csv" count. This shows that the failures above came from the
    // damage and the size and not from the way the archive is built.
    EXPECT_EQ(z.extractTo(dir / "out", 1 << 20).extracted, 2);
    EXPECT_EQ(TestFolder::read(dir / "out" / "report.csv"), std::string(5000, 'P'));
}

// Unlike a bad CRC or a broken limit, a refused name does not fail the extraction: the entry is
// skipped and listed in the result, its name unchanged, and the rest is written.
TEST(ZipArchive, AnEntryNameWithControlBytesIsRefusedAndTheOthersExtracted) {
    TestFolder dir;
    ZipArchive z;
    ASSERT_TRUE(z.open(pythonZip(dir, "forged\nline.csv", 10, false, false)));
    const auto r = z.extractTo(dir / "out");
    EXPECT_EQ(r.extracted, 1);
    EXPECT_EQ(r.refused, std::vector<std::string>{"forged\nline.csv"});
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "ok.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "forged\nline.csv"));
}

// Where each entry lands when the target folder already holds links: a name with "\" becomes
// folders, a folder entry is created, an entry through a link that points outside (a folder or
// the file itself) is refused, a link to a file inside is replaced (the file it points to stays
// as it was), and every file keeps the entry's time.
TEST(ZipArchive, EntriesLandInsideTheFolderWhateverItHolds) {
    namespace fs = std::filesystem;
    TestFolder dir;
    const fs::path out = dir / "out";
    const fs::path outside = dir / "outside";
    fs::create_directories(out);
    fs::create_directories(outside);
    TestFolder::write(outside / "kept.txt", "outside");
    // The links have to be in place before the extraction. "away" leads to a folder outside,
    // "planted.txt" to a file outside and "inlink.txt" to a file within the target.
    fs::create_directory_symlink(outside, out / "away");
    fs::create_symlink(outside / "kept.txt", out / "planted.txt");
    TestFolder::write(out / "real.txt", "real");
    fs::create_symlink(out / "real.txt", out / "inlink.txt");
    struct Case {
        std::string name;
        const char* content;
        const char* landsAt; // relative to out, or nullptr when refused
    };
    const std::vector<Case> cases = {
        {"plain.txt", "p", "plain.txt"}, {"sub\\deep\\b.txt", "b", "sub/deep/b.txt"},
        {"empty/", "", "empty"},         {"away/escape.txt", "x", nullptr},
        {"away/", "", nullptr},          {"../up.txt", "u", nullptr},
        {"planted.txt", "new", nullptr}, {"inlink.txt", "new", "inlink.txt"},
    };
    // The arguments after the archive path come in pairs of name and content, hence the start at 2
    // and the step of 2. The time has an even second because zip stores times in steps of two
    // seconds.
    std::string script = "import sys, zipfile\n"
                         "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                         "for i in range(2, len(sys.argv), 2):\n"
                         "    info = zipfile.ZipInfo(sys.argv[i], (2020, 1, 2, 3, 4, 6))\n"
                         "    z.writestr(info, sys.argv[i + 1])\n"
                         "z.close()\n";
    std::vector<std::string> args = {"/usr/bin/python3", "-c", script, (dir / "in.zip").string()};
    for (const Case& c : cases) {
        args.push_back(c.name);
        args.push_back(c.content);
    }
    const auto made = vorn::test::runTool(args, vorn::test::Stderr::Merge);
    ASSERT_EQ(made.exitCode, 0) << made.out;

    ZipArchive z;
    ASSERT_TRUE(z.open(dir / "in.zip"));
    const auto r = z.extractTo(out);
    // These are "plain.txt", "sub/deep/b.txt" and "inlink.txt".
    EXPECT_EQ(r.extracted, 3); // the files; folders are not counted
    std::vector<std::string> refused;
    std::tm when{};
    // Years count from 1900 and months from 0, so this is 2 January 2020, 03:04:06. A zip time
    // carries no zone and is taken as local time; -1 lets mktime find out whether summer time
    // applies.
    when.tm_year = 120;
    when.tm_mon = 0;
    when.tm_mday = 2;
    when.tm_hour = 3;
    when.tm_min = 4;
    when.tm_sec = 6;
    when.tm_isdst = -1;
    const std::time_t entryTime = std::mktime(&when);
    for (const Case& c : cases) {
        if (!c.landsAt) {
            // Collected in archive order, since the whole list is compared with the result below.
            refused.push_back(c.name);
            continue;
        }
        const fs::path at = out / c.landsAt;
        if (c.name.back() == '/') {
            EXPECT_TRUE(fs::is_directory(at)) << c.name;
            continue;
        }
        // Must be checked on the path itself, because the read and the stat below would follow a
        // link and could not tell the difference.
        EXPECT_FALSE(fs::is_symlink(at)) << c.name;
        EXPECT_EQ(TestFolder::read(at), c.content) << c.name;
        struct stat st {};
        ASSERT_EQ(::stat(at.c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mtime, entryTime) << c.name;
    }
    EXPECT_EQ(r.refused, refused);
    // Had the extraction written through a link, the new content would show up in one of these two
    // files.
    EXPECT_EQ(TestFolder::read(outside / "kept.txt"), "outside");
    EXPECT_EQ(TestFolder::read(out / "real.txt"), "real");
    // The places where "away/escape.txt" and "../up.txt" would have landed if their names had been
    // followed.
    EXPECT_FALSE(fs::exists(outside / "escape.txt"));
    EXPECT_FALSE(fs::exists(dir / "up.txt"));
}

namespace {

// An archive of `count` entries of `bytes` bytes each ("e00000.csv" ...), written by Python's
// zipfile.
std::filesystem::path manyEntries(const TestFolder& dir, int count, int bytes) {
    const auto zip = dir / "many.zip";
    const std::string script = "import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                               "    for i in range(int(sys.argv[2])):\n"
                               "        z.writestr('e%05d.csv' % i, b'x' * int(sys.argv[3]))\n";
    const auto r = vorn::test::runTool({"/usr/bin/python3", "-c", script, zip.string(),
                                        std::to_string(count), std::to_string(bytes)},
                                       vorn::test::Stderr::Merge);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return zip;
}

} // namespace

TEST(ZipArchive, AnArchiveOverItsEntryCountOrTotalSizeIsRefusedWhole) {
    struct Case {
        const char* what;
        // 0 switches a limit off, so each row tests one limit alone. Both limits are inclusive: 50
        // entries pass at 50 and fail at 49, and 50,000 bytes pass at 50,000 and fail at 49,999.
        int64_t maxEntries, maxTotal;
        int64_t extracted;
        const char* error;
    };
    // 50 entries of 1,000 bytes: 50,000 bytes in all.
    const Case cases[] = {
        {"one entry too many", 49, 0, -1, "the archive has 50 entries, more than the limit of 49"},
        {"as many entries as allowed", 50, 0, 50, ""},
        {"larger together than allowed", 0, 49999, -1,
         "the entries are larger together than the limit of 49999 bytes"},
        {"as large as allowed", 0, 50000, 50, ""},
    };
    TestFolder src;
    // Built once and only read by the cases, each of which extracts into a folder of its own.
    const auto zip = manyEntries(src, 50, 1000);
    for (const Case& c : cases) {
        TestFolder dir;
        ZipArchive z;
        ASSERT_TRUE(z.open(zip));
        vorn::platform::net::ExtractLimits limits;
        limits.maxEntries = c.maxEntries;
        limits.maxTotalBytes = c.maxTotal;
        const auto r = z.extractTo(dir / "out", limits);
        EXPECT_EQ(r.extracted, c.extracted) << c.what;
        EXPECT_EQ(z.lastError(), c.error) << c.what;
        size_t files = 0;
        // With an error code the iterator comes out empty when the target folder does not exist,
        // so the count stays 0 instead of an exception ending the test.
        std::error_code ec;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "out", ec))
            ++files;
        // The sign is tested before the cast, as -1 would become a huge unsigned number.
        EXPECT_EQ(files, c.extracted < 0 ? 0u : static_cast<size_t>(c.extracted)) << c.what;
    }
}

TEST(ZipArchive, TheCloseRequestStopsAnExtractionBetweenEntriesAndLeavesNothing) {
    TestFolder src, dir;
    // Many small entries keep the extraction going long enough for the request to arrive in the
    // middle of it.
    const auto zip = manyEntries(src, 5000, 10);
    ZipArchive z;
    ASSERT_TRUE(z.open(zip));
    vorn::platform::StopRequest stop;
    vorn::platform::net::ExtractLimits limits;
    // Only a pointer is handed over, so the stop object has to outlive the extraction.
    limits.stop = &stop;
    // The request comes once the first entries are written.
    std::thread closer([&] {
        vorn::test::waitFor([&] { return std::filesystem::exists(dir / "out" / "e00002.csv"); },
                            std::chrono::seconds(60));
        stop.request();
    });
    const auto r = z.extractTo(dir / "out", limits);
    // Joined before the checks because the thread refers to local variables, and destroying a
    // thread that is still joinable would end the program.
    closer.join();
    EXPECT_EQ(r.extracted, -1);
    EXPECT_EQ(z.lastError(), "stopped by the close request");
    // The folder itself stays, but the files written before the request are gone again.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
}
