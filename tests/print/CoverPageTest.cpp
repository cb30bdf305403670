// Cover pages and first-page codes: a table of cases rendered at 600 dpi and read back with
// independent decoders (zbarimg for the ITF code and the Code 39 marks, dmtxread and
// ZXingReader for the DataMatrix) and text positions from pdftotext -bbox.

#include "print/cover_page.h"

#include "platform/codec.h"
#include "print/barcode_pictures.h"
#include "print/blank_page.h"
#include "print_fixture.h"

#include <map>
#include <regex>
#include <sys/inotify.h>
#include <unistd.h>

using namespace vorn;
using vorn::test::PrintRig;
using vorn::test::TestFolder;
namespace meta = vorn::records::meta;
namespace fs = std::filesystem;

namespace {

constexpr double kMm = 72.0 / 25.4;

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax; // points
};

class CoverPage : public ::testing::Test, public PrintRig {
protected:
    print::BarcodePictures pictures{*fx.services};

    void SetUp() override {
        // Logos of two companies (colour and black and white), as small pictures.
        for (const char* logo : {"z_NF", "z_bn_NF", "z_JO", "z_MV", "z_PC"})
            makeLogo(logo);
        // Code 39 marks read top to bottom, as the inserter reads them.
        makeCode39Mark("marks/first.bmp", "IMB1");
        makeCode39Mark("marks/next.bmp", "PRS2");
        settings.print.bc11 = "marks\\first.bmp";
        settings.print.bc02 = "marks\\next.bmp";
        settings.print.bcUL = "marks\\next.bmp";
        settings.duQE.duAuthCODE = "AUTQE123";
        settings.duVM.duAuthCODE = "AUTVM456";
        makePdf(docs / "doc.pdf", 2);
    }

    void makeLogo(const std::string& name) {
        // A JPEG logo: the fixture picture of the engine's tests under the logo's name.
        fs::create_directories(fx.dir / "_norv");
        fs::copy_file((std::filesystem::path(VORN_SOURCE_DIR) / "tests" / "pdf" / "fixtures") /
                          "images" / "jpeg_600x300.jpg",
                      fx.dir / "_norv" / (name + ".jpg"), fs::copy_options::overwrite_existing);
    }

    void makeCode39Mark(const std::string& relative, const std::string& code) {
        pictures.bcCode39(code, fx.services->tempPERC() + "flat.bmp", pictures.pic39);
        // Turned a quarter: the code runs down the narrow mark box, its bars across it.
        const print::barcode::Raster& flat = pictures.pic39;
        print::barcode::Raster turned(flat.Height(), flat.Width());
        for (int y = 0; y < flat.Height(); ++y)
            for (int x = 0; x < flat.Width(); ++x)
                if (flat.Pixel(x, y) == print::barcode::kBlack)
                    turned.FillRect(flat.Height() - 1 - y, x, 1, 1, print::barcode::kBlack);
        const auto file = fx.dir / relative;
        fs::create_directories(file.parent_path());
        TestFolder::write(file, print::barcode::WriteBmp(turned));
    }

    // A document of the company and tariff, its record as the take-over leaves it: the cover
    // takes the logo code, tracking code, address, tariff, switches and reference from it.
    print::CoverArgs args(const std::string& company, const std::string& product, bool cover) {
        print::CoverArgs a;
        records::MetadataRecord& r = a.record;
        r.set(meta::kCompany, company);
        r.set(meta::kTariff, product);
        r.set(meta::kCover, cover ? "1" : "0");
        r.set(meta::kTrack, "123456789012");
        r.set(meta::kTitle, "Spett.le");
        r.set(meta::kName, "MARIO ROSSI");
        r.set(meta::kAddress1, "VIA ROMA 1");
        r.set(meta::kCap, "37100");
        r.set(meta::kTown, "VERONA");
        r.set(meta::kProvince, "VR");
        r.set(meta::kSpare2, "RIF-42");
        r.set(meta::kColour, "1");
        a.source = "X:\\doc.pdf";
        a.destination = "X:\\out.pdf";
        a.boxText = "EU 7 - 3";
        a.approval = "APPR00001";
        a.inserterJob = "JOB1";
        a.sheet = 7;
        return a;
    }
    static void setDuplex(print::CoverArgs& a, bool duplex) {
        a.record.set(meta::kDuplex, duplex ? "1" : "0");
    }

    fs::path out = docs / "out.pdf";

