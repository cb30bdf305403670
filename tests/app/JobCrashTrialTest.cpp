// Crash trials of the job runs: the real program in one scratch program folder, in test mode,
// its daily run killed with SIGKILL at random moments (while the documents are built, while a
// job closes, during start-up), restarted under a later clock with more documents waiting, and
// at last run once to its end. Then every document must have been produced exactly once: not
// in the intake folder any more, its metadata (and with a cover sheet its PDF) in one backup
// job folder, its receipts as the cover rule has them, one print file in the output roots and
// one in the hot folder, one row in "Posta", one row in the general CSV and one in a batch CSV
// that was handed off; every job folder handed off once, no copy left under its scratch name,
// no journal left.
//
// VORN_JOB_CRASH_TRIALS sets the number of kills (2 by default) and VORN_JOB_CRASH_DOCS the
// documents waiting at the start (16); scripts/crash-trials.sh jobs N runs more. Print
// production takes every folder handed off within a few milliseconds, as it does. Each trial
// prints one line: where it was killed and the documents still waiting after it.
//
// Outside test mode (the JobCrashOutside* tests; scripts/crash-trials.sh outside and
// outside-placed) the site's peers are real: the GU counters on the test MariaDB server, the
// orders interface as a stub on 127.0.0.1 that records every request, the inserter's share that
// the inserter empties (it takes every .jaf), and the warning mailbox on the SMTP sink. Then also
// every job has one print registration and one inserter file, the GU counters moved by two
// numbers per job, and every resumed job has one mail.
#include "tests/app/job_documents.h"

#include "backoffice/http_stub.h"
#include "platform/db/mariadb_test_env.h"
#include "platform/net/mail_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

namespace {

// The families of the trials: (tariff, client, cover sheet).
struct Family {
    const char* tariff;
    const char* client;
    int cover, duplex;
};
constexpr Family kFamilies[] = {
    {"PT", "NA", 0, 0}, // insurer, Posta Time: no cover
    {"SM", "OX", 0, 0}, // SMART, SMART postcards
    {"JK", "JO", 1, 0}, // JOLB MARKET, cover sheets
    {"QA", "QS", 1, 1}, // QEMAR, cover sheets, duplex, MARKET postcards
};

// A print file: "000001_" + the document's PDF name, in a batch folder.
bool isPrintFile(const fs::path& p) {
    const std::string n = p.filename().string();
    return n.size() > 7 && n[6] == '_' && n.ends_with(".pdf") &&
           n.find_first_not_of("0123456789") == 6;
}

// The text between `from` and the next `to` after it ("" when either is missing).
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t a = text.find(from);
    if (a == std::string::npos)
        return "";
    const size_t b = text.find(to, a + from.size());
    return b == std::string::npos ? "" : text.substr(a + from.size(), b - a - from.size());
}

// The job's company, as the job name ends: "20251216_0102_00000700_JOLB" gives "JOLB".
std::string companyOf(const std::string& jobName) { return jobName.substr(jobName.rfind('_') + 1); }

// The orders interface of the management system: the customers of the trials' families, the
// orders created (this month's, open, found again by the next job), and every print
// registration, counted by the customer of its order. `onRegistration` runs when one arrives,
// before it is answered.
class OrdersStub {
public:
    OrdersStub() : http_([this](const vorn::test::RecordedRequest& r) { return answer(r); }) {}
    std::string url() const { return http_.url(); }
    void onRegistration(std::function<void()> f) {
        std::lock_guard<std::mutex> lock(mutex_);
        onRegistration_ = std::move(f);
    }
    std::map<std::string, int> registrations() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return registrations_;
    }
    // The customer of the orders interface for a job's company.
    static std::string customerOf(const std::string& company) {
        for (const auto& [id, name, c] : kCustomers)
            if (company == c)
                return name;
        return "";
    }

private:
    struct Customer {
        const char* id;
        const char* name;
        const char* company;
    };
    static constexpr Customer kCustomers[] = {{"11", "NORVESTA", "NORV"},
                                              {"12", "OXEL", "OXEL"},
                                              {"13", "JOLB", "JOLB"},
                                              {"14", "QEMAR Gas & Luce S.p.A.", "QEMAR"}};
    struct Order {
        std::string id, customerId, customer, lavoro, descrizione;
    };

    vorn::test::StubAnswer answer(const vorn::test::RecordedRequest& r) {
        std::lock_guard<std::mutex> lock(mutex_);
        vorn::test::StubAnswer a;
        const std::string& b = r.body;
        if (b.find("creaCommessa") != std::string::npos) {
            Order o{std::to_string(700 + orders_.size()), between(b, "cliente: ", ","), "",
                    between(b, "lavoro: \\\"", "\\\","), between(b, "descrizione: \\\"", "\\\"")};
            for (const Customer& c : kCustomers)
                if (o.customerId == c.id)
                    o.customer = c.name;
            orders_.push_back(o);
            a.body = R"({"data":{"creaCommessa":")" + o.id + R"("}})";
        } else if (b.find("nuovaStampa") != std::string::npos) {
            const std::string id = between(b, "\"IDCommessa\": ", ",");
            std::string customer = "order " + id;
            for (const Order& o : orders_)
                if (o.id == id)
                    customer = o.customer;
            ++registrations_[customer];
            if (onRegistration_)
                onRegistration_();
            a.body = R"({"data":{"nuovaStampa":{"id":")" +
                     std::to_string(5000 + registrations_[customer]) +
                     R"(","idOperazione":"77"}}})";
        } else if (b.find("listCommesse") != std::string::npos) {
            const bool full = b.find("dataCreazione") != std::string::npos;
            a.body = R"({"data":{"listCommesse":[)";
            for (size_t i = 0; i < orders_.size(); ++i) {
                const Order& o = orders_[i];
                a.body += (i ? "," : "") + std::string(R"({"id":")") + o.id +
                          R"(","cliente":{"id":")" + o.customerId + R"(","nome":")" + o.customer +
                          R"("})";
                if (full)
                    a.body += R"(,"dataCreazione":"2025-12-16","lavoro":")" + o.lavoro +
                              R"(","descrizione":")" + o.descrizione +
                              R"(","status":{"id":"2","status":"x"})";
                a.body += "}";
            }
            a.body += "]}}";
        } else if (b.find("\"clienti\"") != std::string::npos) {
            a.body = R"({"data":{"clienti":[)";
            for (const Customer& c : kCustomers)
                a.body += std::string(c.id == kCustomers[0].id ? "" : ",") + R"({"id":")" + c.id +
                          R"(","nome":")" + c.name + R"(","sub":""})";
            a.body += "]}}";
        } else {
            a.body = R"({"data":{}})";
        }
        return a;
    }

    mutable std::mutex mutex_;
    std::vector<Order> orders_;
    std::map<std::string, int> registrations_;
    std::function<void()> onRegistration_;
    vorn::test::HttpStub http_; // last: it stops before the rest goes
};

