/*
 * Checks reading and writing of INI files, and the helpers that find and complete folder paths.
 * The INI tests write raw bytes to a temporary file, point the ini service at it with setFileINI,
 * and compare either the value read or the whole file after a write. Since reads are not cached, a
 * test can replace the file between two calls. The folder helpers read the process environment, so
 * their tests change variables and put saved values back.
 */
#include "shell/ini.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using vorn::test::ShellFixture;
using vorn::test::TestFolder;

namespace {

// Holds the irregular forms the reader must cope with: blanks around the equals sign, trailing
// blanks, a quoted value, a repeated key, and a comment after the last key. The write test
// compares against this text byte by byte, so edits here affect it as well.
const std::string kConfig = "; Vorn SERVER ZIRA - configurazione del sito\r\n"
                            "[Impostazioni]\r\n"
                            "PathFTP=\\in\\\r\n"
                            "; cartella dei lavori\r\n"
                            "jobPATH = \"\\hot folder\\\" \r\n"
                            "timerMS = 90000 \r\n"
                            "\r\n"
                            "[Orari]\r\n"
                            "timeMAIL=0600 \r\n"
                            "timeMAIL=0700\r\n"
                            "[Industria40]\r\n"
                            "logKYO=1\r\n"
                            "logQUA=1\r\n"
                            "; fine\r\n";

struct IniSite : ShellFixture {
    IniSite() {
        TestFolder::write(dir / "VornSERVER_ZIRA.ini", kConfig);
        // iniREAD and iniWRITE take no file name; they work on the file set here.
        services->ini().setFileINI(services->peRC() + "VornSERVER_ZIRA.ini");
    }
    // Returns the raw bytes, so line ends, blanks and comments count in a comparison.
    std::string file() const { return TestFolder::read(dir / "VornSERVER_ZIRA.ini"); }
};

} // namespace

TEST(Ini, ReadsWithTheProfileSemantics) {
    IniSite s;
    auto& ini = s.services->ini();
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Impostazioni", "PathFTP", "\\in\\"},
        {"impostazioni", "PATHFTP", "\\in\\"},
        {"Impostazioni", "jobPATH", "\\hot folder\\"}, // blanks and one pair of quotes
        {"Impostazioni", "timerMS", "90000"},
        {"ORARI", "timemail", "0600"}, // first of two equal keys, trimmed
        {"Industria40", "logKYO", "1"},
        {"Industria40", "missing", ""},
        {"Missing", "logKYO", ""},
    };
    // Section and key match in any letter case, and a missing section or key reads as an empty
    // text without an error.
    for (const auto& c : cases)
        EXPECT_EQ(ini.iniREAD(c.section, c.key), c.value) << c.section << "/" << c.key;
    // The four-character time test of the settings passes on a value written with a blank.
    EXPECT_EQ(ini.iniREAD("Orari", "timeMAIL").size(), 4u);
    // No cache: a change of the file is seen at the next read.
    TestFolder::write(s.dir / "VornSERVER_ZIRA.ini", "[Orari]\r\ntimeMAIL=0800\r\n");
    EXPECT_EQ(ini.iniREAD("Orari", "timeMAIL"), "0800");
    EXPECT_EQ(s.dialogs().entries().size(), 0u);
}

TEST(Ini, LongValuesAreCutAt1023And255) {
    IniSite s;
    // Longer than both limits, so one value shows the cut at 1023 in iniREAD and at 255 in
    // iniREADFILE.
    const std::string v(2000, 'x');
    TestFolder::write(s.dir / "VornSERVER_ZIRA.ini",
                      "[S]\r\nk=" + v + "\r\nz=ab" + std::string(1, '\0') + "cd\r\n");
    auto& ini = s.services->ini();
    EXPECT_EQ(ini.iniREAD("S", "k"), std::string(1023, 'x'));
    EXPECT_EQ(ini.iniREADFILE("S", "k", s.services->peRC() + "VornSERVER_ZIRA.ini"),
              std::string(255, 'x'));
    // The value ends at the embedded NUL; cd is dropped.
    EXPECT_EQ(ini.iniREADFILE("S", "z", s.services->peRC() + "VornSERVER_ZIRA.ini"), "ab");
    EXPECT_EQ(ini.iniREADFILE("S", "k", s.services->peRC() + "missing.ini"), "");
    TestFolder::write(s.dir / "VornSERVER_ZIRA.ini",
                      "[PercorsoAlternativo]\r\nDati=" + std::string(5000, 'd') + "\r\n");
    // This path is read in full: neither of the two limits applies to it.
    EXPECT_EQ(ini.altDataPATH().size(), 5000u);
}

