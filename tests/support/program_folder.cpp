/*
 * Builds a scratch installation of the server, runs it and reads back what it left behind.
 * ProgramFolder's constructors chain the steps: program, shares and INI first, then the basin
 * table and a runtime folder; start() then launches the copy with its environment. Runs under the
 * fake clock take their environment from faketimeEnv and are steered by setClock or freezeClock
 * through the same clock file. The remaining helpers make intake documents and pick lines out of
 * transcripts, dumps and logs.
 */
#include "support/program_folder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace vorn::test::e2e {

const char* const kFaketime = VORN_FAKETIME_LIBRARY;

// Each member is pasted in as it stands, so its last line must end with CRLF: "a=1" without one
// would run into the next header as "a=1[Backup]". The result is never empty, even with every
// member left blank.
std::string ProgramIni::text() const {
    return "[Impostazioni]\r\n"
           "mapDIR=\\\\srv\\intake\r\n"
           "vornDIR=\\\\srv\\vorn\r\n"
           "jobDIR=\\\\srv\\job\r\n" +
           impostazioni +
           "[Backup]\r\n"
           "bakDaySRV=\\\\srv\\bak\r\n" +
           backup +
           "[MainSERVER]\r\n"
           "srvPATH=\\\\srv\\prod\r\n" +
           mainServer +
           "[Industria40]\r\n"
           "i40PATH=\\\\srv\\prod\r\n" +
           industria40 + sections;
}

fs::path binary() {
    const char* dir = std::getenv("VORN_BINARY_DIR");
    // The environment variable, when set, wins over the path compiled in.
    return fs::path(dir ? dir : VORN_BINARY_DIR) / "app" / "vornserver";
}

fs::path installProgram(const TestFolder& dir, const std::string& ini,
                        const std::vector<std::string>& folders, const std::string& moreShares) {
    const fs::path built = binary();
    if (!fs::exists(built))
        throw std::runtime_error("vornserver not built: " + built.string());
    // The program folder is the folder of the executable: a copy, not a symbolic link.
    const fs::path exe = dir / "vornserver";
    // copy_file throws when the target exists, so a folder takes one installation.
    fs::copy_file(built, exe);
    fs::permissions(exe, fs::perms::owner_all);
    // These must match the folders kShares names; "intake/qmz_ftp" makes its parent, the intake
    // share, as well.
    for (const char* s : {"intake/qmz_ftp", "vorn", "job", "bak", "prod"})
        fs::create_directories(dir / "shares" / s);
    for (const std::string& f : folders)
        fs::create_directories(dir / f);
    TestFolder::write(dir / "VornSERVER_ZIRA_shares.ini", kShares + moreShares);
    if (!ini.empty())
        TestFolder::write(dir / "VornSERVER_ZIRA.ini", ini);
    // Both ways of starting the program name this file in VORN_DIALOGS.
    TestFolder::write(dir / "answers.txt", "");
    return exe;
}

void makeBasinTable(const TestFolder& dir) {
    fs::create_directories(dir / "____db");
    // sqlite3 creates the database while running the schema script; with standard error merged
    // into the output, the exception below carries its message.
    const ToolResult r =
        runTool({"sqlite3", (dir / "____db" / "OXEL_PT_BaciniDestinazione.mdb").string(),
                 ".read " + (fs::path(VORN_SOURCE_DIR) / "backoffice/schema/bacini.sql").string()},
                Stderr::Merge);
    if (r.exitCode != 0)
        throw std::runtime_error("sqlite3 could not make the basin table: " + r.out);
}

// Turns a UTC date and time into seconds since 1970. struct tm counts years from 1900 and months
// from 0, so April 2025 is stored as 125 and 3; timegm, unlike mktime, ignores the machine's time
// zone.
int64_t utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return static_cast<int64_t>(timegm(&t));
}

namespace {
// Replaces the clock file whole, so that libfaketime never reads half of it.
void writeClock(const fs::path& file, const std::string& text) {
    // The partial file lies beside the real one, so the rename stays within one file system and
    // replaces the clock in a single step.
    TestFolder::write(file.string() + ".part", text);
    fs::rename(file.string() + ".part", file);
}
} // namespace

// The clock goes on running from `target`. With the real time at 1000 and a target of 4600 the
// file holds "+3600"; the format's plus flag forces the sign, by which libfaketime tells an offset
// from a fixed moment.
void setClock(const fs::path& file, int64_t target) {
    const int64_t offset = target - static_cast<int64_t>(std::time(nullptr));
    char text[32];
    std::snprintf(text, sizeof text, "%+lld\n", static_cast<long long>(offset));
    writeClock(file, text);
}

// Without a leading sign libfaketime takes the text as an absolute time and stands still there.
void freezeClock(const fs::path& file, const std::string& at) { writeClock(file, at + "\n"); }

