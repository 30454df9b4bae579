// A save replaces its target whole or leaves it as it was: on a failed
// write, a dropped save, a read-only or held target, a process killed in
// the middle; and never leaves its temporary behind.
#include "foundation/file_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "foundation/progress.h"
#include "testing/failing_save.h"
#include "testing/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#include <io.h>

#include <cstdlib>

#include "testing/child_process.h"
#include "testing/poll_until.h"
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

class FileSave : public temp_folder_test {
protected:
    // Every name in the folder: the target alone once a save is over.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(root)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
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
    const std::string words = failing_write_words();
    ASSERT_FALSE(words.empty());
    // Before the first byte, inside the first buffer, in the middle, at the
    // last byte (found at the commit's flush); then room for all of it.
    for (int64_t good : {int64_t(0), int64_t(100), int64_t(30000), int64_t(69999), int64_t(70000)}) {
        SCOPED_TRACE(good);
        const std::string target = write("saved.dsi", old_bytes);
        file_save_fail_writes_after(good);
        file_save_c save(target.c_str());
        ASSERT_NE(save.file(), nullptr);
        // Written in pieces, results unchecked, as a careless writer would.
        for (size_t at = 0; at < new_bytes.size(); at += 1000) std::fwrite(new_bytes.data() + at, 1, 1000, save.file());
        if (good == int64_t(new_bytes.size())) {
            EXPECT_TRUE(save.commit()) << save.reason();
            EXPECT_EQ(read("saved.dsi"), new_bytes);
        } else {
            EXPECT_FALSE(save.commit());
            EXPECT_EQ(std::string(save.reason()), "the file could not be written (" + words + ")");
            EXPECT_EQ(read("saved.dsi"), old_bytes);
        }
        EXPECT_EQ(names(), std::vector<std::string>{"saved.dsi"});
    }
}

// Each step of the commit can fail, and each failure is the save's: the
// old file stays, nothing is left beside it, and the reason is the
// system's. A write that fails through write(), the commit's flush, the
// sync and the move.
TEST_F(FileSave, EveryFailingStepOfASaveIsNoticed) {
    const std::string words = failing_write_words();
    {
        const std::string target = write("steps.png", old_bytes);
        file_save_fail_writes_after(1000);
        file_save_c save(target.c_str());
        EXPECT_FALSE(save.write(new_bytes.data(), new_bytes.size()));
        EXPECT_STREQ(save.reason(), ("the file could not be written (" + words + ")").c_str());
        EXPECT_FALSE(save.commit());
        EXPECT_STREQ(save.reason(), ("the file could not be written (" + words + ")").c_str());
    }
    {
        // Everything is still in the C library's buffer when the commit
        // begins: its flush is the first to fail.
        const std::string target = write("steps.png", old_bytes);
        file_save_fail_writes_after(10);
        file_save_c save(target.c_str());
        EXPECT_TRUE(save.write(new_bytes.data(), 100));
        EXPECT_FALSE(save.commit());
        EXPECT_STREQ(save.reason(), ("the file could not be written (" + words + ")").c_str());
    }
    {
        const std::string target = write("steps.png", old_bytes);
        file_save_c save(target.c_str());
        EXPECT_TRUE(save.write(new_bytes.data(), new_bytes.size()));
        os_break_next_sync();
        EXPECT_FALSE(save.commit());
        EXPECT_NE(save.error().code, 0);
        EXPECT_STREQ(save.reason(), ("the file could not be written (" + save.error().words + ")").c_str());
#ifndef _WIN32
        // The sync was handed no file.
        EXPECT_EQ(save.error().code, EBADF);
        EXPECT_EQ(save.error().words, std::strerror(EBADF));
#endif
    }
    EXPECT_EQ(read("steps.png"), old_bytes);
    EXPECT_EQ(names(), std::vector<std::string>{"steps.png"});
    {
        // A folder takes the target's place while the save runs: nothing
        // can replace it.
        const std::string target = write("moved.png", old_bytes);
        file_save_c save(target.c_str());
        EXPECT_TRUE(save.write(new_bytes.data(), new_bytes.size()));
        std::filesystem::remove(target);
        write("moved.png/inside.txt", "in");
        EXPECT_FALSE(save.commit());
        EXPECT_NE(save.error().code, 0);
        EXPECT_STREQ(save.reason(), ("the file could not be replaced (" + save.error().words + ")").c_str());
#ifndef _WIN32
        EXPECT_EQ(save.error().code, EISDIR);
        EXPECT_EQ(save.error().words, std::strerror(EISDIR));
#endif
        EXPECT_EQ(read("moved.png/inside.txt"), "in");
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"moved.png", "steps.png"}));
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

