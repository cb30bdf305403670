/*
 * Turns the tariff and client codes of waiting documents into the lists, runs, parameters, folders
 * and names of mail jobs, using constant tables searched from the top, so row order is part of the
 * logic. JobCatalogue applies them to the window: updateLIST spreads the documents of lvwFILE over
 * the per-job lists, and jobMOSTRA refills one job's list, shows it and sets the job button.
 * initJOBS builds the combo and chooses its first entry, which leads through cmbJOBS_Click to
 * jobMOSTRA. They share the waiting store, the window state, the combo counts and the list last
 * shown, which jobPanel copies out.
 */
#include "jobs/catalogue.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "platform/window_state.h"
#include "shell/main_window_state.h"
#include "shell/services.h"
#include "shell/window_helpers.h"

#include <algorithm>
#include <stdexcept>

namespace vorn::jobs {

namespace {

using BC = ButtonCaption;

// Client sets for the combo counts. comboCount searches them as plain text, so the bars matter:
// without them NF and NA would run together as NFNA and a client FN would be found in it.
constexpr const char* kNorvestaClients = "NF|NA|HX|OP|OO";
constexpr const char* kQemarClients = "QE|QC|QS";
// Serves two kinds of search: comboCount looks for a client anywhere in the text, while row 17 of
// kParameters compares whole codes through inSet.
constexpr const char* kKezoClients = "KE|KL";

// clang-format off
const std::vector<JobEntry> kJobs = {
    // job, list, routing test, combo label, count tariff and clients, show code and client,
    // button, caption, PRO caption, customer text, number of approval codes
    {4,  "lvwFILE", -1, kAllDocuments,                       "",   "",                "",   "",  BC::Disabled, nullptr, nullptr, "", 0},
    {5,  "lvwPT",  3,  "Fendrasi (PT) P Time",               "PT", kNorvestaClients,  "PT", "",  BC::Combo,    nullptr, nullptr, "NORVESTA§ASSICURAZIONI", 1},
    {6,  "lvwRS",  4,  "Fendrasi (RS) R Market",             "RS", kNorvestaClients,  "RS", "",  BC::Combo,    nullptr, nullptr, "NORVESTA§ASSICURAZIONI", 2},
    {7,  "lvwAR",  5,  "Fendrasi (AR) R Market a/r",         "AR", kNorvestaClients,  "AR", "",  BC::Combo,    nullptr, nullptr, "NORVESTA§ASSICURAZIONI", 2},
    {8,  "lvwSM",  6,  "OXEL (SM) R Smart",                  "SM", "OX|LF",           "SM", "",  BC::Combo,    nullptr, nullptr, "OXEL SRL", 1},
    {9,  "lvwPE",  8,  "Fendrasi (PE) P Estera",             "PE", kNorvestaClients,  "PE", "",  BC::Combo,    nullptr, nullptr, "POSTA§ESTERA", 0},
    {10, "lvwNO",  -1, nullptr,                              "",   "",                "NO", "",  BC::Disabled, nullptr, nullptr, "", 0},
    {11, "lvwAV",  10, nullptr,                              "",   "",                "AV", "",  BC::Fixed, "AVENDRO - Invii Multipli", nullptr, "GRUPPO§AVENDRO", 1},
    {12, "lvwTB",  11, nullptr,                              "",   "",                "TB", "",  BC::Fixed, "TEBULO - Invii Multipli", nullptr, "TEBULO SRL", 1},
    {13, "lvwJO",  2,  "JOLB (JK) R Market",                 "JK", "JO",              "JK", "",  BC::Combo,    nullptr, nullptr, "JOLB SRL", 1},
    {14, "lvwJA",  1,  "JOLB (JA) R Market a/r",             "JA", "JO",              "JA", "",  BC::Combo,    nullptr, nullptr, "JOLB SRL", 1},
    {15, "lvwZ1",  12, nullptr, "", "", "Z1", "", BC::Fixed, "Z XOD - Raccomandata MARKET A/R", nullptr, "XOD§BRISCANO", 1},
    {16, "lvwZ2",  13, nullptr, "", "", "Z2", "", BC::Fixed, "Z PRV - Raccomandata MARKET A/R", nullptr, "PIRAVENTO§ENERGIE", 1},
    {17, "lvwZ3",  14, nullptr, "", "", "Z3", "", BC::Fixed, "Z FIZU - Raccomandata MARKET A/R", nullptr, "FILOVA§ZUMBERO", 1},
    {18, "lvwZ4",  15, nullptr, "", "", "Z4", "", BC::Fixed, "Z OSMI - Raccomandata MARKET A/R", nullptr, "OSVA§MIRVEDA SRL", 1},
    {19, "lvwZ5",  16, nullptr, "", "", "Z5", "", BC::Fixed, "Z DUVRA - Raccomandata MARKET A/R", nullptr, "DUVRA§DULMEN VRATIS", 1},
    {20, "lvwZ7",  19, nullptr, "", "", "Z7", "", BC::Fixed, "Z PEV - Raccomandata MARKET A/R", nullptr, "PEV§ENERGIA SRL", 1},
    {21, "lvwZ8",  20, nullptr, "", "", "Z8", "", BC::Fixed, "Z FUZ - Raccomandata MARKET A/R", nullptr, "ARVEDO§TRENZIA SRL", 1},
    {22, "lvwZ9",  21, nullptr, "", "", "Z9", "", BC::Fixed, "Z BELSIRA - Raccomandata MARKET A/R", nullptr, "BELSIRA SRL", 1},
    {23, "lvwZA",  22, nullptr, "", "", "ZA", "", BC::Fixed, "Z CORMALE - Raccomandata MARKET A/R", nullptr, "CORMALE SRL", 1},
    {24, "lvwZB",  23, nullptr, "", "", "ZB", "", BC::Fixed, "Z FALDIVENTO - Raccomandata MARKET A/R", nullptr, "FALDIVENTO§ENERGIA", 1},
    {25, "lvwEQ",  7,  nullptr, "", "", "EQ", "", BC::Fixed, "EQ ENERGIA - Posta CONTEST", nullptr, "EQ ENERGIA", 2},
    // Inactive: no test fills the list; shown on the code NO.
    {26, "lvwPL",  -1, nullptr, "", "", "NO", "", BC::Fixed, "OXEL - Posta LIGHT", nullptr, "NORVESTA§ASSICURAZIONI", 2},
    {27, "lvwQA",  17, "QEMAR (QA) R Market a/r",            "QA", kQemarClients,     "QA", "",  BC::Combo,    nullptr, nullptr, "QEMAR§Gas & Luce S.p.A", 1},
    {28, "lvwKA",  24, "KEZO (KA) R Smart a/r",              "KA", kKezoClients,      "KA", "",  BC::SmartPro, "KEZO - Raccomandata SMART A/R", "KEZO - Raccomandata PRO A/R", "KEZO SRL", 1},
    {29, "lvwKB",  25, "KEZO (KB) R Smart",                  "KB", kKezoClients,      "KB", "",  BC::SmartPro, "KEZO - Raccomandata SMART", "KEZO - Raccomandata PRO", "KEZO SRL", 1},
    {30, "lvwKC",  26, "KEZO L (KC) R Smart a/r",            "KC", kKezoClients,      "KC", "",  BC::SmartPro, "KEZO LEGALE - Raccomandata SMART A/R", "KEZO LEGALE - Raccomandata PRO A/R", "KEZO SRL", 1},
    {31, "lvwKD",  27, "KEZO L (KD) R Smart",                "KD", kKezoClients,      "KD", "",  BC::SmartPro, "KEZO LEGALE - Raccomandata SMART", "KEZO LEGALE - Raccomandata PRO", "KEZO SRL", 1},
    {32, "lvwPC",  9,  "Fendrasi (PC) P Contest",            "PC", kNorvestaClients,  "PC", "",  BC::Combo,    nullptr, nullptr, "NORVESTA§ASSICURAZIONI", 0},
    {35, "lvwXM",  31, nullptr,                              "",   "",                "",   "",  BC::None,     nullptr, nullptr, "HALVORNE§BANK SpA", 1},
    {36, "lvwSR",  32, nullptr,                              "",   "",                "",   "",  BC::None,     nullptr, nullptr, "HALVORNE§BANK SpA", 1},
    {37, "lvwQR",  18, "QEMAR (QR) R Market",                "QR", kQemarClients,     "QR", "",  BC::Combo,    nullptr, nullptr, "QEMAR§Gas & Luce S.p.A", 1},
    {38, "lvwPS",  30, "QEMAR (PS) P Normale",               "PS", kQemarClients,     "PS", "",  BC::Combo,    nullptr, nullptr, "LETTERA§NORMALE", 0},
    // The foreign mail of the QEMAR clients: job 9's list.
    {39, "lvwPE",  8,  "QEMAR (PE) P Estera",                "PE", kQemarClients,     "PE", "",  BC::Combo,    nullptr, nullptr, "POSTA§ESTERA", 0},
    {40, "lvwK2",  28, "KEZO (K2) P Semplice",               "K2", kKezoClients,      "K2", "",  BC::Combo,    nullptr, nullptr, "KEZO SRL", 1},
    {41, "lvwK1",  29, "KEZO (K1) P Anonima",                "K1", kKezoClients,      "K1", "",  BC::Combo,    nullptr, nullptr, "KEZO SRL", 1},
    {42, "lvwV1",  33, "VELDRA M PLUS (V1) R SMART",         "V1", "MP",              "V1", "MP", BC::Fixed, "VELDRA MERSO P - Raccomandata SMART", nullptr, "VELDRA MERSO§PLUS SRL", 1},
    {43, "lvwV2",  34, "VELDRA M PLUS (V2) R SMART a/r",     "V2", "MP",              "V2", "MP", BC::Fixed, "VELDRA MERSO P - Raccomandata SMART A/R", nullptr, "VELDRA MERSO§PLUS SRL", 1},
    {44, "lvwM1",  35, "VELDRA M (V1) R SMART",              "V1", "MV",              "V1", "MV", BC::Fixed, "VELDRA MERSO - Raccomandata SMART", nullptr, "VELDRA MERSO§SERVICES SPA", 1},
    {45, "lvwM2",  36, "VELDRA M (V2) R SMART a/r",          "V2", "MV",              "V2", "MV", BC::Fixed, "VELDRA MERSO - Raccomandata SMART A/R", nullptr, "VELDRA MERSO§SERVICES SPA", 1},
};

// Job numbers in the order the combo shows them, below the entry for all documents. Each needs a
// row in kJobs with a combo label, because initJOBS uses both without a null check. The array size
// must match the numbers given: a spare slot would hold 0, for which jobEntry finds no row.
const std::array<int, 22> kComboOrder = {5,  6,  7,  32, 9,  27, 37, 38, 39, 42, 43,
                                         44, 45, 8,  28, 29, 30, 31, 41, 40, 13, 14};

// A list that no job entry and no routing test names. It still gets its customer text and approval
// code, so applyListSettings and approvalCodesFromIni each handle it separately after their loop
// over kJobs.
const ListSetting kZ6 = {"lvwZ6", "QEMAR§Gas & Luce S.p.A", 1};

// Rows are tried from the top, and a blank tariff or client fits any. The test number must equal
// the row's position counted from 1, because updateLIST reads row test - 1: ZX with Z4 gives test
// 15, found at index 14. Order decides overlaps: an AV document of tariff RS stops at test 4 and
// goes to lvwRS, while one whose tariff the first nine tests miss reaches test 10 and lvwAV.
const std::vector<RoutingTest> kRouting = {
    {1,  "JA", "",   "lvwJA", false},
    {2,  "JK", "",   "lvwJO", false},
    {3,  "PT", "",   "lvwPT", false},
    {4,  "RS", "",   "lvwRS", false},
    {5,  "AR", "",   "lvwAR", false},
    {6,  "SM", "",   "lvwSM", false},
    {7,  "EQ", "",   "lvwEQ", false},
    {8,  "PE", "",   "lvwPE", true},
    {9,  "PC", "",   "lvwPC", true},
    // Every document of these clients whatever its tariff, once the tariffs above missed.
    {10, "",   "AV", "lvwAV", false},
    {11, "",   "TB", "lvwTB", false},
    {12, "ZX", "Z1", "lvwZ1", false},
    {13, "ZX", "Z2", "lvwZ2", false},
    {14, "ZX", "Z3", "lvwZ3", false},
    {15, "ZX", "Z4", "lvwZ4", false},
    {16, "ZX", "Z5", "lvwZ5", false},
    // Only the client QS: QA and QR documents of QE and QC fall through to test 37.
    {17, "QA", "QS", "lvwQA", false},
    {18, "QR", "QS", "lvwQR", false},
    {19, "ZX", "Z7", "lvwZ7", false},
    {20, "ZX", "Z8", "lvwZ8", false},
    {21, "ZX", "Z9", "lvwZ9", false},
    {22, "ZX", "ZA", "lvwZA", false},
    {23, "ZX", "ZB", "lvwZB", false},
    {24, "KA", "",   "lvwKA", false},
    {25, "KB", "",   "lvwKB", false},
    {26, "KC", "",   "lvwKC", false},
    {27, "KD", "",   "lvwKD", false},
    {28, "K2", "",   "lvwK2", false},
    {29, "K1", "",   "lvwK1", false},
    {30, "PS", "",   "lvwPS", true},
    {31, "XM", "",   "lvwXM", false},
    {32, "SR", "",   "lvwSR", false},
    {33, "V1", "MP", "lvwV1", false},
    {34, "V2", "MP", "lvwV2", false},
    {35, "V1", "MV", "lvwM1", false},
    {36, "V2", "MV", "lvwM2", false},
};

using R = OutputRoot;
// Found by job number through jobRun, not by position. Jobs 4, 10, 26 and 39 have no row here and
// therefore no run. Rows whose last column is true leave their panel text open after the
// parenthesis, because runPanelText adds the product and closes it.
const std::vector<JobRun> kRuns = {
    {1,  5,  "lvwPT", "PT", "PT", R::Insurer, "",   "",   "PT", "PT", " elaboro 'Posta Time' (PT)", false},
    {2,  6,  "lvwRS", "RS", "RS", R::Insurer, "",   "",   "RS", "RS", " elaboro 'Raccomandata MARKET' (RS)", false},
    {3,  7,  "lvwAR", "AR", "AR", R::Insurer, "",   "",   "AR", "AR", " elaboro 'Raccomandata MARKET AR' (AR)", false},
    {4,  8,  "lvwSM", "SM", "SM", R::Main,    "",   "",   "SM", "SM", " elaboro 'Raccomandata SMART' (SM)", false},
    {5,  9,  "lvwPE", "",   "PE", R::Main,    "",   "",   "PE", "PE", " elaboro 'Posta Estera' (PE)", false},
    {6,  32, "lvwPC", "PC", "PC", R::Main,    "NA", "",   "PC", "PC", " elaboro 'Norvesta' (PC)", false},
    {7,  11, "lvwAV", "",   "PR", R::Main,    "AV", "",   "AV", "AV", " elaboro 'PRO Avendro' (AV)", false},
    {8,  12, "lvwTB", "",   "PR", R::Main,    "TB", "",   "TB", "TB", " elaboro 'PRO Tebulo' (TB)", false},
    {9,  13, "lvwJO", "JK", "JK", R::Main,    "JO", "",   "JO", "JO", " elaboro 'Jolb' (JK)", false},
    {10, 14, "lvwJA", "JA", "JA", R::Main,    "JO", "",   "JA", "JO", " elaboro 'Jolb' (JA)", false},
    {11, 15, "lvwZ1", "Z1", "ZX", R::Partner, "Z1", "",   "Z1", "Z1", " elaboro 'Zirvan WUZ' (Z1)", false},
    {12, 16, "lvwZ2", "Z2", "ZX", R::Partner, "Z2", "",   "Z2", "Z2", " elaboro 'Zirvan PRV' (Z2)", false},
    {13, 17, "lvwZ3", "Z3", "ZX", R::Partner, "Z3", "",   "Z3", "Z3", " elaboro 'Zirvan FIZU' (Z3)", false},
    {14, 18, "lvwZ4", "Z4", "ZX", R::Partner, "Z4", "",   "Z4", "Z4", " elaboro 'Zirvan OSMI' (Z4)", false},
    {15, 19, "lvwZ5", "Z5", "ZX", R::Partner, "Z5", "",   "Z5", "Z5", " elaboro 'Zirvan DUVRA' (Z5)", false},
    {16, 27, "lvwQA", "QS", "QA", R::Partner, "QS", "",   "QA", "QE", " elaboro 'Zirvan QEMAR' (QA)", false},
    {17, 37, "lvwQR", "QS", "QR", R::Partner, "QS", "",   "QR", "QE", " elaboro 'Zirvan QEMAR' (QR)", false},
    {18, 20, "lvwZ7", "Z7", "ZX", R::Partner, "Z7", "",   "Z7", "Z7", " elaboro 'Zirvan PEV' (Z7)", false},
    {19, 21, "lvwZ8", "Z8", "ZX", R::Partner, "Z8", "",   "Z8", "Z8", " elaboro 'Zirvan FUZ' (Z8)", false},
    {20, 22, "lvwZ9", "Z9", "ZX", R::Partner, "Z9", "",   "Z9", "Z9", " elaboro 'Zirvan BELSIRA' (Z9)", false},
    {21, 23, "lvwZA", "ZA", "ZX", R::Partner, "ZA", "",   "ZA", "ZA", " elaboro 'Zirvan CORMALE' (ZA)", false},
    {22, 24, "lvwZB", "ZB", "ZX", R::Partner, "ZB", "",   "ZB", "ZB", " elaboro 'Zirvan FALDIVENTO' (ZB)", false},
    {23, 25, "lvwEQ", "EQ", "PC", R::Main,    "EQ", "",   "EQ", "EQ", " elaboro 'EQ Energia' (EQ)", false},
    // Job 30 passes the client KE and logs KL; the end codes are the products.
    {24, 28, "lvwKA", "KA", "KA", R::Main,    "KE", "KA", "KE", "KE", " elaboro 'KEZO SRL' (", true},
    {25, 29, "lvwKB", "KB", "KB", R::Main,    "KE", "KB", "KE", "KB", " elaboro 'KEZO SRL' (", true},
    {26, 30, "lvwKC", "KC", "KC", R::Main,    "KE", "KC", "KL", "KC", " elaboro 'KEZO LEGALE' (", true},
    {27, 31, "lvwKD", "KD", "KD", R::Main,    "KE", "KD", "KE", "KD", " elaboro 'KEZO LEGALE' (", true},
    {28, 40, "lvwK2", "K2", "K2", R::Main,    "KE", "K2", "K2", "K2", " elaboro 'KEZO Posta Normale' (K2)", false},
    {29, 41, "lvwK1", "K1", "K1", R::Main,    "KE", "K1", "K1", "K1", " elaboro 'KEZO Posta Anonima' (K1)", false},
    {30, 38, "lvwPS", "PS", "PS", R::Main,    "QS", "",   "PS", "PS", " elaboro 'Posta Normale' (PS)", false},
    {31, 35, "lvwXM", "XM", "XM", R::Main,    "XV", "",   "XV", "XM", " elaboro 'XALVUDO' (XM)", false},
    {32, 36, "lvwSR", "SR", "SR", R::Main,    "XV", "",   "SR", "SR", " elaboro 'XALVUDO' (SR)", false},
    {33, 42, "lvwV1", "V1", "V1", R::Main,    "MP", "V1", "MP", "MP", " elaboro 'VELDRA MERSO PLUS' (V1)", false},
    {34, 43, "lvwV2", "V2", "V2", R::Main,    "MP", "V2", "VM", "MP", " elaboro 'VELDRA MERSO PLUS' (V2)", false},
    {35, 44, "lvwM1", "M1", "V1", R::Main,    "MV", "V1", "MV", "MV", " elaboro 'VELDRA MERSO' (M1)", false},
    {36, 45, "lvwM2", "M2", "V2", R::Main,    "MV", "V2", "MV", "MV", " elaboro 'VELDRA MERSO' (M2)", false},
};

// The first row that fits wins, so rows bound to a client stand before those bound to a tariff
// alone: QS with PE takes row 10, not row 18. Row 17 must also stay above row 21, or the PC jobs
// of KE and KL would be taken as NORVESTA. A null job code means that the tariff serves as the job
// code.
const std::vector<ParameterRow> kParameters = {
    {1,  "AV", "",     "",      "AV",    "",   "AVEN",  "AVENDRO",                   "",   ""},
    {2,  "TB", "",     "",      "TB",    "",   "TEBU",  "OXEL",                      "",   ""},
    {3,  "JO", "JK",   "",      "JO",    "RS", "JOLB",  "JOLB",                      "S3", "RK"},
    {4,  "JO", "JA",   "",      "JO",    "AR", "JOLB",  "JOLB",                      "S3", "RK"},
    {5,  "Z1", "ZX",   "",      "Z1",    "AR", "ZXOD",  "XOD",                       "S3", "RK"},
    {6,  "Z2", "ZX",   "",      "Z2",    "AR", "ZPRV",  "PRV",                       "S3", "RK"},
    {7,  "Z3", "ZX",   "",      "Z3",    "AR", "ZFIZ",  "FIZU",                      "S3", "RK"},
    {8,  "Z4", "ZX",   "",      "Z4",    "AR", "ZOSM",  "OSMI",                      "S3", "RK"},
    {9,  "Z5", "ZX",   "",      "Z5",    "AR", "ZDUV",  "DUVRA",                     "S3", "RK"},
    {10, "QS", "",     "",      "QS",    "",   "QEMAR", "QEMAR Gas & Luce S.p.A.",   "S3", "RK"},
    {11, "Z7", "ZX",   "",      "Z7",    "AR", "ZPEV",  "PEV",                       "S3", "RK"},
    {12, "Z8", "ZX",   "",      "Z8",    "AR", "ZFUZ",  "FUZ",                       "S3", "RK"},
    {13, "Z9", "ZX",   "",      "Z9",    "AR", "ZBEL",  "BELSIRA",                   "S3", "RK"},
    {14, "ZA", "ZX",   "",      "ZA",    "AR", "ZCOR",  "CORMALE",                   "S3", "RK"},
    {15, "ZB", "ZX",   "",      "ZB",    "AR", "ZFAL",  "FALDIVENTO",                "S3", "RK"},
    {16, "",   "SM",   "",      "SM",    "",   "OXEL",  "OXEL",                      "",   "R"},
    {17, "",   "K1|KA|KB|KC|KD|K2", kKezoClients, nullptr, "", "KEZO", "KEZO",         "",   "R"},
    {18, "",   "PE",   "",      "PE",    "",   "OXEL",  "OXEL",                      "",   "R"},
    {19, "",   "PL",   "",      "PL",    "",   "OXEL",  "OXEL",                      "",   "R"},
    {20, "EQ", "",     "",      "EQ",    "",   "EQEN",  "OXEL",                      "",   ""},
    {21, "",   "PC|PT|RS|AR", "", nullptr, "", "NORV",  "NORVESTA",                  "S3", "RK"},
    {22, "",   "XM|SR", "",     nullptr, "",   "XAVU",  "XALVUDO",                   "S3", "R"},
    {23, "MP", "V1|V2", "",     nullptr, "",   "VELM",  "VELDRA MERSO PLUS SRL",     "",   "R"},
    {24, "MV", "V1|V2", "",     nullptr, "",   "VELM",  "VELDRA MERSO SERVICES SPA", "",   "R"},
};

// Order customer of the four texts of row 10. Row 10 of kParameters spells out the same name as
// its firm, so a change of name has to be made in both places.
constexpr const char* kQemarFirm = "QEMAR Gas & Luce S.p.A.";

// Rows 5 to 9 and 11 to 15 come from the partner table (partnerCustomers) by one pattern.
const std::vector<ParameterTexts> kTexts = {
    {1,  "", "GRUPPO AVENDRO", "[M] Raccomandate PRO AV", "Raccomandate PRO", "VornSERVER ZIRA - AVENDRO (", "RACCOMANDATA PRO DA VornSENDER", "lvwAV"},
    {2,  "", "TEBULO", "[M] Raccomandate PRO TB", "Raccomandate PRO", "VornSERVER ZIRA - TEBULO (", "RACCOMANDATA PRO DA VornSENDER", "lvwTB"},
    {3,  "", "JOLB", "[M] JOLB Raccomandate MARKET", "JOLB Raccomandate MARKET", "VornSERVER ZIRA - JOLB (", "RACCOMANDATA MARKET JOLB DA VornSENDER", "lvwJO"},
    {4,  "", "JOLB", "[M] JOLB Raccomandate MARKET A/R", "JOLB Raccomandate MARKET A/R", "VornSERVER ZIRA - JOLB (", "RACCOMANDATA MARKET A/R JOLB DA VornSENDER", "lvwJA"},
    {10, "QA", kQemarFirm, "[M] Raccomandate MARKET QA", "Raccomandate MARKET QA", "VornSERVER ZIRA - QA (", "RACCOMANDATA MARKET A/R DA VornSENDER", "lvwQA"},
    {10, "QR", kQemarFirm, "[M] Raccomandate MARKET QR", "Raccomandate MARKET QR", "VornSERVER ZIRA - QR (", "RACCOMANDATA MARKET DA VornSENDER", "lvwQR"},
    {10, "PS", kQemarFirm, "[M] Posta Normale PS", "Posta Normale", "VornSERVER ZIRA - PS (", "POSTA NORMALE DA VornSENDER", "lvwPS"},
    {10, "PE", kQemarFirm, "[M] Posta Estera PE", "Posta Estera", "VornSERVER ZIRA - PE (", "POSTA ESTERA DA VornSENDER", "lvwPE"},
    {16, "", "OXEL", "[M] Raccomandate SMART SM", "Raccomandate SMART", "VornSERVER ZIRA - SM (", "RACCOMANDATA SMART DA VornSENDER", "lvwSM"},
    {17, "K2", "KEZO", "[M] KEZO Posta Semplice", "KEZO Posta Semplice", "VornSERVER ZIRA - KEZO (", "Posta Semplice KEZO DA VornSENDER", "lvwK2"},
    {17, "K1", "KEZO", "[M] KEZO Posta Anonima", "KEZO Posta Anonima", "VornSERVER ZIRA - KEZO (", "Posta Anonima KEZO DA VornSENDER", "lvwK1"},
    // The work text has no blank before PRO (nor before SMART below); the print note has.
    {17, "PC", "KEZO", "[M] KEZO RaccomandatePRO", "KEZO Raccomandate PRO", "VornSERVER ZIRA - KEZO (", "RACCOMANDATA PRO KEZO DA VornSENDER", ""},
    {17, "KA", "KEZO", "[M] KEZO RaccomandateSMART", "KEZO Raccomandate SMART", "VornSERVER ZIRA - KEZO (", "RACCOMANDATA SMART KEZO DA VornSENDER", "lvwKA"},
    {17, "KB", "KEZO", "[M] KEZO RaccomandateSMART", "KEZO Raccomandate SMART", "VornSERVER ZIRA - KEZO (", "RACCOMANDATA SMART KEZO DA VornSENDER", "lvwKB"},
    {17, "KC", "KEZO", "[M] KEZO RaccomandateSMART", "KEZO Raccomandate SMART", "VornSERVER ZIRA - KEZO (", "RACCOMANDATA SMART KEZO DA VornSENDER", "lvwKC"},
    {17, "KD", "KEZO", "[M] KEZO RaccomandateSMART", "KEZO Raccomandate SMART", "VornSERVER ZIRA - KEZO (", "RACCOMANDATA SMART KEZO DA VornSENDER", "lvwKD"},
    {18, "", "OXEL", "[M] Posta Estera", "Posta Estera", "VornSERVER ZIRA - PE (", "POSTA ESTERA DA VornSENDER", "lvwPE"},
    {19, "", "OXEL", "[M] Posta LIGHT", "Posta LIGHT", "VornSERVER ZIRA - PL (", "POSTA LIGHT DA VornSENDER", "lvwPL"},
    // The EQ job carries TEBULO's work text.
    {20, "", "EQ ENERGIA", "[M] Raccomandate PRO TB", "Raccomandate PRO", "VornSERVER ZIRA - EQ ENERGIA (", "RACCOMANDATA PRO DA VornSENDER", "lvwEQ"},
    {21, "PC", "NORVESTA", "[M] Posta Contest PC", "Posta Contest", "VornSERVER ZIRA - PC (", "POSTA CONTEST DA VornSENDER", "lvwPC"},
    {21, "PT", "NORVESTA", "[M] Posta Time PT", "Posta Time", "VornSERVER ZIRA - PT (", "POSTA TIME DA VornSENDER", "lvwPT"},
    {21, "RS", "NORVESTA", "[M] Raccomandate MARKET RS", "Raccomandate MARKET RS", "VornSERVER ZIRA - RS (", "RACCOMANDATA MARKET DA VornSENDER", "lvwRS"},
    {21, "AR", "NORVESTA", "[M] Raccomandate MARKET AR", "Raccomandate MARKET AR", "VornSERVER ZIRA - AR (", "RACCOMANDATA MARKET A/R DA VornSENDER", "lvwAR"},
    {22, "XM", "XALVUDO", "[M] Raccomandate SMART RS", "Raccomandate SMART RS", "VornSERVER ZIRA - XM (", "RACCOMANDATA SMART DA VornSENDER", "lvwXM"},
    // The SMART A/R job of XALVUDO carries the MARKET AR work text.
    {22, "SR", "XALVUDO", "[M] Raccomandate MARKET AR", "Raccomandate MARKET AR", "VornSERVER ZIRA - SR (", "RACCOMANDATA SMART A/R DA VornSENDER", "lvwSR"},
    {23, "V1", "VELDRA MERSO PLUS SRL", "[M] Raccomandate SMART", "Raccomandate SMART", "VornSERVER ZIRA - VELDRA MERSO V1 (", "RACCOMANDATA SMART DA VornSENDER", "lvwV1"},
    {23, "V2", "VELDRA MERSO PLUS SRL", "[M] Raccomandate SMART A/R", "Raccomandate SMART A/R", "VornSERVER ZIRA - VELDRA MERSO V2 (", "RACCOMANDATA SMART A/R DA VornSENDER", "lvwV2"},
    {24, "V1", "VELDRA MERSO SERVICES SPA", "[M] Raccomandate SMART", "Raccomandate SMART", "VornSERVER ZIRA - VELDRA MERSO M1 (", "RACCOMANDATA SMART DA VornSENDER", "lvwM1"},
    {24, "V2", "VELDRA MERSO SERVICES SPA", "[M] Raccomandate SMART A/R", "Raccomandate SMART A/R", "VornSERVER ZIRA - VELDRA MERSO M2 (", "RACCOMANDATA SMART A/R DA VornSENDER", "lvwM2"},
};

// jobParameters compares the code with the job code of parameter rows 5 to 9 and 11 to 15, so each
// of those needs an entry here. kTexts has no rows with these numbers: a partner missing here
// would get a job with empty order and panel texts.
const std::vector<PartnerCustomer> kPartners = {
    {"Z1", "XOD BRISCANO", "XOD BRISCANO"},
    {"Z2", "PIRAVENTO ENERGIE", "PIRAVENTO ENERGIE"},
    {"Z3", "FILOVA ZUMBERO", "FILOVA ZUMBERO"},
    {"Z4", "OSVA MIRVEDA SRL", "OSVA MIRVEDA SRL"},
    {"Z5", "DUVRA - DULMEN VRATIS", "DUVRA - DULMEN VRATIS"},
    {"Z7", "PEV ENERGIA SRL", "PEV ENERGIA SRL"},
    {"Z8", "ARVEDO TRENZIA SRL", "ARVEDO TRENZIA SRL"},
    {"Z9", "BELSIRA", "BELSIRA S.R.L."},
    {"ZA", "CORMALE", "CORMALE"},
    {"ZB", "FALDIVENTO", "FALDIVENTO ENERGIA"},
};

using LF = ListFrom;
// The first row whose conditions all fit wins; blank sets and a null reference set no condition.
// Rows 1 and 2 expect the tariffs as jobParameters replaces them, so a JO job asked for as JK is
// found under RS. Rows 22 to 25 tell the two VELDRA clients apart by client and reference: V1
// leads to folder V1 for MP but to M1 for MV.
const std::vector<FolderTest> kFolders = {
    {1,  "JO",                "RS", "",      nullptr, "JK",    LF::Named,       "lvwJO", false},
    {2,  "JO",                "AR", "",      nullptr, "JA",    LF::Named,       "lvwJA", false},
    {3,  "PC|PS",             "",   "NA",    nullptr, "PC",    LF::Named,       "lvwPC", false},
    {4,  "PT",                "",   "",      nullptr, "PT",    LF::Named,       "lvwPT", false},
    {5,  "RS",                "",   "",      nullptr, "RS",    LF::Named,       "lvwRS", false},
    {6,  "AR",                "",   "",      nullptr, "AR",    LF::Named,       "lvwAR", false},
    {7,  "SM",                "",   "",      nullptr, "SM",    LF::Named,       "lvwSM", true},
    {8,  "PC",                "",   "KE|KL", "*",     "PC",    LF::ByReference, "",      false},
    {9,  "KA|KB|KC|KD|K2|K1", "",   "",      nullptr, nullptr, LF::ByJobCode,   "",      true},
    {10, "PE",                "",   "",      nullptr, "PE",    LF::Named,       "lvwPE", false},
    // Posta normale goes into the foreign-mail folder.
    {11, "",                  "PS", "",      nullptr, "PE",    LF::Named,       "lvwPS", false},
    {12, "PL",                "",   "",      nullptr, "PL",    LF::Named,       "lvwPL", false},
    {13, "AV",                "",   "",      nullptr, "AV",    LF::Named,       "lvwAV", false},
    {14, "TB",                "",   "",      nullptr, "TB",    LF::Named,       "lvwTB", false},
    {15, "Z1|Z2|Z3|Z4|Z5",    "",   "",      nullptr, "AR",    LF::ByJobCode,   "",      false},
    {16, "QS",                "QA", "",      nullptr, "AR",    LF::Named,       "lvwQA", false},
    {17, "QS",                "QR", "",      nullptr, "RS",    LF::Named,       "lvwQR", false},
    {18, "QS",                "PE", "",      nullptr, "PE",    LF::Named,       "lvwPE", false},
    {19, "Z7|Z8|Z9|ZA|ZB",    "",   "",      nullptr, "AR",    LF::ByJobCode,   "",      false},
    {20, "XM",                "",   "",      nullptr, "XV",    LF::Named,       "lvwXM", false},
    {21, "SR",                "",   "",      nullptr, "XV",    LF::Named,       "lvwSR", false},
    {22, "",                  "",   "MP",    "V1",    "V1",    LF::Named,       "lvwV1", false},
    {23, "",                  "",   "MP",    "V2",    "V2",    LF::Named,       "lvwV2", false},
    {24, "",                  "",   "MV",    "V1",    "M1",    LF::Named,       "lvwM1", false},
    {25, "",                  "",   "MV",    "V2",    "M2",    LF::Named,       "lvwM2", false},
};

// The PC rows that name references must stay above the plain PC row, which would otherwise take
// them too. PC with reference KA gives R-PRO-AR, with KB it gives R-PRO, and with any other
// reference P-CONTEST.
const std::vector<TariffName> kTariffNames = {
    {"SM",          nullptr, "R-SMART-AR"},
    {"PS",          nullptr, "P-SEMPLICE"},
    {"PC",          "KA|KC", "R-PRO-AR"},
    {"PC",          "KB|KD", "R-PRO"},
    {"PC",          nullptr, "P-CONTEST"},
    {"PA|AR|JA|QA", nullptr, "R-MARKET-AR"},
    {"PR|RS|JK|QR", nullptr, "R-MARKET"},
    {"PE",          nullptr, "P-ESTERA"},
    {"PT",          nullptr, "P-TIME"},
    {"KA|KC",       nullptr, "R-SMART-AR"},
    {"KB|KD",       nullptr, "R-SMART"},
};

// Codes are compared whole and with their case, so they must be listed in the form callers pass. A
// code that stands in no row is used as its own name by jpAziendaESTESA.
const std::vector<CompanyName> kCompanyNames = {
    {"HX|GV|NA|NP|FV|EZ|OA|OP|OO", "NORVESTA"},
    {"TB", "TEBULO"},
    {"OX|SM", "OXEL"},
    {"LF", "LUF"},
    {"AV", "AVENDRO"},
    {"KE", "KEZO"},
    {"JO", "JOLB"},
    {"EQ", "EQENERGIA"},
    {"QE|QC|QS", "QEMAR"},
    {"LD", "LODR"},
};
// clang-format on

// True when `code` is one of the "|"-joined codes (exact comparison); an empty set holds any.
bool inSet(std::string_view set, std::string_view code) {
    // The table lookups rely on this: a blank column sets no condition, so it also accepts an
    // empty code. A filled set accepts an empty code only if it has an empty part, such as a
    // trailing bar would make.
    if (set.empty())
        return true;
    size_t start = 0;
    // Compares whole parts, so K is not found in KA|KC. For KC the first pass takes KA up to the
    // bar at index 2, the next starts at 3, finds no further bar and compares the rest, KC. The
    // bound includes the size itself so that a trailing bar still yields its empty last part;
    // substr allows a start equal to the size.
    while (start <= set.size()) {
        const size_t bar = set.find('|', start);
        const std::string_view part =
            set.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        if (part == code)
            return true;
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return false;
}

// A per-job list's entry of a listed document: no running number, the source's key.
shell::ListedDocument jobCopy(const shell::ListedDocument& source) {
    // updateLIST and dividiTARIFFE keep this key as it is; jobMOSTRA overwrites it with one made
    // from the copy's place in the target list.
    return {source.doc, std::string(), source.key};
}

// Shared by two texts of jobParameters: bare it is the print note, with "[M] " before it the work
// text. Both therefore change together.
std::string partnerWorkText(const PartnerCustomer& p) {
    return std::string("VORN ZIRVAN ") + p.text + " Raccomandate MARKET A/R";
}

} // namespace

// --- tables ----------------------------------------------------------------------------------

const std::vector<JobEntry>& jobCatalogue() { return kJobs; }

// Returns null for a number without a row, such as 33. The pointer leads into the constant table,
// so callers may keep it without owning anything.
const JobEntry* jobEntry(int job) {
    for (const JobEntry& e : kJobs)
        if (e.job == job)
            return &e;
    return nullptr;
}

// The accessors give out the tables themselves, in the order in which the lookups here try their
// rows.
const std::vector<RoutingTest>& routingTests() { return kRouting; }
const std::vector<JobRun>& jobRuns() { return kRuns; }
const std::vector<ParameterRow>& parameterRows() { return kParameters; }
const std::vector<FolderTest>& folderTests() { return kFolders; }
const std::vector<TariffName>& tariffNames() { return kTariffNames; }
const std::vector<CompanyName>& companyNames() { return kCompanyNames; }

int routingTestFor(std::string_view tariff, std::string_view client, std::string_view capBac) {
    // A key with 9999 anywhere in it, not just in one position, is refused with 0 before any row
    // is tried. The tariffs PE, PC and PS are exempt and go on to the table whatever their key
    // holds.
    if (vb::InStr(capBac, "9999", vb::Compare::Text) > 0 && tariff != "PE" && tariff != "PC" &&
        tariff != "PS")
        return 0;
    for (const RoutingTest& t : kRouting) {
        // The first character tells whether the column sets a condition. Comparison is exact,
        // which is why updateLIST passes both codes in capitals: a tariff "rs" would miss test 4.
        if (*t.tariff && tariff != t.tariff)
            continue;
        if (*t.client && client != t.client)
            continue;
        return t.test;
    }
    // One past the last row, meaning that no test fitted. updateLIST checks for this same number,
    // so adding a row to kRouting means moving both.
    return 37;
}

// --- runs ------------------------------------------------------------------------------------

const JobRun* jobRun(int job) {
    // Null for a job without a run. manualRun passes this on as an empty optional.
    for (const JobRun& r : kRuns)
        if (r.job == job)
            return &r;
    return nullptr;
}

// The border lies between 99 and 100 documents: job 28 is PC with 99 and KA with 100. jobMOSTRA
// picks the SMART or PRO caption at the same border, so the two must change together or the button
// would announce another product than the run uses.
std::string kezoProduct(const JobRun& run, size_t documents) {
    return documents > 99 ? std::string(run.tariff) : std::string("PC");
}

// For a KEZO run the label code is the product, so it depends on the number of documents as well
// as on the row. Callers must pass the same count here as to runTariff and runPanelText, or label,
// tariff and panel could name different products.
std::string runLabelCode(const JobRun& run, size_t documents) {
    return run.kezoProduct ? kezoProduct(run, documents) : std::string(run.labelCode);
}

std::string runTariff(const JobRun& run, size_t documents) {
    return run.kezoProduct ? kezoProduct(run, documents) : std::string(run.tariff);
}

// Job 28 with 120 documents gives " elaboro 'KEZO SRL' (KA)", with 40 it ends in "(PC)". Other
// rows already hold their complete text.
std::string runPanelText(const JobRun& run, size_t documents) {
    if (run.kezoProduct)
        return run.panelText + kezoProduct(run, documents) + ")";
    return run.panelText;
}

// Works on a copy, so the changes below reach this caller's run and leave kRuns as it is for
// jobRun. Job 32 goes to the insurer's root instead of the main one, and job 38 to the partner
// root with the label code QS; other jobs keep their row unchanged.
std::optional<JobRun> manualRun(int job) {
    const JobRun* r = jobRun(job);
    if (!r)
        return std::nullopt;
    JobRun m = *r;
    if (job == 32)
        m.root = OutputRoot::Insurer;
    if (job == 38) {
        m.root = OutputRoot::Partner;
        m.labelCode = "QS";
    }
    return m;
}

// vornPAT is appended with no separator, so it has to bring its own leading backslash: "D:" and
// "\Data" give "D:\Data\Zirvan" for a partner. The insurer's root leaves vornPAT out. The result
// has no trailing backslash, so callers that need one must add it.
std::string outputRoot(OutputRoot root, std::string_view vornDRV, std::string_view vornPAT) {
    switch (root) {
    case OutputRoot::Insurer:
        return std::string(vornDRV) + "\\Norvesta\\VornSeRVer";
    case OutputRoot::Main:
        return std::string(vornDRV) + std::string(vornPAT) + "\\VornSeRVer";
    case OutputRoot::Partner:
        return std::string(vornDRV) + std::string(vornPAT) + "\\Zirvan";
    }
    // Reached only for a value that none of the cases names.
    return {};
}

// --- builder tables --------------------------------------------------------------------------

std::optional<JobParameters> jobParameters(std::string_view tariff, std::string_view client,
                                           std::string_view reference) {
    // Takes the first fitting row and finishes there, so a row lower down is never consulted once
    // one fits. Client and tariff must both fit, except for the second chance given below.
    for (const ParameterRow& p : kParameters) {
        bool holds = inSet(p.clients, client) && inSet(p.tariffs, tariff);
        // Lets PC into a row that does not list it among its tariffs, but only for the row's own
        // PC clients. Row 17 is the one that uses this: PC with KE becomes a KEZO job, while PC
        // with NA passes it by and reaches row 21.
        if (!holds && *p.pcClients && tariff == "PC" && inSet(p.pcClients, client))
            holds = true;
        if (!holds)
            continue;
        JobParameters out;
        out.row = p.row;
        // Job code and tariff are settled separately, and each falls back to the tariff passed in.
        // Client Z1 with ZX gives job code Z1 and tariff AR; PT in row 21 gives PT for both.
        out.jobCode = p.jobCode ? std::string(p.jobCode) : std::string(tariff);
        out.tariff = *p.newTariff ? std::string(p.newTariff) : std::string(tariff);
        out.company = p.company;
        out.firm = p.firm;
        out.suffix = p.suffix;
        out.letter = p.letter;
        const PartnerCustomer* partner = nullptr;
        // Row 10 lies inside the partner range but belongs to QS, whose texts depend on the tariff
        // and stand in kTexts. The search uses the job code just settled, so that must be set
        // first.
        if (p.row >= 5 && p.row <= 15 && p.row != 10)
            for (const PartnerCustomer& c : kPartners)
                if (out.jobCode == c.client)
                    partner = &c;
        // A partner job is complete here and returns without looking at kTexts. For Z1 the panel
        // title becomes "VornSERVER ZIRA - XOD (" and the title list lvwZ1.
        if (partner) {
            out.orderCustomer = partner->orderName;
            out.workText = "[M] " + partnerWorkText(*partner);
            out.printNote = partnerWorkText(*partner);
            out.panelTitle = "VornSERVER ZIRA - " + out.firm + " (";
            out.panelDescription =
                std::string("RACCOMANDATA MARKET A/R ") + partner->text + " DA VornSENDER";
            out.titleList = std::string("lvw") + partner->client;
            return out;
        }
        // Searches with the tariff as replaced above, not as passed in. If no text row fits, for
        // example QS with a tariff other than QA, QR, PS or PE, the parameters are still returned,
        // with these texts left empty.
        for (const ParameterTexts& t : kTexts) {
            if (t.row != p.row || !inSet(t.tariffs, out.tariff))
                continue;
            out.orderCustomer = t.orderCustomer;
            out.workText = t.workText;
            out.printNote = t.printNote;
            out.panelTitle = t.panelTitle;
            out.panelDescription = t.panelDescription;
            // A blank title list is completed from the reference: the KEZO PC job with reference
            // KB gets lvwKB, the list its documents came from.
            out.titleList =
                *t.titleList ? std::string(t.titleList) : "lvw" + std::string(reference);
            break;
        }
        return out;
    }
    // No row fits the pair, which is different from parameters with empty texts; callers must test
    // the optional before using it.
    return std::nullopt;
}

std::optional<JobFolder> jobFolder(std::string_view jobCode, std::string_view tariff,
                                   std::string_view client, std::string_view reference) {
    // Job code, tariff and client have to fit together before the reference is looked at. A failed
    // reference moves on to the next row instead of ending the search.
    for (const FolderTest& f : kFolders) {
        if (!inSet(f.jobCodes, jobCode) || !inSet(f.tariffs, tariff) || !inSet(f.clients, client))
            continue;
        if (f.reference) {
            // The star asks for some reference, whichever it is, because the list name is built
            // from it further down; an empty one would give just "lvw".
            if (std::string_view(f.reference) == "*") {
                if (reference.empty())
                    continue;
            } else if (reference != f.reference) {
                continue;
            }
        }
        JobFolder out;
        out.test = f.test;
        // Row 9 has no folder of its own and uses the job code, so KA goes into folder KA and K1
        // into K1.
        out.tariffFolder = f.folder ? std::string(f.folder) : std::string(jobCode);
        // Tells how the list is named. PC for KE with reference KD gives lvwKD, by reference,
        // though the folder is PC; job code Z3 gives lvwZ3 while sharing the folder AR with the
        // other partners.
        switch (f.listFrom) {
        case ListFrom::Named:
            out.list = f.list;
            break;
        case ListFrom::ByReference:
            out.list = "lvw" + std::string(reference);
            break;
        case ListFrom::ByJobCode:
            out.list = "lvw" + std::string(jobCode);
            break;
        }
        out.smart = f.smart;
        return out;
    }
    return std::nullopt;
}

// --- names -----------------------------------------------------------------------------------

std::string jpTariffaESTESA(std::string_view tariff, std::string_view reference) {
    // A row with null references fits whatever the reference is. A tariff in no row comes back as
    // its own code, so the result is empty only when the tariff is.
    for (const TariffName& t : kTariffNames) {
        if (!inSet(t.tariffs, tariff))
            continue;
        if (t.references && !inSet(t.references, reference))
            continue;
        return t.name;
    }
    return std::string(tariff);
}

std::string jpAziendaESTESA(std::string_view company) {
    // An empty company stays empty and an unlisted one comes back unchanged: KE gives KEZO, ZZ
    // stays ZZ.
    if (!company.empty())
        for (const CompanyName& c : kCompanyNames)
            if (inSet(c.codes, company))
                return c.name;
    return std::string(company);
}

int64_t comboCount(const std::vector<shell::WaitingDocument>& documents, std::string_view clients,
                   std::string_view tariff) {
    // Both tests ignore case and look for text inside text, but in opposite directions: the wanted
    // tariff within the document's tariff, and the document's client within the client set. For KA
    // and KE|KL a document "ka" of client "kl" counts. jobMOSTRA selects by its own exact
    // comparison, so changing one does not change the other.
    int64_t n = 0;
    for (const shell::WaitingDocument& d : documents)
        if (vb::InStr(d.tariff, tariff, vb::Compare::Text) > 0 &&
            vb::InStr(clients, d.client, vb::Compare::Text) > 0)
            ++n;
    return n;
}

// Pads the figure to six places so that the labels after it start in the same column: 42 becomes
// "42" and four blanks, and 0 is shown as six blanks.
std::string comboCountText(int64_t n) {
    if (n == 0)
        return std::string(6, ' ');
    std::string text = std::to_string(n);
    // The check keeps the unsigned subtraction from wrapping round; a figure of seven digits or
    // more is left at its full length.
    if (text.size() < 6)
        text.append(6 - text.size(), ' ');
    return text;
}

// Takes the part after the first backslash: "D:\Norvesta\VornSeRVer" gives Norvesta. A path
// without a backslash has one part and gives an empty name.
std::string nomeAZI(std::string_view path) {
    const std::vector<std::string> parts = vb::Split(path, "\\");
    return parts.size() > 1 ? parts[1] : std::string();
}

// Adds the text unless a row already has it, ignoring case, and returns true when it was added.
// The list keeps the spelling that came first.
bool devoAGGIUNGERE(platform::ListTable& listBox, const std::string& text) {
    for (const platform::ListRow& r : listBox.rows())
        if (vb::equalsNoCase(r.text(), text))
            return false;
    listBox.add(text);
    return true;
}

// Joins the codes of the two batches with "§", or gives the first alone when the list has no
// second. A list without an entry gives an empty text, which is what lists with no approval codes
// get.
std::string ApprovalCodes::toolTip(std::string_view listName) const {
    const auto it = byList.find(listName);
    if (it == byList.end())
        return {};
    std::string t = it->second.first;
    if (!it->second.second.empty())
        t += "§" + it->second.second;
    return t;
}

ApprovalCodes approvalCodesFromIni(const shell::Services& services) {
    ApprovalCodes codes;
    // A missing or blank setting becomes the placeholder, so a code that is expected but not set
    // stays visible and is not confused with a batch that needs none.
    auto read = [&](const std::string& key) {
        const std::string v = services.iniREAD(kApprovalSection, key);
        return v.empty() ? std::string(kApprovalPlaceholder) : v;
    };
    auto add = [&](const char* listName, int batchCodes) {
        // Lists without codes get no entry at all. When several rows name the same list, the first
        // one with codes decides and later ones are passed over.
        if (batchCodes <= 0 || codes.byList.count(listName))
            return;
        const std::string l = listName;
        // The keys are the list name and the batch: lvwRS, with two codes, reads lvwRS_008 and
        // lvwRS_009. A list with one code leaves the second blank, which toolTip takes as the sign
        // to omit the separator.
        codes.byList[l] = {read(l + "_008"), batchCodes > 1 ? read(l + "_009") : std::string()};
    };
    for (const JobEntry& e : kJobs)
        add(e.list, e.batchCodes);
    add(kZ6.list, kZ6.batchCodes);
    return codes;
}

// --- the routing and the job panel -----------------------------------------------------------

JobCatalogue::JobCatalogue(shell::Services& services, shell::MainWindowState& window,
                           ApprovalCodes approvals)
    : svc_(services), win_(window), approvals_(std::move(approvals)) {
    // Writes to the window's lists straight away, so the services and their tables must be ready
    // before the catalogue is made. The approval codes have been moved into the member by now,
    // where toolTip reads them.
    applyListSettings();
}

platform::ListTable& JobCatalogue::list(std::string_view name) { return svc_.window().table(name); }

void JobCatalogue::progress(std::string_view text) { win_.wipWARN(text, true); }

void JobCatalogue::applyListSettings() {
    // The texts are set in the store's list first, since showTexts passes on to the table what it
    // finds there. lvwPE is named by jobs 9 and 39 and is set twice; their customer texts must
    // stay alike, or the later row would win.
    auto apply = [&](const char* name, const char* customer) {
        shell::DocumentList& texts = svc_.waiting().list(name);
        texts.customer = customer;
        texts.approvals = approvals_.toolTip(name);
        shell::showTexts(texts, list(name));
    };
    for (const JobEntry& e : kJobs)
        if (std::string_view(e.list) != "lvwFILE")
            apply(e.list, e.customer);
    apply(kZ6.list, kZ6.customer);
}

void JobCatalogue::addCopy(platform::ListTable& target, shell::ListedDocument entry) {
    shell::addToList(svc_.waiting(), target, std::move(entry));
}

// Routes each document of lvwFILE to at most one list. Documents that fit no list are logged and
// stay in lvwFILE alone, so nothing is lost from the source.
void JobCatalogue::updateLIST() {
    platform::WindowState& w = svc_.window();
    platform::Dialogs& d = svc_.dialogs();
    platform::BusyCursor busy(d);
    progress("aggiorno i metadati con trkcode e clsid");
    win_.listeVISIBLE(false);
    shell::MainWindowState::initLVWDATA(w.lvwDATA);
    win_.initLVWCLEAR();

    shell::WaitingStore& store = svc_.waiting();
    // The documents are routed in the order lvwFILE shows them.
    const std::vector<shell::ListedDocument>& files = store.list(w.lvwFILE.name()).entries;
    win_.hBAR.setBarMin(0);
    win_.hBAR.setBarMax(static_cast<int32_t>(files.size()));
    progress("imposto le variabili per tariffa");
    progress("aggiungo i dati alla lista della tariffa");
    for (size_t i = 0; i < files.size(); ++i) {
        const shell::ListedDocument& e = files[i];
        const shell::WaitingDocument& doc = store.document(e);
        // Bar and events are served once in 64 documents to keep the loop quick. With 200
        // documents this happens at 64, 128 and 192, and the step after the loop brings the bar to
        // 200.
        if ((i + 1) % 64 == 0) {
            win_.hBAR.setBarValue(static_cast<int32_t>(i + 1));
            d.processEvents();
        }
        // Capitals are made for the comparison and the log; the document keeps its own spelling.
        const std::string t = vb::UCase(doc.tariff);
        const std::string c = vb::UCase(doc.client);
        const std::string& capBac = e.key;
        const int test = routingTestFor(t, c, capBac);
        // Both refusals must come before the table is read: 0 would index below its first row and
        // 37 beyond its last.
        if (test == 0) {
            svc_.logWRITE("    ", "", kLogNoBasin + capBac + ")");
            continue;
        }
        if (test == 37) {
            svc_.logWRITE("    ", "", kLogWrongCodes + t + "|" + c + ")");
            continue;
        }
        const RoutingTest& rt = kRouting[static_cast<size_t>(test - 1)];
        addCopy(list(rt.list), jobCopy(e));
        // These documents have already been placed. The line is an extra note for the tariffs PE,
        // PC and PS, not a refusal.
        if (rt.logReorder)
            svc_.logWRITE("    ", "", t + kLogNoReorder + capBac + ")");
    }
    win_.hBAR.setBarValue(static_cast<int32_t>(files.size()));
    d.processEvents();
    // The lists are left hidden here; jobMOSTRA later makes the chosen one visible.
    win_.listeVISIBLE(false);
    win_.hBAR.setBarValue(0);
}

// A simpler split than updateLIST, by tariff alone: clients and the 9999 test play no part. It
// empties just the three lists it fills, which keeps a second call from doubling their entries,
// and leaves the other lists as they were. Any tariff besides PT, RS and AR is logged and not
// copied.
void JobCatalogue::dividiTARIFFE() {
    platform::WindowState& w = svc_.window();
    shell::WaitingStore& store = svc_.waiting();
    for (platform::ListTable* l : {&w.lvwPT, &w.lvwRS, &w.lvwAR})
        shell::clearList(store, *l);
    for (const shell::ListedDocument& e : store.list(w.lvwFILE.name()).entries) {
        const std::string t = vb::UCase(store.document(e).tariff);
        if (t == "PT")
            addCopy(w.lvwPT, jobCopy(e));
        else if (t == "RS")
            addCopy(w.lvwRS, jobCopy(e));
        else if (t == "AR")
            addCopy(w.lvwAR, jobCopy(e));
        else
            svc_.logWRITE("    ", "", "codice tariffa postale errato (" + t + ")");
    }
}

void JobCatalogue::jobMOSTRA(int job) {
    const JobEntry* e = jobEntry(job);
    // Leaves before anything is touched, so for an unknown job, or for jobs 35 and 36, the list
    // and button shown before remain.
    if (!e || e->button == ButtonCaption::None)
        return;
    platform::WindowState& w = svc_.window();
    platform::Dialogs& d = svc_.dialogs();

    progress("aggiorno i metadati con trkcode e clsid");
    shell::MainWindowState::initLVWDATA(w.lvwDATA);
    win_.initLVWCLEAR();

    platform::ListTable& files = w.lvwFILE;
    // Job 4 shows lvwFILE itself, so nothing is copied for it. For other jobs the target must be a
    // different list, because the loop below reads lvwFILE's entries while adding to the target.
    platform::ListTable& target = job == 4 ? files : list(e->list);
    shell::WaitingStore& store = svc_.waiting();
    win_.hBAR.setBarMin(0);
    win_.hBAR.setBarMax(static_cast<int32_t>(files.count()));
    progress("imposto le variabili per tariffa");

    if (job != 4) {
        const std::string_view code = e->showCode;
        const std::string_view client = e->showClient;
        const std::vector<shell::ListedDocument>& listed = store.list(files.name()).entries;
        for (size_t i = 0; i < listed.size(); ++i) {
            const shell::WaitingDocument& src = store.document(listed[i]);
            if ((i + 1) % 64 == 0) {
                win_.hBAR.setBarValue(static_cast<int32_t>(i + 1));
                d.processEvents();
            }
            const std::string& t = src.tariff;
            const std::string& c = src.client;
            // Without a client the code may be either the tariff or the client: AV finds the
            // documents of client AV whatever their tariff. With a client both must fit, which
            // keeps MP's V1 documents in job 42 apart from MV's in job 44. The codes are compared
            // as stored, without the capitals updateLIST makes.
            const bool match =
                client.empty() ? (t == code || c == code) : (t == code && c == client);
            if (!match)
                continue;
            // The number shown is the document's place in lvwFILE, not in the target: the 37th
            // document gives 00037 even if it is the first to match.
            progress(vb::Format(static_cast<int64_t>(i + 1), "00000") +
                     " aggiungo i dati alla lista della tariffa");
            // The copy's key is its area and its own place in the list.
            shell::ListedDocument copy = jobCopy(listed[i]);
            // Two characters of the source key and the next place: for a source key starting with
            // RM, the third copy gets RM|0003. The count is read before the copy is added, hence
            // the 1. The padding keeps the keys equally long up to 9999 copies.
            copy.key = vb::Left(listed[i].key, 2) + "|" +
                       vb::Format(static_cast<int64_t>(target.count() + 1), "0000");
            addCopy(target, std::move(copy));
        }
    }
    shown_ = &target;
    // Reads the tag, not the job passed in. cmbJOBS_Click therefore sets the tag before it calls
    // this method; a direct call would be judged by the last combo choice.
    const int duJob = static_cast<int>(vb::Val(win_.cmdMakeDUTag));
    win_.cmdMakeDUEnabled = duJob == 6 || duJob == 7 || (duJob >= 42 && duJob <= 45);
    // Has to come before the target is shown: for job 4 both are the same table, and hiding it
    // later would leave nothing visible.
    files.setVisible(false);

    std::string caption;
    bool enable = true;
    switch (e->button) {
    // Takes the text of the selected row, count included, so the caption follows the combo's
    // selection and not the job passed in. Without a selection it is empty.
    case ButtonCaption::Combo: {
        const platform::ListTable& combo = w.cmbJOBS;
        const std::optional<size_t> sel = combo.selected();
        caption = sel ? combo.row(*sel).text() : std::string();
        break;
    }
    case ButtonCaption::Fixed:
        caption = e->caption;
        break;
    case ButtonCaption::SmartPro:
        // Needs the filled target, so the caption can be chosen only after the copying above. 100
        // documents or more give the SMART caption, 99 or fewer the PRO one.
        caption = target.count() > 99 ? e->caption : e->captionPro;
        break;
    case ButtonCaption::Disabled:
    case ButtonCaption::None:
        caption = kNotForThisTariff;
        enable = false;
        break;
    }
    // The tag carries the job number for the button, so it is set only along with enabling. An
    // empty list disables the button and leaves the earlier caption and tag standing; a job that
    // cannot be run replaces the caption but not the tag.
    if (!enable) {
        win_.cmdEXPCaption = caption;
        win_.cmdEXPEnabled = false;
    } else if (!target.empty()) {
        win_.cmdEXPTag = std::to_string(job);
        win_.cmdEXPCaption = caption;
        win_.cmdEXPEnabled = true;
    } else {
        win_.cmdEXPEnabled = false;
    }

    // Sorting and sizing need the finished rows and are done while the list is still to be shown.
    // The keys were given in copying order, so they do not change with the sorting.
    shell::sortList(store, target, docrow::kCapBac);
    shell::lvwAUTOSIZE(target, win_.measure, false);
    target.setVisible(true);
    win_.hBAR.setBarValue(0);
    win_.changed();
}

// Rebuilds the combo from the store's documents. Rows and counts are added in step, so that the
// same index leads to both; a row added without a count would shift the counts after it.
void JobCatalogue::initJOBS() {
    platform::ListTable& combo = svc_.window().cmbJOBS;
    const std::vector<shell::WaitingDocument>& files = svc_.waiting().documents();
    combo.clear();
    comboCounts_.clear();
    platform::ListRow first;
    first.cells = {kAllDocuments};
    // The first entry stands for job 4, which shows lvwFILE unfiltered. Its count is kept as 0,
    // and its text carries no figure.
    first.itemData = 4;
    combo.add(std::move(first));
    comboCounts_.push_back(0);
    for (int job : kComboOrder) {
        const JobEntry* e = jobEntry(job);
        const int64_t count = comboCount(files, e->countClients, e->countTariff);
        platform::ListRow r;
        // Twelve PT documents give "12", four blanks and the label. The job number travels in
        // itemData, so the text is never read back to find the job.
        r.cells = {comboCountText(count) + e->comboLabel};
        r.itemData = job;
        combo.add(std::move(r));
        comboCounts_.push_back(static_cast<int>(count));
    }
    // Done last, once the combo is complete, because choosing an entry runs jobMOSTRA at once.
    // Rebuilding the combo therefore also returns the view to all documents.
    chooseComboEntry(0);
}

void JobCatalogue::cmbJOBS_Click() {
    platform::ListTable& combo = svc_.window().cmbJOBS;
    const std::optional<size_t> sel = combo.selected();
    // An empty selection or an entry without text is ignored, which leaves the tag, the list and
    // the button as they were.
    if (!sel || combo.row(*sel).text().empty())
        return;
    const int job = static_cast<int>(combo.row(*sel).itemData);
    // Must precede the call below, which reads this tag to decide whether cmdMakeDU is enabled.
    win_.cmdMakeDUTag = std::to_string(job);
    jobMOSTRA(job);
}

// Selects the entry and then runs the click handler itself, so a choice made by the program has
// the same effects as one made by the user.
void JobCatalogue::chooseComboEntry(size_t index) {
    svc_.window().cmbJOBS.select(index);
    cmbJOBS_Click();
}

void JobCatalogue::setJOBS(bool show) {
    win_.picEXPVisible = show;
    win_.changed();
}

// Gives a copy of the panel's state, so later changes to the window do not reach a view already
// handed out.
JobPanelView JobCatalogue::jobPanel() const {
    JobPanelView v;
    const platform::ListTable& combo = svc_.window().cmbJOBS;
    for (size_t i = 0; i < combo.count(); ++i) {
        ComboEntry e;
        e.text = combo.row(i).text();
        e.job = static_cast<int>(combo.row(i).itemData);
        // Rows and counts normally match, as initJOBS fills them together; a row beyond the counts
        // is given 0 rather than read past the end.
        e.count = i < comboCounts_.size() ? comboCounts_[i] : 0;
        v.combo.push_back(std::move(e));
    }
    v.selected = combo.selected();
    v.cmdEXPCaption = win_.cmdEXPCaption;
    v.cmdEXPTag = win_.cmdEXPTag;
    v.cmdEXPEnabled = win_.cmdEXPEnabled;
    v.cmdMakeDUTag = win_.cmdMakeDUTag;
    v.cmdMakeDUEnabled = win_.cmdMakeDUEnabled;
    // With no list shown yet the name is empty, which keeps the null pointer out of the view.
    v.shownList = shown_ ? shown_->name() : std::string();
    v.visible = win_.picEXPVisible;
    return v;
}

} // namespace vorn::jobs
