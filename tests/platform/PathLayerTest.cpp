#include "platform/file_layer.h"
#include "platform/path_layer.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vorn::platform;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// A program folder with a share table naming two shares and a fixed drive.
struct Site {
    TestFolder dir;
    fs::path intake = dir / "srv/intake";
    fs::path jobs = dir / "srv/jobs";
    Site() {
        fs::create_directories(intake / "Sub Dir");
        fs::create_directories(dir / "fixed");
        TestFolder::write(intake / "Sub Dir" / "Doc.PDF", "pdf");
        TestFolder::write(intake / "Sub Dir" / "doc.txt", "txt");
        TestFolder::write(dir / "VornSERVER_ZIRA_shares.ini", "; shares of the test site\r\n"
                                                              "[Shares]\r\n"
                                                              "\\\\srv\\intake=" +
                                                                  intake.string() +
                                                                  "\r\n"
                                                                  "\\\\SRV\\Jobs = srv/jobs\r\n"
                                                                  "\\\\srv\\intake\\deep=" +
                                                                  (dir / "deep").string() +
                                                                  "\r\n"
                                                                  "notunc=/tmp\r\n"
                                                                  "[Drives]\r\n"
                                                                  "D:=fixed\r\n");
    }
};

} // namespace

TEST(PathLayer, PathTexts) {
    EXPECT_EQ(driveLetter("x:\\a"), 'X');
    EXPECT_EQ(driveLetter("1:"), 0);
    EXPECT_EQ(driveLetter("\\\\srv"), 0);
    EXPECT_TRUE(isUncPath("\\\\srv\\s"));
    EXPECT_TRUE(isUncPath("//srv/s"));
    EXPECT_FALSE(isUncPath("\\srv"));
    const auto parts = splitPath("\\\\srv\\share//a/b\\");
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[3], "b");
}

TEST(PathLayer, PatternsMatchAsOnWindows) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a.txt", "*.txt", true},   {"a.TXT", "*.txt", true},    {"a.txt.bak", "*.txt", false},
        {"x.Temp", "*.temp", true}, {"noext", "*.*", true},      {"noext", "*.", true},
        {"a.b", "*.", false},       {"abc", "a?c", true},        {"ac", "a?c", false},
        {"Doc.PDF", "doc*", true},  {"\xC8.txt", "\xE8*", true}, {"", "*", true},
        {"a.txt", "b*", false},     {"aXbXc", "*x*x*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(PathLayer, ShareTableFromTheProgramFolder) {
    Site s;
    PathLayer p(s.dir.path());
    ASSERT_EQ(p.shares().size(), 3u); // "notunc" is not a share
    EXPECT_EQ(*p.shareFolder("\\\\srv\\intake"), s.intake);
    EXPECT_EQ(*p.shareFolder("//SRV/INTAKE/"), s.intake);
    EXPECT_EQ(*p.shareFolder("\\\\srv\\jobs\\x"), s.jobs / "x");                 // relative folder
    EXPECT_EQ(*p.shareFolder("\\\\srv\\intake\\deep\\y"), s.dir / "deep" / "y"); // longest wins
    EXPECT_FALSE(p.shareFolder("\\\\srv\\other"));
    EXPECT_FALSE(p.shareFolder("\\\\srv"));
    const auto d = p.drive('d');
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->network);
    EXPECT_EQ(d->folder, s.dir / "fixed");
}

