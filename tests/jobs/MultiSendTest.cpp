/*
 * Runs the pass that files bulk-send requests against real folders under a temporary directory. A
 * test fills customer folders behind a mapped drive X:, calls massivaAlertTEST() and checks the
 * folders, the counts in cntMASSIVA() and the log rows. A request is a .txt file; it moves with
 * the files of the same stem into a subfolder named after the clock's time, and some customers'
 * archives are also copied to a further folder. The clock moves only when a test advances it, so
 * those names are exact. The mail test reaches the same pass through MailNotifier.
 */
#include "jobs/multisend.h"
#include "platform/net/mail_sink.h"
#include "support/daily_log.h"
#include "support/listed_documents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

using vorn::jobs::MultiSend;
using vorn::platform::DateTime;
using vorn::platform::ManualClock;
using vorn::shell::Services;
using vorn::shell::Settings;
namespace fs = std::filesystem;
namespace vt = vorn::testing;

namespace {

// A program folder and an intake drive X: on disk, the settings' defaults and a daily log.
struct Rig {
    // The unique tag keeps runs apart on one machine. x is built from root, so root has to stay
    // declared first.
    fs::path root = fs::temp_directory_path() / vt::uniqueTag("multisend");
    fs::path x = root / "X";
    // Not owned: the clock belongs to services, and this pointer is good only as long as they
    // live.
    ManualClock* clock = nullptr;
    std::unique_ptr<Services> services;
    // Tests change these settings after the constructor and the next call sees the change, so
    // multi works on this very object. Members die in reverse order, so multi goes before the
    // settings and services it was given.
    vorn::shell::Settings settings;
    std::unique_ptr<MultiSend> multi;

    Rig() {
        // Only the program folder and the intake root are made here. Customer folders are left to
        // the tests, because a missing one has an effect of its own: a "no path" row in the log.
        fs::create_directories(root / "prog");
        fs::create_directories(x / "qmz_ftp");
        // This start time gives the subfolder name "20250314090500" and, with a two-digit year,
        // the "250314090500" in backup names.
        auto c = std::make_unique<ManualClock>(DateTime::ymd(2025, 3, 14, 9, 5, 0));
        // The pointer has to be taken before c is moved into the options, which leaves c empty.
        clock = c.get();
        Services::Options o;
        o.programFolder = root / "prog";
        o.clock = std::move(c);
        o.dialogs =
            std::make_unique<vorn::platform::ScriptedDialogs>(std::vector<std::string>{}, "");
        services = std::make_unique<Services>(std::move(o));
        services->paths().bindFixedDrive('X', x);
        settings.general.pathFTP = "X:\\qmz_ftp\\";
        multi = std::make_unique<MultiSend>(*services, settings);
    }
    // The body runs before the members are destroyed, so services and multi still exist while
    // their folder goes. remove_all deletes a symbolic link itself and leaves its target alone,
    // which matters for the tests that plant links.
    ~Rig() { fs::remove_all(root); }

    // The place on disk of the folder the log writes as X:\qmz_ftp\\<customer>\VornSENDER_MULTI,
    // doubled backslash included.
    fs::path folder(const std::string& customer) const {
        return x / "qmz_ftp" / customer / "VornSENDER_MULTI";
    }
    // Creates the parent folders too, so putting a first file also makes the customer's folder
    // exist. An existing file is overwritten, and binary mode keeps the bytes as given.
    void put(const fs::path& file, const std::string& bytes) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // A zip made by Python's zipfile, with the entries named as given (a name ending in "/"
    // is a folder entry).
    void zip(const fs::path& file, const std::vector<std::string>& entries) const {
        fs::create_directories(file.parent_path());
        // The entry names travel as arguments instead of being pasted into the script, so odd
        // names such as "../../elenco.xls" need no quoting. A file entry holds "data " and its own
        // name.
        std::string code =
            "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
            "for n in sys.argv[2:]:\n    z.writestr(n, '' if n.endswith('/') else 'data ' + n)\n"
            "z.close()\n";
        std::vector<std::string> argv = {"/usr/bin/python3", "-c", code, file.string()};
        argv.insert(argv.end(), entries.begin(), entries.end());
        vt::captureOutput(argv);
    }
    // A file that cannot be opened reads as "", so a comparison with expected text fails in the
    // test instead of throwing.
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The direct entries only, with folders and links among them. The set makes the comparison
    // independent of directory order, and a missing folder gives an empty set.
    static std::set<std::string> names(const fs::path& dir) {
        std::set<std::string> out;
        if (fs::exists(dir))
            for (const auto& e : fs::directory_iterator(dir))
                out.insert(e.path().filename().string());
        return out;
    }
    // The log lines after the time and the bar.
    std::vector<std::string> logLines() const {
        return vorn::test::logRows(services->window().no_lstLOG);
    }
};

using Names = std::set<std::string>;

} // namespace

