// Box labels: the weights, the summary rows of a job list and the label sheets, read back with
// pdfinfo and pdftotext -bbox.

#include "print/box_labels.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print_tools.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::print;
using namespace vorn::print::testing;
using vorn::test::ShellFixture;

namespace {

// Both tables fix the arithmetic on which the summary rows depend: pages give grams, and grams
// give a bracket number.
TEST(BoxLabels, WeightsFollowTheFormulaWithTheHalfToTheEvenNeighbour) {
    // Before rounding, the even page counts here fit 5 + 2.5 g a page and the odd ones 10 + 2.5 g
    // a page. So 2 pages give 10 and 998 give 2500, while 1 page gives 12.5, which goes down to
    // 12, and 3 pages give 17.5, which goes up to 18. Rounding every half upwards would break the
    // rows for 1, 5 and 17 pages.
    const std::pair<int, int> cases[] = {{0, 5},   {1, 12},  {2, 10},  {3, 18},    {4, 15},
                                         {5, 22},  {6, 20},  {7, 28},  {8, 25},    {16, 45},
                                         {17, 52}, {18, 50}, {20, 55}, {998, 2500}};
    for (auto [pages, grams] : cases)
        EXPECT_EQ(pieceWeight(pages), grams) << pages << " pages";
    // Each upper limit belongs to its own bracket: 20 g is still bracket 1 and 21 g is bracket 2.
    // Above 2000 g there is no bracket, and the answer 0 tells the caller to count the piece
    // nowhere.
    const std::pair<int, int> brackets[] = {{5, 1},    {20, 1},   {21, 2},  {50, 2},  {51, 3},
                                            {100, 3},  {250, 4},  {251, 5}, {350, 5}, {351, 6},
                                            {1000, 6}, {2000, 7}, {2001, 0}};
    for (auto [grams, b] : brackets)
        EXPECT_EQ(weightBracket(grams), b) << grams << " g";
    EXPECT_EQ(bracketCaption(1), "fino a 20g");
    EXPECT_EQ(bracketCaption(2), "> 20 <= 50g");
    EXPECT_EQ(bracketCaption(7), "> 1000 <= 2000g");
}

// A job list's document: file, pages, date, product, customer, CLSID, tracking code, CAP,
// date key and "PAG|PAG"; its key in the list is its zone + "|0001".
records::WaitingDocument document(const std::string& product, const std::string& cap,
                                  const std::string& code, int pages) {
    // Only product, CAP, code and page count vary between the test documents. The page count
    // appears twice, as a number and, padded to four digits, inside the page key: 6 pages give
    // "01|0006".
    records::WaitingDocument d;
    d.metaName = "doc.txt";
    d.pages = pages;
    d.fileTime = "07-04-2025 09:00:00";
    d.tariff = product;
    d.client = "NA";
    d.recordClsid = "CLSID";
    d.trackCode = code;
    d.cap = cap;
    d.dateKey = "k";
    d.pageKey = "01|" + vb::Format(pages, "0000");
    return d;
}

// Each test fills the store and lvwRS through add(), sets the job's texts and print settings,
// calls run(), and only then reads cells, because cell() and counts() look at lvwDATA and not at
// the label rows themselves.
class LabelTable : public ::testing::Test {
protected:
    // The fixture must stay declared before the window reference, since members are initialised in
    // order of declaration and the reference is taken from its services.
    ShellFixture fx;
    platform::WindowState& w = fx.services->window();
    shell::PrintSettings ps = shell::Settings().print;

    BoxLabels labels;

