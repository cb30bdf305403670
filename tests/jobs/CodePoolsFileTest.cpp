// The file code pools: check digit, the MARKET pool (loads, alerts and their latch, takes that
// rewrite the pool file at once), the partner pools, the XalVudo answer and findUSEDTRK.

#include "intake_fixture.h"

#include "shell/settings_fixture.h"
#include "support/null_intake_host.h"

#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::jobs;
using vorn::test::IntakeRig;
using vorn::test::makePdf;
namespace fs = std::filesystem;

namespace {

std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

std::vector<std::string> numbered(int count, long long first = 10000000000LL) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::to_string(first + i));
    return out;
}

TEST(CheckDigit, TableOfEntries) {
    struct Case {
        const char* entry;
        const char* code;
    };
    const Case cases[] = {
        {"98765432109", "987654321091"},
        {"12345678901", "123456789012"},
        {"99999999999", "999999999998"},
        {"11111111111", "111111111117"},
        {"00000000000", "000000000000"},
        {"31415926535", "314159265350"},
        // A character that is not a digit counts 0 and stays as it is.
        {"1234567890A", "1234567890A1"},
        {"9876543210", kLengthError},
        {"987654321099", kLengthError},
        {"", kLengthError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chkdgtRACCMARKET(c.entry), c.code) << c.entry;
}

class MarketPool : public ::testing::Test {
protected:
    IntakeRig rig;
    std::string codesFile() {
        return IntakeRig::read(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE.dat"));
    }
    std::string usedFile() {
        return IntakeRig::read(
            rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE_USATI.dat"));
    }
    uint32_t color() { return rig.lvwFILE().backColor(); }
};

TEST_F(MarketPool, TakesHandOutCodesInFileOrderAndRewriteThePoolAtOnce) {
    rig.writeMarketPool({"98765432109", "12345678901", "99999999999", "11111111111"});
    rig.start();
    rig.pools->codTrackLOAD_JO();
    EXPECT_EQ(rig.svc().window().lvwTKJO.count(), 4u);
    EXPECT_FALSE(rig.pools->marketChanged());

    const std::string t = "07-04-2025 09:05:03";
    EXPECT_EQ(rig.pools->codTrackNEW_JO(3, t, "X:\\qmz_ftp\\a.pdf"), "987654321091");
    // The pool file has lost its first line already, before the scan ends.
    EXPECT_EQ(codesFile(), crlf({"12345678901", "99999999999", "11111111111"}));
    EXPECT_EQ(rig.pools->codTrackNEW_JO(1, t, "X:\\qmz_ftp\\b.pdf"), "123456789012");
    EXPECT_EQ(rig.pools->codTrackNEW_JO(1, t, "X:\\qmz_ftp\\c.pdf"), "999999999998");
    EXPECT_TRUE(rig.pools->marketChanged());
    EXPECT_EQ(codesFile(), crlf({"11111111111"}));
    EXPECT_EQ(usedFile(), crlf({"987654321091;07-04-2025 09:05:03;X:\\qmz_ftp\\a.pdf",
                                "123456789012;07-04-2025 09:05:03;X:\\qmz_ftp\\b.pdf",
                                "999999999998;07-04-2025 09:05:03;X:\\qmz_ftp\\c.pdf"}));
    EXPECT_FALSE(fs::exists(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE.dat.tmp")));

    // The rewrite after the scan writes the same file; the reload counts and logs.
    ASSERT_TRUE(rig.pools->codTRACKWRI_JO());
    EXPECT_EQ(codesFile(), crlf({"11111111111"}));
    rig.pools->codTrackLOAD_JO();
    EXPECT_EQ(rig.logContaining("JOLB SMT").back(), "JOLB SMT BUSTE 1");
}

TEST_F(MarketPool, AnEntryOfAnotherLengthIsRecordedAndRemovedAndAnEmptyPoolGivesNothing) {
    rig.writeMarketPool({"", "123", "55555555555"});
    rig.start();
    rig.pools->codTrackLOAD_JO();
    const std::string t = "07-04-2025 09:05:03";
    EXPECT_EQ(rig.pools->codTrackNEW_JO(1, t, "p1"), kLengthError);
    EXPECT_EQ(rig.pools->codTrackNEW_JO(1, t, "p2"), kLengthError);
    EXPECT_EQ(rig.pools->codTrackNEW_JO(1, t, "p3"), "555555555558");
    EXPECT_EQ(usedFile(), crlf({"lungh. 11!;" + t + ";p1", "lungh. 11!;" + t + ";p2",
                                "555555555558;" + t + ";p3"}));
    rig.pools->clearMarketChanged();
    EXPECT_EQ(rig.pools->codTrackNEW_JO(1, t, "p4"), "");
    EXPECT_FALSE(rig.pools->marketChanged());
    EXPECT_EQ(codesFile(), "");
}

TEST_F(MarketPool, ATakeWhoseReservationFailsGivesNoCodeAway) {
    rig.writeMarketPool({"98765432109", "12345678901"});
    // The used-codes line cannot be written: a folder holds the file's name.
    fs::create_directories(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE_USATI.dat"));
    rig.start();
    rig.pools->codTrackLOAD_JO();
    EXPECT_EQ(rig.pools->codTrackNEW_JO(1, "t", "p"), kCodeFailed);
    EXPECT_EQ(rig.svc().window().lvwTKJO.count(), 2u);
    EXPECT_EQ(rig.svc().window().lvwTKJO.row(0).text(), "98765432109");
    EXPECT_FALSE(rig.pools->marketChanged());
    EXPECT_EQ(codesFile(), crlf({"98765432109", "12345678901"}));
    EXPECT_EQ(rig.logContaining("codTRACKUPD_JO").size(), 1u);
}

TEST_F(MarketPool, ACodeWhoseUsedLineIsWrittenLeavesThePoolAndStaysWithItsPdf) {
    // A crash after the used-codes line and before the pool file was rewritten.
    rig.writeMarketPool({"98765432109", "12345678901", "99999999999"});
    IntakeRig::write(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE_USATI.dat"),
                     "987654321091;07-04-2025 09:00:00;X:\\qmz_ftp\\a.pdf\r\n");
    rig.start();
    rig.pools->codTrackLOAD_JO();
    // The load drops it and writes the pool without it.
    EXPECT_EQ(rig.svc().window().lvwTKJO.count(), 2u);
    EXPECT_EQ(codesFile(), crlf({"12345678901", "99999999999"}));
    EXPECT_EQ(rig.logContaining("JOLB SMT").back(), "JOLB SMT BUSTE 2");
    // Its PDF gets it again (the folders' letter case aside), without a second line; another
    // PDF the next, also one whose name differs only in letter case: another document.
    EXPECT_EQ(rig.pools->codTrackNEW_JO(1, "t", "x:\\QMZ_FTP\\a.pdf"), "987654321091");
    EXPECT_EQ(rig.pools->codTrackNEW_JO(1, "t", "X:\\qmz_ftp\\A.pdf"), "123456789012");
    EXPECT_EQ(usedFile(), crlf({"987654321091;07-04-2025 09:00:00;X:\\qmz_ftp\\a.pdf",
                                "123456789012;t;X:\\qmz_ftp\\A.pdf"}));
    EXPECT_EQ(codesFile(), crlf({"99999999999"}));
}

TEST_F(MarketPool, LowAndEmptyAlertsFireOncePerColourChange) {
    rig.start();
    const auto mailsOf = [&] { return rig.host.mails.size(); };
    const std::string low = "ATTENZIONE ******************** JOLB: CI SONO SOLO ";

    // 101 codes: nothing.
    rig.writeMarketPool(numbered(101));
    rig.pools->codTrackLOAD_JO();
    EXPECT_EQ(color(), platform::ListTable::kWindowBackground);
    EXPECT_EQ(mailsOf(), 0u);
    EXPECT_EQ(rig.log().back(), "JOLB SMT BUSTE 101");

    // 100 codes: orange, one line, one mail; a second load with 100 raises nothing.
    rig.writeMarketPool(numbered(100));
    rig.pools->codTrackLOAD_JO();
    rig.pools->codTrackLOAD_JO();
    EXPECT_EQ(color(), kPoolLowColor);
    ASSERT_EQ(mailsOf(), 1u);
    EXPECT_EQ(rig.host.mails[0].first, "MANCANO CODICI DI TRACCIAMENTO");
    EXPECT_EQ(rig.host.mails[0].second, "JOLB: CI SONO MENO DI 100 CODICI DI TRACCIAMENTO!");
    EXPECT_EQ(rig.logContaining(low).size(), 1u);
    EXPECT_EQ(rig.logContaining(low)[0], low + "100 CODICI DI TRACCIAMENTO!");

    // No file at all: red, automatic mode off, mail; again: nothing more.
    fs::remove(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE.dat"));
    rig.pools->codTrackLOAD_JO();
    rig.pools->codTrackLOAD_JO();
    EXPECT_EQ(color(), kPoolEmptyColor);
    ASSERT_EQ(mailsOf(), 2u);
    EXPECT_EQ(rig.host.mails[1].second, "JOLB: NON CI SONO I CODICI DI TRACCIAMENTO!");
    EXPECT_EQ(std::count(rig.host.calls.begin(), rig.host.calls.end(), "allENABLE(111)"), 1);
    EXPECT_EQ(rig.logContaining("JOLB: NON CI SONO I CODICI DI TRACCIAMENTO!").size(), 1u);
    EXPECT_EQ(rig.log().back(), "JOLB SMT BUSTE 0");

    // From red, 7 codes turn it orange again and mail again; a refill leaves the colour.
    rig.writeMarketPool(numbered(7));
    rig.pools->codTrackLOAD_JO();
    EXPECT_EQ(color(), kPoolLowColor);
    ASSERT_EQ(mailsOf(), 3u);
    EXPECT_EQ(rig.logContaining(low).back(), low + "7 CODICI DI TRACCIAMENTO!");
    rig.writeMarketPool(numbered(2500));
    rig.pools->codTrackLOAD_JO();
    EXPECT_EQ(color(), kPoolLowColor);
    EXPECT_EQ(mailsOf(), 3u);
    EXPECT_EQ(rig.log().back(), "JOLB SMT BUSTE 2.500");
}

TEST_F(MarketPool, EmptyLinesAreItemsAndLinuxLineEndsCount) {
    IntakeRig::write(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE.dat"),
                     "11111111111\r\n\r\n22222222222\n33333333333");
    rig.start();
    rig.pools->codTrackLOAD_JO();
    const auto& pool = rig.svc().window().lvwTKJO;
    ASSERT_EQ(pool.count(), 4u);
    EXPECT_EQ(pool.row(1).text(), "");
    EXPECT_EQ(pool.row(3).text(), "33333333333");
}

TEST(FilePools, XalVudoAlwaysAnswersTwelveZeros) {
    EXPECT_EQ(FilePools::codTrackNEW_XV(3, "t", "a.pdf"), "000000000000");
    EXPECT_EQ(FilePools::codTrackNEW_XV(0, "", ""), "000000000000");
}

class PartnerPools : public ::testing::Test {
protected:
    IntakeRig rig;
};

TEST_F(PartnerPools, LoadKeepsNumericLinesAndTakesRewriteTheCodeFileAndLog) {
    IntakeRig::write(rig.prog("____trk_PARTNER_ZI/z1.dat"),
                     "22222222222\r\n\r\nABCDEFGHIJK\r\n33333333333\r\n");
    rig.start();
    auto& list = rig.svc().window().lstZ1;
    const PartnerPool* z1 = rig.pools->partner("z1");
    ASSERT_NE(z1, nullptr);
    EXPECT_EQ(z1->list, &list);
    EXPECT_EQ(z1->codeFile, rig.svc().peRC() + "____trk_PARTNER_ZI\\z1.dat");
    rig.pools->codTrackLOAD_TAVORGANO(list, z1->codeFile, z1->name);
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(rig.log()[0], "Tavorgano XOD MARKET BUSTE 2");
    EXPECT_EQ(rig.log()[1],
              "ATTENZIONE ******************** Tavorgano XOD CI SONO SOLO 2 CODICI DI "
              "TRACCIAMENTO!");
    ASSERT_EQ(rig.host.mails.size(), 1u);
    EXPECT_EQ(rig.host.mails[0].second,
              "Tavorgano XOD CI SONO MENO DI 100 CODICI DI TRACCIAMENTO!");

    rig.fx.clock().set(platform::DateTime::ymd(2025, 4, 7, 10, 11, 12));
    EXPECT_EQ(rig.pools->takePartner("Z1", "X:\\qmz_ftp\\z.pdf"), "222222222225");
    EXPECT_EQ(IntakeRig::read(rig.prog("____trk_PARTNER_ZI/z1.dat")), "33333333333\r\n");
    EXPECT_EQ(IntakeRig::read(rig.prog("____trk_PARTNER_ZI/z1_usati.dat")),
              "222222222225;2025-04-07 10:11:12;X:\\qmz_ftp\\z.pdf\r\n");
    EXPECT_EQ(rig.pools->takePartner("Z1", "p"), "333333333332");
    EXPECT_EQ(IntakeRig::read(rig.prog("____trk_PARTNER_ZI/z1.dat")), "");
    // The PDF that holds a code gets it again; another finds the pool empty, also one whose
    // name differs only in letter case.
    EXPECT_EQ(rig.pools->takePartner("Z1", "p"), "333333333332");
    EXPECT_EQ(rig.pools->takePartner("Z1", "P"), "");
    EXPECT_EQ(rig.pools->takePartner("Z1", "q"), "");
    // A client without a pool of its own (lstZ6 keeps no file) gives nothing.
    EXPECT_EQ(rig.pools->takePartner("Z6", "p"), "");
    EXPECT_EQ(rig.pools->takePartner("QA", "p"), "");
}

TEST_F(PartnerPools, OnlyPoolsWithACodeFileLoadAndAMissingOneAlertsAtItsFirstDocument) {
    rig.settings.general.trkFILE[2] = "D:\\pools\\z2.dat"; // absolute: a drive of its own
    rig.svc().paths().bindFixedDrive('D', rig.fx.dir / "d");
    IntakeRig::write(rig.fx.dir / "d" / "pools" / "z2.dat", crlf(numbered(150)));
    IntakeRig::write(rig.prog("____trk_PARTNER_ZI/VornServer_ZIRA_Track_Z9_BUSTE.dat"),
                     crlf(numbered(120, 20000000000LL)));
    rig.start();
    EXPECT_EQ(rig.pools->partner("Z2")->codeFile, "D:\\pools\\z2.dat");
    rig.pools->codTrackLOAD_ZI();
    rig.pools->codTrackLOAD_ZI();
    // The pools whose code file exists, in list order, at every load; no alert for the others.
    EXPECT_EQ(rig.logContaining(" MARKET BUSTE "),
              (std::vector<std::string>{
                  "Tavorgano PRV MARKET BUSTE 150", "Tavorgano BELSIRA MARKET BUSTE 120",
                  "Tavorgano PRV MARKET BUSTE 150", "Tavorgano BELSIRA MARKET BUSTE 120"}));
    EXPECT_TRUE(rig.host.mails.empty());
    EXPECT_EQ(rig.lvwFILE().backColor(), platform::ListTable::kWindowBackground);

    // The first document of a client whose file is missing raises the empty alert, once.
    EXPECT_EQ(rig.pools->takePartner("Z1", "a.pdf"), "");
    EXPECT_EQ(rig.pools->takePartner("Z1", "b.pdf"), "");
    EXPECT_EQ(rig.logContaining("NON CI SONO I CODICI DI TRACCIAMENTO!"),
              std::vector<std::string>{"ATTENZIONE ******************** Tavorgano XOD NON CI "
                                       "SONO I CODICI DI TRACCIAMENTO!"});
    ASSERT_EQ(rig.host.mails.size(), 1u);
    EXPECT_EQ(rig.host.mails[0].second, "Tavorgano XOD NON CI SONO I CODICI DI TRACCIAMENTO!");
    EXPECT_EQ(rig.lvwFILE().backColor(), kPoolEmptyColor);
    EXPECT_EQ(std::count(rig.host.calls.begin(), rig.host.calls.end(), "allENABLE(111)"), 0);

    // A code file put in place later is loaded by the next document that needs it.
    IntakeRig::write(rig.prog("____trk_PARTNER_ZI/z1.dat"), "22222222222\r\n");
    EXPECT_EQ(rig.pools->takePartner("Z1", "b.pdf"), "222222222225");
}

TEST(PartnerPoolSettings, CodeFilesAreReadFromTheIniWithTheirDefaults) {
    const shell::Settings fresh;
    EXPECT_EQ(fresh.general.trkFILE[1], "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z1_BUSTE.dat");
    EXPECT_EQ(fresh.general.trkLOG[11],
              "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_ZB_BUSTE_USATI.dat");
    EXPECT_EQ(fresh.general.trkFILE[6], "");

    test::SettingsFolder f({{"CodiciPartner", "trkFILE_Z7=\\\\srv\\intake\\pev.dat"},
                            {"CodiciPartner", "trkLOG_Z7=pev_usati.dat"}});
    shell::initINI(f.s, f.svc(), f.host);
    EXPECT_EQ(f.s.general.trkFILE[7], "\\\\srv\\intake\\pev.dat");
    EXPECT_EQ(f.s.general.trkLOG[7], "pev_usati.dat");
    EXPECT_EQ(f.s.general.trkFILE[8], "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z8_BUSTE.dat");
    vorn::test::NullIntakeHost host;
    FilePools pools(f.svc(), f.s, host, host);
    EXPECT_EQ(pools.partner("Z7")->codeFile, "\\\\srv\\intake\\pev.dat");
    EXPECT_EQ(pools.partner("Z7")->codeLog, f.svc().peRC() + "pev_usati.dat");
}

TEST(FilePools, FindUsedTrackReadsLineTwoOfAReceiptCopy) {
    IntakeRig rig;
    rig.start();
    IntakeRig::write(rig.inIntake("A.001"), "07-04-2025 09:05:03\r\n987654321091\r\nPRESO IN "
                                            "CARICO\r\n");
    IntakeRig::write(rig.inIntake("B.001"), "07-04-2025 09:05:03\r\n\r\nPRESO IN CARICO\r\n");
    EXPECT_EQ(rig.pools->findUSEDTRK("A.001", IntakeRig::kPathFTP), "987654321091");
    EXPECT_TRUE(fs::exists(rig.prog("A.001.temp")));
    EXPECT_EQ(rig.pools->findUSEDTRK("B.001", IntakeRig::kPathFTP), kTrackNotFound);
    EXPECT_EQ(rig.pools->findUSEDTRK("C.001", IntakeRig::kPathFTP), kTrackNotFound);
}

} // namespace