TEST(MultiSend, FolderNamesFollowTheSettings) {
    Rig rig;
    EXPECT_EQ(rig.multi->multiFolder(1), "X:\\qmz_ftp\\\\Norvesta\\VornSENDER_MULTI");
    EXPECT_EQ(rig.multi->multiFolder(12), "X:\\qmz_ftp\\\\VeldraM\\VornSENDER_MULTI");
    // The group's folder hangs directly on the drive, not under pathFTP.
    EXPECT_EQ(rig.multi->groupFolder(), "X:\\gruppo_avendro\\VornSENDER_MULTI");
    // Set after the rig built MultiSend, and still effective at the next call. A single backslash
    // stands between qmz_ftp and multi although both settings bring one; the doubled one before
    // the customer stays.
    rig.settings.multi.pathMULTI = "\\multi\\";
    EXPECT_EQ(rig.multi->multiFolder(3), "X:\\qmz_ftp\\multi\\\\Oxel\\VornSENDER_MULTI");
}

TEST(MultiSend, RequestsAreFiledAndTheFolderEmptied) {
    Rig rig;
    auto oxel = rig.folder("Oxel");
    rig.put(oxel / "A.txt", "request A");
    rig.put(oxel / "A.pdf", "pdf A");
    rig.put(oxel / "B.txt", "request B");
    rig.put(oxel / "B.zip", "zip B");
    rig.put(oxel / "X_LD_1.txt", "request LD");
    // Of the two archives here, only the one with _LD_ in its name is also expected in the LODRANO
    // inbox; B.zip is just filed.
    rig.zip(oxel / "X_LD_1.zip", {"lettere.pdf"});
    // The inbox must be there beforehand. NothingIsLostWhenACopyFails shows what happens without
    // it: the copy fails and the archive stays in the intake.
    fs::create_directories(rig.x / "luf" / "LODRANO" / "IN");
    // Read now because the pass takes the archive out of this folder.
    std::string ldZip = Rig::read(oxel / "X_LD_1.zip");

    // Six files, but three requests: only the .txt files count.
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 3);
    // The counts use the numbers of multiFolder(), where 3 is Oxel.
    EXPECT_EQ(rig.multi->cntMASSIVA().folder[3], 3);
    EXPECT_EQ(rig.multi->cntMASSIVA().total(), 3);
    EXPECT_EQ(Rig::names(oxel), Names{"20250314090500"});
    auto sub = oxel / "20250314090500";
    EXPECT_EQ(Rig::names(sub),
              (Names{"A.txt", "A.pdf", "B.txt", "B.zip", "X_LD_1.txt", "X_LD_1.zip"}));
    EXPECT_EQ(Rig::read(sub / "A.pdf"), "pdf A");
    EXPECT_EQ(Rig::names(rig.x / "luf" / "LODRANO" / "IN"), Names{"X_LD_1.zip"});
    EXPECT_EQ(Rig::read(rig.x / "luf" / "LODRANO" / "IN" / "X_LD_1.zip"), ldZip);

    // The next pass finds nothing; the subfolder is not a request.
    rig.clock->advanceSeconds(300);
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 0);
    // The clock now stands at 09:10:00, yet no 20250314091000 appears: a pass with nothing to file
    // makes no subfolder.
    EXPECT_EQ(Rig::names(oxel), Names{"20250314090500"});
}

