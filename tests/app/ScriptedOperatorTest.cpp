// The scripted operator of the real program: actions from VORN_ACTIONS run once start-up has
// ended, each written to the transcript; the job panel driven as an operator would (a job picked
// in the combo, the DU button answered Yes) against the test MariaDB; the state dump; refusals
// and the exit code of an unknown name or a malformed line.
#include "pdf_pages.h"
#include "support/program_folder.h"

#include "platform/db/mariadb_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vorn::test::e2e;
using vorn::test::TestFolder;
using vorn::testenv::ScratchDatabase;

namespace {

// Zero-pads n to twelve digits, so 1 gives B0000000-0000-0000-0000-000000000001. The sixteen-byte
// buffer holds the digits and the terminator for every int. The id names the files, fills a record
// field and is looked for in the dump, so one number ties these together.
std::string clsid(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%012d", n);
    return std::string("B0000000-0000-0000-0000-") + b;
}

// A document already taken over: PDF, metadata file with its 30 fields, receipt.
void takenOverDocument(const fs::path& intake, int n, const std::string& tariff,
                       const std::string& client, const std::string& code) {
    const std::string id = clsid(n);
    // The stem carries tariff and client, for example <id>_20251216070000_RS_NF_doc. PDF and
    // metadata share it, while the receipt is named by the id alone.
    const std::string stem = id + "_20251216070000_" + tariff + "_" + client + "_doc";
    // The order of the values is the record's format: each is found by position, so empty fields
    // must stay. Tariff is the 15th value, id and code are the last two.
    std::vector<std::string> r = {"07/04/2025", "",
                                  "",           "",
                                  "Spett.le",   "MARIO ROSSI " + std::to_string(n),
                                  "",           "VIA ROMA 1",
                                  "",           "20121",
                                  "MILANO",     "MI",
                                  "IT",         "doc.pdf",
                                  tariff,       client + "01",
                                  "MITTENTE",   "NORVESTA SPA",
                                  "",           "VIA VERDI 2",
                                  "",           "00100",
                                  "ROMA",       "RM",
                                  "IT",         "0",
                                  "0",          "0",
                                  id,           code};
    // The heading row gets as many names as the record has values: data_invio, then c1 to c29. The
    // loop starts at 1 because the first name is already there.
    std::string names = "data_invio", record;
    for (size_t i = 1; i < r.size(); ++i)
        names += ";c" + std::to_string(i);
    // The separator goes before every value but the first, so empty values still leave their
    // semicolons and the columns stay aligned.
    for (size_t i = 0; i < r.size(); ++i)
        record += (i ? ";" : "") + r[i];
    TestFolder::write(intake / (stem + ".pdf"), pdfOfPages(1));
    TestFolder::write(intake / (stem + ".txt"),
                      names + "\r\n" + record + "\r\n\r\n\r\n\r\n\r\n\r\n");
    // The receipt repeats the code of the record's last field, so both files of a document agree
    // on it.
    TestFolder::write(intake / (id + ".001"), "16-12-2025 07:00:00\r\n" + code +
                                                  "\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n");
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const char* kManual = "avviARE=0\r\n";

} // namespace

TEST(ScriptedOperator, MakesTheDuListOfJob6ThroughTheJobPanel) {
    // Declared first, so it is destroyed last, after the program folder and the connections that
    // use it.
    ScratchDatabase db("duops");
    {
        // The inner block closes this connection before the program starts. The ids go in as 9,
        // then 7, so taking the first row inserted would give a different DU number from taking
        // the lowest.
        vorn::platform::db::MariaDbConnection c(db.endpoint());
        c.exec("CREATE TABLE market_fendrasi_padri (idpadre INT) ENGINE=InnoDB");
        c.exec("INSERT INTO market_fendrasi_padri VALUES (9), (7)");
    }
    const auto ep = vorn::testenv::testMariaDb();
    // Points the program's DU settings at the scratch database just filled. The contract and site
    // numbers come back in the list's header, checked below.
    const std::string du = "[DU_QE]\r\nduSQL8=127.0.0.1\r\nduSQL8po=" + std::to_string(ep.port) +
                           "\r\nduSQL8id=" + ep.user + "\r\nduSQL8pw=" + ep.password +
                           "\r\nduDATABASE=" + db.name() +
                           "\r\nduCONTRATTO=30001234\r\nduCONTRATTOsub=30001234-001\r\n"
                           "duUTENTE=NORVPORT\r\nduOMOLOGA=QEOMO0001\r\n[DU]\r\nduSITO=55555\r\n";
    ProgramFolder f(true, du, kManual);
    const fs::path intake = f.dir / "shares" / "intake" / "qmz_ftp";
    takenOverDocument(intake, 1, "RS", "NF", "612345678901");
    takenOverDocument(intake, 2, "RS", "NA", "612345678912");
    // A third document with another tariff and a text in place of the numeric code. It must show
    // up in the full file list but not among job 6's documents.
    takenOverDocument(intake, 3, "PT", "XX", "dopo la postalizzazione");
    fs::create_directories(f.dir / "_du");
    // The first press comes before a job is chosen and is refused, yet the run goes on. The first
    // dump must precede the second press, as it records the panel with the job picked and the list
    // not yet made.
    TestFolder::write(f.dir / "actions.txt", "button cmdMakeDU\njob 6\ndate dtpJOB 09/04/2025\n"
                                             "dump " +
                                                 (f.dir / "before.txt").string() +
                                                 "\nbutton cmdMakeDU\n" + "dump " +
                                                 (f.dir / "after.txt").string() + "\nclose\n");
    // One answer for each box, in order: Yes to the question, OK to the box naming the list. The
    // refused first press opens no box and so uses up no answer.
    TestFolder::write(f.dir / "answers.txt", "Yes\nOK\n");
    auto p = f.start("t.txt", "", {{"VORN_ACTIONS", (f.dir / "actions.txt").string()}});
    // Declared after p, so it is destroyed first, while the process object it points to still
    // exists.
    Reaper r{p.get()};
    const auto end = waitExit(*p, 120s);
    ASSERT_TRUE(end.has_value()) << f.read("t.txt");
    EXPECT_EQ(end->exitCode, 0);

    const std::string t = f.read("t.txt");
    // Compares the whole sequence, so a missing, extra or reordered action fails as well as a
    // wrong outcome.
    EXPECT_EQ(actionLines(t),
              (std::vector<std::string>{
                  "action | button cmdMakeDU |  | refused: disabled", "action | job 6 |  | done",
                  "action | date dtpJOB 09/04/2025 |  | done",
                  "action | dump " + (f.dir / "before.txt").string() + " |  | done",
                  "action | button cmdMakeDU |  | done",
                  "action | dump " + (f.dir / "after.txt").string() + " |  | done",
                  "action | close |  | done"}))
        << t;
    // The DU question, then the box naming the list made; the DU number is the lowest id.
    const std::string base = "NPSO_G_DU_ID30001234_7_01";
    EXPECT_TRUE(
        has(t, "Creazione DU | Vuoi creare la DU per la spedizione selezionata? | YesNo | Yes"))
        << t;
    // The box shows the path with a backslash, while the file is read from disk with a forward
    // slash.
    EXPECT_TRUE(has(t, "Creazione DU | _du\\" + base + ".DU | OK | OK")) << t;
    const std::string list = f.read("_du/" + base + ".DU");
    const auto rows = splitLines(list, "\r\n");
    // One header row plus two documents. This has to stop the test on failure, since the rows are
    // indexed next.
    ASSERT_EQ(rows.size(), 3u) << list;
    // Header: the job date the operator set, two documents.
    EXPECT_TRUE(has(rows[0], "|2025-04-09|55555|R|233|IDS|2|SMA|2|30001234-001|")) << rows[0];
    // 24 characters are the 12-digit code, the bar and the 11 letters of the name. The number that
    // follows the name is left out of the comparison.
    EXPECT_EQ(rows[1].substr(0, 24), "612345678901|MARIO ROSSI");
    EXPECT_EQ(rows[2].substr(0, 24), "612345678912|MARIO ROSSI");
    EXPECT_TRUE(fs::exists(f.dir / "_du" / (base + ".ZIP")));
    // A new connection, opened once the program has ended, sees what it left: id 7 went into the
    // list's name and was removed, 9 remains.
    vorn::platform::db::MariaDbConnection c(db.endpoint());
    const auto left = c.query("SELECT idpadre FROM market_fendrasi_padri");
    ASSERT_EQ(left.rows.size(), 1u);
    EXPECT_EQ(left.rows[0][0].value_or(""), "9");

    // The dump: job 6's list with its two documents, the DU button armed, the date set.
    const std::string before = f.read("before.txt");
    const auto rs = dumpBlock(before, "lvwRS");
    // The block's heading counts as an entry, so two documents give three.
    ASSERT_EQ(rs.size(), 3u) << before;
    EXPECT_EQ(rs[0], "[lvwRS] rows=2");
    EXPECT_TRUE(has(rs[1], clsid(1))) << rs[1];
    // The file list counts all three documents, the one outside job 6 included.
    EXPECT_EQ(dumpBlock(before, "lvwFILE")[0], "[lvwFILE] rows=3");
    // The newlines on both sides make this match a whole line, so a longer name or value cannot
    // pass. The same button was refused as disabled before job 6 was picked.
    EXPECT_TRUE(has(before, "\ncmdMakeDU enabled=1 tag=6\n")) << before;
    EXPECT_TRUE(has(before, "\npicEXP visible=1\n"));
    EXPECT_TRUE(has(before, "\ndtpJOB=09/04/2025\n"));
    EXPECT_TRUE(has(before, "\ncmbJOBS selected="));
    EXPECT_TRUE(has(before, "\npanel10=3\n")) << before;
    EXPECT_TRUE(has(before, "\nentry f_LEGGI enabled=1 checked=0\n"));
    EXPECT_TRUE(has(before, "\nentry f_AUTO enabled=1 checked=0\n")); // manual mode
    EXPECT_TRUE(has(before, "\nentry tBAR20 enabled=1 checked=0\n"));
    EXPECT_TRUE(has(before, "\ncaption=Vorn\xC2\xAE SERVER ZIRA\n")); // UTF-8
}

TEST(ScriptedOperator, UnknownNamesAndMalformedLinesEndTheRunWithCode4) {
    struct Case {
        const char* line;
        const char* answer;
    };
    // The first three name a menu entry, an action and a button that do not exist. The last two
    // use known actions with arguments that do not parse: a word for the job number, and a
    // year-first date where the other test passes 09/04/2025.
    const Case cases[] = {
        {"menu f_NOTHING", "refused: unknown name"},
        {"frobnicate", "refused: unknown name"},
        {"button cmdNOTHING", "refused: unknown name"},
        {"job six", "refused: malformed line"},
        {"date dtpJOB 2025-01-01", "refused: malformed line"},
    };
    // Lines before the bad one run; the bad one ends the run before `close`.
    for (const Case& k : cases) {
        // A new folder for each case, so transcript and answers start afresh and no earlier run
        // can satisfy the checks.
        ProgramFolder f(true, "", kManual);
        TestFolder::write(f.dir / "actions.txt",
                          std::string("menu t_DB\nmenu f_REPORT\n") + k.line + "\nclose\n");
        // The single answer is for the question t_DB asks; the hidden entry is refused without
        // using one.
        TestFolder::write(f.dir / "answers.txt", "Cancel\n");
        auto p = f.start("t.txt", "", {{"VORN_ACTIONS", (f.dir / "actions.txt").string()}});
        Reaper r{p.get()};
        const auto end = waitExit(*p, 120s);
        ASSERT_TRUE(end.has_value()) << k.line;
        // The code is the same for both kinds of bad line; the transcript's answer tells them
        // apart.
        EXPECT_EQ(end->exitCode, 4) << k.line;
        const auto got = actionLines(f.read("t.txt"));
        // Two lines before the bad one plus the bad one itself. A fourth would mean that close was
        // still reached.
        ASSERT_EQ(got.size(), 3u) << f.read("t.txt");
        // t_DB asks first; the operator cancels.
        EXPECT_EQ(got[0], "action | menu t_DB |  | done");
        // A hidden entry is refused like a disabled button: it is logged and the script continues,
        // unlike an unknown name.
        EXPECT_EQ(got[1], "action | menu f_REPORT |  | refused: hidden");
        EXPECT_EQ(got[2], std::string("action | ") + k.line + " |  | " + k.answer);
    }
}
