// The job builder on a scratch server: the files of a test-mode job checked byte for byte
// against texts written from the file layouts, the cover-sheet and duplex rules, the box
// texts, the same-minute job, the customers accepted through DU lists, and the jobs that are
// refused before any document is touched (documents left waiting).
#include "jobs/document_moves.h"
#include "tests/backoffice/production_db_fixture.h"
#include "tests/jobs/job_rig.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

using jobs::pageTotal;

std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

int pagesOf(JobRig& rig, const fs::path& p) {
    return print::pdf_getPAGES(rig.svc(), rig.settings.tools, p.string());
}

// The CSV row of a rig document built in the rig's PE job (fields written out by position).
std::string peRow(int n, const std::string& pdf, const std::string& job, const std::string& batch,
                  int pages, size_t position, const std::string& flags = "0;0;0") {
    const std::string id = JobRig::clsid(n);
    const std::string code = "98765432109" + std::to_string(n % 10);
    return std::string("Sig.;MARIO ROSSI §;VIA ROMA ") + std::to_string(n) +
           " §;20121 MILANO MI;;" + std::to_string(pages) + ";" +
           vb::Format(static_cast<int64_t>(position), "000000") + "_" + pdf + ";16/12/2025" +
           std::string(13, ';') + "OX" + std::string(4, ';') + "PE" + std::string(10, ';') + id +
           ";" + code + ";PE;" + flags + ";PE\\" + job + "\\" + batch +
           "\\;Spett.;OXEL SRL;;VIA VERDI 2;;10121;TORINO;TO;IT;";
}

TEST(JobBuilder, TestModeJobWritesEveryFileOfItsLayout) {
    JobRig rig;
    const std::string m1 = rig.addDocument(JobRig::Doc().withPages(3));
    const std::string m2 = rig.addDocument(JobRig::Doc().withPages(20));
    rig.catalogue->updateLIST();

    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");

    const std::string job = "20251216_0702_00000000_OXEL";
    const fs::path root = rig.wDrive / "qmz_ftp" / "VornSeRVer";
    const fs::path folder = root / "PE" / job;
    EXPECT_EQ(rig.builder->summary().jobName, job);
    EXPECT_EQ(rig.builder->summary().built, 2u);

    // GU files of both batches, each with its one document.
    EXPECT_EQ(JobRig::read(folder / "VR_20251216_OXEL_S9991.GU"),
              crlf({"R|S9991|OXEL|1|16/12/2025",
                    "987654321091|R|MILANO|MARIO ROSSI|||||||20121|VIA ROMA 1|||"}));
    EXPECT_EQ(JobRig::read(folder / "VR_20251216_OXEL_S9992.GU"),
              crlf({"R|S9992|OXEL|1|16/12/2025",
                    "987654321092|R|MILANO|MARIO ROSSI|||||||20121|VIA ROMA 2|||"}));

    // Print files by batch: up to 16 pages in 008, more in 009.
    EXPECT_EQ(pagesOf(rig, folder / "008" / ("000001_" + rig.pdfOf(m1))), 3);
    EXPECT_EQ(pagesOf(rig, folder / "009" / ("000001_" + rig.pdfOf(m2))), 20);

    // Batch CSVs with their 61-name header, the general CSV with its 51-name header.
    EXPECT_EQ(JobRig::read(folder / "008" / (job + "_PE_VornSeRVer.CSV")),
              crlf({records::batchCsvHeader(), peRow(1, rig.pdfOf(m1), job, "008", 3, 1)}));
    EXPECT_EQ(JobRig::read(folder / "009" / (job + "_PE_VornSeRVer.CSV")),
              crlf({records::batchCsvHeader(), peRow(2, rig.pdfOf(m2), job, "009", 20, 1)}));
    EXPECT_EQ(JobRig::read(root / "VornServerZIRA_DaStampare_CsvGenerale.csv"),
              crlf({records::generalCsvHeader(), peRow(1, rig.pdfOf(m1), job, "008", 3, 1),
                    peRow(2, rig.pdfOf(m2), job, "009", 20, 1)}));

    // Receipts: .002 beside the .001; no cover sheet, so both stay.
    EXPECT_EQ(JobRig::read(rig.inIntake(JobRig::clsid(1) + ".002")),
              "16-12-2025\r\n987654321091\r\nCONSEGNATO ALLE POSTE\r\n");
    EXPECT_TRUE(fs::exists(rig.inIntake(JobRig::clsid(1) + ".001")));

    // Source moves: metadata to the backup job folder, the PDF gone (no cover sheet).
    const fs::path backup = rig.intakeDir / "_backup" / "PE" / job;
    for (const std::string& m : {m1, m2}) {
        EXPECT_TRUE(fs::exists(backup / m)) << m;
        EXPECT_FALSE(fs::exists(rig.inIntake(m))) << m;
        EXPECT_FALSE(fs::exists(rig.inIntake(rig.pdfOf(m)))) << m;
        EXPECT_FALSE(fs::exists(backup / rig.pdfOf(m))) << m;
    }

    // Listing and postcard rows; the hand-off of the job folder.
    ASSERT_EQ(rig.tables().lvwREP8.count(), 1u);
    EXPECT_EQ(rig.tables().lvwREP8.row(0).cells,
              (std::vector<std::string>{"000001", "'EU 1 - 1", "'987654321091", "Sig.",
                                        "MARIO ROSSI §", "'VIA ROMA 1 §", "20121 MILANO MI", ""}));
    EXPECT_EQ(rig.products.calls.back(), "send PE P-ESTERA 00000000");
    // Test mode asks no counter and no order.
    for (const std::string& c : rig.host.calls)
        EXPECT_EQ(c.rfind("gu(", 0), std::string::npos) << c;
}

TEST(JobBuilder, CoverSheetAndDuplexPadding) {
    JobRig rig;
    const std::string a = rig.addDocument(JobRig::Doc().withPages(3).withDuplex().withCover());
    const std::string b = rig.addDocument(JobRig::Doc().withPages(3));
    // Other receipts of both: every "CLSID.00" + one character of the cover-sheet document goes.
    for (const char* other : {".003", ".00~", ".00x"})
        vorn::test::TestFolder::write(rig.inIntake(JobRig::clsid(1) + other), "r");
    vorn::test::TestFolder::write(rig.inIntake(JobRig::clsid(2) + ".003"), "r");
    rig.catalogue->updateLIST();
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    const std::string job = rig.builder->summary().jobName;
    const fs::path backup = rig.intakeDir / "_backup" / "PE" / job;

    // 3 pages + cover and its back = 5, padded to 6: the source got one blank page.
    const std::string csv = JobRig::read(rig.wDrive / "qmz_ftp" / "VornSeRVer" / "PE" / job /
                                         "008" / (job + "_PE_VornSeRVer.CSV"));
    const std::vector<std::string> rows = vb::Split(csv, "\r\n");
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(vb::Split(rows[1], ";")[5], "6");
    EXPECT_EQ(vb::Split(rows[1], ";")[39], "1");
    EXPECT_EQ(vb::Split(rows[2], ";")[5], "3");
    EXPECT_EQ(std::count(rig.products.calls.begin(), rig.products.calls.end(), "pdf_addBLANK"), 1);
    // The cover-sheet document: PDF kept in the backup folder (padded), receipts gone.
    EXPECT_EQ(pagesOf(rig, backup / rig.pdfOf(a)), 4);
    EXPECT_FALSE(fs::exists(rig.inIntake(rig.pdfOf(a))));
    EXPECT_FALSE(fs::exists(rig.inIntake(JobRig::clsid(1) + ".001")));
    EXPECT_FALSE(fs::exists(rig.inIntake(JobRig::clsid(1) + ".002")));
    for (const char* other : {".003", ".00~", ".00x"})
        EXPECT_FALSE(fs::exists(rig.inIntake(JobRig::clsid(1) + other))) << other;
    EXPECT_TRUE(fs::exists(rig.inIntake(JobRig::clsid(2) + ".003")));
    // The other keeps both receipts and leaves no PDF behind.
    EXPECT_TRUE(fs::exists(rig.inIntake(JobRig::clsid(2) + ".001")));
    EXPECT_TRUE(fs::exists(rig.inIntake(JobRig::clsid(2) + ".002")));
    EXPECT_FALSE(fs::exists(rig.inIntake(rig.pdfOf(b))));
    EXPECT_FALSE(fs::exists(backup / rig.pdfOf(b)));
    // Inserter figures: 1, then 1 + half of the 6 pages before.
    ASSERT_EQ(rig.tables().lstI40.count(), 2u);
    EXPECT_EQ(rig.tables().lstI40.row(0).text(), "1");
    EXPECT_EQ(rig.tables().lstI40.row(1).text(), "4");
    EXPECT_EQ(rig.builder->summary().pageTotal, 9);
    // The cover routine gets each document's record and its sheet number as they are.
    const std::vector<print::CoverArgs>& covers = rig.products.covers;
    ASSERT_EQ(covers.size(), 2u);
    EXPECT_EQ(covers[0].sheet, 1);
    EXPECT_EQ(covers[1].sheet, 4);
    const records::MetadataRecord& first = covers[0].record;
    const records::MetadataRecord& second = covers[1].record;
    EXPECT_TRUE(first.cover() && first.duplex());
    EXPECT_FALSE(second.cover() || second.duplex() || second.colour());
    EXPECT_EQ(first.logoCode(), "OX");
    EXPECT_EQ(first.trackCode(), "987654321091");
    EXPECT_EQ(first.nameBlock(), "MARIO ROSSI §");
    EXPECT_EQ(first.addressBlock(), "VIA ROMA 1 §");
    EXPECT_EQ(first.capTown(), "20121 MILANO MI");
    EXPECT_EQ(first.tariff(), "PE");
    EXPECT_EQ(first.reference(), "RIF1");
    // The record handed over is the document's as the take-over left it, whole.
    EXPECT_EQ(first.count(), records::meta::kFields);
    EXPECT_EQ(first.clsid(), JobRig::clsid(1));
    EXPECT_EQ(covers[1].boxText, "EU 2 - 1");
    EXPECT_EQ(covers[1].destination.substr(covers[1].destination.size() - 7 - rig.pdfOf(b).size()),
              "000002_" + rig.pdfOf(b));
}