TEST(MultiSend, MissingFoldersAreLoggedAndCountNothing) {
    Rig rig;
    // Twelve customers and the group make thirteen folders. Leaving out number 5 gives twelve
    // rows, which is why customer 12 is at index 10 and the group at index 11.
    rig.settings.multi.pathMASSI[5] = ""; // an empty setting is not looked at
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 0);
    auto lines = rig.logLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "        no path: |X:\\qmz_ftp\\\\Norvesta\\VornSENDER_MULTI|");
    EXPECT_EQ(lines[10], "        no path: |X:\\qmz_ftp\\\\VeldraM\\VornSENDER_MULTI|");
    EXPECT_EQ(lines[11], "        no path: |X:\\gruppo_avendro\\VornSENDER_MULTI|");

    // The next passes name nothing while the folders stay missing; a folder that is back is
    // named once, and once again when it goes.
    rig.services->window().no_lstLOG.clear();
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 0);
    EXPECT_TRUE(rig.logLines().empty());
    const fs::path norvesta = rig.folder("Norvesta");
    fs::create_directories(norvesta);
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 0);
    // The state of a folder is remembered between passes: the first call of the pair reports the
    // change, the second must add no row.
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 0);
    EXPECT_EQ(rig.logLines(), (std::vector<std::string>{
                                  "        path ok: |X:\\qmz_ftp\\\\Norvesta\\VornSENDER_MULTI|"}));
    rig.services->window().no_lstLOG.clear();
    fs::remove_all(norvesta);
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 0);
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 0);
    EXPECT_EQ(rig.logLines(), (std::vector<std::string>{
                                  "        no path: |X:\\qmz_ftp\\\\Norvesta\\VornSENDER_MULTI|"}));

    rig.services->window().no_lstLOG.clear();
    // An empty pathMULTI leaves the pass nothing to count, and it adds no row to the log.
    rig.settings.multi.pathMULTI = "";
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 0);
    EXPECT_TRUE(rig.logLines().empty());
}

TEST(MultiSend, EnergyArchivesGoByTheirFirstFileEntry) {
    Rig rig;
    auto eq = rig.folder("EQEnergia");
    auto racc = rig.x / "eq_energia" / "raccomandate";
    auto fatt = rig.x / "eq_energia" / "fatture_energia_elettrica";
    fs::create_directories(racc);
    fs::create_directories(fatt);
    // An archive already under the target name brings in the backup step. The invoice folder
    // starts empty, so the same pass also covers forwarding without a backup.
    rig.put(racc / "Vorn_EQEnergia_RACCOMANDATE.zip", "the earlier archive");

    rig.put(eq / "R1.txt", "r");
    // The folder entry "dati/" is passed over and elenco.XLS decides for RACC, its extension
    // matched in either letter case. The .csv behind it no longer counts.
    rig.zip(eq / "R1.zip", {"dati/", "elenco.XLS", "fatture.csv"});
    rig.put(eq / "F1.txt", "f");
    // An entry that would leave its folder never decides the kind.
    rig.zip(eq / "F1.zip", {"../../elenco.xls", "fatture.Csv"});
    rig.put(eq / "N1.txt", "n");
    // Neither a spreadsheet nor a .csv: the archive gets the kind "NULL", is filed with its
    // request and is forwarded nowhere.
    rig.zip(eq / "N1.zip", {"leggimi.pdf"});
    std::string r1 = Rig::read(eq / "R1.zip"), f1 = Rig::read(eq / "F1.zip");

    EXPECT_EQ(rig.multi->multiCOPY_TIPO("X:\\qmz_ftp\\EQEnergia\\VornSENDER_MULTI\\R1.zip"),
              "RACC");
    EXPECT_EQ(rig.multi->multiCOPY_TIPO("X:\\qmz_ftp\\EQEnergia\\VornSENDER_MULTI\\F1.zip"),
              "FATT");
    EXPECT_EQ(rig.multi->multiCOPY_TIPO("X:\\qmz_ftp\\EQEnergia\\VornSENDER_MULTI\\N1.zip"),
              "NULL");
    // A file that is not an archive answers with the text "NULL" as well, not with an error.
    EXPECT_EQ(rig.multi->multiCOPY_TIPO("X:\\qmz_ftp\\EQEnergia\\VornSENDER_MULTI\\R1.txt"),
              "NULL");

    EXPECT_EQ(rig.multi->massivaAlertTEST(), 3);
    EXPECT_EQ(rig.multi->cntMASSIVA().folder[8], 3);
    // The earlier archive moves aside under a name with the pass's time, and the new one takes the
    // fixed name.
    EXPECT_EQ(Rig::names(racc), (Names{"Vorn_EQEnergia_RACCOMANDATE.zip",
                                       "Vorn_EQEnergia_RACCOMANDATE_BAK_250314090500.zip"}));
    EXPECT_EQ(Rig::read(racc / "Vorn_EQEnergia_RACCOMANDATE.zip"), r1);
    EXPECT_EQ(Rig::read(racc / "Vorn_EQEnergia_RACCOMANDATE_BAK_250314090500.zip"),
              "the earlier archive");
    EXPECT_EQ(Rig::names(fatt), Names{"Vorn_EQEnergia_FATTURE.zip"});
    // Compared with the bytes read before the pass, since the original has left the intake by now.
    EXPECT_EQ(Rig::read(fatt / "Vorn_EQEnergia_FATTURE.zip"), f1);
    EXPECT_EQ(Rig::names(eq / "20250314090500"),
              (Names{"R1.txt", "R1.zip", "F1.txt", "F1.zip", "N1.txt", "N1.zip"}));
    EXPECT_EQ(Rig::names(eq), Names{"20250314090500"});
}

