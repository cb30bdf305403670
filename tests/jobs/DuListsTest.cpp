// DU acceptance lists of both contracts against hand-written files, their zip archives read by
// unzip, and the parent ids taken from a real MariaDB table.
#include "CatalogueRig.h"
#include "jobs/code_pools_db.h"
#include "jobs/du_lists.h"
#include "jobs/job_files.h"
#include "platform/db/mariadb_test_env.h"
#include "platform/net/zip_archive.h"
#include "platform/vb_text.h"
#include "shell/settings.h"
#include "support/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace vorn;
using namespace vorn::jobs;
using vorn::platform::DateTime;
using vorn::test::CatalogueRig;
using vorn::test::TestFolder;
using vorn::testenv::ScratchDatabase;
namespace fs = std::filesystem;

namespace {

// The expected lists lie in the source tree, so the result does not depend on the folder the tests
// run from. The callers compare the whole text, line ends included.
std::string golden(const std::string& name) {
    return TestFolder::read(fs::path(VORN_SOURCE_DIR) / "tests" / "jobs" / "golden" / name);
}

// Only server, port and account come from the test endpoint. The database name is left out because
// each contract gets its own scratch database, which DuRig fills in.
MysqlLinkConfig testLink() {
    const platform::db::MariaDbEndpoint ep = testenv::testMariaDb();
    MysqlLinkConfig link;
    link.server = ep.host;
    link.port = std::to_string(ep.port);
    link.user = ep.user;
    link.password = ep.password;
    return link;
}

// Opens a connection of its own for each call, so it sees what the code under test has committed
// and not the state of that code's session. Only the first column is returned. Without ORDER BY
// the server promises no row order, so a caller that expects several rows must sort them in the
// SQL.
std::vector<std::string> column(const ScratchDatabase& d, const std::string& sql) {
    platform::db::MariaDbConnection c(d.endpoint());
    std::vector<std::string> out;
    for (const auto& row : c.query(sql).rows)
        out.push_back(row[0].value_or("<NULL>"));
    // A NULL cell comes back as the text <NULL>, which keeps it apart from an empty string in a
    // comparison.
    return out;
}

// What `unzip -l` lists of an archive: the entry names and the closing count line.
std::string unzipList(const fs::path& zip) {
    const vorn::test::ToolResult r =
        vorn::test::runTool({"unzip", "-l", zip.string()}, vorn::test::Stderr::Merge);
    // A failed run returns its exit code and output in place of the listing. The callers search
    // the text for an entry name and print it on a mismatch, so the reason shows up in the test
    // report.
    return r.exitCode == 0 ? r.out : "unzip failed (" + std::to_string(r.exitCode) + "): " + r.out;
}

// Used for the recipient and for the sender of a document. The tests fill it by position, so the
// order of the fields must stay as it is.
struct Person {
    std::string name, address, cap, town, prov;
};

// Joins two scratch databases, the catalogue with its window and dialogs, and the object under
// test. A test adds its documents first, then calls choose, then makes the list.
class DuRig {
public:
    // The two contracts differ in every value, so a list made with the other one's settings shows
    // in its file name and header. Product codes are not set here and take their defaults.
    static constexpr const char* kIni =
        "[DU_QE]\r\nduCONTRATTO=30001234\r\nduCONTRATTOsub=30001234-001\r\nduUTENTE=NORVPORT\r\n"
        "duOMOLOGA=QEOMO0001\r\n"
        "[DU_VM]\r\nduCONTRATTO=40005678\r\nduCONTRATTOsub=40005678-002\r\nduUTENTE=VELDRAPORT\r\n"
        "duOMOLOGA=VMOMO0002\r\n"
        "[DU]\r\nduSITO=55555\r\n";

