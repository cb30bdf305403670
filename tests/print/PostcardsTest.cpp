// Return-receipt postcards: the sheet order, the texts and their places, the codes read back
// with independent decoders from a rendered page, and the scratch pictures cleaned away.

#include "print/postcards.h"

#include "platform/codec.h"
#include "platform/vb_format.h"
#include "print/barcode_pictures.h"
#include "print_tools.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vorn;
using namespace vorn::print;
using namespace vorn::print::testing;
using vorn::test::ShellFixture;
namespace bt = vorn::print::barcode::testing;

namespace {

// The § sign separates the printed lines. A comma and the blank after it end up as one blank
// ("Rossi, c/o" gives "ROSSI C/O"), and a comma with no blank after it still parts the words
// ("Roma,1" gives "ROMA 1"). The part holding only blanks leaves no line, and the accented ì is
// capitalised too.
TEST(PostcardLines, CommasBecomeBlanksLettersUpperCaseEmptyPartsSkipped) {
    EXPECT_EQ(
        cardLines("Mario Rossi, c/o Bianchi§  §Via Roma,1§20100 Forlì FC"),
        (std::vector<std::string>{"MARIO ROSSI C/O BIANCHI", "VIA ROMA 1", "20100 FORLÌ FC"}));
    EXPECT_EQ(cardLines(""), std::vector<std::string>{});
}

// The 72-character DataMatrix content of card n.
std::string cardCode(int n) {
    // The pieces are 40, 6, 25 and 1 characters long. The number is padded to six digits and the
    // last piece is cut to one digit by n % 10, so the length stays 72 when n has two digits. Card
    // 3 ends in "123456789013", the same code that add() gives it as text.
    return "1C30012345ABCDE00100    37100    ZZZZZBC" + vb::Format(n, "000000") +
           "000456789OOOO 12345678901" + std::to_string(n % 10);
}

// add() fills the rows, make() prints them with the settings as they stand at that moment, and
// render() cuts out pieces of a page for the decoders. A test that changes the layout must
// therefore do so before it calls make().
class Postcards : public ::testing::Test {
protected:
    ShellFixture fx;
    // Built from the services of fx, so it has to be declared after fx: members are initialised in
    // the order of their declaration.
    BarcodePictures pictures{*fx.services};
    std::vector<CardRow> cards;
    shell::Settings settings;

