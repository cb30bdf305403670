// The about box: INI editor round trips (cmp-equal files), the save through a temporary file
// with mode 0600, a failed write that leaves the file whole, the information list.
#include "shell/about.h"

#include "settings_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using vorn::shell::AboutBox;
using vorn::test::SettingsFolder;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

struct AboutSite : ShellFixture {
    explicit AboutSite(std::vector<std::string> answers = {}) : ShellFixture(std::move(answers)) {
        ini = dir / "VornSERVER_ZIRA.ini";
        services->ini().setFileINI(services->peRC() + "VornSERVER_ZIRA.ini");
    }
    unsigned mode() const {
        struct stat st {};
        ::stat(ini.c_str(), &st);
        return st.st_mode & 07777;
    }
    // Files in the program folder besides the INI, the log and the transcript.
    std::vector<std::string> strays() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string n = e.path().filename().string();
            if (n != "VornSERVER_ZIRA.ini" && n != "transcript.txt" &&
                n.find("_VornServer_ZIRA.log") == std::string::npos)
                out.push_back(n);
        }
        return out;
    }
    fs::path ini;
};

} // namespace

TEST(About, SavingAnUnchangedIniGivesTheSameBytes) {
    struct Case {
        std::string file, editor, saved;
    };
    const std::vector<Case> cases = {
        {"[A]\r\nx=1\r\ny=2\r\n", "[A]\r\nx=1\r\ny=2", "[A]\r\nx=1\r\ny=2\r\n"},
        // LF and CR line ends come back as CR LF; a last line without an end gets one.
        {"[A]\nx=1\ny=2\n", "[A]\r\nx=1\r\ny=2", "[A]\r\nx=1\r\ny=2\r\n"},
        {"[A]\rx=1\r\nlast", "[A]\r\nx=1\r\nlast", "[A]\r\nx=1\r\nlast\r\n"},
        // Blank lines stay, the bytes of the code page too.
        {"[A]\r\n\r\nv=\xA7\xE8\r\n", "[A]\r\n\r\nv=\xA7\xE8", "[A]\r\n\r\nv=\xA7\xE8\r\n"},
    };
    for (const Case& c : cases) {
        AboutSite site({"Yes"});
        TestFolder::write(site.ini, c.file);
        AboutBox box(*site.services);
        box.load();
        EXPECT_EQ(box.iniText(), c.editor);
        EXPECT_TRUE(box.saveINI(box.iniText()));
        EXPECT_EQ(TestFolder::read(site.ini), c.saved);
        EXPECT_EQ(site.mode(), 0600u);
        EXPECT_TRUE(site.strays().empty());
    }
    // Saved once more, a CR LF file is byte for byte what it was.
    AboutSite site({"Yes"});
    TestFolder::write(site.ini, cases[0].file);
    AboutBox box(*site.services);
    box.load();
    box.saveINI(box.iniText());
    TestFolder::write(site.dir / "expected", cases[0].file);
    EXPECT_EQ(std::system(
                  ("cmp -s '" + site.ini.string() + "' '" + (site.dir / "expected").string() + "'")
                      .c_str()),
              0);
    fs::remove(site.dir / "expected");
    EXPECT_EQ(site.transcript(),
              "Salva file INI | Vuoi salvare le modifiche fatte al file INI? | YesNo | Yes\n"
              "File INI salvato | Le modifiche al file INI sono state salvate. | OK | OK\n");
}