TEST(MultiSend, BrokerAndUtilityFilesTakeTheConfiguredNames) {
    Rig rig;
    auto qemar = rig.folder("Qemar");
    auto spot = rig.x / "Qemar" / "04_Lettere_Spot" / "01_DaElaborare";
    fs::create_directories(spot);
    rig.put(qemar / "S1.txt", "s");
    // The forwarded file takes the configured name, .zip ending included, though it is a PDF. Its
    // bytes go over unchanged, as the check on the target shows.
    rig.put(qemar / "S1.pdf", "a one-off letter");
    rig.put(qemar / "S1.csv", "not forwarded");
    // The second sub-customer of the broker: its folder holds no target, so nothing moves on.
    auto bav = rig.folder("Bavrelli");
    rig.put(bav / "K.txt", "k");
    rig.put(bav / "K.zip", "reminders");

    // Both requests count, although K.zip has nowhere to go yet.
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 2);
    EXPECT_EQ(Rig::names(spot), Names{"Vorn_Qemar_LETTERESPOT.zip"});
    EXPECT_EQ(Rig::read(spot / "Vorn_Qemar_LETTERESPOT.zip"), "a one-off letter");
    EXPECT_EQ(Rig::names(qemar / "20250314090500"), (Names{"S1.txt", "S1.pdf", "S1.csv"}));
    EXPECT_EQ(Rig::names(bav / "20250314090500"), (Names{"K.txt", "K.zip"}));
    // Here a missing target folder does not hold the archive back: K.zip is filed and leaves the
    // intake. The _LD_ archive in NothingIsLostWhenACopyFails behaves differently and stays.
    EXPECT_EQ(Rig::names(bav), Names{"20250314090500"});
    EXPECT_EQ(rig.multi->cntMASSIVA().folder[9], 1);
    EXPECT_EQ(rig.multi->cntMASSIVA().folder[11], 1);

    // With the target folder there, the second pass forwards and keeps the first as backup.
    fs::create_directories(rig.x / "luf" / "BAVRELLI");
    rig.put(rig.x / "luf" / "BAVRELLI" / "Vorn_Bavrelli_SOLLECITI.zip", "older");
    rig.put(bav / "L.txt", "l");
    rig.put(bav / "L.pdf", "newer");
    // From 09:05:00 this leads to 09:06:01, the 250314090601 in the backup's name.
    rig.clock->advanceSeconds(61);
    // Only L counts now; K went into its subfolder in the first pass.
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 1);
    EXPECT_EQ(
        Rig::names(rig.x / "luf" / "BAVRELLI"),
        (Names{"Vorn_Bavrelli_SOLLECITI.zip", "Vorn_Bavrelli_SOLLECITI_BAK_250314090601.zip"}));
    EXPECT_EQ(Rig::read(rig.x / "luf" / "BAVRELLI" / "Vorn_Bavrelli_SOLLECITI.zip"), "newer");
}

