// Print volumes of a job's batch folders and the hand-off of the job folder to the hot folder.

#include "print/volumes.h"
#include "print/handoff.h"
#include "print/pdf_repair.h"

#include "platform/codec.h"
#include "print_fixture.h"

#include <regex>
#include <unistd.h>

using namespace vorn;
using vorn::test::PrintRig;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

class Volumes : public ::testing::Test, public PrintRig {
protected:
    fs::path job = docs / "job";
    void SetUp() override {
        fs::create_directories(job / "008");
        fs::create_directories(job / "009");
        fx.clock().set(platform::DateTime::ymd(2024, 7, 5, 7, 12, 40));
    }
    // Small documents of the given page counts, numbered as the batch folders hold them.
    void batch(const std::string& folder, const std::vector<int>& pages) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%06zu_doc.pdf", i + 1);
            pdf::vbPDF doc;
            doc.BeginDoc((job / folder / name).string());
            for (int p = 0; p < pages[i]; ++p) {
                doc.BeginPage();
                doc.SetFont("Arial", 10);
                doc.DrawText(50, 50, "d" + std::to_string(i + 1) + "p" + std::to_string(p + 1));
                doc.EndPage();
            }
            doc.EndDoc();
        }
    }
    std::vector<std::string> assemble(int limit) {
        return print::pdfASSEMBLA(ctx, {"X:\\job", "", "00047816", "QRST", limit});
    }
};

TEST_F(Volumes, AThousandTwoPageDocumentsMakeVolumesOf1800And200Pages) {
    batch("008", std::vector<int>(1000, 2));
    const auto volumes = assemble(1800);
    ASSERT_EQ(volumes,
              (std::vector<std::string>{"X:\\job\\20240705_0712_00047816_QRST_doc_008_001.pdf",
                                        "X:\\job\\20240705_0712_00047816_QRST_doc_008_002.pdf"}));
    const std::regex name(R"(^\d{8}_\d{4}_00047816_QRST_doc_008_00[12]\.pdf$)");
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(job))
        if (e.is_regular_file())
            files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u); // batch 009 is empty: no volume of it
    for (const auto& f : files) {
        EXPECT_TRUE(std::regex_match(f, name)) << f;
        EXPECT_TRUE(qpdfCheck(job / f)) << f;
    }
    EXPECT_EQ(pageCount(job / files[0]), 1800);
    EXPECT_EQ(pageCount(job / files[1]), 200);
    // Documents in running-number order, never split: volume 2 begins with document 901.
    EXPECT_NE(pageText(job / files[1], 1).find("d901p1"), std::string::npos);
    EXPECT_NE(pageText(job / files[1], 200).find("d1000p2"), std::string::npos);
    // The progress bar went through the files 16 at a time.
    EXPECT_EQ(host.calls.front(), "hBAR 0 999 0");
    EXPECT_EQ(host.calls.back(), "hBAR 0 999 992");
}

TEST_F(Volumes, ANewVolumeBeginsOnlyBetweenFilesOnceTheLimitIsReached) {
    struct Case {
        std::vector<int> pages;
        int limit;
        std::vector<int> volumes;
    };
    const Case cases[] = {
        {{5, 1, 1}, 3, {5, 2}}, // a first document over the limit stands alone
        {{2, 2, 2, 2, 2}, 3, {4, 4, 2}},
        {{2, 2, 2}, 0, {6}}, // no limit: one volume
        {{2, 2, 2}, -1, {6}},
        {{3, 3}, 3, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pages) + " limit " + std::to_string(c.limit));
        fs::remove_all(job);
        fs::create_directories(job / "009");
        batch("009", c.pages);
        const auto volumes = assemble(c.limit);
        ASSERT_EQ(volumes.size(), c.volumes.size());
        for (std::size_t k = 0; k < volumes.size(); ++k) {
            EXPECT_NE(volumes[k].find("_doc_009_00" + std::to_string(k + 1) + ".pdf"),
                      std::string::npos);
            EXPECT_EQ(pageCount(*fx.services->files().native(volumes[k])), c.volumes[k]);
        }
    }
}

TEST_F(Volumes, EveryVolumeIsCompressedAndUnreadableFilesAreLeftOut) {
    batch("008", {2, 2, 2});
    TestFolder::write(job / "008" / "000002_doc.pdf", "%PDF-1.4 broken");
    TestFolder::write(job / "008" / "readme.txt", "not a PDF");
    batch("009", {});
    host.compress = true;
    const auto volumes = assemble(2);
    ASSERT_EQ(volumes.size(), 2u);
    for (const auto& v : volumes) {
        const auto file = *fx.services->files().native(v);
        EXPECT_EQ(pageCount(file), 2);
        EXPECT_NE(TestFolder::read(file).find("/FlateDecode"), std::string::npos) << v;
    }
    EXPECT_EQ(host.mails().size(), 1u);
    // A missing job folder, or a company code that is not letters and digits: nothing.
    EXPECT_TRUE(print::pdfASSEMBLA(ctx, {"X:\\nojob", "", "00047816", "QRST", 1800}).empty());
    EXPECT_TRUE(print::pdfASSEMBLA(ctx, {"X:\\job", "", "00047816", "..\\QR", 1800}).empty());
}

