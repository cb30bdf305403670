// The job builder's parameter and folder tables, the runs' table, the extended names and the
// code-list lookup: one case per table row, with the rows that look like mistakes kept.
#include "CatalogueRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace vorn;
using namespace vorn::jobs;

namespace {

// One call of jobParameters and everything it must return: the first three fields are the
// arguments in call order, the others the expected result. A table row can answer several calls,
// so cases may share a row number. Row 10, for example, has four cases for the client QS (QA, QR,
// PS, PE) that agree in company and firm but differ in texts and list.
struct ParamCase {
    const char* t;
    const char* c;
    const char* f;
    // Number of the table row that must answer, counted from 1. It pins down which rule matched,
    // which the texts alone would not always show.
    int row;
    // Not always the client or the tariff: PR/AV gives the client code AV, K2/KE gives the tariff
    // K2, and SM without a client gives SM.
    const char* jobCode;
    // The tariff after the lookup, which may differ from the one passed in: JK becomes RS, JA
    // becomes AR, and ZX becomes AR for the partner clients. PR, QA and PE stay as they are.
    const char* newT;
    // Company, firm and order customer are three separate values, so none can be derived from
    // another. The TB row has TEBU, OXEL and TEBULO.
    const char* company;
    const char* firm;
    // Suffix and letter vary independently: both are empty for AV, S3 goes with RK for JO, the
    // suffix is empty with R for SM, and row 22 pairs S3 with a plain R.
    const char* suffix;
    const char* letter;
    const char* orderCustomer;
    // Often "[M] " plus the print note, but not by rule: PR/TB adds the code TB here, and the KEZO
    // PRO rows write "RaccomandatePRO" without the space that the print note has. That is why both
    // texts are spelled out in every case.
    const char* workText;
    const char* printNote;
    // Ends in an open parenthesis in every case, and the comparison covers it to the last
    // character.
    const char* panelTitle;
    const char* panelDescription;
    // The list cannot be told from the row or the tariff alone. PC gives lvwKB or lvwKC within row
    // 17, and V1 gives lvwV1 for client MP but lvwM1 for client MV.
    const char* titleList;
};

// clang-format off
const ParamCase kParamCases[] = {
    {"PR", "AV", "", 1, "AV", "PR", "AVEN", "AVENDRO", "", "", "GRUPPO AVENDRO", "[M] Raccomandate PRO AV", "Raccomandate PRO", "VornSERVER ZIRA - AVENDRO (", "RACCOMANDATA PRO DA VornSENDER", "lvwAV"},
    {"PR", "TB", "", 2, "TB", "PR", "TEBU", "OXEL", "", "", "TEBULO", "[M] Raccomandate PRO TB", "Raccomandate PRO", "VornSERVER ZIRA - TEBULO (", "RACCOMANDATA PRO DA VornSENDER", "lvwTB"},
    {"JK", "JO", "", 3, "JO", "RS", "JOLB", "JOLB", "S3", "RK", "JOLB", "[M] JOLB Raccomandate MARKET", "JOLB Raccomandate MARKET", "VornSERVER ZIRA - JOLB (", "RACCOMANDATA MARKET JOLB DA VornSENDER", "lvwJO"},
    {"JA", "JO", "", 4, "JO", "AR", "JOLB", "JOLB", "S3", "RK", "JOLB", "[M] JOLB Raccomandate MARKET A/R", "JOLB Raccomandate MARKET A/R", "VornSERVER ZIRA - JOLB (", "RACCOMANDATA MARKET A/R JOLB DA VornSENDER", "lvwJA"},
    {"ZX", "Z1", "", 5, "Z1", "AR", "ZXOD", "XOD", "S3", "RK", "XOD BRISCANO", "[M] VORN ZIRVAN XOD BRISCANO Raccomandate MARKET A/R", "VORN ZIRVAN XOD BRISCANO Raccomandate MARKET A/R", "VornSERVER ZIRA - XOD (", "RACCOMANDATA MARKET A/R XOD BRISCANO DA VornSENDER", "lvwZ1"},
    {"ZX", "Z2", "", 6, "Z2", "AR", "ZPRV", "PRV", "S3", "RK", "PIRAVENTO ENERGIE", "[M] VORN ZIRVAN PIRAVENTO ENERGIE Raccomandate MARKET A/R", "VORN ZIRVAN PIRAVENTO ENERGIE Raccomandate MARKET A/R", "VornSERVER ZIRA - PRV (", "RACCOMANDATA MARKET A/R PIRAVENTO ENERGIE DA VornSENDER", "lvwZ2"},
    {"ZX", "Z3", "", 7, "Z3", "AR", "ZFIZ", "FIZU", "S3", "RK", "FILOVA ZUMBERO", "[M] VORN ZIRVAN FILOVA ZUMBERO Raccomandate MARKET A/R", "VORN ZIRVAN FILOVA ZUMBERO Raccomandate MARKET A/R", "VornSERVER ZIRA - FIZU (", "RACCOMANDATA MARKET A/R FILOVA ZUMBERO DA VornSENDER", "lvwZ3"},
    {"ZX", "Z4", "", 8, "Z4", "AR", "ZOSM", "OSMI", "S3", "RK", "OSVA MIRVEDA SRL", "[M] VORN ZIRVAN OSVA MIRVEDA SRL Raccomandate MARKET A/R", "VORN ZIRVAN OSVA MIRVEDA SRL Raccomandate MARKET A/R", "VornSERVER ZIRA - OSMI (", "RACCOMANDATA MARKET A/R OSVA MIRVEDA SRL DA VornSENDER", "lvwZ4"},
    {"ZX", "Z5", "", 9, "Z5", "AR", "ZDUV", "DUVRA", "S3", "RK", "DUVRA - DULMEN VRATIS", "[M] VORN ZIRVAN DUVRA - DULMEN VRATIS Raccomandate MARKET A/R", "VORN ZIRVAN DUVRA - DULMEN VRATIS Raccomandate MARKET A/R", "VornSERVER ZIRA - DUVRA (", "RACCOMANDATA MARKET A/R DUVRA - DULMEN VRATIS DA VornSENDER", "lvwZ5"},
    {"QA", "QS", "", 10, "QS", "QA", "QEMAR", "QEMAR Gas & Luce S.p.A.", "S3", "RK", "QEMAR Gas & Luce S.p.A.", "[M] Raccomandate MARKET QA", "Raccomandate MARKET QA", "VornSERVER ZIRA - QA (", "RACCOMANDATA MARKET A/R DA VornSENDER", "lvwQA"},
    {"QR", "QS", "", 10, "QS", "QR", "QEMAR", "QEMAR Gas & Luce S.p.A.", "S3", "RK", "QEMAR Gas & Luce S.p.A.", "[M] Raccomandate MARKET QR", "Raccomandate MARKET QR", "VornSERVER ZIRA - QR (", "RACCOMANDATA MARKET DA VornSENDER", "lvwQR"},
    {"PS", "QS", "", 10, "QS", "PS", "QEMAR", "QEMAR Gas & Luce S.p.A.", "S3", "RK", "QEMAR Gas & Luce S.p.A.", "[M] Posta Normale PS", "Posta Normale", "VornSERVER ZIRA - PS (", "POSTA NORMALE DA VornSENDER", "lvwPS"},
    {"PE", "QS", "", 10, "QS", "PE", "QEMAR", "QEMAR Gas & Luce S.p.A.", "S3", "RK", "QEMAR Gas & Luce S.p.A.", "[M] Posta Estera PE", "Posta Estera", "VornSERVER ZIRA - PE (", "POSTA ESTERA DA VornSENDER", "lvwPE"},
    {"ZX", "Z7", "", 11, "Z7", "AR", "ZPEV", "PEV", "S3", "RK", "PEV ENERGIA SRL", "[M] VORN ZIRVAN PEV ENERGIA SRL Raccomandate MARKET A/R", "VORN ZIRVAN PEV ENERGIA SRL Raccomandate MARKET A/R", "VornSERVER ZIRA - PEV (", "RACCOMANDATA MARKET A/R PEV ENERGIA SRL DA VornSENDER", "lvwZ7"},
    {"ZX", "Z8", "", 12, "Z8", "AR", "ZFUZ", "FUZ", "S3", "RK", "ARVEDO TRENZIA SRL", "[M] VORN ZIRVAN ARVEDO TRENZIA SRL Raccomandate MARKET A/R", "VORN ZIRVAN ARVEDO TRENZIA SRL Raccomandate MARKET A/R", "VornSERVER ZIRA - FUZ (", "RACCOMANDATA MARKET A/R ARVEDO TRENZIA SRL DA VornSENDER", "lvwZ8"},
    {"ZX", "Z9", "", 13, "Z9", "AR", "ZBEL", "BELSIRA", "S3", "RK", "BELSIRA S.R.L.", "[M] VORN ZIRVAN BELSIRA Raccomandate MARKET A/R", "VORN ZIRVAN BELSIRA Raccomandate MARKET A/R", "VornSERVER ZIRA - BELSIRA (", "RACCOMANDATA MARKET A/R BELSIRA DA VornSENDER", "lvwZ9"},
    {"ZX", "ZA", "", 14, "ZA", "AR", "ZCOR", "CORMALE", "S3", "RK", "CORMALE", "[M] VORN ZIRVAN CORMALE Raccomandate MARKET A/R", "VORN ZIRVAN CORMALE Raccomandate MARKET A/R", "VornSERVER ZIRA - CORMALE (", "RACCOMANDATA MARKET A/R CORMALE DA VornSENDER", "lvwZA"},
    {"ZX", "ZB", "", 15, "ZB", "AR", "ZFAL", "FALDIVENTO", "S3", "RK", "FALDIVENTO ENERGIA", "[M] VORN ZIRVAN FALDIVENTO Raccomandate MARKET A/R", "VORN ZIRVAN FALDIVENTO Raccomandate MARKET A/R", "VornSERVER ZIRA - FALDIVENTO (", "RACCOMANDATA MARKET A/R FALDIVENTO DA VornSENDER", "lvwZB"},
    {"SM", "", "", 16, "SM", "SM", "OXEL", "OXEL", "", "R", "OXEL", "[M] Raccomandate SMART SM", "Raccomandate SMART", "VornSERVER ZIRA - SM (", "RACCOMANDATA SMART DA VornSENDER", "lvwSM"},
    {"K2", "KE", "K2", 17, "K2", "K2", "KEZO", "KEZO", "", "R", "KEZO", "[M] KEZO Posta Semplice", "KEZO Posta Semplice", "VornSERVER ZIRA - KEZO (", "Posta Semplice KEZO DA VornSENDER", "lvwK2"},
    {"K1", "KE", "K1", 17, "K1", "K1", "KEZO", "KEZO", "", "R", "KEZO", "[M] KEZO Posta Anonima", "KEZO Posta Anonima", "VornSERVER ZIRA - KEZO (", "Posta Anonima KEZO DA VornSENDER", "lvwK1"},
    {"PC", "KE", "KB", 17, "PC", "PC", "KEZO", "KEZO", "", "R", "KEZO", "[M] KEZO RaccomandatePRO", "KEZO Raccomandate PRO", "VornSERVER ZIRA - KEZO (", "RACCOMANDATA PRO KEZO DA VornSENDER", "lvwKB"},
    {"PC", "KL", "KC", 17, "PC", "PC", "KEZO", "KEZO", "", "R", "KEZO", "[M] KEZO RaccomandatePRO", "KEZO Raccomandate PRO", "VornSERVER ZIRA - KEZO (", "RACCOMANDATA PRO KEZO DA VornSENDER", "lvwKC"},
    {"KA", "KE", "KA", 17, "KA", "KA", "KEZO", "KEZO", "", "R", "KEZO", "[M] KEZO RaccomandateSMART", "KEZO Raccomandate SMART", "VornSERVER ZIRA - KEZO (", "RACCOMANDATA SMART KEZO DA VornSENDER", "lvwKA"},
    {"KD", "KE", "KD", 17, "KD", "KD", "KEZO", "KEZO", "", "R", "KEZO", "[M] KEZO RaccomandateSMART", "KEZO Raccomandate SMART", "VornSERVER ZIRA - KEZO (", "RACCOMANDATA SMART KEZO DA VornSENDER", "lvwKD"},
    {"PE", "", "", 18, "PE", "PE", "OXEL", "OXEL", "", "R", "OXEL", "[M] Posta Estera", "Posta Estera", "VornSERVER ZIRA - PE (", "POSTA ESTERA DA VornSENDER", "lvwPE"},
    {"PL", "", "", 19, "PL", "PL", "OXEL", "OXEL", "", "R", "OXEL", "[M] Posta LIGHT", "Posta LIGHT", "VornSERVER ZIRA - PL (", "POSTA LIGHT DA VornSENDER", "lvwPL"},
    {"PC", "EQ", "", 20, "EQ", "PC", "EQEN", "OXEL", "", "", "EQ ENERGIA", "[M] Raccomandate PRO TB", "Raccomandate PRO", "VornSERVER ZIRA - EQ ENERGIA (", "RACCOMANDATA PRO DA VornSENDER", "lvwEQ"},
    {"PC", "NA", "", 21, "PC", "PC", "NORV", "NORVESTA", "S3", "RK", "NORVESTA", "[M] Posta Contest PC", "Posta Contest", "VornSERVER ZIRA - PC (", "POSTA CONTEST DA VornSENDER", "lvwPC"},
    {"PT", "", "", 21, "PT", "PT", "NORV", "NORVESTA", "S3", "RK", "NORVESTA", "[M] Posta Time PT", "Posta Time", "VornSERVER ZIRA - PT (", "POSTA TIME DA VornSENDER", "lvwPT"},
    {"RS", "", "", 21, "RS", "RS", "NORV", "NORVESTA", "S3", "RK", "NORVESTA", "[M] Raccomandate MARKET RS", "Raccomandate MARKET RS", "VornSERVER ZIRA - RS (", "RACCOMANDATA MARKET DA VornSENDER", "lvwRS"},
    {"AR", "", "", 21, "AR", "AR", "NORV", "NORVESTA", "S3", "RK", "NORVESTA", "[M] Raccomandate MARKET AR", "Raccomandate MARKET AR", "VornSERVER ZIRA - AR (", "RACCOMANDATA MARKET A/R DA VornSENDER", "lvwAR"},
    {"XM", "XV", "", 22, "XM", "XM", "XAVU", "XALVUDO", "S3", "R", "XALVUDO", "[M] Raccomandate SMART RS", "Raccomandate SMART RS", "VornSERVER ZIRA - XM (", "RACCOMANDATA SMART DA VornSENDER", "lvwXM"},
    {"SR", "XV", "", 22, "SR", "SR", "XAVU", "XALVUDO", "S3", "R", "XALVUDO", "[M] Raccomandate MARKET AR", "Raccomandate MARKET AR", "VornSERVER ZIRA - SR (", "RACCOMANDATA SMART A/R DA VornSENDER", "lvwSR"},
    {"V1", "MP", "V1", 23, "V1", "V1", "VELM", "VELDRA MERSO PLUS SRL", "", "R", "VELDRA MERSO PLUS SRL", "[M] Raccomandate SMART", "Raccomandate SMART", "VornSERVER ZIRA - VELDRA MERSO V1 (", "RACCOMANDATA SMART DA VornSENDER", "lvwV1"},
    {"V2", "MP", "V2", 23, "V2", "V2", "VELM", "VELDRA MERSO PLUS SRL", "", "R", "VELDRA MERSO PLUS SRL", "[M] Raccomandate SMART A/R", "Raccomandate SMART A/R", "VornSERVER ZIRA - VELDRA MERSO V2 (", "RACCOMANDATA SMART A/R DA VornSENDER", "lvwV2"},
    {"V1", "MV", "V1", 24, "V1", "V1", "VELM", "VELDRA MERSO SERVICES SPA", "", "R", "VELDRA MERSO SERVICES SPA", "[M] Raccomandate SMART", "Raccomandate SMART", "VornSERVER ZIRA - VELDRA MERSO M1 (", "RACCOMANDATA SMART DA VornSENDER", "lvwM1"},
    {"V2", "MV", "V2", 24, "V2", "V2", "VELM", "VELDRA MERSO SERVICES SPA", "", "R", "VELDRA MERSO SERVICES SPA", "[M] Raccomandate SMART A/R", "Raccomandate SMART A/R", "VornSERVER ZIRA - VELDRA MERSO M2 (", "RACCOMANDATA SMART A/R DA VornSENDER", "lvwM2"},
};
// clang-format on

} // namespace

