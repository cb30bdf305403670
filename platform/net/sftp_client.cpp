#include "platform/net/sftp_client.h"
#include "platform/replacing_file.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

namespace vorn::platform::net {

namespace {

constexpr size_t kChunk = 32768;

const char* typeName(uint8_t type) {
    switch (type) {
    case SSH_FILEXFER_TYPE_REGULAR:
        return "regular";
    case SSH_FILEXFER_TYPE_DIRECTORY:
        return "directory";
    case SSH_FILEXFER_TYPE_SYMLINK:
        return "symLink";
    case SSH_FILEXFER_TYPE_SPECIAL:
        return "special";
    default:
        return "unknown";
    }
}

const char* sftpErrorName(int code) {
    switch (code) {
    case SSH_FX_OK:
        return "ok";
    case SSH_FX_EOF:
        return "end of file";
    case SSH_FX_NO_SUCH_FILE:
        return "no such file";
    case SSH_FX_PERMISSION_DENIED:
        return "permission denied";
    case SSH_FX_FAILURE:
        return "failure";
    case SSH_FX_BAD_MESSAGE:
        return "bad message";
    case SSH_FX_NO_CONNECTION:
        return "no connection";
    case SSH_FX_CONNECTION_LOST:
        return "connection lost";
    case SSH_FX_OP_UNSUPPORTED:
        return "operation unsupported";
    case SSH_FX_FILE_ALREADY_EXISTS:
        return "file already exists";
    default:
        return "error";
    }
}

} // namespace

std::string rfc822LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", &tm);
    return buf;
}

struct SftpClient::Impl {
    ssh_session session = nullptr;
    sftp_session sftp = nullptr;
    std::map<std::string, sftp_dir> dirs;
    std::map<std::string, sftp_file> files;

    ~Impl() {
        for (auto& [h, f] : files)
            sftp_close(f);
        for (auto& [h, d] : dirs)
            sftp_closedir(d);
        if (sftp)
            sftp_free(sftp);
        if (session) {
            if (ssh_is_connected(session))
                ssh_disconnect(session);
            ssh_free(session);
        }
    }
};

SftpClient::SftpClient() : impl_(new Impl) {}

SftpClient::~SftpClient() { delete impl_; }

bool SftpClient::fail(std::string text) {
    lastError_ = std::move(text);
    return false;
}

bool SftpClient::sshFail(const std::string& step) {
    const char* e = impl_->session ? ssh_get_error(impl_->session) : "";
    return fail(step + ": " + (e && *e ? e : "failed"));
}

bool SftpClient::sftpFail(const std::string& step) {
    if (!impl_->sftp)
        return sshFail(step);
    const int code = sftp_get_error(impl_->sftp);
    std::string text = step + ": " + sftpErrorName(code) + " (" + std::to_string(code) + ")";
    const char* e = ssh_get_error(impl_->session);
    if (e && *e)
        text += std::string("; ") + e;
    return fail(text);
}

bool SftpClient::connect(const std::string& host, int port) {
    lastError_.clear();
    fingerprint_.clear();
    hostKeyRefused_ = false;
    if (impl_->session)
        return fail("connect: already connected");
    if (knownHosts_.empty())
        return fail("connect: no known-hosts file is set, the server cannot be checked");
    ssh_session s = ssh_new();
    if (!s)
        return fail("connect: out of memory");
    impl_->session = s;
    // Only what is set here counts: no user or system ssh_config, one known-hosts file.
    const int noConfig = 0;
    long usec = connectTimeoutMs_ * 1000L;
    ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
    ssh_options_set(s, SSH_OPTIONS_HOST, host.c_str());
    ssh_options_set(s, SSH_OPTIONS_PORT, &port);
    ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, knownHosts_.c_str());
    ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts_.c_str());
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT_USEC, &usec);
    if (ssh_connect(s) != SSH_OK)
        return sshFail("connect");

    ssh_key key = nullptr;
    if (ssh_get_server_publickey(s, &key) == SSH_OK) {
        unsigned char* hash = nullptr;
        size_t len = 0;
        if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &len) == 0) {
            char* fp = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, len);
            if (fp) {
                fingerprint_ = fp;
                ssh_string_free_char(fp);
            }
            ssh_clean_pubkey_hash(&hash);
        }
        ssh_key_free(key);
    }
    const enum ssh_known_hosts_e known = ssh_session_is_known_server(s);
    if (known != SSH_KNOWN_HOSTS_OK) {
        hostKeyRefused_ = true;
        const char* why = known == SSH_KNOWN_HOSTS_CHANGED     ? "the host key has changed"
                          : known == SSH_KNOWN_HOSTS_OTHER     ? "the host key is of another type"
                          : known == SSH_KNOWN_HOSTS_UNKNOWN   ? "the host key is unknown"
                          : known == SSH_KNOWN_HOSTS_NOT_FOUND ? "the known-hosts file is missing"
                                                               : "the host key cannot be checked";
        ssh_disconnect(s);
        return fail("connect: " + std::string(why) + " (" + fingerprint_ + ")");
    }
    usec = idleTimeoutMs_ * 1000L;
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT_USEC, &usec);
    return true;
}