// The reader reports a damaged cross-reference section once for every damaged file a volume
// meets: one it still reads (its newest table names a /Prev that points at no table) goes into
// the volume; one it cannot read goes through the repair door without a second report.
TEST_F(Volumes, TheReaderReportsEveryDamagedFileOnce) {
    batch("008", {2, 2});
    damagePrev(job / "008" / "000001_doc.pdf");
    TestFolder::write(job / "008" / "000003_doc.pdf", "%PDF-1.4 broken");
    const auto volumes = assemble(0);
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(pageCount(*fx.services->files().native(volumes[0])), 4);
    const auto reports = xrefReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].rfind("|1|", 0), 0u) << reports[0];
    EXPECT_EQ(reports[1], "|0|0|0|");
    EXPECT_EQ(fx.dialogs().statusText(1), "Parsing XRef error");
    EXPECT_EQ(host.mails().size(), 1u); // the unreadable file, refused
}

class HandOff : public Volumes {
protected:
    fs::path hot = fx.dir / "hot";
    void SetUp() override {
        Volumes::SetUp();
        fs::create_directories(hot);
        fx.services->paths().bindFixedDrive('J', hot);
        settings.general.jobPATH = "J:\\";
        batch("008", {2, 1});
        batch("009", {17});
        makePdf(job / "vol.pdf", 3);
        // A top-level file whose cross-reference offset is damaged.
        std::string bytes = TestFolder::read(job / "vol.pdf");
        bytes = bytes.substr(0, bytes.rfind("startxref")) + "startxref\n999\n%%EOF\n";
        TestFolder::write(job / "damaged.pdf", bytes);
    }
    print::HandOffArgs args() { return {"X:\\job", "NORVESTA", "R-MARKET", "00047816"}; }
    // The log without the reader's reports of the damaged file it counted and without the
    // lines of the folders handed off (handedOff()).
    std::vector<std::string> failures() const {
        std::vector<std::string> out;
        for (const auto& l : log())
            if (l.rfind("vbPDF|", 0) != 0 && l.rfind(kHandedOff, 0) != 0)
                out.push_back(l);
        return out;
    }
    std::vector<std::string> handedOff() const {
        std::vector<std::string> out;
        for (const auto& l : log())
            if (l.rfind(kHandedOff, 0) == 0)
                out.push_back(l.substr(std::string(kHandedOff).size()));
        return out;
    }
    static constexpr const char* kHandedOff = "    invio a TrelPRINT: cartella consegnata ";
};

TEST_F(HandOff, TheJobFolderReachesTheHotFolderRepairedUnderItsStampedName) {
    ASSERT_TRUE(print::sendFOLDER_ToTrelPRINT(ctx, args()));
    std::vector<fs::path> folders;
    for (const auto& e : fs::directory_iterator(hot))
        folders.push_back(e.path());
    ASSERT_EQ(folders.size(), 1u);
    const std::string name = folders[0].filename().string();
    EXPECT_EQ(name, "2024-07-05_07-12-40_VornSERVER-NORVESTA[R-MARKET]_047816");
    EXPECT_TRUE(std::regex_match(
        name, std::regex(R"(^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_VornSERVER-.+\[.+\]_047816$)")));
    EXPECT_TRUE(qpdfCheck(folders[0] / "damaged.pdf"));
    EXPECT_EQ(pageCount(folders[0] / "damaged.pdf"), 3);
    EXPECT_TRUE(qpdfCheck(job / "damaged.pdf")); // repaired in the job folder too
    int st = 0;
    run("diff -r " + vorn::test::quote((job / "008").string()) + " " +
            vorn::test::quote((folders[0] / "008").string()) + " && diff -r " +
            vorn::test::quote((job / "009").string()) + " " +
            vorn::test::quote((folders[0] / "009").string()),
        &st);
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(fs::exists(job / "_damaged.pdf"));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(),
                         "wip invio a TrelPRINT - Comprimo i 2 PDF"),
              1);
    EXPECT_EQ(host.calls.back(), "wip invio a TrelPRINT - Copio i files");
    // The same job again within the second: a folder of its own.
    ASSERT_TRUE(print::sendFOLDER_ToTrelPRINT(ctx, args()));
    EXPECT_TRUE(fs::is_directory(hot / (name + "_2")));
    EXPECT_EQ(failures(), std::vector<std::string>{});
    // One line for each folder handed off, naming it in the hot folder.
    EXPECT_EQ(handedOff(),
              (std::vector<std::string>{"J:\\" + name + "\\", "J:\\" + name + "_2\\"}));
}

