/*
 * Exercises drive letters mapped to network shares, where a table file in the program folder
 * stands each share for a local directory. Mapping looks the share up in that table, and later
 * path checks, drive information and the search for the configuration file go through the mapped
 * letter. Failures are observed in two places, the recorded dialog boxes and the day's log, so the
 * tests check both, including that successful or harmless calls add nothing. Each test builds its
 * own folder, so no mapping, box or log line carries over.
 */
#include "shell/drives.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

using vorn::test::ShellFixture;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {
// A program folder whose share table lists a reachable share, a second one and one whose
// folder is missing.
struct DriveSite : ShellFixture {
    DriveSite() {
        fs::create_directories(dir / "mnt/share/conf");
        fs::create_directories(dir / "mnt/other");
        TestFolder::write(dir / "VornSERVER_ZIRA_shares.ini", "[Shares]\r\n"
                                                              "\\\\srv\\share=" +
                                                                  (dir / "mnt/share").string() +
                                                                  "\r\n"
                                                                  "\\\\srv\\other=" +
                                                                  (dir / "mnt/other").string() +
                                                                  "\r\n"
                                                                  "\\\\srv\\gone=" +
                                                                  (dir / "mnt/gone").string() +
                                                                  "\r\n"
                                                                  "[Drives]\r\nD:=" +
                                                                  (dir / "mnt").string() + "\r\n");
        // The services were built before the table was written, so without this reload they would
        // not know its shares and drives.
        services->paths().reloadShareTable();
    }
    // Reads the file of the fixture's starting day; a test that moved the clock past midnight
    // would need another name.
    std::string log() const { return TestFolder::read(dir / "2025-04-07_VornServer_ZIRA.log"); }
};
} // namespace

TEST(Drives, AShareWhoseFolderIsMissingFailsAsUnreachable) {
    DriveSite s;
    std::string drive = "x:";
    // The call also tidies its input: the letter comes back in upper case through the variable,
    // and the share is reported without its trailing backslash. The user and password are
    // distinctive words so that the searches at the end can prove they were not written out.
    EXPECT_FALSE(
        s.services->drives().mountTEST(drive, "\\\\srv\\gone\\", "operatore", "segreta", true));
    EXPECT_EQ(drive, "X:");
    ASSERT_EQ(s.dialogs().entries().size(), 1u);
    const auto& box = s.dialogs().entries()[0].box;
    EXPECT_EQ(box.title, "Percorso non raggiungibile");
    EXPECT_EQ(box.icon, vorn::platform::Icon::Critical);
    EXPECT_EQ(box.text, "Unit\xE0:  \t'X:'\r\nCartella:\t '\\\\srv\\gone'\r\n\r\n"
                        "Errore di rete: -2147024843\r\nImpossibile trovare il percorso di rete.");
    // The transcript keeps a box on one line, so tabs and line breaks appear as \t and \n, and the
    // single byte \xE0 appears as UTF-8.
    EXPECT_EQ(s.transcript(),
              "Percorso non raggiungibile | Unit\xC3\xA0:  \\t'X:'\\nCartella:\\t '\\\\srv\\gone'"
              "\\n\\nErrore di rete: -2147024843\\nImpossibile trovare il percorso di rete. | OK "
              "| OK\n");
    // After the box, where the share was looked for; then the fixed error line.
    const std::string table = (s.dir / "VornSERVER_ZIRA_shares.ini").string();
    // The table line is quoted as written, followed by the folder it led to and the reason it
    // failed. This is the whole log, so an extra line would fail the test as well.
    EXPECT_EQ(s.log(), "2025-04-07 09:05:03 \xA6         **ERROR** shareTABLE: " + table +
                           " riga 4: \\\\srv\\gone=" + (s.dir / "mnt/gone").string() + " -> " +
                           (s.dir / "mnt/gone").string() +
                           " (cartella mancante)\r\n"
                           "2025-04-07 09:05:03 \xA6         **ERROR** testPATH: mount "
                           "X:|\\\\srv\\gone|\r\n");
    // No credential shows anywhere.
    EXPECT_EQ(s.transcript().find("segreta"), std::string::npos);
    EXPECT_EQ(s.log().find("segreta"), std::string::npos);
    // A failed mount must leave the letter free.
    EXPECT_FALSE(s.services->paths().drive('X'));
}

