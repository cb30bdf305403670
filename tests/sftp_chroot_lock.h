// The chroot of the loopback sshd is shared by every test that talks to it; a test that puts
// files there holds this lock (a file lock, so it works across test programs) while it runs.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vorn::testfix {

// Holds the chroot of the loopback sshd for one test, across test programs.
class ChrootLock {
public:
    ChrootLock() {
        fd_ = ::open("/tmp/vorn_sftp_chroot.lock", O_RDWR | O_CREAT, 0666);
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