TEST(JobBuilder, ProductionDatabaseRowPerBuiltDocument) {
    JobRig rig;
    const fs::path file = rig.withDatabase();
    rig.addDocument(JobRig::Doc().withPages(3).withDuplex().withCover());
    rig.addDocument(JobRig::Doc().withPages(2));
    rig.catalogue->updateLIST();
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    const std::string rows = testfix::runCommand(
        "sqlite3 -separator '|' '" + file.string() +
        "' \"select clsid, pagine, tariffa_sigla, cliente_sigla, trackcode, frontespizio, "
        "fronteretro, des_nome, data_invio from Posta order by clsid\"");
    EXPECT_EQ(rows, JobRig::clsid(1) + "|6|PE|OX|987654321091|1|1|MARIO ROSSI|16/12/2025\n" +
                        JobRig::clsid(2) + "|2|PE|OX|987654321092|0|0|MARIO ROSSI|16/12/2025\n");
}

TEST(JobBuilder, BoxTextsFollowTheBoxSize) {
    JobRig rig;
    rig.settings.general.bustePerSCATOLA = 2;
    for (int i = 0; i < 3; ++i)
        rig.addDocument(JobRig::Doc().withPages(1));
    rig.catalogue->updateLIST();
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    std::vector<std::string> boxes;
    for (const platform::ListRow& r : rig.tables().lstBUSTA.rows())
        boxes.push_back(r.text());
    EXPECT_EQ(boxes, (std::vector<std::string>{"EU 1 - 1", "EU 2 - 1", "EU 1 - 2"}));
}

TEST(JobBuilder, SecondJobOfTheMinuteWaitsAndTheGeneralCsvGrows) {
    JobRig rig;
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    const std::string first = rig.builder->summary().jobName;
    rig.addDocument(JobRig::Doc());
    vorn::test::unlistDocument(rig.svc(), 0);
    rig.catalogue->updateLIST();
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    const std::string second = rig.builder->summary().jobName;
    EXPECT_EQ(first, "20251216_0702_00000000_OXEL");
    EXPECT_EQ(second, "20251216_0703_00000000_OXEL");
    EXPECT_NE(std::find(rig.host.calls.begin(), rig.host.calls.end(), "pause"),
              rig.host.calls.end());
    const std::string general = JobRig::read(rig.wDrive / "qmz_ftp" / "VornSeRVer" /
                                             "VornServerZIRA_DaStampare_CsvGenerale.csv");
    const std::vector<std::string> lines = vb::Split(general, "\r\n");
    ASSERT_EQ(lines.size(), 4u); // header, two rows, the empty part after the last CR LF
    EXPECT_EQ(lines[0], records::generalCsvHeader());
}

TEST(JobBuilder, CustomersAcceptedThroughDuListsKeepNoGuFile) {
    JobRig rig;
    rig.addDocument(JobRig::Doc().of("RS", "NA"));
    rig.catalogue->updateLIST();
    const std::string root = "W:\\Norvesta\\VornSeRVer";
    fs::create_directories(rig.wDrive / "Norvesta");
    ASSERT_EQ(rig.builder->extractCSV("RS", true, root, "", ""), "dati esportati correttamente");
    const fs::path folder =
        rig.wDrive / "Norvesta" / "VornSeRVer" / "RS" / rig.builder->summary().jobName;
    EXPECT_TRUE(fs::exists(folder / "008"));
    EXPECT_FALSE(fs::exists(folder / ("VR_20251216_NORVESTAS3_S9991.GU")));
    EXPECT_FALSE(fs::exists(folder / ("VR_20251216_NORVESTAS3_S9992.GU")));
    // No 009 document: no batch CSV there.
    EXPECT_TRUE(fs::is_empty(folder / "009"));
}

TEST(JobBuilder, VanishedPdfLeavesTheDocumentWaiting) {
    JobRig rig;
    rig.addDocument(JobRig::Doc());
    const std::string gone = rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    fs::remove(rig.inIntake(rig.pdfOf(gone)));
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    const std::string job = rig.builder->summary().jobName;
    const fs::path folder = rig.wDrive / "qmz_ftp" / "VornSeRVer" / "PE" / job;
    EXPECT_EQ(vb::Split(JobRig::read(folder / "VR_20251216_OXEL_S9991.GU"), "\r\n")[0],
              "R|S9991|OXEL|1|16/12/2025");
    EXPECT_TRUE(fs::exists(rig.inIntake(gone)));
    EXPECT_FALSE(fs::exists(rig.inIntake(JobRig::clsid(2) + ".002")));
    EXPECT_EQ(vb::Split(JobRig::read(folder / "008" / (job + "_PE_VornSeRVer.CSV")), "\r\n").size(),
              3u);
    // The warning's own text, then the document's name on the next line.
    const std::vector<std::string> log = rig.logLines();
    const auto at = std::find(log.begin(), log.end(),
                              "ATTENZIONE ******************** extractCSV: manca il file pdf");
    ASSERT_NE(at, log.end()) << vb::Join(log, "\n");
    ASSERT_NE(at + 1, log.end());
    EXPECT_EQ(*(at + 1), "    file: " + rig.pdfOf(gone));
    EXPECT_EQ(rig.logContaining("extractCSV: manca il file").size(), 1u);
    EXPECT_EQ(rig.builder->summary().built, 1u);
}

TEST(JobBuilder, VanishedMetadataFileLeavesTheDocumentOutOfTheJob) {
    JobRig rig;
    rig.addDocument(JobRig::Doc());
    const std::string gone = rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    fs::remove(rig.inIntake(gone));
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    EXPECT_TRUE(fs::exists(rig.inIntake(rig.pdfOf(gone))));
    const std::vector<std::string> log = rig.logLines();
    const auto at = std::find(log.begin(), log.end(),
                              "ATTENZIONE ******************** extractCSV: manca il file txt (?)");
    ASSERT_NE(at, log.end()) << vb::Join(log, "\n");
    ASSERT_NE(at + 1, log.end());
    EXPECT_EQ(*(at + 1), "    file: " + gone);
    EXPECT_EQ(rig.builder->summary().built, 1u);
}