TEST(Drives, TheLogSaysWhichShareTableLineWasTried) {
    DriveSite s;
    const std::string table = (s.dir / "VornSERVER_ZIRA_shares.ini").string();
    auto& paths = s.services->paths();
    // A share the table does not list; a folder below a listed share; a table that is gone.
    EXPECT_EQ(paths.shareTableDetails("\\\\srv\\nowhere"),
              table + ": nessuna riga per \\\\srv\\nowhere");
    EXPECT_EQ(paths.shareTableDetails("\\\\SRV\\Share\\conf"),
              table + " riga 2: \\\\srv\\share=" + (s.dir / "mnt/share").string() + " -> " +
                  (s.dir / "mnt/share/conf").string());
    std::string drive = "Y:";
    s.services->drives().mapDRIVE(drive, "\\\\srv\\nowhere", true, "", "");
    EXPECT_NE(s.log().find("shareTABLE: " + table + ": nessuna riga per \\\\srv\\nowhere\r\n"),
              std::string::npos)
        << s.log();
    fs::remove(s.dir / "VornSERVER_ZIRA_shares.ini");
    // The file's absence is noticed without another reload.
    EXPECT_EQ(paths.shareTableDetails("\\\\srv\\share"), table + ": file mancante");
}

TEST(Drives, MappingReplacingAndUnmapping) {
    DriveSite s;
    auto& drives = s.services->drives();
    EXPECT_TRUE(drives.mountTEST("X:", "\\\\srv\\share\\", "", "", true));
    // The answer is the text "True" or "False", not a bool. CONF finds the folder conf, so case is
    // ignored below a mapped letter.
    EXPECT_EQ(s.services->folderEXISTS("X:\\CONF"), "True");
    // Mapping the letter to another share replaces the old mapping.
    std::string x = "X:";
    drives.mapDRIVE(x, "\\\\srv\\other", true, "", "");
    EXPECT_EQ(s.services->paths().drive('X')->share, "\\\\srv\\other");
    // Only the first share has a conf folder, so "False" shows that paths now resolve through the
    // new mapping.
    EXPECT_EQ(s.services->folderEXISTS("X:\\conf"), "False");
    // With false the same call removes the mapping, and X: is unknown again.
    drives.mapDRIVE(x, "\\\\srv\\other", false, "", "");
    EXPECT_FALSE(s.services->paths().drive('X'));
    // Unmapping a letter that is not mapped is quiet.
    drives.mapDRIVE(x, "\\\\srv\\other", false, "", "");
    // A share the table does not list.
    std::string y = "y:";
    drives.mapDRIVE(y, "\\\\srv\\unknown", true, "", "");
    EXPECT_EQ(y, "Y:");
    // One box in all: replacing, unmapping and unmapping twice added none. An unlisted share also
    // has its own error number and text, distinct from those of a listed share whose folder is
    // missing.
    EXPECT_EQ(s.dialogs().entries().size(), 1u);
    EXPECT_NE(s.dialogs().entries()[0].box.text.find("Errore di rete: -2147024829\r\n"
                                                     "Impossibile trovare il nome di rete."),
              std::string::npos);
    // The fixed drive cannot take a share.
    EXPECT_TRUE(drives.mountTEST("D:", "\\\\srv\\share", "", "", false)); // it exists anyway
    EXPECT_EQ(s.dialogs().entries().size(), 2u);
    // The unknown share's line only: a letter that is in use says nothing of the table.
    EXPECT_EQ(s.log(), "2025-04-07 09:05:03 \xA6         **ERROR** shareTABLE: " +
                           (s.dir / "VornSERVER_ZIRA_shares.ini").string() +
                           ": nessuna riga per \\\\srv\\unknown\r\n");
}

TEST(Drives, DriveInformation) {
    DriveSite s;
    auto& drives = s.services->drives();
    ASSERT_TRUE(drives.mountTEST("X:", "\\\\srv\\share", "", "", false));
    vorn::shell::DriveInfo info;
    drives.driveINFO("x:", info);
    EXPECT_EQ(info.name, "X:");
    EXPECT_EQ(info.volumeName, "share");
    // The sizes come from the disk the tests run on, so only their relation can be checked.
    EXPECT_GT(info.totalSize, 0u);
    EXPECT_LE(info.availableSpace, info.totalSize);
    // A mapped share is 3, a drive from the table is 2 and an unknown letter is 0.
    EXPECT_EQ(drives.driveTYPE("X:"), 3);
    EXPECT_EQ(drives.driveTYPE("D:"), 2);
    EXPECT_EQ(drives.driveTYPE("Q:"), 0);
    EXPECT_FALSE(drives.driveINFO("Q:", info));
    auto& panel = s.services->window().lvwDRV;
    drives.driveFreeSPACE(panel, true);
    ASSERT_EQ(panel.count(), 2u);
    EXPECT_EQ(panel.row(0).text(), "D:");
    EXPECT_EQ(panel.row(1).text(), "X:");
    EXPECT_NE(panel.cell(1, 1).find(','), std::string::npos); // "#,##0.00" with the comma
    EXPECT_EQ(panel.columns()[1].header, "% disp");
    // The second call must not add the drives again: the panel stays at two rows.
    drives.driveFreeSPACE(panel, false);
    EXPECT_EQ(panel.count(), 2u);
}

