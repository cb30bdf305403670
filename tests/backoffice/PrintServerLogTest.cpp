// The print server's production log against a recording HTTP stub: the login body, the
// cookie carried into the GETs with their headers, the twelve requests in order, the block
// and the legend equal to golden files written from the line layout, the hour window, a
// failed request, and the token walkers on odd answers.

#include "backoffice/print_server_log.h"
#include "backoffice/production_logs.h"

#include "backoffice/http_stub.h"
#include "backoffice/i40_site.h"
#include "support/gzip_bomb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include <sys/stat.h>

using namespace vorn;
using namespace vorn::backoffice;
using vorn::platform::DateTime;
using vorn::test::HttpStub;
using vorn::test::RecordedRequest;
using vorn::test::StubAnswer;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// The stub hands this value out at the login. The later requests must carry it back unchanged, and
// the log must not contain it.
const std::string kSession = "0123456789abcdef0123456789ABCDEF";

// Read from the source tree, so the expected bytes are the ones kept beside the tests and not a
// copy in the build folder.
std::string golden(const std::string& name) {
    return TestFolder::read(fs::path(VORN_SOURCE_DIR) / "tests/backoffice/golden" / name);
}

// The answers of one reading, by path.
std::map<std::string, std::string> readingAnswers() {
    const std::string none = R"({"items":[]})";
    // The job entries differ in shape: some carry PageSize and others size, the held one has a
    // numeric timestamp and an escaped ampersand, and the second printed one puts its title before
    // its id. The golden block is tied to these values, so a change here needs the same change
    // there.
    return {
        {"/live/api/v5/status",
         R"({"item":{"fiery":"x","runningStatus":"idle","ss_state":"ok","other":"1"}})"},
        {"/live/api/v5/consumables",
         R"({"item":{"colorants":[{"name":"Cyan","i18n":"Ciano","color":"cyan","level":80},)"
         R"({"name":"Black","i18n":"Nero","color":"black","level":55}],)"
         R"("trays":[{"name":"Tray 1","trayid":"1","i18n":"Cassetto 1","level":"100",)"
         R"("EFMediaType":"Plain","EFMediaWeight":"80","PageSize":"A4"}]}})"},
        {"/live/api/v5/jobs",
         R"({"items":[{"id":"11","title":"a.pdf","status":"done","date":"2025-12-14",)"
         R"("num pages":"3","PageSize":"A4","timestamp created":"1765700000"}]})"},
        {"/live/api/v5/jobs/held",
         R"({"items":[{"id":"12","title":"b \u0026 c.pdf","status":"held","date":"d",)"
         R"("num pages":"1","size":"A3","timestamp created":0}]})"},
        {"/live/api/v5/jobs/processed", none},
        // One job lacks its title: the count is no multiple of seven, the line stays empty.
        {"/live/api/v5/jobs/spooled",
         R"({"items":[{"id":"14","status":"s","date":"d","num pages":"2","size":"A4","held?":"no"}]})"},
        {"/live/api/v5/jobs/printed",
         R"({"items":[{"id":"13","title":"c.pdf","status":"printed","date":"d","num pages":"2",)"
         R"("size":"A4","held?":"no"},{"title":"e","id":"15","status":"printed","date":"d",)"
         R"("num pages":"9","size":"A4","held?":"si"}]})"},
        {"/live/api/v5/jobs/process", none},
        {"/live/api/v5/jobs/print", none},
        {"/live/api/v5/jobs/printing", none},
        {"/live/api/v5/jobs/processing", none},
        {"/live/api/v5/jobs/archived", none},
    };
}