TEST(PathLayer, NamesResolveWithoutRegardToCase) {
    Site s;
    PathLayer p(s.dir.path());
    ASSERT_FALSE(p.mapNetworkDrive("x:", "\\\\srv\\intake"));
    struct Case {
        std::string text;
        fs::path native;
    } cases[] = {
        {"X:\\Sub Dir\\Doc.PDF", s.intake / "Sub Dir" / "Doc.PDF"},
        {"x:\\sub dir\\doc.pdf", s.intake / "Sub Dir" / "Doc.PDF"},
        {"X:/SUB DIR/DOC.TXT", s.intake / "Sub Dir" / "doc.txt"},
        {"X:\\sub dir\\new\\File.txt", s.intake / "Sub Dir" / "new" / "File.txt"},
        {"X:", s.intake},
        {"X:\\", s.intake},
        {"X:\\..\\..\\etc", s.intake / "etc"}, // never above the drive
        {"X:\\Sub Dir\\..\\sub dir\\.\\doc.txt", s.intake / "Sub Dir" / "doc.txt"},
        {"\\\\srv\\intake\\SUB DIR\\doc.pdf", s.intake / "Sub Dir" / "Doc.PDF"},
        {"\\\\srv\\intake\\..\\..", s.intake},
        {s.dir.text() + "SRV\\INTAKE", s.intake},
    };
    for (const auto& c : cases) {
        const auto r = p.resolve(c.text);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(*r, c.native) << c.text;
    }
    EXPECT_FALSE(p.resolve("Y:\\x"));            // unmapped letter
    EXPECT_FALSE(p.resolve("\\\\nohost\\s\\x")); // unlisted share
    EXPECT_FALSE(p.resolve(""));
    // Windows-1252 names meet UTF-8 names on disk.
    TestFolder::write(s.intake / "Citt\xC3\xA0.txt", "x");
    EXPECT_EQ(*p.resolve("X:\\CITT\xC0.TXT"), s.intake / "Citt\xC3\xA0.txt");
    EXPECT_EQ(p.resolveText("X:\\citt\xE0.txt"), s.intake.string() + "/Citt\xE0.txt");
    // A case pair far apart in Unicode (y with diaeresis, U+00FF and U+0178).
    TestFolder::write(s.intake / "\xC5\xB8.txt", "y");
    EXPECT_EQ(*p.resolve("X:\\\xFF.TXT"), s.intake / "\xC5\xB8.txt");
}

// What a resolution saw of the last name lets the file layer answer without a second look;
// its answers stay those of a plain stat of the resolved path.
TEST(PathLayer, WhatTheResolutionSawAgreesWithTheDisk) {
    Site s;
    PathLayer p(s.dir.path());
    ASSERT_FALSE(p.mapNetworkDrive("x:", "\\\\srv\\intake"));
    fs::create_symlink(s.intake / "Sub Dir" / "doc.txt", s.intake / "link.txt");
    fs::create_symlink(s.intake / "gone.txt", s.intake / "dangling.txt");
    using State = PathLayer::Seen::State;
    struct Case {
        const char* text;
        State state;
    } cases[] = {
        {"X:\\Sub Dir\\Doc.PDF", State::Present},      // as written
        {"X:\\Sub Dir", State::Present},               // a folder
        {"x:\\sub dir\\doc.pdf", State::Unknown},      // found in another case
        {"X:\\Sub Dir\\none.pdf", State::Absent},      // in no case
        {"X:\\sub dir\\none.pdf", State::Absent},      // the folder in another case
        {"X:\\missing\\deeper\\x.pdf", State::Absent}, // below a missing folder
        {"X:\\missing\\..\\Sub Dir\\doc.txt", State::Unknown},
        {"X:\\link.txt", State::Present},     // the link itself
        {"X:\\dangling.txt", State::Present}, // a link to nothing is still a name
        {"\\\\srv\\intake\\Sub Dir\\doc.txt", State::Present},
        {"\\\\srv\\intake\\Sub Dir\\no.txt", State::Absent},
    };
    FileLayer files(p);
    for (const Case& c : cases) {
        PathLayer::Seen seen;
        const auto r = p.resolve(c.text, seen);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(seen.state, c.state) << c.text;
        struct stat st {};
        const bool there = ::stat(r->c_str(), &st) == 0;
        EXPECT_EQ(files.exists(c.text), there) << c.text;
        EXPECT_EQ(files.isFile(c.text), there && !S_ISDIR(st.st_mode)) << c.text;
        EXPECT_EQ(files.isFolder(c.text), there && S_ISDIR(st.st_mode)) << c.text;
        EXPECT_EQ(files.size(c.text).has_value(), there && !S_ISDIR(st.st_mode)) << c.text;
    }
    // A removal takes the link, never what it points to; a dangling one goes too.
    EXPECT_TRUE(files.removeFile("X:\\LINK.TXT"));
    EXPECT_TRUE(files.removeFile("X:\\dangling.txt"));
    EXPECT_TRUE(fs::exists(s.intake / "Sub Dir" / "doc.txt"));
    EXPECT_FALSE(files.removeFile("X:\\Sub Dir"));
    EXPECT_FALSE(files.removeFile("X:\\Sub Dir\\none.pdf"));
}

