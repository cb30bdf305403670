/*
 * Builds the shell's services on scratch folders, first through the fixture and then directly from
 * bare options, and checks the paths, log, folders, clock and dialogs they provide.
 */
#include "shell/services.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

using vorn::test::ShellFixture;
using vorn::test::TestFolder;

TEST(Services, AWholeShellInAScratchFolder) {
    ShellFixture a, b;
    EXPECT_EQ(a.services->peRC(), a.dir.text());
    EXPECT_EQ(a.services->tempPERC(), a.dir.text() + "temp\\");
    a.services->logWRITE("INIZIALIZZA", ": ", "AVVIO");
    // Two instances share nothing.
    EXPECT_EQ(a.services->window().no_lstLOG.count(), 1u);
    EXPECT_EQ(b.services->window().no_lstLOG.count(), 0u);
    // One logWRITE must reach both the window's list and the dated file in its own program folder;
    // b's list and folder stay untouched.
    EXPECT_TRUE(std::filesystem::exists(a.dir / "2025-04-07_VornServer_ZIRA.log"));
    EXPECT_FALSE(std::filesystem::exists(b.dir / "2025-04-07_VornServer_ZIRA.log"));
    // The temp folder resolves like any path text.
    ASSERT_TRUE(a.services->files().createFolder(a.services->tempPERC()));
    EXPECT_EQ(a.services->folderEXISTS(a.services->tempPERC()), "True");
    // Checked through the standard library too, so the trailing backslash must have become a real
    // directory named temp, not part of a name.
    EXPECT_TRUE(std::filesystem::is_directory(a.dir / "temp"));
}

TEST(Services, DefaultsWithoutAScript) {
    TestFolder dir;
    ::unsetenv("VORN_DIALOGS");
    vorn::shell::Services::Options o;
    // The path climbs back out of sub, which is never created here, so peRC must return the folder
    // with "sub/.." resolved.
    o.programFolder = dir.path() / "sub" / "..";
    vorn::shell::Services s(std::move(o));
    EXPECT_EQ(s.peRC(), dir.text());
    // The system clock and scripted dialogs that answer OK-only boxes.
    EXPECT_GT(s.clock().now().year(), 2000);
    EXPECT_EQ(s.dialogs().msgBox("x"), vorn::platform::Answer::OK);
}