// Runs every case through jobParameters, compares all the returned fields, then probes the order
// and the limits of the matching with calls that are not in the case list. The set of row numbers
// turns the case list into a coverage check as well.
TEST(CatalogueTables, ParameterRows) {
    std::set<int> rows;
    for (const ParamCase& c : kParamCases) {
        // Names the case in each failure message inside the loop body, since all cases share the
        // same assertion lines. The first operand is made a std::string so that + joins text; two
        // plain C strings cannot be added.
        SCOPED_TRACE(std::string(c.t) + "/" + c.c + "/" + c.f);
        const std::optional<JobParameters> p = jobParameters(c.t, c.c, c.f);
        // ASSERT rather than EXPECT: a call without a match returns an empty optional, and the
        // lines below dereference it.
        ASSERT_TRUE(p);
        // Stores the row that was returned, not the one expected, so the count after the loop
        // speaks of the table itself.
        rows.insert(p->row);
        EXPECT_EQ(p->row, c.row);
        EXPECT_EQ(p->jobCode, c.jobCode);
        EXPECT_EQ(p->tariff, c.newT);
        EXPECT_EQ(p->company, c.company);
        EXPECT_EQ(p->firm, c.firm);
        EXPECT_EQ(p->suffix, c.suffix);
        EXPECT_EQ(p->letter, c.letter);
        EXPECT_EQ(p->orderCustomer, c.orderCustomer);
        EXPECT_EQ(p->workText, c.workText);
        EXPECT_EQ(p->printNote, c.printNote);
        EXPECT_EQ(p->panelTitle, c.panelTitle);
        EXPECT_EQ(p->panelDescription, c.panelDescription);
        EXPECT_EQ(p->titleList, c.titleList);
    }
    // The 38 cases must hit 24 different rows, and the table must have exactly 24. Together with
    // the row check in the loop this means that no row is left without a case. A row added to the
    // table needs a case above and a new number in both lines.
    EXPECT_EQ(rows.size(), 24u);
    EXPECT_EQ(parameterRows().size(), 24u);

    // The rows are tried in order: the client AV wins over its tariff, QS over PE.
    EXPECT_EQ(jobParameters("SM", "AV", "")->row, 1);
    // PE without a client belongs to row 18, as the case list shows; with client QS the earlier
    // row 10 answers first. Moving a general tariff row above the client rows would change this
    // result.
    EXPECT_EQ(jobParameters("PE", "QS", "")->row, 10);
    // The KEZO tariffs hold for any client; PC only for KE and KL.
    EXPECT_EQ(jobParameters("KB", "XX", "")->row, 17);
    // Row 17 comes first but turns PC down for client NA, so the search goes on to row 21. PC with
    // client EQ stops at row 20 on the way.
    EXPECT_EQ(jobParameters("PC", "NA", "")->row, 21);
    // A partner client needs the tariff ZX.
    EXPECT_EQ(jobParameters("AR", "Z1", "")->row, 21);
    // Codes compare exactly.
    EXPECT_FALSE(jobParameters("rs", "", ""));
    // A matching tariff and reference are not enough for V1: the client has to be MP (row 23) or
    // MV (row 24).
    EXPECT_FALSE(jobParameters("V1", "XX", "V1"));
    // The partner codes run from Z5 to Z7 without a Z6, and ZX has no fallback row for an unlisted
    // client.
    EXPECT_FALSE(jobParameters("ZX", "Z6", ""));
    // QS with a tariff the texts do not name keeps its parameters and has no texts.
    const std::optional<JobParameters> qs = jobParameters("ZX", "QS", "");
    // A filled optional therefore does not promise filled texts. Callers have to expect an empty
    // work text beside a valid company.
    ASSERT_TRUE(qs);
    EXPECT_EQ(qs->company, "QEMAR");
    EXPECT_EQ(qs->workText, "");
}