// A failure the stream does not carry (a seek refused) fails
// the commit too: the old file stays, and the reason is the first failure's.
TEST_F(FileSave, AFailedSeekFailsTheCommitAndLeavesTheOldFile) {
    const std::string target = write("scene.lvx", old_bytes);
    file_save_c save(target.c_str());
    ASSERT_NE(save.file(), nullptr) << save.reason();
    ASSERT_TRUE(save.write(new_bytes.data(), new_bytes.size()));
    EXPECT_FALSE(save.seek(-1, SEEK_SET));
    const std::string why = save.reason();
    EXPECT_NE(why, "");
    EXPECT_FALSE(save.commit());
    EXPECT_EQ(save.reason(), why);
    EXPECT_EQ(read("scene.lvx"), old_bytes);
    EXPECT_EQ(names(), std::vector<std::string>{"scene.lvx"});
}

// A cancel of the writer's progress, asked before the commit, drops the
// save at its commit as a failure does; one never asked lets it go on.
TEST_F(FileSave, ACancelledCommitLeavesTheOldFile) {
    const std::string target = write("image.tif", old_bytes);
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "not cancelled");
        progress_c progress;
        if (cancelled) progress.cancel();
        file_save_c save(target.c_str());
        ASSERT_TRUE(put(save, new_bytes));
        EXPECT_EQ(save.commit(&progress), !cancelled);
        EXPECT_STREQ(save.reason(), cancelled ? progress_cancelled_why : "");
        EXPECT_EQ(read("image.tif"), cancelled ? old_bytes : new_bytes);
        EXPECT_EQ(names(), std::vector<std::string>{"image.tif"});
    }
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
#ifdef _WIN32
    EXPECT_EQ(save.error().code, ERROR_PATH_NOT_FOUND);
#else
    EXPECT_EQ(save.error().code, ENOENT);
#endif
    EXPECT_STREQ(save.reason(), ("the file could not be created (" + save.error().words + ")").c_str());
}

// A name as long as the system takes saves as often as any other: the new
// file's name beside it is short whatever the target's.
TEST_F(FileSave, TheLongestNamesSaveAgainAndAgain) {
    const std::string name = std::string(250, 'n') + ".png";
    const std::string target = write(name, old_bytes);
    for (int32_t i = 0; i < 20; ++i) {
        file_save_c save(target.c_str());
        ASSERT_TRUE(put(save, new_bytes.substr(size_t(i))) && save.commit()) << i << ": " << save.reason();
    }
    EXPECT_EQ(read(name), new_bytes.substr(19));
    EXPECT_EQ(names(), std::vector<std::string>{name});
}

// A device takes the bytes as they come: there is nothing to sync, and
// nothing beside it may take its name.
TEST_F(FileSave, ADeviceIsWrittenInPlace) {
#ifdef _WIN32
    const char* device = "NUL";
#else
    const char* device = "/dev/null";
#endif
    for (const bool text : {false, true}) {
        file_save_c save(device, text);
        ASSERT_NE(save.file(), nullptr) << save.reason();
        EXPECT_TRUE(put(save, new_bytes));
        EXPECT_TRUE(save.commit()) << save.reason();
    }
    std::filesystem::current_path(root);
    file_save_c save(device);
    EXPECT_TRUE(put(save, new_bytes) && save.commit()) << save.reason();
    EXPECT_TRUE(names().empty());
}

