// The report transfers against the loopback OpenSSH sshd (chroot with /RENDICONTAZIONE, /out,
// /in): downloads byte for byte, the listings, the tracking log's steps, the date filter, the
// stop at a failing step, the host-key check and the upload.
#include "support/stalling_sftp.h"
#include "tracking_fixture.h"

#include "platform/vb_text.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <map>

using namespace vorn;
using namespace vorn::testfix;

namespace {

// Files this test puts into the chroot, removed at its end.
class RemoteFiles {
public:
    RemoteFiles() : root_(env("TEST_SFTP_ROOT")) {}
    ~RemoteFiles() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            std::error_code ec;
            fs::remove_all(*it, ec);
        }
    }
    fs::path put(const std::string& folder, const std::string& name, const std::string& bytes,
                 std::time_t mtime = 0) {
        const fs::path p = root_ / folder / name;
        writeFile(p, bytes);
        made_.push_back(p);
        if (mtime) {
            utimbuf t{mtime, mtime};
            ::utime(p.c_str(), &t);
        }
        return p;
    }
    fs::path folder(const std::string& folder, const std::string& name) {
        const fs::path p = root_ / folder / name;
        fs::create_directories(p);
        made_.push_back(p);
        return p;
    }
    void track(const fs::path& p) { made_.push_back(p); }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
    std::vector<fs::path> made_;
};

std::time_t localTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::string binary(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>(seed >> 16);
    }
    return s;
}

class TrackingSftp : public TrackingFixture {
protected:
    void SetUp() override {
        TrackingFixture::SetUp();
        for (const char* v :
             {"TEST_SFTP_PORT", "TEST_SFTP_USER", "TEST_SFTP_PASS", "TEST_SFTP_ROOT",
              "TEST_SFTP_KNOWN_HOSTS", "TEST_SFTP_HOSTKEY_SHA256"})
            ASSERT_FALSE(env(v).empty())
                << v << " is not set: source the test servers' environment";
        tag = "trk" + std::to_string(::getpid()) + "_";
    }
    std::string tag; // makes this run's remote names unique
    ChrootLock lock;

    // The rows of a listing that belong to this test (path, name, type, size, date/time), in
    // name order: the server lists in its own order.
    std::vector<std::string> ownRows(const platform::ListTable& list) {
        std::vector<std::string> out;
        for (const platform::ListRow& r : list.rows())
            if (r.cell(2).find(tag) != std::string::npos)
                out.push_back(r.cell(1) + "|" + r.cell(2) + "|" + r.cell(3) + "|" + r.cell(4) +
                              "|" + r.cell(5));
        std::sort(out.begin(), out.end());
        return out;
    }
    bool logged(const std::string& line) {
        const auto log = trackingLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

} // namespace

TEST_F(TrackingSftp, DownloadsEveryRegisteredMailReportByteForByte) {
    RemoteFiles remote;
    const std::string a =
        rmHeader() + rmRecord('R', "123456789012", "NICCOLÒ FORLÌ", "01", "00", "20260305");
    const std::string big = binary(300000, 7) + "\r\n\n\xFF";
    const std::time_t when = localTime(2026, 12, 14, 10, 20, 30);
    remote.put("RENDICONTAZIONE", tag + "a.txt", a, when);
    remote.put("RENDICONTAZIONE", tag + "big.bin", big, when);

    const backoffice::TransferResult r = makeTracking().trkSftpRACCMARKET();
    ASSERT_TRUE(r.ok) << r.step << ": " << r.error;
    EXPECT_EQ(readFile(temp() / (tag + "a.txt")), a);
    EXPECT_EQ(readFile(temp() / (tag + "big.bin")), big);
    for (const auto& e : fs::directory_iterator(temp()))
        EXPECT_NE(e.path().extension(), ".part") << e.path();

    EXPECT_EQ(ownRows(svc().window().lvwRMs),
              (std::vector<std::string>{
                  "/RENDICONTAZIONE|" + tag + "a.txt|regular|652|14-12-2026 10:20:30",
                  "/RENDICONTAZIONE|" + tag + "big.bin|regular|300.004|14-12-2026 10:20:30",
              }));
    // "." and ".." are not listed; the running numbers count the reports.
    const platform::ListTable& list = svc().window().lvwRMs;
    for (size_t i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.cell(i, 0), std::to_string(i + 1));
        EXPECT_NE(list.cell(i, 2), ".");
        EXPECT_NE(list.cell(i, 2), "..");
    }
    const std::string n = std::to_string(list.count());
    EXPECT_EQ(svc().dialogs().statusText(9), "RC DOWN: " + n + "/" + n);

