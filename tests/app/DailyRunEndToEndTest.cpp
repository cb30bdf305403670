// The daily run of the real program in test mode, driven as an operator would (test mode's
// access code, "Estrai tutti i lavori" answered OK, a state dump) under libfaketime, over
// waiting documents of every product family: insurer (PT, RS, AR, PC), SMART, foreign mail,
// PRO, JOLB MARKET and MARKET A/R, a partner, QEMAR, KEZO, XALVUDO and the energy group. The
// receipts, acceptance files and CSV files are compared byte for byte with the files in
// golden/daily_run (written by hand from the file layouts), the backup folders and the intake
// folder are listed, the START/END lines of the log follow the run's fixed order, and every
// print set handed to the hot folder passes qpdf --check with page counts that add up.
//
// The fake clock stands at 07:02:00. The two JOLB jobs share one backup folder: the second
// waits for the next minute, which the test brings once the first has ended, so the second
// job's name and every later one is that of 07:03.
#include "tests/app/job_documents.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

namespace {

const WaitingDocument kDocuments[] = {
    {1, "PT", "NA", 3, 0, 0, 0, "CLIENTE 1", "", "VIA ROMA 1", ""},
    {2, "RS", "NA", 3, 0, 1, 1, "CLIENTE 2", "", "VIA GIUSEPPE GARIBALDI 123  SCALA B",
     "INTERNO 4"},
    {3, "AR", "NA", 3, 0, 0, 1, "CLIENTE 3", "PRESSO STUDIO BIANCHI", "VIA ROMA 3", ""},
    {4, "SM", "OX", 3, 1, 0, 0, "CLIENTE 4", "", "VIA ROMA 4", ""},
    {5, "SM", "OX", 20, 0, 0, 0, "CLIENTE 5", "", "VIA ROMA 5", ""},
    {6, "PE", "OX", 3, 0, 1, 0, "CLIENTE 6", "", "VIA ROMA 6", ""},
    {7, "PC", "NA", 2, 0, 0, 0, "CLIENTE 7", "", "VIA ROMA 7", ""},
    {8, "PR", "AV", 1, 0, 0, 0, "CLIENTE 8", "", "VIA ROMA 8", ""},
    {9, "JK", "JO", 3, 0, 0, 1, "CLIENTE 9", "", "VIA ROMA 9", ""},
    {10, "JA", "JO", 3, 0, 0, 1, "CLIENTE 10", "", "VIA ROMA 10", ""},
    {11, "ZX", "Z1", 3, 0, 0, 0, "CLIENTE 11", "", "VIA ROMA 11", ""},
    {12, "QA", "QS", 3, 0, 1, 1, "MARIO ROSSI PRESSO STUDIO LEGALE", "BIANCHI E ASSOCIATI SRL",
     "VIA ROMA 12", ""},
    {13, "KA", "KE", 3, 0, 0, 0, "CLIENTE 13", "", "VIA ROMA 13", ""},
    {14, "XM", "XV", 3, 0, 0, 0, "CLIENTE 14", "", "VIA ROMA 14", ""},
    {15, "V1", "MP", 3, 0, 0, 1, "CLIENTE 15", "", "VIA ROMA 15", ""},
    {16, "SM", "OX", 2, 0, 0, 0, "CLIENTE 16", "", "VIA ROMA 16", ""},
};

// The backup job folder of each document (below qmz_ftp\_backup\).
const std::map<int, std::string> kBackup = {
    {1, "PT/20251216_0702_00000000_NORV"},  {2, "RS/20251216_0702_00000000_NORV"},
    {3, "AR/20251216_0702_00000000_NORV"},  {4, "SM/20251216_0702_00000000_OXEL"},
    {5, "SM/20251216_0702_00000000_OXEL"},  {6, "PE/20251216_0702_00000000_OXEL"},
    {7, "PC/20251216_0702_00000000_NORV"},  {8, "AV/20251216_0702_00000000_AVEN"},
    {9, "JO/20251216_0702_00000000_JOLB"},  {10, "JO/20251216_0703_00000000_JOLB"},
    {11, "Z1/20251216_0703_00000000_ZXOD"}, {12, "QS/20251216_0703_00000000_QEMAR"},
    {13, "PC/20251216_0703_00000000_KEZO"}, {14, "XM/20251216_0703_00000000_XAVU"},
    {15, "V1/20251216_0703_00000000_VELM"}, {16, "SM/20251216_0702_00000000_OXEL"},
};

// Files below `root`, as paths relative to it with "/".
std::set<std::string> filesBelow(const fs::path& root) {
    std::set<std::string> out;
    if (!fs::exists(root))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out.insert(fs::relative(e.path(), root).generic_string());
    return out;
}

int pagesOf(const fs::path& pdf) {
    int status = -1;
    const std::string out = shell("qpdf --show-npages '" + pdf.string() + "'", &status);
    return status == 0 ? std::atoi(out.c_str()) : -1;
}

} // namespace

