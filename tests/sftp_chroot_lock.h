// The chroot of the loopback sshd is shared by every test that talks to it; a test that puts
// files there holds this lock (a file lock, so it works across test programs) while it runs.
#pragma once

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vorn::testfix {

// Holds the chroot of the loopback sshd for one test, across the test programs of one suite.
class ChrootLock {
public:
    ChrootLock() {
        // One lock per run of the test servers, in that run's own folder: a second suite with
        // its own servers neither waits for this one nor shares a file with it.
        std::string name = "/tmp/vorn_sftp_chroot.lock";
        if (const char* lock = std::getenv("TEST_SFTP_LOCK"); lock && *lock) {
            name = lock;
        } else if (const char* root = std::getenv("TEST_SFTP_ROOT")) {
            std::string r = root;
            name += "." + r.substr(r.find_last_of('/') + 1);
        }
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT, 0666);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~ChrootLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ChrootLock(const ChrootLock&) = delete;
    ChrootLock& operator=(const ChrootLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace vorn::testfix
