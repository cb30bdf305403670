// Who may read what the server makes: the file-creation mask chosen from the program folder
// (its account's alone, or a service group's too), and the read rights of a share folder given
// to what is handed to a peer there, without following a link.
#include "platform/file_layer.h"
#include "platform/file_modes.h"
#include "platform/path_layer.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using vorn::platform::serverUmask;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(FileModes, TheMaskFollowsTheProgramFolder) {
    constexpr gid_t kOwn = 1000, kService = 2000;
    struct Case {
        mode_t inherited;
        mode_t folderMode;
        gid_t folderGroup;
        mode_t mask;
    };
    const Case cases[] = {
        // A terminal or the demo: the account's own group, whatever the folder grants.
        {0022, 0755, kOwn, 0077},
        {0002, 0775, kOwn, 0077},
        {0022, 0700, kOwn, 0077},
        // A service group that the folder lets in: it reads too, nobody else.
        {0022, 0750, kService, 0027},
        {0000, 0770, kService, 0027},
        // A group the folder does not let in is no service group.
        {0022, 0700, kService, 0077},
        // A stricter inherited mask is kept.
        {0077, 0750, kService, 0077},
        {0027, 0750, kOwn, 0077},
    };
    for (const Case& c : cases) {
        struct stat st {};
        st.st_mode = S_IFDIR | c.folderMode;
        st.st_gid = c.folderGroup;
        EXPECT_EQ(serverUmask(c.inherited, st, kOwn), c.mask)
            << std::oct << c.inherited << " " << c.folderMode << " " << c.folderGroup;
    }
}

TEST(FileModes, WhatIsHandedToAPeerGetsTheFoldersReadRights) {
    TestFolder dir;
    vorn::platform::PathLayer paths(dir.path());
    vorn::platform::FileLayer files(paths);
    const fs::path hot = dir / "hot", job = hot / "job", outside = dir / "outside.txt";
    fs::create_directories(job / "sub");
    TestFolder::write(job / "a.pdf", "a");
    TestFolder::write(job / "sub" / "b.csv", "b");
    TestFolder::write(outside, "private");
    fs::create_symlink(outside, job / "link.txt");
    ::mkfifo((job / "fifo").c_str(), 0600);
    for (const fs::path& p : {job, job / "sub"})
        ::chmod(p.c_str(), 0700);
    for (const fs::path& p : {job / "a.pdf", job / "sub" / "b.csv", outside})
        ::chmod(p.c_str(), 0600);

    struct Case {
        mode_t hotMode;
        mode_t folders, pdfs;
    };
    for (const Case c : {Case{0750, 0750, 0640}, Case{0755, 0755, 0644}, Case{0711, 0711, 0600}}) {
        ::chmod(hot.c_str(), c.hotMode);
        EXPECT_TRUE(vorn::platform::grantLike(files, job.string(), hot.string()));
        EXPECT_EQ(modeOf(job), c.folders);
        EXPECT_EQ(modeOf(job / "sub"), c.folders);
        EXPECT_EQ(modeOf(job / "a.pdf"), c.pdfs);
        EXPECT_EQ(modeOf(job / "sub" / "b.csv"), c.pdfs);
        // What a link names and a FIFO are left as they are.
        EXPECT_EQ(modeOf(outside), 0600u);
        EXPECT_EQ(modeOf(job / "fifo"), 0600u);
        // Set back for the next case.
        for (const fs::path& p : {job, job / "sub"})
            ::chmod(p.c_str(), 0700);
        for (const fs::path& p : {job / "a.pdf", job / "sub" / "b.csv"})
            ::chmod(p.c_str(), 0600);
    }
    // A single file, and a link given as the target itself, which is refused.
    ::chmod(hot.c_str(), 0750);
    EXPECT_TRUE(vorn::platform::grantLike(files, (job / "a.pdf").string(), hot.string()));
    EXPECT_EQ(modeOf(job / "a.pdf"), 0640u);
    EXPECT_FALSE(vorn::platform::grantLike(files, (job / "link.txt").string(), hot.string()));
    EXPECT_EQ(modeOf(outside), 0600u);
}
