// The routing of waiting documents into the per-job lists, the job combo with its counts and
// the job panel's buttons.
#include "CatalogueRig.h"
#include "shell/operations_recorder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace vorn;
using namespace vorn::jobs;
using vorn::test::CatalogueRig;

namespace {

// One case per routing test, in the table's order, with the irregular rows.
struct RouteCase {
    const char* tariff;
    const char* client;
    // Area, a bar and the basin number. addDocument stores it as the basin key and builds the page
    // key from it, so EU|0164 with the default three pages gives EU|0164|003.
    const char* capBac;
    // The value routingTestFor must answer. 1 to 36 are entries of routingTests(); 0 means the
    // basin stopped the document, and 37, one past the table, means no test took its tariff and
    // client.
    int test;
    const char* list; // "" nowhere
};
// Each row stands at the index of its own test number, 0 to 37, so a new routing test needs its
// row in the matching place. Tariff and client count together: V1 goes to lvwV1 for the client MP
// but to lvwM1 for MV, and QA is taken for QS but not for QC.
const RouteCase kRouteCases[] = {
    {"PT", "NA", "EU|9999", 0, ""}, // no basin: not for a job that orders by basin
    {"JA", "JO", "EU|0164", 1, "lvwJA"},
    {"JK", "JO", "EU|0164", 2, "lvwJO"},
    {"PT", "NA", "EU|0164", 3, "lvwPT"},
    {"RS", "HX", "AM|0003", 4, "lvwRS"},
    {"AR", "OP", "CP|0010", 5, "lvwAR"},
    {"SM", "AV", "EU|0164", 6, "lvwSM"}, // the tariff wins over the client AV
    {"EQ", "EQ", "EU|0164", 7, "lvwEQ"},
    {"PE", "NA", "EU|9999", 8, "lvwPE"}, // no basin needed for foreign mail
    {"PC", "NA", "EU|9999", 9, "lvwPC"},
    {"PR", "AV", "EU|0164", 10, "lvwAV"},
    {"PR", "TB", "EU|0164", 11, "lvwTB"},
    {"ZX", "Z1", "EU|0164", 12, "lvwZ1"},
    {"ZX", "Z2", "EU|0164", 13, "lvwZ2"},
    {"ZX", "Z3", "EU|0164", 14, "lvwZ3"},
    {"ZX", "Z4", "EU|0164", 15, "lvwZ4"},
    {"ZX", "Z5", "EU|0164", 16, "lvwZ5"},
    {"QA", "QS", "EU|0164", 17, "lvwQA"},
    {"QR", "QS", "EU|0164", 18, "lvwQR"},
    {"ZX", "Z7", "EU|0164", 19, "lvwZ7"},
    {"ZX", "Z8", "EU|0164", 20, "lvwZ8"},
    {"ZX", "Z9", "EU|0164", 21, "lvwZ9"},
    {"ZX", "ZA", "EU|0164", 22, "lvwZA"},
    {"ZX", "ZB", "EU|0164", 23, "lvwZB"},
    {"KA", "KE", "EU|0164", 24, "lvwKA"},
    {"KB", "KE", "EU|0164", 25, "lvwKB"},
    {"KC", "KL", "EU|0164", 26, "lvwKC"},
    {"KD", "KE", "EU|0164", 27, "lvwKD"},
    {"K2", "KE", "EU|0164", 28, "lvwK2"},
    {"K1", "KL", "EU|0164", 29, "lvwK1"},
    {"PS", "QS", "EU|9999", 30, "lvwPS"},
    {"XM", "XV", "EU|0164", 31, "lvwXM"},
    {"SR", "XV", "EU|0164", 32, "lvwSR"},
    {"V1", "MP", "EU|0164", 33, "lvwV1"},
    {"V2", "MP", "EU|0164", 34, "lvwV2"},
    {"V1", "MV", "EU|0164", 35, "lvwM1"},
    {"V2", "MV", "EU|0164", 36, "lvwM2"},
    {"QA", "QC", "EU|0164", 37, ""}, // counted for job 27, routed nowhere
};

} // namespace

// Checks each route twice: the number that routingTestFor computes from the bare codes, and the
// list in which a real document ends after updateLIST. A wrong number and a wrong link from number
// to list therefore fail separately.
TEST(CatalogueRouting, EveryTestRoutesItsDocument) {
    for (const RouteCase& c : kRouteCases) {
        SCOPED_TRACE(std::string(c.tariff) + "/" + c.client + " " + c.capBac);
        EXPECT_EQ(routingTestFor(c.tariff, c.client, c.capBac), c.test);
        // A new rig for each case, so that the one document added here is the only one that a list
        // can hold.
        CatalogueRig rig;
        const std::string id = rig.addDocument(c.tariff, c.client, c.capBac);
        rig.catalogue->updateLIST();
        size_t holding = 0;
        // Walks all the job lists instead of looking up the expected one, so that a document
        // copied into a second list is noticed as well.
        for (platform::ListTable* l : rig.tables().jobLists()) {
            if (l->empty())
                continue;
            // Counts the lists that are not empty. A document routed twice would give 2 here, even
            // if one of the two lists were the right one.
            ++holding;
            EXPECT_EQ(l->name(), c.list);
            EXPECT_EQ(CatalogueRig::ids(*l), std::vector<std::string>{id});
        }
        // The first character of the name is the test: an empty name ends at once and asks for no
        // filled list, any other name for exactly one.
        EXPECT_EQ(holding, *c.list ? 1u : 0u);
    }
    // The 36 tests of the table are numbered in order and the "9999" test knows no case.
    ASSERT_EQ(routingTests().size(), 36u);
    // The position in the table and the stored number must agree, entry 0 holding test 1 and entry
    // 35 holding test 36.
    for (size_t i = 0; i < routingTests().size(); ++i)
        EXPECT_EQ(routingTests()[i].test, static_cast<int>(i + 1));
    // The area in front of the bar plays no part: an unknown one is refused like EU when the basin
    // is 9999.
    EXPECT_EQ(routingTestFor("RS", "NA", "xx|9999"), 0);
    // Five digits that end in 9999 are refused too, so the mark need not follow the bar directly.
    EXPECT_EQ(routingTestFor("RS", "NA", "EU|09999"), 0);
    // Three nines are not the mark, so this document reaches the ordinary RS test, number 4.
    EXPECT_EQ(routingTestFor("RS", "NA", "EU|999"), 4);
}