// Checks jobFolder, which takes the job code and the tariff as jobParameters returns them, plus
// client and reference. JK/JO, for instance, comes out of the parameter table as job JO with
// tariff RS, and that pair is the first case here. As in the parameter test, the numbers of the
// matched tests are collected to show that the whole table is covered.
TEST(CatalogueTables, FolderTests) {
    struct F {
        const char* j;
        const char* t;
        const char* c;
        const char* f;
        // Number of the folder test that matched, counted from 1. It tells apart tests with equal
        // results: PE as job code matches test 10 and QS with tariff PE matches test 18, yet both
        // give folder PE and list lvwPE.
        int test;
        // The folder need not equal the tariff: JO with RS goes to JK, PS for client NA goes to
        // PC, PS for client QS goes to PE, and QA goes to AR.
        const char* folder;
        const char* list;
        // True only for the cases of tests 7 and 9, that is SM and the KEZO codes KA, KC, K2 and
        // K1. XM, SR, V1 and V2 expect false although their job texts say SMART.
        bool smart;
    };
    // The XX case shows that test 11 does not depend on a known job code: tariff PS and client QS
    // are enough. The four V1 and V2 cases share job code, tariff and reference in pairs and
    // differ only in the client, which moves the folder from V1 to M1 and from V2 to M2.
    const F cases[] = {
        {"JO", "RS", "JO", "", 1, "JK", "lvwJO", false},
        {"JO", "AR", "JO", "", 2, "JA", "lvwJA", false},
        {"PC", "PC", "NA", "", 3, "PC", "lvwPC", false},
        {"PS", "PS", "NA", "", 3, "PC", "lvwPC", false},
        {"PT", "PT", "", "", 4, "PT", "lvwPT", false},
        {"RS", "RS", "", "", 5, "RS", "lvwRS", false},
        {"AR", "AR", "", "", 6, "AR", "lvwAR", false},
        {"SM", "SM", "", "", 7, "SM", "lvwSM", true},
        {"PC", "PC", "KE", "KA", 8, "PC", "lvwKA", false},
        {"PC", "PC", "KL", "KD", 8, "PC", "lvwKD", false},
        {"KA", "KA", "KE", "KA", 9, "KA", "lvwKA", true},
        {"KC", "KC", "KE", "KC", 9, "KC", "lvwKC", true},
        {"K2", "K2", "KE", "K2", 9, "K2", "lvwK2", true},
        {"K1", "K1", "KE", "K1", 9, "K1", "lvwK1", true},
        {"PE", "PE", "", "", 10, "PE", "lvwPE", false},
        {"XX", "PS", "QS", "", 11, "PE", "lvwPS", false},
        {"PL", "PL", "", "", 12, "PL", "lvwPL", false},
        {"AV", "PR", "AV", "", 13, "AV", "lvwAV", false},
        {"TB", "PR", "TB", "", 14, "TB", "lvwTB", false},
        {"Z1", "AR", "Z1", "", 15, "AR", "lvwZ1", false},
        {"Z5", "AR", "Z5", "", 15, "AR", "lvwZ5", false},
        {"QS", "QA", "QS", "", 16, "AR", "lvwQA", false},
        {"QS", "QR", "QS", "", 17, "RS", "lvwQR", false},
        {"QS", "PE", "QS", "", 18, "PE", "lvwPE", false},
        {"Z7", "AR", "Z7", "", 19, "AR", "lvwZ7", false},
        {"ZB", "AR", "ZB", "", 19, "AR", "lvwZB", false},
        {"XM", "XM", "XV", "", 20, "XV", "lvwXM", false},
        {"SR", "SR", "XV", "", 21, "XV", "lvwSR", false},
        {"V1", "V1", "MP", "V1", 22, "V1", "lvwV1", false},
        {"V2", "V2", "MP", "V2", 23, "V2", "lvwV2", false},
        {"V1", "V1", "MV", "V1", 24, "M1", "lvwM1", false},
        {"V2", "V2", "MV", "V2", 25, "M2", "lvwM2", false},
    };
    std::set<int> tests;
    for (const F& c : cases) {
        SCOPED_TRACE(std::string(c.j) + "/" + c.t + "/" + c.c + "/" + c.f);
        const std::optional<JobFolder> f = jobFolder(c.j, c.t, c.c, c.f);
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(f);
        tests.insert(f->test);
        EXPECT_EQ(f->test, c.test);
        EXPECT_EQ(f->tariffFolder, c.folder);
        EXPECT_EQ(f->list, c.list);
        EXPECT_EQ(f->smart, c.smart);
    }
    // 32 cases, 25 different tests, 25 table entries: every folder test is reached at least once.
    // A new test needs a case and both numbers raised.
    EXPECT_EQ(tests.size(), 25u);
    EXPECT_EQ(folderTests().size(), 25u);
    // The EQ job, and a VELDRA MERSO call without its reference, have no folder.
    EXPECT_FALSE(jobFolder("EQ", "PC", "EQ", ""));
    EXPECT_FALSE(jobFolder("V1", "V1", "MP", ""));
    // A KEZO PRO call without its reference is not test 8.
    EXPECT_FALSE(jobFolder("PC", "PC", "KE", ""));
}