// A program started while a save runs does not inherit its new file.
TEST_F(FileSave, TheNewFileIsNotInherited) {
    file_save_c save(at("private.txt").c_str());
    ASSERT_NE(save.file(), nullptr);
#ifdef _WIN32
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(save.file()))), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
#else
    EXPECT_NE(fcntl(fileno(save.file()), F_GETFD) & FD_CLOEXEC, 0);
#endif
}

// Saves that died before their commit leave their new files; the next save
// of the same target takes them away, but not those of saves still running
// (held open here; in another process they are held the same way), nor
// any other target's.
TEST_F(FileSave, TheNextSaveRemovesWhatKilledSavesLeft) {
    const std::string target = write("render.dsi", old_bytes);
    const std::string other = write("other.dsi", old_bytes);
    const auto leftovers = [this] {
        std::vector<std::string> found = names();
        std::erase_if(found, [](const std::string& name) { return !name.ends_with(".tmp"); });
        return found;
    };
    auto running = std::make_unique<file_save_c>(target.c_str());
    put(*running, new_bytes);
    file_save_c others(other.c_str());
    const std::vector<std::string> live = leftovers();
    ASSERT_EQ(live.size(), 2u);
    // What dead saves leave looks the same, but nobody holds it.
    for (const std::string& name : live) {
        std::string dead = name;
        dead[dead.size() - 5] = dead[dead.size() - 5] == '0' ? '1' : '0';
        write(dead, "dead");
    }
    ASSERT_EQ(leftovers().size(), 4u);
    {
        file_save_c next(target.c_str());
        ASSERT_TRUE(put(next, new_bytes) && next.commit()) << next.reason();
    }
    // The other target's dead file stays for its own next save.
    EXPECT_EQ(leftovers().size(), 3u);
    EXPECT_TRUE(running->commit()) << running->reason();
    running.reset();
    others.abandon();
    {
        file_save_c next(other.c_str());
        ASSERT_TRUE(put(next, old_bytes) && next.commit()) << next.reason();
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"other.dsi", "render.dsi"}));
}

// Only what carries a save's own mark exactly is taken for a killed save's
// leftover: a dead file named as the target's saves name theirs goes, and
// nothing of a name nearly like it (other digits, another case, another
// length) nor anything but a file at such a name (a folder, a pipe, a
// link, whose file stays too).
TEST_F(FileSave, OnlyFilesNamedExactlyAsItsOwnAreTakenForLeftovers) {
    const std::string target = write("Target.PNG", old_bytes);
    std::string own;  // "~<mark>-<number>.tmp"
    {
        const file_save_c running(target.c_str());
        for (const std::string& name : names())
            if (name.ends_with(".tmp")) own = name;
    }
    ASSERT_EQ(own.size(), 22u);
    const std::string prefix = own.substr(0, 10);
    const auto upper = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::toupper(c)); });
        return text;
    };
    const std::string dead = prefix + "0123abcd.tmp";
    write(dead, "dead");
    // Each of another name even where names differing in case are one.
    std::vector<std::string> kept = {prefix + "0123abcz.tmp", prefix + "0456ABCD.tmp", prefix + "0123abc.tmp",
                                     prefix + "0123abcde.tmp", prefix + "0789abcd.TMP",
                                     "~" + upper(prefix.substr(1)) + "0123abce.tmp"};
    if (kept.back() == prefix + "0123abce.tmp") kept.pop_back();  // a mark without letters
    for (const std::string& name : kept) write(name, "the user's");
    std::filesystem::create_directories(at(prefix + "00000001.tmp"));
    kept.push_back(prefix + "00000001.tmp");
#ifndef _WIN32
    ASSERT_EQ(mkfifo(at(prefix + "00000002.tmp").c_str(), 0600), 0);
    write("linked.txt", "the user's");
    std::filesystem::create_symlink("linked.txt", at(prefix + "00000003.tmp"));
    kept.insert(kept.end(), {prefix + "00000002.tmp", prefix + "00000003.tmp", "linked.txt"});