TEST(DailyRunEndToEnd, EveryFamilyBuildsTheFilesOfTheLayoutsInTheFixedOrder) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    ASSERT_EQ(shell("qpdf --version").find("qpdf version"), 0u) << "qpdf is missing";
    TestFolder dir;
    jobProgramFolder(dir, {"NA", "JO", "QS", "MP"});
    const fs::path shares = dir / "shares";
    const fs::path intake = shares / "intake" / "qmz_ftp";
    for (const WaitingDocument& d : kDocuments)
        d.write(intake);
    const fs::path dump = dir / "dump.txt";
    const fs::path clock = dir / "faketime.txt";
    Program program(dir / "vornserver",
                    operatorRun(dir, "menu sTEST\nmenu f_JOBS\ndump " + dump.string() + "\n",
                                "text:dmo\nOK\n", "2025-12-16 07:02:00"));
    ASSERT_TRUE(program.started());
    const fs::path transcript = dir / "transcript.txt";
    const fs::path log = dir / "2025-12-16_VornServer_ZIRA.log";
    // The run of four families takes about a minute on a loaded machine and four under the
    // sanitizers on one; a passing run waits only for what it needs.
    ASSERT_TRUE(waitFor(program, log, "             : JO dati esportati correttamente", 480s))
        << TestFolder::read(log) << TestFolder::read(transcript);
    freezeClock(clock, "2025-12-16 07:03:00");
    ASSERT_TRUE(waitFor(program, dump, "panel1=", 240s))
        << TestFolder::read(log) << TestFolder::read(transcript);
    EXPECT_EQ(program.stop(60s), 0);

    // The operator's view: the question answered, the run ended, nothing left waiting.
    const std::string t = TestFolder::read(transcript);
    EXPECT_NE(t.find("ATTENZIONE! | Vuoi creare ora le code di lavoro? | OKCancel | OK"),
              std::string::npos)
        << t;
    EXPECT_EQ(actionLines(t), (std::vector<std::string>{
                                  "action | menu sTEST |  | done", "action | menu f_JOBS |  | done",
                                  "action | dump " + dump.string() + " |  | done"}));
    const std::string state = TestFolder::read(dump);
    EXPECT_NE(state.find("[lvwFILE] rows=0\n"), std::string::npos) << state;
    EXPECT_NE(state.find("\npanel1=jobMakeALL - END\n"), std::string::npos) << state;
    // The entries of the job runs: "Estrai tutti i lavori", the notification, "Crea Job".
    for (const char* entry : {"f_JOBS", "s_NOTIFICA", "tBAR13"})
        EXPECT_NE(state.find(std::string("\nentry ") + entry + " enabled=1 "), std::string::npos)
            << entry;

    // The START/END lines in the run's fixed order, with the log and end codes of each job.
    std::vector<std::string> runLines;
    for (const std::string& text : dailyLogLines(log)) {
        if (text.rfind("jobMakeALL", 0) == 0 || text.rfind("    leggiNewMAIL", 0) == 0 ||
            text.rfind("    updateLIST", 0) == 0 || text.rfind("    lvwFILE", 0) == 0 ||
            text.rfind("    extractCSV: ", 0) == 0 || text.rfind("             : ", 0) == 0)
            runLines.push_back(text);
    }
    std::vector<std::string> expected = {
        "jobMakeALL: START **************", "    leggiNewMAIL: START **************",
        "    updateLIST: START **************", "    lvwFILE: Count [16]"};
    for (const auto& [start, end] :
         std::vector<std::pair<const char*, const char*>>{{"PT", "PT"},
                                                          {"RS", "RS"},
                                                          {"AR", "AR"},
                                                          {"SM", "SM"},
                                                          {"PE", "PE"},
                                                          {"PC", "PC"},
                                                          {"AV", "AV"},
                                                          {"JO", "JO"},
                                                          {"JA", "JO"},
                                                          {"Z1", "Z1"},
                                                          {"QA", "QE"},
                                                          {"KE", "KE"},
                                                          {"XV", "XM"},
                                                          {"MP", "MP"}}) {
        expected.push_back(std::string("    extractCSV: ") + start + " START **************");
        expected.push_back(std::string("             : ") + end + " dati esportati correttamente");
    }
    expected.push_back("jobMakeALL: END   **************");
    EXPECT_EQ(runLines, expected) << TestFolder::read(log);

    // Receipts, acceptance files and CSV files, byte for byte; and no other of their kind.
    const fs::path golden = fs::path(VORN_SOURCE_DIR) / "tests/app/golden/daily_run";
    std::set<std::string> expectedOutputs;
    for (const std::string& rel : filesBelow(golden)) {
        expectedOutputs.insert(rel);
        EXPECT_EQ(TestFolder::read(shares / rel), TestFolder::read(golden / rel)) << rel;
    }
    std::set<std::string> outputs;
    for (const std::string& rel : filesBelow(shares / "vorn")) {
        const std::string ext = fs::path(rel).extension().string();
        if (ext == ".GU" || ext == ".CSV" || ext == ".csv")
            outputs.insert("vorn/" + rel);
    }
    // The intake folder keeps the .001 and .002 of the documents without a cover sheet only.
    std::set<std::string> receipts;
    for (const auto& e : fs::directory_iterator(intake))
        if (e.is_regular_file())
            receipts.insert(e.path().filename().string());
    std::set<std::string> expectedReceipts;
    for (const WaitingDocument& d : kDocuments)
        if (!d.cover) {
            expectedReceipts.insert(d.clsid() + ".001");
            expectedReceipts.insert(d.clsid() + ".002");
            outputs.insert("intake/qmz_ftp/" + d.clsid() + ".002");
            EXPECT_EQ(TestFolder::read(intake / (d.clsid() + ".001")), d.receipt001());
        }
    EXPECT_EQ(outputs, expectedOutputs);
    EXPECT_EQ(receipts, expectedReceipts);

    // The backup job folders: every metadata file as it was, the PDF of a cover-sheet document
    // (padded to an even count when duplex).
    std::set<std::string> backup, expectedBackup;
    for (const std::string& rel : filesBelow(intake / "_backup"))
        backup.insert(rel);
    for (const WaitingDocument& d : kDocuments) {
        const std::string folder = kBackup.at(d.n) + "/";
        expectedBackup.insert(folder + d.stem() + ".txt");
        EXPECT_EQ(TestFolder::read(intake / "_backup" / (folder + d.stem() + ".txt")),
                  d.metadata());
        if (d.cover) {
            expectedBackup.insert(folder + d.stem() + ".pdf");
            EXPECT_EQ(pagesOf(intake / "_backup" / (folder + d.stem() + ".pdf")),
                      d.duplex && d.pages % 2 ? d.pages + 1 : d.pages)
                << d.stem();
        }
    }
    EXPECT_EQ(backup, expectedBackup);

    // The hot folder: one print set per job; every PDF passes qpdf --check; in each batch the
    // print files hold the pages of the CSV rows, and the batch's volumes hold them all again.
    const fs::path hot = shares / "job" / "Produzione_DaStampare";
    size_t sets = 0, batchesWithDocuments = 0;
    for (const auto& set : fs::directory_iterator(hot)) {
        ++sets;
        for (const std::string& rel : filesBelow(set.path()))
            if (rel.ends_with(".pdf")) {
                int status = -1;
                const std::string out =
                    shell("qpdf --check '" + (set.path() / rel).string() + "'", &status);
                EXPECT_EQ(status, 0) << rel << "\n" << out;
            }
        for (const char* batch : {"008", "009"}) {
            const fs::path folder = set.path() / batch;
            ASSERT_TRUE(fs::is_directory(folder)) << folder;
            int csvPages = 0, printPages = 0, volumePages = 0;
            size_t rows = 0, printFiles = 0;
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                if (name.ends_with("_VornSeRVer.CSV")) {
                    const auto lines = splitOn(TestFolder::read(e.path()), "\r\n");
                    for (size_t i = 1; i < lines.size(); ++i)
                        if (!lines[i].empty()) {
                            ++rows;
                            csvPages += std::atoi(splitOn(lines[i], ";").at(5).c_str());
                        }
                } else if (name.ends_with(".pdf")) {
                    ++printFiles;
                    printPages += pagesOf(e.path());
                }
            }
            for (const auto& e : fs::directory_iterator(set.path()))
                if (e.path().filename().string().find(std::string("_doc_") + batch + "_") !=
                    std::string::npos)
                    volumePages += pagesOf(e.path());
            // A batch without documents keeps its empty folder.
            if (rows == 0) {
                EXPECT_TRUE(fs::is_empty(folder)) << folder;
            }
            EXPECT_EQ(printFiles, rows) << folder;
            EXPECT_EQ(printPages, csvPages) << folder;
            EXPECT_EQ(volumePages, csvPages) << folder;
            batchesWithDocuments += rows > 0;
        }
    }
    EXPECT_EQ(sets, 14u);
    EXPECT_EQ(batchesWithDocuments, 15u); // SMART has a 009 batch too
}