// The peak resident memory of this process so far, in bytes.
size_t peakMemory() {
    // VmHWM is the high-water mark that Linux keeps for the process, given in kB. It never falls,
    // so the difference of two readings is the growth of the peak between them.
    std::istringstream status(TestFolder::read("/proc/self/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoul(line.substr(6)) * 1024;
    return 0;
}

// A site whose clock stands at 19:30 on 14 December 2026, with a stub that plays the print server.
// The members are declared in the order they need each other: seen before the stub that calls it,
// logs and host before the reader that takes them.
struct Rig : test::I40Site {
    // With `bomb`, the answer at `failPath` is a gzip bomb instead of a failure status.
    explicit Rig(std::vector<std::string> answers = {}, int failStatusAt = -1,
                 std::string failPath = "", std::string bomb = "")
        : I40Site(DateTime::ymd(2026, 12, 14, 19, 30, 0), std::move(answers)),
          stub([this, failStatusAt, failPath, bomb](const RecordedRequest& r) {
              StubAnswer a;
              if (seen)
                  seen(r.path);
              // The login is matched before failPath, so it succeeds whatever path a test chooses
              // to fail. A login that fails is tested with a dead port instead.
              if (r.path == "/live/api/v5/login") {
                  a.body = R"({"ok":true})";
                  // The attributes after the first semicolon belong to the cookie's handling. The
                  // requests that follow must send back the name and value alone.
                  a.headers = {{"Set-Cookie", "_session_id=" + kSession + "; path=/; HttpOnly"}};
              } else if (r.path == failPath && !bomb.empty()) {
                  a.body = bomb;
                  a.headers = {{"Content-Encoding", "gzip"}};
              } else if (r.path == failPath) {
                  // Despite its name this is the status that is sent; failPath decides where. With
                  // an empty failPath no request matches and the reading runs through.
                  a.status = failStatusAt;
                  a.body = "{}";
              } else {
                  // at() throws for a path that is not in the map, so a request outside the
                  // expected ones cannot pass as a normal answer.
                  a.body = readingAnswers().at(r.path);
              }
              return a;
          }) {
        fs::create_directories(fx.dir / "prod/I40/i40_Kyocera");
        s.i40.kyoEFI = stub.url();
        s.i40.kyoUSR = "admin";
        // The quote inside the password forces the login body to escape it, and the letters after
        // it serve as the text to search for in the log.
        s.i40.kyoPSW = shell::Secret("pw\"seg");
        s.i40.kyoKEY = shell::Secret("KEY+/=");
        s.i40.kyoIDIR = "i40_Kyocera\\";
        // The window is compared by the hour: with 7 and 19 a reading at 7:00 or 19:30 runs, while
        // one at 6:59 or 20:00 does not.
        s.i40.kyoDALLE = 7;
        s.i40.kyoALLE = 19;
        logs.i40logINIT();
        fx.services->ini().setFileINI(fx.dir.text() + "VornSERVER_ZIRA.ini");
        // The file named here takes the legend only in test mode; otherwise the legend goes to the
        // log folder.
        TestFolder::write(fx.dir / "VornSERVER_ZIRA.ini",
                          "[Industria40]\r\nkyoGUIDAtest=" + fx.dir.text() + "legend_test.txt\r\n");
    }
    // The log's name carries the day, so this reads the file for the date the rig's clock starts
    // with.
    std::string block() {
        return TestFolder::read(fx.dir / "prod/I40/i40_Kyocera/i40_Kyocera_LOG_2026-12-14.log");
    }
    // Called with the path of every request, before it is answered.
    std::function<void(const std::string&)> seen;
    HttpStub stub;
    bool testMode = false;
    ProductionLogs logs{*fx.services, s};
    struct Host final : PrintServerHost {
        explicit Host(Rig& r) : rig(r) {}
        // Asks the rig at each call, so a test can switch the mode after the reader has been
        // built.
        bool modoTEST() override { return rig.testMode; }
        Rig& rig;
    } host{*this};
    PrintServerLog kyo{*fx.services, s, logs, host};
};

} // namespace

TEST(PrintServerLog, OneReadingAppendsTheBlock) {
    Rig rig;
    rig.kyo.kyolOGGA();
    EXPECT_EQ(rig.block(), golden("kyocera_block.log"));
    const auto rq = rig.stub.requests();
    // One login and twelve GETs.
    ASSERT_EQ(rq.size(), 13u);
    EXPECT_EQ(rq[0].method, "POST");
    // The body is a raw string, so the backslash before the quote is really sent. The signs of the
    // key pass unchanged.
    EXPECT_EQ(rq[0].body, R"({"username": "admin","password": "pw\"seg","apikey": "KEY+/="})");
    EXPECT_EQ(rq[0].header("Content-Type"), "application/json");
    const char* paths[] = {"status",        "consumables",     "jobs",
                           "jobs/held",     "jobs/processed",  "jobs/spooled",
                           "jobs/printed",  "jobs/process",    "jobs/print",
                           "jobs/printing", "jobs/processing", "jobs/archived"};
    for (std::size_t i = 0; i < 12; ++i) {
        // Entry 0 is the login, so the GET for paths[i] is found one place further on.
        const RecordedRequest& g = rq[i + 1];
        EXPECT_EQ(g.method, "GET");
        EXPECT_EQ(g.path, std::string("/live/api/v5/") + paths[i]);
        EXPECT_EQ(g.header("Cookie"), "_session_id=" + kSession);
        EXPECT_EQ(g.header("Host"), "127.0.0.1");
        EXPECT_EQ(g.header("User-Agent"), "QMZ");
        EXPECT_EQ(g.header("Cache-Control"), "no-cache");
        // The empty Postman-Token line and the order of the lines: HttpClientTest.
        EXPECT_EQ(g.header("Accept"), "*/*");
        EXPECT_EQ(g.header("Accept-Encoding"), "gzip, deflate, br");
        EXPECT_EQ(g.header("Connection"), "keep-alive");
    }
    // A second reading appends a second block; the secrets are nowhere in the logs.
    rig.kyo.kyolOGGA();
    EXPECT_EQ(rig.block(), golden("kyocera_block.log") + golden("kyocera_block.log"));
    // Searching for the part after the quote finds the password in its plain and in its escaped
    // form alike.
    EXPECT_EQ(rig.log().find("seg"), std::string::npos);
    EXPECT_EQ(rig.log().find(kSession), std::string::npos);
}

