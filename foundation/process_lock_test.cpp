// A lock named by a file: one holder at a time, across threads as across
// processes (render/scene/scene_save_test.cpp has processes take it), and
// a file its holder left behind does not keep it.
#include "foundation/process_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/os.h"
#include "testing/temp_folder.h"

namespace {

using ProcessLock = temp_folder_test;

TEST_F(ProcessLock, OneHolderAtATimeAndTheFileGoesWithTheLastOne) {
    const std::string path = at("folder.lock");
    std::atomic<int32_t> inside{0}, most{0};
    int32_t count = 0;  // kept by the lock alone
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int32_t round = 0; round < 50; ++round) {
                process_lock_c lock;
                ASSERT_TRUE(lock.take(path.c_str(), INT64_MAX / 2));
                most = std::max(most.load(), ++inside);
                ++count;
                --inside;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(count, 200);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ProcessLock, AHeldLockIsBusyAndALeftFileIsNot) {
    const std::string path = at("folder.lock");
    process_lock_c holder;
    ASSERT_TRUE(holder.take(path.c_str(), 0));
    // Told by the attempt that finds it held, with no time to wait too.
    process_lock_c other;
    int32_t told = 0;
    EXPECT_FALSE(other.take(path.c_str(), 0, [&] { ++told; }));
    EXPECT_TRUE(other.busy());
    EXPECT_EQ(told, 1);
    // One that waits has it once the holder lets go.
    told = 0;
    EXPECT_TRUE(other.take(path.c_str(), INT64_MAX / 2, [&] {
        ++told;
        holder.release();
    }));
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(other.busy());
    other.release();

    // As a holder that was killed leaves it: there, held by nobody.
    write("folder.lock", "");
    EXPECT_TRUE(other.take(path.c_str(), 0));
    // No folder to make the file in: not busy, and the system says why.
    process_lock_c refused;
    EXPECT_FALSE(refused.take(at("missing/x.lock").c_str(), 0));
    EXPECT_FALSE(refused.busy());
    EXPECT_FALSE(os_last_error().words.empty());
}

// Between a holder's letting go of its file and removing it, another may
// have removed that file and taken the name: the first holder's removal
// must leave the second's file, or a third would take the lock beside it.
// The first's file is moved away here to stand for that moment.
TEST_F(ProcessLock, LettingGoLeavesTheFileOfTheNextHolder) {
    const std::string path = at("folder.lock");
    process_lock_c first, second, third;
    ASSERT_TRUE(first.take(path.c_str(), 0));
    std::filesystem::rename(path, at("let-go.lock"));
    ASSERT_TRUE(second.take(path.c_str(), 0));
    first.release();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(third.take(path.c_str(), 0));
    EXPECT_TRUE(third.busy());
    second.release();
    EXPECT_TRUE(third.take(path.c_str(), 0));
}

#ifndef _WIN32
// Where the file system keeps no locks the file alone keeps the lock: one
// holder at a time, and a holder that lets go passes it on; what a killed
// holder left keeps it busy, as it cannot be told from a running one's.
TEST_F(ProcessLock, WhereTheFileSystemKeepsNoLocksALetGoLockPassesOnAndALeftFileStaysBusy) {
    struct mended_t {
        ~mended_t() { os_break_file_locks(0); }
    } mended;
    os_break_file_locks(ENOLCK);
    const std::string path = at("folder.lock");
    process_lock_c first, second;
    ASSERT_TRUE(first.take(path.c_str(), 0));
    EXPECT_FALSE(second.take(path.c_str(), 0));
    EXPECT_TRUE(second.busy());
    first.release();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(second.take(path.c_str(), 0));
    second.release();

    write("folder.lock", "");
    EXPECT_FALSE(first.take(path.c_str(), 0));
    EXPECT_TRUE(first.busy());
}
#endif

}  // namespace
