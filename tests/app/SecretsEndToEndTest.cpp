// Secrets and personal data of the real program out of view, in one job run started from a
// terminal-like mask (0022): the test-mode access code is written to the transcript as its
// password box shows it (masked); the about box, which a script answers through the transcript,
// masks every secret, also those the settings catalogue does not list (the orders interface's
// session, the password inside a connection text); the job journal, the folders the server
// makes and the daily log are the account's alone, while the job handed off to the hot folder
// gets the read rights the hot folder grants, for print production.
#include "tests/app/job_documents.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

namespace {

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The first line of the text that begins with `start`, "" when none does.
std::string lineStarting(const std::string& text, const std::string& start) {
    for (const std::string& line : splitLines(text, "\n"))
        if (line.rfind(start, 0) == 0)
            return line;
    return "";
}

} // namespace

TEST(SecretsEndToEnd, TheAccessCodeTheAboutBoxAndTheJobFilesKeepSecretsOutOfView) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder dir;
    jobProgramFolder(dir, {"OX"}, "avviARE=0\r\ntestPSWD=dmo\r\n",
                     "[Commessa]\r\njsessionID=A1B2C3\r\n"
                     "[mySQL]\r\nmySQL8cs=DRIVER={MySQL};SERVER=db;UID=vorn;PWD=s3cr3t\r\n");
    const fs::path db = dir / "VornSERVER_ZIRA.mdb";
    const std::string schema =
        std::string(VORN_SOURCE_DIR) + "/backoffice/schema/production_db.sql";
    ASSERT_EQ(std::system(("sqlite3 '" + db.string() + "' < '" + schema + "'").c_str()), 0);
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    for (int n = 1; n <= 4; ++n)
        WaitingDocument{n, "SM", "OX", 12, 0, 0, 0, "CLIENTE", "", "VIA ROMA 1", ""}.write(intake);
    const fs::path hot = dir / "shares" / "job" / "Produzione_DaStampare";
    fs::permissions(hot, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);

    const fs::path about = dir / "about.txt", done = dir / "done.txt";
    const std::vector<std::string> env =
        operatorRun(dir,
                    "menu sTEST\nmenu h_INFO\ndump " + about.string() + "\nmenu f_JOBS\ndump " +
                        done.string() + "\n",
                    "text:dmo\nOK\n", "2025-12-16 07:02:00");
    // Started as from a terminal: the mask most shells give.
    const mode_t before = ::umask(0022);
    Program program(dir / "vornserver", env);
    ::umask(before);
    ASSERT_TRUE(program.started());
    // The journal while the job is built.
    mode_t journalFolder = 0, journal = 0;
    const fs::path journals = dir / "____lavori";
    ASSERT_TRUE(waitFor(
        [&] {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(journals, ec))
                if (e.path().extension() == ".lavoro") {
                    journalFolder = modeOf(journals);
                    journal = modeOf(e.path());
                    return journal != 0;
                }
            return false;
        },
        480s))
        << TestFolder::read(dir / "transcript.txt");
    ASSERT_TRUE(waitFor(program, done, "panel1=", 480s)) << TestFolder::read(dir / "stdout.txt");
    EXPECT_EQ(program.stop(20s), 0);

    // The access code: what the box showed, the mask; and it was the right code.
    const std::string t = TestFolder::read(dir / "transcript.txt");
    EXPECT_NE(t.find("Inserisci la password per la modalit\xC3\xA0 di test | Password (***): | "
                     "Input | text:**********\n"),
              std::string::npos)
        << t;
    EXPECT_NE(TestFolder::read(done).find("caption=Vorn\xC2\xAE SERVER ZIRA - MODALIT"),
              std::string::npos);
    // The about box: every secret masked, the rest in view.
    const std::string box = lineStarting(t, "Vorn Server ZIRA - Informazioni su... | Versione ");
    ASSERT_NE(box, "") << t;
    EXPECT_TRUE(box.ends_with(" | OK | OK")) << box;
    for (const char* shown : {"\\n[lvwINFO]\\n** codici di tracciamento -----\\t\\n",
                              "\\njsessionID=**********\\n", "\\ntestPSWD=**********\\n",
                              "\\nmySQL8cs=DRIVER={MySQL};SERVER=db;UID=vorn;PWD=**********\\n"})
        EXPECT_NE(box.find(shown), std::string::npos) << shown << "\n" << box;
    for (const std::string& text : {t, TestFolder::read(about), TestFolder::read(done)})
        for (const char* secret : {"A1B2C3", "s3cr3t", "text:dmo", "=dmo"})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;

    // Personal data: the account's alone.
    EXPECT_EQ(journalFolder, 0700u);
    EXPECT_EQ(journal, 0600u);
    EXPECT_EQ(modeOf(dir / "temp"), 0700u);
    EXPECT_EQ(modeOf(dir / "2025-12-16_VornServer_ZIRA.log"), 0600u);
    // The job's outputs: every folder the run made and every file it wrote (the customers' own
    // files, moved there, keep their modes).
    const fs::path out = dir / "shares" / "vorn";
    size_t outputs = 0;
    for (const fs::path& f : regularFilesBelow(out)) {
        if (f.filename().string().rfind("D0000000-", 0) != 0) {
            ++outputs;
            EXPECT_EQ(modeOf(f), 0600u) << f;
        }
        for (fs::path p = f.parent_path();
             p != out / "qmz_ftp" && p != out / "Norvesta" && p != out; p = p.parent_path())
            EXPECT_EQ(modeOf(p), 0700u) << p;
    }
    EXPECT_GT(outputs, 0u);
    // The hand-off: readable by print production as the hot folder is.
    size_t handed = 0;
    for (const fs::path& f : regularFilesBelow(hot)) {
        ++handed;
        EXPECT_EQ(modeOf(f), 0644u) << f;
        for (fs::path p = f.parent_path(); p != hot; p = p.parent_path())
            EXPECT_EQ(modeOf(p), 0755u) << p;
    }
    EXPECT_GT(handed, 0u);
}
