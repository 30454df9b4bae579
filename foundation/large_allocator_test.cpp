#include "foundation/large_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "foundation/os.h"

namespace {

constexpr size_t megabyte = size_t{1} << 20;

}  // namespace

TEST(LargeAllocator, BlocksOnEitherSideOfThePageThresholdHoldEveryByte) {
    for (size_t bytes : {size_t{1}, size_t{4096}, 4 * megabyte - 1, 4 * megabyte, 4 * megabyte + 1,
                         9 * megabyte + 12345}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(os_allocate_large(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(double), 0u);
#ifndef _WIN32
        // Large blocks start on a 2 MB page, or the system cannot back them with such pages.
        if (bytes >= 4 * megabyte) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 * megabyte), 0u);
        }
#endif
        std::memset(block, 0xa5, bytes);
        EXPECT_EQ(block[0], 0xa5);
        EXPECT_EQ(block[bytes - 1], 0xa5);
        os_free_large(block, bytes);
    }
}

TEST(LargeAllocator, VectorKeepsItsContentsAsItGrowsAndShrinksAcrossTheThreshold) {
    // 16-byte records up to 12 MB: the storage moves from the heap to
    // large blocks and back.
    struct record_t {
        int64_t key;
        double value;
    };
    large_vector_t<record_t> v;
    const int64_t n = int64_t(12 * megabyte / sizeof(record_t));
    for (int64_t k = 0; k < n; ++k) v.push_back({k, double(k) * 0.5});
    for (int64_t k = 0; k < n; k += 997) ASSERT_EQ(v[size_t(k)].key, k);
    EXPECT_EQ(v.back().value, double(n - 1) * 0.5);

    v.resize(1000);
    v.shrink_to_fit();
    for (int64_t k = 0; k < 1000; ++k) ASSERT_EQ(v[size_t(k)].value, double(k) * 0.5);
    large_vector_t<record_t> copy(v);
    EXPECT_EQ(copy.back().key, 999);
}