// The job builds what the scan listed: the record the scan read is carried in its row, and the
// metadata file is not read again (a file rewritten since the scan is built as the scan read it,
// and moved to the backup folder as it is).
TEST(JobBuilder, TheRecordTheScanReadIsBuiltWithoutReadingTheMetadataFileAgain) {
    JobRig rig;
    const std::string meta = rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    const std::string scanned = JobRig::read(rig.inIntake(meta));
    const std::string rewritten = vb::Replace(scanned, "MARIO ROSSI", "LUIGI BIANCHI");
    TestFolder::write(rig.inIntake(meta), rewritten);
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    const std::string job = rig.builder->summary().jobName;
    const fs::path folder = rig.wDrive / "qmz_ftp" / "VornSeRVer" / "PE" / job;
    const std::vector<std::string> rows =
        vb::Split(JobRig::read(folder / "008" / (job + "_PE_VornSeRVer.CSV")), "\r\n");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1], peRow(1, rig.pdfOf(meta), job, "008", 3, 1));
    EXPECT_EQ(vb::Split(JobRig::read(folder / "VR_20251216_OXEL_S9991.GU"), "\r\n")[1],
              "987654321091|R|MILANO|MARIO ROSSI|||||||20121|VIA ROMA 1|||");
    EXPECT_EQ(JobRig::read(rig.intakeDir / "_backup" / "PE" / job / meta), rewritten);
}

// A document the scan took over carries the record as the scan read it (before its take-over)
// and the code the take-over gave in its row: the job builds it from the record the take-over
// wrote, cut to 28 fields and extended with the CLSID and the code.
TEST(JobBuilder, ADocumentTakenOverByTheScanIsBuiltFromTheRecordItsTakeOverWrote) {
    JobRig rig;
    const std::string meta = rig.addDocument(JobRig::Doc());
    std::vector<std::string> asRead = JobRig::record(1, JobRig::Doc());
    asRead.resize(28);
    asRead.insert(asRead.end(), {"OLD28", "OLD29", "OLD30"});
    rig.svc().waiting().document(0).recordLine = vb::Join(asRead, ";");
    rig.catalogue->updateLIST();
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    const std::string job = rig.builder->summary().jobName;
    const fs::path folder = rig.wDrive / "qmz_ftp" / "VornSeRVer" / "PE" / job;
    const std::vector<std::string> rows =
        vb::Split(JobRig::read(folder / "008" / (job + "_PE_VornSeRVer.CSV")), "\r\n");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1], peRow(1, rig.pdfOf(meta), job, "008", 3, 1));
}

TEST(JobBuilder, AJobNamesTheEmptySettingsItsProductsNeed) {
    JobRig rig;
    // No [ModuloEtichette] etiJOmittSAP in the INI: a JOLB job names it, a PE job names nothing.
    rig.builder->extractCSV("JK", true, JobRig::kMainRoot, "", "");
    EXPECT_EQ(rig.logContaining("impostazione vuota"),
              (std::vector<std::string>{
                  "ATTENZIONE ******************** extractCSV: impostazione vuota: "
                  "[ModuloEtichette] etiJOmittSAP (contratto delle etichette JOLB e delle "
                  "cartoline A/R)"}));
    rig.tables().no_lstLOG.clear();
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    EXPECT_TRUE(rig.logContaining("impostazione vuota").empty());
}

// The jobs refused before any document is handled: each leaves the documents as they were.
struct Refusal {
    const char* name;
    std::function<void(JobRig&)> arrange;
    std::string root;
    const char* result;
    const char* logPart;
    const char* mailSubject; // "" none
};

class JobBuilderRefusal : public ::testing::TestWithParam<int> {};

TEST_P(JobBuilderRefusal, DocumentsStayWaiting) {
    const std::vector<Refusal> cases = {
        {"counter",
         [](JobRig& r) {
             r.host.test = false;
             r.host.guAnswers = {"****", "12"};
         },
         JobRig::kMainRoot, jobs::kResultGuFailed, "numero GU non disponibile",
         "[JOB MAKER] ERRORE NUMERO GU"},
        {"root", [](JobRig&) {}, "W:\\nessuna\\cartella\\VornSeRVer",
         "(rootFOLDER) impossibile creare il percorso di destinazione!", "", ""},
        {"logo", [](JobRig& r) { r.products.logo = "X:\\loghi\\OX.jpg"; }, JobRig::kMainRoot,
         jobs::kResultLogoMissing, "manca il logo [X:\\loghi\\OX.jpg]", "ERRORE LOGO AZIENDA"},
        {"hot folder", [](JobRig& r) { r.settings.general.jobPATH = "J:\\spento\\"; },
         JobRig::kMainRoot, jobs::kResultNoHotFolder, "cartella di produzione non raggiungibile",
         ""},
    };
    const Refusal& c = cases.at(static_cast<size_t>(GetParam()));
    JobRig rig;
    const std::string m = rig.addDocument(JobRig::Doc().withCover());
    rig.catalogue->updateLIST();
    c.arrange(rig);
    EXPECT_EQ(rig.builder->extractCSV("PE", true, c.root, "", ""), c.result) << c.name;
    EXPECT_TRUE(fs::exists(rig.inIntake(m))) << c.name;
    EXPECT_TRUE(fs::exists(rig.inIntake(rig.pdfOf(m)))) << c.name;
    EXPECT_TRUE(fs::exists(rig.inIntake(JobRig::clsid(1) + ".001"))) << c.name;
    EXPECT_FALSE(fs::exists(rig.inIntake(JobRig::clsid(1) + ".002"))) << c.name;
    EXPECT_FALSE(fs::exists(rig.wDrive / "qmz_ftp" / "VornSeRVer" /
                            "VornServerZIRA_DaStampare_CsvGenerale.csv"))
        << c.name;
    if (*c.logPart) {
        EXPECT_EQ(rig.logContaining(c.logPart).size(), 1u) << c.name;
    }
    if (*c.mailSubject) {
        ASSERT_EQ(rig.host.mails.size(), 1u) << c.name;
        EXPECT_EQ(rig.host.mails[0].first, c.mailSubject);
    }
    // Automatic mode given back as found.
    EXPECT_EQ(rig.host.calls.back(), "setAUTO(0)") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, JobBuilderRefusal, ::testing::Range(0, 4));

TEST(JobBuilder, OutputRootFailureShowsItsBox) {
    JobRig rig;
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    rig.builder->extractCSV("PE", true, "W:\\nessuna\\cartella\\VornSeRVer", "", "");
    EXPECT_NE(rig.fx.transcript().find(
                  "extractCSV | 1) Il percorso di destinazione non esiste e non riesco a crearlo!"),
              std::string::npos);
}