// Runs one large set of documents through the whole path: routing into the lists, the copies, the
// log, a second routing, the combo counts and the choice of an entry. The later expectations
// depend on the exact documents and their order, so adding or moving a doc() line means correcting
// the row indexes, counts and log lines below.
TEST(CatalogueRouting, ManyProductsAndClientsFillEveryList) {
    CatalogueRig rig;
    std::map<std::string, std::vector<std::string>> expected;
    // Adds a document and notes its CLSID under the list that must receive it. An empty list name
    // notes nothing, so such a document turns up as a surplus id if any list takes it. The ids are
    // noted in the order of adding, which is also the order the lists must have after routing.
    auto doc = [&](const char* t, const char* c, const char* list, const char* capBac = "EU|0164") {
        const std::string id = rig.addDocument(t, c, capBac);
        if (*list)
            expected[list].push_back(id);
    };
    doc("PT", "NA", "lvwPT");
    doc("PT", "NA", "", "EU|9999");
    // This is row 2 of the main list and row 1 of lvwPT, because the document before it is not
    // routed. The comparison of a copy with its source further down uses these two indexes.
    doc("pt", "na", "lvwPT", "CP|0003"); // routed on the upper-cased codes
    doc("RS", "NF", "lvwRS", "AM|0010");
    doc("RS", "HX", "lvwRS", "EU|0001");
    // An empty client is still routed by the tariff RS.
    doc("RS", "", "lvwRS", "EU|0001");
    doc("AR", "OP", "lvwAR", "EU|0002");
    doc("SM", "OX", "lvwSM");
    doc("SM", "AV", "lvwSM");
    doc("EQ", "EQ", "lvwEQ");
    doc("PE", "NA", "lvwPE", "EU|9999");
    doc("PE", "QS", "lvwPE");
    doc("PC", "NA", "lvwPC", "EU|0006");
    doc("PR", "AV", "lvwAV");
    doc("XX", "AV", "lvwAV");
    doc("PR", "TB", "lvwTB");
    // Z6 is left out of this run of clients because it has no route; it is added on its own below.
    for (const char* z : {"Z1", "Z2", "Z3", "Z4", "Z5", "Z7", "Z8", "Z9", "ZA", "ZB"})
        doc("ZX", z, (std::string("lvw") + z).c_str());
    doc("QA", "QS", "lvwQA");
    doc("QA", "QC", "");
    doc("QR", "QS", "lvwQR");
    doc("QR", "QE", "");
    doc("KA", "KE", "lvwKA");
    doc("KB", "KE", "lvwKB");
    doc("KC", "KL", "lvwKC");
    doc("KD", "KE", "lvwKD");
    doc("K2", "KE", "lvwK2");
    doc("K1", "KL", "lvwK1");
    doc("PS", "QS", "lvwPS");
    doc("XM", "XV", "lvwXM");
    doc("SR", "XV", "lvwSR");
    doc("V1", "MP", "lvwV1");
    doc("V2", "MP", "lvwV2");
    doc("V1", "MV", "lvwM1");
    doc("V2", "MV", "lvwM2");
    doc("JA", "JO", "lvwJA");
    doc("JK", "JO", "lvwJO");
    // A second KA document, so that lvwKA must hold two ids in order and the KA entry of the combo
    // must count 2.
    doc("KA", "KE", "lvwKA");
    doc("ZZ", "ZZ", "");
    doc("ZX", "Z6", ""); // lvwZ6 is never filled
    doc("V1", "XX", "");
    doc("NO", "OX", ""); // inactive jobs 10 and 26
    doc("PL", "OX", "");

    // Only routing runs here, no job is shown yet, so the lists hold plain copies in the order of
    // the main list.
    rig.catalogue->updateLIST();

    // A list with no entry in the expected map must be empty, so stray copies are caught in every
    // job list. Routing fills the lists without bringing any of them to the front.
    for (platform::ListTable* l : rig.tables().jobLists()) {
        SCOPED_TRACE(l->name());
        const auto it = expected.find(l->name());
        EXPECT_EQ(CatalogueRig::ids(*l),
                  it == expected.end() ? std::vector<std::string>{} : it->second);
        EXPECT_FALSE(l->visible());
    }
    for (const char* empty : {"lvwNO", "lvwPL", "lvwZ6"})
        EXPECT_TRUE(rig.tables().table(empty).empty()) << empty;
    // 43 documents were routed and 8 were not. Routing copies rows and does not move them, so all
    // 51 are still here.
    EXPECT_EQ(rig.lvwFILE().count(), 51u); // the main list keeps every document

    // A copy: running number empty, sub-items and tool tip as the source, no tag.
    const platform::ListRow& src = rig.lvwFILE().row(2);
    const platform::ListRow& copy = rig.tables().lvwPT.row(1);
    EXPECT_EQ(copy.text(), "");
    // Starts at column 1 because column 0 is the running number, which the copy leaves blank.
    for (size_t c = 1; c < docrow::kColumns; ++c)
        EXPECT_EQ(copy.cell(c), src.cell(c)) << c;
    EXPECT_EQ(copy.toolTip, src.toolTip);
    EXPECT_EQ(copy.tag, "");

    // The lines come in document order, 12 in all: one for each of the 8 documents that were not
    // routed and 4 notices for PE, PC and PS. A notice does not mean refusal: those four documents
    // are in their lists, and the notice is written for a good basin such as EU|0164 as well as
    // for EU|9999.
    EXPECT_EQ(rig.logLines(), (std::vector<std::string>{
                                  "    [PE|PC|PS] CAP di destinazione non gestibile (EU|9999)",
                                  "    PE Riordino per bacini non necessario (EU|9999)",
                                  "    PE Riordino per bacini non necessario (EU|0164)",
                                  "    PC Riordino per bacini non necessario (EU|0006)",
                                  "    codice tariffa postale o cliente errati (QA|QC)",
                                  "    codice tariffa postale o cliente errati (QR|QE)",
                                  "    PS Riordino per bacini non necessario (EU|0164)",
                                  "    codice tariffa postale o cliente errati (ZZ|ZZ)",
                                  "    codice tariffa postale o cliente errati (ZX|Z6)",
                                  "    codice tariffa postale o cliente errati (V1|XX)",
                                  "    codice tariffa postale o cliente errati (NO|OX)",
                                  "    codice tariffa postale o cliente errati (PL|OX)",
                              }));

    // Routing again gives the same lists (they are emptied first) and logs the lines again.
    rig.catalogue->updateLIST();
    // Without the emptying, lvwKA would now hold four ids, each of its two documents twice.
    EXPECT_EQ(CatalogueRig::ids(rig.tables().lvwKA), expected["lvwKA"]);
    // The log is not cleared between routings: 12 lines from the first and the same 12 from the
    // second.
    EXPECT_EQ(rig.logLines().size(), 24u);

    // The combo counts look at the tariff and client columns only, letter case ignored.
    rig.catalogue->initJOBS();
    // Each text after the first is the count, padded with blanks to six characters, followed by
    // the job's name. The counts can differ from the lengths of the routed lists: PT counts 3
    // although lvwPT took only 2 documents, and QA counts 2 although lvwQA took 1.
    const std::vector<std::string> combo = {
        "Vedi tutti gli invii",
        "3     Fendrasi (PT) P Time",   // the "9999" and the lower-case one count too
        "3     Fendrasi (RS) R Market", // an empty client is in every set
        "1     Fendrasi (AR) R Market a/r",
        "1     Fendrasi (PC) P Contest",
        "1     Fendrasi (PE) P Estera",
        "2     QEMAR (QA) R Market a/r", // QC counts, though no job builds it
        "2     QEMAR (QR) R Market",
        "1     QEMAR (PS) P Normale",
        "1     QEMAR (PE) P Estera",
        "1     VELDRA M PLUS (V1) R SMART",
        "1     VELDRA M PLUS (V2) R SMART a/r",
        "1     VELDRA M (V1) R SMART",
        "1     VELDRA M (V2) R SMART a/r",
        "1     OXEL (SM) R Smart", // the client AV is not in OX|LF
        "2     KEZO (KA) R Smart a/r",
        "1     KEZO (KB) R Smart",
        "1     KEZO L (KC) R Smart a/r",
        "1     KEZO L (KD) R Smart",
        "1     KEZO (K1) P Anonima",
        "1     KEZO (K2) P Semplice",
        "1     JOLB (JK) R Market",
        "1     JOLB (JA) R Market a/r",
    };
    // A snapshot taken before an entry is chosen; the state after the choice is read into a second
    // view below.
    const JobPanelView panel = rig.catalogue->jobPanel();
    ASSERT_EQ(panel.combo.size(), combo.size());
    // The job of each combo entry, index for index with the texts above. The order is that of the
    // display and not of the job numbers, so an entry must be turned into a job through this field
    // and not by its position.
    const int jobs[] = {4,  5,  6, 7,  32, 9,  27, 37, 38, 39, 42, 43,
                        44, 45, 8, 28, 29, 30, 31, 41, 40, 13, 14};
    // The count is read back from the first six characters, so "3     " gives 3. Entry 0 has no
    // number there, and std::stoi would throw on its text, hence the separate 0.
    for (size_t i = 0; i < combo.size(); ++i) {
        EXPECT_EQ(panel.combo[i].text, combo[i]) << i;
        EXPECT_EQ(panel.combo[i].job, jobs[i]) << i;
        EXPECT_EQ(panel.combo[i].count, i == 0 ? 0 : std::stoi(combo[i].substr(0, 6))) << i;
    }
    // initJOBS chose the first entry: job 4, the main list, the buttons off.
    EXPECT_EQ(panel.selected, std::optional<size_t>(0));
    EXPECT_EQ(panel.shownList, "lvwFILE");
    EXPECT_EQ(panel.cmdMakeDUTag, "4");
    EXPECT_FALSE(panel.cmdMakeDUEnabled);
    EXPECT_EQ(panel.cmdEXPCaption, kNotForThisTariff);
    EXPECT_FALSE(panel.cmdEXPEnabled);
    // The routing had filled these lists; showing job 4 empties them again, so they carry copies
    // only until the next job is shown.
    for (platform::ListTable* l : rig.tables().jobLists())
        EXPECT_TRUE(l->empty()) << l->name();
    EXPECT_TRUE(rig.lvwFILE().visible());

    // Choosing an entry shows its job: RS documents in area order, the DU button armed.
    rig.catalogue->chooseComboEntry(2);
    // The entry's text becomes the caption of the button and its job number the tag of both
    // buttons. The DU button had the tag 4 before, and must follow to 6.
    const JobPanelView rs = rig.catalogue->jobPanel();
    EXPECT_EQ(rs.shownList, "lvwRS");
    EXPECT_EQ(rs.cmdEXPCaption, "3     Fendrasi (RS) R Market");
    EXPECT_EQ(rs.cmdEXPTag, "6");
    EXPECT_TRUE(rs.cmdEXPEnabled);
    EXPECT_EQ(rs.cmdMakeDUTag, "6");
    EXPECT_TRUE(rs.cmdMakeDUEnabled);
    const platform::ListTable& lvwRS = rig.tables().lvwRS;
    ASSERT_EQ(lvwRS.count(), 3u);
    // The copies are keyed by area and their own place: AM|0001, EU|0002, EU|0003.
    EXPECT_EQ(lvwRS.cell(0, docrow::kCapBac), "AM|0001");
    // Both EU sources had the basin EU|0001, yet the copies get different numbers: the part after
    // the bar is now the copy's place in the list, no longer the basin.
    EXPECT_EQ(lvwRS.cell(1, docrow::kCapBac), "EU|0002");
    EXPECT_EQ(lvwRS.cell(2, docrow::kCapBac), "EU|0003");
    EXPECT_TRUE(lvwRS.visible());
    EXPECT_FALSE(rig.lvwFILE().visible());
}