#endif
    {
        file_save_c next(target.c_str());
        ASSERT_TRUE(put(next, new_bytes) && next.commit()) << next.reason();
    }
    EXPECT_EQ(read("Target.PNG"), new_bytes);
    kept.push_back("Target.PNG");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names(), kept);
    for (const std::string& name : kept) {
        if (std::filesystem::is_regular_file(root / name) && name != "Target.PNG") {
            EXPECT_EQ(read(name), "the user's") << name;
        }
    }
}

#ifdef _WIN32
// A target marked hidden stays hidden.
TEST_F(FileSave, ASaveKeepsTheTargetsAttributes) {
    const std::string target = write("hidden.ini", old_bytes);
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    file_save_c save(target.c_str());
    ASSERT_TRUE(put(save, new_bytes) && save.commit()) << save.reason();
    EXPECT_EQ(read("hidden.ini"), new_bytes);
    EXPECT_NE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// A path near the old limit of 260 characters saves, even where the new
// file's path beside it would pass that limit.
TEST_F(FileSave, APathNearTheOldLimitSaves) {
    const size_t length = std::filesystem::absolute(root).string().size();
    ASSERT_LT(length, 200u);
    const std::string folder(240 - length, 'f');
    const std::string target = write(folder + "\\a.tga", old_bytes);
    ASSERT_EQ(target.size(), 247u);
    file_save_c save(target.c_str());
    ASSERT_TRUE(put(save, new_bytes) && save.commit()) << save.reason();
    EXPECT_EQ(read(folder + "\\a.tga"), new_bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / folder), std::filesystem::directory_iterator()), 1);
}

// Run only as the child of the test below (LVX_SAVE_CHILD names the target
// and how many bytes): opens a save, writes that many bytes, says so by a
// file beside the target, and waits to be ended.
TEST(FileSaveChild, SavesAndWaits) {
    const char* task = std::getenv("LVX_SAVE_CHILD");
    if (!task) GTEST_SKIP() << "the child of FileSave.AProcessEndedInASave...";
    const std::string text = task;
    const size_t bar = text.find('|');
    const std::string target = text.substr(0, bar);
    const std::string bytes(std::stoul(text.substr(bar + 1)), 'n');
    file_save_c save(target.c_str());
    std::fwrite(bytes.data(), 1, bytes.size(), save.file());
    std::fflush(save.file());
    std::ofstream(target + ".ready") << "ready";
    for (;;) Sleep(1000);
}

// A process ended anywhere before its commit leaves the old file whole,
// and what it left the next save takes away.
TEST_F(FileSave, AProcessEndedInASaveLeavesTheOldFileAndTheNextSaveCleansUp) {
    const std::string target = write("autosave.dsi", old_bytes);
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    for (const size_t written : {size_t(0), size_t(30000), size_t(70000)}) {
        SCOPED_TRACE(written);
        {
            const test_child_process_c child("\"" + std::string(program) + "\" --gtest_filter=FileSaveChild.SavesAndWaits",
                                             {"LVX_SAVE_CHILD=" + target + "|" + std::to_string(written)});
            ASSERT_TRUE(child.started());
            ASSERT_TRUE(poll_until([&] { return std::filesystem::exists(target + ".ready"); }));
            TerminateProcess(child.handle(), 1);
            ASSERT_TRUE(child.wait().has_value());
        }
        std::filesystem::remove(target + ".ready");
        EXPECT_EQ(read("autosave.dsi"), old_bytes);
        EXPECT_EQ(names().size(), 2u) << "the target and what the save left";
        file_save_c next(target.c_str());
        ASSERT_TRUE(put(next, old_bytes) && next.commit()) << next.reason();
        EXPECT_EQ(names(), std::vector<std::string>{"autosave.dsi"});
    }
}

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