    // Words of a page with their boxes.
    std::vector<Word> words(int page) {
        const std::string html =
            run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                vorn::test::quote(out.string()) + " -");
        std::vector<Word> ws;
        const std::regex re(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), re);
             it != std::sregex_iterator(); ++it)
            ws.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                          std::stod((*it)[4])});
        return ws;
    }
    std::optional<Word> word(int page, const std::string& text) {
        for (const Word& w : words(page))
            if (w.text == text)
                return w;
        return std::nullopt;
    }

    // Renders a region (millimetres) of a page at 600 dpi into a PGM file.
    fs::path render(int page, double x, double y, double w, double h) {
        const double k = 600 / 25.4;
        const auto file = docs / "region";
        run("pdftoppm -gray -r 600 -f " + std::to_string(page) + " -l " + std::to_string(page) +
            " -x " + std::to_string(static_cast<int>(x * k)) + " -y " +
            std::to_string(static_cast<int>(y * k)) + " -W " +
            std::to_string(static_cast<int>(w * k)) + " -H " +
            std::to_string(static_cast<int>(h * k)) + " -singlefile " +
            vorn::test::quote(out.string()) + " " + vorn::test::quote(file.string()));
        return docs / "region.pgm";
    }
    std::string zbar(const fs::path& image) {
        return run("zbarimg -q " + vorn::test::quote(image.string()) + " 2>/dev/null");
    }
    std::string dmtx(const fs::path& image) {
        return run("dmtxread -N1 " + vorn::test::quote(image.string()) + " 2>/dev/null");
    }
    std::string zxing(const fs::path& image) {
        const std::string o = run("ZXingReader -format DataMatrix -fast " +
                                  vorn::test::quote(image.string()) + " 2>/dev/null");
        const auto at = o.find("Text:");
        if (at == std::string::npos)
            return "";
        std::string t = o.substr(at + 5);
        t = t.substr(0, t.find('\n'));
        t.erase(0, t.find_first_not_of(" \""));
        t.erase(t.find_last_not_of(" \"") + 1);
        return t;
    }

    // The left end (or right end) and the baseline of a word, in millimetres; the baseline
    // is the box bottom less the descent pdftotext puts below it (0.212 em of the size).
    static void expectAt(const std::optional<Word>& w, double x, double y, double size,
                         bool rightAligned = false) {
        ASSERT_TRUE(w.has_value());
        const double left = (rightAligned ? w->xMax : w->xMin) / kMm;
        const double base = (w->yMax - 0.212 * size) / kMm;
        EXPECT_NEAR(left, x, 0.5) << w->text;
        EXPECT_NEAR(base, y, 0.5) << w->text;
    }
};

TEST_F(CoverPage, TheStyleTableDecidesByCompanyProductAndTariff) {
    struct Case {
        const char *company, *product, *tariff;
        bool cover, first;
        const char *markCover, *markFirst;
        bool approval, itf, box, shift;
        int extra;
    };
    const Case cases[] = {
        {"NF", "RS", "", true, true, "RK", "RK", true, true, true, true, 2},
        {"NF", "PS", "", false, false, "RK", "RK", true, false, false, false, 2},
        {"PC", "RS", "", true, true, "RK", "RK", true, false, true, true, 0},
        {"PT", "PT", "", false, false, "RK", "RK", true, false, false, false, 0},
        {"JO", "JA", "", true, true, "RK", "RK", true, true, true, true, 0},
        {"JO", "PE", "", false, false, "RK", "RK", true, false, false, false, 0},
        {"MV", "RS", "V1", true, false, "R", "RK", true, true, true, true, 1},
        {"MV", "RS", "PL", false, false, "R", "RK", true, true, true, true, 1},
        {"SM", "SM", "R1", true, true, "R", "R", false, true, true, false, 0},
        {"KE", "KA", "", true, true, "R", "R", false, true, true, false, 0},
        {"XV", "K1", "", false, false, "RK", "RK", true, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.company) + " " + c.product + " " + c.tariff);
        const print::CoverStyle s = print::coverStyle(c.company, c.product, c.tariff);
        EXPECT_EQ(s.registeredCover, c.cover);
        EXPECT_EQ(s.registeredFirst, c.first);
        EXPECT_EQ(s.markCover, c.markCover);
        EXPECT_EQ(s.markFirst, c.markFirst);
        EXPECT_EQ(s.approval, c.approval);
        EXPECT_EQ(s.itfPicture, c.itf);
        EXPECT_EQ(s.boxText, c.box);
        EXPECT_EQ(s.shiftFirst, c.shift);
        EXPECT_EQ(s.extraLines, c.extra);
    }
    EXPECT_EQ(print::trackingText("123456789012"), "12345678901-2");
    EXPECT_EQ(print::trackingText("posta non tracciata"), "");
    EXPECT_EQ(print::trackingText(""), "");
}