// The editor never shows a password: every key that the settings catalogue marks secret shows
// the mask (in any letter case), and so does a key whose name names a secret in any section;
// saving the text puts the values back where the mask still stands; a value typed over the mask
// is saved as typed.
TEST(About, PasswordsAreMaskedAndKeptOnSave) {
    const std::string file = "[Notifiche]\r\nsenderPSWD=segreta\r\nsenderMAIL=a@b.it\r\n"
                             "[sftp]\r\nRMpswd = altra \r\nrmUSR=utente\r\nptPSWD=\r\n"
                             "[Altro]\r\nsenderPSWD=visibile\r\n; rmPSWD=commento\r\n";
    const std::string shown = "[Notifiche]\r\nsenderPSWD=**********\r\nsenderMAIL=a@b.it\r\n"
                              "[sftp]\r\nRMpswd =**********\r\nrmUSR=utente\r\nptPSWD=\r\n"
                              "[Altro]\r\nsenderPSWD=**********\r\n; rmPSWD=commento";
    struct Case {
        std::string edit, from, saved;
    } cases[] = {
        // Saved as shown: the file is what it was.
        {"", "", file},
        // One password typed over its mask, another key changed beside a masked one.
        {"RMpswd =**********", "rmPSWD=nuova",
         "[Notifiche]\r\nsenderPSWD=segreta\r\nsenderMAIL=a@b.it\r\n"
         "[sftp]\r\nrmPSWD=nuova\r\nrmUSR=utente\r\nptPSWD=\r\n"
         "[Altro]\r\nsenderPSWD=visibile\r\n; rmPSWD=commento\r\n"},
        {"senderMAIL=a@b.it", "senderMAIL=c@d.it",
         "[Notifiche]\r\nsenderPSWD=segreta\r\nsenderMAIL=c@d.it\r\n"
         "[sftp]\r\nRMpswd = altra \r\nrmUSR=utente\r\nptPSWD=\r\n"
         "[Altro]\r\nsenderPSWD=visibile\r\n; rmPSWD=commento\r\n"},
    };
    for (const Case& c : cases) {
        AboutSite site({"Yes"});
        TestFolder::write(site.ini, file);
        AboutBox box(*site.services);
        box.load();
        ASSERT_EQ(box.iniText(), shown);
        std::string editor = box.iniText();
        if (!c.edit.empty())
            editor.replace(editor.find(c.edit), c.edit.size(), c.from);
        ASSERT_TRUE(box.saveINI(editor));
        EXPECT_EQ(TestFolder::read(site.ini), c.saved) << c.from;
        EXPECT_EQ(box.iniText().find("segreta"), std::string::npos);
        EXPECT_EQ(box.iniText().find("nuova"), std::string::npos);
        EXPECT_EQ(box.iniText().find("visibile"), std::string::npos);
        EXPECT_EQ(site.mode(), 0600u);
        EXPECT_EQ(site.transcript().find("segreta"), std::string::npos);
    }
}

// Secrets the catalogue does not list: the orders interface's session and the password inside a
// connection text are masked in the editor, and a save of the shown text, or with another part of
// the connection text changed, keeps them.
TEST(About, SecretsOutsideTheCatalogueAreMaskedAndKeptOnSave) {
    const std::string file = "[Commessa]\r\njsessionID=A1B2C3\r\nurl=https://h/\r\n"
                             "[mySQL]\r\nmySQL8cs=DRIVER={MySQL};SERVER=db;UID=vorn;PWD=s3cr3t\r\n";
    const std::string shown =
        "[Commessa]\r\njsessionID=**********\r\nurl=https://h/\r\n"
        "[mySQL]\r\nmySQL8cs=DRIVER={MySQL};SERVER=db;UID=vorn;PWD=**********";
    struct Case {
        std::string edit, to, saved;
    } cases[] = {
        {"", "", file},
        {"SERVER=db", "SERVER=db2",
         "[Commessa]\r\njsessionID=A1B2C3\r\nurl=https://h/\r\n"
         "[mySQL]\r\nmySQL8cs=DRIVER={MySQL};SERVER=db2;UID=vorn;PWD=s3cr3t\r\n"},
        {"jsessionID=**********", "jsessionID=NEW",
         "[Commessa]\r\njsessionID=NEW\r\nurl=https://h/\r\n"
         "[mySQL]\r\nmySQL8cs=DRIVER={MySQL};SERVER=db;UID=vorn;PWD=s3cr3t\r\n"},
    };
    for (const Case& c : cases) {
        AboutSite site({"Yes"});
        TestFolder::write(site.ini, file);
        AboutBox box(*site.services);
        box.load();
        ASSERT_EQ(box.iniText(), shown);
        std::string editor = box.iniText();
        if (!c.edit.empty())
            editor.replace(editor.find(c.edit), c.edit.size(), c.to);
        ASSERT_TRUE(box.saveINI(editor));
        EXPECT_EQ(TestFolder::read(site.ini), c.saved) << c.to;
        for (const char* secret : {"A1B2C3", "s3cr3t", "NEW"})
            EXPECT_EQ(box.iniText().find(secret), std::string::npos) << secret;
    }
}