// With no documents the combo still offers all its 23 entries. A count of zero is written as six
// blanks and not as "0", so the names stay in the same column.
TEST(CatalogueRouting, EmptyMainListGivesBlankCounts) {
    CatalogueRig rig;
    rig.catalogue->initJOBS();
    const JobPanelView p = rig.catalogue->jobPanel();
    ASSERT_EQ(p.combo.size(), 23u);
    EXPECT_EQ(p.combo[0].text, "Vedi tutti gli invii");
    // Entry 0 has no count column and was compared as a whole above.
    for (size_t i = 1; i < p.combo.size(); ++i)
        EXPECT_EQ(p.combo[i].text.substr(0, 6), "      ") << p.combo[i].text;
    EXPECT_EQ(p.combo[1].text, "      Fendrasi (PT) P Time");
}

// Calls the counting directly with a set of clients and a tariff, to fix how the client is matched
// and how the number is padded. The documents are chosen so that each rule changes one of the
// totals.
TEST(CatalogueRouting, CountTextRules) {
    CatalogueRig rig;
    for (int i = 0; i < 12; ++i)
        rig.addDocument("PT", "NA");
    // Counted for PT: both the tariff and the client, found as OO in the first set, match in spite
    // of their lower case.
    rig.addDocument("pt", "oo");
    rig.addDocument("PT", "");   // an empty client occurs in every set
    rig.addDocument("PT", "F|"); // the client is looked for inside the set's text
    rig.addDocument("PT", "QE");
    // NA is in the first set, but the tariff is not PT, so this one must not be counted.
    rig.addDocument("RS", "NA");
    // 12 documents of NA, one of oo, one with an empty client and one of "F|", which occurs inside
    // "NF|NA", make 15. QE is not in this set and the RS document has another tariff.
    EXPECT_EQ(comboCountText(comboCount(rig.svc().waiting().documents(), "NF|NA|HX|OP|OO", "PT")),
              "15    ");
    // Here only the QE document and the one with the empty client match: "F|" does not occur in
    // this text.
    EXPECT_EQ(comboCountText(comboCount(rig.svc().waiting().documents(), "QE|QC|QS", "PT")),
              "2     ");
    // The empty client would match this set too, but its tariff is PT and not KA, so nothing is
    // counted and the text is blank.
    EXPECT_EQ(comboCountText(comboCount(rig.svc().waiting().documents(), "KE|KL", "KA")), "      ");
    EXPECT_EQ(comboCountText(comboCount({}, "KE|KL", "KA")), "      ");
}