// Compares the daily run table entry by entry, so the position of a job counts as much as its
// values. It then checks how the KEZO jobs depend on the number of documents, which jobs are left
// out of the daily run, where the manual run differs from it, and how the output roots turn into
// paths.
TEST(CatalogueTables, TheDailyRunInItsOrder) {
    // Expected values of one daily run. The label code is kept apart from the tariff because they
    // differ: job 15 has label Z1 and tariff ZX, job 44 has M1 and V1, and jobs 9, 11 and 12 have
    // no label code at all.
    struct Run {
        // Fixed number of the job, unrelated to its place in the run: job 32 comes sixth, and job
        // 38 runs after job 41.
        int job;
        const char* list;
        const char* label;
        const char* tariff;
        OutputRoot root;
        const char* client;
        const char* ref;
        // Start and end codes are separate data and may differ within one run: job 14 logs JA and
        // then JO, job 30 KL and KC, job 43 VM and MP. Neither can be computed from the client or
        // the tariff.
        const char* logStart;
        const char* logEnd;
        const char* panel;
    };
    using R = OutputRoot;
    // For the KEZO jobs 28 to 31 with 100 documents; with 99 they run as PC.
    const Run runs[] = {
        {5, "lvwPT", "PT", "PT", R::Insurer, "", "", "PT", "PT", " elaboro 'Posta Time' (PT)"},
        {6, "lvwRS", "RS", "RS", R::Insurer, "", "", "RS", "RS",
         " elaboro 'Raccomandata MARKET' (RS)"},
        {7, "lvwAR", "AR", "AR", R::Insurer, "", "", "AR", "AR",
         " elaboro 'Raccomandata MARKET AR' (AR)"},
        {8, "lvwSM", "SM", "SM", R::Main, "", "", "SM", "SM", " elaboro 'Raccomandata SMART' (SM)"},
        {9, "lvwPE", "", "PE", R::Main, "", "", "PE", "PE", " elaboro 'Posta Estera' (PE)"},
        {32, "lvwPC", "PC", "PC", R::Main, "NA", "", "PC", "PC", " elaboro 'Norvesta' (PC)"},
        {11, "lvwAV", "", "PR", R::Main, "AV", "", "AV", "AV", " elaboro 'PRO Avendro' (AV)"},
        {12, "lvwTB", "", "PR", R::Main, "TB", "", "TB", "TB", " elaboro 'PRO Tebulo' (TB)"},
        {13, "lvwJO", "JK", "JK", R::Main, "JO", "", "JO", "JO", " elaboro 'Jolb' (JK)"},
        {14, "lvwJA", "JA", "JA", R::Main, "JO", "", "JA", "JO", " elaboro 'Jolb' (JA)"},
        {15, "lvwZ1", "Z1", "ZX", R::Partner, "Z1", "", "Z1", "Z1", " elaboro 'Zirvan WUZ' (Z1)"},
        {16, "lvwZ2", "Z2", "ZX", R::Partner, "Z2", "", "Z2", "Z2", " elaboro 'Zirvan PRV' (Z2)"},
        {17, "lvwZ3", "Z3", "ZX", R::Partner, "Z3", "", "Z3", "Z3", " elaboro 'Zirvan FIZU' (Z3)"},
        {18, "lvwZ4", "Z4", "ZX", R::Partner, "Z4", "", "Z4", "Z4", " elaboro 'Zirvan OSMI' (Z4)"},
        {19, "lvwZ5", "Z5", "ZX", R::Partner, "Z5", "", "Z5", "Z5", " elaboro 'Zirvan DUVRA' (Z5)"},
        {27, "lvwQA", "QS", "QA", R::Partner, "QS", "", "QA", "QE", " elaboro 'Zirvan QEMAR' (QA)"},
        {37, "lvwQR", "QS", "QR", R::Partner, "QS", "", "QR", "QE", " elaboro 'Zirvan QEMAR' (QR)"},
        {20, "lvwZ7", "Z7", "ZX", R::Partner, "Z7", "", "Z7", "Z7", " elaboro 'Zirvan PEV' (Z7)"},
        {21, "lvwZ8", "Z8", "ZX", R::Partner, "Z8", "", "Z8", "Z8", " elaboro 'Zirvan FUZ' (Z8)"},
        {22, "lvwZ9", "Z9", "ZX", R::Partner, "Z9", "", "Z9", "Z9",
         " elaboro 'Zirvan BELSIRA' (Z9)"},
        {23, "lvwZA", "ZA", "ZX", R::Partner, "ZA", "", "ZA", "ZA",
         " elaboro 'Zirvan CORMALE' (ZA)"},
        {24, "lvwZB", "ZB", "ZX", R::Partner, "ZB", "", "ZB", "ZB",
         " elaboro 'Zirvan FALDIVENTO' (ZB)"},
        {25, "lvwEQ", "EQ", "PC", R::Main, "EQ", "", "EQ", "EQ", " elaboro 'EQ Energia' (EQ)"},
        {28, "lvwKA", "KA", "KA", R::Main, "KE", "KA", "KE", "KE", " elaboro 'KEZO SRL' (KA)"},
        {29, "lvwKB", "KB", "KB", R::Main, "KE", "KB", "KE", "KB", " elaboro 'KEZO SRL' (KB)"},
        {30, "lvwKC", "KC", "KC", R::Main, "KE", "KC", "KL", "KC", " elaboro 'KEZO LEGALE' (KC)"},
        {31, "lvwKD", "KD", "KD", R::Main, "KE", "KD", "KE", "KD", " elaboro 'KEZO LEGALE' (KD)"},
        {40, "lvwK2", "K2", "K2", R::Main, "KE", "K2", "K2", "K2",
         " elaboro 'KEZO Posta Normale' (K2)"},
        {41, "lvwK1", "K1", "K1", R::Main, "KE", "K1", "K1", "K1",
         " elaboro 'KEZO Posta Anonima' (K1)"},
        {38, "lvwPS", "PS", "PS", R::Main, "QS", "", "PS", "PS", " elaboro 'Posta Normale' (PS)"},
        {35, "lvwXM", "XM", "XM", R::Main, "XV", "", "XV", "XM", " elaboro 'XALVUDO' (XM)"},
        {36, "lvwSR", "SR", "SR", R::Main, "XV", "", "SR", "SR", " elaboro 'XALVUDO' (SR)"},
        {42, "lvwV1", "V1", "V1", R::Main, "MP", "V1", "MP", "MP",
         " elaboro 'VELDRA MERSO PLUS' (V1)"},
        {43, "lvwV2", "V2", "V2", R::Main, "MP", "V2", "VM", "MP",
         " elaboro 'VELDRA MERSO PLUS' (V2)"},
        {44, "lvwM1", "M1", "V1", R::Main, "MV", "V1", "MV", "MV", " elaboro 'VELDRA MERSO' (M1)"},
        {45, "lvwM2", "M2", "V2", R::Main, "MV", "V2", "MV", "MV", " elaboro 'VELDRA MERSO' (M2)"},
    };
    // Must be an ASSERT: the loop indexes both tables with the same i, and a shorter job table
    // would be read past its end.
    ASSERT_EQ(jobRuns().size(), std::size(runs));
    for (size_t i = 0; i < std::size(runs); ++i) {
        const Run& e = runs[i];
        const JobRun& r = jobRuns()[i];
        SCOPED_TRACE(e.job);
        // The order counts from 1 while i counts from 0, so job 5 has order 1 and job 45, the
        // last, has order 36.
        EXPECT_EQ(r.order, static_cast<int>(i + 1));
        EXPECT_EQ(r.job, e.job);
        EXPECT_STREQ(r.list, e.list);
        // The second argument is the number of documents. 100 is the smallest number at which the
        // KEZO jobs keep their own codes, and the other jobs give the same answer for 99 and 100.
        EXPECT_EQ(runLabelCode(r, 100), e.label);
        EXPECT_EQ(runTariff(r, 100), e.tariff);
        EXPECT_EQ(r.root, e.root);
        EXPECT_STREQ(r.client, e.client);
        EXPECT_STREQ(r.reference, e.ref);
        EXPECT_STREQ(r.logStart, e.logStart);
        EXPECT_STREQ(r.logEnd, e.logEnd);
        EXPECT_EQ(runPanelText(r, 100), e.panel);
        // Compares addresses, not contents: the search by job number must return the very entry of
        // the table, not a copy of it.
        EXPECT_EQ(jobRun(e.job), &r);
        // Only jobs 28 to 31 depend on the number of documents. Jobs 40 and 41 also have client KE
        // but keep K2 and K1 at any of the two counts tried here.
        const bool kezo = e.job >= 28 && e.job <= 31;
        EXPECT_EQ(runTariff(r, 99), kezo ? "PC" : e.tariff);
        EXPECT_EQ(runLabelCode(r, 99), kezo ? "PC" : e.label);
        if (kezo) {
            // The expected text is built from the one for 100 documents by cutting its last three
            // characters and adding the new code: " elaboro 'KEZO SRL' (KA)" loses "KA)" and
            // becomes " elaboro 'KEZO SRL' (PC)". This relies on two-letter codes at the end of
            // the panel text.
            EXPECT_EQ(runPanelText(r, 99),
                      std::string(e.panel).substr(0, strlen(e.panel) - 3) + "PC)");
        }
        // Every run's list is its job's list in the catalogue.
        EXPECT_STREQ(jobEntry(e.job)->list, e.list);
    }
    // Jobs 4, 10, 26 and 39 never run daily.
    for (int job : {4, 10, 26, 39})
        EXPECT_EQ(jobRun(job), nullptr) << job;

    // The manual run: the same rows, job 32 on the insurer root, job 38 on the partner root
    // with the label code QS, job 39 builds nothing.
    EXPECT_EQ(manualRun(32)->root, OutputRoot::Insurer);
    // The daily run has the same job on the main root and with label code PS, so a change to one
    // kind of run must not be carried over to the other.
    EXPECT_EQ(manualRun(38)->root, OutputRoot::Partner);
    EXPECT_STREQ(manualRun(38)->labelCode, "QS");
    // Jobs 9 and 6 stand for the rows that both runs share: the root and the label code are those
    // of the daily table above.
    EXPECT_EQ(manualRun(9)->root, OutputRoot::Main);
    EXPECT_STREQ(manualRun(6)->labelCode, "RS");
    EXPECT_FALSE(manualRun(39));
    // Jobs 10 and 4 are missing from the daily run too, so neither kind of run knows them.
    EXPECT_FALSE(manualRun(10));
    EXPECT_FALSE(manualRun(4));

    // The insurer root uses only the drive and ignores the folder argument; the other two put the
    // folder between drive and last part. The folder brings its own leading backslash, so none is
    // added before it. The mixed case of the last part is expected exactly as written.
    EXPECT_EQ(outputRoot(OutputRoot::Insurer, "W:", "\\qmz_ftp"), "W:\\Norvesta\\VornSeRVer");
    EXPECT_EQ(outputRoot(OutputRoot::Main, "W:", "\\qmz_ftp"), "W:\\qmz_ftp\\VornSeRVer");
    EXPECT_EQ(outputRoot(OutputRoot::Partner, "W:", "\\qmz_ftp"), "W:\\qmz_ftp\\Zirvan");
}