std::vector<std::string> faketimeEnv(const fs::path& dir, const fs::path& clock) {
    // TZ=UTC makes the program's local time agree with utc() and with frozen moments.
    // FAKETIME_NO_CACHE has the clock file read anew at each call; otherwise a change made during
    // a run would show only after a delay.
    return {"QT_QPA_PLATFORM=offscreen",
            "TZ=UTC",
            "VORN_DIALOGS=" + (dir / "answers.txt").string(),
            "VORN_TRANSCRIPT=" + (dir / "transcript.txt").string(),
            std::string("LD_PRELOAD=") + kFaketime,
            "FAKETIME_TIMESTAMP_FILE=" + clock.string(),
            "FAKETIME_NO_CACHE=1",
            "FAKETIME_DONT_FAKE_MONOTONIC=1"};
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character on, so overlapping hits count: "aa" is found twice in
    // "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::vector<std::string> actionLines(const std::string& transcript) {
    std::vector<std::string> out;
    for (const std::string& line : splitLines(transcript, "\n"))
        if (line.rfind("action | ", 0) == 0)
            out.push_back(line);
    return out;
}

// Answers an empty list when the dump lacks the table, and the header alone when its count is
// missing or 0.
std::vector<std::string> dumpBlock(const std::string& dump, const std::string& table) {
    const std::vector<std::string> all = splitLines(dump, "\n");
    std::vector<std::string> out;
    // The closing bracket is part of the match, so asking for "job" does not find "[jobs] ".
    auto it = std::find_if(all.begin(), all.end(), [&](const std::string& l) {
        return l.rfind("[" + table + "] ", 0) == 0;
    });
    if (it == all.end())
        return out;
    // The header's count says how many row lines follow.
    const size_t at = it->rfind(" rows=");
    const size_t rows = at == std::string::npos ? 0 : std::stoul(it->substr(at + 6));
    out.push_back(*it++);
    // `out` already holds the header, hence "<=": with rows=2 the loop stops at three lines. A
    // dump that ends early just gives fewer.
    while (it != all.end() && out.size() <= rows)
        out.push_back(*it++);
    return out;
}

void writeWaitingPair(const fs::path& intake, const std::string& name) {
    std::string names = "data_invio", record = "07/04/2025";
    // data_invio is the first field, so c1 to c27 bring the record to 28; the names and values
    // grow together to keep the columns aligned.
    for (int i = 1; i < 28; ++i) {
        names += ";c" + std::to_string(i);
        record += ";f" + std::to_string(i);
    }
    TestFolder::write(intake / (name + ".pdf"),
                      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n"
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n3 0 obj\n<< /Type "
                      "/Page /Parent 2 0 R /MediaBox [0 0 595 842] >>\nendobj\ntrailer\n<< "
                      "/Root 1 0 R >>\n%%EOF\n");
    // Written after the PDF, so the pair is complete once this file is.
    TestFolder::write(intake / (name + ".txt"), names + "\r\n" + record + "\r\n");
}

// The braces fill ProgramIni in member order, which puts `extraIni` into `sections`, after the
// fixed ones.
ProgramFolder::ProgramFolder(bool withIni, const std::string& extraIni,
                             const std::string& impostazioni)
    : ProgramFolder(withIni ? ProgramIni{impostazioni, "", "", "", extraIni} : ProgramIni{}, {},
                    "") {
    // The constructor delegated to has written an INI even from blank members, so a run without
    // one needs it deleted here.
    if (!withIni)
        fs::remove(dir / "VornSERVER_ZIRA.ini");
}

ProgramFolder::ProgramFolder(const ProgramIni& ini, const std::vector<std::string>& folders,
                             const std::string& moreShares) {
    installProgram(dir, ini.text(), folders, moreShares);
    makeBasinTable(dir);
    fs::create_directories(dir / "xdg");
    // A runtime folder is expected to be open to its owner only, and Qt complains about wider
    // permissions.
    fs::permissions(dir / "xdg", fs::perms::owner_all);
}

// The caller owns the process and has to see to its end, for instance with a Reaper. A transcript
// name of its own for each start keeps the runs in one folder apart.
std::unique_ptr<platform::RunningProcess>
ProgramFolder::start(const std::string& transcript, const std::string& screenshot,
                     const std::map<std::string, std::string>& extra) {
    platform::ProcessRequest r;
    r.argv = {(dir / "vornserver").string()};
    r.workingFolder = dir.path();
    r.environment = {{"QT_QPA_PLATFORM", "offscreen"},
                     {"XDG_RUNTIME_DIR", (dir / "xdg").string()},
                     {"VORN_DIALOGS", (dir / "answers.txt").string()},
                     {"VORN_TRANSCRIPT", (dir / transcript).string()},
                     {"VORN_SCREENSHOT", screenshot}};
    for (const auto& [k, v] : extra)
        r.environment.emplace_back(k, v);
    auto p = runner.start(r);
    if (!p)
        throw std::runtime_error("vornserver did not start");
    return p;
}

std::vector<std::string> ProgramFolder::log() const {
    const fs::path newest = newestDailyLog(dir.path());
    // Before the first log is written this gives no lines instead of an error.
    return newest.empty() ? std::vector<std::string>{} : dailyLogLines(newest);
}

} // namespace vorn::test::e2e
