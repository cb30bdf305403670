#include "pdf/read_failures.h"

#include <iterator>

namespace vorn::pdf {

namespace {

// The table lists the kinds in their order: a kind's entry is found by its value.
constexpr bool TableInOrder() {
    for (std::size_t i = 0; i < std::size(kReadFailures); ++i)
        if (static_cast<std::size_t>(kReadFailures[i].failure) != i)
            return false;
    return true;
}
static_assert(TableInOrder(), "kReadFailures must list every kind once, in enumeration order");
static_assert(std::size(kReadFailures) == static_cast<std::size_t>(ReadFailure::NoPages) + 1,
              "kReadFailures must list every kind");

} // namespace

const ReadFailureKind& FailureKind(ReadFailure failure) {
    return kReadFailures[static_cast<std::size_t>(failure)];
}

RuntimeError ReadError(ReadFailure failure) {
    const ReadFailureKind& k = FailureKind(failure);
    return RuntimeError(k.number, k.description);
}

void Fail(ReadFailure failure) { throw ReadError(failure); }

} // namespace vorn::pdf