TEST_F(CoverPage, ARegisteredCoverCarriesItsCodesWhereTheSettingsSay) {
    auto a = args("NF", "RS", true);
    ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, a));
    EXPECT_EQ(pageSizes(out),
              (std::vector<std::string>{"595.3 x 841.9", "595.3 x 841.9", "595.3 x 841.9"}));
    EXPECT_TRUE(qpdfCheck(out));
    // Texts: tracking code, mark, approval, the MARKET authorisation, the box text (right
    // end at 190 mm) and the address from its second part on.
    expectAt(word(1, "12345678901-2"), 19, 71, 11);
    expectAt(word(1, "RK"), 0, 65, 15);
    expectAt(word(1, "APPR00001"), 113, 51, 6);
    expectAt(word(1, "AUTQE123"), 113, 49, 6);
    expectAt(word(1, "3"), 190, 49, 8, true);
    expectAt(word(1, "MARIO"), 113, 57, 11);
    expectAt(word(1, "VIA"), 113, 61, 11);
    expectAt(word(1, "37100"), 113, 65, 11);
    EXPECT_FALSE(word(1, "Spett.le"));
    // Codes at 600 dpi: the ITF picture, the DataMatrix, the first-page mark.
    EXPECT_EQ(zbar(render(1, 8, 54, 54, 19)), "I2/5:123456789012\n");
    const auto dm = render(1, 194, 3, 13, 13);
    EXPECT_EQ(dmtx(dm), "JOB10107");
    EXPECT_EQ(zxing(dm), "JOB10107");
    EXPECT_EQ(zbar(render(1, 0, 103, 9, 38)), "CODE-39:IMB1\n");
    EXPECT_EQ(zbar(render(2, 0, 103, 9, 38)), "CODE-39:PRS2\n");
    // The document follows the cover.
    EXPECT_NE(pageText(out, 2).find("pagina 1"), std::string::npos);
}

TEST_F(CoverPage, TheAddressAndCodesComeFromTheRecordAsTheJobHasIt) {
    // A company field in small letters with more after its code, a name whose care-of line
    // folds it at the two-line rule, a second address line, a reference with blanks round it.
    auto a = args("mvel", "RS", true);
    a.record.set(meta::kCareOf, "PRESSO STUDIO LEGALE BIANCHI E ASSOCIATI");
    a.record.set(meta::kAddress2, "SCALA B");
    a.record.set(meta::kSpare2, "  RIF-42 ");
    ASSERT_EQ(a.record.nameBlock(), "MARIO ROSSI PRESSO STUDIO LEGALE\xA7"
                                    "BIANCHI E ASSOCIATI");
    ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, a));
    // The MV style (logo z_MV): mark "R", the reference line 2 mm above the approval.
    expectAt(word(1, "R"), 0, 65, 15);
    expectAt(word(1, "RIF-42"), 113, 47, 6);
    // Both name lines, then the address block and the town, one line each.
    expectAt(word(1, "MARIO"), 113, 57, 11);
    expectAt(word(1, "BIANCHI"), 113, 61, 11);
    expectAt(word(1, "VIA"), 113, 65, 11);
    expectAt(word(1, "37100"), 113, 69, 11);
    for (const auto& [first, later] : {std::pair{"MARIO", "LEGALE"}, std::pair{"VIA", "SCALA"}}) {
        const std::optional<Word> a1 = word(1, first), a2 = word(1, later);
        ASSERT_TRUE(a1 && a2) << later;
        EXPECT_NEAR(a2->yMax, a1->yMax, 0.5) << later; // on the same line
    }
    EXPECT_FALSE(word(1, "Spett.le"));
    EXPECT_EQ(zbar(render(1, 8, 54, 54, 19)), "I2/5:123456789012\n");
}