// The GU counters of the test MariaDB server, under the database name the program uses: both
// tables at 100 at the start. One test at a time holds them (a lock named after the server).
class GuCounters {
public:
    static constexpr int kStart = 100;
    GuCounters() {
        vorn::platform::db::MariaDbEndpoint ep = vorn::testenv::testMariaDb();
        const std::string lock = "/tmp/vorn-gu-counters-" + std::to_string(ep.port) + ".lock";
        lock_ = ::open(lock.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + lock);
        vorn::platform::db::MariaDbConnection(ep).exec("CREATE DATABASE IF NOT EXISTS import_file");
        ep.database = "import_file";
        vorn::platform::db::MariaDbConnection c(ep);
        for (const char* t : kTables) {
            c.exec(std::string("DROP TABLE IF EXISTS ") + t);
            c.exec(std::string("CREATE TABLE ") + t + " (progr_sped INT) ENGINE=InnoDB");
            c.exec(std::string("INSERT INTO ") + t + " VALUES (" + std::to_string(kStart) + ")");
        }
    }
    ~GuCounters() { ::close(lock_); }
    GuCounters(const GuCounters&) = delete;
    GuCounters& operator=(const GuCounters&) = delete;
    // The numbers both counters gave since the start.
    long taken() const {
        vorn::platform::db::MariaDbEndpoint ep = vorn::testenv::testMariaDb();
        ep.database = "import_file";
        vorn::platform::db::MariaDbConnection c(ep);
        long n = 0;
        for (const char* t : kTables)
            n += std::stol(c.query(std::string("SELECT progr_sped FROM ") + t)
                               .rows.at(0)
                               .at(0)
                               .value_or("0")) -
                 kStart;
        return n;
    }
    std::string ini() const {
        const auto ep = vorn::testenv::testMariaDb();
        return "[mySQL]\r\nmySQL8=127.0.0.1\r\nmySQL8po=" + std::to_string(ep.port) +
               "\r\nmySQL8id=" + ep.user + "\r\nmySQL8pw=" + ep.password + "\r\n";
    }

private:
    static constexpr const char* kTables[] = {"progr_sped", "progr_sped_market"};
    int lock_ = -1;
};

// A site outside test mode: the peers above, the inserter's share (and the folder of what the
// inserter took) and a warning mailbox of its own on the SMTP sink.
struct Site {
    OrdersStub orders;
    GuCounters gu;
    vorn::testing::MailSink sink = vorn::testing::mailSinkFromEnv();
    std::string mailbox = vorn::testing::uniqueTag("jobcrash") + "@test.invalid";

    JobSite jobSite() const {
        return {"[Notifiche]\r\nnotifySTOP=0\r\nsenderSMTP=127.0.0.1\r\nsenderPORT=" +
                    std::to_string(sink.port) + "\r\nsenderMAIL=" + sink.user +
                    "\r\nsenderUSER=" + sink.user + "\r\nsenderPSWD=" + sink.pass +
                    "\r\nmailWNG=1\r\nmailWNG1=" + mailbox + "\r\n",
                "drive=L:\r\nquadient=\\\\srv\\jaf\\\r\n", "\\\\srv\\jaf=shares/jaf\r\n"};
    }
    std::string sections() const {
        return "[Commessa]\r\nurl=" + orders.url() + "\r\nurlREAL=" + orders.url() + "/\r\n" +
               gu.ini();
    }
    // The warning mails of the site: (subject, body).
    std::vector<std::pair<std::string, std::string>> mails() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& m : vorn::testing::readMails(sink, mailbox))
            out.emplace_back(m["subject"].get<std::string>(), m["body"].get<std::string>());
        return out;
    }
};

struct Trials {
    TestFolder dir;
    fs::path shares = dir / "shares";
    fs::path intake = shares / "intake" / "qmz_ftp";
    fs::path outputs = shares / "vorn";
    fs::path hot = shares / "job" / "Produzione_DaStampare";
    fs::path taken = shares / "job" / "presi"; // what print production took
    fs::path db = dir / "VornSERVER_ZIRA.mdb";
    fs::path log = dir / "2025-12-16_VornServer_ZIRA.log";
    std::vector<WaitingDocument> docs;
    std::vector<std::string> names, streets;
    int minute = 60;            // the fake clock of the next start, in minutes after midnight
    std::unique_ptr<Site> site; // outside test mode: the site's peers
    fs::path jafShare = shares / "jaf";
    fs::path jafTaken = dir / "jaf_presi"; // what the inserter took
    std::atomic<int> jafCount{0};

