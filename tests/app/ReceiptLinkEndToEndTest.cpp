// A customer who can write to the intake folder plants a symbolic link at the name of a
// document's .002 receipt, pointing at a file of the server's, and a FIFO at another's: the real
// program's job run (test mode, "Estrai tutti i lavori") refuses to write through the link or
// into the FIFO with one log line each, leaves the file the link names untouched, builds those
// documents and the next one as usual, and ends at SIGTERM. The multi-send filing copies no
// dropped link or FIFO and writes through no planted link (at the name, at a customer's folder
// or at the broker's inbox), one log line each, and files the other files of the requests.
#include "tests/app/job_documents.h"
#include "tests/app/program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

TEST(ReceiptLinkEndToEnd, APlantedReceiptLinkIsRefusedWithOneLogLine) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder dir;
    jobProgramFolder(dir, {});
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    const WaitingDocument planted{6, "PE", "OX", 3, 0, 0, 0, "CLIENTE 6", "", "VIA ROMA 6", ""};
    const WaitingDocument plain{16, "SM", "OX", 2, 0, 0, 0, "CLIENTE 16", "", "VIA ROMA 16", ""};
    const WaitingDocument fifo{26, "PE", "OX", 2, 0, 0, 0, "CLIENTE 26", "", "VIA ROMA 26", ""};
    planted.write(intake);
    plain.write(intake);
    fifo.write(intake);
    const fs::path victim = dir / "VornSERVER_ZIRA_shares.ini";
    const std::string before = TestFolder::read(victim);
    fs::create_symlink(victim, intake / (planted.clsid() + ".002"));
    ASSERT_EQ(::mkfifo((intake / (fifo.clsid() + ".002")).c_str(), 0666), 0);

    const fs::path dump = dir / "dump.txt";
    Program program(dir / "vornserver",
                    operatorRun(dir, "menu sTEST\nmenu f_JOBS\ndump " + dump.string() + "\n",
                                "text:dmo\nOK\n", "2025-12-16 07:02:00"));
    ASSERT_TRUE(program.started());
    const fs::path log = dir / "2025-12-16_VornServer_ZIRA.log";
    ASSERT_TRUE(waitFor(program, dump, "panel1=", 240s))
        << TestFolder::read(log) << TestFolder::read(dir / "transcript.txt");
    stopWithin10s(program, "planted receipts", 20s);

    EXPECT_EQ(TestFolder::read(victim), before);
    EXPECT_TRUE(fs::is_symlink(intake / (planted.clsid() + ".002")));
    const std::string text = TestFolder::read(log);
    const std::string refused =
        "extractCSV: impossibile scrivere " + planted.clsid() + ".002 (collegamento simbolico";
    const size_t at = text.find(refused);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(refused, at + 1), std::string::npos) << text;
    EXPECT_EQ(countOf(text, "extractCSV: impossibile scrivere " + fifo.clsid() +
                                ".002 (FIFO rifiutata: non un file regolare)"),
              1u)
        << text;
    EXPECT_EQ(fs::status(intake / (fifo.clsid() + ".002")).type(), fs::file_type::fifo);
    // Both documents are built: the other one's receipt is written, nothing is left waiting.
    EXPECT_EQ(TestFolder::read(intake / (plain.clsid() + ".002")).rfind("16-12-2025", 0), 0u);
    EXPECT_NE(TestFolder::read(dump).find("[lvwFILE] rows=0\n"), std::string::npos);
}

TEST(ReceiptLinkEndToEnd, MultiSendCopiesFollowNoLinkInTheIntakeFolder) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    // The scheduler files the multi-send requests at minutes ending in 2: the clock stands at
    // 10:02:00, so the request folder's name is known.
    ProgramFolder f(true, kClosedMail, "timerMS=2500\r\navviARE=1\r\nautoSFTP=0\r\n");
    const fs::path multi = f.dir / "shares" / "intake" / "qmz_ftp" / "Oxel" / "VornSENDER_MULTI";
    // Two files of the server's that no customer may read or write.
    const fs::path secret = f.dir / "private" / "passwords.ini";
    const fs::path victim = f.dir / "private" / "recipients.dat";
    const std::string secretBytes = "pool-password=Secret-71", victimBytes = "recipients";
    TestFolder::write(secret, secretBytes);
    TestFolder::write(victim, victimBytes);
    // A: the dropped PDF is a link to the server's passwords. B: a link waits where B's copy
    // goes. C: plain files.
    for (const char* request : {"A", "B", "C"})
        TestFolder::write(multi / (std::string(request) + ".txt"),
                          std::string("request ") + request);
    fs::create_symlink(secret, multi / "A.pdf");
    TestFolder::write(multi / "B.pdf", "pdf B");
    fs::create_directories(multi / "20260310100200");
    fs::create_symlink(victim, multi / "20260310100200" / "B.pdf");
    TestFolder::write(multi / "C.pdf", "pdf C");

    auto run = startFrozen(f, "2026-03-10 10:02:00");
    Reaper reaper{run.get()};
    ASSERT_TRUE(waitFor([&] { return !fs::exists(multi / "C.pdf") || run->poll(); }, 120s))
        << f.read("t.txt");
    ASSERT_FALSE(run->poll().has_value());
    ASSERT_GE(closeWithin(*run, 60s), 0);

    // Neither file a link names was read into the intake or written.
    EXPECT_EQ(TestFolder::read(secret), secretBytes);
    EXPECT_EQ(TestFolder::read(victim), victimBytes);
    const fs::path sub = multi / "20260310100200";
    EXPECT_FALSE(fs::exists(sub / "A.pdf"));
    EXPECT_TRUE(fs::is_symlink(sub / "B.pdf"));
    // The links and the file that could not be copied stay; the rest is filed and removed.
    EXPECT_TRUE(fs::is_symlink(multi / "A.pdf"));
    EXPECT_EQ(TestFolder::read(multi / "B.pdf"), "pdf B");
    for (const char* name : {"A.txt", "B.txt", "C.txt", "C.pdf"}) {
        EXPECT_TRUE(fs::is_regular_file(sub / name)) << name;
        EXPECT_FALSE(fs::exists(multi / name)) << name;
    }
    EXPECT_EQ(TestFolder::read(sub / "C.pdf"), "pdf C");
    // One line for each link, naming it.
    const auto log = f.log();
    for (const std::string& name : {std::string("VornSENDER_MULTI\\A.pdf|"),
                                    std::string("VornSENDER_MULTI\\20260310100200\\B.pdf|")}) {
        const auto lines = std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.find("**ERROR** numMULTI: link ") != std::string::npos &&
                   l.find(name + " (collegamento simbolico rifiutato: non seguito)") !=
                       std::string::npos;
        });
        EXPECT_EQ(lines, 1) << name << "\n" << ::testing::PrintToString(log);
    }
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.find("numMULTI: link ") != std::string::npos;
                            }),
              2);
}