    // The answers are for the questions the code asks, in order. A test that calls duCREA_QE
    // directly is asked nothing and passes an empty list.
    explicit DuRig(std::vector<std::string> answers) : rig(std::move(answers), kIni) {
        // The intake and _du folders must exist before a list is made; one test removes _du to see
        // the refusal.
        fs::create_directories(rig.fx.dir / "intake");
        fs::create_directories(rig.fx.dir / "_du");
        settings.general.pathFTP = rig.fx.dir.text() + "intake\\";
        rig.window->dtpJOB = DateTime::ymd(2025, 4, 8);
        cfg.duQE.link = testLink();
        cfg.duVM.link = testLink();
        cfg.duQE.duDATABASE = duqe.name();
        cfg.duVM.duDATABASE = duvm.name();
        cfg.connectTimeoutSec = 60;
        platform::db::MariaDbConnection q(duqe.endpoint());
        q.exec("CREATE TABLE market_fendrasi_padri (idpadre INT) ENGINE=InnoDB");
        q.exec("CREATE TABLE market_fendrasi_padri_TEST (idpadre INT) ENGINE=InnoDB");
        // The higher id goes in first. A list that gets 7 and then 9 therefore shows that the
        // lowest id is taken, not the oldest row.
        q.exec("INSERT INTO market_fendrasi_padri VALUES (9), (7)");
        // The id 1 is lower than both live ids, so a number read from this table by mistake would
        // appear as 1 in the file name.
        q.exec("INSERT INTO market_fendrasi_padri_TEST VALUES (1)");
        platform::db::MariaDbConnection v(duvm.endpoint());
        // The second contract has a table of another name in another database, with a single id,
        // so one list is enough to empty it.
        v.exec("CREATE TABLE padri (idpadre INT) ENGINE=InnoDB");
        v.exec("INSERT INTO padri VALUES (31)");
        pools = std::make_unique<CodePoolsDb>(cfg, [] { return true; });
        du = std::make_unique<DuLists>(rig.svc(), settings, *rig.catalogue, *pools,
                                       duListSettingsFromIni(rig.svc()));
    }

    // A waiting document: its metadata file in the intake folder (extended by the take-over,
    // five empty lines after the record) and its row in lvwFILE. `fields` cuts the record.
    std::string document(const std::string& tariff, const std::string& client,
                         const std::string& capBac, const Person& to, const Person& from,
                         const std::string& code, size_t fields = meta::kFields) {
        const std::string id = rig.addDocument(tariff, client, capBac);
        // addDocument has just appended the row, so the last one belongs to this document. This
        // holds only until the list is sorted again.
        const size_t row = rig.lvwFILE().count() - 1;
        // Thirty values in the order of the meta field indexes. The recipient starts at index 4,
        // the sender at 16, and the document id and the code are the last two, 28 and 29.
        std::vector<std::string> r = {"07/04/2025", "",        "",        "",
                                      "Spett.le",   to.name,   "",        to.address,
                                      "",           to.cap,    to.town,   to.prov,
                                      "IT",         "doc.pdf", tariff,    client + "01",
                                      "MITTENTE",   from.name, "",        from.address,
                                      "",           from.cap,  from.town, from.prov,
                                      "IT",         "0",       "0",       "0",
                                      id,           code};
        // Cuts from the end: with 28 fields the record stops at index 27 and loses both the id and
        // the code.
        r.resize(fields);
        std::string names = "data_invio";
        // The heading line gets as many columns as the cut record, for 28 fields data_invio and c1
        // to c27, so the two lines agree and only the missing fields are at fault.
        for (size_t i = 1; i < fields; ++i)
            names += ";c" + std::to_string(i);
        TestFolder::write(rig.fx.dir / "intake" / rig.lvwFILE().cell(row, docrow::kFile),
                          names + "\r\n" + vb::Join(r, ";") + "\r\n\r\n\r\n\r\n\r\n\r\n");
        return id;
    }

    // Chooses the job in the combo, as the operator does before pressing the DU button.
    void choose(int job) {
        // The combo is built from the documents waiting now, so those added later would not be
        // offered. Filling it also sorts lvwFILE, after which row numbers noted earlier may point
        // to other documents.
        rig.catalogue->initJOBS();
        const JobPanelView p = rig.catalogue->jobPanel();
        for (size_t i = 0; i < p.combo.size(); ++i)
            if (p.combo[i].job == job)
                return rig.catalogue->chooseComboEntry(i);
        // FAIL leaves only this method. The calling test is marked as failed but goes on with
        // whatever job was chosen before.
        FAIL() << "job " << job << " has no combo entry";
    }