// Tests both sides of the limit: 99 documents still give the PRO caption, 100 give SMART. The
// combo entry keeps one text for both, so only the caption of the button shows the difference.
TEST(CatalogueRouting, KezoCaptionFollowsTheHundredDocumentRule) {
    for (int n : {99, 100}) {
        SCOPED_TRACE(n);
        CatalogueRig rig;
        // Alternates the areas, AM for even i and EU for odd, so that the two are mixed in the
        // main list until it is sorted.
        for (int i = 0; i < n; ++i)
            rig.addDocument("KA", "KE", i % 2 ? "EU|0164" : "AM|0003");
        rig.addDocument("KB", "KE"); // another KEZO product: not in job 28's list
        rig.catalogue->initJOBS();
        const JobPanelView p0 = rig.catalogue->jobPanel();
        // Finds the entry by its job number, so this test does not depend on the order of the
        // combo.
        size_t entry = 0;
        while (entry < p0.combo.size() && p0.combo[entry].job != 28)
            ++entry;
        // Stops the test if job 28 has no entry, since the index is used on the vector right
        // after.
        ASSERT_LT(entry, p0.combo.size());
        // The count column stays six wide: two digits and four blanks for 99, three digits and
        // three blanks for 100.
        EXPECT_EQ(p0.combo[entry].text,
                  std::to_string(n) + (n == 99 ? "    " : "   ") + "KEZO (KA) R Smart a/r");
        rig.catalogue->chooseComboEntry(entry);
        const JobPanelView p = rig.catalogue->jobPanel();
        EXPECT_EQ(p.shownList, "lvwKA");
        EXPECT_EQ(rig.tables().lvwKA.count(), static_cast<size_t>(n));
        EXPECT_EQ(p.cmdEXPCaption,
                  n > 99 ? "KEZO - Raccomandata SMART A/R" : "KEZO - Raccomandata PRO A/R");
        EXPECT_EQ(p.cmdEXPTag, "28");
        EXPECT_TRUE(p.cmdEXPEnabled);
        EXPECT_FALSE(p.cmdMakeDUEnabled);
        // Job 4 sorted the main list by basin when the combo was filled, so the copies take
        // the AM documents first; the list is sorted by the copies' own keys.
        const platform::ListTable& ka = rig.tables().lvwKA;
        // The first two AM documents were added as numbers 1 and 3. Copied from an unsorted list
        // they would be AM|0001 and AM|0003; 0001 and 0002 show that the sources were sorted
        // before the copying.
        EXPECT_EQ(ka.cell(0, docrow::kCapBac), "AM|0001");
        EXPECT_EQ(ka.cell(1, docrow::kCapBac), "AM|0002");
        // Only the area is compared, because the number after it depends on n.
        EXPECT_EQ(ka.cell(static_cast<size_t>(n) - 1, docrow::kCapBac).substr(0, 3), "EU|");
    }
}