TEST_F(HandOff, ARepairThatChangesThePageCountIsNotTaken) {
    // A "repair" that writes a one-page file: the original stays.
    settings.tools.cmdRIPARA = "cp " + (docs / "one.pdf").string() + " {out}";
    settings.tools.cmdRIPARA2 = "false";
    makePdf(docs / "one.pdf", 1);
    const std::string before = TestFolder::read(job / "vol.pdf");
    ASSERT_TRUE(print::sendFOLDER_ToTrelPRINT(ctx, args()));
    EXPECT_EQ(TestFolder::read(job / "vol.pdf"), before);
    EXPECT_EQ(pageCount(job / "vol.pdf"), 3);
}

TEST_F(HandOff, SoundFilesStayDamagedOnesAreRewrittenByTheEngineOrTheOutsideTool) {
    const std::string tools = settings.tools.cmdRIPARA, tools2 = settings.tools.cmdRIPARA2;
    // First without any outside tool: what is repaired is repaired in the server's process.
    settings.tools.cmdRIPARA = settings.tools.cmdRIPARA2 = "false";
    fs::remove(job / "damaged.pdf");
    const std::string sound = TestFolder::read(job / "vol.pdf");
    ASSERT_TRUE(print::pdfStructureSound(job / "vol.pdf"));
    const std::size_t second = sound.find("2 0 obj");
    const std::size_t length = sound.find("/Length ");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(length, std::string::npos);
    // Which damage the engine reads past (and so rewrites itself) and which it does not.
    const struct {
        const char* name;
        std::string bytes;
        bool engine;
    } damaged[] = {
        {"length.pdf", sound.substr(0, length + 8) + "1" + sound.substr(length + 8), true},
        {"offset.pdf", sound.substr(0, sound.rfind("startxref")) + "startxref\n999\n%%EOF\n",
         false},
        {"shifted.pdf", sound.substr(0, second) + "\n\n" + sound.substr(second), false},
        {"junk.pdf", "junk before\n" + sound + "and after\n", false},
        {"noxref.pdf", sound.substr(0, sound.rfind("xref")), false},
    };
    for (const auto& d : damaged) {
        TestFolder::write(job / d.name, d.bytes);
        EXPECT_FALSE(print::pdfStructureSound(job / d.name)) << d.name;
    }
    TestFolder::write(job / "notapdf.pdf", "not a PDF at all\n");
    ASSERT_TRUE(print::sendFOLDER_ToTrelPRINT(ctx, args()));
    EXPECT_EQ(TestFolder::read(job / "vol.pdf"), sound);
    for (const auto& d : damaged) {
        // A file that cannot be rewritten stays as it was, without a message.
        EXPECT_EQ(TestFolder::read(job / d.name) == d.bytes, !d.engine) << d.name;
        if (d.engine) {
            EXPECT_TRUE(qpdfCheck(job / d.name) && print::pdfStructureSound(job / d.name))
                << d.name;
        }
        EXPECT_FALSE(fs::exists(job / ("_" + std::string(d.name)))) << d.name;
    }
    EXPECT_EQ(TestFolder::read(job / "notapdf.pdf"), "not a PDF at all\n");
    EXPECT_EQ(fx.transcript(), "");
    EXPECT_EQ(failures(), std::vector<std::string>{});
    // With the outside tool, the rest is repaired too.
    settings.tools.cmdRIPARA = tools;
    settings.tools.cmdRIPARA2 = tools2;
    ASSERT_TRUE(print::sendFOLDER_ToTrelPRINT(ctx, args()));
    EXPECT_EQ(TestFolder::read(job / "vol.pdf"), sound);
    for (const auto& d : damaged) {
        EXPECT_TRUE(qpdfCheck(job / d.name)) << d.name;
        EXPECT_EQ(pageCount(job / d.name), 3) << d.name;
    }
    EXPECT_EQ(TestFolder::read(job / "notapdf.pdf"), "not a PDF at all\n");
}