bool SftpClient::authenticatePassword(const std::string& user, const std::string& password) {
    lastError_.clear();
    if (!impl_->session || !ssh_is_connected(impl_->session))
        return fail("authenticate: not connected");
    if (ssh_options_set(impl_->session, SSH_OPTIONS_USER, user.c_str()) != SSH_OK)
        return sshFail("authenticate");
    const int rc = ssh_userauth_password(impl_->session, nullptr, password.c_str());
    if (rc != SSH_AUTH_SUCCESS)
        return rc == SSH_AUTH_DENIED ? fail("authenticate: access denied")
                                     : sshFail("authenticate");
    return true;
}

bool SftpClient::initializeSftp() {
    lastError_.clear();
    if (!impl_->session || !ssh_is_connected(impl_->session))
        return fail("initialize: not connected");
    if (impl_->sftp)
        return true;
    impl_->sftp = sftp_new(impl_->session);
    if (!impl_->sftp)
        return sshFail("initialize");
    if (sftp_init(impl_->sftp) != SSH_OK) {
        sftpFail("initialize");
        sftp_free(impl_->sftp);
        impl_->sftp = nullptr;
        return false;
    }
    return true;
}

std::optional<std::string> SftpClient::openDir(const std::string& path) {
    lastError_.clear();
    if (!impl_->sftp) {
        fail("opendir: the SFTP subsystem is not initialised");
        return std::nullopt;
    }
    sftp_dir d = sftp_opendir(impl_->sftp, path.c_str());
    if (!d) {
        sftpFail("opendir " + path);
        return std::nullopt;
    }
    std::string h = "dir" + std::to_string(nextHandle_++);
    impl_->dirs[h] = d;
    return h;
}

std::optional<std::vector<SftpEntry>> SftpClient::readDir(const std::string& dirHandle) {
    lastError_.clear();
    auto it = impl_->dirs.find(dirHandle);
    if (it == impl_->dirs.end()) {
        fail("readdir: no such handle");
        return std::nullopt;
    }
    std::vector<SftpEntry> out;
    while (sftp_attributes a = sftp_readdir(impl_->sftp, it->second)) {
        SftpEntry e;
        e.name = a->name ? a->name : "";
        e.type = typeName(a->type);
        e.size = a->size;
        e.modified = static_cast<std::time_t>(a->mtime64 ? a->mtime64 : a->mtime);
        e.modifiedText = rfc822LocalTime(e.modified);
        out.push_back(std::move(e));
        sftp_attributes_free(a);
    }
    if (!sftp_dir_eof(it->second)) {
        sftpFail("readdir");
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> SftpClient::openFileForReading(const std::string& path) {
    lastError_.clear();
    if (!impl_->sftp) {
        fail("open: the SFTP subsystem is not initialised");
        return std::nullopt;
    }
    sftp_file f = sftp_open(impl_->sftp, path.c_str(), O_RDONLY, 0);
    if (!f) {
        sftpFail("open " + path);
        return std::nullopt;
    }
    std::string h = "file" + std::to_string(nextHandle_++);
    impl_->files[h] = f;
    return h;
}

bool SftpClient::downloadFile(const std::string& fileHandle, const std::filesystem::path& local) {
    lastError_.clear();
    auto it = impl_->files.find(fileHandle);
    if (it == impl_->files.end())
        return fail("download: no such handle");
    platform::ReplacingFile part(local);
    std::FILE* out = std::fopen(part.scratchPath().c_str(), "wb");
    if (!out)
        return fail("download: cannot write " + part.scratch());
    std::unique_ptr<char[]> buf(new char[kChunk]);
    bool ok = true;
    for (;;) {
        const ssize_t n = sftp_read(it->second, buf.get(), kChunk);
        if (n == 0)
            break;
        if (n < 0) {
            ok = sftpFail("download");
            break;
        }
        if (std::fwrite(buf.get(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            ok = fail("download: cannot write " + part.scratch());
            break;
        }
    }
    if (std::fclose(out) != 0 && ok)
        ok = fail("download: cannot write " + part.scratch());
    if (ok && !part.commit())
        ok = fail("download: cannot rename to " + local.string());
    return ok;
}

bool SftpClient::closeHandle(const std::string& handle) {
    lastError_.clear();
    if (auto f = impl_->files.find(handle); f != impl_->files.end()) {
        const int rc = sftp_close(f->second);
        impl_->files.erase(f);
        return rc == SSH_OK || sftpFail("close");
    }
    if (auto d = impl_->dirs.find(handle); d != impl_->dirs.end()) {
        const int rc = sftp_closedir(d->second);
        impl_->dirs.erase(d);
        return rc == SSH_OK || sftpFail("close");
    }
    return fail("close: no such handle");
}

bool SftpClient::uploadFile(const std::string& remotePath, const std::filesystem::path& local) {
    lastError_.clear();
    if (!impl_->sftp)
        return fail("upload: the SFTP subsystem is not initialised");
    std::ifstream in(local, std::ios::binary);
    if (!in)
        return fail("upload: cannot read " + local.string());
    sftp_file f = sftp_open(impl_->sftp, remotePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                            S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (!f)
        return sftpFail("upload " + remotePath);
    std::unique_ptr<char[]> buf(new char[kChunk]);
    bool ok = true;
    while (ok && in) {
        in.read(buf.get(), kChunk);
        const std::streamsize n = in.gcount();
        if (n > 0 && sftp_write(f, buf.get(), static_cast<size_t>(n)) != n)
            ok = sftpFail("upload " + remotePath);
    }
    if (ok && in.bad())
        ok = fail("upload: cannot read " + local.string());
    if (sftp_close(f) != SSH_OK && ok)
        ok = sftpFail("upload " + remotePath);
    return ok;
}

} // namespace vorn::platform::net