namespace {

// One case per job of the catalogue: a document the job's list takes and what the panel
// shows for it. combo = the entry's position in the combo (0: shown by number).
struct ShowCase {
    int job;
    const char* tariff;
    const char* client;
    const char* list;
    const char* caption; // nullptr: the combo entry's text
    // Whether the cmdEXP button is on. When it is off, its tag is expected to be empty as well.
    bool enabled;
    // Whether the cmdMakeDU button is on. It is so only for jobs 6, 7 and 42 to 45, which are all
    // chosen through the combo here.
    bool du;
    // An index into panel.combo. 0 is free to mean "no entry" because position 0 belongs to job 4,
    // which has no row in this table.
    size_t combo;
};
// Rows without a caption need a combo position, since the expected caption is then taken from that
// entry. Showing a job has its own matching, apart from the routing: NO/OX is routed nowhere, yet
// job 10 takes it into lvwNO and job 26 into lvwPL.
const ShowCase kShowCases[] = {
    {5, "PT", "NA", "lvwPT", nullptr, true, false, 1},
    {6, "RS", "NA", "lvwRS", nullptr, true, true, 2},
    {7, "AR", "NA", "lvwAR", nullptr, true, true, 3},
    {8, "SM", "OX", "lvwSM", nullptr, true, false, 14},
    {9, "PE", "NA", "lvwPE", nullptr, true, false, 5},
    {10, "NO", "OX", "lvwNO", kNotForThisTariff, false, false, 0},
    {11, "PR", "AV", "lvwAV", "AVENDRO - Invii Multipli", true, false, 0},
    {12, "PR", "TB", "lvwTB", "TEBULO - Invii Multipli", true, false, 0},
    {13, "JK", "JO", "lvwJO", nullptr, true, false, 21},
    {14, "JA", "JO", "lvwJA", nullptr, true, false, 22},
    {15, "ZX", "Z1", "lvwZ1", "Z XOD - Raccomandata MARKET A/R", true, false, 0},
    {16, "ZX", "Z2", "lvwZ2", "Z PRV - Raccomandata MARKET A/R", true, false, 0},
    {17, "ZX", "Z3", "lvwZ3", "Z FIZU - Raccomandata MARKET A/R", true, false, 0},
    {18, "ZX", "Z4", "lvwZ4", "Z OSMI - Raccomandata MARKET A/R", true, false, 0},
    {19, "ZX", "Z5", "lvwZ5", "Z DUVRA - Raccomandata MARKET A/R", true, false, 0},
    {20, "ZX", "Z7", "lvwZ7", "Z PEV - Raccomandata MARKET A/R", true, false, 0},
    {21, "ZX", "Z8", "lvwZ8", "Z FUZ - Raccomandata MARKET A/R", true, false, 0},
    {22, "ZX", "Z9", "lvwZ9", "Z BELSIRA - Raccomandata MARKET A/R", true, false, 0},
    {23, "ZX", "ZA", "lvwZA", "Z CORMALE - Raccomandata MARKET A/R", true, false, 0},
    {24, "ZX", "ZB", "lvwZB", "Z FALDIVENTO - Raccomandata MARKET A/R", true, false, 0},
    {25, "EQ", "EQ", "lvwEQ", "EQ ENERGIA - Posta CONTEST", true, false, 0},
    {26, "NO", "OX", "lvwPL", "OXEL - Posta LIGHT", true, false, 0},
    {27, "QA", "QS", "lvwQA", nullptr, true, false, 6},
    {28, "KA", "KE", "lvwKA", "KEZO - Raccomandata PRO A/R", true, false, 15},
    {29, "KB", "KE", "lvwKB", "KEZO - Raccomandata PRO", true, false, 16},
    {30, "KC", "KL", "lvwKC", "KEZO LEGALE - Raccomandata PRO A/R", true, false, 17},
    {31, "KD", "KE", "lvwKD", "KEZO LEGALE - Raccomandata PRO", true, false, 18},
    {32, "PC", "NA", "lvwPC", nullptr, true, false, 4},
    {37, "QR", "QS", "lvwQR", nullptr, true, false, 7},
    {38, "PS", "QS", "lvwPS", nullptr, true, false, 8},
    {39, "PE", "QS", "lvwPE", nullptr, true, false, 9},
    {40, "K2", "KE", "lvwK2", nullptr, true, false, 20},
    {41, "K1", "KE", "lvwK1", nullptr, true, false, 19},
    {42, "V1", "MP", "lvwV1", "VELDRA MERSO P - Raccomandata SMART", true, true, 10},
    {43, "V2", "MP", "lvwV2", "VELDRA MERSO P - Raccomandata SMART A/R", true, true, 11},
    {44, "V1", "MV", "lvwM1", "VELDRA MERSO - Raccomandata SMART", true, true, 12},
    {45, "V2", "MV", "lvwM2", "VELDRA MERSO - Raccomandata SMART A/R", true, true, 13},
};

} // namespace