// Checks the long product name for a tariff and a reference. In these cases the reference matters
// only for PC: KA and KC give the A/R name, KB and KD the plain one, none gives P-CONTEST. KC with
// reference KA still follows its own tariff. An unknown code comes back unchanged, as V1 and the
// empty text do.
TEST(CatalogueTables, ExtendedProductNames) {
    struct T {
        const char* tariff;
        const char* ref;
        const char* name;
    };
    // Upper and lower case count in both arguments: "pt" is returned as it is, and PC with
    // reference "ka" falls back to the name for PC without a reference.
    const T cases[] = {
        {"SM", "", "R-SMART-AR"},
        {"PS", "", "P-SEMPLICE"},
        {"PC", "KA", "R-PRO-AR"},
        {"PC", "KC", "R-PRO-AR"},
        {"PC", "KB", "R-PRO"},
        {"PC", "KD", "R-PRO"},
        {"PC", "", "P-CONTEST"},
        {"PC", "ka", "P-CONTEST"},
        {"PA", "", "R-MARKET-AR"},
        {"AR", "", "R-MARKET-AR"},
        {"JA", "", "R-MARKET-AR"},
        {"QA", "", "R-MARKET-AR"},
        {"PR", "", "R-MARKET"},
        {"RS", "", "R-MARKET"},
        {"JK", "", "R-MARKET"},
        {"QR", "", "R-MARKET"},
        {"PE", "", "P-ESTERA"},
        {"PT", "", "P-TIME"},
        {"KA", "", "R-SMART-AR"},
        {"KC", "KA", "R-SMART-AR"},
        {"KB", "", "R-SMART"},
        {"KD", "", "R-SMART"},
        {"V1", "V1", "V1"},
        {"pt", "", "pt"},
        {"", "", ""},
    };
    for (const T& c : cases)
        EXPECT_EQ(jpTariffaESTESA(c.tariff, c.ref), c.name) << c.tariff << "/" << c.ref;
    // Counts table entries, not names: the cases above yield ten different names, with R-SMART-AR
    // reached from SM as well as from KA and KC.
    EXPECT_EQ(tariffNames().size(), 11u);
}

