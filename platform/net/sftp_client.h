// SFTP transfers through libssh, one step per call as the tracking downloads log them: connect
// (with the host key checked against a known-hosts file), password authentication, the SFTP
// subsystem, folders and files opened by handle, downloads and uploads. Every step answers
// whether it worked; lastErrorText() tells why the last one did not. The password goes only to
// libssh's authentication: never into an error text. Names and paths are UTF-8, as the server
// sends them. One client serves one connection and closes it when it is destroyed.
//
// Every wait for the server is watched: a step that hears nothing for the idle time-out, a
// download or upload that is not whole within the transfer time-out, and any step under way
// when the stop request is set end as failures of that step (the watch shuts the connection's
// socket, which wakes libssh wherever it waits). A failed connection stays failed.
#pragma once

#include "platform/stop_request.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn::platform::net {

struct SftpEntry {
    std::string name; // the entry's file name, UTF-8
    std::string type; // "regular", "directory", "symLink", "special", "unknown"
    uint64_t size = 0;
    std::time_t modified = 0; // last-modified time, seconds since 1970 (UTC)
    // The modification time as "Mon, 14 Dec 2026 10:20:30 +0100" in local time: characters 6
    // to 25 hold day, English month abbreviation, year and time.
    std::string modifiedText;
};

// RFC 822 text of a moment in local time ("Mon, 14 Dec 2026 10:20:30 +0100").
std::string rfc822LocalTime(std::time_t t);

class SftpClient {
public:
    SftpClient();
    ~SftpClient();
    SftpClient(const SftpClient&) = delete;
    SftpClient& operator=(const SftpClient&) = delete;

    // Set before connecting; milliseconds. The connect time-out bounds the TCP connection and
    // the key exchange; the idle time-out every later wait for the server (a transfer that
    // moves no byte for that long fails); the transfer time-out a whole download or upload,
    // however steadily the bytes flow.
    void setConnectTimeoutMs(long ms) { connectTimeoutMs_ = ms; }
    void setIdleTimeoutMs(long ms) { idleTimeoutMs_ = ms; }
    void setTransferTimeoutMs(long ms) { transferTimeoutMs_ = ms; }
    // A request that ends the step under way and refuses the next ones (the close request).
    void setStopRequest(const platform::StopRequest* stop) { stop_ = stop; }
    // The OpenSSH known_hosts file the server's key must be found in. Without one, or when the
    // key is not in it or differs from it, connect() refuses the server.
    void setKnownHostsFile(const std::string& file) { knownHosts_ = file; }

    bool connect(const std::string& host, int port);
    bool authenticatePassword(const std::string& user, const std::string& password);
    bool initializeSftp();

    // Handles are texts ("dir1", "file2"); nullopt on failure.
    std::optional<std::string> openDir(const std::string& path);
    // Every entry of an open folder, in the server's order ("." and ".." included when the
    // server lists them).
    std::optional<std::vector<SftpEntry>> readDir(const std::string& dirHandle);
    std::optional<std::string> openFileForReading(const std::string& path);
    // Reads the open file to its end into the local file. The bytes go to local + ".part",
    // which replaces the local file only when the whole file has arrived; a failed download
    // leaves neither.
    bool downloadFile(const std::string& fileHandle, const std::filesystem::path& local);
    bool closeHandle(const std::string& handle);
    // Writes the local file to the remote path (created or truncated).
    bool uploadFile(const std::string& remotePath, const std::filesystem::path& local);

    const std::string& lastErrorText() const { return lastError_; }
    // "SHA256:..." of the server's key as seen by the last connect() ("" before).
    const std::string& hostKeyFingerprint() const { return fingerprint_; }
    // True when the last connect() failed on the host-key check.
    bool hostKeyRefused() const { return hostKeyRefused_; }

private:
    struct Impl;
    bool fail(std::string text);
    // The step's failure with the watch's reason when the watch ended it.
    bool watchedFail(const std::string& step, bool sftp);
    // False (with the reason) when the stop request is set or the watch has ended the
    // connection: the step is not started.
    bool ready(const std::string& step);
    bool sshFail(const std::string& step);
    bool sftpFail(const std::string& step);

    Impl* impl_;
    long connectTimeoutMs_ = 30000;
    long idleTimeoutMs_ = 30000;
    long transferTimeoutMs_ = 600000;
    const platform::StopRequest* stop_ = nullptr;
    std::string knownHosts_;
    std::string lastError_;
    std::string fingerprint_;
    bool hostKeyRefused_ = false;
    int nextHandle_ = 1;
};

} // namespace vorn::platform::net
