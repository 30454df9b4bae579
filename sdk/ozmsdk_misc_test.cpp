/*
 * Covers the misc, vector and mutex wrappers: separator conversion, threads that hold a client's
 * exception inside, sleeps in milliseconds, vector storage, and a mutex that its holder may lock
 * again.
 */
#include "ozmsdk_misc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

// A run of separators collapses to one, except a leading pair, which is kept for network paths.
// "///x" keeps two separators and drops the third.
TEST(SdkMisc, SeparatorsCollapseExceptALeadingPair) {
    struct {
        const char* in;
        const char* msdos;
        const char* unix;
    } cases[] = {
        {"a//b\\\\c", "a\\b\\c", "a/b/c"},
        {"\\\\host\\share", "\\\\host\\share", "//host/share"},
        {"///x", "\\\\x", "//x"},
        {"c:/dir/", "c:\\dir\\", "c:/dir/"},
    };
    for (const auto& c : cases) {
        char a[32], b[32];
        std::strcpy(a, c.in);
        std::strcpy(b, c.in);
        ozmsdk_misc_c::path_to_msdos(a);
        ozmsdk_misc_c::path_to_unix(b);
        EXPECT_STREQ(a, c.msdos) << c.in;
        EXPECT_STREQ(b, c.unix) << c.in;
    }
}

TEST(SdkMisc, AThreadRunsItsBodyAndAThrowStaysInside) {
    // These are static so that the lambda, which has no captures and must convert to a plain
    // function pointer, can reach them.
    static std::atomic<int> ran{0};
    static int seven = 7;
    void* thread = ozmsdk_misc_c::create_thread(
        [](void* argument) -> uintptr_t {
            ran = *static_cast<int*>(argument);
            throw std::runtime_error("client");
        },
        &seven);
    ASSERT_NE(thread, nullptr);
    ozmsdk_misc_c::join_thread(thread);
    ozmsdk_misc_c::close_thread(thread);
    EXPECT_EQ(ran, 7);
    // Joining a null thread must just return.
    ozmsdk_misc_c::join_thread(nullptr);
}

TEST(SdkMisc, UsleepCountsMilliseconds) {
    const auto before = std::chrono::steady_clock::now();
    ozmsdk_misc_c::usleep(100);
    // A system tick (16 ms on Windows) may cut a sleep short; microseconds
    // would end it at once.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(80));
}

TEST(SdkVector, ResizeGrowsTheStorageAndZapTrimsIt) {
    // Built with 8-byte elements, enough for the doubles stored below, and room for 4. zap trims
    // the storage to the 3 elements left, and set past cnt fails.
    ozmsdk_vector_c v(8, 4);
    EXPECT_EQ(v.capacity(), 4);
    ASSERT_TRUE(v.resize(10));
    EXPECT_EQ(v.cnt(), 10);
    EXPECT_GE(v.capacity(), 10);
    ASSERT_TRUE(v.resize(3));
    v.zap();
    EXPECT_EQ(v.capacity(), 3);
    EXPECT_FALSE(v.resize(-1));
    const double x = 1.5;
    EXPECT_FALSE(v.set(3, &x));
    EXPECT_TRUE(v.set(2, &x));
    EXPECT_EQ(*static_cast<double*>(v.buf(2)), 1.5);
    v.destroy();
    EXPECT_EQ(v.add(&x), -1);  // no element size until create
    EXPECT_EQ(v.cnt(), 0);
}

TEST(SdkMutex, TheHolderMayWaitAgain) {
    // The same thread takes the lock twice and must release it the same number of times.
    ozmsdk_mutex_c lock;
    lock.wait();
    lock.wait();
    lock.release();
    lock.release();
}

}  // namespace