    fs::path duFile(const std::string& name) const { return rig.fx.dir / "_du" / name; }
    // One line for each box shown so far, oldest first, with title, text and answer. The tests
    // compare these to see both what was asked and that nothing more was shown.
    std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const auto& e : rig.fx.dialogs().entries())
            out.push_back(e.box.title + " | " + e.box.text + " | " + e.answer);
        return out;
    }
    // Sorted, because a directory iterator gives the names in no fixed order. It throws when the
    // _du folder does not exist.
    std::vector<std::string> duFiles() const {
        std::vector<std::string> out;
        for (const auto& f : fs::directory_iterator(rig.fx.dir / "_du"))
            out.push_back(f.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // The order of these members matters. The databases come first because the constructor needs
    // their names and endpoints, and du comes last so that it is destroyed before the pools,
    // settings and rig it was built from.
    ScratchDatabase duqe{"duqe"};
    ScratchDatabase duvm{"duvm"};
    CatalogueRig rig;
    shell::Settings settings;
    CodePoolsConfig cfg;
    std::unique_ptr<CodePoolsDb> pools;
    std::unique_ptr<DuLists> du;
};

// A sender without name or address, for documents whose sender lines the test does not look at.
const Person kMilano{"", "", "20100", "MILANO", "MI"};

} // namespace

