// Waiting for a file or a process in the end-to-end tests: polls with a deadline instead of
// sleeping a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vorn::test {

inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

} // namespace vorn::test