TEST(Ini, AWriteKeepsEveryOtherByteOfACrLfFile) {
    IniSite s;
    auto& ini = s.services->ini();
    // Non-zero means success. The key is found despite its letter case, and the file keeps its own
    // spelling, logKYO.
    EXPECT_NE(ini.iniWRITE("INDUSTRIA40", "LOGKYO", "0"), 0);
    std::string expected = kConfig;
    // The 8 is the length of logKYO=1, so just the value's digit changes.
    expected.replace(expected.find("logKYO=1"), 8, "logKYO=0");
    EXPECT_EQ(s.file(), expected);
    EXPECT_EQ(ini.iniREAD("Industria40", "logKYO"), "0");

    EXPECT_NE(ini.iniWRITE("Industria40", "logTAC", "1"), 0);
    // A new key goes after the last key of its section, ahead of the comment that closes the file.
    expected.insert(expected.find("; fine"), "logTAC=1\r\n");
    EXPECT_EQ(s.file(), expected);

    // An unknown section is appended at the end together with its key.
    EXPECT_NE(ini.iniWRITE("Nuova", "k", "v"), 0);
    EXPECT_EQ(s.file(), expected + "[Nuova]\r\nk=v\r\n");
}

TEST(Ini, WriteCreatesAMissingFileAndFailsWhereItCannot) {
    // The plain fixture is used because IniSite would already have written a configuration file.
    ShellFixture s;
    auto& ini = s.services->ini();
    ini.setFileINI(s.services->peRC() + "nuovo.ini");
    EXPECT_NE(ini.iniWRITE("Industria40", "logQUA", "1"), 0);
    EXPECT_EQ(TestFolder::read(s.dir / "nuovo.ini"), "[Industria40]\r\nlogQUA=1\r\n");
    ini.setFileINI("Q:\\unmapped\\x.ini");
    EXPECT_EQ(ini.iniWRITE("A", "b", "c"), 0);
    EXPECT_EQ(ini.iniREAD("A", "b"), "");
    // A missing file is created, but a missing folder is not, so the write returns 0.
    ini.setFileINI(s.services->peRC() + "no folder\\x.ini");
    EXPECT_EQ(ini.iniWRITE("A", "b", "c"), 0);
}

TEST(Ini, TheShowFlagShowsTheValue) {
    IniSite s;
    EXPECT_EQ(s.services->iniREAD("Impostazioni", "timerMS", true), "90000");
    // The title carries section and key between bars, the text carries the value.
    EXPECT_EQ(s.transcript(), "|Impostazioni|timerMS| | |90000| | OK | OK\n");
    EXPECT_EQ(s.dialogs().entries()[0].box.icon, vorn::platform::Icon::Exclamation);
}

TEST(Ini, WholeNumbers) {
    IniSite s;
    TestFolder::write(s.dir / "VornSERVER_ZIRA.ini", "[N]\r\na=42\r\nb=\r\nc=x\r\nd=2,5\r\n");
    auto& ini = s.services->ini();
    EXPECT_EQ(ini.iniREADLONG("N", "a"), 42);
    EXPECT_EQ(ini.iniREADLONG("N", "b"), 0);
    EXPECT_EQ(ini.iniREADLONG("N", "c"), 0);
    // Reading stops at the first character that is no digit, so 2,5 gives 2, while x and an empty
    // value give 0.
    EXPECT_EQ(ini.iniREADLONG("N", "d"), 2);
}