TEST(PathLayer, MappingFailsAsAnUnreachableShare) {
    Site s;
    PathLayer p(s.dir.path());
    struct Case {
        const char* drive;
        const char* share;
        int64_t error;
    } cases[] = {
        {"X", "\\\\srv\\intake", kErrBadDevice},    {"XY", "\\\\srv\\intake", kErrBadDevice},
        {"D:", "\\\\srv\\intake", kErrDeviceInUse}, // a fixed drive
        {"X:", "\\\\srv\\nothere", kErrBadNetName}, // not in the share table
        {"X:", "\\\\srv\\jobs", kErrBadNetPath},    // listed, but its folder is missing
        {"X:", "C:\\local", kErrBadNetName},
    };
    for (const auto& c : cases) {
        const auto err = p.mapNetworkDrive(c.drive, c.share);
        ASSERT_TRUE(err) << c.drive << " " << c.share;
        EXPECT_EQ(err->number, c.error) << c.drive << " " << c.share;
        EXPECT_FALSE(err->description.empty());
    }
    EXPECT_EQ(p.mapNetworkDrive("X:", "\\\\srv\\jobs")->description,
              "Impossibile trovare il percorso di rete.");
    EXPECT_FALSE(p.drive('X'));
    // Mapping, a second mapping of the letter, removal.
    EXPECT_FALSE(p.mapNetworkDrive("X:", "\\\\srv\\intake\\Sub Dir\\"));
    EXPECT_EQ(p.drive('x')->folder, s.intake / "Sub Dir");
    EXPECT_EQ(p.drive('x')->share, "\\\\srv\\intake\\Sub Dir");
    EXPECT_EQ(p.mapNetworkDrive("x:", "\\\\srv\\intake")->number, kErrDeviceInUse);
    EXPECT_TRUE(p.removeNetworkDrive("X:"));
    EXPECT_FALSE(p.removeNetworkDrive("X:"));
    EXPECT_FALSE(p.removeNetworkDrive("D:")); // fixed drives stay
    fs::create_directories(s.jobs);
    EXPECT_FALSE(p.mapNetworkDrive("J:", "\\\\srv\\jobs"));
    const auto all = p.drives();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].letter, 'D');
    EXPECT_EQ(all[1].letter, 'J');
}

TEST(FileLayer, OperationsOnPathTexts) {
    Site s;
    PathLayer p(s.dir.path());
    FileLayer f(p);
    ASSERT_FALSE(p.mapNetworkDrive("X:", "\\\\srv\\intake"));
    EXPECT_TRUE(f.isFile("x:\\sub dir\\DOC.pdf"));
    EXPECT_FALSE(f.isFolder("x:\\sub dir\\DOC.pdf"));
    EXPECT_TRUE(f.isFolder("X:\\SUB DIR\\"));
    EXPECT_TRUE(f.isFolder("X:"));
    EXPECT_FALSE(f.exists("Q:\\x"));
    EXPECT_EQ(*f.size("X:\\Sub Dir\\Doc.PDF"), 3u);

    ASSERT_TRUE(f.createFolder("X:\\out\\a\\b"));
    ASSERT_TRUE(f.writeAll("X:\\out\\a\\b\\f.txt", "one"));
    ASSERT_TRUE(f.append("X:\\OUT\\A\\B\\F.TXT", "+two"));
    EXPECT_EQ(*f.readAll("x:\\out\\a\\b\\f.txt"), "one+two");
    EXPECT_TRUE(f.canOpenForWriting("X:\\out\\a\\b\\f.txt"));
    EXPECT_EQ(*f.readAll("X:\\out\\a\\b\\f.txt"), "one+two"); // not emptied

    const auto t = DateTime::ymd(2024, 12, 31, 23, 59, 58);
    ASSERT_TRUE(f.setModified("X:\\out\\a\\b\\f.txt", t));
    EXPECT_EQ(*f.modified("X:\\out\\a\\b\\f.txt"), t);
    ASSERT_TRUE(f.copyFile("X:\\out\\a\\b\\f.txt", "X:\\out\\g.txt"));
    EXPECT_EQ(*f.modified("X:\\out\\g.txt"), t); // the copy keeps the time
    EXPECT_FALSE(f.copyFile("X:\\out\\a\\b\\f.txt", "X:\\out\\g.txt", false));
    EXPECT_FALSE(f.copyFile("X:\\out\\g.txt", "x:\\OUT\\G.TXT")); // onto itself
    ASSERT_TRUE(f.rename("X:\\out\\g.txt", "X:\\out\\h.txt"));
    EXPECT_FALSE(f.exists("X:\\out\\g.txt"));
    EXPECT_TRUE(f.removeFile("X:\\out\\h.txt"));
    EXPECT_FALSE(f.removeFile("X:\\out\\h.txt"));
    EXPECT_FALSE(f.removeFolder("X:\\out")); // not empty
    EXPECT_TRUE(f.removeFolder("X:\\out", true));
    EXPECT_FALSE(f.exists("X:\\out"));
    ASSERT_TRUE(f.space("X:"));
    EXPECT_GT(f.space("X:")->total, 0u);
    EXPECT_FALSE(f.space("Q:"));
}

