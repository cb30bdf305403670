// Checked narrowing and assertions for the parsers of outside bytes (PDF files, images,
// compressed streams, metadata files). Header-only and dependency-free, so the engines use it
// as the application does.
//
// checkedNarrow converts an integer to a narrower or differently signed type only when the
// value fits; a value from a file that does not fit takes the parser's own failure path.
// VORN_ASSERT states an invariant of the parser's own state (not of the input): the sanitizer
// and fuzz builds (VORN_CHECKED) check it and end the program with its place when it fails;
// other builds compile the condition without evaluating it.
#pragma once

#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace vorn::platform {

// `value` as To when it fits, sign included; otherwise `fail()` runs, which throws the caller's
// error (std::range_error when it returns).
template <std::integral To, std::integral From, class Fail>
constexpr To checkedNarrow(From value, Fail&& fail) {
    if (!std::in_range<To>(value)) {
        std::forward<Fail>(fail)();
        throw std::range_error("value out of range");
    }
    return static_cast<To>(value);
}

// `value` as To when it fits, else std::range_error.
template <std::integral To, std::integral From> constexpr To checkedNarrow(From value) {
    return checkedNarrow<To>(value, [] {});
}

[[noreturn]] inline void assertionFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace vorn::platform

#if defined(VORN_CHECKED)
#define VORN_ASSERT(condition)                                                                     \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::vorn::platform::assertionFailed(#condition, __FILE__, __LINE__))
#else
#define VORN_ASSERT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