// The session cookie's file is readable by its owner alone while the reading needs it, and is
// gone when the reading ends, a failed one too.
TEST(PrintServerLog, TheCookieFileIsPrivateAndGoneAfterTheReading) {
    // The first pass has no failing path and runs to the end; the second breaks off in the middle,
    // where the removal of the file could be missed.
    for (const std::string failPath : {"", "/live/api/v5/jobs/held"}) {
        Rig rig({}, 500, failPath);
        const fs::path cookies = *rig.fx.services->files().native(rig.kyo.cookieFile());
        std::optional<unsigned> mode;
        // The status request is the first after the login, so the cookie must be on disk by then.
        // The check runs inside the stub before it answers, while the reading is still waiting. If
        // the file is absent, mode stays empty and the comparison below fails.
        rig.seen = [&](const std::string& path) {
            struct stat st {};
            if (path == "/live/api/v5/status" && ::stat(cookies.c_str(), &st) == 0)
                mode = st.st_mode & 07777;
        };
        rig.kyo.kyolOGGA();
        EXPECT_EQ(mode, 0600u) << failPath;
        EXPECT_FALSE(fs::exists(cookies)) << failPath;
        // The failed reading counts the login, status, consumables, jobs and the held jobs that
        // fail, five in all.
        EXPECT_EQ(rig.stub.requests().size(), failPath.empty() ? 13u : 5u);
    }
}

TEST(PrintServerLog, HourWindowAndTestMode) {
    Rig rig;
    rig.fx.clock().set(DateTime::ymd(2026, 12, 14, 20, 0, 0)); // one hour after kyoALLE
    rig.kyo.kyolOGGA();
    rig.fx.clock().set(DateTime::ymd(2026, 12, 14, 6, 59, 0));
    rig.kyo.kyolOGGA();
    // Both hours outside the window end before the login, so not even a session is opened.
    EXPECT_TRUE(rig.stub.requests().empty());
    rig.testMode = true; // every request, nothing written
    rig.fx.clock().set(DateTime::ymd(2026, 12, 14, 7, 0, 0));
    rig.kyo.kyolOGGA();
    EXPECT_EQ(rig.stub.requests().size(), 13u);
    EXPECT_FALSE(fs::exists(rig.fx.dir / "prod/I40/i40_Kyocera/i40_Kyocera_LOG_2026-12-14.log"));
}

TEST(PrintServerLog, AFailedRequestStopsTheReading) {
    Rig rig({}, 500, "/live/api/v5/jobs/held");
    rig.kyo.kyolOGGA();
    // Three GETs were answered before the failure, yet no part of them is written: the block is
    // saved whole or not at all.
    EXPECT_FALSE(fs::exists(rig.fx.dir / "prod/I40/i40_Kyocera/i40_Kyocera_LOG_2026-12-14.log"));
    EXPECT_EQ(rig.stub.requests().size(), 5u);
    EXPECT_NE(rig.log().find(" \xA6 kyoLOGGAErrore durante la connessione a [" + rig.stub.url() +
                             "/live/api/v5/jobs/held]Indirizzo non raggiungibile\r\n"),
              std::string::npos);

    Rig down;
    // The address is changed after the reader was built, and the reading still uses it, since the
    // settings are looked up when it runs.
    down.s.i40.kyoEFI = "http://127.0.0.1:" + std::to_string(test::deadPort());
    down.kyo.kyolOGGA();
    EXPECT_NE(down.log().find("kyoLOGGAErrore durante la connessione a [" + down.s.i40.kyoEFI +
                              "/live/api/v5/login]Indirizzo non raggiungibile"),
              std::string::npos);
}