TEST(FileLayer, AReadWithALimitStopsPastIt) {
    TestFolder dir;
    PathLayer p(dir.path());
    FileLayer f(p);
    const std::string file = (dir.path() / "f.txt").string();
    struct Case {
        uint64_t size;
        size_t limit;
        bool tooLarge;
    };
    // Below, at and just past the limit (over the 64 KiB chunks of a read), and a sparse 4 GiB
    // file that a whole read could never hold.
    const Case cases[] = {{0, 0, false},           {5, 4, true},
                          {65536, 65536, false},   {65537, 65536, true},
                          {200000, 200001, false}, {uint64_t{1} << 32, 1 << 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " / " + std::to_string(c.limit));
        TestFolder::write(file, "");
        fs::resize_file(file, c.size);
        bool over = !c.tooLarge;
        const auto content = f.readAtMost(file, c.limit, over);
        EXPECT_EQ(over, c.tooLarge);
        EXPECT_EQ(content.has_value(), !c.tooLarge);
        EXPECT_EQ(content.value_or("").size(), c.tooLarge ? 0 : c.size);
    }
    bool over = true;
    EXPECT_FALSE(f.readAtMost((dir.path() / "missing").string(), 10, over));
    EXPECT_FALSE(over);
}

TEST(FileLayer, MovesGoToNamesNotTaken) {
    Site s;
    PathLayer p(s.dir.path());
    FileLayer f(p);
    ASSERT_FALSE(p.mapNetworkDrive("X:", "\\\\srv\\intake"));
    ASSERT_TRUE(f.createFolder("X:\\bak"));
    const auto t = DateTime::ymd(2025, 1, 2, 3, 4, 6);
    ASSERT_TRUE(f.setModified("X:\\Sub Dir\\Doc.PDF", t));
    // Found in any letter case, moved with its time, gone from where it was.
    ASSERT_TRUE(f.moveFile("x:\\SUB DIR\\doc.pdf", "X:\\bak\\Doc.PDF"));
    EXPECT_FALSE(f.exists("X:\\Sub Dir\\Doc.PDF"));
    EXPECT_EQ(*f.readAll("X:\\bak\\Doc.PDF"), "pdf");
    EXPECT_EQ(*f.modified("X:\\bak\\Doc.PDF"), t);
    // A taken name (in another letter case too) leaves both files as they were.
    TestFolder::write(s.intake / "Sub Dir" / "Doc.PDF", "new");
    EXPECT_FALSE(f.moveFile("X:\\Sub Dir\\Doc.PDF", "X:\\BAK\\DOC.pdf"));
    EXPECT_EQ(*f.readAll("X:\\Sub Dir\\Doc.PDF"), "new");
    EXPECT_EQ(*f.readAll("X:\\bak\\Doc.PDF"), "pdf");
    EXPECT_FALSE(f.moveFile("X:\\Sub Dir\\none.pdf", "X:\\bak\\none.pdf"));
    EXPECT_FALSE(f.moveFile("X:\\Sub Dir", "X:\\bak\\dir")); // folders do not move
    EXPECT_FALSE(f.moveFile("X:\\Sub Dir\\doc.txt", "X:\\nowhere\\doc.txt"));
    EXPECT_EQ(*f.readAll("X:\\Sub Dir\\doc.txt"), "txt");
    // A link is not moved, neither as itself nor as a copy of what it points to: the intake's
    // files are the customers', and a planted link would take a file of the server's along.
    fs::create_symlink(s.intake / "Sub Dir" / "doc.txt", s.intake / "link.txt");
    EXPECT_FALSE(f.moveFile("X:\\link.txt", "X:\\bak\\link.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(s.intake / "bak" / "link.txt")));
    EXPECT_TRUE(fs::is_symlink(s.intake / "link.txt"));
    EXPECT_EQ(*f.readAll("X:\\Sub Dir\\doc.txt"), "txt");
}

TEST(FileLayer, MovesAcrossFileSystemsCopyThenRemove) {
    // /dev/shm is another file system than the test folder's on this kind of machine.
    struct stat a {
    }, b{};
    TestFolder dir;
    ASSERT_EQ(::stat(dir.path().c_str(), &a), 0);
    ASSERT_EQ(::stat("/dev/shm", &b), 0);
    ASSERT_NE(a.st_dev, b.st_dev) << "the test needs two file systems";
    const fs::path other = fs::path("/dev/shm") / ("vorn_move_" + std::to_string(::getpid()));
    fs::create_directories(other);
    PathLayer p(dir.path());
    p.bindFixedDrive('X', dir.path());
    p.bindFixedDrive('Y', other);
    FileLayer f(p);
    TestFolder::write(dir / "a.txt", "across");
    const auto t = DateTime::ymd(2024, 6, 1, 12, 0, 0);
    ASSERT_TRUE(f.setModified("X:\\a.txt", t));
    const bool moved = f.moveFile("X:\\a.txt", "Y:\\a.txt");
    const std::string copied = TestFolder::read(other / "a.txt");
    const auto when = f.modified("Y:\\a.txt");
    fs::remove_all(other);
    ASSERT_TRUE(moved);
    EXPECT_EQ(copied, "across");
    EXPECT_EQ(*when, t);
    EXPECT_FALSE(fs::exists(dir / "a.txt"));
}

TEST(FileLayer, ListingsInNameOrderWithPatterns) {
    Site s;
    PathLayer p(s.dir.path());
    FileLayer f(p);
    ASSERT_FALSE(p.mapNetworkDrive("X:", "\\\\srv\\intake"));
    for (const char* n : {"b.TXT", "a.txt", "C.txt", "x.TEMP", "y.Temp", "keep.tmp"})
        TestFolder::write(s.intake / n, n);
    fs::create_directories(s.intake / "folder.txt");
    const auto txt = f.list("X:\\", "*.txt");
    ASSERT_EQ(txt.size(), 3u);
    EXPECT_EQ(txt[0].name, "a.txt");
    EXPECT_EQ(txt[1].name, "b.TXT");
    EXPECT_EQ(txt[2].name, "C.txt");
    EXPECT_EQ(f.list("X:", "*.temp").size(), 2u);
    const auto folders = f.list("X:", "*", FileLayer::Kind::Folders);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].name, "folder.txt");
    EXPECT_TRUE(folders[0].folder);
    EXPECT_EQ(f.list("X:", "*", FileLayer::Kind::All).size(), 8u);
    EXPECT_TRUE(f.list("Q:", "*").empty());
    // A folder whose names fill many reads is listed whole.
    ASSERT_TRUE(f.createFolder("X:\\many"));
    for (int i = 0; i < 6000; ++i)
        TestFolder::write(
            s.intake / "many" / ("document_with_a_long_name_" + std::to_string(i) + ".pdf"), "");
    EXPECT_EQ(f.list("X:\\many", "*.pdf").size(), 6000u);
    EXPECT_EQ(f.fileNames("X:\\many", "*.PDF").size(), 6000u);
}