// Three clicks on the same job: the first takes 7, the second 9, and the third finds the table
// empty.
TEST(DuLists, InsurerContractListAndZip) {
    DuRig t({"Yes", "Yes", "Yes"});
    t.document("RS", "NA", "EU|0164", {"MARIO ROSSI", "VIA ROMA 10", "20121", "MILANO", "MI"},
               {"NORVESTA", "VIA NAZIONALE 1", "00187", "ROMA", "RM"}, "123456789012");
    // A recipient in another town than the sender; a "|" in the name. The list is in the
    // order of its keys: the main list was sorted by basin when the combo was filled (AM, then
    // the EU documents in their order), and the copies are keyed by area and place.
    t.document("RS", "NA", "AM|0003", {"ANNA|VERDI", "CORSO ITALIA 5", "47121", "FORLÌ", "FC"},
               {"NORVESTA", "VIA INDIPENDENZA 2", "40121", "BOLOGNA", "BO"}, "123456789029");
    t.document("RS", "HX", "EU|0001",
               {"LUCA BIANCHI", "PIAZZA GARIBALDI 1", "20122", "MILANO", "MI"},
               {"NORVESTA", "VIA PO 3", "10121", "TORINO", "TO"}, "123456789036");
    t.document("AR", "NA", "EU|0001", {"NON IN LISTA", "", "", "", ""}, kMilano, "1");
    t.choose(6);
    ASSERT_TRUE(t.rig.catalogue->jobPanel().cmdMakeDUEnabled);

    // An empty optional means that no list was attempted. A list that was attempted and failed
    // still gives a result, with written false and a message.
    const std::optional<DuResult> r = t.du->cmdMakeDU_Click();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->written);
    EXPECT_TRUE(r->zipped);
    EXPECT_EQ(r->duNumber, "7");
    EXPECT_EQ(TestFolder::read(t.duFile("NPSO_G_DU_ID30001234_7_01.DU")),
              golden("DuLists_NPSO_G_DU_ID30001234_7_01.DU"));
    const std::string listing = unzipList(t.duFile("NPSO_G_DU_ID30001234_7_01.ZIP"));
    // The space before the name and the line end after it prove that the entry is the bare file
    // name, without a folder in front.
    EXPECT_NE(listing.find(" NPSO_G_DU_ID30001234_7_01.DU\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("1 file"), std::string::npos) << listing;
    // The archive is also opened with the program's own reader, which must find this one entry and
    // no other.
    platform::net::ZipArchive zip;
    ASSERT_TRUE(zip.open(t.duFile("NPSO_G_DU_ID30001234_7_01.ZIP")));
    EXPECT_EQ(zip.entryNames(), std::vector<std::string>{"NPSO_G_DU_ID30001234_7_01.DU"});
    // The parent id is gone from the live table; the test table is not touched.
    EXPECT_EQ(column(t.duqe, "SELECT idpadre FROM market_fendrasi_padri"),
              std::vector<std::string>{"9"});
    EXPECT_EQ(column(t.duqe, "SELECT idpadre FROM market_fendrasi_padri_TEST"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(t.boxes(),
              (std::vector<std::string>{
                  "Creazione DU | Vuoi creare la DU per la spedizione selezionata? | Yes",
                  "Creazione DU | _du\\NPSO_G_DU_ID30001234_7_01.DU | OK"}));
    EXPECT_EQ(t.rig.fx.dialogs().entries()[0].box.icon, platform::Icon::Question);
    EXPECT_EQ(t.rig.fx.dialogs().entries()[1].box.icon, platform::Icon::Information);

    // A second list for the same job gets the next number and files of its own.
    const std::optional<DuResult> r2 = t.du->cmdMakeDU_Click();
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->duNumber, "9");
    EXPECT_TRUE(column(t.duqe, "SELECT idpadre FROM market_fendrasi_padri").empty());
    const std::string second = TestFolder::read(t.duFile("NPSO_G_DU_ID30001234_9_01.DU"));
    // The contract number 30001234 is padded to ten digits. The 25 characters end inside the year
    // of the first date, so the check does not depend on the day.
    EXPECT_EQ(second.substr(0, 25), "0030001234|NORVPORT|9|202");

    // With the table empty the list stops: no file, a box with the table's answer.
    const std::optional<DuResult> r3 = t.du->cmdMakeDU_Click();
    ASSERT_TRUE(r3);
    EXPECT_FALSE(r3->written);
    // The table's answer **ERR** goes into the message only; duNumber stays empty, so a caller
    // cannot take it for a number.
    EXPECT_EQ(r3->duNumber, "");
    EXPECT_EQ(t.duFiles(), (std::vector<std::string>{
                               "NPSO_G_DU_ID30001234_7_01.DU", "NPSO_G_DU_ID30001234_7_01.ZIP",
                               "NPSO_G_DU_ID30001234_9_01.DU", "NPSO_G_DU_ID30001234_9_01.ZIP"}));
    EXPECT_EQ(t.boxes().back(),
              "Creazione DU | Impossibile ottenere il numero della DU:\r\n**ERR** | OK");
    EXPECT_EQ(t.rig.fx.dialogs().entries().back().box.icon, platform::Icon::Critical);
    EXPECT_EQ(t.rig.logLines().back(),
              "ATTENZIONE ******************** duCREA_QE: numero DU non disponibile (**ERR**)");
}

// The same path for the other contract, with its own database and table. The MV document between
// the two MP ones belongs to another company, the one job 44 is for.
TEST(DuLists, EnergyContractListAndZip) {
    DuRig t({"Yes", "Yes", "Yes"});
    t.document("V1", "MP", "EU|0164", {"GIULIA NERI", "VIA DANTE 3", "00100", "ROMA", "RM"},
               {"VELDRA", "VIA MANZONI 1", "20100", "MILANO", "MI"}, "000000000123");
    t.document("V1", "MV", "EU|0164", {"ALTRA SOCIETA", "", "", "", ""}, kMilano, "9");
    t.document("V1", "MP", "EU|0165", {"PAOLO BLU", "VIA VERDI 8", "80100", "NAPOLI", "NA"},
               {"VELDRA", "VIA MANZONI 1", "20100", "MILANO", "MI"}, "000000000124");
    t.choose(42);
    const std::optional<DuResult> r = t.du->cmdMakeDU_Click();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->zipped);
    EXPECT_EQ(TestFolder::read(t.duFile("NPSO_G_DU_ID40005678_31_01.DU")),
              golden("DuLists_NPSO_G_DU_ID40005678_31_01.DU"));
    const std::string listing = unzipList(t.duFile("NPSO_G_DU_ID40005678_31_01.ZIP"));
    EXPECT_NE(listing.find(" NPSO_G_DU_ID40005678_31_01.DU\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("1 file"), std::string::npos) << listing;
    EXPECT_TRUE(column(t.duvm, "SELECT idpadre FROM padri").empty());
    // The insurer group's table is not touched by the energy group's list.
    EXPECT_EQ(column(t.duqe, "SELECT COUNT(*) FROM market_fendrasi_padri"),
              std::vector<std::string>{"2"});

    // Job 44 asks and makes nothing: no list is defined for that company.
    t.choose(44);
    EXPECT_TRUE(t.rig.catalogue->jobPanel().cmdMakeDUEnabled);
    // The question was answered with Yes and the result is still empty. The last box is the
    // question itself, so no error or success box follows it.
    EXPECT_FALSE(t.du->cmdMakeDU_Click());
    EXPECT_EQ(t.boxes().back(),
              "Creazione DU | Vuoi creare la DU per la spedizione selezionata? | Yes");
    EXPECT_EQ(t.duFiles().size(), 2u);
}

// The refusal comes before the database is used: both ids are still there and no file was made.
TEST(DuLists, NoAnswerMakesNothing) {
    DuRig t({"No"});
    t.document("RS", "NA", "EU|0164", {"MARIO ROSSI", "VIA ROMA 10", "20121", "MILANO", "MI"},
               kMilano, "123456789012");
    t.choose(6);
    EXPECT_FALSE(t.du->cmdMakeDU_Click());
    EXPECT_TRUE(t.duFiles().empty());
    EXPECT_EQ(column(t.duqe, "SELECT COUNT(*) FROM market_fendrasi_padri"),
              std::vector<std::string>{"2"});
}

TEST(DuLists, ListsThatCannotBeMadeWholeUseNoNumber) {
    // A record without its CLSID and code, a missing metadata file, one larger than the
    // intake reads (metaMAXKB) or a link in its place, a missing _du folder: each stops before
    // the DU number is taken.
    enum class Plant { None, Large, Link };
    // The box text is only a fragment that the message must contain. The first three cases leave
    // out plant, which then stays None.
    struct Case {
        const char* what;
        size_t fields;
        bool removeMeta;
        bool removeFolder;
        const char* box;
        Plant plant = Plant::None;
    };
    const Case cases[] = {
        {"short record", 28, false, false, "metadati mancanti o incompleti nel file"},
        {"missing metadata", 30, true, false, "metadati mancanti o incompleti nel file"},
        {"missing folder", 30, false, true, "non esiste."},
        {"metadata over the limit", 30, false, false, "metadati mancanti o incompleti nel file",
         Plant::Large},
        {"link at the metadata name", 30, false, false, "metadati mancanti o incompleti nel file",
         Plant::Link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DuRig t({});
        // The first document is complete and only the second is spoilt, so each case also shows
        // that no list is made from the good part.
        t.document("RS", "NA", "EU|0164", {"MARIO ROSSI", "VIA ROMA 10", "20121", "MILANO", "MI"},
                   kMilano, "123456789012");
        t.document("RS", "NA", "EU|0165", {"ANNA VERDI", "VIA PO 1", "20121", "MILANO", "MI"},
                   kMilano, "123456789029", c.fields);
        if (c.removeMeta)
            fs::remove(t.rig.fx.dir / "intake" / t.rig.lvwFILE().cell(1, docrow::kFile));
        if (c.removeFolder)
            fs::remove_all(t.rig.fx.dir / "_du");
        // The path is read before choose, while row 1 is still the second document.
        const fs::path meta = t.rig.fx.dir / "intake" / t.rig.lvwFILE().cell(1, docrow::kFile);
        if (c.plant == Plant::Large) {
            // The limit is lowered to 1 KB and 1024 spaces are added, which puts this file over it
            // whatever its length was, while the first document's file stays below. The settings
            // change after du was built, so the test relies on the current value being read.
            t.settings.general.metaMAXKB = 1;
            TestFolder::write(meta, TestFolder::read(meta) + std::string(1024, ' '));
        } else if (c.plant == Plant::Link) {
            // The link leads to the complete original file, so the contents would be acceptable
            // and only the link can be the reason for the refusal.
            fs::rename(meta, t.rig.fx.dir / "kept.txt");
            fs::create_symlink(t.rig.fx.dir / "kept.txt", meta);
        }
        t.choose(6);
        const DuResult r = t.du->duCREA_QE();
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.duNumber, "");
        EXPECT_NE(r.message.find(c.box), std::string::npos) << r.message;
        // Both ids must still be there: a number taken for a list that is then not made would be
        // lost.
        EXPECT_EQ(column(t.duqe, "SELECT idpadre FROM market_fendrasi_padri ORDER BY idpadre"),
                  (std::vector<std::string>{"7", "9"}));
        // With the folder removed there is nothing to list, and duFiles would throw.
        if (!c.removeFolder) {
            EXPECT_TRUE(t.duFiles().empty());
        }
        ASSERT_FALSE(t.boxes().empty());
        EXPECT_EQ(t.boxes().back().substr(0, 42), "Creazione DU | Impossibile creare la DU:\r\n");
    }
}

TEST(DuLists, UnreachableParentTableStopsWithItsError) {
    DuRig t({});
    t.document("RS", "NA", "EU|0164", {"MARIO ROSSI", "VIA ROMA 10", "20121", "MILANO", "MI"},
               kMilano, "123456789012");
    // Only the port changes. The pools in the rig were built before this, so a second pair of
    // objects is made from the altered settings.
    t.cfg.duQE.link.port = std::to_string(testenv::closedPort());
    CodePoolsDb down(t.cfg, [] { return false; });
    DuLists du(t.rig.svc(), t.settings, *t.rig.catalogue, down, t.du->contracts());
    t.choose(6);
    const DuResult r = du.duCREA_QE();
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.message.substr(0, 42), "Impossibile ottenere il numero della DU:\r\n");
    // The connection error follows the fixed 42 characters of the message, so the operator sees
    // the cause and not just that the number is missing.
    EXPECT_EQ(r.message.substr(42, 5), "ERR [") << r.message;
    EXPECT_TRUE(t.duFiles().empty());
}

TEST(DuLists, LinesAndNames) {
    DuContractSettings c{"12345678", "12345678-001", "UTENTE", "233", "OMO000001"};
    // Two different days, so a header with the dates swapped would not match: today is written
    // twice, then the job date once.
    const DateTime today = DateTime::ymd(2025, 1, 2), job = DateTime::ymd(2025, 1, 3);
    EXPECT_EQ(duHeaderLine(c, "00042", "1234", today, job, 0),
              "0012345678|UTENTE|1234|2025-01-02|2025-01-02|2025-01-03|00042|R|233|IDS|0|SMA|2|"
              "12345678-001|");
    std::vector<std::string> rec(30);
    rec[meta::kTrack] = "C";
    // A separator inside a value would shift the columns after it. It becomes a space, here and in
    // the sender's CAP below.
    rec[meta::kName] = "N|N";
    rec[meta::kAddress1] = "A";
    rec[meta::kCap] = "99999"; // the recipient's CAP is not written
    rec[meta::kSenderCap] = "S|C";
    rec[meta::kSenderTown] = "T";
    rec[meta::kSenderProvince] = "P";
    const std::string line = duDocumentLine(rec, "OMO000001");
    // Counted apart from the full comparison: a document line has 39 separators whatever its
    // values hold.
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 39);
    EXPECT_EQ(line, "C|N N|A||S C|T|P|||||||||NO|||||||OMO000001|||||||||||||||||");
    EXPECT_EQ(duBaseName("12345678", "1234"), "NPSO_G_DU_ID12345678_1234_01");
    // The list covers an empty answer, rows of asterisks, an error text and digits followed by a
    // letter. A number must consist of digits from start to end, so 12a is refused although it
    // begins like one.
    for (const char* bad : {"", "**ERR**", "****", "ERR [2003] no server", "***********", "12a"})
        EXPECT_FALSE(isDuNumber(bad)) << bad;
    EXPECT_TRUE(isDuNumber("0"));
    EXPECT_TRUE(isDuNumber("123456"));
    // The placeholders of an installation without the contract keys.
    test::ShellFixture fx;
    const DuListSettings s = duListSettingsFromIni(*fx.services);
    EXPECT_EQ(s.qe.productCode, "233");
    EXPECT_EQ(s.vm.productCode, "225");
    EXPECT_EQ(s.qe.number, "00000000");
    EXPECT_EQ(s.qe.numberWithSub, "00000000-000");
    EXPECT_EQ(s.vm.approvalCode, "000000000");
    EXPECT_EQ(s.siteCode, "00000");
}