TEST_F(CoverPage, CasesOfCompanyProductCoverDuplexAndNoBC) {
    struct Case {
        const char* what;
        const char *company, *product, *tariff;
        bool cover, duplex, noBC;
        int pages;
        std::vector<const char*> present, absent;
        bool itf, dm;
    };
    const Case cases[] = {
        // Plain cover: the address at 115 mm, no ITF, no box text, no approval.
        {"PS with cover",
         "PC",
         "PS",
         "",
         true,
         false,
         false,
         3,
         {"MARIO"},
         {"RK", "12345678901-2", "3", "APPR00001"},
         false,
         true},
        {"JO and JA, duplex",
         "JO",
         "JA",
         "",
         true,
         true,
         false,
         4,
         {"RK", "APPR00001", "12345678901-2"},
         {},
         true,
         true},
        {"MV with V1",
         "MV",
         "RS",
         "V1",
         true,
         false,
         false,
         3,
         {"R", "APPR00001", "RIF-42", "AUTVM456"},
         {"RK"},
         true,
         true},
        {"MV with V1, no cover",
         "MV",
         "RS",
         "V1",
         false,
         false,
         false,
         2,
         {"pagina"},
         {"R", "RK", "APPR00001", "12345678901-2"},
         false,
         true},
        {"no BC with cover",
         "NF",
         "RS",
         "",
         true,
         false,
         true,
         3,
         {"MARIO"},
         {"RK", "12345678901-2", "3", "APPR00001"},
         false,
         false},
        {"no BC, no cover",
         "NF",
         "RS",
         "",
         false,
         false,
         true,
         2,
         {"pagina"},
         {"RK", "12345678901-2", "3"},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.noBCflag = c.noBC;
        auto a = args(c.company, c.product, c.cover);
        a.referenceTariff = c.tariff;
        setDuplex(a, c.duplex);
        ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, a));
        EXPECT_EQ(pageCount(out), c.pages);
        std::vector<std::string> texts;
        for (const Word& w : words(1))
            texts.push_back(w.text);
        for (const char* t : c.present)
            EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
        for (const char* t : c.absent)
            EXPECT_EQ(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
        EXPECT_EQ(zbar(render(1, 8, 54, 54, 21)).find("I2/5:") != std::string::npos, c.itf);
        EXPECT_EQ(dmtx(render(1, 194, 3, 13, 13)) == "JOB10107", c.dm);
        if (std::string(c.company) == "PC" && c.cover)
            expectAt(word(1, "MARIO"), 115, 62, 11);
    }
}

TEST_F(CoverPage, FirstPageCodesOfARegisteredProductSitTwoMillimetresLower) {
    ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, args("NF", "RS", false)));
    EXPECT_EQ(pageCount(out), 2);
    expectAt(word(1, "12345678901-2"), 19, 73, 11);
    expectAt(word(1, "RK"), 0, 67, 15);
    expectAt(word(1, "APPR00001"), 113, 49, 8);
    expectAt(word(1, "3"), 190, 49, 8, true);
    EXPECT_FALSE(word(1, "MARIO")); // no address on a document's own page
    EXPECT_EQ(zbar(render(1, 8, 56, 54, 19)), "I2/5:123456789012\n");
    EXPECT_EQ(dmtx(render(1, 194, 3, 13, 13)), "JOB10107");
    EXPECT_NE(pageText(out, 1).find("pagina 1"), std::string::npos);
    // An untracked product: no tracking text and no bars.
    auto a = args("NF", "RS", false);
    a.record.set(meta::kTrack, "posta non tracciata");
    ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, a));
    EXPECT_FALSE(word(1, "12345678901-2"));
    EXPECT_EQ(zbar(render(1, 8, 56, 54, 19)), "");
}

TEST_F(CoverPage, AStalePictureIsNeverPrinted) {
    // An earlier letter's ITF picture; company PC makes none, and must print none.
    const std::string itf = fx.services->tempPERC() + "bcode_fp.bmp";
    ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, args("NF", "RS", false)));
    ASSERT_NE(pictures.picture(itf), nullptr);
    EXPECT_EQ(zbar(render(1, 8, 56, 54, 19)), "I2/5:123456789012\n");
    ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, args("PC", "RS", false)));
    EXPECT_EQ(pictures.picture(itf), nullptr);
    EXPECT_EQ(zbar(render(1, 8, 56, 54, 19)), "");
    // The pictures are drawn from memory: the scratch folder holds none of them.
    for (const auto& e : fs::directory_iterator(fx.dir / "temp"))
        EXPECT_NE(e.path().extension(), ".bmp") << e.path();
    EXPECT_TRUE(word(1, "12345678901-2")); // the text is printed, the bars are not
}

