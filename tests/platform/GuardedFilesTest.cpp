// The file layer's guarded opens in a folder others can write to: a link at the name or at any
// folder below the share's root, a FIFO, a socket or a folder is refused for every kind of open,
// copy, move and replacing write, answers at once (a FIFO never holds the caller), and leaves
// both the planted name and the file a link names as they were; a regular file is read and
// written as usual.
#include "platform/file_layer.h"
#include "platform/path_layer.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vorn::platform;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

using Access = FileLayer::Access;

// A share mapped to X: (the intake), a file of the server's outside it that links point at,
// and a folder outside it that a link can stand for.
struct Share {
    TestFolder dir;
    fs::path intake = dir / "shares/intake";
    fs::path secret = dir / "private/secret.ini";
    PathLayer paths{dir.path()};
    FileLayer files{paths};
    Share() {
        fs::create_directories(intake / "in");
        fs::create_directories(dir / "private/in");
        TestFolder::write(secret, "password=71");
        TestFolder::write(dir / "private/in/doc.txt", "outside");
        TestFolder::write(dir / "VornSERVER_ZIRA_shares.ini",
                          "[Shares]\r\n\\\\srv\\intake=shares/intake\r\n");
        paths.reloadShareTable();
        EXPECT_FALSE(paths.mapNetworkDrive("X:", "\\\\srv\\intake"));
    }
};

// What a customer plants at intake/in/doc.txt (or at intake/in itself).
struct Planted {
    const char* what;
    Refusal why;
    std::function<void(Share&)> plant;
};

void bindSocket(const fs::path& at) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(at.string().size(), sizeof addr.sun_path);
    std::copy_n(at.c_str(), at.string().size(), addr.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}

const std::vector<Planted>& plantedCases() {
    static const std::vector<Planted> cases = {
        {"link to a file outside", Refusal::Link,
         [](Share& s) { fs::create_symlink(s.secret, s.intake / "in/doc.txt"); }},
        {"dangling link", Refusal::Link,
         [](Share& s) { fs::create_symlink(s.dir / "private/none", s.intake / "in/doc.txt"); }},
        {"link at the folder above", Refusal::Link,
         [](Share& s) {
             fs::remove_all(s.intake / "in");
             fs::create_directory_symlink(s.dir / "private/in", s.intake / "in");
         }},
        {"FIFO", Refusal::Fifo,
         [](Share& s) { ASSERT_EQ(::mkfifo((s.intake / "in/doc.txt").c_str(), 0666), 0); }},
        {"socket", Refusal::Socket, [](Share& s) { bindSocket(s.intake / "in/doc.txt"); }},
        {"folder", Refusal::Folder,
         [](Share& s) { fs::create_directories(s.intake / "in/doc.txt"); }},
        {"FIFO at the folder above", Refusal::Special,
         [](Share& s) {
             fs::remove_all(s.intake / "in");
             ASSERT_EQ(::mkfifo((s.intake / "in").c_str(), 0666), 0);
         }},
    };
    return cases;
}

// What is at a name, seen without following it, for the "left as it was" checks.
std::string standing(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0)
        return "missing";
    return std::to_string(st.st_mode) + "|" + std::to_string(st.st_ino);
}

} // namespace