TEST(MultiSend, NothingIsLostWhenACopyFails) {
    Rig rig;
    auto oxel = rig.folder("Oxel");
    rig.put(oxel / "A.txt", "request A");
    rig.put(oxel / "A.pdf", "pdf A");
    rig.put(oxel / "M_LD_2.txt", "request M");
    // The upper-case extension is still taken as an archive to forward, as the failed copy in the
    // log shows.
    rig.put(oxel / "M_LD_2.ZIP", "zip M"); // the broker's inbox does not exist
    // A folder where the copy of A.pdf should go makes that copy fail.
    fs::create_directories(oxel / "20250314090500" / "A.pdf");

    // Failed copies of the companions do not lower the count: both .txt files were filed.
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 2);
    // An original is removed only when its copies have succeeded. A.pdf failed on the way to the
    // subfolder and M_LD_2.ZIP on the way to the inbox, so both remain; the two .txt files are
    // gone.
    EXPECT_EQ(Rig::names(oxel), (Names{"20250314090500", "A.pdf", "M_LD_2.ZIP"}));
    EXPECT_EQ(Rig::read(oxel / "A.pdf"), "pdf A");
    EXPECT_EQ(Rig::read(oxel / "M_LD_2.ZIP"), "zip M");
    // The filed copy of this archive did succeed, so it now exists in both places.
    EXPECT_EQ(Rig::read(oxel / "20250314090500" / "M_LD_2.ZIP"), "zip M");
    EXPECT_EQ(Rig::read(oxel / "20250314090500" / "A.txt"), "request A");
    auto lines = rig.logLines();
    std::vector<std::string> want = {
        "        **ERROR** numMULTI: copy X:\\qmz_ftp\\\\Oxel\\VornSENDER_MULTI\\A.pdf|"
        "X:\\qmz_ftp\\\\Oxel\\VornSENDER_MULTI\\20250314090500\\A.pdf|",
        "        **ERROR** numMULTI: kept X:\\qmz_ftp\\\\Oxel\\VornSENDER_MULTI\\A.pdf|",
        "        **ERROR** numMULTI: copy X:\\qmz_ftp\\\\Oxel\\VornSENDER_MULTI\\M_LD_2.ZIP|"
        "X:\\luf\\LODRANO\\IN\\M_LD_2.ZIP|",
        "        **ERROR** numMULTI: kept X:\\qmz_ftp\\\\Oxel\\VornSENDER_MULTI\\M_LD_2.ZIP|",
    };
    // Each row is looked up by itself, so their order and other rows in the log do not matter. A
    // failure gives two rows: "copy" with source and target, "kept" with the file that stays.
    for (const auto& w : want)
        EXPECT_NE(std::find(lines.begin(), lines.end(), w), lines.end()) << w;
}

