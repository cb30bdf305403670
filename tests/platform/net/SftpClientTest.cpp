// The SFTP client's watch against a hostile peer on 127.0.0.1 that stops answering in the middle
// of a download (or answers slowly): the download fails within its limit, leaves neither the
// file nor its scratch file, and the close request ends it at once.
#include "platform/net/sftp_client.h"
#include "support/stalling_sftp.h"
#include "support/tcp_sockets.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace fs = std::filesystem;
using vorn::platform::net::SftpClient;
using vorn::test::StallingSftpPeer;
using vorn::test::TestFolder;
using namespace std::chrono_literals;

namespace {

struct Case {
    const char* name;
    long stallAfter;
    int delayMs;
    long idleMs, transferMs;
    bool stopDuringDownload;
    const char* reason;
};

// No test of speed: the limits are short, the bound that shows "it came back" is generous.
const Case kCases[] = {
    {"stall", 100000, 0, 1500, 600000, false, "download: nothing from the server for 2 s"},
    {"slow", 1 << 30, 400, 5000, 1500, false, "download: not done within the time limit of 2 s"},
    {"close request", 100000, 0, 600000, 600000, true, "download: stopped by the close request"},
};

class SftpWatch : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(SftpWatch, AStalledOrSlowDownloadFailsWithinItsLimitAndLeavesNoFile) {
    const Case& c = GetParam();
    TestFolder root, local;
    fs::create_directories(root / "out");
    TestFolder::write(root / "out" / "report.txt", std::string(400000, 'R'));
    StallingSftpPeer peer(root.path(), c.stallAfter, c.delayMs);

    vorn::platform::StopRequest stop;
    SftpClient sftp;
    sftp.setKnownHostsFile(peer.knownHosts.string());
    sftp.setConnectTimeoutMs(30000);
    sftp.setIdleTimeoutMs(c.idleMs);
    sftp.setTransferTimeoutMs(c.transferMs);
    sftp.setStopRequest(&stop);
    ASSERT_TRUE(sftp.connect("127.0.0.1", peer.port)) << sftp.lastErrorText();
    ASSERT_TRUE(sftp.authenticatePassword(peer.user, peer.password)) << sftp.lastErrorText();
    ASSERT_TRUE(sftp.initializeSftp()) << sftp.lastErrorText();
    const auto file = sftp.openFileForReading("/out/report.txt");
    ASSERT_TRUE(file) << sftp.lastErrorText();

    const fs::path target = local / "report.txt";
    std::thread closer;
    if (c.stopDuringDownload)
        closer = std::thread([&] {
            // The request comes once the download is under way (its scratch file exists).
            vorn::test::waitFor([&] { return fs::exists(target.string() + ".part"); }, 60s);
            stop.request();
        });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(sftp.downloadFile(*file, target));
    const auto took = std::chrono::steady_clock::now() - started;
    if (closer.joinable())
        closer.join();
    EXPECT_EQ(sftp.lastErrorText(), c.reason);
    EXPECT_LT(took, 120s);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
    // The connection the watch ended stays failed: the next step says why at once.
    EXPECT_FALSE(sftp.openFileForReading("/out/report.txt"));
    EXPECT_EQ(sftp.lastErrorText(),
              "open /out/report.txt: " + std::string(c.reason).substr(std::strlen("download: ")));
}

INSTANTIATE_TEST_SUITE_P(Peers, SftpWatch, ::testing::ValuesIn(kCases), [](const auto& param) {
    std::string n = param.param.name;
    for (char& ch : n)
        if (ch == ' ')
            ch = '_';
    return n;
});

TEST(SftpWatch, TheCloseRequestRefusesTheConnectionBeforeItStarts) {
    TestFolder root;
    StallingSftpPeer peer(root.path(), 1 << 30);
    vorn::platform::StopRequest stop;
    stop.request();
    SftpClient sftp;
    sftp.setKnownHostsFile(peer.knownHosts.string());
    sftp.setStopRequest(&stop);
    EXPECT_FALSE(sftp.connect("127.0.0.1", peer.port));
    EXPECT_EQ(sftp.lastErrorText(), "connect: stopped by the close request");
}

namespace {

// How far a client gets before it is released.
enum class Reach { HostKeyRefused, Connected, AuthRefused, Authenticated, Listed, Stalled };

struct ReleaseCase {
    const char* name;
    Reach reach;
};

const ReleaseCase kReleaseCases[] = {
    {"host_key_refused", Reach::HostKeyRefused},
    {"connected", Reach::Connected},
    {"password_refused", Reach::AuthRefused},
    {"authenticated", Reach::Authenticated},
    {"folder_listed", Reach::Listed},
    {"download_stalled", Reach::Stalled},
};

class SftpRelease : public ::testing::TestWithParam<ReleaseCase> {};

} // namespace

// Every client ends its connection when it is released, whatever step it reached or failed at:
// this process keeps no socket to the peer afterwards.
TEST_P(SftpRelease, TheReleasedClientLeavesNoConnectionOpen) {
    const ReleaseCase& c = GetParam();
    TestFolder root, local;
    fs::create_directories(root / "out");
    TestFolder::write(root / "out" / "report.txt", std::string(400000, 'R'));
    StallingSftpPeer peer(root.path(), 100000);
    TestFolder keys;
    TestFolder::write(keys / "known_hosts",
                      "[127.0.0.1]:" + std::to_string(peer.port) +
                          " ssh-ed25519 "
                          "AAAAC3NzaC1lZDI1NTE5AAAAIBy0XcnIAFKgnmgRMl0SvLFLWyQ4eSxYFVuq1Nw7ehZg\n");
    for (int round = 0; round < 3; ++round) {
        SftpClient sftp;
        sftp.setKnownHostsFile(c.reach == Reach::HostKeyRefused ? (keys / "known_hosts").string()
                                                                : peer.knownHosts.string());
        sftp.setIdleTimeoutMs(1500);
        const bool connected = sftp.connect("127.0.0.1", peer.port);
        ASSERT_EQ(connected, c.reach != Reach::HostKeyRefused) << sftp.lastErrorText();
        if (c.reach == Reach::AuthRefused) {
            EXPECT_FALSE(sftp.authenticatePassword(peer.user, "wrong"));
        }
        if (c.reach >= Reach::Authenticated) {
            ASSERT_TRUE(sftp.authenticatePassword(peer.user, peer.password));
            ASSERT_TRUE(sftp.initializeSftp());
        }
        if (c.reach >= Reach::Listed) {
            const auto dir = sftp.openDir("/out");
            ASSERT_TRUE(dir);
            ASSERT_TRUE(sftp.readDir(*dir));
        }
        if (c.reach == Reach::Stalled) {
            const auto file = sftp.openFileForReading("/out/report.txt");
            ASSERT_TRUE(file);
            EXPECT_FALSE(sftp.downloadFile(*file, local / "report.txt"));
        }
    }
    EXPECT_EQ(vorn::test::tcpSocketsTo(0, peer.port), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, SftpRelease, ::testing::ValuesIn(kReleaseCases),
                         [](const auto& param) { return std::string(param.param.name); });
