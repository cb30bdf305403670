// A file held open for its lines: each append lands whole after what the file holds, also once
// the file has been renamed (it is opened once); a link at its name is refused; a write cut
// short (the file-size limit) is taken back, so no part of a line is ever left.

#include "platform/appending_file.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace vorn::platform;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

TEST(AppendingFile, LinesFollowTheContentInTheFileOpenedOnce) {
    TestFolder dir;
    const fs::path csv = dir / "batch.csv";
    TestFolder::write(csv, "header\r\n");
    AppendingFile f;
    ASSERT_TRUE(f.open(csv));
    EXPECT_TRUE(f.append("row 1\r\n"));
    // The file the writer opened keeps taking its lines wherever it has gone.
    fs::rename(csv, dir / "moved.csv");
    EXPECT_TRUE(f.append("row 2\r\n"));
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.append("row 3\r\n"));
    EXPECT_EQ(TestFolder::read(dir / "moved.csv"), "header\r\nrow 1\r\nrow 2\r\n");
    EXPECT_FALSE(fs::exists(csv));

    // A missing file is created.
    AppendingFile fresh;
    ASSERT_TRUE(fresh.open(dir / "new.csv"));
    EXPECT_TRUE(fresh.append("only\r\n"));
    fresh.close();
    EXPECT_EQ(TestFolder::read(dir / "new.csv"), "only\r\n");
}

TEST(AppendingFile, ALinkAtTheNameIsRefused) {
    TestFolder dir;
    TestFolder::write(dir / "target.txt", "kept");
    fs::create_symlink(dir / "target.txt", dir / "general.csv");
    AppendingFile f;
    EXPECT_FALSE(f.open(dir / "general.csv"));
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(f.append("row\r\n"));
    EXPECT_EQ(TestFolder::read(dir / "target.txt"), "kept");
}

TEST(AppendingFile, AWriteCutShortIsTakenBack) {
    TestFolder dir;
    const fs::path csv = dir / "general.csv";
    TestFolder::write(csv, "0123456789");
    AppendingFile f;
    ASSERT_TRUE(f.open(csv));
    // The file may grow by 5 bytes: a line of 8 is written in part, then refused.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limit = old;
    limit.rlim_cur = 15;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool appended = f.append("abcdefg\n");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(appended);
    EXPECT_EQ(TestFolder::read(csv), "0123456789");
    // The next line lands whole where the failed one would have.
    EXPECT_TRUE(f.append("abc\n"));
    f.close();
    EXPECT_EQ(TestFolder::read(csv), "0123456789abc\n");
}