TEST_F(CoverPage, AMissingLogoRefusesTheCoverWithBoxAndMail) {
    auto a = args("NF", "RS", true);
    a.record.set(meta::kColour, "0");
    fs::remove(fx.dir / "_norv" / "z_bn_NF.jpg");
    TestFolder::write(out, "old print file");
    EXPECT_FALSE(print::pdfSTAMPA_FP(ctx, pictures, a));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(fx.transcript().find(
                  platform::cp1252ToUtf8("ATTENZIONE | [" + fx.services->peRC() +
                                         "_norv\\z_bn_NF.jpg] Manca il logo della società!")),
              std::string::npos)
        << fx.transcript();
    EXPECT_EQ(host.mails(), (std::vector<std::string>{
                                "ERRORE LOGO AZIENDA | Manca il logo della società da stampare "
                                "nel frontespizio"}));
    // A code that is not two capitals or digits never reaches a path.
    EXPECT_FALSE(print::logoCHECK(ctx, "../NF", true));
    EXPECT_TRUE(print::logoCHECK(ctx, "NF", true));
}

TEST_F(CoverPage, ASourceThatCannotBeReadIsRefusedNotPrintedBlank) {
    TestFolder::write(docs / "doc.pdf", "%PDF-1.4\nbroken\n");
    for (bool cover : {false, true}) {
        SCOPED_TRACE(cover);
        EXPECT_FALSE(print::pdfSTAMPA_FP(ctx, pictures, args("NF", "RS", cover)));
        EXPECT_FALSE(fs::exists(out));
    }
    ASSERT_EQ(host.mails().size(), 1u); // the same file, refused once
    EXPECT_EQ(host.mails()[0].rfind("PDF NON LEGGIBILE", 0), 0u);
    // Encrypted with an empty user password: read through the repair door.
    makePdf(docs / "plain.pdf", 3);
    run("qpdf --encrypt \"\" owner 256 -- " + vorn::test::quote((docs / "plain.pdf").string()) +
        " " + vorn::test::quote((docs / "doc.pdf").string()));
    ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, args("NF", "RS", false)));
    EXPECT_EQ(pageCount(out), 3);
    EXPECT_NE(pageText(out, 3).find("pagina 3"), std::string::npos);
}

} // namespace

namespace {

TEST_F(CoverPage, ThePrintFileIsWrittenInOnePassOverAnEarlierOne) {
    // A source whose second page lies on its side.
    makePdf(docs / "doc.pdf", {vorn::test::PageSpec{}, vorn::test::PageSpec{841.89f, 595.28f, 90},
                               vorn::test::PageSpec{}});
    const std::vector<std::string> merged = {"    pdf_merge2FILESAVVIO", "    pdf_merge2FILESFINE"};
    const std::vector<std::string> own = {"    pdf_addOMRAVVIO", "    pdf_addOMRFINE"};
    struct Case {
        bool cover, duplex;
        int pages, firstDocumentPage;
        const std::vector<std::string>& log;
    };
    const Case cases[] = {
        {true, false, 4, 2, merged},
        {true, true, 6, 3, merged}, // cover, its back, 3 pages, a filler
        {false, false, 3, 1, own},
        {false, true, 4, 1, own}, // 3 pages and a filler
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cover) + std::to_string(c.duplex));
        TestFolder::write(out, "old print file");
        const std::size_t logged = log().size();
        auto a = args("NF", "RS", c.cover);
        setDuplex(a, c.duplex);
        ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, a));
        ASSERT_EQ(pageCount(out), c.pages);
        EXPECT_TRUE(qpdfCheck(out));
        // Page 1 on A4 (the cover, or the document's first page), every page upright.
        const std::vector<std::string> sizes = pageSizes(out);
        ASSERT_EQ(sizes.size(), static_cast<std::size_t>(c.pages));
        EXPECT_EQ(sizes[0], "595.3 x 841.9");
        for (const std::string& s : sizes)
            EXPECT_LT(std::stod(s), std::stod(s.substr(s.find('x') + 1))) << s;
        for (int p = 0; p < 3; ++p)
            EXPECT_NE(
                pageText(out, c.firstDocumentPage + p).find("pagina " + std::to_string(p + 1)),
                std::string::npos);
        // The routine's log lines, and no scratch file left beside the print file or in the
        // scratch folder.
        const std::vector<std::string> lines = log();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(logged),
                                           lines.end()),
                  c.log);
        EXPECT_TRUE(fs::is_empty(fx.dir / "temp"));
        for (const auto& e : fs::directory_iterator(docs))
            EXPECT_TRUE(e.path().extension() != ".part" && e.path().extension() != ".temp")
                << e.path();
    }
}

} // namespace