    const std::vector<std::string> log = trackingLog();
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
              (std::vector<std::string>{"connect to SFTP", "autenticate to SFTP", "initialize SFTP",
                                        "open dir /RENDICONTAZIONE", "read dir /RENDICONTAZIONE"}));
    EXPECT_EQ(log.back(), "close SFTP");
    EXPECT_TRUE(logged("handle of: [/RENDICONTAZIONE/" + tag + "a.txt]"));
    EXPECT_TRUE(logged("download in: [X:\\qmz_ftp\\tracking\\temp\\" + tag + "a.txt]"));
    for (const std::string& l : log)
        EXPECT_EQ(l.find(env("TEST_SFTP_PASS")), std::string::npos) << l;
}

TEST_F(TrackingSftp, AStepThatFailsEndsTheDownloadThere) {
    RemoteFiles remote;
    // Names sort before anything else in the listing only by chance; what counts is that the
    // subfolder cannot be fetched and the download stops at it.
    remote.folder("RENDICONTAZIONE", tag + "sub");
    remote.put("RENDICONTAZIONE", tag + "x.txt", "x");

    const backoffice::TransferResult r = makeTracking().trkSftpRACCMARKET();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(logged("close SFTP"));
    EXPECT_NE(r.step.find(tag + "sub"), std::string::npos) << r.step;
    const std::vector<std::string> log = trackingLog();
    EXPECT_NE(log.back().find(tag + "sub"), std::string::npos) << log.back();
    EXPECT_FALSE(fs::exists(temp() / (tag + "sub")));
    EXPECT_FALSE(fs::exists(temp() / (tag + "sub.part")));
}

TEST_F(TrackingSftp, AWrongPasswordStopsAtTheAuthentication) {
    auto c = trackingConfig();
    c.rm.password = "wrong-" + c.rm.password;
    c.gu.password = c.rm.password;
    fs::create_directories(tracking());
    backoffice::Tracking t = makeTracking(c);
    const backoffice::TransferResult r = t.trkSftpRACCMARKET();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.step, "autenticate to SFTP");
    EXPECT_EQ(trackingLog(), (std::vector<std::string>{"connect to SFTP", "autenticate to SFTP"}));

    const std::string up = t.trkSftpSENDGU((root / "prog").string() + "/none", "x.txt");
    EXPECT_EQ(up.rfind("autenticate|", 0), 0u) << up;
    EXPECT_EQ(up.back(), '|');
    EXPECT_EQ(up.find(c.rm.password), std::string::npos);
}

TEST_F(TrackingSftp, AnUnknownOrChangedHostKeyIsRefused) {
    // A known-hosts file with another key for the same address, then one without the address.
    const fs::path other = root / "other_key";
    int rc = 0;
    const std::string out =
        runCommand("ssh-keygen -q -t ed25519 -N '' -f '" + other.string() + "'", &rc);
    ASSERT_EQ(rc, 0) << out;
    const std::string pub = readFile(other.string() + ".pub");
    writeFile(root / "changed_hosts",
              "[127.0.0.1]:" + env("TEST_SFTP_PORT") + " " + pub.substr(0, pub.rfind(' ')) + "\n");
    writeFile(root / "empty_hosts", "");
    for (const char* file : {"changed_hosts", "empty_hosts", "missing_hosts"}) {
        clearLog();
        fs::remove(tracking() / "log" /
                   (vb::Format(clock().now(), "yyyymmdd") + "_VornServer_ZIRA.log"));
        auto c = trackingConfig();
        c.knownHOSTS = (root / file).string();
        backoffice::Tracking t = makeTracking(c);
        const backoffice::TransferResult r = t.trkSftpPOSTATIME(2);
        EXPECT_FALSE(r.ok) << file;
        EXPECT_EQ(r.step, "connect to SFTP") << file;
        const std::vector<std::string> log = trackingLog();
        ASSERT_EQ(log.size(), 2u) << file;
        EXPECT_EQ(log[1], "host key refused [127.0.0.1:" + env("TEST_SFTP_PORT") +
                              "] SHA256:" + env("TEST_SFTP_HOSTKEY_SHA256"))
            << file;
    }
}

