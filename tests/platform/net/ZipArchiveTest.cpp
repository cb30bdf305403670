// Entry names that an extraction refuses, and what the archive class writes.
#include "platform/net/zip_archive.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

using vorn::platform::net::isSafeEntryName;
using vorn::platform::net::ZipArchive;
using vorn::test::TestFolder;

TEST(ZipArchive, EntryNamesThatWouldLeaveTheFolder) {
    struct Case {
        std::string name;
        bool safe;
    };
    const std::vector<Case> cases = {
        {"report.csv", true},   {"dir/report.csv", true},
        {"dir/", true},         {"a..b/..c", true},
        {"...", true},          {"", false},
        {"/etc/passwd", false}, {"\\share\\x", false},
        {"C:x", false},         {"c:\\x", false},
        {"../x", false},        {"..", false},
        {"a/../../x", false},   {"a\\..\\x", false},
        {"a/..", false},        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeEntryName(c.name), c.safe) << c.name;
}

TEST(ZipArchive, WritesReadsAndReplacesEntries) {
    TestFolder dir;
    TestFolder::write(dir / "a.txt", "alpha");
    TestFolder::write(dir / "b.txt", "beta");
    ZipArchive z;
    EXPECT_FALSE(z.create(dir / "missing" / "x.zip"));
    EXPECT_FALSE(z.open(dir / "x.zip"));
    ASSERT_TRUE(z.create(dir / "x.zip"));
    EXPECT_TRUE(z.addFile(dir / "a.txt", "a.txt"));
    EXPECT_TRUE(z.addFolder("sub/"));
    EXPECT_TRUE(z.addFile(dir / "b.txt", "sub/b.txt"));
    EXPECT_FALSE(z.addFile(dir / "none.txt", "none.txt"));
    EXPECT_TRUE(z.writeAndClose());
    ZipArchive r;
    ASSERT_TRUE(r.open(dir / "x.zip"));
    EXPECT_EQ(r.entryNames(), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
    // An entry of the same name is replaced.
    TestFolder::write(dir / "a2.txt", "alpha 2");
    EXPECT_TRUE(r.addFile(dir / "a2.txt", "a.txt"));
    EXPECT_TRUE(r.writeAndClose());
    ZipArchive e;
    ASSERT_TRUE(e.open(dir / "x.zip"));
    const auto result = e.extractTo(dir / "out");
    EXPECT_EQ(result.extracted, 2);
    EXPECT_TRUE(result.refused.empty());
    EXPECT_EQ(TestFolder::read(dir / "out" / "a.txt"), "alpha 2");
    EXPECT_EQ(TestFolder::read(dir / "out" / "sub" / "b.txt"), "beta");
}