TEST(IniHelpers, PathTexts) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"X:\\dir", "X:\\dir\\"},
        {"X:\\dir   ", "X:\\dir\\"},
        {"X:\\dir\\", "X:\\dir\\"},
        {"/opt/vorn/", "/opt/vorn/"},
        {"", "\\"},
        {"a b ", "a b\\"},
    };
    // Trailing blanks go first, then a backslash is added unless the text already ends in a slash
    // of either kind. An empty text therefore becomes a lone backslash.
    for (const auto& c : cases) {
        std::string t = c.in;
        vorn::shell::addBACKSLASH(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
    // The explicit length 5 keeps the NUL and what follows it; without it the string would already
    // end at ab.
    EXPECT_EQ(vorn::shell::trimNULL(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(vorn::shell::trimNULL("abc"), "abc");
    EXPECT_EQ(vorn::shell::sysDIR(), "");
    EXPECT_EQ(vorn::shell::winDIR(), "");
}

TEST(IniHelpers, TempFolderFromTheEnvironment) {
    const char* names[] = {"TEMP", "TMP", "TMPDIR"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        // The text is copied because later setenv and unsetenv calls may invalidate the pointer
        // from getenv.
        saved[i] = v ? v : "";
    }
    ::setenv("TEMP", "/t/temp", 1);
    ::setenv("TMP", "/t/tmp", 1);
    ::setenv("TMPDIR", "/t/tmpdir/", 1);
    // TEMP wins over TMP, and TMP over TMPDIR; removing them one by one reveals the next, down to
    // the fixed /tmp.
    EXPECT_EQ(vorn::shell::tempDIR(), "/t/temp\\");
    ::unsetenv("TEMP");
    EXPECT_EQ(vorn::shell::tempDIR(), "/t/tmp\\");
    ::unsetenv("TMP");
    // The value already ends in a slash, so no backslash is added.
    EXPECT_EQ(vorn::shell::tempDIR(), "/t/tmpdir/");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(vorn::shell::tempDIR(), "/tmp\\");
    // Variables absent at the start need no action, since the test has unset all three.
    for (int i = 0; i < 3; ++i)
        if (had[i])
            ::setenv(names[i], saved[i].c_str(), 1);
}

TEST(IniHelpers, EnvironmentFoldersTellWhenTheyFallBack) {
    ShellFixture s;
    auto& d = s.services->dialogs();
    const char* pub = std::getenv("PUBLIC");
    const std::string savedPub = pub ? pub : "";
    ::unsetenv("PUBLIC");
    EXPECT_EQ(vorn::shell::publicDIR(d), "c:\\Users\\Public\\");
    ::setenv("ProgramData", "/srv/pd", 1);
    // This variable is set, so no box appears; the transcript below holds just the two folders
    // that fell back.
    EXPECT_EQ(vorn::shell::programDataDIR(d), "/srv/pd\\");
    ::unsetenv("ProgramData");
    ::unsetenv("CommonProgramFiles");
    ::unsetenv("COMMONPROGRAMFILES");
    EXPECT_EQ(vorn::shell::commonFilesDIR(d), "c:\\Program Files\\Common Files\\");
    if (pub)
        ::setenv("PUBLIC", savedPub.c_str(), 1);
    EXPECT_EQ(s.transcript(),
              "Attenzione! | Impossibile determinare la cartella 'Public'\\nverr\xC3\xA0 usata: "
              "'c:\\Users\\Public' | OK | OK\n"
              "Attenzione! | Impossibile determinare la cartella 'File Comuni'\\nverr\xC3\xA0 "
              "usata: 'c:\\Program Files\\Common Files' | OK | OK\n");
    EXPECT_EQ(s.dialogs().entries()[0].box.icon, vorn::platform::Icon::Information);
}