    // Only the last digit of the code varies, so the codes are distinct for up to ten consecutive
    // cards. The default recipient makes three lines, the second being "VIA UNO 1", which the
    // placement checks look for.
    void add(int n, const std::string& recipient = "") {
        const std::string code = "12345678901" + std::to_string(n % 10);
        cards.push_back(CardRow{
            vb::Format(n, "000000"),
            recipient.empty() ? "Destinatario " + std::to_string(n) + "§Via Uno, 1§00100 Roma RM"
                              : recipient,
            "AM 1 - " + std::to_string(n), "RACCOMANDATA RK", "123456789", code, cardCode(n), code,
            "VERONA", "17-12-2025", "Mittente§Norvesta Spa§Via Due 2§37100 Verona VR",
            "RIF" + std::to_string(n)});
    }
    std::string make(bool smart, const std::string& product = "") {
        // The name depends on the smart flag alone. A second call with the same flag writes to the
        // same path, so whatever a test wants from the first document must be read before it calls
        // again.
        const std::string out = fx.dir.text() + (smart ? "sm_car_008.pdf" : "mk_car_008.pdf");
        PostcardArgs a{.cards = cards,
                       .layout = smart ? settings.cartoline.smart : settings.cartoline.market,
                       .outputFile = out,
                       .productCode = product};
        if (smart)
            pdfSTAMPA_CARTOLINA_SM(*fx.services, pictures, a);
        else
            pdfSTAMPA_CARTOLINA(*fx.services, pictures, a);
        return out;
    }
    // A piece of page `page` rendered at 300 dpi: x, y, width, height in millimetres.
    std::string render(const std::string& pdf, int page, double x, double y, double w, double h) {
        // Pixels per millimetre at 300 dpi, about 11.81. The casts below drop the fraction: x = 74
        // mm starts at pixel 874, and a width of 35 mm becomes 413 pixels.
        const double px = 300 / 25.4;
        // The name carries the page and the whole millimetres of the corner, not the size or the
        // document. Two pieces cut at the same whole millimetres of the same page number would
        // overwrite each other.
        const std::string base = fx.dir.text() + "crop" + std::to_string(page) + "_" +
                                 std::to_string(static_cast<int>(x)) + "_" +
                                 std::to_string(static_cast<int>(y));
        // With -singlefile pdftoppm adds no page number to the output name, which is why the path
        // returned is simply the base with ".png".
        const auto r =
            RunTool({"pdftoppm", "-r", "300", "-png", "-singlefile", "-f", std::to_string(page),
                     "-l", std::to_string(page), "-x", std::to_string(static_cast<int>(x * px)),
                     "-y", std::to_string(static_cast<int>(y * px)), "-W",
                     std::to_string(static_cast<int>(w * px)), "-H",
                     std::to_string(static_cast<int>(h * px)), pdf, base});
        EXPECT_EQ(r.exitCode, 0);
        return base + ".png";
    }
    // What the cards leave behind: files in the scratch folder, pictures kept in memory.
    std::vector<std::string> tempPictures() {
        std::vector<std::string> out;
        if (std::filesystem::exists(fx.dir / "temp"))
            for (const auto& e : std::filesystem::directory_iterator(fx.dir / "temp"))
                out.push_back(e.path().filename().string());
        // Builds names such as "dm100001_temp.bmp" for slot 1 of sheet 1. Three slots on three
        // sheets cover nine cards; a test with more cards would need a larger sheet range here to
        // notice pictures left in memory.
        for (int slot = 1; slot <= 3; ++slot)
            for (int sheet = 1; sheet <= 3; ++sheet)
                for (const char* kind : {"dm", "bc"}) {
                    const std::string name =
                        kind + std::to_string(slot) + "0000" + std::to_string(sheet) + "_temp.bmp";
                    if (pictures.picture(fx.services->tempPERC() + name))
                        out.push_back("memory " + name);
                }
        return out;
    }
};

// Three slots to a sheet make two sheets of four cards. Sheet 1 takes cards 1 and 3, sheet 2 cards
// 2 and 4, so that once the stack is cut the piles read 1, 2 and then 3, 4. Fronts are the odd
// pages, backs the even ones.
TEST_F(Postcards, FourCardsTwoSheetsInCutAndStackOrderEachFrontFollowedByItsBack) {
    for (int n = 1; n <= 4; ++n)
        add(n);
    const std::string pdf = make(false);
    EXPECT_EQ(RunTool({"qpdf", "--check", pdf}).exitCode, 0);
    ASSERT_EQ(pageCount(pdf), 4);
    EXPECT_EQ(pdfInfoField(pdf, "Title"),
              platform::cp1252ToUtf8("Vorn® SERVER ZIRA - Cartoline A/R Racc MARKET"));
    EXPECT_EQ(pdfInfoField(pdf, "Author"), platform::cp1252ToUtf8("Vorn® SERVER ZIRA"));
    auto codesOn = [&](int page) {
        std::vector<std::string> out;
        for (const Word& w : pageWords(pdf, page))
            if (w.text.rfind("12345678901", 0) == 0)
                out.push_back(w.text);
        return out;
    };
    // No front picture: the pitch is 302 / 3 mm, slot s at 6 + 100.67 s.
    EXPECT_EQ(codesOn(1), (std::vector<std::string>{"123456789011", "123456789013"}));
    EXPECT_EQ(codesOn(3), (std::vector<std::string>{"123456789012", "123456789014"}));
    EXPECT_TRUE(pageWords(pdf, 2).empty());
    EXPECT_TRUE(pageWords(pdf, 4).empty());
    const auto p1 = pageWords(pdf, 1);
    const auto code = find(p1, "123456789013");
    ASSERT_EQ(code.size(), 1u);
    EXPECT_NEAR(code[0].xMinMm(), 35, 0.3);
    // Card 3 lies in the second slot, so its code is expected at 6 + 100.67 + 29 = 135.67 mm from
    // the top.
    EXPECT_NEAR(code[0].baselineMm(9), 6 + 302.0 / 3 + 29, 0.4);
    // Recipient lines in capitals, 3.5 mm apart; the box text centred at 120.
    const auto via = find(p1, "UNO");
    ASSERT_EQ(via.size(), 2u);
    // The street is the recipient's second line: the slot starts at 6 mm, the first line is 3 mm
    // below it and the next 3.5 mm further, 12.5 mm in all.
    EXPECT_NEAR(via[0].baselineMm(9), 6 + 3 + 3.5, 0.4);
    const auto box = find(p1, "AM");
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(find(p1, "VERONA").size(), 2u * 2); // CMP and the return town
    EXPECT_TRUE(tempPictures().empty());

    // Every card's codes, read from the rendered front pages: the MARKET pictures stand
    // mirrored top to bottom, which ZXingReader reads; Code 39 with zbarimg.
    std::vector<std::string> dms, want;
    for (int page : {1, 3})
        for (int s = 0; s < 2; ++s) {
            const double y0 = 6 + 302.0 / 3 * s;
            dms.push_back(render(pdf, page, 74, y0 + 14, 35, 18));
            const std::string bars = render(pdf, page, 122, y0 + 20, 53, 13);
            // Follows the cut-and-stack order: page 1 gives cards 1 and 3 for s = 0 and 1, page 3
            // gives cards 2 and 4. The expected contents are pushed in the same pass as the
            // pictures, so both lists keep the same order for the comparison after the loop.
            const int card = page == 1 ? 1 + 2 * s : 2 + 2 * s;
            EXPECT_EQ(bt::ZbarRead(bars), "CODE-39:12345678901" + std::to_string(card)) << card;
            want.push_back(cardCode(card));
        }
    EXPECT_EQ(bt::ZXingReadBytes(dms, "DataMatrix"), want);
}

// Seven cards need three sheets, hence six pages: sheet 1 holds rows 1, 4 and 7, sheet 2 rows 2
// and 5, sheet 3 rows 3 and 6. The references on a back must be those of the cards on the front
// before it.
TEST_F(Postcards, SmartCardsStandUprightAndV2PrintsTheReferenceOnTheBack) {
    for (int n = 1; n <= 7; ++n)
        add(n);
    const std::string pdf = make(true, "V2");
    ASSERT_EQ(pageCount(pdf), 6);
    const auto back1 = pageWords(pdf, 2);
    EXPECT_EQ(find(back1, "RIF1").size(), 1u);
    EXPECT_EQ(find(back1, "RIF4").size(), 1u);
    EXPECT_EQ(find(back1, "RIF7").size(), 1u);
    const auto rif4 = find(back1, "RIF4");
    EXPECT_NEAR(rif4[0].xMinMm(), 40, 0.3);
    EXPECT_NEAR(rif4[0].baselineMm(), 302.0 / 3 + 6 + 20, 0.4);
    EXPECT_EQ(find(pageWords(pdf, 6), "RIF6").size(), 1u);
    // Sheet 3 holds rows 3 and 6; the upright DataMatrix of row 6 reads with dmtxread too.
    const std::string dm = render(pdf, 5, 74, 6 + 302.0 / 3 + 28, 35, 22);
    EXPECT_EQ(bt::DmtxRead(dm), cardCode(6));
    EXPECT_TRUE(tempPictures().empty());

    // The same cards under another product code leave the back without any text, so the reference
    // is tied to V2 and not to the smart layout as such.
    const std::string plain = make(true, "V1");
    EXPECT_TRUE(pageWords(plain, 2).empty());
}

// The two pictures are 21 and 22 pixels wide so that the width alone tells which one was placed on
// which page.
TEST_F(Postcards, AFrontPictureSetsThePitchAndBothPicturesArePlacedOnTheirPages) {
    add(1);
    add(2);
    writeBmp(fx.dir.text() + "front.bmp", 21, 30);
    writeBmp(fx.dir.text() + "back.bmp", 22, 30);
    settings.cartoline.market.cart_1 = "front.bmp";
    settings.cartoline.market.cart_2 = "back.bmp";
    // This pitch replaces the 302 / 3 mm used without a front picture: the second card's code
    // moves from 135.67 mm to 90 + 6 + 29 = 125 mm.
    settings.cartoline.market.CartDIM = 90;
    const std::string pdf = make(false);
    ASSERT_EQ(pageCount(pdf), 2);
    const auto images = placedImages(pdf);
    std::vector<std::pair<int, int>> pages; // page, width
    for (const auto& i : images)
        pages.emplace_back(i.page, i.width);
    ASSERT_GE(pages.size(), 3u);
    const auto second = find(pageWords(pdf, 1), "123456789012");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].baselineMm(9), 90 + 6 + 29, 0.4);
    // Only the first and the last image are pinned: the front picture is placed before everything
    // else on page 1, and the back picture is the last image of the document.
    EXPECT_EQ(pages.front(), (std::pair<int, int>{1, 21}));
    EXPECT_EQ(pages.back(), (std::pair<int, int>{2, 22}));
}

} // namespace