TEST_F(HandOff, WhatTheEngineCannotReadGoesToTheOutsideTool) {
    // An encrypted file: the engine cannot read it, the outside tool decrypts it.
    run("qpdf --encrypt \"\" owner 256 -- " + vorn::test::quote((job / "vol.pdf").string()) + " " +
        vorn::test::quote((job / "locked.pdf").string()));
    settings.tools.cmdRIPARA = "qpdf --decrypt {in} {out}";
    settings.tools.cmdRIPARA2 = "false";
    ASSERT_TRUE(print::sendFOLDER_ToTrelPRINT(ctx, args()));
    EXPECT_EQ(run("qpdf --is-encrypted " + vorn::test::quote((job / "locked.pdf").string()) +
                  " >/dev/null 2>&1; echo $?"),
              "2\n");
    EXPECT_EQ(pageCount(job / "locked.pdf"), 3);
}

TEST_F(HandOff, AHotFolderThatCannotBeWrittenGivesTheOneFailureLine) {
    // A folder nobody may write into: a read-only one, or for root the system's own.
    if (::geteuid() == 0) {
        fx.services->paths().bindFixedDrive('J', "/sys");
    } else {
        fs::permissions(hot, fs::perms::owner_read | fs::perms::owner_exec);
    }
    auto a = args();
    a.order = "00000000";
    EXPECT_FALSE(print::sendFOLDER_ToTrelPRINT(ctx, a));
    const auto lines = failures();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        lines[0],
        std::regex(
            R"(2024-07-05_07-12-40_VornSERVER-NORVESTA\[R-MARKET\]_000000\\ \([0-9.]+ bytes totali\) commessa 000000 non inviata!)")))
        << lines[0];
    EXPECT_EQ(fx.transcript(), "");
    // In test mode the box comes first and the line ends after the size.
    host.testMode = true;
    EXPECT_FALSE(print::sendFOLDER_ToTrelPRINT(ctx, a));
    EXPECT_NE(fx.transcript().find(platform::cp1252ToUtf8(
                  "Invio commessa | La commessa 000000 non è stata\\ninviata all "
                  "produzione (TrelPRINT).\\n\\n>> ERRORE NELLA COPIA DEI FILES <<")),
              std::string::npos)
        << fx.transcript();
    EXPECT_TRUE(
        std::regex_match(log().back(), std::regex(R"(.*_000000\\ \([0-9.]+ bytes totali\))")));
    fs::permissions(hot, fs::perms::owner_all);
}

TEST_F(HandOff, NamesOfTheHotFolder) {
    const auto now = platform::DateTime::ymd(2024, 1, 2, 3, 4, 5);
    EXPECT_EQ(print::handOffFolderName(now, {"", "JOLB", "R-MARKET-AR", "00000000"}),
              "2024-01-02_03-04-05_VornSERVER-JOLB[R-MARKET-AR]_000000\\");
    EXPECT_EQ(print::handOffFolderName(now, {"", "A/B", "C:D", "1234567"}),
              "2024-01-02_03-04-05_VornSERVER-A_B[C_D]_1234567\\");
}

} // namespace

namespace {

// A one-page file whose content stream takes its /Length from object 5, which says `length`.
std::string indirectLengthPdf(const std::string& data, std::size_t length) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
        "<< /Length 5 0 R >>\nstream\n" + data + "\nendstream",
        std::to_string(length),
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (const std::size_t o : offsets) {
        const std::string digits = std::to_string(o);
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    return pdf + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
}

} // namespace

// The check reads the file in pieces: a stream far larger than any piece, and a length kept in
// an object of its own, are judged as a whole reading would judge them.
TEST(StructureCheck, StreamLengthsAreCheckedWhateverTheirSizeAndWhereverTheyAre) {
    TestFolder dir;
    const std::string small = "0 0 m 100 100 l S";
    const std::string large(300000, 'x');
    const struct {
        const char* name;
        std::string bytes;
        bool sound;
    } cases[] = {
        {"small.pdf", indirectLengthPdf(small, small.size()), true},
        {"large.pdf", indirectLengthPdf(large, large.size()), true},
        {"short.pdf", indirectLengthPdf(large, large.size() - 1), false},
        {"long.pdf", indirectLengthPdf(small, small.size() + 5), false},
    };
    for (const auto& c : cases) {
        TestFolder::write(dir / c.name, c.bytes);
        EXPECT_EQ(print::pdfStructureSound(dir / c.name), c.sound) << c.name;
        if (c.sound) {
            EXPECT_TRUE(PrintRig::qpdfCheck(dir / c.name)) << c.name;
        }
    }
    // A file cut anywhere in its table or trailer is not sound.
    const std::string whole = indirectLengthPdf(small, small.size());
    for (const std::size_t cut :
         {whole.size() - 3, whole.rfind("trailer"), whole.find("xref\n0 6") + 30}) {
        TestFolder::write(dir / "cut.pdf", whole.substr(0, cut));
        EXPECT_FALSE(print::pdfStructureSound(dir / "cut.pdf")) << cut;
    }
}