TEST(GuardedFiles, APlantedNameIsRefusedByEveryOperationAndNothingIsTouched) {
    for (const Planted& c : plantedCases()) {
        SCOPED_TRACE(c.what);
        Share s;
        c.plant(s);
        const fs::path name = s.intake / "in/doc.txt";
        const std::string before = standing(name), above = standing(s.intake / "in");
        const std::string path = "X:\\in\\doc.txt";

        for (const Access a : {Access::Read, Access::Write, Access::Append, Access::Update}) {
            const GuardedFile f = s.files.openGuarded(path, a);
            EXPECT_FALSE(f) << static_cast<int>(a);
            EXPECT_EQ(f.refusal(), c.why) << static_cast<int>(a);
        }
        EXPECT_EQ(s.files.openGuardedIn("X:\\in", "doc.txt", Access::Read).refusal(), c.why);
        EXPECT_EQ(s.files.checkGuarded(path), c.why);
        Refusal why = Refusal::None;
        bool tooLarge = true;
        EXPECT_FALSE(s.files.readGuarded(path, 100, tooLarge, why));
        EXPECT_FALSE(tooLarge);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(s.files.writeGuarded("X:\\in", "doc.txt", "forged"), c.why);
        EXPECT_EQ(s.files.appendGuarded(path, "forged", true), c.why);
        EXPECT_EQ(s.files.replaceGuarded(path, "forged"), c.why);
        EXPECT_EQ(s.files.linkBelowRoot(path) == Refusal::Link, c.why == Refusal::Link);

        // Copies from and to the planted name, and its move, refuse it and name why (a folder
        // in a file's place is a plain failure).
        TestFolder::write(s.intake / "plain.txt", "plain");
        const bool planted = c.why != Refusal::Folder;
        EXPECT_EQ(isPlanted(c.why), planted);
        EXPECT_EQ(s.files.copyNoLinks(path, "X:\\copy.txt", &why),
                  planted ? FileLayer::CopyEnd::SourceLink : FileLayer::CopyEnd::Failed);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(s.files.copyNoLinks("X:\\plain.txt", path, &why),
                  planted ? FileLayer::CopyEnd::TargetLink : FileLayer::CopyEnd::Failed);
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(s.files.moveFile(path, "X:\\moved.txt"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(s.intake / "copy.txt")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(s.intake / "moved.txt")));

        EXPECT_EQ(standing(name), before);
        EXPECT_EQ(standing(s.intake / "in"), above);
        EXPECT_EQ(TestFolder::read(s.secret), "password=71");
        EXPECT_EQ(TestFolder::read(s.dir / "private/in/doc.txt"), "outside");
        // The refusals leave no temporary file beside the name.
        if (fs::is_directory(fs::symlink_status(s.intake / "in"))) {
            for (const auto& e : fs::directory_iterator(s.intake / "in"))
                EXPECT_EQ(e.path().filename(), "doc.txt");
        }
    }
}

TEST(GuardedFiles, ARegularFileIsReadAndWrittenAsUsual) {
    Share s;
    const std::string path = "X:\\in\\doc.txt";
    // A missing name is no refusal: reads answer Missing, writes create it.
    Refusal why = Refusal::None;
    EXPECT_FALSE(s.files.readGuarded(path, why));
    EXPECT_EQ(why, Refusal::Missing);
    EXPECT_EQ(s.files.checkGuarded("X:\\none\\doc.txt"), Refusal::Missing);
    EXPECT_FALSE(isPlanted(Refusal::Missing));
    EXPECT_EQ(s.files.writeGuarded("X:\\in", "doc.txt", "one\r\n"), Refusal::None);
    EXPECT_EQ(s.files.appendGuarded(path, "two\r\n", true), Refusal::None);
    EXPECT_EQ(*s.files.readGuarded(path, why), "one\r\ntwo\r\n");
    EXPECT_EQ(why, Refusal::None);
    // Found in another letter case, as every path text is.
    EXPECT_EQ(*s.files.readGuarded("x:\\IN\\DOC.TXT", why), "one\r\ntwo\r\n");
    bool tooLarge = false;
    EXPECT_FALSE(s.files.readGuarded(path, 5, tooLarge, why));
    EXPECT_TRUE(tooLarge);
    for (const std::size_t limit : {std::size_t{10}, SIZE_MAX - 1, SIZE_MAX}) {
        EXPECT_EQ(s.files.readGuarded(path, limit, tooLarge, why).value_or("?"), "one\r\ntwo\r\n")
            << limit;
        EXPECT_FALSE(tooLarge);
    }
    // A replacing write keeps the mode and leaves no temporary file.
    fs::permissions(s.intake / "in/doc.txt", fs::perms(0640));
    EXPECT_EQ(s.files.replaceGuarded(path, "whole\r\n"), Refusal::None);
    EXPECT_EQ(TestFolder::read(s.intake / "in/doc.txt"), "whole\r\n");
    EXPECT_EQ(fs::status(s.intake / "in/doc.txt").permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(s.intake / "in"), fs::directory_iterator()), 1);
    // An emptied write is shorter than what was there.
    EXPECT_EQ(s.files.writeGuarded("X:\\in", "doc.txt", "w"), Refusal::None);
    EXPECT_EQ(TestFolder::read(s.intake / "in/doc.txt"), "w");
    // The open file is read through its open name, whatever the name holds meanwhile.
    const GuardedFile open = s.files.openGuarded(path, Access::Read);
    ASSERT_TRUE(open);
    fs::remove(s.intake / "in/doc.txt");
    ASSERT_EQ(::mkfifo((s.intake / "in/doc.txt").c_str(), 0666), 0);
    EXPECT_EQ(TestFolder::read(open.openName()), "w");
    // Copies and moves of regular files go on.
    TestFolder::write(s.intake / "a.txt", "a");
    EXPECT_EQ(s.files.copyNoLinks("X:\\a.txt", "X:\\in\\b.txt"), FileLayer::CopyEnd::Copied);
    EXPECT_TRUE(s.files.moveFile("X:\\in\\b.txt", "X:\\c.txt"));
    EXPECT_EQ(TestFolder::read(s.intake / "c.txt"), "a");
    EXPECT_EQ(s.files.linkBelowRoot("X:\\in\\b.txt"), Refusal::None);
}

