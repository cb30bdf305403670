// Files replaced whole: the target holds its old content or the new one, never a part, also
// when the writer is killed in the middle; a scratch never stays behind a finished write.

#include "platform/replacing_file.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorn::platform;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

TEST(ReplacingFile, CommitReplacesAndAnUncommittedFileLeavesTheTarget) {
    TestFolder dir;
    const fs::path target = dir / "out.pdf";
    TestFolder::write(target, "old");
    TestFolder::write(dir / "~out.pdf.part", "left by a killed run");
    {
        ReplacingFile f(target, "~");
        EXPECT_EQ(f.scratchPath(), dir / "~out.pdf.part");
        EXPECT_FALSE(fs::exists(f.scratchPath())); // the old scratch is gone
        TestFolder::write(f.scratchPath(), "cut short");
    }
    EXPECT_EQ(TestFolder::read(target), "old");
    EXPECT_FALSE(fs::exists(dir / "~out.pdf.part"));
    {
        ReplacingFile f(target, "~");
        TestFolder::write(f.scratchPath(), "new");
        EXPECT_TRUE(f.commit());
        EXPECT_TRUE(f.done());
    }
    EXPECT_EQ(TestFolder::read(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // A scratch that cannot be renamed (its target is a folder) is dropped.
    fs::create_directories(dir / "folder" / "x");
    ReplacingFile f(dir / "folder");
    TestFolder::write(f.scratchPath(), "x");
    EXPECT_FALSE(f.commit());
    EXPECT_FALSE(fs::exists(f.scratchPath()));
    // Nothing written: nothing to commit.
    ReplacingFile none(dir / "none.txt");
    EXPECT_FALSE(none.commit());
    EXPECT_FALSE(fs::exists(dir / "none.txt"));
}

TEST(ReplacingFile, WriteFullyWritesEveryByte) {
    TestFolder dir;
    const std::string bytes(3 << 20, 'z');
    const int fd = ::open((dir / "w").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(writeFully(fd, bytes));
    ::close(fd);
    EXPECT_EQ(fs::file_size(dir / "w"), bytes.size());
    EXPECT_FALSE(writeFully(-1, "x"));
    EXPECT_TRUE(ReplacingFile::write(dir / "w", "short"));
    EXPECT_EQ(TestFolder::read(dir / "w"), "short");
}

// A writer killed at any moment leaves the target whole: one of the contents written.
TEST(ReplacingFile, AKilledWriterLeavesTheOldContentOrTheNew) {
    TestFolder dir;
    const fs::path target = dir / "receipt.txt";
    const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    ASSERT_TRUE(ReplacingFile::write(target, a));
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                ReplacingFile::write(target, i % 2 ? a : b);
        }
        ::usleep(static_cast<useconds_t>(20000 + round * 7000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = TestFolder::read(target);
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
}
