// The operating system's services that tests can reach without a window:
// a file's stamp tells the file apart by its identity, whatever path names
// it, and its versions apart by time and size.
#include "foundation/os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif
#include <utime.h>

#include "testing/file_times.h"
#include "testing/temp_folder.h"

namespace {

class OsFileStamp : public temp_folder_test {};

TEST_F(OsFileStamp, OneFileByAnyPathIsTheSameFileAndAnotherIsNot) {
    const std::string file = write("sky/one.bin", "0123456789");
    write("sky/two.bin", "0123456789");
    ASSERT_TRUE(set_file_write_time(file, 130000000000000000));
    ASSERT_TRUE(set_file_write_time(at("sky/two.bin"), 130000000000000000));
    os_file_stamp_t one, again, two;
    ASSERT_TRUE(os_file_stamp(file.c_str(), one));
    // Through another folder's parent, and relative to the working folder.
    ASSERT_TRUE(os_file_stamp(at("sky/../sky/one.bin").c_str(), again));
    std::filesystem::current_path(root);
    os_file_stamp_t relative;
    ASSERT_TRUE(os_file_stamp("sky/one.bin", relative));
    ASSERT_TRUE(os_file_stamp(at("sky/two.bin").c_str(), two));

    EXPECT_TRUE(one.identified());
    EXPECT_EQ(one.size, 10);
    EXPECT_EQ(one.modified, 130000000000000000);
    EXPECT_EQ(again, one);
    EXPECT_EQ(relative, one);
    // The same size and time: only the identity tells the other file apart.
    EXPECT_EQ(two.size, one.size);
    EXPECT_EQ(two.modified, one.modified);
    EXPECT_FALSE(two == one);

    // Written anew in place: the same file, another version.
    write("sky/one.bin", "01234567890");
    os_file_stamp_t rewritten;
    ASSERT_TRUE(os_file_stamp(file.c_str(), rewritten));
    EXPECT_EQ(rewritten.volume, one.volume);
    EXPECT_EQ(rewritten.index, one.index);
    EXPECT_EQ(rewritten.size, 11);

    os_file_stamp_t missing = one;
    EXPECT_FALSE(os_file_stamp(at("sky/none.bin").c_str(), missing));
    EXPECT_EQ(missing, os_file_stamp_t{});
}

class OsFileFacts : public temp_folder_test {};

TEST_F(OsFileFacts, OnlyAPlainFileHasASize) {
    const std::string file = write("maps/ten.bin", "0123456789");
    write("maps/empty.bin", "");
#ifdef _WIN32
    const char* device = "NUL";
#else
    const char* device = "/dev/null";
#endif
    const struct {
        std::string path;
        int64_t size;
    } cases[] = {{file, 10}, {at("maps/empty.bin"), 0}, {at("maps"), -1}, {at("maps/none.bin"), -1}, {device, -1}};
    for (const auto& c : cases) EXPECT_EQ(os_regular_file_size(c.path.c_str()), c.size) << c.path;
}

TEST_F(OsFileFacts, ALastWriteIsToldInTheLocalTimeOfItsDay) {
    const std::string file = write("dated.txt", "x");
    // A winter and a summer day: each in its own daylight saving.
    for (const int month : {1, 7}) {
        std::tm set{};
        set.tm_year = 2024 - 1900;
        set.tm_mon = month - 1;
        set.tm_mday = 5;
        set.tm_hour = 14;
        set.tm_min = 30;
        set.tm_sec = 20;
        set.tm_isdst = -1;
        const std::time_t when = std::mktime(&set);
        utimbuf times{when, when};
        ASSERT_EQ(utime(file.c_str(), &times), 0);
        std::tm told{};
        ASSERT_TRUE(os_file_local_time(file.c_str(), told));
        EXPECT_EQ(told.tm_year, 2024 - 1900);
        EXPECT_EQ(told.tm_mon, month - 1);
        EXPECT_EQ(told.tm_mday, 5);
        EXPECT_EQ(told.tm_hour, 14);
        EXPECT_EQ(told.tm_min, 30);
        EXPECT_EQ(told.tm_sec, 20);
    }
    std::tm none{};
    EXPECT_FALSE(os_file_local_time(at("none.txt").c_str(), none));
}

}  // namespace

// What is free now is part of what the machine has.
TEST(OsMemory, AvailableMemoryIsSomeOfTheUsable) {
    const uint64_t usable = os_usable_memory();
    const uint64_t available = os_available_memory();
    ASSERT_GT(usable, 0u);
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, usable);
}

// Names go between the code page of the system's paths and UTF-8 (zip
// entry names): a name with accents comes back as it was; bytes that are
// no text in their code, and a character the other code lacks, are refused
// and leave the result as it was.
TEST(OsText, NamesGoBetweenTheSystemsCodePageAndUtf8) {
    const std::string utf8 = "w\xC3\xA4nd_\xC3\xBC.png";
    std::string local, back;
    ASSERT_TRUE(os_utf8_to_ansi(utf8.c_str(), local));
    ASSERT_TRUE(os_ansi_to_utf8(local.c_str(), back));
    EXPECT_EQ(back, utf8);
#ifdef _WIN32
    if (GetACP() == 1252) {
        EXPECT_EQ(local, "w\xE4nd_\xFC.png");
        EXPECT_FALSE(os_utf8_to_ansi("\xE6\x97\xA5", local)) << "no place in the code page";
    }
#else
    EXPECT_EQ(local, utf8);
    EXPECT_FALSE(os_ansi_to_utf8("w\xE4nd", back)) << "natively paths are UTF-8";
#endif
    for (const char* broken : {"\xE4nd", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE6\x97"}) {
        std::string kept = "kept";
        EXPECT_FALSE(os_utf8_to_ansi(broken, kept)) << broken;
        EXPECT_EQ(kept, "kept");
    }
    EXPECT_TRUE(os_ansi_to_utf8("plain.png", back));
    EXPECT_EQ(back, "plain.png");
}

// Zeroed blocks of every size read zero, and a small one freed dirty comes
// back zero; a large one is the system's fresh pages.
TEST(OsMemory, ZeroedBlocksReadZeroAtEverySize) {
    for (const size_t bytes : {size_t{0}, size_t{100}, size_t{3} << 20, size_t{8} << 20}) {
        for (int round = 0; round < 2; ++round) {
            auto* block = static_cast<unsigned char*>(os_allocate_zeroed(bytes));
            ASSERT_NE(block, nullptr) << bytes;
            size_t nonzero = 0;
            for (size_t i = 0; i < bytes; ++i) nonzero += block[i] != 0;
            EXPECT_EQ(nonzero, 0u) << bytes << " bytes, round " << round;
            std::memset(block, 0xAB, bytes);
            os_free_zeroed(block, bytes);
        }
    }
}