TEST_F(TrackingSftp, FetchesOnlyTheTimedMailReportsOfTheLastDays) {
    RemoteFiles remote;
    clock().set(platform::DateTime::ymd(2026, 12, 14, 23, 0, 0));
    remote.put("out", "20261214_" + tag + "today.zip", "t");
    remote.put("out", "20261212_" + tag + "twodays.zip", "2");
    remote.put("out", "20261211_" + tag + "three.zip", "3");
    remote.put("out", tag + "20261214.zip", "n");

    backoffice::TransferResult r = makeTracking().trkSftpPOSTATIME(2);
    ASSERT_TRUE(r.ok) << r.step << ": " << r.error;
    EXPECT_EQ(readFile(temp() / ("20261214_" + tag + "today.zip")), "t");
    EXPECT_EQ(readFile(temp() / ("20261212_" + tag + "twodays.zip")), "2");
    EXPECT_FALSE(fs::exists(temp() / ("20261211_" + tag + "three.zip")));
    EXPECT_FALSE(fs::exists(temp() / (tag + "20261214.zip")));
    // Every entry is listed, fetched or not.
    EXPECT_EQ(ownRows(svc().window().lvwPTs).size(), 4u);
    EXPECT_TRUE(logged("handle of: [/out/20261211_" + tag + "three.zip]"));
    EXPECT_FALSE(
        logged("download in: [X:\\qmz_ftp\\tracking\\temp\\20261211_" + tag + "three.zip]"));
    EXPECT_EQ(svc().dialogs().statusText(9).rfind("PT DOWN: ", 0), 0u);

    // The next day the report of two days before is out of the window; with 0 days only today.
    for (const auto& e : fs::directory_iterator(temp()))
        fs::remove(e.path());
    clock().set(platform::DateTime::ymd(2026, 12, 15, 23, 0, 0));
    r = makeTracking().trkSftpPOSTATIME(2);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(fs::exists(temp() / ("20261212_" + tag + "twodays.zip")));
    EXPECT_TRUE(fs::exists(temp() / ("20261214_" + tag + "today.zip")));
    clock().set(platform::DateTime::ymd(2026, 12, 14, 23, 0, 0));
    fs::remove(temp() / ("20261214_" + tag + "today.zip"));
    r = makeTracking().trkSftpPOSTATIME(0);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(fs::exists(temp() / ("20261214_" + tag + "today.zip")));
    EXPECT_FALSE(fs::exists(temp() / ("20261212_" + tag + "twodays.zip")));
}

TEST_F(TrackingSftp, ANameThatWouldLeaveTheTempFolderIsRefused) {
    RemoteFiles remote;
    remote.put("RENDICONTAZIONE", tag + "..\\..\\evil.txt", "evil");
    remote.put("RENDICONTAZIONE", tag + "c:evil.txt", "evil");
    remote.put("RENDICONTAZIONE", tag + "good.txt", "good");
    const backoffice::TransferResult r = makeTracking().trkSftpRACCMARKET();
    ASSERT_TRUE(r.ok) << r.step << ": " << r.error;
    EXPECT_EQ(readFile(temp() / (tag + "good.txt")), "good");
    EXPECT_TRUE(logged("REFUSED name: [/RENDICONTAZIONE/" + tag + "..\\..\\evil.txt]"));
    EXPECT_TRUE(logged("REFUSED name: [/RENDICONTAZIONE/" + tag + "c:evil.txt]"));
    for (const auto& e : fs::recursive_directory_iterator(root))
        EXPECT_EQ(e.path().filename().string().find("evil"), std::string::npos) << e.path();
}

TEST_F(TrackingSftp, UploadsAnAcceptanceFile) {
    RemoteFiles remote;
    const std::string bytes = binary(70000, 3);
    writeFile(root / "gu.txt", bytes);
    const std::string name = tag + "accept.GU";
    remote.track(remote.root() / "in" / name);
    EXPECT_EQ(makeTracking().trkSftpSENDGU((root / "gu.txt").string(), name), "gOOd");
    EXPECT_EQ(readFile(remote.root() / "in" / name), bytes);
    EXPECT_EQ(trackingLog(), (std::vector<std::string>{
                                 "[GU] connect to SFTP", "[GU] autenticate to SFTP",
                                 "[GU] initialize SFTP", "[GU] open dir /in", "close SFTP"}));
    EXPECT_EQ(makeTracking().trkSftpSENDGU((root / "gu.txt").string(), "../" + name),
              "upload|invalid remote name|");
}