TEST(GuardedFiles, TheRootItselfMayBeALinkButNothingBelowIt) {
    // The share's folder is the operator's: reached through a link, it is taken as it is.
    TestFolder dir;
    fs::create_directories(dir / "real/sub");
    TestFolder::write(dir / "real/sub/doc.txt", "doc");
    fs::create_directory_symlink(dir / "real", dir / "share");
    TestFolder::write(dir / "VornSERVER_ZIRA_shares.ini", "[Shares]\r\n\\\\srv\\in=share\r\n");
    PathLayer paths(dir.path());
    FileLayer files(paths);
    ASSERT_EQ(paths.rootOf("\\\\srv\\in\\sub\\doc.txt"), dir / "share");
    Refusal why = Refusal::None;
    EXPECT_EQ(files.readGuarded("\\\\srv\\in\\sub\\doc.txt", why).value_or(""), "doc");
    fs::create_directory_symlink(dir / "real/sub", dir / "real/linked");
    EXPECT_FALSE(files.readGuarded("\\\\srv\\in\\linked\\doc.txt", why));
    EXPECT_EQ(why, Refusal::Link);
    // A native path below the program folder counts from it; any other from "/".
    EXPECT_EQ(paths.rootOf((dir / "real/sub/doc.txt").string()), dir.path());
    EXPECT_EQ(paths.rootOf("/etc/hostname"), fs::path("/"));
}

TEST(GuardedFiles, RefusalsAreNotedOncePerNameAndReason) {
    RefusalNotes notes;
    EXPECT_TRUE(notes.first("a.txt", Refusal::Link));
    EXPECT_FALSE(notes.first("a.txt", Refusal::Link));
    EXPECT_TRUE(notes.first("a.txt", Refusal::Fifo));
    EXPECT_TRUE(notes.first("a.txt.bak", Refusal::Link));
    notes.forget("a.txt");
    EXPECT_TRUE(notes.first("a.txt", Refusal::Link));
    EXPECT_FALSE(notes.first("a.txt.bak", Refusal::Link));
    EXPECT_STREQ(refusalText(Refusal::Link), "collegamento simbolico rifiutato: non seguito");
    EXPECT_STREQ(refusalText(Refusal::Fifo), "FIFO rifiutata: non un file regolare");
}
