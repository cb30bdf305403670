// FTP transfers through libcurl: connect (log in), put, get, delete and list, one control
// connection kept between calls of the same client. The password only ever goes to libcurl's
// login; it is never part of a URL, an error text or a log line.
#pragma once

#include "platform/stop_request.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::platform::net {

enum class FtpTls {
    None,     // plain FTP
    Try,      // AUTH TLS when the server offers it, plain otherwise
    Required, // fail unless the control and data connections are encrypted
};

struct FtpAccount {
    std::string host;
    unsigned port = 21;
    std::string user;
    std::string password;
    FtpTls tls = FtpTls::None;
    std::string caFile; // certificate authority for TLS; empty: the system store
    long connectTimeoutMs = 30000;
    long idleTimeoutMs = 30000; // a transfer that moves nothing for this long fails
    long timeoutMs = 1800000;   // a whole operation, however steadily the bytes flow
    // Ends the operation under way as a failure (the close request).
    const platform::StopRequest* stop = nullptr;
};

class FtpClient {
public:
    explicit FtpClient(FtpAccount account);
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;
    ~FtpClient();

    // Logs in; true on success. The other operations connect by themselves when needed.
    bool connect();
    // True after a successful operation, until a failure or disconnect().
    bool isConnected() const { return connected_; }
    // Sends QUIT and closes the control connection.
    void disconnect();

    // Remote paths are the server's own paths: "/site/dir/file" from the root,
    // "dir/file" from the login folder. Missing remote folders are created by putFile.
    bool putFile(const std::filesystem::path& local, const std::string& remotePath);
    // The local file appears only when the whole file has arrived.
    bool getFile(const std::string& remotePath, const std::filesystem::path& local);
    bool deleteRemoteFile(const std::string& remotePath);
    // The names in a remote folder (NLST), std::nullopt on failure.
    std::optional<std::vector<std::string>> listNames(const std::string& remoteDir);

    // What went wrong in the last failed operation (libcurl's text and the server's reply).
    const std::string& lastErrorText() const { return lastError_; }
    long lastResponseCode() const { return lastResponse_; }

    struct Handle; // the libcurl handle and its connections' sockets

private:
    bool prepare(const std::string& remotePath, bool directory);
    bool perform();
    bool fail(const std::string& text);

    FtpAccount account_;
    std::unique_ptr<Handle> handle_;
    bool connected_ = false;
    std::string lastError_;
    long lastResponse_ = 0;
};

} // namespace vorn::platform::net