TEST(ReceiptLinkEndToEnd, MultiSendRefusesPlantedFoldersFifosAndInboxLinks) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    ProgramFolder f(true, kClosedMail, "timerMS=2500\r\navviARE=1\r\nautoSFTP=0\r\n");
    const fs::path ftp = f.dir / "shares" / "intake" / "qmz_ftp";
    const fs::path oxel = ftp / "Oxel" / "VornSENDER_MULTI";
    const fs::path outside = f.dir / "private";
    // What a customer plants, each case beside the plain request F that is filed as usual:
    //  - a customer's folder (Norvesta) that is a link to requests outside the intake;
    //  - a FIFO dropped as a request's PDF (D);
    //  - a link at the broker's inbox folder ("luf" of the intake's drive), where E's archive goes.
    TestFolder::write(outside / "requests" / "VornSENDER_MULTI" / "R.txt", "outside request");
    TestFolder::write(outside / "requests" / "VornSENDER_MULTI" / "R.pdf", "outside pdf");
    fs::create_directory_symlink(outside / "requests", ftp / "Norvesta");
    fs::create_directories(outside / "inbox" / "LODRANO" / "IN");
    fs::create_directory_symlink(outside / "inbox", f.dir / "shares" / "intake" / "luf");
    TestFolder::write(oxel / "D.txt", "request D");
    ASSERT_EQ(::mkfifo((oxel / "D.pdf").c_str(), 0666), 0);
    TestFolder::write(oxel / "E_LD_.txt", "request E");
    TestFolder::write(oxel / "E_LD_.ZIP", "archive E");
    TestFolder::write(oxel / "F.txt", "request F");
    TestFolder::write(oxel / "F.pdf", "pdf F");

    auto run = startFrozen(f, "2026-03-10 10:02:00");
    Reaper reaper{run.get()};
    ASSERT_TRUE(waitFor([&] { return !fs::exists(oxel / "F.pdf") || run->poll(); }, 120s))
        << f.read("t.txt");
    std::this_thread::sleep_for(6s); // more passes meet the same planted names
    ASSERT_FALSE(run->poll().has_value());
    const double took = closeWithin(*run, 60s);
    ASSERT_GE(took, 0);
    EXPECT_LT(took, 10.0);
    std::printf("exit after SIGTERM (planted multi-send names): %.2f s\n", took);

    // Nothing outside was filed, read or written; the planted names stay as they are.
    EXPECT_EQ(TestFolder::read(outside / "requests" / "VornSENDER_MULTI" / "R.txt"),
              "outside request");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside / "requests" / "VornSENDER_MULTI"),
                            fs::directory_iterator()),
              2);
    EXPECT_TRUE(fs::is_empty(outside / "inbox" / "LODRANO" / "IN"));
    EXPECT_EQ(fs::status(oxel / "D.pdf").type(), fs::file_type::fifo);
    EXPECT_EQ(TestFolder::read(oxel / "E_LD_.ZIP"), "archive E");
    // The other files of the requests are filed.
    const fs::path sub = oxel / "20260310100200";
    for (const char* name : {"D.txt", "E_LD_.txt", "F.txt", "F.pdf"}) {
        EXPECT_TRUE(fs::is_regular_file(sub / name)) << name;
        EXPECT_FALSE(fs::exists(oxel / name)) << name;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(sub / "D.pdf")));
    // One line for each planted name, however many passes met it.
    const auto log = f.log();
    const auto count = [&](const std::string& part) {
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.find("**ERROR** numMULTI: ") != std::string::npos &&
                   l.find(part) != std::string::npos;
        });
    };
    const struct {
        const char* what;
        const char* line;
    } refusals[] = {
        {"linked customer folder",
         "Norvesta\\VornSENDER_MULTI| (collegamento simbolico rifiutato: non seguito)"},
        {"FIFO", "Oxel\\VornSENDER_MULTI\\D.pdf| (FIFO rifiutata: non un file regolare)"},
        {"linked inbox", ":\\luf\\LODRANO\\IN\\E_LD_.ZIP| (collegamento simbolico rifiutato"},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(count(r.line), 1) << r.what << "\n" << ::testing::PrintToString(log);
    EXPECT_EQ(count("link "), 2) << ::testing::PrintToString(log);
    EXPECT_EQ(count("refused "), 1) << ::testing::PrintToString(log);
}