TEST_F(TrackingSftp, AFullRunFetchesParsesAndMatches) {
    RemoteFiles remote;
    answers = {"Yes"};
    createDatabase();
    clock().set(platform::DateTime::ymd(2026, 3, 9, 23, 0, 0));
    const std::string code = "9" + std::to_string(100000 + ::getpid() % 100000) + "00001";
    ASSERT_EQ(code.size(), 12u);
    remote.put("RENDICONTAZIONE", tag + "r.txt",
               rmHeader() + rmRecord('R', code, "NICCOLÒ FORLÌ", "01", "00", "20260305"));
    const char* clsid = "5D0C0E1A-0000-4000-8000-00000000001F";
    writeReceipt(clsid, ".001", {"04-03-2026 07:00:00", code, "PRESO IN CARICO"});
    addPostaRows({clsid});

    makeTracking().trackFULLUPDATE();
    EXPECT_EQ(receipt(clsid, ".003"), "05/03/2026\r\nConsegnato al Destinatario\r\n\r\n");
    EXPECT_EQ(receipt(clsid, ".002"),
              ">> NON PRESENTE <<\r\n" + code + "\r\nCONSEGNATO ALLE POSTE\r\n");
    EXPECT_EQ(outcome(clsid), "05/03/2026|Consegnato al Destinatario - \n");
    EXPECT_EQ(svc().dialogs().statusText(1), "FINE CONTROLLI TRACCIATURA");
    std::vector<std::string> tags;
    for (const std::string& l : logLines())
        if (l.size() > 19 && (l.substr(19) == " START" || l.rfind("track", 0) == 0))
            tags.push_back(l);
    EXPECT_EQ(tags, (std::vector<std::string>{
                        "trackFULLUPDATE     timAUTO: False", "         Load2DCOMM START",
                        "     sftpRACCMARKET START", "    parseRACCMARKET START",
                        "      sftpPOSTATIME START", "     parsePOSTATIME START",
                        "      verRACCMARKET START", "       verPOSTATIME START"}));
}

// All the transfers of one run share its time (RunTimeoutMs): a peer whose every read comes
// late, however steadily, ends the download under way at the run's end, and the next download
// does not start; each says so in one line.
TEST_F(TrackingFixture, TheTransfersOfARunEndAtTheRunsTimeLimit) {
    test::TestFolder root;
    fs::create_directories(root / "RENDICONTAZIONE");
    for (int i = 0; i < 5; ++i)
        writeFile(root / "RENDICONTAZIONE" / ("r" + std::to_string(i) + ".txt"),
                  std::string(100000, 'R'));
    // Every read waits 300 ms: about a second and a half a report.
    test::StallingSftpPeer peer(root.path(), 1L << 40, 300);
    backoffice::TrackingConfig c = trackingConfig();
    c.rm = {"127.0.0.1", peer.port, peer.user, peer.password};
    c.pt = c.rm;
    c.knownHOSTS = peer.knownHosts.string();
    c.runTimeoutMs = 2500;
    backoffice::Tracking tracking = makeTracking(c);
    const std::string failures = tracking.trackUPDATEALL();
    const std::string spent = "(the tracking run's time limit of 3 s is spent)";
    EXPECT_NE(failures.find("sftpRACCMARKET: download in: [X:\\qmz_ftp\\tracking\\temp\\r"),
              std::string::npos)
        << failures;
    EXPECT_NE(failures.find("sftpPOSTATIME: connect to SFTP " + spent), std::string::npos)
        << failures;
    EXPECT_EQ(std::count(failures.begin(), failures.end(), '\n'), 1) << failures;
    size_t rm = 0, pt = 0;
    for (const std::string& l : logLines()) {
        rm += l.rfind("    sftpRACCMARKET|ERRORE: ", 0) == 0 && l.find(spent) != std::string::npos;
        pt += l.rfind("    sftpPOSTATIME|ERRORE: ", 0) == 0 && l.find(spent) != std::string::npos;
    }
    EXPECT_EQ(rm, 1u) << ::testing::PrintToString(logLines());
    EXPECT_EQ(pt, 1u);
    // Not every report was fetched, and no part of one is left.
    size_t fetched = 0;
    for (const auto& e : fs::directory_iterator(temp())) {
        EXPECT_EQ(e.path().extension(), ".txt") << e.path();
        ++fetched;
    }
    EXPECT_LT(fetched, 5u);
}

