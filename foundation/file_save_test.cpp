// A save replaces its target whole or leaves it as it was: on a failed
// write, a dropped save, a read-only or held target, a process killed in
// the middle; and never leaves its temporary behind.
#include "foundation/file_save.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

class FileSave : public temp_folder_test {
protected:
    // Every name in the folder: the target alone once a save is over.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(root)) found.push_back(entry.path().filename().string());
        return found;
    }
    static bool put(file_save_c& save, const std::string& bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), save.file()) == bytes.size();
    }
    const std::string old_bytes = std::string(5000, 'o');
    const std::string new_bytes = std::string(70000, 'n');
};

TEST_F(FileSave, CommitReplacesTheTargetWholeAndCreatesAMissingOne) {
    const std::string target = write("picture.png", old_bytes);
    file_save_c save(target.c_str());
    ASSERT_NE(save.file(), nullptr) << save.reason();
    put(save, new_bytes);
    // Until the commit the old file is all there is at the name.
    EXPECT_EQ(read("picture.png"), old_bytes);
    ASSERT_TRUE(save.commit()) << save.reason();
    EXPECT_EQ(read("picture.png"), new_bytes);

    file_save_c fresh(at("new.txt").c_str(), true);
    ASSERT_NE(fresh.file(), nullptr);
    std::fputs("one\ntwo\n", fresh.file());
    ASSERT_TRUE(fresh.commit());
    EXPECT_EQ(without_cr(read("new.txt")), "one\ntwo\n");
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(FileSave, AFailedWriteAnywhereLeavesTheOldFileAndNoTemporary) {
    // Before the first byte, inside the first buffer, in the middle, at the
    // last byte.
    for (int64_t good : {int64_t(0), int64_t(100), int64_t(30000), int64_t(69999)}) {
        SCOPED_TRACE(good);
        const std::string target = write("saved.dsi", old_bytes);
        file_save_fail_writes_after(good);
        file_save_c save(target.c_str());
        ASSERT_NE(save.file(), nullptr);
        // Written in pieces, results unchecked, as a careless writer would.
        for (size_t at = 0; at < new_bytes.size(); at += 1000) std::fwrite(new_bytes.data() + at, 1, 1000, save.file());
        EXPECT_FALSE(save.commit());
        EXPECT_NE(std::string(save.reason()).find("could not be written"), std::string::npos) << save.reason();
        EXPECT_EQ(read("saved.dsi"), old_bytes);
        EXPECT_EQ(names(), std::vector<std::string>{"saved.dsi"});
    }
}

TEST_F(FileSave, ASaveDroppedBeforeItsCommitLeavesTheOldFile) {
    const std::string target = write("scene.lvx", old_bytes);
    {
        file_save_c save(target.c_str(), true);
        put(save, new_bytes);
    }
    EXPECT_EQ(read("scene.lvx"), old_bytes);
    EXPECT_EQ(names(), std::vector<std::string>{"scene.lvx"});
}

TEST_F(FileSave, AReadOnlyTargetIsRefusedBeforeAnythingIsWritten) {
    const std::string target = write("kept.png", old_bytes);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                             std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    file_save_c save(target.c_str());
    EXPECT_EQ(save.file(), nullptr);
    EXPECT_FALSE(save.commit());
    EXPECT_STREQ(save.reason(), "the file is read-only");
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(read("kept.png"), old_bytes);
    EXPECT_EQ(names(), std::vector<std::string>{"kept.png"});
}

// Saves of one target on two threads at once: each writes a temporary of
// its own, and the target is always one save's bytes whole.
TEST_F(FileSave, SavesOfOneTargetOnTwoThreadsLeaveItWhole) {
    const std::string target = write("shared.dsi", old_bytes);
    const std::string a(40000, 'a'), b(40000, 'b');
    std::atomic<int32_t> committed{0};
    const auto run = [&](const std::string* bytes) {
        for (int32_t i = 0; i < 20; ++i) {
            file_save_c save(target.c_str());
            if (save.file() && put(save, *bytes) && save.commit()) committed.fetch_add(1);
            // A reader never finds a part of a file (on Windows it may find
            // none while the name changes hands).
            std::ifstream in(target, std::ios::binary);
            if (!in.is_open()) continue;
            const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(now == a || now == b || now == old_bytes) << now.size();
        }
    };
    std::thread first(run, &a), second(run, &b);
    first.join();
    second.join();
    EXPECT_GT(committed.load(), 0);
    const std::string now = read("shared.dsi");
    EXPECT_TRUE(now == a || now == b);
    EXPECT_EQ(names(), std::vector<std::string>{"shared.dsi"});
}

TEST_F(FileSave, AMissingFolderSaysWhy) {
    file_save_c save(at("nowhere/file.png").c_str());
    EXPECT_EQ(save.file(), nullptr);
    EXPECT_FALSE(save.commit());
    EXPECT_NE(std::string(save.reason()).find("could not be created"), std::string::npos) << save.reason();
}

#ifdef _WIN32
// Another program holding the target open, however it shares it: the save
// fails saying so, and the old file stays.
TEST_F(FileSave, ATargetHeldOpenKeepsItsOldBytes) {
    const std::string target = write("open.tga", old_bytes);
    for (const DWORD share : {DWORD(FILE_SHARE_READ), DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)}) {
        HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        {
            file_save_c save(target.c_str());
            put(save, new_bytes);
            EXPECT_FALSE(save.commit());
            EXPECT_NE(std::string(save.reason()).find("open in another program"), std::string::npos) << save.reason();
        }
        CloseHandle(held);
        EXPECT_TRUE(read("open.tga") == old_bytes);
        EXPECT_EQ(names(), std::vector<std::string>{"open.tga"});
    }
    // Let go, it is replaced.
    file_save_c save(target.c_str());
    put(save, new_bytes);
    EXPECT_TRUE(save.commit()) << save.reason();
    EXPECT_TRUE(read("open.tga") == new_bytes);
}
#else
// A process killed while it writes leaves the old file whole.
TEST_F(FileSave, AProcessKilledInTheMiddleOfASaveLeavesTheOldFile) {
    const std::string target = write("autosave.dsi", old_bytes);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        file_save_c save(target.c_str());
        put(save, new_bytes.substr(0, 30000));
        std::fflush(save.file());
        (void)!::write(ready[1], "w", 1);
        for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(read("autosave.dsi"), old_bytes);
}
#endif

}  // namespace
