#pragma once
// Test support: a writer saving over a good file whose writes fail part
// way, as on a full disk, must say so and leave the old file byte for byte
// and nothing new beside it.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "foundation/file_save.h"
#include "testing/hang_guard.h"
#include "testing/temp_folder.h"

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Every file and folder below folder by its relative name, with a file's
// bytes.
inline std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        contents[entry.path().lexically_relative(folder).generic_string()] =
            entry.is_regular_file() ? read_file_bytes(entry.path()) : std::string("(folder)");
    return contents;
}

// save writes the file at target and says whether it did. It is run once
// whole, to learn the file's size, then over old bytes with writes failing
// from the first byte, from half way and at the last byte, each leaving the
// target and every file beside it as they were; and (but on Windows) with
// room for exactly the file, which it then writes. On Windows the test
// stream holds back no bytes a writer's C library hands to the system
// before the commit, which Wine's does at each line a writer ends with
// fputc.
inline void expect_failed_saves_keep_the_old_file(const std::filesystem::path& target,
                                                  const std::function<bool()>& save) {
    ASSERT_TRUE(save()) << "a save that cannot fail";
    const std::string whole = read_file_bytes(target);
    const auto size = int64_t(whole.size());
    const std::string old_bytes(size_t(size) + 17, 'o');
#ifdef _WIN32
    for (const int64_t good : {int64_t(0), size / 2, size - 1}) {
#else
    for (const int64_t good : {int64_t(0), size / 2, size - 1, size}) {
#endif
        SCOPED_TRACE("failing after " + std::to_string(good) + " of " + std::to_string(size) + " bytes");
        { std::ofstream(target, std::ios::binary) << old_bytes; }
        const std::map<std::string, std::string> before = folder_contents(target.parent_path());
        file_save_fail_writes_after(good);
        if (good == size) {
            // As long as before (a scene's text names a stamp of its own).
            EXPECT_TRUE(save());
            EXPECT_EQ(read_file_bytes(target).size(), whole.size());
            continue;
        }
        EXPECT_FALSE(save());
        const std::map<std::string, std::string> after = folder_contents(target.parent_path());
        for (const auto& [name, bytes] : before) EXPECT_TRUE(after.contains(name) && after.at(name) == bytes) << name;
        for (const auto& [name, bytes] : after) EXPECT_TRUE(before.contains(name)) << name << " is new";
    }
}

// The words the system gives for the failing writes of
// file_save_fail_writes_after, asked of the system itself: a full disk's,
// or on Windows those of a handle that may not write, without the closing
// full stop and line end, as saves give them (testing/failing_save.cpp).
std::string failing_write_words();

// The words the system gives for a full disk, asked of the system itself.
std::string disk_full_words();

#ifndef _WIN32
// How a child process saving is held back.
struct save_limits_t {
    // Its files may grow to this many bytes at most, the writes past it
    // failing with "File too large" (SIGXFSZ ignored); -1 for no limit.
    int64_t file_size_limit = -1;
    // Run as nobody when root, so that a folder without write permission is
    // closed to it.
    bool unprivileged = false;
};

// Waits under the hang guard until the child writes to the pipe's end
// from, or closes it. When the guard has run out the child is killed
// (SIGKILL) and the test fails: false.
inline bool child_answered(int from, pid_t child) {
    pollfd answer{from, POLLIN, 0};
    for (;;) {
        const int ready = poll(&answer, 1, hang_guard_left_ms());
        if (ready > 0) return true;
        if (ready < 0 && errno == EINTR) continue;
        kill(child, SIGKILL);
        ADD_FAILURE() << "the child hung: killed at the hang guard";
        return false;
    }
}

// Runs save in a child process under the limits and returns its text (what
// the user is told of the save); a text that says so when the child did not
// end normally or hung.
inline std::string told_in_child(const save_limits_t& limits, const std::function<std::string()>& save) {
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(limits.file_size_limit), rlim_t(limits.file_size_limit)};
        if (limits.file_size_limit >= 0 && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        if (limits.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const std::string text = save();
        (void)!::write(ends[1], text.data(), text.size());
        _exit(0);
    }
    close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; child > 0 && child_answered(ends[0], child) && (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(ends[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended with status " + std::to_string(status);
    return text;
}

// Runs work in a child process and kills it (SIGKILL) once work has called
// the ready it is given; work goes on or waits meanwhile, as it likes.
inline void kill_child_once_ready(const std::function<void(const std::function<void()>& ready)>& work) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ends[0]);
        work([&] { (void)!::write(ends[1], "r", 1); });
        _exit(1);
    }
    close(ends[1]);
    char byte = 0;
    const bool readied = child_answered(ends[0], child) && ::read(ends[0], &byte, 1) == 1;
    close(ends[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(readied) << "the child ended before it was ready";
}

// save, which says what its user is told of a failure (or that it saved),
// run where files may grow to 100 bytes at most: the text names the
// system's reason.
inline void expect_a_file_size_limit_named(const std::function<std::string()>& save) {
    const std::string told = told_in_child({100}, save);
    EXPECT_NE(told.find("could not be written (File too large)"), std::string::npos) << told;
}
#endif