TEST(FileLayer, AppendNeverLeavesPartOfARecord) {
    TestFolder dir;
    // /dev/full refuses every write: nothing may be left behind and the answer is false.
    EXPECT_FALSE(FileLayer::appendNative("/dev/full", "line\r\n"));
    const fs::path file = dir / "log.txt";
    EXPECT_TRUE(FileLayer::appendNative(file, "a\r\n"));
    EXPECT_TRUE(FileLayer::appendNative(file, "b\r\n"));
    EXPECT_EQ(TestFolder::read(file), "a\r\nb\r\n");
    EXPECT_FALSE(FileLayer::appendNative(dir / "no" / "log.txt", "x"));
}

TEST(FileLayer, AppendFollowsALinkOnlyForAFileTheOperatorNames) {
    TestFolder dir;
    const fs::path target = dir / "elsewhere.txt";
    TestFolder::write(target, "kept\r\n");
    fs::create_symlink(target, dir / "planted.txt");
    // A link at a log's name in a shared folder is refused and the file it names is untouched.
    EXPECT_FALSE(FileLayer::appendNative(dir / "planted.txt", "forged\r\n"));
    EXPECT_EQ(TestFolder::read(target), "kept\r\n");
    // The transcript the operator names may be a link (/dev/stderr is one): it is followed.
    EXPECT_TRUE(FileLayer::appendNamedNative(dir / "planted.txt", "line\n"));
    EXPECT_EQ(TestFolder::read(target), "kept\r\nline\n");
}