// Checks the long company name for a client code, where several codes may share one name: nine
// lead to NORVESTA and three to QEMAR. These names are separate from the company field of the job
// parameters, which holds AVEN for client AV where this lookup gives AVENDRO. KL is not mapped to
// KEZO, although row 17 of the parameter table serves it along with KE.
TEST(CatalogueTables, ExtendedCompanyNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"HX", "NORVESTA"},
        {"GV", "NORVESTA"},
        {"NA", "NORVESTA"},
        {"NP", "NORVESTA"},
        {"FV", "NORVESTA"},
        {"EZ", "NORVESTA"},
        {"OA", "NORVESTA"},
        {"OP", "NORVESTA"},
        {"OO", "NORVESTA"},
        {"TB", "TEBULO"},
        {"OX", "OXEL"},
        {"SM", "OXEL"},
        {"LF", "LUF"},
        {"AV", "AVENDRO"},
        {"KE", "KEZO"},
        {"JO", "JOLB"},
        {"EQ", "EQENERGIA"},
        {"QE", "QEMAR"},
        {"QC", "QEMAR"},
        {"QS", "QEMAR"},
        {"LD", "LODR"},
        // Any other code comes back as it is.
        {"NF", "NF"},
        {"KL", "KL"},
        {"ox", "ox"},
        {"", ""},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(jpAziendaESTESA(code), name) << code;
    // One entry per name here: the 21 known codes lead to ten different names.
    EXPECT_EQ(companyNames().size(), 10u);
}