TEST(JobBuilder, OutsideTestModeTheJobIsRegisteredWithTheOrdersAndTheInserter) {
    JobRig rig;
    rig.host.test = false;
    rig.addDocument(JobRig::Doc());
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    // The month's order is made before the documents, the print registered after the hand-off
    // and the inserter file, with the job's page total.
    std::vector<std::string> links;
    for (const std::string& c : rig.products.calls)
        if (c.rfind("json", 0) == 0 || c.rfind("init", 0) == 0 || c.rfind("I40", 0) == 0 ||
            c.rfind("i40", 0) == 0 || c.rfind("send", 0) == 0)
            links.push_back(c);
    EXPECT_EQ(rig.builder->summary().numCOMMESSA, "00004711");
    EXPECT_EQ(links, (std::vector<std::string>{"initCartolineAR", "initJSON", "jsonGETDATALIST",
                                               "jsonFINDCUSTOMER OXEL", "jsonCOMMESSA OXEL",
                                               "I40nomeJAF 00004711", "send PE P-ESTERA 00004711",
                                               "i40ExpQUAD", "jsonSTAMPA 00004711 6"}));
    EXPECT_EQ(rig.tables().lstI40.tag(), "JAF_00004711");
    ASSERT_EQ(rig.products.covers.size(), 2u);
    EXPECT_EQ(rig.products.covers[1].inserterJob, "JAF_00004711");
    EXPECT_EQ(rig.products.covers[1].sheet, 3);
    // The inserter file takes the job's inserter job: its name and each document's figure, as
    // the covers carry them and the window's list shows them.
    ASSERT_EQ(rig.products.inserterJobs.size(), 1u);
    const backoffice::InserterJob& inserter = rig.products.inserterJobs[0];
    EXPECT_EQ(inserter.name, "JAF_00004711");
    ASSERT_EQ(inserter.sheets.size(), 2u);
    EXPECT_EQ(inserter.sheets[1], rig.products.covers[1].sheet);
    ASSERT_EQ(rig.tables().lstI40.count(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(rig.tables().lstI40.row(i).text(), std::to_string(inserter.sheets[i]));
    EXPECT_EQ(rig.builder->summary().gu008, "S0047");
    EXPECT_EQ(rig.builder->summary().gu009, "S0048");
    EXPECT_TRUE(fs::exists(rig.wDrive / "qmz_ftp" / "VornSeRVer" / "PE" /
                           rig.builder->summary().jobName / "VR_20251216_OXEL_S0047.GU"));
}

// The busy cursor, on from the order on, goes off however the job ends: built, refused by the
// GU counter, or cut short by a product that throws.
TEST(JobBuilder, TheBusyCursorGoesOffWhateverEndsTheJob) {
    enum class End { Built, Refused, Thrown };
    for (const End end : {End::Built, End::Refused, End::Thrown}) {
        JobRig rig;
        rig.host.test = false;
        rig.addDocument(JobRig::Doc());
        rig.catalogue->updateLIST();
        bool wasBusy = false;
        if (end == End::Refused)
            rig.host.guAnswers = {"****", "12"};
        rig.products.onCall = [&](const std::string& call) {
            if (call.rfind("I40nomeJAF", 0) == 0)
                wasBusy = rig.fx.dialogs().busy();
            if (end == End::Thrown && call.rfind("pdfSTAMPA_FP", 0) == 0)
                throw std::runtime_error("product failed");
        };
        if (end == End::Thrown) {
            EXPECT_THROW(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
                         std::runtime_error);
        } else {
            EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
                      end == End::Built ? jobs::kResultDone : jobs::kResultGuFailed);
        }
        EXPECT_TRUE(wasBusy) << static_cast<int>(end);
        EXPECT_FALSE(rig.fx.dialogs().busy()) << static_cast<int>(end);
    }
}

TEST(JobBuilder, ACustomerUnknownToTheOrdersInterfaceIsShownAndTheJobGoesOn) {
    JobRig rig({"OK"});
    rig.host.test = false;
    rig.products.customerId = "";
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    EXPECT_NE(
        rig.fx.transcript().find("ATTENZIONE! | Impossibile trovare il cliente:\\n'OXEL' | OK"),
        std::string::npos)
        << rig.fx.transcript();
}

TEST(JobBuilderRules, PageTotals) {
    struct Case {
        int pages;
        bool cover, duplex;
        int total;
        bool pad;
    };
    for (const Case& c : std::vector<Case>{{3, false, true, 4, true},
                                           {3, true, true, 6, true},
                                           {3, true, false, 4, false},
                                           {4, true, true, 6, false},
                                           {5, true, true, 8, true},
                                           {0, true, false, 1, false}}) {
        bool pad = false;
        EXPECT_EQ(pageTotal(c.pages, c.cover, c.duplex, &pad), c.total) << c.pages;
        EXPECT_EQ(pad, c.pad) << c.pages;
    }
    EXPECT_EQ(jobs::inserterAfter(6), 3);
    EXPECT_EQ(jobs::inserterAfter(5), 2); // 2.5 to even
    EXPECT_EQ(jobs::inserterAfter(7), 4); // 3.5 to even
}

TEST(JobBuilderRules, BatchApprovalAndPostcards) {
    shell::PrintSettings p;
    p.omoC4 = "C4C4C4C4C";
    p.omoC6 = "C6C6C6C6C";
    p.omoSM8 = "SM8SM8SM8";
    p.omoSM9 = "SM9SM9SM9";
    p.omoXV8 = "XV8XV8XV8";
    EXPECT_EQ(jobs::batchApproval("008", "AR", "JO", "JOLB00001", p).omoLOTTO, "JOLB00001");
    EXPECT_EQ(jobs::batchApproval("009", "AR", "JO", "JOLB00001", p).omoLOTTO, "JOLB00001");
    EXPECT_EQ(jobs::batchApproval("008", "RS", "", "X", p).omoLOTTO, "C4C4C4C4C");
    EXPECT_EQ(jobs::batchApproval("009", "RS", "", "X", p).omoLOTTO, "C6C6C6C6C");
    EXPECT_EQ(jobs::batchApproval("008", "SM", "", "X", p).omoLOTTO, "SM8SM8SM8");
    EXPECT_EQ(jobs::batchApproval("009", "SM", "", "X", p).omoLOTTO, "SM9SM9SM9");
    EXPECT_EQ(jobs::batchApproval("008", "PC", "KE", "X", p).omoLOTTO, "SM8SM8SM8");
    const jobs::BatchApproval xv = jobs::batchApproval("008", "XM", "XV", "X", p);
    EXPECT_EQ(xv.omoLOTTO, "XV8XV8XV8");
    EXPECT_EQ(xv.renamedCustomer, "XALVUDO");
    EXPECT_EQ(jobs::batchApproval("008", "V1", "MP", "VMP000001", p).renamedCustomer,
              "VELDRA MERSO PLUS");

    EXPECT_TRUE(jobs::marketPostcards("AR", "AR"));
    EXPECT_TRUE(jobs::marketPostcards("JO", "AR"));
    EXPECT_FALSE(jobs::marketPostcards("Z1", "AR")); // partner jobs print none
    EXPECT_FALSE(jobs::smartPostcards("Z1", "AR"));
    EXPECT_TRUE(jobs::smartPostcards("PC", "KA"));
    EXPECT_FALSE(jobs::smartPostcards("PC", "PC")); // KEZO PRO
    EXPECT_TRUE(jobs::takesBoxLabels("NA", "RS", "RS"));
    EXPECT_FALSE(jobs::takesBoxLabels("", "PE", "PE"));

    jobs::CardAccounts a;
    a.contracts = {{"NORV", "12345678"}};
    a.codes = {{"NORV", "AB123"}};
    p.etiSMTmittSAP = "87654321";
    const auto c = jobs::cardConstantsFor("AR", "", "AR", a, p);
    ASSERT_TRUE(c);
    std::vector<std::string> r(30);
    r[9] = "20121";
    r[21] = "10121";
    EXPECT_EQ(jobs::cardDataMatrix(*c, r, 7, "C4C4C4123", "987654321091"),
              "1C12345678AB12320121    10121    ZZZZZBC0000070004C4123OOOO 987654321091");
    EXPECT_FALSE(jobs::cardConstantsFor("PE", "", "PE", a, p));
    p.etiVMmittSAP = "55555555";
    EXPECT_EQ(jobs::cardConstantsFor("V2", "V2", "V2", a, p)->contract, "55555555");
    EXPECT_EQ(jobs::cardConstantsFor("SR", "", "SR", a, p)->contract, "87654321");
}

} // namespace
} // namespace vorn::test

