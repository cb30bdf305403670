/*
 * Runs the FTP client against a test server whose storage is also reachable as a local folder, so
 * uploads and deletions are checked on disk and not just through the client's own answers. Each
 * test gets a fresh scratch folder on the server and a temporary directory named after it for the
 * client's side. The tests follow a file through upload, replacement, download, listing and
 * deletion, then cover failed transfers, refused logins, a closed port and malformed paths or
 * hosts.
 */
#include "ftp_test_env.h"
#include "platform/net/ftp_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

using namespace vorn::platform::net;
using vorn::testenv::ScratchFtpFolder;
namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string, so callers compare against non-empty content to tell
// the two apart.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// client opens the file. Existing content is replaced.
void writeAll(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
}

// Port 0 from the zeroed address lets the kernel pick a free port, which getsockname reads back.
// The socket never listens, so a connection to the port is refused once it is closed.
unsigned closedTcpPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

class FtpClientTest : public ::testing::Test {
protected:
    // Built before SetUp runs, which needs its name for the temporary directory.
    ScratchFtpFolder folder{"ftp"};
    fs::path tmp;
    void SetUp() override {
        tmp = fs::temp_directory_path() / ("vorn_ftpc_" + folder.name());
        fs::create_directories(tmp);
    }
    void TearDown() override { fs::remove_all(tmp); }

    // Gives 256 + 4 + 200000 = 200260 bytes, the same on each run because the seed is fixed. Each
    // byte value occurs, and the added line-end sequence would be changed by a text-mode transfer.
    static std::string binaryPayload() {
        std::string data;
        for (int i = 0; i < 256; ++i)
            data += static_cast<char>(i);
        data += "\r\n\n\r";
        std::mt19937 rng(7);
        for (int i = 0; i < 200000; ++i)
            data += static_cast<char>(rng() & 0xFF);
        return data;
    }
};

TEST_F(FtpClientTest, PutGetListDeleteKeepBytesAndFolders) {
    const std::string data = binaryPayload();
    writeAll(tmp / "src.bin", data);
    FtpClient ftp(vorn::testenv::testFtpAccount());
    EXPECT_FALSE(ftp.isConnected());
    ASSERT_TRUE(ftp.connect()) << ftp.lastErrorText();
    EXPECT_TRUE(ftp.isConnected());

    // Missing folders are created; the server's own disk holds the same bytes.
    const std::string remote = folder.remote() + "/site one/mdb-database/file.bin";
    ASSERT_TRUE(ftp.putFile(tmp / "src.bin", remote)) << ftp.lastErrorText();
    EXPECT_EQ(readAll(folder.local() / "site one" / "mdb-database" / "file.bin"), data);

    // A second put replaces the file.
    writeAll(tmp / "small.bin", "short");
    // Five bytes over 200260: a server file that was overwritten without being truncated would
    // keep the old tail.
    ASSERT_TRUE(ftp.putFile(tmp / "small.bin", remote)) << ftp.lastErrorText();
    EXPECT_EQ(readAll(folder.local() / "site one" / "mdb-database" / "file.bin"), "short");
    ASSERT_TRUE(ftp.putFile(tmp / "src.bin", remote)) << ftp.lastErrorText();

    ASSERT_TRUE(ftp.getFile(remote, tmp / "back.bin")) << ftp.lastErrorText();
    EXPECT_EQ(readAll(tmp / "back.bin"), data);
    EXPECT_FALSE(fs::exists(tmp / "back.bin.part"));

    const auto names = ftp.listNames(folder.remote() + "/site one/mdb-database");
    ASSERT_TRUE(names.has_value()) << ftp.lastErrorText();
    EXPECT_EQ(*names, std::vector<std::string>{"file.bin"});

    ASSERT_TRUE(ftp.deleteRemoteFile(remote)) << ftp.lastErrorText();
    EXPECT_FALSE(fs::exists(folder.local() / "site one" / "mdb-database" / "file.bin"));
    // The file is already gone, so the server answers 550, and the client drops its connection on
    // that failure.
    EXPECT_FALSE(ftp.deleteRemoteFile(remote));
    EXPECT_EQ(ftp.lastResponseCode(), 550);
    EXPECT_FALSE(ftp.isConnected());

    // The client connects again by itself after a failure.
    EXPECT_TRUE(ftp.listNames(folder.remote())->size() == 1u) << ftp.lastErrorText();
    ftp.disconnect();
    EXPECT_FALSE(ftp.isConnected());
}

TEST_F(FtpClientTest, FailedDownloadLeavesNoLocalFile) {
    writeAll(tmp / "old.bin", "previous content");
    FtpClient ftp(vorn::testenv::testFtpAccount());
    EXPECT_FALSE(ftp.getFile(folder.remote() + "/nothing-here.bin", tmp / "old.bin"));
    // A failed download must leave an existing target untouched.
    EXPECT_EQ(readAll(tmp / "old.bin"), "previous content");
    EXPECT_FALSE(fs::exists(tmp / "old.bin.part"));
    EXPECT_FALSE(ftp.lastErrorText().empty());
    EXPECT_FALSE(ftp.putFile(tmp / "no-such-local-file", folder.remote() + "/x"));
}

TEST_F(FtpClientTest, RefusedLoginsAndPathsNeverShowThePassword) {
    writeAll(tmp / "a.txt", "a");
    FtpAccount wrong = vorn::testenv::testFtpAccount();
    // The suffix also keeps the password non-empty; searching for an empty string would match at
    // position 0 and defeat the check below.
    wrong.password += "-wrong";
    FtpClient bad(wrong);
    EXPECT_FALSE(bad.connect());
    EXPECT_EQ(bad.lastResponseCode(), 530);
    EXPECT_EQ(bad.lastErrorText().find(wrong.password), std::string::npos);
    EXPECT_FALSE(bad.isConnected());

    FtpAccount closed = vorn::testenv::testFtpAccount();
    closed.port = closedTcpPort();
    // A refused connection fails at once, long before the connect time limit.
    closed.connectTimeoutMs = 120000;
    FtpClient off(closed);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(off.connect());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
    EXPECT_EQ(off.lastErrorText().find(closed.password), std::string::npos);

    // A line break in a path would smuggle a second FTP command.
    FtpClient ftp(vorn::testenv::testFtpAccount());
    // The local file exists, so the refusal cannot come from a missing source.
    EXPECT_FALSE(ftp.putFile(tmp / "a.txt", folder.remote() + "/a.txt\r\nDELE x"));
    EXPECT_FALSE(ftp.deleteRemoteFile("x\r\nRMD /"));
    FtpAccount badHost = vorn::testenv::testFtpAccount();
    // In a URL the slash ends the host, and the rest would turn into a path.
    badHost.host = "127.0.0.1/evil";
    EXPECT_FALSE(FtpClient(badHost).connect());
}

} // namespace