namespace {

// The opens of the files of one folder as the kernel sees them (inotify), by name.
class FolderOpens {
public:
    explicit FolderOpens(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0);
    }
    ~FolderOpens() { ::close(fd_); }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    // The opens since the last call.
    std::map<std::string, int> take() {
        std::map<std::string, int> opens;
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return opens;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                EXPECT_EQ(e->mask & IN_Q_OVERFLOW, 0u);
                if (e->len > 0)
                    ++opens[e->name];
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int fd_;
};

class LetterSource : public CoverPage {
protected:
    void SetUp() override {
        CoverPage::SetUp();
        const pdf::LocalDateTime at{2026, 12, 17, 9, 30, 0};
        ctx.engineHooks.clock = [at] { return at; };
        // The source of every case: three pages, the second on its side.
        makePdf(docs / "doc.pdf",
                {vorn::test::PageSpec{}, vorn::test::PageSpec{841.89f, 595.28f, 90},
                 vorn::test::PageSpec{}});
        original = TestFolder::read(docs / "doc.pdf");
    }

    // A letter as the job makes it from the source as it came: the blank page when it is
    // padded, then its print file. `dropKept` makes the print file read the source again, as it
    // did before the source was read once for both. Answers the opens of the files of the
    // folder meanwhile, by name.
    std::map<std::string, int> letter(bool cover, bool duplex, bool pad, bool dropKept) {
        TestFolder::write(docs / "doc.pdf", original);
        FolderOpens opens(docs);
        if (pad) {
            EXPECT_TRUE(print::pdf_addBLANK(ctx, "X:\\doc.pdf"));
        }
        if (dropKept)
            ctx.keptSource.reset();
        auto a = args("NF", "RS", cover);
        setDuplex(a, duplex);
        EXPECT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, a));
        return opens.take();
    }

    std::string original;
};

// A letter's source is opened once for its padding and its print file together: the print file
// is made from the padded file as its padding wrote it, without reading it back, and the two
// outputs are flushed through the descriptors that wrote them. Every byte is what reading the
// source again gives.
TEST_F(LetterSource, ALetterReadsItsSourceOnceAndWritesTheSameBytes) {
    struct Case {
        bool cover, duplex, pad;
    };
    const Case cases[] = {
        {false, false, false}, {true, false, false}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cover) + std::to_string(c.duplex) + std::to_string(c.pad));
        const std::map<std::string, int> before = letter(c.cover, c.duplex, c.pad, true);
        const std::string printedBefore = TestFolder::read(out);
        const std::string paddedBefore = TestFolder::read(docs / "doc.pdf");

        std::map<std::string, int> opens = letter(c.cover, c.duplex, c.pad, false);
        EXPECT_EQ(opens["doc.pdf"], 1);
        EXPECT_EQ(opens["~out.pdf.part"], 1);
        EXPECT_EQ(opens["~doc.pdf.part"], c.pad ? 1 : 0);
        EXPECT_EQ(opens["out.pdf"], 0);
        EXPECT_FALSE(ctx.keptSource);
        // Without the kept file, the print file's door reads the padded source once more.
        EXPECT_EQ(before.at("doc.pdf"), c.pad ? 2 : 1);

        EXPECT_TRUE(TestFolder::read(out) == printedBefore);
        EXPECT_TRUE(TestFolder::read(docs / "doc.pdf") == paddedBefore);
        EXPECT_EQ(pageCount(docs / "doc.pdf"), c.pad ? 4 : 3);
        EXPECT_TRUE(qpdfCheck(out));
    }
}

// The padded file kept for the print file serves only while the source is that file: a source
// replaced meanwhile is read as it now stands, and one padding's file never serves another file.
TEST_F(LetterSource, AKeptSourceServesOnlyTheUnchangedFile) {
    ASSERT_TRUE(print::pdf_addBLANK(ctx, "X:\\doc.pdf"));
    ASSERT_TRUE(ctx.keptSource);
    makePdf(docs / "doc.pdf", 2); // replaced after its padding
    ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, args("NF", "RS", false)));
    EXPECT_EQ(pageCount(out), 2);

    ASSERT_TRUE(print::pdf_addBLANK(ctx, "X:\\doc.pdf"));
    makePdf(docs / "other.pdf", 1);
    auto a = args("NF", "RS", false);
    a.source = "X:\\other.pdf";
    ASSERT_TRUE(print::pdfSTAMPA_FP(ctx, pictures, a));
    EXPECT_EQ(pageCount(out), 1);
    EXPECT_FALSE(ctx.keptSource); // taken by the door that read the other file
}

} // namespace