// A run that ends at its time limit is gone on with by the next one where it stopped: every
// report of a listing longer than one run can fetch arrives within a bounded number of runs,
// none twice, and each stopped run says in one line how many names are left.
TEST_F(TrackingFixture, ARunStoppedAtItsTimeLimitIsGoneOnWithByTheNextOne) {
    test::TestFolder root;
    fs::create_directories(root / "RENDICONTAZIONE");
    constexpr int kReports = 4;
    for (int i = 0; i < kReports; ++i)
        writeFile(root / "RENDICONTAZIONE" / ("r" + std::to_string(i) + ".txt"),
                  std::string(60000, static_cast<char>('a' + i)));
    // Every read waits 300 ms: a report takes about a second, a run of 2 s fetches one or two.
    test::StallingSftpPeer peer(root.path(), 1L << 40, 300);
    backoffice::TrackingConfig c = trackingConfig();
    c.rm = {"127.0.0.1", peer.port, peer.user, peer.password};
    c.knownHOSTS = peer.knownHosts.string();
    c.runTimeoutMs = 2000;
    backoffice::TrackingResume resume;
    std::map<std::string, int> fetched; // report -> the runs that fetched it
    int runs = 0;
    bool complete = false;
    while (!complete && runs < 2 * kReports) {
        ++runs;
        backoffice::Tracking tracking = makeTracking(c);
        tracking.resumeFrom(resume);
        complete = tracking.trkSftpRACCMARKET().ok;
        for (const auto& e : fs::directory_iterator(temp())) {
            if (e.path().extension() == ".txt") {
                ++fetched[e.path().filename().string()];
                EXPECT_EQ(readFile(e.path()).size(), 60000u) << e.path();
            }
            fs::remove(e.path());
        }
    }
    EXPECT_TRUE(complete) << runs << " runs";
    EXPECT_GT(runs, 1); // the listing is longer than one run
    ASSERT_EQ(fetched.size(), static_cast<size_t>(kReports));
    for (const auto& [name, times] : fetched)
        EXPECT_EQ(times, 1) << name;
    // One line per stopped run, the names left going down.
    std::vector<int> left;
    for (const std::string& l : logLines())
        if (l.rfind("    sftpRACCMARKET: restano ", 0) == 0)
            left.push_back(std::stoi(l.substr(28)));
    EXPECT_EQ(left.size(), static_cast<size_t>(runs - 1)) << ::testing::PrintToString(logLines());
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_GT(left[i], 0);
        EXPECT_LT(left[i], kReports);
        if (i > 0) {
            EXPECT_LT(left[i], left[i - 1]);
        }
    }
    // Worked through: the next run starts from the first name again.
    EXPECT_TRUE(resume.rm.empty());
}

// A report listed after thousands of names that are no reports of the days wanted is fetched
// first, before the other names take the run's time.
TEST_F(TrackingSftp, TheReportsOfTheDaysWantedAreFetchedBeforeTheOtherNamesAreListed) {
    RemoteFiles remote;
    clock().set(platform::DateTime::ymd(2026, 12, 14, 23, 0, 0));
    for (int i = 0; i < 3000; ++i)
        remote.put("out", tag + "old_" + std::to_string(i) + ".zip", "");
    remote.put("out", "20261214_" + tag + "today.zip", "t");
    backoffice::TrackingConfig c = trackingConfig();
    c.runTimeoutMs = 60000;
    const backoffice::TransferResult r = makeTracking(c).trkSftpPOSTATIME(0);
    ASSERT_TRUE(r.ok) << r.step << ": " << r.error;
    EXPECT_EQ(readFile(temp() / ("20261214_" + tag + "today.zip")), "t");
    // Its lines come before those of every other name of the listing; each name has its row.
    const std::vector<std::string> log = trackingLog();
    const auto first = std::find_if(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("handle of: ", 0) == 0;
    });
    ASSERT_NE(first, log.end());
    EXPECT_EQ(*first, "handle of: [/out/20261214_" + tag + "today.zip]");
    EXPECT_EQ(ownRows(svc().window().lvwPTs).size(), 3001u);
}
