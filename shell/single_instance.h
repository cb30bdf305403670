// The single-instance test: one running server per program folder. The first server holds a
// name in the abstract socket namespace made from its program folder; a second start in the
// same folder cannot take it. Nothing is written to disk, and the name goes when the process
// ends, however it ends.
#pragma once

#include <filesystem>
#include <string>

namespace vorn::shell {

class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // Takes the name of the program folder; false when another server holds it.
    bool acquire(const std::filesystem::path& programFolder);
    bool held() const { return fd_ >= 0; }
    void release();

    // The abstract socket name for a program folder (without the leading NUL).
    static std::string nameFor(const std::filesystem::path& programFolder);

private:
    int fd_ = -1;
};

} // namespace vorn::shell