namespace vorn::test {

namespace {
size_t callsStarting(const JobRig& rig, const std::string& prefix) {
    return static_cast<size_t>(
        std::count_if(rig.products.calls.begin(), rig.products.calls.end(),
                      [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}
size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
size_t mailsOf(const JobRig& rig, const std::string& subject) {
    return static_cast<size_t>(std::count_if(rig.host.mails.begin(), rig.host.mails.end(),
                                             [&](const auto& m) { return m.first == subject; }));
}
bool journalLeft(const JobRig& rig) {
    const fs::path folder = rig.fx.dir / "____lavori";
    return fs::exists(folder) && !fs::is_empty(folder);
}
// The rig's journal file, and lines appended to it as a stop would have left them.
fs::path journalFile(const JobRig& rig) {
    for (const auto& e : fs::directory_iterator(rig.fx.dir / "____lavori"))
        if (e.path().extension() == ".lavoro")
            return e.path();
    return {};
}
void appendToJournal(const JobRig& rig, const std::string& lines) {
    const fs::path file = journalFile(rig);
    TestFolder::write(file, TestFolder::read(file) + lines);
}
// A job of one document whose closing outputs could not be written: built, its journal left.
void leaveJobWithoutOutputs(JobRig& rig) {
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    rig.products.outputs = false;
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              jobs::kResultOutputsFailed);
    rig.products.outputs = true;
}
} // namespace

// A closing output that cannot be written keeps the job from its hand-off and from the
// success text; once it can be written, the job is finished from its journal.
TEST(JobBuilder, AJobWhoseOutputsFailIsFinishedOnceTheyCanBeWritten) {
    JobRig rig;
    rig.addDocument(JobRig::Doc());
    rig.addDocument(JobRig::Doc().withCover());
    rig.catalogue->updateLIST();
    rig.products.outputs = false;
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              jobs::kResultOutputsFailed);
    EXPECT_EQ(callsStarting(rig, "send "), 0u);
    EXPECT_TRUE(journalLeft(rig));
    EXPECT_EQ(rig.builder->summary().built, 2u);

    rig.products.outputs = true;
    rig.products.calls.clear();
    EXPECT_EQ(rig.builder->resumeJobs(), 1u);
    EXPECT_EQ(callsStarting(rig, "send "), 1u);
    EXPECT_EQ(callsStarting(rig, "pdfASSEMBLA "), 1u);
    EXPECT_FALSE(journalLeft(rig));
    EXPECT_EQ(rig.logContaining(" completato e inviato (2 documenti)").size(), 1u);
    EXPECT_EQ(mailsOf(rig, "[JOB MAKER] LAVORO INTERROTTO COMPLETATO"), 1u);
    // Nothing is left to finish.
    EXPECT_EQ(rig.builder->resumeJobs(), 0u);
}

// A failed hand-off is tried again at every resume until it succeeds; its box and mail come
// once, and the closing outputs are not made again.
TEST(JobBuilder, AFailedHandOffIsRetriedWithOneBoxAndOneMail) {
    JobRig rig;
    rig.host.test = false;
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    rig.products.sends = false;
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""), jobs::kResultNotSent);
    EXPECT_EQ(rig.builder->resumeJobs(), 1u);
    EXPECT_EQ(callsStarting(rig, "send "), 2u);
    EXPECT_EQ(callsStarting(rig, "pdfASSEMBLA "), 1u);
    EXPECT_EQ(mailsOf(rig, "[JOB MAKER] COMMESSA NON INVIATA"), 1u);
    EXPECT_EQ(countOf(rig.fx.transcript(), "Invio commessa | La commessa "), 1u);
    // The inserter file and the print registration wait for the hand-off.
    EXPECT_EQ(callsStarting(rig, "i40ExpQUAD"), 0u);
    EXPECT_TRUE(journalLeft(rig));

    rig.products.sends = true;
    EXPECT_EQ(rig.builder->resumeJobs(), 1u);
    EXPECT_EQ(callsStarting(rig, "send "), 3u);
    EXPECT_EQ(callsStarting(rig, "i40ExpQUAD"), 1u);
    EXPECT_FALSE(journalLeft(rig));
}

namespace {
// The journal of the rig's job, made unwritable and mended: a folder in the file's place takes
// no line.
struct JournalBreak {
    const JobRig& rig;
    fs::path file;
    void breakIt() {
        for (const auto& e : fs::directory_iterator(rig.fx.dir / "____lavori"))
            if (e.path().extension() == ".lavoro")
                file = e.path();
        fs::rename(file, fs::path(file.string() + ".aside"));
        fs::create_directory(file);
    }
    void mend() {
        fs::remove(file);
        fs::rename(fs::path(file.string() + ".aside"), file);
    }
};
} // namespace

// A journal line that cannot be written stops the job where it stands: no later closing step,
// one box and one log line; once it can be written the job is finished, each step after the
// hand-off once (a registration begun and not confirmed is not sent again: the operator hears
// of it; an inserter file whose "whole" line could not be written never took its name, and is
// written when the job is finished).
TEST(JobBuilder, AJournalLineThatCannotBeWrittenStopsTheJobUntilItCan) {
    struct Case {
        const char* breakAt; // the call at which the journal stops taking lines
        size_t sendsBefore, insertersBefore;
        bool checkMail; // the registration was begun: its mail instead of a second one
    };
    for (const Case c : {Case{"pdfSTAMPA_FP", 0, 0, false}, Case{"xlsASSEMBLA", 0, 0, false},
                         Case{"send ", 0, 0, false}, Case{"i40ExpQUAD", 1, 0, false},
                         Case{"jsonSTAMPA", 1, 1, true}}) {
        SCOPED_TRACE(c.breakAt);
        JobRig rig;
        rig.host.test = false;
        rig.host.guAnswers = {"47", "48", "49", "50"};
        rig.addDocument(JobRig::Doc());
        rig.addDocument(JobRig::Doc().withCover());
        rig.catalogue->updateLIST();
        JournalBreak broken{rig, {}};
        rig.products.onCall = [&](const std::string& call) {
            if (call.rfind(c.breakAt, 0) == 0 && broken.file.empty())
                broken.breakIt();
        };
        EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
                  jobs::kResultJournal);
        EXPECT_EQ(rig.products.handedOff, c.sendsBefore);
        EXPECT_EQ(rig.products.inserterFiles, c.insertersBefore);
        EXPECT_EQ(countOf(rig.fx.transcript(), "Impossibile scrivere il giornale del lavoro."), 1u);
        EXPECT_EQ(rig.logContaining("giornale del lavoro non scritto").size(), 1u);
        if (std::string_view(c.breakAt) == "xlsASSEMBLA") {
            EXPECT_EQ(callsStarting(rig, "pdfASSEMBLA "), 1u); // no step after the outputs
        }
        // Still unwritable: the next run stops again, quietly.
        rig.builder->beginRun();
        rig.builder->resumeJobs();
        EXPECT_EQ(rig.products.handedOff, c.sendsBefore);

        broken.mend();
        rig.builder->beginRun();
        rig.builder->resumeJobs();
        if (rig.builder->summary().built < 2) {
            rig.catalogue->updateLIST();
            EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
                      jobs::kResultDone);
        }
        EXPECT_EQ(rig.products.handedOff, 1u);
        EXPECT_EQ(rig.products.inserterFiles, 1u);
        EXPECT_EQ(callsStarting(rig, "i40FinishQUAD"), 0u);
        EXPECT_EQ(callsStarting(rig, "jsonSTAMPA"), 1u);
        EXPECT_EQ(mailsOf(rig, "[JOB MAKER] REGISTRAZIONE STAMPA DA VERIFICARE"),
                  c.checkMail ? 1u : 0u);
        // Every drop, a first run's and a resume's alike, takes the job's inserter job whole.
        ASSERT_FALSE(rig.products.inserterJobs.empty());
        const backoffice::InserterJob& first = rig.products.inserterJobs[0];
        EXPECT_EQ(first.sheets.size(), 2u);
        for (const backoffice::InserterJob& drop : rig.products.inserterJobs) {
            EXPECT_EQ(drop.name, first.name);
            EXPECT_EQ(drop.sheets, first.sheets);
        }
        EXPECT_FALSE(journalLeft(rig));
        EXPECT_EQ(rig.builder->resumeJobs(), 0u);
    }
}

// An inserter file whose "whole" line is written is never written again: the resume lets it take
// its name (the inserter may have taken it already), then registers the print.
TEST(JobBuilder, AnInserterFileWholeInTheShareIsNotWrittenAgain) {
    JobRig rig;
    rig.host.test = false;
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    JournalBreak broken{rig, {}};
    rig.products.onInserterFile = [&] { broken.breakIt(); };
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""), jobs::kResultJournal);
    EXPECT_EQ(callsStarting(rig, "jsonSTAMPA"), 0u);
    broken.mend();
    rig.products.onInserterFile = nullptr;
    EXPECT_EQ(rig.builder->resumeJobs(), 1u);
    // The share's copy is not made again; the production logs' copy, whose line is missing, is.
    EXPECT_EQ(callsStarting(rig, "i40ExpQUAD"), 2u);
    EXPECT_EQ(callsStarting(rig, "i40ExpQUAD log only"), 1u);
    EXPECT_EQ(callsStarting(rig, "i40FinishQUAD jaf\\job.jaf"), 1u);
    EXPECT_EQ(rig.products.inserterFiles, 1u);
    EXPECT_EQ(callsStarting(rig, "jsonSTAMPA"), 1u);
    EXPECT_FALSE(journalLeft(rig));
}