    explicit Trials(bool outside = false) {
        names.reserve(4000);
        streets.reserve(4000);
        if (outside) {
            site = std::make_unique<Site>();
            jobProgramFolder(dir, {"NA", "JO", "QS", "OX"}, "avviARE=0\r\n", site->sections(),
                             site->jobSite());
            fs::create_directories(jafShare);
            fs::create_directories(jafTaken);
        } else {
            jobProgramFolder(dir, {"NA", "JO", "QS", "OX"});
        }
        fs::create_directories(taken);
        const std::string schema =
            std::string(VORN_SOURCE_DIR) + "/backoffice/schema/production_db.sql";
        if (std::system(("sqlite3 '" + db.string() + "' < '" + schema + "'").c_str()) != 0)
            throw std::runtime_error("sqlite3 could not make the production database");
    }
    void add(int count) {
        for (int i = 0; i < count; ++i) {
            const int n = static_cast<int>(docs.size()) + 1;
            const Family& f = kFamilies[n % 4];
            names.push_back("CLIENTE " + std::to_string(n));
            streets.push_back("VIA ROMA " + std::to_string(n));
            // Every seventh document has more than 16 pages: batch 009.
            const int pages = n % 7 == 0 ? 17 : 1 + n % 3;
            docs.push_back({n, f.tariff, f.client, pages, 0, f.duplex, f.cover,
                            names.back().c_str(), "", streets.back().c_str(), ""});
            docs.back().write(intake);
        }
    }
    bool waiting(const WaitingDocument& d) const {
        return fs::exists(intake / (d.stem() + ".txt"));
    }
    int waitingCount() const {
        int n = 0;
        for (const WaitingDocument& d : docs)
            n += waiting(d) ? 1 : 0;
        return n;
    }
    size_t printFiles() const {
        size_t n = 0;
        for (const fs::path& p : regularFilesBelow(outputs))
            n += isPrintFile(p) ? 1 : 0;
        return n;
    }
    // `kill`: the placed kill's variables (VORN_KILL_*), the kill library preloaded with them;
    // `run` off: start-up only (the jobs a kill left are finished), then the dump.
    std::unique_ptr<Program> start(bool dump, const std::vector<std::string>& kill = {},
                                   bool run = true) {
        char at[32];
        std::snprintf(at, sizeof at, "@2025-12-16 %02d:%02d:00", minute / 60, minute % 60);
        minute += 4;
        // Test mode is switched on first, with its access code; outside it the run's question
        // alone is answered.
        std::string actions = site ? "" : "menu sTEST\n";
        if (run)
            actions += "menu f_JOBS\n";
        if (dump)
            actions += "dump " + (dir / "dump.txt").string() + "\n";
        fs::remove(dir / "dump.txt");
        std::vector<std::string> env =
            operatorRun(dir, actions, site ? "OK\n" : "text:dmo\nOK\n", at);
        if (!kill.empty()) {
            for (std::string& e : env)
                if (e.rfind("LD_PRELOAD=", 0) == 0)
                    e += ":" + std::string(VORN_BINARY_DIR) + "/tests/tools/libvorn_kill_at.so";
            env.insert(env.end(), kill.begin(), kill.end());
        }
        return std::make_unique<Program>(dir / "vornserver", env);
    }