TEST(FileLayer, ReplaceIsWholeKeepsTheModeAndLeavesNoTemporaryFile) {
    Site s;
    PathLayer p(s.dir.path());
    FileLayer f(p);
    ASSERT_FALSE(p.mapNetworkDrive("X:", "\\\\srv\\intake"));
    const fs::path file = s.intake / "pool.dat";
    TestFolder::write(file, "old content, longer than the new one\r\n");
    fs::permissions(file, fs::perms(0640));
    ASSERT_TRUE(f.replace("X:\\POOL.DAT", "new\r\n"));
    EXPECT_EQ(TestFolder::read(file), "new\r\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));
    // A given mode applies; a new file is made.
    ASSERT_TRUE(f.replace("X:\\secret.ini", "k=v\r\n", 0600));
    EXPECT_EQ(fs::status(s.intake / "secret.ini").permissions() & fs::perms::all, fs::perms(0600));
    // A folder in the way, or a missing folder, fails and leaves everything as it was.
    fs::create_directories(s.intake / "in the way");
    EXPECT_FALSE(f.replace("X:\\in the way", "x"));
    EXPECT_TRUE(fs::is_directory(s.intake / "in the way"));
    EXPECT_FALSE(f.replace("X:\\missing\\f.txt", "x"));
    EXPECT_FALSE(FileLayer::replaceNative("/dev/full/x", "x"));
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(s.intake)) {
        ++entries;
        EXPECT_EQ(e.path().filename().string().find(".XXXXXX"), std::string::npos);
    }
    EXPECT_EQ(entries, 4u); // Sub Dir, pool.dat, secret.ini, in the way
}

// The scratch names of the replacing writes, which no consumer takes and the start-up removes:
// replace()'s "~" + name + six characters + ".part", ReplacingFile's name + ".part" and "~" +
// name + ".part", and (where the pattern names the files) the form of earlier versions. In a
// folder that others write too (`markedOnly`), a name + ".part" is a peer's and stays.
TEST(FileLayer, ReplacementScratchNamesAreTheServersOwnForms) {
    struct Case {
        const char* name;
        const char* pattern;
        bool markedOnly, scratch;
    };
    for (const Case& c :
         {Case{"~C1.002.Ab3dE9.part", "*.002", true, true},
          Case{"~C1.002.Ab3dE9.PART", "*.002", true, true},
          Case{"~C1.002.Ab3dE9.part", "*.txt", true, false},
          Case{"C1.002.Ab3dE9", "*.002", true, true},     // earlier versions
          Case{"C1.002.Ab3dE9", "*", false, false},       // no pattern: unknown
          Case{"C1.002.Ab-dE9", "*.002", false, false},   // not six characters
          Case{"lettera.txt.part", "*.txt", false, true}, // ReplacingFile's
          Case{"lettera.txt.part", "*.txt", true, false}, // ... or a peer's
          Case{"~out.pdf.part", "*.pdf", true, true},     // the print products'
          Case{"S1.jaf.part", "*.jaf", false, true},      // the inserter file's
          Case{"~VornSERVER_ZIRA.ini.x1Y2z3.part", "*", false, true},
          Case{"VornSERVER_ZIRA.ini", "*.ini", false, false}, Case{"C1.002", "*.002", false, false},
          Case{".part", "*", false, false}, Case{"~.part", "*", true, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileLayer::isReplacementScratch(c.name, c.pattern, c.markedOnly), c.scratch);
    }
}