// A copy whose "whole" line is written and whose scratch copy is gone was renamed, and print
// production may have taken it already: the resume counts it handed off and copies nothing.
TEST(JobBuilder, ACopyRenamedBeforeItsLineIsAHandOff) {
    JobRig rig;
    rig.host.test = false;
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    JournalBreak broken{rig, {}};
    rig.products.onSent = [&] { broken.breakIt(); };
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""), jobs::kResultJournal);
    EXPECT_EQ(callsStarting(rig, "i40ExpQUAD"), 0u);
    broken.mend();
    rig.products.onSent = nullptr;
    EXPECT_EQ(rig.builder->resumeJobs(), 1u);
    EXPECT_EQ(callsStarting(rig, "send "), 1u);
    EXPECT_EQ(callsStarting(rig, "i40ExpQUAD"), 1u);
    EXPECT_EQ(callsStarting(rig, "jsonSTAMPA"), 1u);
    EXPECT_FALSE(journalLeft(rig));
}

// A backup job folder that takes no file: the job stops, the document built stays the job's
// (not built again by another job, though its PDF and metadata are still in the intake folder),
// and the job is neither closed nor handed off until its moves are done.
TEST(JobBuilder, AJobIsClosedOnlyOnceItsDocumentsAreInTheBackupFolder) {
    JobRig rig;
    const std::string cover = rig.addDocument(JobRig::Doc().withCover());
    const std::string plain = rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    fs::path backup;
    rig.products.onCall = [&](const std::string& call) {
        if (call.rfind("pdfSTAMPA_FP", 0) != 0 || !backup.empty())
            return;
        for (const auto& code : fs::directory_iterator(rig.intakeDir / "_backup"))
            for (const auto& job : fs::directory_iterator(code.path()))
                backup = job.path();
        fs::remove_all(backup);
        TestFolder::write(backup, "in the way");
    };
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              jobs::kResultBackupFailed);
    EXPECT_EQ(rig.products.handedOff, 0u);
    EXPECT_EQ(callsStarting(rig, "pdfASSEMBLA "), 0u);
    EXPECT_TRUE(fs::exists(rig.inIntake(cover)));
    EXPECT_EQ(countOf(rig.fx.transcript(), "Impossibile spostare i documenti"), 1u);

    // Not mended: the resume does not close it; the next job builds the other document only.
    rig.builder->beginRun();
    EXPECT_EQ(rig.builder->resumeJobs(), 1u);
    rig.catalogue->updateLIST();
    const size_t printed = callsStarting(rig, "pdfSTAMPA_FP");
    rig.fx.clock().advanceMilliseconds(60000);
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""), jobs::kResultDone);
    EXPECT_EQ(callsStarting(rig, "pdfSTAMPA_FP"), printed + 1);
    EXPECT_EQ(rig.builder->summary().built, 1u);
    EXPECT_EQ(rig.products.handedOff, 1u);
    EXPECT_FALSE(fs::exists(rig.inIntake(plain)));
    EXPECT_EQ(countOf(rig.fx.transcript(), "Impossibile spostare i documenti"), 2u);

    fs::remove(backup);
    fs::create_directory(backup);
    rig.builder->beginRun();
    EXPECT_EQ(rig.builder->resumeJobs(), 1u);
    EXPECT_EQ(rig.products.handedOff, 2u);
    EXPECT_FALSE(journalLeft(rig));
    for (const std::string& name : {cover, rig.pdfOf(cover)}) {
        EXPECT_FALSE(fs::exists(rig.inIntake(name)));
        EXPECT_TRUE(fs::exists(backup / name));
    }
}

// A document taken back after its production-database row was written keeps no row.
TEST(JobBuilder, ADocumentTakenBackLeavesNoRow) {
    JobRig rig;
    const fs::path db = rig.withDatabase();
    rig.addDocument(JobRig::Doc());
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    JournalBreak broken{rig, {}};
    size_t printed = 0;
    rig.products.onCall = [&](const std::string& call) {
        if (call.rfind("pdfSTAMPA_FP", 0) == 0 && ++printed == 2)
            broken.breakIt();
    };
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""), jobs::kResultJournal);
    EXPECT_EQ(vorn::test::sqlite3(db, "SELECT clsid FROM Posta"), JobRig::clsid(1) + "\n");
    broken.mend();
    EXPECT_EQ(rig.builder->resumeJobs(), 1u);
    EXPECT_EQ(rig.products.handedOff, 1u);
    EXPECT_EQ(vorn::test::sqlite3(db, "SELECT clsid FROM Posta"), JobRig::clsid(1) + "\n");
}