// Covers the path and list helpers first, then uses a rig with a few documents to check the split
// by tariff and the switching of the job panel.
TEST(CatalogueTables, SmallHelpers) {
    // The result is the folder right after the drive root, up to the next backslash. A network
    // path and a text without any backslash give an empty name, not an error.
    EXPECT_EQ(nomeAZI("X:\\Norvesta\\VornSeRVer"), "Norvesta");
    EXPECT_EQ(nomeAZI("\\\\srv\\share"), "");
    EXPECT_EQ(nomeAZI("nessuna"), "");
    platform::ListTable box;
    // The call both answers and acts: it returns true when the text was new and adds it in the
    // same step. Nothing else fills the box, so the count of 2 at the end proves the adding. PROVA
    // is refused because upper and lower case are ignored.
    EXPECT_TRUE(devoAGGIUNGERE(box, "Prova"));
    EXPECT_FALSE(devoAGGIUNGERE(box, "PROVA"));
    EXPECT_TRUE(devoAGGIUNGERE(box, "Altra"));
    EXPECT_EQ(box.count(), 2u);

    test::CatalogueRig rig;
    // The returned id is kept because the lists are compared by document id further down. All
    // documents must be in place before the split runs.
    const std::string pt = rig.addDocument("PT", "NA");
    rig.addDocument("SM", "OX");
    const std::string ar = rig.addDocument("ar", "NA");
    // Unlike the code lookups above, the split ignores case: the document with tariff "ar" lands
    // in lvwAR. The SM document of client OX is reported in the log instead.
    rig.catalogue->dividiTARIFFE();
    // Whole lists are compared, so each must hold its one document and nothing else.
    EXPECT_EQ(test::CatalogueRig::ids(rig.tables().lvwPT), std::vector<std::string>{pt});
    EXPECT_EQ(test::CatalogueRig::ids(rig.tables().lvwAR), std::vector<std::string>{ar});
    // The complete log is compared, which also shows that the PT and ar documents were placed
    // without a message.
    EXPECT_EQ(rig.logLines(), std::vector<std::string>{"    codice tariffa postale errato (SM)"});

    // Switched on and then off, so that the starting state of the panel cannot satisfy both
    // checks.
    rig.catalogue->setJOBS(true);
    EXPECT_TRUE(rig.catalogue->jobPanel().visible);
    rig.catalogue->setJOBS(false);
    EXPECT_FALSE(rig.catalogue->jobPanel().visible);
}