TEST(CatalogueRouting, EveryJobShowsItsList) {
    for (const ShowCase& c : kShowCases) {
        SCOPED_TRACE(c.job);
        CatalogueRig rig;
        const std::string id = rig.addDocument(c.tariff, c.client);
        // A document that no job takes, so that a list filled without any filter would show two
        // ids and fail.
        rig.addDocument("ZZ", "YY");
        rig.catalogue->initJOBS();
        const JobPanelView before = rig.catalogue->jobPanel();
        // Jobs with an entry are chosen as a user would choose them; the others are first shown to
        // be absent from the combo and then called by number.
        if (c.combo) {
            ASSERT_EQ(before.combo[c.combo].job, c.job);
            rig.catalogue->chooseComboEntry(c.combo);
        } else {
            for (const ComboEntry& e : before.combo)
                EXPECT_NE(e.job, c.job);
            rig.catalogue->jobMOSTRA(c.job);
        }
        const JobPanelView p = rig.catalogue->jobPanel();
        EXPECT_EQ(p.shownList, c.list);
        EXPECT_EQ(CatalogueRig::ids(rig.tables().table(c.list)), std::vector<std::string>{id});
        // The view from before the choice supplies the text, so the caption is compared with what
        // the combo offered and not with itself.
        EXPECT_EQ(p.cmdEXPCaption, c.caption ? std::string(c.caption) : before.combo[c.combo].text);
        EXPECT_EQ(p.cmdEXPEnabled, c.enabled);
        // The rig is new, so a disabled button has no tag yet. On a used panel the tag of an
        // earlier job stays, as ShowingMatchesExactCodes checks.
        EXPECT_EQ(p.cmdEXPTag, c.enabled ? std::to_string(c.job) : std::string());
        EXPECT_EQ(p.cmdMakeDUEnabled, c.du);
    }
    EXPECT_EQ(std::size(kShowCases) + 3, jobCatalogue().size()); // + jobs 4, 35 and 36
}

// A request for a job that cannot be shown must leave the panel as initJOBS set it, even with
// waiting documents that have a route. The numbers cover catalogue jobs 35 and 36, the gap at 33
// and 34, and one number on each side of the range.
TEST(CatalogueRouting, JobsThatCannotBeShownChangeNothing) {
    CatalogueRig rig;
    rig.addDocument("XM", "XV");
    rig.addDocument("SR", "XV");
    rig.catalogue->updateLIST();
    rig.catalogue->initJOBS();
    for (int job : {35, 36, 33, 34, 3, 46}) {
        SCOPED_TRACE(job);
        rig.catalogue->jobMOSTRA(job);
        EXPECT_EQ(rig.catalogue->jobPanel().shownList, "lvwFILE");
        EXPECT_EQ(rig.catalogue->jobPanel().cmdEXPCaption, kNotForThisTariff);
    }
}