// A journal that cannot be removed (a folder that takes lines but lets nothing go) is marked
// done in place: said once, and no later start-up finishes the job again. The resume's log line
// and mail come once.
TEST(JobBuilder, AJournalThatCannotBeRemovedIsMarkedDoneAndNotTakenUpAgain) {
    JobRig rig;
    leaveJobWithoutOutputs(rig);
    const fs::path folder = rig.fx.dir / "____lavori";
    const fs::path journal = fs::directory_iterator(folder)->path();
    if (std::system(("chattr +a '" + journal.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no append-only files here";
    EXPECT_EQ(rig.builder->resumeJobs(), 1u);
    EXPECT_EQ(rig.builder->resumeJobs(), 0u);
    const std::string text = TestFolder::read(journal);
    EXPECT_EQ(std::system(("chattr -a '" + journal.string() + "'").c_str()), 0);
    EXPECT_TRUE(text.ends_with("L\nE\n")) << text;
    EXPECT_EQ(rig.logContaining(" non rimosso (").size(), 1u);
    EXPECT_EQ(rig.logContaining(" completato e inviato (1 documenti)").size(), 1u);
    EXPECT_EQ(mailsOf(rig, "[JOB MAKER] LAVORO INTERROTTO COMPLETATO"), 1u);
    // Later start-ups take nothing up, and remove the journal once they can.
    EXPECT_EQ(rig.builder->resumeJobs(), 0u);
    EXPECT_FALSE(journalLeft(rig));
    EXPECT_EQ(rig.products.handedOff, 1u);
    EXPECT_EQ(rig.logContaining(" non rimosso (").size(), 1u);
    EXPECT_EQ(mailsOf(rig, "[JOB MAKER] LAVORO INTERROTTO COMPLETATO"), 1u);
}

// The resume's log line and mail are a journalled step: begun ("N") before they are given and
// confirmed ("L") after. A stop between the two leaves them begun: the next resume settles them
// without giving them again.
TEST(JobBuilder, AResumeNoticeBegunIsNeverGivenAgain) {
    struct Case {
        const char* left; // the notice's lines a stop left
        size_t notices;
    };
    for (const Case c : {Case{"", 1}, Case{"N\n", 0}, Case{"N\nL\n", 0}}) {
        SCOPED_TRACE(c.left);
        JobRig rig;
        leaveJobWithoutOutputs(rig);
        appendToJournal(rig, c.left);
        EXPECT_EQ(rig.builder->resumeJobs(), 1u);
        EXPECT_EQ(rig.products.handedOff, 1u);
        EXPECT_EQ(rig.logContaining(" completato e inviato (1 documenti)").size(), c.notices);
        EXPECT_EQ(mailsOf(rig, "[JOB MAKER] LAVORO INTERROTTO COMPLETATO"), c.notices);
        EXPECT_FALSE(journalLeft(rig));
    }
}

// The notice of a registration cut short ("da verificare") is a journalled step too: begun
// ("V") before its line and mail, given ("v") after; begun once, it is never given again.
TEST(JobBuilder, ARegistrationNoticeBegunIsNeverGivenAgain) {
    struct Case {
        const char* left;
        size_t notices;
    };
    for (const Case c : {Case{"", 1}, Case{"V\n", 0}, Case{"V\nv\n", 0}}) {
        SCOPED_TRACE(c.left);
        JobRig rig;
        rig.host.test = false;
        rig.addDocument(JobRig::Doc());
        rig.catalogue->updateLIST();
        JournalBreak broken{rig, {}};
        rig.products.onCall = [&](const std::string& call) {
            if (call.rfind("jsonSTAMPA", 0) == 0 && broken.file.empty())
                broken.breakIt();
        };
        EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
                  jobs::kResultJournal);
        broken.mend();
        rig.products.onCall = nullptr;
        appendToJournal(rig, c.left);
        EXPECT_EQ(rig.builder->resumeJobs(), 1u);
        EXPECT_EQ(callsStarting(rig, "jsonSTAMPA"), 1u);
        EXPECT_EQ(rig.logContaining("da verificare (commessa").size(), c.notices);
        EXPECT_EQ(mailsOf(rig, "[JOB MAKER] REGISTRAZIONE STAMPA DA VERIFICARE"), c.notices);
        EXPECT_FALSE(journalLeft(rig));
    }
}

// The inserter file's copy among the production logs is journalled like the share's ("Q" once
// whole under its scratch name): a stop after either leaves each copy to take its name, and
// only a copy whose line is missing is made again.
TEST(JobBuilder, TheInserterFilesLogCopyIsJournalledLikeTheShares) {
    struct Case {
        bool breakAfterLog; // the journal stops after the log copy (else after the share's)
        size_t logOnly, finishedLog;
    };
    for (const Case c : {Case{false, 1, 0}, Case{true, 0, 1}}) {
        SCOPED_TRACE(c.breakAfterLog);
        JobRig rig;
        rig.host.test = false;
        rig.products.logCopies = true;
        rig.addDocument(JobRig::Doc());
        rig.catalogue->updateLIST();
        JournalBreak broken{rig, {}};
        (c.breakAfterLog ? rig.products.onInserterLog : rig.products.onInserterFile) = [&] {
            broken.breakIt();
        };
        EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
                  jobs::kResultJournal);
        broken.mend();
        rig.products.onInserterLog = rig.products.onInserterFile = nullptr;
        EXPECT_EQ(rig.builder->resumeJobs(), 1u);
        EXPECT_EQ(rig.products.inserterFiles, 1u);
        EXPECT_EQ(rig.products.inserterLogs, 1u);
        EXPECT_EQ(callsStarting(rig, "i40ExpQUAD log only"), c.logOnly);
        EXPECT_EQ(callsStarting(rig, "i40FinishQUAD jaf\\job.jaf"), 1u);
        EXPECT_EQ(callsStarting(rig, "i40FinishQUAD log\\job.jaf"), c.finishedLog);
        EXPECT_EQ(callsStarting(rig, "jsonSTAMPA"), 1u);
        EXPECT_FALSE(journalLeft(rig));
    }
}

// A finished job whose journal takes no line and cannot be removed is said as not removed once
// by each start-up (however many runs find it), never as an interrupted job completed, and
// gets no mail.
TEST(JobBuilder, AJournalNeitherWritableNorRemovableIsSaidOncePerStartUp) {
    JobRig rig;
    leaveJobWithoutOutputs(rig);
    // Every step done (the copy handed off) as a stop right before the notice leaves it.
    appendToJournal(rig, "C\nS\thot\\\\\nK\thot\\\\\nX\n");
    const fs::path journal = journalFile(rig);
    if (std::system(("chattr +i '" + journal.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no immutable files here";
    struct Mutable {
        fs::path f;
        ~Mutable() { (void)std::system(("chattr -i '" + f.string() + "'").c_str()); }
    } restore{journal};
    rig.builder->resumeJobs();
    rig.builder->beginRun();
    rig.builder->resumeJobs();
    EXPECT_EQ(rig.logContaining(" non rimosso (").size(), 1u);
    rig.build(nullptr); // the next start-up
    rig.builder->resumeJobs();
    EXPECT_EQ(rig.logContaining(" non rimosso (").size(), 2u);
    EXPECT_EQ(rig.logContaining("lavoro interrotto").size(), 0u);
    EXPECT_EQ(mailsOf(rig, "[JOB MAKER] LAVORO INTERROTTO COMPLETATO"), 0u);
    EXPECT_EQ(rig.products.handedOff, 0u);
}

// The journal comes before the job's own folders: a journal that cannot be written leaves no
// job folder and no backup job folder behind, and the next job takes the same name.
TEST(JobBuilder, AJobWhoseJournalIsRefusedMakesNoFolder) {
    JobRig rig;
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    TestFolder::write(rig.fx.dir / "____lavori", "not a folder");
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""), jobs::kResultJournal);
    const std::string name = rig.builder->summary().jobName;
    ASSERT_FALSE(name.empty());
    for (const fs::path& root : {rig.wDrive, rig.intakeDir / "_backup"})
        for (auto it = fs::recursive_directory_iterator(root);
             it != fs::recursive_directory_iterator(); ++it)
            EXPECT_NE(it->path().filename().string(), name) << it->path();
    fs::remove(rig.fx.dir / "____lavori");
    EXPECT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""), jobs::kResultDone);
    EXPECT_EQ(rig.builder->summary().jobName, name);
}

// At start-up the leftovers of the server's replacing writes go from the folders it writes, one
// log line each: the intake (only the forms the server's own writes take there) and the program
// folder, never the hot folder, where the server writes no file; a run's resume leaves those
// folders alone.
TEST(JobBuilder, StartUpRemovesTheLeftoversOfReplacingWrites) {
    JobRig rig;
    const fs::path hot = rig.jDrive / "hot", jaf = rig.jDrive / "jaf";
    fs::create_directories(jaf);
    rig.settings.i40.quadient = "J:\\jaf\\";
    const std::vector<fs::path> gone = {jaf / "S1.jaf.part",
                                        rig.intakeDir / "~C1.002.Ab3dE9.part",
                                        rig.intakeDir / "C1.001.Zz9y8X",
                                        rig.intakeDir / "~lettera.pdf.part",
                                        rig.fx.dir / "~VornSERVER_ZIRA.ini.q1W2e3.part",
                                        rig.fx.dir / "VornSERVER_ZIRA.ini.q1W2e3",
                                        rig.fx.dir / "____trk_DB" / "~RISERVATI.dat.DS34Tn.part"};
    // A peer's upload, a customer's own files (not the server's receipts), print production's
    // file in the hot folder (where the server writes folders only), the inserter's own file (the
    // server never wrote its files there in the earlier versions' form) and the server's files.
    const std::vector<fs::path> kept = {
        rig.intakeDir / "lettera.txt.part",   jaf / "S0.jaf.failed",
        rig.intakeDir / "lettera.txt.backup", rig.intakeDir / "fattura.pdf.signed",
        hot / "~2025-12-16_x.part",           rig.intakeDir / "C1.002",
        rig.fx.dir / "VornSERVER_ZIRA.ini"};
    for (const fs::path& f : gone)
        TestFolder::write(f, "cut short");
    for (const fs::path& f : kept)
        if (!fs::exists(f))
            TestFolder::write(f, "whole");
    rig.builder->resumeJobs();
    for (const fs::path& f : gone)
        EXPECT_TRUE(fs::exists(f)) << f;
    rig.builder->resumeJobs(true);
    for (const fs::path& f : gone)
        EXPECT_FALSE(fs::exists(f)) << f;
    for (const fs::path& f : kept)
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_EQ(rig.logContaining("file temporaneo rimosso").size(), gone.size());
    rig.builder->resumeJobs(true);
    EXPECT_EQ(rig.logContaining("file temporaneo rimosso").size(), gone.size());
}