    // Print production: every folder that takes its name in the hot folder is taken away
    // within a few milliseconds. Outside test mode the inserter likewise takes every .jaf from
    // its share (numbered in the order taken: the names repeat within an hour).
    std::atomic<bool> consuming{false};
    std::thread consumer;
    void startConsumer() {
        consuming = true;
        consumer = std::thread([this] {
            while (consuming) {
                std::error_code ec;
                for (auto it = fs::directory_iterator(hot, ec);
                     !ec && it != fs::directory_iterator(); it.increment(ec)) {
                    const std::string name = it->path().filename().string();
                    if (!name.starts_with("~"))
                        fs::rename(it->path(), taken / name, ec);
                }
                for (auto it = fs::directory_iterator(jafShare, ec);
                     site && !ec && it != fs::directory_iterator(); it.increment(ec)) {
                    const std::string name = it->path().filename().string();
                    if (name.ends_with(".jaf"))
                        fs::rename(it->path(), jafTaken / (std::to_string(++jafCount) + "_" + name),
                                   ec);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~Trials() {
        consuming = false;
        if (consumer.joinable())
            consumer.join();
        // VORN_KEEP_E2E names a folder that keeps the trial's program folder to look at.
        std::error_code ec;
        if (const char* keep = std::getenv("VORN_KEEP_E2E"))
            fs::copy(dir.path(), keep, fs::copy_options::recursive, ec);
    }

    // A waiting document has no row in the production database.
    std::string rowsOfWaiting() const {
        std::string bad;
        const std::string rows = vorn::test::sqlite3(db, "SELECT clsid FROM Posta");
        for (const WaitingDocument& d : docs)
            if (waiting(d) && rows.find(d.clsid()) != std::string::npos)
                bad += d.stem() + ": waiting, with a Posta row\n";
        return bad;
    }
    size_t runStarts() const { return countOf(TestFolder::read(log), "jobMakeALL: START"); }

    // The invariant once the last run has ended; "" when it holds, else what broke.
    std::string check() const {
        std::string bad;
        auto fail = [&](const std::string& s) { bad += s + "\n"; };
        std::map<std::string, int> inOutputs, inHot, backupMeta, backupPdf;
        std::map<std::string, int> batchRows;
        std::set<std::string> handedJobs;
        std::string leftovers;
        for (const fs::path& p : regularFilesBelow(outputs))
            if (isPrintFile(p))
                ++inOutputs[p.filename().string().substr(7)];
        std::vector<fs::path> sets;
        for (const fs::path& folder : {hot, taken})
            for (const auto& set : fs::directory_iterator(folder))
                sets.push_back(set.path());
        for (const fs::path& setPath : sets) {
            const fs::directory_entry set(setPath);
            const std::string name = set.path().filename().string();
            if (name.starts_with("~"))
                fail("copy left under its scratch name: " + name);
            for (const fs::path& p : regularFilesBelow(set.path())) {
                const std::string n = p.filename().string();
                if (isPrintFile(p))
                    ++inHot[n.substr(7)];
                if (n.ends_with("_VornSeRVer.CSV")) {
                    // The batch CSV names its job; each batch folder holds its own.
                    const std::string job = p.parent_path().filename().string() + "/" + n;
                    if (!handedJobs.insert(job).second)
                        fail("job handed off twice: " + job);
                    const auto lines = splitOn(TestFolder::read(p), "\r\n");
                    for (size_t i = 1; i < lines.size(); ++i)
                        if (!lines[i].empty())
                            ++batchRows[splitOn(lines[i], ";").at(34)];
                }
            }
        }
        for (const fs::path& p : regularFilesBelow(intake / "_backup")) {
            const std::string n = p.filename().string();
            ++(n.ends_with(".txt") ? backupMeta : backupPdf)[n];
        }
        std::map<std::string, int> generalRows;
        for (const fs::path& p : regularFilesBelow(outputs))
            if (p.filename() == "VornServerZIRA_DaStampare_CsvGenerale.csv")
                for (const std::string& l : splitOn(TestFolder::read(p), "\r\n"))
                    if (!l.empty() && l.rfind("dest:", 0) != 0 && splitOn(l, ";").size() > 34)
                        ++generalRows[splitOn(l, ";").at(34)];
        std::set<std::string> rows;
        for (const std::string& l :
             splitOn(vorn::test::sqlite3(db, "SELECT clsid FROM Posta"), "\n"))
            if (!l.empty() && !rows.insert(l).second)
                fail("two Posta rows: " + l);
        for (const WaitingDocument& d : docs) {
            const std::string who = d.stem() + ": ";
            const std::string pdf = d.stem() + ".pdf";
            if (fs::exists(intake / pdf) || fs::exists(intake / (d.stem() + ".txt")))
                fail(who + "still in the intake folder");
            if (backupMeta[d.stem() + ".txt"] != 1)
                fail(who + std::to_string(backupMeta[d.stem() + ".txt"]) + " backup metadata");
            if (backupPdf[pdf] != (d.cover ? 1 : 0))
                fail(who + std::to_string(backupPdf[pdf]) + " backup PDFs");
            const bool receipts = fs::exists(intake / (d.clsid() + ".001")) ||
                                  fs::exists(intake / (d.clsid() + ".002"));
            if (d.cover ? receipts : !receipts)
                fail(who + "receipts not as the cover rule has them");
            if (!d.cover) {
                const auto r = splitOn(TestFolder::read(intake / (d.clsid() + ".002")), "\r\n");
                if (r.size() < 3 || r[1] != d.code() || r[2] != "CONSEGNATO ALLE POSTE")
                    fail(who + "no .002");
            }
            if (inOutputs[pdf] != 1 || inHot[pdf] != 1)
                fail(who + std::to_string(inOutputs[pdf]) + " print files, " +
                     std::to_string(inHot[pdf]) + " handed off");
            if (!rows.count(d.clsid()))
                fail(who + "no Posta row");
            if (generalRows[d.clsid()] != 1 || batchRows[d.clsid()] != 1)
                fail(who + std::to_string(generalRows[d.clsid()]) + " general CSV rows, " +
                     std::to_string(batchRows[d.clsid()]) + " batch CSV rows handed off");
        }
        // Every job folder of the output roots was handed off.
        for (const fs::path& p : regularFilesBelow(outputs))
            if (p.filename().string().ends_with("_VornSeRVer.CSV") &&
                !handedJobs.count(p.parent_path().filename().string() + "/" +
                                  p.filename().string()))
                fail("job never handed off: " + p.string());
        // One log line per job finished after a stop.
        std::map<std::string, int> resumed;
        for (const std::string& l : splitOn(TestFolder::read(log), "\n"))
            if (const size_t at = l.find("lavoro interrotto ");
                at != std::string::npos && l.find(" completato e inviato (") != std::string::npos)
                if (++resumed[splitOn(l.substr(at + 18), " ").at(0)] == 2)
                    fail("job resumed twice: " + l);
        if (fs::exists(dir / "____lavori"))
            for (const auto& e : fs::directory_iterator(dir / "____lavori"))
                fail("journal left in ____lavori: " + e.path().filename().string() + "\n" +
                     TestFolder::read(e.path()));
        bad += strayFiles();
        if (site)
            bad += checkSite(resumed);
        return bad;
    }

    // What a stop may leave and nothing may keep, in every folder of the trial (the program
    // folder, the intake and the backup folders, the output roots, the hot folder and what print
    // production took, the inserter's share and what it took): the scratch of a replacing write
    // (".part", or the name and six characters of earlier versions), and a job folder or backup
    // job folder that holds no file at all.
    std::string strayFiles() const {
        std::string bad;
        std::error_code ec;
        static const std::regex earlier(
            R"(.*\.(001|002|003|txt|ini|GU|lavoro|pdf|jaf|CSV|csv|dat)\.[A-Za-z0-9]{6})");
        for (auto it = fs::recursive_directory_iterator(dir.path(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (it->is_regular_file() &&
                (name.ends_with(".part") || std::regex_match(name, earlier)))
                bad += "leftover of a write cut short: " + it->path().string() + "\n";
            // A job's folder is named after the job: "20251216_hhmm_...".
            if (it->is_directory() && name.starts_with("20251216_") &&
                regularFilesBelow(it->path()).empty())
                bad += "empty job folder left: " + it->path().string() + "\n";
        }
        return bad;
    }

    // The jobs made: the job folders of the output roots that hold a batch CSV.
    std::set<std::string> jobs() const {
        std::set<std::string> out;
        for (const fs::path& p : regularFilesBelow(outputs))
            if (p.filename().string().ends_with("_VornSeRVer.CSV"))
                out.insert(p.parent_path().parent_path().filename().string());
        return out;
    }

    // What the site's peers saw: print registrations, inserter files taken, GU numbers given,
    // warning mails ("" in test mode).
    std::string siteFigures() const {
        if (!site)
            return "";
        int registrations = 0;
        for (const auto& [customer, n] : site->orders.registrations())
            registrations += n;
        return ", " + std::to_string(registrations) + " registrations, " +
               std::to_string(regularFilesBelow(jafTaken).size()) + " inserter files, " +
               std::to_string(site->gu.taken()) + " GU numbers, " +
               std::to_string(site->mails().size()) + " mails";
    }

    // Outside test mode, once the last run has ended: one print registration and one inserter
    // file per job (a registration cut short is not sent again: the operator has one log line
    // and one mail to check it), two GU numbers per job, at most one mail per resumed job.
    std::string checkSite(const std::map<std::string, int>& resumed) const {
        std::string bad;
        auto fail = [&](const std::string& s) { bad += s + "\n"; };
        const std::set<std::string> made = jobs();
        const auto mails = site->mails();
        const auto mailsOf = [&](const std::string& subject, const std::string& job) {
            int n = 0;
            for (const auto& [s, b] : mails)
                n += s.find(subject) != std::string::npos && b.find(job) != std::string::npos;
            return n;
        };
        std::map<std::string, int> jobsOf, toCheck;
        for (const std::string& job : made)
            ++jobsOf[companyOf(job)];
        const std::string cut = "registrazione della stampa del lavoro ";
        for (const std::string& l : splitOn(TestFolder::read(log), "\n"))
            if (const size_t at = l.find(cut); at != std::string::npos) {
                const std::string job = splitOn(l.substr(at + cut.size()), " ").at(0);
                if (++toCheck[job] == 2)
                    fail("registration to check said twice: " + job);
                if (mailsOf("REGISTRAZIONE STAMPA DA VERIFICARE", job) > 1)
                    fail("registration to check of " + job + " mailed more than once");
            }
        std::map<std::string, int> checkedOf;
        for (const auto& [job, n] : toCheck)
            ++checkedOf[companyOf(job)];
        const std::map<std::string, int> registered = site->orders.registrations();
        for (const auto& [company, n] : jobsOf) {
            const auto r = registered.find(OrdersStub::customerOf(company));
            const int regs = r == registered.end() ? 0 : r->second;
            if (regs > n || regs < n - checkedOf[company])
                fail(company + ": " + std::to_string(n) + " jobs, " + std::to_string(regs) +
                     " print registrations, " + std::to_string(checkedOf[company]) + " to check");
        }
        int registrations = 0;
        for (const auto& [customer, n] : registered)
            registrations += n;
        if (registrations > static_cast<int>(made.size()))
            fail(std::to_string(registrations) + " print registrations for " +
                 std::to_string(made.size()) + " jobs");
        // Every inserter file taken, one per job, and one item in them per document.
        waitFor([&] { return regularFilesBelow(jafShare).empty(); }, 5s);
        size_t items = 0;
        const std::vector<fs::path> jafs = regularFilesBelow(jafTaken);
        for (const fs::path& p : jafs)
            for (const std::string& l : splitOn(TestFolder::read(p), "\r\n"))
                items += !l.empty() && l[0] == 'B';
        if (jafs.size() != made.size() || items != docs.size())
            fail(std::to_string(jafs.size()) + " inserter files for " +
                 std::to_string(made.size()) + " jobs, " + std::to_string(items) + " items for " +
                 std::to_string(docs.size()) + " documents");
        for (const fs::path& p : regularFilesBelow(jafShare))
            fail("inserter file not taken: " + p.filename().string());
        if (const long gu = site->gu.taken(); gu != 2 * static_cast<long>(made.size()))
            fail(std::to_string(gu) + " GU numbers used for " + std::to_string(made.size()) +
                 " jobs");
        int resumeMails = 0;
        for (const auto& [s, b] : mails)
            resumeMails += s.find("LAVORO INTERROTTO COMPLETATO") != std::string::npos;
        // The resume's notice is journalled before it is given and confirmed after: a stop
        // between the two settles it without giving it again, so it comes at most once.
        for (const auto& [job, n] : resumed)
            if (mailsOf("LAVORO INTERROTTO COMPLETATO", job) > 1)
                fail("resumed job " + job + " mailed more than once");
        if (resumeMails > static_cast<int>(resumed.size()))
            fail(std::to_string(resumeMails) + " mails of resumed jobs for " +
                 std::to_string(resumed.size()) + " resumed");
        return bad;
    }
};

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Kills at random moments of job runs (VORN_JOB_CRASH_TRIALS of them), then a last run to its
// end, and the check.
void randomTrials(bool outside) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    const int trials = envInt("VORN_JOB_CRASH_TRIALS", 2);
    Trials t(outside);
    // Print production takes every handed-off folder at once (VORN_JOB_CRASH_CONSUMER=0: never).
    if (envInt("VORN_JOB_CRASH_CONSUMER", 1))
        t.startConsumer();
    t.add(envInt("VORN_JOB_CRASH_DOCS", 16));
    std::mt19937 random(std::random_device{}());
    const auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    int duringDocuments = 0, duringClose = 0, duringStartup = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        const size_t starts = t.runStarts();
        auto p = t.start(false);
        ASSERT_TRUE(p->started());
        std::string where;
        const int kind = uniform(0, 9);
        if (kind == 0) {
            // During start-up, where the jobs an earlier kill left are finished.
            std::this_thread::sleep_for(std::chrono::milliseconds(uniform(200, 2500)));
            where = "start-up";
            ++duringStartup;
        } else {
            ASSERT_TRUE(waitFor([&] { return t.runStarts() > starts || !p->running(); }, 120s));
            // Counted once start-up has taken back what an earlier kill left half-way.
            const size_t before = t.printFiles();
            const int waitingBefore = t.waitingCount();
            const size_t target = static_cast<size_t>(uniform(1, std::max(1, waitingBefore)));
            if (kind <= 7) {
                waitFor([&] { return t.printFiles() >= before + target || !p->running(); }, 300s);
                std::this_thread::sleep_for(std::chrono::milliseconds(uniform(0, 150)));
                where = "after " + std::to_string(t.printFiles() - before) + " print files";
                ++duringDocuments;
            } else {
                // Once the documents are built: while the jobs close and are handed off.
                waitFor(
                    [&] {
                        return t.printFiles() >= before + static_cast<size_t>(waitingBefore) ||
                               !p->running();
                    },
                    300s);
                std::this_thread::sleep_for(std::chrono::milliseconds(uniform(0, 4000)));
                where = "while closing";
                ++duringClose;
            }
        }
        ASSERT_TRUE(p->running()) << "the run ended before its kill\n" << TestFolder::read(t.log);
        p->kill();
        std::printf("trial %d: killed %s, %d waiting\n", trial, where.c_str(), t.waitingCount());
        std::fflush(stdout);
        t.add(4);
    }
    // The last run, to its end.
    auto p = t.start(true);
    ASSERT_TRUE(waitFor(*p, t.dir / "dump.txt", "panel1=", 600s)) << TestFolder::read(t.log);
    EXPECT_EQ(p->stop(30s), 0);
    const std::string bad = t.check();
    EXPECT_EQ(bad, "") << TestFolder::read(t.log);
    std::printf("job crash trials%s: %d kills (%d while building, %d while closing, %d at "
                "start-up), %zu documents, %zu jobs%s, violations: %zu\n",
                outside ? " outside test mode" : "", trials, duringDocuments, duringClose,
                duringStartup, t.docs.size(), t.jobs().size(), t.siteFigures().c_str(),
                bad.empty() ? size_t{0} : countOf(bad, "\n"));
}

} // namespace

TEST(JobCrashTrial, SigkillDuringJobRunsLosesAndDoublesNothing) { randomTrials(false); }

// The same outside test mode, with the site's peers (scripts/crash-trials.sh outside N).
TEST(JobCrashOutsideTrial, SigkillDuringJobRunsLosesAndDoublesNothing) { randomTrials(true); }

namespace {

// A kill placed at one operation of the real program (tests/tools/kill_at/kill_at.c), or (op
// "stub") by the orders interface when the print registration reaches it, before it answers.
struct Placement {
    const char* name;
    const char* op;   // open, rename, unlink, line or stub
    const char* path; // a text of the path
    const char* line; // for line: its kind
    int n;            // the n-th matching call
    const char* when; // before or after it
    bool outsideOnly; // a step that test mode does not take
};
constexpr Placement kPlacements[] = {
    // The copy renamed and taken by print production before the "handed off" line.
    {"renamed", "rename", "Produzione_DaStampare/~", "", 1, "after", false},
    // The copy whole under its scratch name.
    {"whole", "line", ".lavoro", "K", 1, "after", false},
    // A document's row written, its line not yet: the document is rolled back.
    {"row", "line", ".lavoro", "D", 3, "before", false},
    // The closing outputs written.
    {"closed", "line", ".lavoro", "C", 1, "after", false},
    // Handed off, the steps after it not yet done.
    {"sent", "line", ".lavoro", "X", 1, "after", false},
    // The journal of a finished job about to go.
    {"removal", "unlink", ".lavoro", "", 1, "before", false},
    // The resume's log line and mail given, its journal about to go: the second kill of a pair.
    {"resumed", "line", ".lavoro", "L", 1, "after", false},
    // The resume has removed the journal: the second kill of a pair.
    {"removed", "unlink", ".lavoro", "", 1, "after", false},
    // The GU numbers taken (both counters committed), the journal not yet written.
    {"gu", "line", "RISERVATI", "C", 2, "after", true},
    // The journal written, no document yet: the job is dropped at the restart.
    {"begun", "open", ".lavoro", "", 1, "before", false},
    // The inserter file begun, not yet written.
    {"jafBegun", "line", ".lavoro", "I", 1, "after", true},
    // The inserter file whole in the inserter's share under its scratch name, not yet named.
    {"jafWhole", "line", ".lavoro", "J", 1, "after", true},
    // The inserter file in the inserter's share, its line not yet written.
    {"jaf", "rename", "shares/jaf/", "", 1, "after", true},
    // The inserter file's line written.
    {"jafDone", "line", ".lavoro", "i", 1, "after", true},
    // The registration begun, not yet sent.
    {"registering", "line", ".lavoro", "P", 1, "after", true},
    // The registration received by the orders interface, not yet answered.
    {"registration", "stub", "", "", 1, "", true},
    // The registration's line written.
    {"registered", "line", ".lavoro", "p", 1, "after", true},
};
// The placements that are the second kill of a pair: the first leaves a job to finish.
bool secondKill(const Placement& p) {
    return std::string_view(p.name) == "resumed" || std::string_view(p.name) == "removed";
}

std::vector<std::string> killEnv(const Placement& p, const fs::path& mark) {
    return {std::string("VORN_KILL_OP=") + p.op,     std::string("VORN_KILL_PATH=") + p.path,
            std::string("VORN_KILL_LINE=") + p.line, "VORN_KILL_N=" + std::to_string(p.n),
            std::string("VORN_KILL_WHEN=") + p.when, "VORN_KILL_MARK=" + mark.string()};
}

// Runs the program with the kill placed; answers whether it was killed there.
bool killAt(Trials& t, const Placement& p, bool run) {
    const fs::path mark = t.dir / "killed.mark";
    fs::remove(mark);
    const bool byStub = std::string_view(p.op) == "stub";
    std::atomic<pid_t> pid{0};
    if (byStub)
        t.site->orders.onRegistration([&pid, mark] {
            if (const pid_t victim = pid.exchange(0); victim > 0) {
                TestFolder::write(mark, "");
                ::kill(victim, SIGKILL);
            }
        });
    auto prog = t.start(false, byStub ? std::vector<std::string>{} : killEnv(p, mark), run);
    if (!prog->started())
        return false;
    pid = prog->pid();
    waitFor([&] { return !prog->running(); }, 300s);
    if (prog->running())
        prog->kill();
    if (byStub)
        t.site->orders.onRegistration({});
    if (fs::exists(mark))
        std::printf("killed at %s: %s\n", p.name, TestFolder::read(mark).c_str());
    return fs::exists(mark);
}

// The placements a run of the tests takes: `variable` names them (comma-separated, or "all"),
// else `fallback`; only those of the mode.
std::vector<Placement> chosenPlacements(const char* variable, const char* fallback, bool outside) {
    const char* chosen = std::getenv(variable);
    const std::string names = chosen && *chosen ? chosen : fallback;
    std::vector<Placement> out;
    for (const Placement& p : kPlacements)
        if ((outside || !p.outsideOnly) &&
            (names == "all" ||
             ("," + names + ",").find("," + std::string(p.name) + ",") != std::string::npos))
            out.push_back(p);
    return out;
}

// A kill placed at one step of a job, with print production taking every handed-off folder at
// once (and outside test mode the inserter every inserter file): after the restart every
// document is produced and handed off once, no waiting document has a row, each resumed job has
// one log line (see Trials::check).
void placedTrial(const Placement& p, bool outside) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    Trials t(outside);
    t.startConsumer();
    t.add(5);
    if (secondKill(p)) {
        // The first kill leaves a job to finish; the second comes within its resume.
        ASSERT_TRUE(killAt(t, kPlacements[3], true)) << TestFolder::read(t.log);
        ASSERT_TRUE(killAt(t, p, false)) << TestFolder::read(t.log);
    } else {
        ASSERT_TRUE(killAt(t, p, true)) << "not killed at " << p.name << "\n"
                                        << TestFolder::read(t.log);
    }
    // Start-up alone: what the kill left is finished or taken back.
    auto up = t.start(true, {}, false);
    ASSERT_TRUE(waitFor(*up, t.dir / "dump.txt", "panel1=", 300s)) << TestFolder::read(t.log);
    EXPECT_EQ(up->stop(30s), 0);
    EXPECT_EQ(t.rowsOfWaiting(), "");
    auto last = t.start(true);
    ASSERT_TRUE(waitFor(*last, t.dir / "dump.txt", "panel1=", 600s)) << TestFolder::read(t.log);
    EXPECT_EQ(last->stop(30s), 0);
    const std::string bad = t.check();
    EXPECT_EQ(bad, "") << TestFolder::read(t.log);
    std::printf("placed kill %s%s: %zu documents, %zu jobs%s, violations: %zu\n", p.name,
                outside ? " outside test mode" : "", t.docs.size(), t.jobs().size(),
                t.siteFigures().c_str(), bad.empty() ? size_t{0} : countOf(bad, "\n"));
    std::fflush(stdout);
}

std::string placementName(const ::testing::TestParamInfo<Placement>& i) { return i.param.name; }

} // namespace

// In test mode: VORN_JOB_PLACEMENTS names the placements; the suite takes three,
// scripts/crash-trials.sh placed takes them all.
class JobCrashPlacement : public ::testing::TestWithParam<Placement> {};
TEST_P(JobCrashPlacement, LosesAndDoublesNothing) { placedTrial(GetParam(), false); }
INSTANTIATE_TEST_SUITE_P(Closing, JobCrashPlacement,
                         ::testing::ValuesIn(chosenPlacements("VORN_JOB_PLACEMENTS",
                                                              "renamed,row,resumed", false)),
                         placementName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JobCrashPlacement);

// Outside test mode, with the site's peers: VORN_JOB_OUTSIDE_PLACEMENTS names the placements;
// the suite takes five, scripts/crash-trials.sh outside-placed takes them all.
class JobCrashOutsidePlacement : public ::testing::TestWithParam<Placement> {};
TEST_P(JobCrashOutsidePlacement, LosesAndDoublesNothing) { placedTrial(GetParam(), true); }
INSTANTIATE_TEST_SUITE_P(
    Closing, JobCrashOutsidePlacement,
    ::testing::ValuesIn(chosenPlacements("VORN_JOB_OUTSIDE_PLACEMENTS",
                                         "renamed,registration,gu,begun,jafBegun", true)),
    placementName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JobCrashOutsidePlacement);

namespace {

// The journal folder or the backup folders stop taking changes in the middle of a run (made
// immutable) and are mended before the next one: the run says so, nothing is made twice, nothing
// is lost, and no later start-up finishes a job again.
void failingFolderTrial(bool journalFolder) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    Trials t;
    t.add(6);
    const fs::path folder = journalFolder ? t.dir / "____lavori" : t.intake / "_backup";
    const auto chattr = [&](const char* flag) {
        const std::string cmd =
            std::string("chattr -R ") + flag + " '" + folder.string() + "' 2>/dev/null";
        return std::system(cmd.c_str()) == 0;
    };
    // The program is stopped right after the first document's journal line (its point of no
    // return, before its files move into the backup job folder); there the folder and
    // everything in it stop changing, and the run goes on.
    const fs::path mark = t.dir / "stopped.mark";
    auto p = t.start(true, {"VORN_KILL_OP=line", "VORN_KILL_LINE=D", "VORN_KILL_WHEN=after",
                            "VORN_KILL_SIGNAL=STOP", "VORN_KILL_MARK=" + mark.string()});
    ASSERT_TRUE(p->started());
    ASSERT_TRUE(waitFor([&] { return fs::exists(mark) || !p->running(); }, 300s));
    ASSERT_TRUE(fs::exists(mark)) << TestFolder::read(t.log);
    ASSERT_TRUE(fs::exists(folder));
    const bool immutable = chattr("+i");
    ::kill(p->pid(), SIGCONT);
    if (!immutable)
        GTEST_SKIP() << "no immutable files here";
    const bool ended = waitFor(*p, t.dir / "dump.txt", "panel1=", 600s);
    chattr("-i");
    ASSERT_TRUE(ended) << TestFolder::read(t.log);
    EXPECT_EQ(p->stop(30s), 0);
    EXPECT_NE(TestFolder::read(t.log).find(journalFolder ? "giornale del lavoro non scritto"
                                                         : "documenti non spostati"),
              std::string::npos)
        << TestFolder::read(t.log);
    auto last = t.start(true);
    ASSERT_TRUE(waitFor(*last, t.dir / "dump.txt", "panel1=", 600s)) << TestFolder::read(t.log);
    EXPECT_EQ(last->stop(30s), 0);
    const std::string bad = t.check();
    EXPECT_EQ(bad, "") << TestFolder::read(t.log);
}

} // namespace

TEST(JobCrashTrial, AJournalFolderThatFailsMidRunIsMendedWithoutDoubles) {
    failingFolderTrial(true);
}

TEST(JobCrashTrial, ABackupFolderThatFailsMidRunIsMendedWithoutDoubles) {
    failingFolderTrial(false);
}

namespace {

// A sweep of kills placed before operations: a run's every operation that changes the file
// system below the trial's folder or talks to a peer (an open for writing, a rename, an unlink, a
// folder made or removed, a connection), counted by the preloaded library ("any"), is a
// placement; a nested kill is a second one within the resume the first causes, counted from the
// resume's first reading of a journal.
struct SweepTally {
    int tried = 0, landed = 0, nestedTried = 0, nestedLanded = 0;
    std::map<std::string, int> violations; // by kind: the text of a check's line before ':'
    void add(const std::string& bad) {
        for (const std::string& l : splitOn(bad, "\n"))
            if (!l.empty())
                ++violations[l.substr(0, l.find(':'))];
    }
    std::string summary() const {
        std::string out = std::to_string(tried) + " placements tried, " + std::to_string(landed) +
                          " landed; " + std::to_string(nestedTried) + " nested tried, " +
                          std::to_string(nestedLanded) + " landed; violations:";
        if (violations.empty())
            out += " 0";
        for (const auto& [kind, n] : violations)
            out += " [" + kind + "] " + std::to_string(n);
        return out;
    }
};

std::vector<std::string> anyKill(const Trials& t, long n, const fs::path& mark, const char* from,
                                 const fs::path& trace) {
    return {"VORN_KILL_OP=any",
            "VORN_KILL_PATH=" + t.dir.path().string(),
            "VORN_KILL_N=" + std::to_string(n),
            "VORN_KILL_WHEN=before",
            "VORN_KILL_MARK=" + mark.string(),
            std::string("VORN_KILL_FROM=") + from,
            "VORN_KILL_TRACE=" + trace.string()};
}

// A run (or start-up alone) with a kill before its n-th operation (0: none, the operations
// traced); answers whether it was killed.
bool killBefore(Trials& t, long n, bool run, const char* from, const fs::path& trace = {}) {
    const fs::path mark = t.dir / "killed.mark";
    fs::remove(mark);
    auto prog = t.start(true, anyKill(t, n > 0 ? n : 1000000000L, mark, from, trace), run);
    if (!prog->started())
        return false;
    waitFor([&] { return !prog->running() || fs::exists(t.dir / "dump.txt"); }, 300s);
    if (prog->running())
        prog->stop(30s);
    return fs::exists(mark);
}

// The traced operations: "N op path" lines.
std::vector<std::string> tracedOps(const fs::path& trace) {
    std::vector<std::string> out;
    for (const std::string& l : splitOn(fs::exists(trace) ? TestFolder::read(trace) : "", "\n"))
        if (!l.empty())
            out.push_back(l);
    return out;
}

// After the kills: start-up alone, then a run to its end, then the checks ("" when they hold).
std::string settleAndCheck(Trials& t) {
    auto up = t.start(true, {}, false);
    if (!waitFor(*up, t.dir / "dump.txt", "panel1=", 300s))
        return "start-up: never ended\n";
    up->stop(30s);
    std::string bad = t.rowsOfWaiting();
    auto last = t.start(true);
    if (!waitFor(*last, t.dir / "dump.txt", "panel1=", 600s))
        return bad + "last run: never ended\n";
    last->stop(30s);
    return bad + t.check();
}

constexpr const char* kJournalExtensionText = ".lavoro";

// The first kill of a trial: its name, and the run it kills (answers whether it was killed).
struct FirstKill {
    std::string name;
    std::function<bool(Trials&)> kill;
};
FirstKill beforeOperation(long n) {
    return {"operation " + std::to_string(n),
            [n](Trials& t) { return killBefore(t, n, true, ""); }};
}

// One placement: the first kill; then, for each m of `nested`, a trial of its own with a second
// kill before the m-th operation of the resume.
void sweepPlacement(bool outside, const FirstKill& first, const std::vector<long>& nested,
                    SweepTally& tally) {
    const auto trial = [&](long m) {
        Trials t(outside);
        t.startConsumer();
        t.add(6);
        ++tally.tried;
        const bool landed = first.kill(t);
        tally.landed += landed ? 1 : 0;
        bool second = false;
        if (m > 0 && landed) {
            ++tally.nestedTried;
            second = killBefore(t, m, false, kJournalExtensionText);
            tally.nestedLanded += second ? 1 : 0;
        }
        const std::string bad = settleAndCheck(t);
        tally.add(bad);
        std::printf(
            "sweep %s: kill at %s%s%s, %s\n", outside ? "outside" : "test", first.name.c_str(),
            landed ? "" : " (not reached)",
            m > 0 ? (", nested at " + std::to_string(m) + (second ? "" : " (not reached)")).c_str()
                  : "",
            bad.empty() ? "clean" : ("VIOLATIONS\n" + bad).c_str());
        std::fflush(stdout);
    };
    if (nested.empty())
        trial(0);
    for (long m : nested)
        trial(m);
}

// The operations of the resume after the first kill, traced: the indexes of the resume's
// operations, from its first reading of a journal to the journal's removal (empty when the kill
// left no journal).
std::vector<long> resumeOperations(bool outside, const FirstKill& first) {
    Trials t(outside);
    t.startConsumer();
    t.add(6);
    if (!first.kill(t))
        return {};
    const fs::path trace = t.dir / "resume.trace";
    killBefore(t, 0, false, kJournalExtensionText, trace);
    std::vector<long> out;
    for (const std::string& l : tracedOps(trace)) {
        out.push_back(std::stol(l));
        // The journal removed: the resume has ended.
        if (l.find(" unlink ") != std::string::npos && l.ends_with(".lavoro"))
            break;
    }
    return out;
}

// The operations of one whole run that no kill stops.
long runOperations(bool outside) {
    Trials t(outside);
    t.startConsumer();
    t.add(6);
    const fs::path trace = t.dir / "run.trace";
    killBefore(t, 0, true, "", trace);
    return static_cast<long>(tracedOps(trace).size());
}

void sweep(bool outside) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    SweepTally tally;
    if (envInt("VORN_JOB_SWEEP", 0) == 0) {
        // The suite's share: a first kill right after a job's closing outputs are written (its
        // "C" line), then a second kill before each of the last operations of the resume that
        // finishes it, where its notice is given and journalled and its journal goes.
        const FirstKill closed{"the closing outputs' line",
                               [](Trials& t) { return killAt(t, kPlacements[3], true); }};
        const std::vector<long> ops = resumeOperations(outside, closed);
        ASSERT_GE(ops.size(), 5u);
        sweepPlacement(outside, closed, std::vector<long>(ops.end() - 5, ops.end()), tally);
    } else {
        // VORN_JOB_SWEEP_STEP: every k-th operation of a run (1); VORN_JOB_SWEEP_NESTED: every
        // k-th placement also gets nested kills (0: none), each VORN_JOB_SWEEP_NESTED_STEP-th
        // operation of its resume (1); VORN_JOB_SWEEP_FROM/TO bound the placements.
        const long total = runOperations(outside);
        const long step = std::max(1, envInt("VORN_JOB_SWEEP_STEP", 1));
        const long nestedEvery = envInt("VORN_JOB_SWEEP_NESTED", 0);
        const long nestedStep = std::max(1, envInt("VORN_JOB_SWEEP_NESTED_STEP", 1));
        const long from = std::max(1, envInt("VORN_JOB_SWEEP_FROM", 1));
        const long to = std::min<long>(total, envInt("VORN_JOB_SWEEP_TO", 1000000));
        std::printf("sweep %s: %ld operations in a run\n", outside ? "outside" : "test", total);
        for (long n = from, k = 0; n <= to; n += step, ++k) {
            std::vector<long> nested;
            if (nestedEvery > 0 && k % nestedEvery == 0) {
                const std::vector<long> ops = resumeOperations(outside, beforeOperation(n));
                for (size_t i = 0; i < ops.size(); i += static_cast<size_t>(nestedStep))
                    nested.push_back(ops[i]);
            }
            sweepPlacement(outside, beforeOperation(n), nested, tally);
        }
    }
    std::printf("sweep %s: %s\n", outside ? "outside test mode" : "in test mode",
                tally.summary().c_str());
    std::fflush(stdout);
    EXPECT_TRUE(tally.violations.empty()) << tally.summary();
    EXPECT_GT(tally.landed, 0);
}

} // namespace

// A sweep of placed kills (scripts/crash-trials.sh sweep and sweep-outside); the suite runs the
// nested kills at the end of one resume.
TEST(JobCrashSweep, KillsBeforeOperationsAndWithinTheResumeLeaveNothingTwiceNorBehind) {
    sweep(false);
}
TEST(JobCrashOutsideSweep, KillsBeforeOperationsAndWithinTheResumeLeaveNothingTwiceNorBehind) {
    sweep(true);
}