// Showing a job filters more strictly than routing and counting, which ignore letter case. It also
// takes a document whose client, not its tariff, is the job's code.
TEST(CatalogueRouting, ShowingMatchesExactCodes) {
    CatalogueRig rig;
    const std::string rs = rig.addDocument("RS", "NA", "EU|0164");
    rig.addDocument("rs", "NA", "EU|0164"); // no case folding when a job is shown
    const std::string byClient = rig.addDocument("XY", "RS", "CP|0001"); // the client RS too
    rig.addDocument("V1", "MV");
    const std::string v1 = rig.addDocument("V1", "MP");
    rig.addDocument("V2", "MP");
    // Set before the job is shown, whose progress lines are read from lisWIP below.
    rig.window->wipSIGN(true);
    rig.catalogue->jobMOSTRA(6);
    EXPECT_EQ(CatalogueRig::ids(rig.tables().lvwRS), (std::vector<std::string>{byClient, rs}));
    // One progress line per copy, with the source row's number.
    std::vector<std::string> lines;
    // Each row is compared from its ninth character on; substr would throw on a row shorter than
    // eight characters.
    for (const platform::ListRow& r : rig.tables().lisWIP.rows())
        lines.push_back(r.text().substr(8));
    // Row 2, the lower-case one, is passed over, hence 00001 and 00003. The copying follows the
    // main list, while the finished list is sorted by key, which puts CP before EU and so document
    // 3 first.
    EXPECT_EQ(lines, (std::vector<std::string>{"aggiorno i metadati con trkcode e clsid",
                                               "imposto le variabili per tariffa",
                                               "00001 aggiungo i dati alla lista della tariffa",
                                               "00003 aggiungo i dati alla lista della tariffa"}));
    // The DU button follows the combo's choice, not the job shown.
    EXPECT_FALSE(rig.catalogue->jobPanel().cmdMakeDUEnabled);
    rig.catalogue->jobMOSTRA(42);
    // The tariff alone would also bring in the V1 document of the client MV, which belongs to job
    // 44.
    EXPECT_EQ(CatalogueRig::ids(rig.tables().lvwV1), std::vector<std::string>{v1});
    // Showing another job empties the list of the one shown before.
    EXPECT_TRUE(rig.tables().lvwRS.empty());

    // An empty job leaves the button disabled with its last caption and job.
    rig.catalogue->jobMOSTRA(12);
    // No document is for TB. The list still changes to lvwTB, so the tag and caption of the button
    // no longer describe the list on view; whether it can be used is told by its enabled state
    // alone.
    const JobPanelView p = rig.catalogue->jobPanel();
    EXPECT_EQ(p.shownList, "lvwTB");
    EXPECT_FALSE(p.cmdEXPEnabled);
    EXPECT_EQ(p.cmdEXPTag, "42");
    EXPECT_EQ(p.cmdEXPCaption, "VELDRA MERSO P - Raccomandata SMART");

    // Job 4 sorts the main list by its basin keys.
    rig.catalogue->jobMOSTRA(4);
    EXPECT_EQ(rig.lvwFILE().cell(0, docrow::kCapBac), "CP|0001");
    EXPECT_FALSE(rig.catalogue->jobPanel().cmdEXPEnabled);
}