// A job taken up after a stop finishes its own documents' files only: a document's PDF or
// metadata file already gone from the intake folder is never one of another document whose name
// differs only in letter case (which waits there, as the intake keeps it), neither deleted nor
// moved in its place.
TEST(JobBuilder, AResumedJobNeverTakesTheFileOfADocumentNamedAlikeButForLetterCase) {
    for (const bool cover : {false, true}) {
        SCOPED_TRACE(cover ? "cover" : "no cover");
        JobRig rig;
        const std::string meta = JobRig::metaName(1, "JA", "JO");
        const std::string pdf = meta.substr(0, meta.size() - 3) + "pdf";
        const std::string twinMeta = vb::LCase(meta), twinPdf = vb::LCase(pdf);
        ASSERT_NE(twinPdf, pdf);
        // The job's document left the intake folder before the stop; its twin waits there.
        const fs::path backup = rig.wDrive / "qmz_ftp" / "backup";
        fs::create_directories(backup);
        makePdf(backup / pdf, 2);
        TestFolder::write(backup / meta, "the job's record\r\n");
        makePdf(rig.inIntake(twinPdf), 5);
        TestFolder::write(rig.inIntake(twinMeta), "the twin's record\r\n");
        const fs::path twinReceipt = rig.inIntake(vb::LCase(JobRig::clsid(1)) + ".001");
        TestFolder::write(twinReceipt, "the twin's receipt\r\n");
        const std::string twinPdfBytes = JobRig::read(rig.inIntake(twinPdf));
        const std::string backupPdfBytes = JobRig::read(backup / pdf);

        jobs::JournalDocument d;
        d.pdfName = pdf;
        d.metaName = meta;
        d.clsid = JobRig::clsid(1);
        d.cover = cover;
        jobs::DocumentMoves moves(rig.svc(), rig.settings, nullptr);
        moves.releaseSources("W:\\qmz_ftp\\backup", d, nullptr, nullptr);
        EXPECT_TRUE(moves.releaseMetadata("W:\\qmz_ftp\\backup", meta, nullptr, false));

        ASSERT_TRUE(fs::exists(rig.inIntake(twinPdf)));
        EXPECT_EQ(JobRig::read(rig.inIntake(twinPdf)), twinPdfBytes);
        ASSERT_TRUE(fs::exists(rig.inIntake(twinMeta)));
        EXPECT_EQ(JobRig::read(rig.inIntake(twinMeta)), "the twin's record\r\n");
        ASSERT_TRUE(fs::exists(twinReceipt));
        EXPECT_EQ(JobRig::read(twinReceipt), "the twin's receipt\r\n");
        EXPECT_EQ(JobRig::read(backup / pdf), backupPdfBytes);
        EXPECT_EQ(JobRig::read(backup / meta), "the job's record\r\n");
    }
}

// A document taken back after a stop (before its point of no return) goes back to waiting under
// its own name: its PDF comes back from the backup folder even when another document named alike
// but for letter case waits in the intake folder, which stays as it is, with its .002.
TEST(JobBuilder, ADocumentTakenBackComesBackBesideADocumentNamedAlikeButForLetterCase) {
    JobRig rig;
    const std::string meta = JobRig::metaName(1, "JA", "JO");
    const std::string pdf = meta.substr(0, meta.size() - 3) + "pdf";
    const std::string twinPdf = vb::LCase(pdf);
    const fs::path backup = rig.wDrive / "qmz_ftp" / "backup";
    const fs::path job = rig.wDrive / "qmz_ftp" / "job";
    fs::create_directories(backup);
    makePdf(backup / pdf, 2);
    makePdf(job / "008" / ("000001_" + pdf), 2);
    makePdf(rig.inIntake(twinPdf), 5);
    const fs::path twinReceipt = rig.inIntake(vb::LCase(JobRig::clsid(1)) + ".002");
    TestFolder::write(twinReceipt, "the twin's receipt\r\n");
    TestFolder::write(rig.inIntake(JobRig::clsid(1) + ".002"), "the job's receipt\r\n");
    const std::string pdfBytes = JobRig::read(backup / pdf);
    const std::string twinPdfBytes = JobRig::read(rig.inIntake(twinPdf));

    jobs::JobJournal j;
    j.jobFolder = "W:\\qmz_ftp\\job";
    j.backupJob = "W:\\qmz_ftp\\backup";
    jobs::DocumentMoves(rig.svc(), rig.settings, nullptr).rollBack(j);

    ASSERT_TRUE(fs::exists(rig.inIntake(pdf)));
    EXPECT_EQ(JobRig::read(rig.inIntake(pdf)), pdfBytes);
    EXPECT_FALSE(fs::exists(rig.inIntake(JobRig::clsid(1) + ".002")));
    ASSERT_TRUE(fs::exists(rig.inIntake(twinPdf)));
    EXPECT_EQ(JobRig::read(rig.inIntake(twinPdf)), twinPdfBytes);
    ASSERT_TRUE(fs::exists(twinReceipt));
    EXPECT_FALSE(fs::exists(job / "008" / ("000001_" + pdf)));
}

// A document whose PDF or metadata file is gone by the time its job is built is never built from
// another document's file named alike but for letter case: that one waits, untouched.
TEST(JobBuilder, AVanishedFileIsNeverTheOneOfADocumentNamedAlikeButForLetterCase) {
    for (const bool pdf : {true, false}) {
        SCOPED_TRACE(pdf ? "pdf" : "metadata file");
        JobRig rig;
        rig.addDocument(JobRig::Doc());
        const std::string meta = rig.addDocument(JobRig::Doc());
        rig.catalogue->updateLIST();
        const std::string gone = pdf ? rig.pdfOf(meta) : meta;
        const std::string twin = vb::LCase(gone);
        ASSERT_NE(twin, gone);
        fs::rename(rig.inIntake(gone), rig.inIntake(twin));
        const std::string twinBytes = JobRig::read(rig.inIntake(twin));
        ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
                  "dati esportati correttamente");
        EXPECT_EQ(rig.builder->summary().built, 1u);
        EXPECT_EQ(rig.logContaining(pdf ? "extractCSV: manca il file pdf"
                                        : "extractCSV: manca il file txt")
                      .size(),
                  1u);
        ASSERT_TRUE(fs::exists(rig.inIntake(twin)));
        EXPECT_EQ(JobRig::read(rig.inIntake(twin)), twinBytes);
        EXPECT_TRUE(fs::exists(rig.inIntake(pdf ? meta : rig.pdfOf(meta))));
        EXPECT_FALSE(fs::exists(rig.inIntake(JobRig::clsid(2) + ".002")));
    }
}

// A batch that renames its customer renames the job list's customer text in the store, which the
// next job of the list takes, and the list's table shows it.
TEST(JobBuilder, ABatchThatRenamesItsCustomerRenamesTheJobListsText) {
    JobRig rig;
    rig.addDocument(JobRig::Doc().of("XM", "XV"));
    rig.catalogue->updateLIST();
    const shell::DocumentList& xm = rig.svc().waiting().list("lvwXM");
    ASSERT_EQ(xm.customer, std::string("HALVORNE\xA7"
                                       "BANK SpA"));
    ASSERT_EQ(rig.builder->extractCSV("XM", true, JobRig::kMainRoot, "XV", "XV"),
              "dati esportati correttamente");
    EXPECT_EQ(xm.customer, "XALVUDO");
    EXPECT_EQ(rig.tables().lvwXM.tag(), "XALVUDO");
    EXPECT_EQ(rig.tables().lvwXM.toolTip(), xm.approvals);
}

} // namespace vorn::test

namespace vorn::test {

// The covers of a test-mode job name the inserter job the window's list shows: after a start-up
// that took up an unfinished job, the one that job's journal holds.
TEST(JobBuilder, ATestModeJobAfterAResumeNamesTheInserterJobTheResumeShowed) {
    JobRig rig;
    rig.host.test = false;
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    rig.products.sends = false;
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""), jobs::kResultNotSent);

    // The server starts again: the job is taken up and finished.
    rig.products.sends = true;
    rig.build(nullptr);
    ASSERT_EQ(rig.builder->resumeJobs(true), 1u);
    ASSERT_EQ(rig.tables().lstI40.tag(), "JAF_00004711");

    rig.host.test = true;
    rig.addDocument(JobRig::Doc());
    rig.catalogue->updateLIST();
    const size_t before = rig.products.covers.size();
    ASSERT_EQ(rig.builder->extractCSV("PE", true, JobRig::kMainRoot, "", ""),
              "dati esportati correttamente");
    ASSERT_EQ(rig.products.covers.size(), before + 1);
    EXPECT_EQ(rig.products.covers.back().inserterJob, rig.tables().lstI40.tag());
    EXPECT_EQ(rig.products.covers.back().inserterJob, "JAF_00004711");
}

} // namespace vorn::test