TEST(About, NoLeavesTheFileAlone) {
    AboutSite site({"No"});
    TestFolder::write(site.ini, "[A]\nx=1\n");
    fs::permissions(site.ini, fs::perms(0644));
    AboutBox box(*site.services);
    box.load();
    EXPECT_FALSE(box.saveINI("[A]\r\nx=2"));
    EXPECT_EQ(TestFolder::read(site.ini), "[A]\nx=1\n");
    EXPECT_EQ(site.mode(), 0644u);
}

TEST(About, AFailedWriteKeepsTheOldFileWhole) {
    AboutSite site({"Yes"});
    const std::string old = "[Notifiche]\r\nsenderPSWD=segreta\r\n";
    TestFolder::write(site.ini, old);
    AboutBox box(*site.services);
    box.load();
    // A disk that fills up in the middle of the write.
    const std::string big(64 * 1024, 'x');
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool written = box.saveINI(box.iniText() + "\r\n" + big);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(TestFolder::read(site.ini), old);
    EXPECT_TRUE(site.strays().empty());
    ASSERT_EQ(site.dialogs().entries().size(), 2u);
    EXPECT_EQ(site.dialogs().entries()[1].box.title, "File INI non salvato");
    EXPECT_EQ(site.dialogs().entries()[1].box.icon, vorn::platform::Icon::Critical);
    // The editor's text (and its password) goes to no log and no box.
    EXPECT_EQ(site.transcript().find("segreta"), std::string::npos);
    EXPECT_FALSE(fs::exists(site.dir / "2025-04-07_VornServer_ZIRA.log") &&
                 TestFolder::read(site.dir / "2025-04-07_VornServer_ZIRA.log").find("segreta") !=
                     std::string::npos);
}

TEST(About, TheInformationListAndTheVersionNotes) {
    SettingsFolder f(vorn::test::IniLines{{"Notifiche", "senderPSWD=segreta"}});
    f.readAll();
    auto& w = f.svc().window();
    for (int i = 0; i < 3; ++i)
        w.lstZ1.add("code" + std::to_string(i));
    for (int i = 0; i < 1234; ++i)
        w.lstZB.add("c");
    TestFolder::write(f.fx.dir / "VornServer_ZIRA.info", "1.0 first\nsecond line\n");
    AboutBox box(f.svc(), {1, 0, 7});
    box.load();
    EXPECT_EQ(box.versionLabel(), "Versione 1.0 (7)");
    EXPECT_EQ(box.notesText(), "1.0 first\r\nsecond line");
    const auto& info = box.info();
    ASSERT_EQ(info.count(), 1u + 16 + 1 + w.lvwINFO.count() + 1);
    EXPECT_EQ(info.columns()[0].header, "variable");
    EXPECT_EQ(info.columns()[1].header, "value");
    EXPECT_EQ(info.cell(0, 0), "** codici di tracciamento -----");
    EXPECT_EQ(info.cell(1, 0), "Norvesta MARKET (buste)");
    EXPECT_EQ(info.cell(1, 1), "0");
    EXPECT_EQ(info.cell(6, 0), "Zirvan XOD (buste)");
    EXPECT_EQ(info.cell(6, 1), "3");
    EXPECT_EQ(info.cell(16, 0), "Zirvan FALDIVENTO (buste)");
    EXPECT_EQ(info.cell(16, 1), "1.234");
    EXPECT_EQ(info.cell(17, 0), std::string(31, '-'));
    for (size_t i = 0; i < w.lvwINFO.count(); ++i) {
        EXPECT_EQ(info.cell(18 + i, 0), w.lvwINFO.cell(i, 0));
        EXPECT_EQ(info.cell(18 + i, 1), w.lvwINFO.cell(i, 1));
    }
    EXPECT_EQ(info.cell(info.count() - 1, 0), std::string(31, '-'));
    // The password shows as ten asterisks, never in clear.
    bool masked = false;
    for (const auto& r : info.rows()) {
        EXPECT_EQ(r.cell(1).find("segreta"), std::string::npos) << r.cell(0);
        masked = masked ||
                 (r.cell(0).find("senderPSWD") != std::string::npos && r.cell(1) == "**********");
    }
    EXPECT_TRUE(masked);
}

TEST(About, MissingFilesLeaveEmptyTabs) {
    AboutSite site;
    AboutBox box(*site.services);
    box.load();
    EXPECT_EQ(box.iniText(), "");
    EXPECT_EQ(box.notesText(), "");
    EXPECT_EQ(box.versionLabel(), "Versione 1.0 (0)");
}