TEST(MultiSend, NamesAreLiteral) {
    Rig rig;
    auto kezo = rig.folder("Kezo");
    // The asterisk is an ordinary character in this name. Taken as a pattern, Q*.txt would also
    // claim Qx.pdf, which has to stay behind.
    rig.put(kezo / "Q*.txt", "star request");
    rig.put(kezo / "Q*.pdf", "its document");
    rig.put(kezo / "Qx.pdf", "another customer file");
    // On this disk a backslash is just a character, so this is one file directly in Kezo's folder.
    // Read as a Windows path, the same name would climb out of it.
    rig.put(kezo / "..\\..\\evil.txt", "a name that holds separators");
    rig.put(kezo / "r1.TXT", "upper-case extension");
    rig.put(kezo / "R1.pdf", "letter case ignored as on a Windows share");

    // Q*.txt and r1.TXT count; the name with separators is refused, logged and left where it is.
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 2);
    EXPECT_EQ(Rig::names(kezo / "20250314090500"), (Names{"Q*.txt", "Q*.pdf", "r1.TXT", "R1.pdf"}));
    EXPECT_EQ(Rig::names(kezo), (Names{"20250314090500", "Qx.pdf", "..\\..\\evil.txt"}));
    EXPECT_FALSE(fs::exists(rig.x / "evil.txt"));
    auto lines = rig.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "        **ERROR** numMULTI: name "
                        "X:\\qmz_ftp\\\\Kezo\\VornSENDER_MULTI\\..\\..\\evil.txt|"),
              lines.end());
    // A plain name is not ".." and holds no slash and no drive colon. Wildcard characters are
    // allowed, since names are never expanded.
    EXPECT_FALSE(vorn::jobs::isPlainFileName(".."));
    EXPECT_FALSE(vorn::jobs::isPlainFileName("a/b"));
    EXPECT_FALSE(vorn::jobs::isPlainFileName("C:x"));
    EXPECT_TRUE(vorn::jobs::isPlainFileName("Q*?.txt"));
}

TEST(MultiSend, GroupFolderAndEveryFolderCounted) {
    Rig rig;
    for (int k = 1; k <= 12; ++k) {
        // The customer settings begin with a separator; dropping it gives the bare name that
        // folder() takes.
        std::string f = rig.settings.multi.pathMASSI[k].substr(1);
        // Folder k gets k requests, so a count that lands in the wrong slot shows up.
        for (int i = 0; i < k; ++i)
            rig.put(rig.folder(f) / (std::to_string(i) + ".txt"), "r");
    }
    rig.put(rig.x / "gruppo_avendro" / "VornSENDER_MULTI" / "G.txt", "g");
    // 1 + 2 + ... + 12 is 78, and the group's request is the one added.
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 78 + 1);
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(rig.multi->cntMASSIVA().folder[k], k);
    EXPECT_EQ(rig.multi->cntMASSIVA().group, 1);
    // 55 is 1 + 2 + ... + 10, the total without folders 11 and 12. The group's request still
    // counts.
    EXPECT_EQ(rig.multi->cntMASSIVA().notificationTotal(), 55 + 1);
    // All thirteen folders exist this time, so there is no missing path to log.
    EXPECT_TRUE(rig.logLines().empty());
}