TEST(CatalogueRouting, ListsCarryCustomerAndApprovalCodes) {
    CatalogueRig rig({}, "[Omologazioni]\r\nlvwRS_008=RS0000008\r\nlvwRS_009=RS0000009\r\n"
                         "lvwPT_008=PT0000008\r\nlvwPT_009=ignored99\r\nlvwZ6_008=Z60000008\r\n"
                         "lvwPE_008=ignored00\r\nlvwKA_008=\r\n");
    struct L {
        const char* list;
        // The customer text of the list, in one or two parts divided by "§".
        const char* tag;
        // The approval codes of the list, joined by "§" where it has two.
        const char* toolTip;
    };
    // The tool tips follow the ini text above. Lists with two codes, such as lvwRS, join 008 and
    // 009; lists with one take 008 only, so lvwPT_009 is ignored; lvwPE has none and ignores even
    // its 008. A key that is absent or empty, like lvwKA_008, gives nine zeros.
    const L lists[] = {
        {"lvwPT", "NORVESTA§ASSICURAZIONI", "PT0000008"},
        {"lvwRS", "NORVESTA§ASSICURAZIONI", "RS0000008§RS0000009"},
        {"lvwAR", "NORVESTA§ASSICURAZIONI", "000000000§000000000"},
        {"lvwSM", "OXEL SRL", "000000000"},
        {"lvwPE", "POSTA§ESTERA", ""},
        {"lvwNO", "", ""},
        {"lvwAV", "GRUPPO§AVENDRO", "000000000"},
        {"lvwTB", "TEBULO SRL", "000000000"},
        {"lvwJO", "JOLB SRL", "000000000"},
        {"lvwJA", "JOLB SRL", "000000000"},
        {"lvwZ1", "XOD§BRISCANO", "000000000"},
        {"lvwZ2", "PIRAVENTO§ENERGIE", "000000000"},
        {"lvwZ3", "FILOVA§ZUMBERO", "000000000"},
        {"lvwZ4", "OSVA§MIRVEDA SRL", "000000000"},
        {"lvwZ5", "DUVRA§DULMEN VRATIS", "000000000"},
        {"lvwZ7", "PEV§ENERGIA SRL", "000000000"},
        {"lvwZ8", "ARVEDO§TRENZIA SRL", "000000000"},
        {"lvwZ9", "BELSIRA SRL", "000000000"},
        {"lvwZA", "CORMALE SRL", "000000000"},
        {"lvwZB", "FALDIVENTO§ENERGIA", "000000000"},
        {"lvwEQ", "EQ ENERGIA", "000000000§000000000"},
        {"lvwPL", "NORVESTA§ASSICURAZIONI", "000000000§000000000"},
        {"lvwQA", "QEMAR§Gas & Luce S.p.A", "000000000"},
        {"lvwKA", "KEZO SRL", "000000000"},
        {"lvwKB", "KEZO SRL", "000000000"},
        {"lvwKC", "KEZO SRL", "000000000"},
        {"lvwKD", "KEZO SRL", "000000000"},
        {"lvwPC", "NORVESTA§ASSICURAZIONI", ""},
        {"lvwXM", "HALVORNE§BANK SpA", "000000000"},
        {"lvwSR", "HALVORNE§BANK SpA", "000000000"},
        {"lvwQR", "QEMAR§Gas & Luce S.p.A", "000000000"},
        {"lvwPS", "LETTERA§NORMALE", ""},
        {"lvwK2", "KEZO SRL", "000000000"},
        {"lvwK1", "KEZO SRL", "000000000"},
        {"lvwV1", "VELDRA MERSO§PLUS SRL", "000000000"},
        {"lvwV2", "VELDRA MERSO§PLUS SRL", "000000000"},
        {"lvwM1", "VELDRA MERSO§SERVICES SPA", "000000000"},
        {"lvwM2", "VELDRA MERSO§SERVICES SPA", "000000000"},
        {"lvwZ6", "QEMAR§Gas & Luce S.p.A", "Z60000008"},
    };
    // Collects the names checked, so that a job list missing from the table above fails the test
    // instead of going unchecked.
    std::set<std::string> seen;
    for (const L& l : lists) {
        const platform::ListTable& t = rig.tables().table(l.list);
        EXPECT_EQ(t.tag(), l.tag) << l.list;
        EXPECT_EQ(t.toolTip(), l.toolTip) << l.list;
        // The table shows the store's texts, which the job's readers take.
        const shell::DocumentList* texts = rig.svc().waiting().find(l.list);
        // Ends the test here if the store does not know the list, because the next lines read
        // through the pointer.
        ASSERT_NE(texts, nullptr) << l.list;
        EXPECT_EQ(texts->customer, l.tag) << l.list;
        EXPECT_EQ(texts->approvals, l.toolTip) << l.list;
        seen.insert(l.list);
    }
    for (platform::ListTable* l : rig.tables().jobLists())
        EXPECT_TRUE(seen.count(l->name())) << l->name();
    // The customer texts are Windows-1252: "§" is one byte A7.
    EXPECT_EQ(rig.tables().lvwPE.tag(), std::string("POSTA\xA7"
                                                    "ESTERA"));
    // Emptying a list for a routing keeps its texts.
    rig.addDocument("RS", "NA");
    rig.catalogue->updateLIST();
    // Both places are read after the routing, the table and the store, since each keeps the text.
    EXPECT_EQ(rig.tables().lvwRS.toolTip(), "RS0000008§RS0000009");
    EXPECT_EQ(rig.svc().waiting().list("lvwRS").approvals, "RS0000008§RS0000009");
}

// Follows the reset from the window to the catalogue. The window reaches it through the intake
// operations, so the recorder is given callbacks that pass updateLIST and jobMOSTRA on to the
// rig's catalogue; without them the lists would not react.
TEST(CatalogueRouting, ViewResetRoutesAndShowsTheMainList) {
    CatalogueRig rig;
    test::OperationsRecorder rec;
    rig.ops.intake = &rec;
    rec.calls.updateLIST = [&] { rig.catalogue->updateLIST(); };
    rec.calls.jobMOSTRA = [&](int job) { rig.catalogue->jobMOSTRA(job); };
    rig.addDocument("RS", "NA", "EU|0164");
    rig.addDocument("QA", "QC", "EU|0164");
    rig.addDocument("PT", "NA", "EU|9999");
    rig.catalogue->initJOBS();
    rig.catalogue->chooseComboEntry(2); // job 6 shown, its list filled
    // Makes sure there is something to clear, otherwise the emptiness checked after the reset
    // would prove nothing.
    ASSERT_EQ(rig.tables().lvwRS.count(), 1u);
    rig.window->primoACCESSO();
    // Routed, then job 4 shown: every per-job list empty again, the main list in front.
    for (platform::ListTable* l : rig.tables().jobLists())
        EXPECT_TRUE(l->empty()) << l->name();
    EXPECT_TRUE(rig.lvwFILE().visible());
    EXPECT_EQ(rig.catalogue->jobPanel().shownList, "lvwFILE");
    // The lists are empty at the end, so the log is the evidence that routing took place. Each
    // refusal appears once: neither initJOBS nor the choice of an entry routes, only the reset
    // does.
    EXPECT_EQ(rig.logLines(), (std::vector<std::string>{
                                  "    codice tariffa postale o cliente errati (QA|QC)",
                                  "    [PE|PC|PS] CAP di destinazione non gestibile (EU|9999)",
                              }));
}
