// Waiting documents for the job-run tests of the real program: documents already taken over
// (PDF of N pages, metadata file with its 30 fields, .001 receipt) in the intake folder of a
// scratch program folder, and the program folder those runs need.
#pragma once

#include "support/program_folder.h"
#include "tests/app/pdf_pages.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::test::e2e {

struct WaitingDocument {
    int n;              // numbers the CLSID, the code and the names
    const char* tariff; // the "_TT_" of the file name and record field 14
    const char* client; // the "_CC_" of the file name; record field 15 is client + "01"
    int pages;
    int colour, duplex, cover;
    const char* name;          // record field 5
    const char* careOf;        // record field 6
    const char* street;        // record field 7
    const char* street2;       // record field 8
    const char* tail = "_doc"; // the file name after "_CC"

    std::string clsid() const {
        char b[16];
        std::snprintf(b, sizeof b, "%012d", n);
        return std::string("D0000000-0000-0000-0000-") + b;
    }
    std::string code() const {
        char b[16];
        std::snprintf(b, sizeof b, "6123456789%02d", n);
        return b;
    }
    std::string stem() const { return clsid() + "_20251216070000_" + tariff + "_" + client + tail; }
    std::string metadata() const {
        const std::vector<std::string> r = {"15/12/2025",
                                            "",
                                            "RIF " + std::to_string(n),
                                            "",
                                            "Spett.le",
                                            name,
                                            careOf,
                                            street,
                                            street2,
                                            "20121",
                                            "MILANO",
                                            "MI",
                                            "IT",
                                            "doc.pdf",
                                            tariff,
                                            std::string(client) + "01",
                                            "Spett.",
                                            "MITTENTE SRL",
                                            "",
                                            "VIA VERDI 2",
                                            "",
                                            "10121",
                                            "TORINO",
                                            "TO",
                                            "IT",
                                            std::to_string(colour),
                                            std::to_string(duplex),
                                            std::to_string(cover),
                                            clsid(),
                                            code()};
        std::string names = "data_invio", record;
        for (size_t i = 1; i < r.size(); ++i)
            names += ";c" + std::to_string(i);
        for (size_t i = 0; i < r.size(); ++i)
            record += (i ? ";" : "") + r[i];
        return names + "\r\n" + record + "\r\n\r\n\r\n\r\n\r\n\r\n";
    }
    std::string receipt001() const {
        return "16-12-2025 07:00:00\r\n" + code() + "\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n";
    }
    void write(const fs::path& intake) const {
        TestFolder::write(intake / (stem() + ".pdf"), pdfOfPages(pages));
        TestFolder::write(intake / (stem() + ".txt"), metadata());
        TestFolder::write(intake / (clsid() + ".001"), receipt001());
    }
};

// What a job run's site has beyond the scratch folder: the [Notifiche] section (by default the
// mails go to a closed port and their failures are logged), lines of [Industria40], and shares
// beside the five.
struct JobSite {
    std::string mail = kClosedMail;
    std::string industria40 = "";
    std::string moreShares = "";
};

// A scratch program folder for job runs: the binary, the five shares, the hot folder, the
// logos of the cover pages and an INI, by default in manual mode with test mode's access code
// "dmo"; `impostazioni` replaces those keys, `sections` adds sections.
inline void jobProgramFolder(const TestFolder& dir, const std::vector<std::string>& logos,
                             const std::string& impostazioni = "avviARE=0\r\ntestPSWD=dmo\r\n",
                             const std::string& sections = "", const JobSite& site = {}) {
    // The output roots' parent folders are the installation's (a build makes one level).
    installProgram(dir,
                   ProgramIni{"timerMS=2500\r\n" + impostazioni, "faiBAK=0\r\n", "",
                              "logKYO=0\r\nlogTAC=0\r\n" + site.industria40,
                              sections + site.mail + kDuTemp}
                       .text(),
                   {"shares/vorn/Norvesta", "shares/vorn/qmz_ftp",
                    "shares/job/Produzione_DaStampare", "_norv"},
                   site.moreShares);
    // An empty destination-basin table: every CAP gets the basin key "EU|0164".
    makeBasinTable(dir);
    const fs::path logo = fs::path(VORN_SOURCE_DIR) / "tests/pdf/fixtures/images/jpeg_600x300.jpg";
    for (const std::string& c : logos)
        for (const char* kind : {"z_", "z_bn_"})
            fs::copy_file(logo, dir / "_norv" / (kind + c + ".jpg"));
}

// The environment of a scripted operator run: actions.txt and answers.txt of the folder (the
// answers given here), the fake clock in faketime.txt stopped at `at`.
inline std::vector<std::string> operatorRun(const TestFolder& dir, const std::string& actions,
                                            const std::string& answers, const std::string& at) {
    TestFolder::write(dir / "actions.txt", actions);
    TestFolder::write(dir / "answers.txt", answers);
    freezeClock(dir / "faketime.txt", at);
    std::vector<std::string> env = faketimeEnv(dir.path(), dir / "faketime.txt");
    env.push_back("VORN_ACTIONS=" + (dir / "actions.txt").string());
    env.push_back("XDG_RUNTIME_DIR=" + dir.path().string());
    return env;
}

// The text cut at every `sep`.
inline std::vector<std::string> splitOn(const std::string& text, const std::string& sep) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find(sep, at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            return out;
        at = end + sep.size();
    }
}

// Every regular file below `root` (none when it is missing).
inline std::vector<fs::path> regularFilesBelow(const fs::path& root) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            out.push_back(it->path());
    return out;
}

} // namespace vorn::test::e2e