// The mails that call the pass: requests on disk are filed and reported in the same send.
TEST(MultiSendMail, AlertAndNotificationReportTheFoldersOnDisk) {
    Rig rig;
    auto sink = vt::mailSinkFromEnv();
    // The tag goes into the recipient's address and is what the mails are later looked up by,
    // which keeps mails of other runs out.
    std::string tag = vt::uniqueTag("multimail");
    auto& n = rig.settings.notifiche;
    n.senderSMTP = "127.0.0.1";
    n.senderPORT = sink.port;
    n.senderMAIL = sink.user;
    n.senderUSER = sink.user;
    n.senderPSWD = vorn::shell::Secret(sink.pass);
    n.senderFROM = "server@vorn.test.invalid";
    n.mailNOT = {"", tag + "-1@test.invalid", "", "", "", ""};
    // Not in test mode, a sending day, the rig's bulk requests.
    struct Host final : vorn::backoffice::MailHost {
        // Keeps a reference only, so the rig's MultiSend has to outlive the host.
        explicit Host(vorn::backoffice::MultiSendService& m) : multi(m) {}
        bool modoTEST() override { return false; }
        bool giornoDiINVIO() override { return true; }
        vorn::backoffice::MultiSendService& multiSend() override { return multi; }
        vorn::backoffice::MultiSendService& multi;
    } host{*rig.multi};
    vorn::backoffice::MailBranding brand;
    brand.noticeLine = "(c) Vorn Sender '{yy}";
    brand.webAddress = "www.example.test";
    brand.intakeShare = "\\\\vornfs01\\qmz_ftp";
    vorn::backoffice::MailNotifier mails(*rig.services, rig.settings, host, nullptr, brand);

    rig.put(rig.folder("Norvesta") / "N1.txt", "n1");
    // A companion file: it is filed with N1 but does not raise the count.
    rig.put(rig.folder("Norvesta") / "N1.csv", "data");
    rig.put(rig.folder("Norvesta") / "N2.txt", "n2");
    rig.put(rig.folder("Bavrelli") / "B1.txt", "b1");
    rig.put(rig.x / "gruppo_avendro" / "VornSENDER_MULTI" / "G1.txt", "g1");
    // The send itself runs the pass; nothing here calls massivaAlertTEST().
    mails.mailSEND_MULTI();
    auto alert = vt::readOneMail(sink, tag);
    EXPECT_EQ(alert["subject"],
              "Vorn(r) SeRVer: ci sono 4 invii multipli in attesa 14-03-2025 09:05:00");
    std::string dashes(39, '-');
    // Only folders with requests get a line: 2 + 1 + 1 makes the 4 of the subject. The group's
    // folder is written in brackets.
    EXPECT_EQ(alert["body"],
              "Richieste presenti nel server Vorn:\r\n- files di invii multipli -------------\r\n"
              "i files sono in \\\\vornfs01\\qmz_ftp\\\r\n" +
                  dashes +
                  "\r\n"
                  "Massivi \\Norvesta: [2]\r\nMassivi \\Bavrelli: [1]\r\n"
                  "Massivi [\\gruppo_avendro]: [1]\r\n" +
                  dashes +
                  "\r\n"
                  "Vorn SeRVer ZIRA (14-03-2025 09:05:00) \r\n" +
                  dashes +
                  "\r\n"
                  "(c) Vorn Sender '25\r\nwww.example.test\r\n\r\n\r\n.: EOF :.");
    EXPECT_EQ(Rig::names(rig.folder("Norvesta") / "20250314090500"),
              (Names{"N1.txt", "N1.csv", "N2.txt"}));
    EXPECT_EQ(Rig::names(rig.folder("Norvesta")), Names{"20250314090500"});

    // The job notification five minutes later: the pass runs again and finds the new ones.
    rig.clock->advanceSeconds(300);
    rig.put(rig.folder("Norvesta") / "N3.txt", "n3");
    // Bavrelli is folder 11, which the job notification leaves out, so this request must change
    // neither the subject nor the body.
    rig.put(rig.folder("Bavrelli") / "B2.txt", "b2");
    vorn::records::WaitingDocument waiting;
    // The JK and JO parts of this name are what the body reports as "JOLB [Racc Market]".
    waiting.metaName = "0123456789ABCDEF0123456789ABCDEF0123_20250314090500_JK_JO_0001.txt";
    vorn::test::listDocument(*rig.services, std::move(waiting));
    mails.mailSEND_2();
    auto all = vt::readMails(sink, tag);
    // The sink still holds the alert under the same tag, so the job notification is the second
    // mail; a wrong count stops the test before all[1] is read.
    ASSERT_EQ(all.size(), 2u);
    auto job = all[1];
    // One bulk request, although two were put down: only Norvesta's counts here.
    EXPECT_EQ(job["subject"], "Vorn\xC2\xAE SERVER [1 buste] [1 massiva] 14-03-2025 09:10:00");
    std::string body = job["body"];
    EXPECT_NE(body.find("\r\nJOLB [Racc Market]: [1]\r\n"), std::string::npos);
    EXPECT_NE(body.find("\r\n* INVII MASSIVI\r\nMassivi \\Norvesta: [1]\r\n\r\n"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.find("Bavrelli"), std::string::npos);
    // N1 and N2 were filed by the first send, so only N3 goes into the new subfolder.
    EXPECT_EQ(Rig::names(rig.folder("Norvesta") / "20250314091000"), Names{"N3.txt"});
}

TEST(MultiSend, NoCopyFollowsALinkAndEachLinkIsNamedOnce) {
    const std::string multi = "X:\\qmz_ftp\\\\Oxel\\VornSENDER_MULTI";
    struct Case {
        const char* what;
        // Plants the link in the rig; answers the path text the log line names.
        std::function<std::string(Rig&, const fs::path& victim)> plant;
    };
    const std::vector<Case> cases = {
        {"a dropped file that is a link",
         [&](Rig& rig, const fs::path& victim) {
             fs::create_symlink(victim, rig.folder("Oxel") / "A.pdf");
             return multi + "\\A.pdf";
         }},
        {"a link planted where the copy goes",
         [&](Rig& rig, const fs::path& victim) {
             rig.put(rig.folder("Oxel") / "A.pdf", "pdf A");
             // The clock is fixed, so the subfolder's name is known before the pass and can be
             // prepared with a link inside.
             fs::create_directories(rig.folder("Oxel") / "20250314090500");
             fs::create_symlink(victim, rig.folder("Oxel") / "20250314090500" / "A.pdf");
             return multi + "\\20250314090500\\A.pdf";
         }},
        {"a link planted at the request's folder",
         [&](Rig& rig, const fs::path& victim) {
             rig.put(rig.folder("Oxel") / "A.pdf", "pdf A");
             fs::create_symlink(victim.parent_path(), rig.folder("Oxel") / "20250314090500");
             return multi + "\\20250314090500";
         }},
        {"a customer folder that is a link",
         [&](Rig& rig, const fs::path& victim) {
             // Would count as a request if the pass went through the link, and would then be
             // missing from the target folder.
             rig.put(victim.parent_path() / "A.txt", "not a request");
             // Only the parent is made, because the customer's folder itself has to be the link.
             fs::create_directories(rig.folder("Oxel").parent_path());
             fs::create_symlink(victim.parent_path(), rig.folder("Oxel"));
             return multi;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        const fs::path victim = rig.root / "prog" / "secret" / "VornSERVER_ZIRA.ini";
        rig.put(victim, "password=secret");
        // Putting a request here would create the customer's folder, and the link of that case
        // could then not be made in its place.
        if (std::string(c.what) != "a customer folder that is a link")
            rig.put(rig.folder("Oxel") / "A.txt", "request A");
        const std::string named = c.plant(rig, victim);
        // Taken after planting, since the last case adds a file of its own to this folder.
        const auto victimFolder = Rig::names(victim.parent_path());

        rig.multi->massivaAlertTEST();
        // Two passes show that the refusal is remembered: the log row is expected once, not twice.
        rig.multi->massivaAlertTEST(); // the same link at the next pass
        // The file the link names is neither read into the intake nor written nor removed.
        EXPECT_EQ(Rig::read(victim), "password=secret");
        EXPECT_EQ(Rig::names(victim.parent_path()), victimFolder);
        for (const auto& e : fs::recursive_directory_iterator(rig.x)) {
            // is_regular_file() looks through a link, so the planted link would pass as a file and
            // show the target's text. Leaving links out means only real copies are searched; the
            // iterator does not enter linked folders either.
            if (e.is_regular_file() && !e.is_symlink()) {
                EXPECT_NE(Rig::read(e.path()), "password=secret") << e.path();
            }
        }
        // One line names the link, its bytes as they are; the link stays.
        const auto lines = rig.logLines();
        const std::string line = "        **ERROR** numMULTI: link " + named +
                                 "| (collegamento simbolico rifiutato: non seguito)";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1)
            << ::testing::PrintToString(lines);
        // A refused link is not a failed copy, so the "kept" row of the copy errors must not
        // appear beside it.
        for (const auto& l : lines)
            EXPECT_EQ(l.find("kept"), std::string::npos) << l;
    }
    // The other files of a request go on: the request itself is filed beside a refused link.
    Rig rig;
    rig.put(rig.root / "outside.pdf", "outside");
    rig.put(rig.folder("Oxel") / "A.txt", "request A");
    fs::create_symlink(rig.root / "outside.pdf", rig.folder("Oxel") / "A.pdf");
    // The request counts although its only companion was refused.
    EXPECT_EQ(rig.multi->massivaAlertTEST(), 1);
    EXPECT_EQ(Rig::names(rig.folder("Oxel") / "20250314090500"), Names{"A.txt"});
    // The link stays in the intake under its own name, and nothing of it reaches the subfolder.
    EXPECT_EQ(Rig::names(rig.folder("Oxel")), (Names{"20250314090500", "A.pdf"}));
}