    // The labels made, and shown in lvwDATA as the window shows them.
    LabelJobTexts run(const std::string& product, const std::string& sap = "") {
        // The split lists lvwDA8 and lvwDA9 are handed over to be filled along with the label
        // rows. A second run in the same test reuses all of them, so the call has to replace what
        // the earlier run left.
        const LabelJobTexts job = etichettaINIZIALIZZA(
            {w.lvwRS, fx.services->waiting(), product, labels, w.lvwDA8, w.lvwDA9, "", sap, ps});
        showRows(w.lvwDATA, labels);
        return job;
    }
    // lvwRS's customer text and approval codes, as the catalogue sets them in the store.
    void texts(const std::string& customer, const std::string& approvals) {
        // The list is looked up under the name of lvwRS, the same name add() uses, so the texts
        // and the documents end up in one job list. Both texts carry their two parts separated by
        // "§".
        shell::DocumentList& l = fx.services->waiting().list(w.lvwRS.name());
        l.customer = customer;
        l.approvals = approvals;
    }
    // A document into the store and into lvwRS, as the catalogue routes it.
    void add(const std::string& product, const std::string& zone, const std::string& cap,
             const std::string& code, int pages) {
        shell::WaitingStore& store = fx.services->waiting();
        // One entry serves both the store's list and the visible row, which keeps the two in step.
        // The zone key is not unique: every document of zone AM gets "AM|0001", so nothing may
        // rely on it to identify a document.
        const shell::ListedDocument e{store.add(document(product, cap, code, pages)), "",
                                      zone + "|0001"};
        w.lvwRS.add(shell::documentRow(store.document(e), e));
        store.list(w.lvwRS.name()).entries.push_back(e);
    }
    const std::string& cell(size_t row, size_t col) { return w.lvwDATA.cell(row, col); }
    // The three zone counts of bracket k (1..7) in a summary row.
    std::vector<std::string> counts(size_t row, int k) {
        // A bracket takes four cells, its caption and then the counts for AM, CP and EU in that
        // order. Bracket 1 has its caption in cell 6 and counts in 7 to 9; bracket 7 has its
        // caption in 30 and counts in 31 to 33, just before the total in 34.
        const size_t c = 6 + 4 * static_cast<size_t>(k - 1);
        return {cell(row, c + 1), cell(row, c + 2), cell(row, c + 3)};
    }
};

// Two different splits meet in this test. The counts divide at 50 g, with brackets 1 and 2 in the
// first row and the heavier ones in the second, while the CAP and code ranges divide at 20 g
// through lvwDA8 and lvwDA9. A row's range therefore need not cover the pieces it counts.
TEST_F(LabelTable, SplitsAtTwentyGramsAndCountsPerBracketAndZone) {
    texts("NORVESTA§ASSICURAZIONI", "111111111§222222222");
    add("RS", "CP", "37100", "123456789018", 6);   // 20 g: DA8, bracket 1
    add("RS", "AM", "00100", "123456789027", 5);   // 22 g: DA9, bracket 2
    add("RS", "EU", "20100", "123456789036", 18);  // 50 g: DA9, bracket 2
    add("RS", "AM", "10100", "123456789045", 17);  // 52 g: bracket 3
    add("RS", "AM", "90100", "123456789054", 1);   // 12 g: DA8, bracket 1
    add("RS", "XX", "99999", "123456789063", 1);   // no zone: left out
    add("PS", "XX", "55555", "123456789072", 2);   // PS, 10 g: DA8, no zone
    add("RS", "CP", "30100", "123456789081", 998); // 2500 g: DA9, nowhere
    // The sender's SAP code has to be set before run(), which passes the settings on; it comes
    // back in cell 4 of both rows.
    ps.etiMKTmittSAP = "30012345";

    const LabelJobTexts job = run("RS");
    EXPECT_EQ(job.jobAZIENDA, "NORVESTA§ASSICURAZIONI");
    // The approval text is cut at "§": the first part becomes omo008 and the second omo009. The
    // list's tag and tool tip keep the uncut texts.
    EXPECT_EQ(job.omo008, "111111111");
    EXPECT_EQ(job.omo009, "222222222");
    EXPECT_EQ(w.lvwDATA.tag(), "NORVESTA§ASSICURAZIONI");
    EXPECT_EQ(w.lvwDATA.toolTip(), "111111111§222222222");

    ASSERT_EQ(w.lvwDATA.count(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        // In this test and the next, the number is one more than the count of documents added:
        // eight give "09" and two give "03".
        EXPECT_EQ(cell(r, 0), "09");
        EXPECT_EQ(cell(r, 1), "RACCOMANDATA§MARKET");
        EXPECT_EQ(cell(r, 2), "VERONA");
        EXPECT_EQ(cell(r, 3), "NORVESTA§ASSICURAZIONI");
        EXPECT_EQ(cell(r, 4), "30012345");
        EXPECT_EQ(cell(r, 5), "");
        EXPECT_EQ(cell(r, 6), "fino a 20g");
        EXPECT_EQ(cell(r, 30), "> 1000 <= 2000g");
        EXPECT_EQ(cell(r, 36), "MIX BACINI");
        EXPECT_EQ(cell(r, 37), "");
        EXPECT_EQ(cell(r, 40), "1");
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(counts(0, 1), (V{"1", "1", "0"}));
    EXPECT_EQ(counts(0, 2), (V{"1", "0", "1"}));
    EXPECT_EQ(counts(0, 3), (V{"0", "0", "0"}));
    // Four pieces with a zone, of 20, 22, 50 and 12 g, and the PS piece of 10 g make 5.
    EXPECT_EQ(cell(0, 34), "5"); // the PS piece counts in the total only
    EXPECT_EQ(counts(1, 1), (V{"0", "0", "0"}));
    EXPECT_EQ(counts(1, 3), (V{"1", "0", "0"}));
    EXPECT_EQ(cell(1, 34), "1");
    // CAP range and codes from the 20 g split, in text order.
    EXPECT_EQ(cell(0, 35), "da CAP 37100§a CAP 90100");
    // lvwDA8 holds the codes ending in 018, 054 and 072, so the range runs from the first to the
    // last of them. The final digit is set off by a hyphen: 123456789018 becomes 12345678901-8.
    EXPECT_EQ(cell(0, 38), "12345678901-8");
    EXPECT_EQ(cell(0, 39), "12345678907-2");
    // lvwDA9 holds CAPs 00100, 20100, 10100 and 30100. The upper end comes from the 2500 g piece,
    // which still takes part in the range although no bracket counts it.
    EXPECT_EQ(cell(1, 35), "da CAP 00100§a CAP 30100");
    EXPECT_EQ(cell(1, 38), "12345678902-7");
    EXPECT_EQ(cell(1, 39), "12345678908-1");
    // Three light and four heavy pieces make seven of the eight documents; the RS piece without a
    // zone reaches neither list.
    EXPECT_EQ(w.lvwDA8.count(), 3u);
    EXPECT_EQ(w.lvwDA9.count(), 4u);
    EXPECT_EQ(w.lvwDATA.row(0).cells.size(), 51u);
    // The job list stays sorted by its area key.
    EXPECT_EQ(w.lvwRS.cell(0, 8), "AM|0001");
    EXPECT_EQ(w.lvwRS.cell(7, 8), "XX|0001");
}

// The 22 g piece is counted in the first row but listed in lvwDA9, so lvwDA8 is empty and the
// first row has no CAP or code to show. The number signs stand in for them. With nothing in
// brackets 3 to 7, the second row is not made.
TEST_F(LabelTable, PiecesBetweenTwentyAndFiftyGramsGiveOneRowWithDefaultRanges) {
    texts("", "123456789");
    add("RS", "AM", "00100", "123456789018", 5);
    add("RS", "CP", "00200", "123456789027", 998); // over 2000 g: counted nowhere
    const LabelJobTexts job = run("RS");
    EXPECT_EQ(job.omo008, "123456789");
    // An approval text without "§" goes whole into omo008 and leaves omo009 empty.
    EXPECT_EQ(job.omo009, "");
    ASSERT_EQ(w.lvwDATA.count(), 1u);
    EXPECT_EQ(cell(0, 0), "03");
    EXPECT_EQ(cell(0, 7), "0");
    // Cell 11 is the AM count of bracket 2: its caption is in cell 10 and AM follows it.
    EXPECT_EQ(cell(0, 11), "1");
    EXPECT_EQ(cell(0, 34), "1");
    EXPECT_EQ(cell(0, 35), "da CAP #####§a CAP #####");
    EXPECT_EQ(cell(0, 38), "###########-#");
    EXPECT_EQ(cell(0, 39), "###########-#");
}

// An unknown zone keeps an RS piece out of the counts, yet one row with total 0 remains. Product
// "NO" differs: it empties the table the first run filled, but still returns the customer and
// approval texts.
TEST_F(LabelTable, NoQualifyingRowGivesOneEmptyRowAndNoOnlyClears) {
    add("RS", "ZZ", "00100", "123456789018", 5);
    run("RS");
    ASSERT_EQ(w.lvwDATA.count(), 1u);
    EXPECT_EQ(cell(0, 34), "0");
    EXPECT_EQ(cell(0, 35), "da CAP #####§a CAP #####");

    texts("JOLB", "AAAAAAAAA§BBBBBBBBB");
    const LabelJobTexts job = run("NO");
    EXPECT_TRUE(w.lvwDATA.empty());
    EXPECT_EQ(job.jobAZIENDA, "JOLB");
    EXPECT_EQ(job.omo009, "BBBBBBBBB");
}

TEST(BoxLabelProducts, EachCodeTakesItsRow) {
    // Each setting gets a value of its own, so a result shows which one it came from. etiCMP is
    // deliberately not "VERONA": products that answer "VERONA" here have it fixed, whereas those
    // that answer "MILANO" follow the setting.
    shell::PrintSettings s = shell::Settings().print;
    s.etiMKTmittSAP = "MKT";
    s.etiSMTmittSAP = "SMT";
    s.etiJOmittSAP = "JOLB";
    s.etiXMmittSAP = "XV";
    s.etiQAmittSAP = "QE";
    s.etiVMmittSAP = "VM";
    s.etiCMP = "MILANO";
    struct Case {
        const char* code;
        LabelProduct want;
    };
    // A code outside the table, such as "QS", yields blanks but keeps the customer as sender.
    // Matching is case-sensitive, so "rs" is treated the same way. "ZB" is the one case that takes
    // its SAP code from the partner argument, and some products replace the customer with a fixed
    // sender.
    const Case cases[] = {
        {"PT", {"POSTA§TIME", "", "CLI", ""}},
        {"RS", {"RACCOMANDATA§MARKET", "MILANO", "CLI", "MKT"}},
        {"AR", {"RACCOMANDATA§MARKET A/R", "MILANO", "CLI", "MKT"}},
        {"KD", {"RACCOMANDATA§SMART A/R", "MILANO", "OXEL SRL", "SMT"}},
        {"KC", {"RACCOMANDATA§SMART", "MILANO", "OXEL SRL", "SMT"}},
        {"PE", {"POSTA§ESTERA", "", "CLI", ""}},
        {"JA", {"RACCOMANDATA§MARKET", "MILANO", "CLI", "JOLB"}},
        {"ZB", {"RACCOMANDATA§MARKET", "MILANO", "CLI", "PARTNER"}},
        {"SR", {"RACCOMANDATA§SMART", "CREMONA", "HALVORNE§BANK S.P.A.", "XV"}},
        {"QA", {"RACCOMANDATA§MARKET", "VERONA", "CLI", "QE"}},
        {"M2", {"RACCOMANDATA§SMART", "VERONA", "CLI", "VM"}},
        {"QS", {"", "", "CLI", ""}},
        {"rs", {"", "", "CLI", ""}},
    };
    for (const Case& c : cases) {
        const LabelProduct p = labelProduct(c.code, "CLI", "PARTNER", s);
        EXPECT_EQ(p.caption, c.want.caption) << c.code;
        EXPECT_EQ(p.cmp, c.want.cmp) << c.code;
        EXPECT_EQ(p.sender, c.want.sender) << c.code;
        EXPECT_EQ(p.sap, c.want.sap) << c.code;
    }
}

class LabelSheets : public ::testing::Test {
protected:
    ShellFixture fx;
    BoxLabels labels;

    void addRow(const std::string& caption, const std::string& cmp, const std::string& caps,
                const std::string& shipping = "") {
        // Only the first bracket is filled; the other six stay empty and must come out as dashes.
        // An empty shipping date leaves the job date to be printed.
        BoxLabelRow r;
        r.number = "05";
        r.product = caption;
        r.cmp = cmp;
        r.sap = "30012345";
        r.shippingDate = shipping;
        r.brackets[0] = {"fino a 20g", {"3", "0", "2"}};
        r.total = "5";
        r.capRange = caps;
        r.basin = "MIX BACINI";
        r.firstCode = "12345678901-8";
        r.lastCode = "12345678905-4";
        r.boxNumber = "1";
        labels.rows.push_back(r);
    }
    std::string make(const std::string& name) {
        const std::string out = fx.dir.text() + name;
        pdfSTAMPA_ETICHETTA(*fx.services, {.labels = labels,
                                           .outputFile = out,
                                           .jobDate = platform::DateTime::ymd(2025, 12, 17),
                                           .formPicture = fx.dir.text() + "modulo.bmp"});
        // The sheet is saved under the given name with its last four characters exchanged for
        // ".pdf", so "JOB_eti.tmp" becomes "JOB_eti.pdf". Names passed in need a three-letter
        // extension.
        return vb::Left(out, vb::Len(out) - 4) + ".pdf";
    }
};

// Four rows fill one page of three labels and start another. With a blank page after each, the
// file has 4 pages, labels on 1 and 3. The slots begin 98.66 mm apart, at c = 1, 99.66 and 198.32,
// and every expected height is c plus a fixed offset.
TEST_F(LabelSheets, ThreeLabelsToAPageEachPageFollowedByABlankPage) {
    labels.customerText = "NORVESTA§ASSICURAZIONI";
    addRow("POSTA§TIME", "", "da CAP 00100§a CAP 90100");
    addRow("RACCOMANDATA§MARKET", "CREMONA", "da CAP #####§a CAP #####");
    addRow("A§B§C", "X", "uno§due§tre");
    addRow("A§B§C§D", "Y", "solo");
    writeBmp(fx.dir.text() + "modulo.bmp", 21, 30);
    const std::string pdf = make("JOB_eti.tmp");
    // The form picture once on each label page.
    const auto images = placedImages(pdf);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].page, 1);
    EXPECT_EQ(images[1].page, 3);
    EXPECT_EQ(images[0].width, 21);
    EXPECT_EQ(RunTool({"qpdf", "--check", pdf}).exitCode, 0);
    ASSERT_EQ(pageCount(pdf), 4);
    EXPECT_TRUE(pageWords(pdf, 2).empty());
    EXPECT_TRUE(pageWords(pdf, 4).empty());
    EXPECT_EQ(pdfInfoField(pdf, "Title"), "TrelSENDER - Etichetta pe l'invio");
    EXPECT_EQ(pdfInfoField(pdf, "Author"), "VornSERVER");
    EXPECT_EQ(pdfInfoField(pdf, "Creator"), "QMZ");
    EXPECT_EQ(pdfInfoField(pdf, "Producer"), "OXEL Srl");
    for (auto [w, h] : pageSizes(pdf)) {
        EXPECT_NEAR(w, 596, 1);
        EXPECT_NEAR(h, 842, 1);
    }

    const auto p1 = pageWords(pdf, 1);
    // Slot 0 (c = 1): the caption on two lines 3 mm apart, the sender likewise, CMP "VERONA".
    const auto posta = find(p1, "POSTA"), time = find(p1, "TIME");
    ASSERT_EQ(posta.size(), 1u);
    ASSERT_EQ(time.size(), 1u);
    EXPECT_NEAR(posta[0].baselineMm(), 1 + 19.5, 0.4);
    EXPECT_NEAR(time[0].baselineMm(), 1 + 22.5, 0.4);
    EXPECT_NEAR(posta[0].xMinMm(), 11, 0.3);
    // The first row has no CMP of its own, so "VERONA" is printed as the default. The other two
    // labels on the page bring their own, which is why the word occurs once.
    const auto verona = find(p1, "VERONA");
    ASSERT_EQ(verona.size(), 1u);
    EXPECT_NEAR(verona[0].xMidMm(), 58, 0.3);
    EXPECT_NEAR(verona[0].baselineMm(), 22, 0.4);
    const auto norvesta = find(p1, "NORVESTA");
    ASSERT_EQ(norvesta.size(), 3u); // one sender per label
    EXPECT_NEAR(norvesta[0].xMidMm(), 89, 0.3);
    EXPECT_NEAR(norvesta[0].baselineMm(), 20.5, 0.4);
    // The job date, centred at 168.
    const auto date = find(p1, "17/12/2025");
    ASSERT_EQ(date.size(), 3u);
    EXPECT_NEAR(date[0].xMidMm(), 168, 0.3);
    // Two-line CAP range at c + 43.5 and c + 46.5; the first code at (43, c + 88).
    const auto to = find(p1, "90100");
    ASSERT_EQ(to.size(), 1u);
    EXPECT_NEAR(to[0].baselineMm(), 47.5, 0.4);
    const auto first = find(p1, "12345678901-8");
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NEAR(first[0].xMidMm(), 43, 0.3);
    EXPECT_NEAR(first[0].baselineMm(), 89, 0.4);
    // Slot 1 (c = 99.66): CREMONA; slot 2 (c = 198.32): three header lines, and of a
    // three-part CAP range only the first part, at c + 45.
    const auto cremona = find(p1, "CREMONA");
    ASSERT_EQ(cremona.size(), 1u);
    EXPECT_NEAR(cremona[0].baselineMm(), 99.66 + 21, 0.4);
    // The search matches whole words: "CREMONA" on the same page does not count as a "C".
    const auto c3 = find(p1, "C");
    ASSERT_EQ(c3.size(), 1u);
    EXPECT_NEAR(c3[0].baselineMm(), 198.32 + 24.5, 0.4);
    const auto uno = find(p1, "uno");
    ASSERT_EQ(uno.size(), 1u);
    EXPECT_NEAR(uno[0].baselineMm(), 198.32 + 45, 0.4);
    EXPECT_TRUE(find(p1, "due").empty());
    // The bracket line: caption at 11, counts centred at 58, 89, 121; empty brackets "-".
    const auto caption = find(p1, "fino");
    ASSERT_EQ(caption.size(), 3u);
    EXPECT_NEAR(caption[0].baselineMm(), 1 + 36.5, 0.4);
    // Three labels with six empty brackets, each showing a dash for the caption and three counts,
    // give 72. The zero in the filled bracket must be printed as a figure, or the number would be
    // higher.
    EXPECT_EQ(find(p1, "-").size(), 3u * 6 * 4);

    // Page 3: the fourth label in the top slot, its four-part caption drawn whole.
    const auto p3 = pageWords(pdf, 3);
    // The literal is cut after each escape because B, C and D are hexadecimal digits and would
    // otherwise be read as part of it.
    const auto whole = find(p3, "A\xC2\xA7"
                                "B\xC2\xA7"
                                "C\xC2\xA7"
                                "D"); // UTF-8 from pdftotext
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_NEAR(whole[0].baselineMm(), 22, 0.4);
    EXPECT_EQ(find(p3, "Y").size(), 1u);
}

// The row's own shipping date takes the place of the job date. The output name already ends in
// ".pdf" here, so make() returns it unchanged.
TEST_F(LabelSheets, OneRowGivesOnePageAndABlankPageAndAShippingDateOfItsOwn) {
    addRow("POSTA§ESTERA", "MILANO", "x§y", "03/01/2026");
    const std::string pdf = make("one_eti.pdf");
    ASSERT_EQ(pageCount(pdf), 2);
    const auto p1 = pageWords(pdf, 1);
    EXPECT_EQ(find(p1, "03/01/2026").size(), 1u);
    EXPECT_TRUE(find(p1, "17/12/2025").empty());
    EXPECT_TRUE(pageWords(pdf, 2).empty());
    // No scratch file is left beside it.
    for (const auto& e : std::filesystem::directory_iterator(fx.dir.path()))
        EXPECT_EQ(e.path().extension() == ".part", false) << e.path();
}

} // namespace
