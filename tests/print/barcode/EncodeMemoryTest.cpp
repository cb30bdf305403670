// Memory running out inside Encode reaches the caller as std::bad_alloc: it is never answered
// as an encoding error, which would blame the text. The test program's operator new fails the
// n-th allocation once a test arms it; every other test of the program allocates as usual.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "print/barcode/datamatrix.h"

namespace {
// Allocations left before the one that fails; negative: none fails.
thread_local long gAllocationsLeft = -1;
thread_local bool gFailed = false;
} // namespace

void* operator new(std::size_t size) {
    if (gAllocationsLeft == 0) {
        gAllocationsLeft = -1;
        gFailed = true;
        throw std::bad_alloc();
    }
    if (gAllocationsLeft > 0)
        --gAllocationsLeft;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vorn::print::barcode {
namespace {

TEST(EncodeMemory, AFailedAllocationIsNeverAnEncodingError) {
    // Tilde processing, UTF-8 and a rectangular symbol: every allocating stage of Encode.
    const std::string text = "~d065Tracking 4711 \xE8 ABCDEFGHIJ 0123456789";
    vbDataMatrix reference;
    reference.ApplyTilde(true);
    reference.UTF8(true);
    reference.Rectangle(true);
    ASSERT_EQ(reference.Encode(text), dm::kDone);

    int failures = 0;
    for (long n = 0;; ++n) {
        vbDataMatrix dm;
        dm.ApplyTilde(true);
        dm.UTF8(true);
        dm.Rectangle(true);
        gFailed = false;
        gAllocationsLeft = n;
        std::int16_t result = -1;
        bool threw = false;
        try {
            result = dm.Encode(text);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        gAllocationsLeft = -1;
        if (!gFailed) {
            // Every allocation of the encoding went through: the symbol is the one without a
            // failure, and the same object encodes it again.
            EXPECT_EQ(result, dm::kDone);
            EXPECT_EQ(dm.Rows(), reference.Rows());
            EXPECT_EQ(dm.Cols(), reference.Cols());
            break;
        }
        ++failures;
        EXPECT_TRUE(threw) << "allocation " << n << " failed, Encode answered " << result;
        ASSERT_LT(n, 100000) << "Encode never ran without failing";
        // The object is usable again after the failure.
        EXPECT_EQ(dm.Encode(text), dm::kDone) << "after allocation " << n << " failed";
    }
    EXPECT_GT(failures, 0) << "Encode allocated nothing: the test shows nothing";
}

} // namespace
} // namespace vorn::print::barcode