TEST(PrintServerLog, AnAnswerThatInflatesPastItsLimitIsRefusedWhileItArrives) {
    // 1 GiB once decoded, against the default limit of 64 MiB.
    Rig rig({}, 200, "/live/api/v5/consumables", test::gzipBomb(size_t{1} << 30));
    // Taken after the compressed body was built, so the memory used to make it is not counted as
    // growth.
    const size_t before = peakMemory();
    rig.kyo.kyolOGGA();
    // 200 MiB leaves room for buffers above the 64 MiB limit, yet lies far below the 1 GiB that a
    // full decoding would take.
    EXPECT_LT(peakMemory() - before, size_t{200} << 20);
    EXPECT_FALSE(fs::exists(rig.fx.dir / "prod/I40/i40_Kyocera/i40_Kyocera_LOG_2026-12-14.log"));
    // The login, the status and the refused consumables; the nine job lists are no longer asked
    // for.
    EXPECT_EQ(rig.stub.requests().size(), 3u);
    EXPECT_NE(rig.log().find(" \xA6 kyoLOGGAErrore durante la connessione a [" + rig.stub.url() +
                             "/live/api/v5/consumables]Indirizzo non raggiungibile\r\n"),
              std::string::npos)
        << rig.log();
}

TEST(PrintServerLog, LegendEqualsTheGoldenFile) {
    // One No for each of the two legends, so neither is opened after it has been made.
    Rig rig({"No", "No"});
    rig.kyo.kyolOGGAhelp();
    EXPECT_EQ(TestFolder::read(rig.fx.dir / "prod/I40/i40_Kyocera/i40_Kyocera_LOG_GUIDA.txt"),
              golden("kyocera_legend.txt"));
    EXPECT_NE(rig.fx.transcript().find("Creazione guida LOG | Il file con i nomi dei capi \xC3\xA8 "
                                       "stato creato.\\n\\nVuoi aprirlo? | "),
              std::string::npos);
    // In test mode the scratch legend file takes its place.
    rig.testMode = true;
    rig.kyo.kyolOGGAhelp();
    EXPECT_EQ(TestFolder::read(rig.fx.dir / "legend_test.txt"), golden("kyocera_legend.txt"));
    // The legend comes from fixed names, so neither call contacts the print server.
    EXPECT_TRUE(rig.stub.requests().empty());
}

TEST(PrintServerWalkers, OddAnswers) {
    KyoTokens colo, tray;
    json_STATUS(R"({"fiery":"early","item":{"RUNNINGSTATUS":"up"}})", tray);
    ASSERT_EQ(tray.size(), 1u); // before the item object nothing counts; keys ignore case
    EXPECT_EQ(json_STRIPPER(tray[0]), "up");
    // One token does not fill a group of three, and an incomplete group gives an empty text rather
    // than a partial entry.
    EXPECT_EQ(kyoEntries(tray, 3), "");

    // The trays come before the colorants here, so the sorting must follow the name of the array
    // and not its position. The token left in tray by the status walk is gone afterwards: two
    // remain, name and level.
    json_CONSUMABLES(R"({"trays":[{"name":"T","level":"5"}],"colorants":[{"name":"K"}]})", colo,
                     tray);
    EXPECT_EQ(colo.size(), 1u);
    EXPECT_EQ(tray.size(), 2u);

    // Only the colon after a quoted key separates. The token "a":"b:c", gives b:c with its own
    // colon kept, "n":5} loses the brace, and the unquoted x:y comes back unchanged.
    for (auto [token, value] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"{", "{"}, {"\"a\":\"b:c\",", "b:c"}, {"\"n\":5}", "5"}, {"x:y", "x:y"}})
        EXPECT_EQ(json_STRIPPER(token), value) << token;
}

TEST(PrintServerWalkers, CookieFile) {
    test::I40Site site(DateTime::ymd(2026, 12, 14, 9, 0, 0));
    const std::string path = site.fx.dir.text() + "c.xml";
    auto& files = site.fx.services->files();
    // A missing file gives no cookie rather than an error, and the call leaves an empty one in its
    // place.
    EXPECT_EQ(newCOOKIE(files, path), "");
    EXPECT_TRUE(fs::exists(site.fx.dir / "c.xml")); // made when missing
    // Blanks around an entry do not matter. The entry without its closing tag is passed over, so
    // the result is the last complete one and not the last line.
    TestFolder::write(site.fx.dir / "c.xml",
                      "<x/>\r\n  <_session_id>" + kSession +
                          "</_session_id>  \r\n"
                          "<_session_id>ffffffffffffffffffffffffffffffff</_session_id>\n"
                          "<_session_id>broken\r\n");
    EXPECT_EQ(newCOOKIE(files, path), "ffffffffffffffffffffffffffffffff");
}