TEST(IniLocation, ProgramFolderOrPointerFile) {
    {
        DriveSite s;
        // With neither a configuration file nor a pointer file, the search falls back to the
        // program folder and the default name, and the box shows both.
        EXPECT_FALSE(s.services->ini().locate(s.services->peRC(), s.services->drives()));
        ASSERT_EQ(s.dialogs().entries().size(), 1u);
        EXPECT_EQ(s.dialogs().entries()[0].box.title, "Il file INI non esiste!");
        EXPECT_EQ(s.dialogs().entries()[0].box.text,
                  "iniSharedPATH=\t[" + s.services->peRC() +
                      "]\r\niniSharedFILE=\t[VornSERVER_ZIRA.ini]");
    }
    {
        DriveSite s;
        TestFolder::write(s.dir / "VornSERVER_ZIRA.ini", "[A]\r\nk=1\r\n");
        EXPECT_TRUE(s.services->ini().locate(s.services->peRC(), s.services->drives()));
        EXPECT_EQ(s.services->ini().fileINI(), s.services->peRC() + "VornSERVER_ZIRA.ini");
        // Section and key are matched without regard to case: [A] k is found as a, K.
        EXPECT_EQ(s.services->iniREAD("a", "K"), "1");
    }
    // The pointer file moves the configuration to a share; iniDIR with or without its "\".
    for (const char* iniDIR : {"\\conf\\", "\\conf"}) {
        DriveSite s;
        TestFolder::write(s.dir / "mnt/share/conf/site.ini",
                          "[Impostazioni]\r\nPathFTP=\\in\\\r\n");
        TestFolder::write(s.dir / "VornServer_ZIRA_SharedIniPATH.ini",
                          std::string("[VornSERVER_ZIRA]\r\nmapDRV=X:\r\nmapDIR=\\\\srv\\share\r\n"
                                      "iniDIR=") +
                              iniDIR + "\r\niniNAME=site.ini\r\n");
        // The search maps X: to \\srv\share first, then joins letter, iniDIR and iniNAME. Both
        // spellings must give X:\conf\site.ini, which is mnt/share/conf/site.ini on disk; a
        // missing separator would give X:\confsite.ini.
        EXPECT_TRUE(s.services->ini().locate(s.services->peRC(), s.services->drives())) << iniDIR;
        EXPECT_EQ(s.services->ini().fileINI(), "X:\\conf\\site.ini");
        // The value keeps its leading and trailing backslashes.
        EXPECT_EQ(s.services->iniREAD("Impostazioni", "PathFTP"), "\\in\\");
        EXPECT_EQ(s.dialogs().entries().size(), 0u) << iniDIR;
    }
    // A pointer to a share that cannot be reached: the network box and log line, then the
    // missing-file box with the folder it looked in.
    {
        DriveSite s;
        TestFolder::write(s.dir / "VornServer_ZIRA_SharedIniPATH.ini",
                          "[VornSERVER_ZIRA]\r\nmapDRV=X:\r\nmapDIR=\\\\srv\\gone\r\n"
                          "iniDIR=\\conf\\\r\niniNAME=site.ini\r\n");
        EXPECT_FALSE(s.services->ini().locate(s.services->peRC(), s.services->drives()));
        const auto& e = s.dialogs().entries();
        // Only the first and last boxes are fixed, so others may come between them; what matters
        // is that the network failure is shown before the missing file.
        ASSERT_GE(e.size(), 2u);
        EXPECT_EQ(e.front().box.title, "Percorso non raggiungibile");
        EXPECT_EQ(e.back().box.title, "Il file INI non esiste!");
        EXPECT_EQ(e.back().box.text, "iniSharedPATH=\t[X:\\conf\\]\r\niniSharedFILE=\t[site.ini]");
        // Here the log line names the folder below the letter, without its last backslash, while a
        // direct mount of a share names the share.
        EXPECT_NE(s.log().find("**ERROR** testPATH: mount X:|\\conf|"), std::string::npos);
    }
}