// Another program holding the target a moment (as another save's look at
// its target does): the save waits for it and replaces the file.
TEST_F(FileSave, ATargetHeldAMomentIsReplacedOnceLetGo) {
    const std::string target = write("moment.tga", old_bytes);
    HANDLE held = CreateFileA(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int refused = 0;
    os_on_replace_refused([&] {
        if (++refused == 1) CloseHandle(held);
    });
    file_save_c save(target.c_str());
    put(save, new_bytes);
    EXPECT_TRUE(save.commit()) << save.reason();
    os_on_replace_refused(nullptr);
    if (refused == 0) CloseHandle(held);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(read("moment.tga") == new_bytes);
    EXPECT_EQ(names(), std::vector<std::string>{"moment.tga"});
}
#else
// A private file stays private, and a file for everyone stays so.
TEST_F(FileSave, ASaveKeepsTheTargetsPermissionBits) {
    for (const mode_t mode : {mode_t(0600), mode_t(0755), mode_t(0640)}) {
        const std::string target = write("kept.txt", old_bytes);
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        file_save_c save(target.c_str(), true);
        ASSERT_TRUE(put(save, new_bytes) && save.commit()) << save.reason();
        struct stat status;
        ASSERT_EQ(stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
}

// Saved by someone who is not its owner, a file keeps its mode and its
// group where the saver belongs to that group, so that the owner in it can
// still write it; the owner only root may give. Each saver runs in a child
// with its own ids.
TEST_F(FileSave, ASaveKeepsTheGroupWhereTheSaverMay) {
    if (geteuid() != 0) GTEST_SKIP() << "files of other owners are made by root";
    std::filesystem::create_directories(at("shared"));
    ASSERT_EQ(chmod(at("shared").c_str(), 0777), 0);
    constexpr uid_t owner = 4201, saver = 4202;
    constexpr gid_t team = 4301, savers_own = 4302, others = 4303;
    struct row_t {
        gid_t group;  // the file's
        bool root;    // the saver
        uid_t saved_owner;
        gid_t saved_group;
    };
    for (const row_t& row : {row_t{team, false, saver, team}, row_t{others, false, saver, savers_own},
                             row_t{team, true, owner, team}}) {
        SCOPED_TRACE(std::to_string(row.group) + (row.root ? " by root" : ""));
        const std::string target = write("shared/team.png", old_bytes);
        ASSERT_EQ(chown(target.c_str(), owner, row.group), 0);
        ASSERT_EQ(chmod(target.c_str(), 0660), 0);
        const std::string told = told_in_child({}, [&] {
            if (!row.root && (setgroups(1, &team) != 0 || setgid(savers_own) != 0 || setuid(saver) != 0))
                return std::string("no saver");
            file_save_c save(target.c_str());
            return std::string(put(save, new_bytes) && save.commit() ? "saved" : save.reason());
        });
        ASSERT_EQ(told, "saved");
        EXPECT_EQ(read("shared/team.png"), new_bytes);
        struct stat status;
        ASSERT_EQ(stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, row.saved_owner);
        EXPECT_EQ(status.st_gid, row.saved_group);
        EXPECT_EQ(status.st_mode & 07777, 0660u);
    }
}

// Where the file system keeps no locks (NFS without its lock service) a
// save goes unheld: it saves and leaves nothing of its own beside the
// target; a running save's file stays, and so does what a killed save
// left, which cannot be told from it (the next save with locks takes it).
// Any other failure of the lock fails the save with the system's reason,
// leaving nothing.
TEST_F(FileSave, ASaveWhereTheFileSystemKeepsNoLocksSavesUnheld) {
    struct mended_t {
        ~mended_t() { os_break_file_locks(0); }
    } mended;
    const std::string target = write("shared.dsi", old_bytes);
    for (const int code : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
        SCOPED_TRACE(std::strerror(code));
        os_break_file_locks(code);
        auto running = std::make_unique<file_save_c>(target.c_str());
        ASSERT_NE(running->file(), nullptr) << running->reason();
        put(*running, old_bytes);
        ASSERT_EQ(names().size(), 2u);
        std::string dead = names()[1];
        dead[dead.size() - 5] = dead[dead.size() - 5] == '0' ? '1' : '0';
        write(dead, "dead");
        {
            file_save_c save(target.c_str());
            ASSERT_TRUE(put(save, new_bytes) && save.commit()) << save.reason();
        }
        EXPECT_EQ(read("shared.dsi"), new_bytes);
        EXPECT_EQ(names().size(), 3u);
        EXPECT_TRUE(running->commit()) << running->reason();
        running.reset();
        EXPECT_EQ(read("shared.dsi"), old_bytes);
        {
            file_save_c dropped(target.c_str());
            put(dropped, new_bytes);
        }
        os_break_file_locks(0);
        {
            file_save_c save(target.c_str());
            ASSERT_TRUE(put(save, old_bytes) && save.commit()) << save.reason();
        }
        EXPECT_EQ(names(), std::vector<std::string>{"shared.dsi"});
    }
    os_break_file_locks(EIO);
    file_save_c failed(target.c_str());
    EXPECT_EQ(failed.file(), nullptr);
    EXPECT_EQ(failed.error().code, EIO);
    EXPECT_EQ(std::string(failed.reason()), "the file could not be created (" + std::string(std::strerror(EIO)) + ")");
    EXPECT_EQ(names(), std::vector<std::string>{"shared.dsi"});
}

// A target kept as a symbolic link to a file elsewhere (directly, by a
// relative link, through a link to a link): the save replaces that file,
// keeping its mode, and the links stay; a link to a file not made yet
// makes it. Links leading round in a circle are refused.
TEST_F(FileSave, ASaveThroughALinkWritesTheFileItLeadsTo) {
    const std::string real = write("elsewhere/render.png", old_bytes);
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    std::filesystem::create_directories(at("work"));
    std::filesystem::create_symlink(real, at("work/absolute.png"));
    std::filesystem::create_symlink("../elsewhere/render.png", at("work/relative.png"));
    std::filesystem::create_symlink("relative.png", at("work/chained.png"));
    std::filesystem::create_symlink("../elsewhere/later.png", at("work/missing.png"));
    int32_t round = 0;
    for (const char* link : {"work/absolute.png", "work/relative.png", "work/chained.png", "work/missing.png"}) {
        SCOPED_TRACE(link);
        const std::string bytes = new_bytes.substr(size_t(++round));
        const std::string before = std::filesystem::read_symlink(at(link)).string();
        file_save_c save(at(link).c_str());
        ASSERT_TRUE(put(save, bytes) && save.commit()) << save.reason();
        EXPECT_STREQ(save.path(), at(link).c_str());
        ASSERT_TRUE(std::filesystem::is_symlink(at(link)));
        EXPECT_EQ(std::filesystem::read_symlink(at(link)).string(), before);
        EXPECT_EQ(read(link), bytes);
        struct stat status;
        ASSERT_EQ(stat(real.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(read("elsewhere/render.png"), new_bytes.substr(3));
    EXPECT_EQ(read("elsewhere/later.png"), new_bytes.substr(4));
    const auto names_in = [this](const char* folder) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(at(folder)))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(names_in("elsewhere"), (std::vector<std::string>{"later.png", "render.png"}));
    EXPECT_EQ(names_in("work"),
              (std::vector<std::string>{"absolute.png", "chained.png", "missing.png", "relative.png"}));

    std::filesystem::create_symlink("round.png", at("work/circle.png"));
    std::filesystem::create_symlink("circle.png", at("work/round.png"));
    file_save_c circle(at("work/circle.png").c_str());
    EXPECT_EQ(circle.file(), nullptr);
    EXPECT_STREQ(circle.reason(), "the file could not be created (Too many levels of symbolic links)");
    EXPECT_EQ(std::filesystem::read_symlink(at("work/circle.png")), "round.png");
    EXPECT_EQ(std::filesystem::read_symlink(at("work/round.png")), "circle.png");
}

// A save under a file-size limit, and one into a folder it may not write,
// say the system's reasons.
TEST_F(FileSave, AFullFileSystemAndAClosedFolderAreNamed) {
    const std::string target = write("limited.dsi", old_bytes);
    const std::string told = told_in_child({int64_t(new_bytes.size() / 2)}, [&] {
        file_save_c save(target.c_str());
        put(save, new_bytes);
        return std::string(save.commit() ? "saved" : save.reason());
    });
    EXPECT_EQ(told, "the file could not be written (File too large)");
    EXPECT_EQ(read("limited.dsi"), old_bytes);

    const std::string closed = write("closed/picture.png", old_bytes);
    ASSERT_EQ(chmod(at("closed").c_str(), 0555), 0);
    const std::string refused = told_in_child({-1, true}, [&] {
        file_save_c save(closed.c_str());
        return std::string(save.file() ? "opened" : save.reason());
    });
    chmod(at("closed").c_str(), 0755);
    EXPECT_EQ(refused, "the file could not be created (Permission denied)");
    EXPECT_EQ(read("closed/picture.png"), old_bytes);
    EXPECT_EQ(names(), (std::vector<std::string>{"closed", "limited.dsi"}));
}

// A file its owner may only write (as a save of a write-only target
// leaves) goes with the next save too, which neither passes it over nor
// waits on a pipe of a leftover's name, which stays. Run as nobody, for
// whom the mode holds, in a child that the hang guard ends.
TEST_F(FileSave, TheNextSaveRemovesAWriteOnlyFileLeftBehindAndPassesAPipe) {
    std::filesystem::create_directories(at("shared"));
    ASSERT_EQ(chmod(at("shared").c_str(), 0777), 0);
    const std::string target = at("shared/notes.txt");
    const std::string told = told_in_child({-1, true}, [&] {
        {
            file_save_c first(target.c_str());
            if (!put(first, old_bytes) || !first.commit()) return std::string(first.reason());
        }
        if (chmod(target.c_str(), 0200) != 0) return std::string("no write-only target");
        // Named as this target's dead saves are.
        std::string leftover;
        {
            file_save_c running(target.c_str());
            for (const auto& entry : std::filesystem::directory_iterator(at("shared")))
                if (entry.path().extension() == ".tmp") leftover = entry.path().string();
        }
        std::string pipe_name = leftover, file_name = leftover;
        pipe_name[pipe_name.size() - 5] = 'a';
        file_name[file_name.size() - 5] = 'b';
        const int fd = open(file_name.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0200);
        if (leftover.empty() || mkfifo(pipe_name.c_str(), 0600) != 0 || fd < 0) return std::string("no leftovers");
        close(fd);
        file_save_c next(target.c_str());
        return std::string(put(next, new_bytes) && next.commit() ? "saved" : next.reason());
    });
    EXPECT_EQ(told, "saved");
    EXPECT_TRUE(read("shared/notes.txt") == new_bytes);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(at("shared")))
        left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 2u);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left[0], "notes.txt");
    EXPECT_TRUE(std::filesystem::is_fifo(at("shared/" + left[1]))) << left[1];
}

// A process killed anywhere in a save, from its start to its commit,
// leaves the old file or the new one whole; whatever new file it left, the
// next save takes away.
TEST_F(FileSave, AProcessKilledAnywhereInASaveLeavesAWholeFileAndTheNextSaveCleansUp) {
    const std::string target = write("autosave.dsi", old_bytes);
    // Killed once it wrote that much; the last never stops, saving over and
    // over until it is killed at whatever point the signal finds it.
    for (const int64_t written : {int64_t(0), int64_t(30000), int64_t(70000), int64_t(-1)}) {
        SCOPED_TRACE(written);
        ASSERT_NO_FATAL_FAILURE(kill_child_once_ready([&](const std::function<void()>& ready) {
            for (int32_t round = 0;; ++round) {
                file_save_c save(target.c_str());
                if (written >= 0) {
                    put(save, new_bytes.substr(0, size_t(written)));
                    std::fflush(save.file());
                    ready();
                    for (;;) pause();
                }
                put(save, new_bytes);
                save.commit();
                if (round == 3) ready();
            }
        }));
        const std::string now = read("autosave.dsi");
        EXPECT_TRUE(now == old_bytes || now == new_bytes) << now.size();
        if (written >= 0) EXPECT_EQ(names().size(), 2u);
        file_save_c next(target.c_str());
        ASSERT_TRUE(put(next, old_bytes) && next.commit()) << next.reason();
        EXPECT_EQ(names(), std::vector<std::string>{"autosave.dsi"});
    }
}
#endif

}  // namespace
