// The job combo of the real program: each entry's count of waiting documents, in the state's
// table and in the Qt combo the operator sees, after start-up's scan and again after a manual
// run has taken one job's documents away (the number of entries stays 23 throughout).
#include "tests/app/job_documents.h"

#include <gtest/gtest.h>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

namespace {

// The combo's labels after its first entry, in the combo's order.
const char* const kLabels[] = {"Fendrasi (PT) P Time",
                               "Fendrasi (RS) R Market",
                               "Fendrasi (AR) R Market a/r",
                               "Fendrasi (PC) P Contest",
                               "Fendrasi (PE) P Estera",
                               "QEMAR (QA) R Market a/r",
                               "QEMAR (QR) R Market",
                               "QEMAR (PS) P Normale",
                               "QEMAR (PE) P Estera",
                               "VELDRA M PLUS (V1) R SMART",
                               "VELDRA M PLUS (V2) R SMART a/r",
                               "VELDRA M (V1) R SMART",
                               "VELDRA M (V2) R SMART a/r",
                               "OXEL (SM) R Smart",
                               "KEZO (KA) R Smart a/r",
                               "KEZO (KB) R Smart",
                               "KEZO L (KC) R Smart a/r",
                               "KEZO L (KD) R Smart",
                               "KEZO (K1) P Anonima",
                               "KEZO (K2) P Semplice",
                               "JOLB (JK) R Market",
                               "JOLB (JA) R Market a/r"};

// The 23 entries for the given counts by label (the count padded to six characters; six
// blanks for none).
std::vector<std::string> entries(const std::map<std::string, int>& counts) {
    std::vector<std::string> out = {"Vedi tutti gli invii"};
    for (const char* label : kLabels) {
        auto it = counts.find(label);
        std::string count = it == counts.end() ? "" : std::to_string(it->second);
        count.resize(6, ' ');
        out.push_back(count + label);
    }
    return out;
}

std::vector<std::string> rowsOf(const std::string& dump, const std::string& block) {
    std::vector<std::string> b = dumpBlock(dump, block);
    if (!b.empty())
        b.erase(b.begin());
    return b;
}

} // namespace

TEST(JobComboEndToEnd, EveryEntryCountsItsWaitingDocumentsInTheStateAndOnScreen) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder dir;
    jobProgramFolder(dir, {});
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    const std::vector<WaitingDocument> docs = {
        {1, "JA", "JO", 1, 0, 0, 0, "CLIENTE 1", "", "VIA ROMA 1", ""},
        {2, "JA", "JO", 2, 0, 0, 0, "CLIENTE 2", "", "VIA ROMA 2", ""},
        {3, "JK", "JO", 1, 0, 0, 0, "CLIENTE 3", "", "VIA ROMA 3", ""},
        {4, "PE", "NF", 3, 0, 0, 0, "CLIENTE 4", "", "VIA ROMA 4", ""}};
    for (const WaitingDocument& d : docs)
        d.write(intake);
    const fs::path before = dir / "before.txt", after = dir / "after.txt";
    // Job 9 built for today in test mode: its one document leaves the intake folder.
    const std::string actions = "menu sTEST\njob 9\ndump " + before.string() +
                                "\nbutton cmdEXP\ndump " + after.string() + "\n";
    Program program(dir / "vornserver",
                    operatorRun(dir, actions, "text:dmo\n", "2025-12-16 07:02:00"));
    ASSERT_TRUE(program.started());
    const fs::path transcript = dir / "transcript.txt";
    ASSERT_TRUE(waitFor(program, after, "panel1=", 180s))
        << TestFolder::read(transcript) << TestFolder::read(dir / "stdout.txt");
    EXPECT_EQ(program.stop(20s), 0);

    const std::string first = TestFolder::read(before), second = TestFolder::read(after);
    const auto waiting = entries(
        {{"JOLB (JA) R Market a/r", 2}, {"JOLB (JK) R Market", 1}, {"Fendrasi (PE) P Estera", 1}});
    EXPECT_EQ(rowsOf(first, "cmbJOBS"), waiting) << first;
    EXPECT_EQ(rowsOf(first, "widget cmbJOBS"), waiting) << first;
    // The entry picked last is the one the combo shows.
    EXPECT_NE(first.find("\ncmbJOBS selected=5 text=1     Fendrasi (PE) P Estera\n"),
              std::string::npos)
        << first;

    // Built: the PE entry has no document left; the other counts stand.
    ASSERT_NE(second.find("[lvwFILE] rows=3\n"), std::string::npos) << second;
    const auto left = entries({{"JOLB (JA) R Market a/r", 2}, {"JOLB (JK) R Market", 1}});
    EXPECT_EQ(rowsOf(second, "cmbJOBS"), left) << second;
    EXPECT_EQ(rowsOf(second, "widget cmbJOBS"), left) << second;
    // Start-up named the empty contract setting of the JOLB products once; the PE job, which
    // does not need it, did not name it again.
    const std::string log = TestFolder::read(dir / "2025-12-16_VornServer_ZIRA.log");
    EXPECT_EQ(countOf(log, "impostazione vuota: [ModuloEtichette] etiJOmittSAP"), 1u) << log;
    const auto shown = dumpBlock(second, "widget cmbJOBS");
    ASSERT_FALSE(shown.empty()) << second;
    EXPECT_EQ(shown[0], "[widget cmbJOBS] rows=23");
}
