#pragma once
// Test support (Windows): a process a test starts, in a job of its own.
// Wine starts a process detached from the one that asked for it, so a child
// left running, by a test or by a test program that was killed, would stay
// on the desktop's wineserver for the tests after it. The job ends the child
// and whatever it started when the test is done with it, and when the test
// program ends however it ends: the job's last handle closes with it.

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "testing/hang_guard.h"

class test_child_process_c {
public:
    // Starts the command line with this process's environment and the
    // variables given ("NAME=value"), but without GoogleTest's shard
    // variables: a child that is a test program runs the tests its command
    // line names, whichever shard this process runs. With an output file,
    // the child's standard output and error go into it (made anew), and it
    // has no standard input.
    explicit test_child_process_c(std::string command_line, const std::vector<std::string>& variables = {},
                                  const std::string& output_file = {}) {
        job = CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!job || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) return;
        std::string environment = child_environment(variables);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        HANDLE output = nullptr;
        if (!output_file.empty()) {
            // Shared for writing too: under Wine a child given a file
            // shared for reading alone wrote nothing into it.
            SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
            output = CreateFileA(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (output == INVALID_HANDLE_VALUE) return;
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = startup.hStdError = output;
        }
        PROCESS_INFORMATION started{};
        // Suspended until it is in the job, so that nothing it starts escapes.
        const bool made = CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, output ? TRUE : FALSE,
                                         CREATE_SUSPENDED, environment.data(), nullptr, &startup, &started);
        // The child holds its own handle to the file.
        if (output) CloseHandle(output);
        if (!made) return;
        if (AssignProcessToJobObject(job, started.hProcess)) {
            ResumeThread(started.hThread);
            process = started.hProcess;
        } else {
            TerminateProcess(started.hProcess, 1);
            CloseHandle(started.hProcess);
        }
        CloseHandle(started.hThread);
    }
    // Ends what is left of the child and of what it started.
    ~test_child_process_c() {
        if (job) CloseHandle(job);
        if (process) CloseHandle(process);
    }
    test_child_process_c(const test_child_process_c&) = delete;
    test_child_process_c& operator=(const test_child_process_c&) = delete;

    bool started() const { return process != nullptr; }
    HANDLE handle() const { return process; }

    // Its exit code once it has ended; none when it has not within the
    // test's hang guard, or never started.
    std::optional<DWORD> wait() const {
        DWORD code = 0;
        if (!process || WaitForSingleObject(process, DWORD(hang_guard_left_ms())) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process, &code)) {
            return std::nullopt;
        }
        return code;
    }

private:
    // An environment block: this process's variables, less GoogleTest's
    // shard variables and those given, then those given.
    static std::string child_environment(const std::vector<std::string>& variables) {
        const auto named = [](const char* entry, const std::string& name) {
            return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
        };
        std::vector<std::string> left_out = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"};
        for (const std::string& variable : variables) left_out.push_back(variable.substr(0, variable.find('=')));
        std::string block;
        char* own = GetEnvironmentStringsA();
        for (const char* entry = own; entry && *entry; entry += std::strlen(entry) + 1) {
            bool keep = true;
            // Entries such as "=C:=C:\..." start with '=': kept.
            for (const std::string& name : left_out) keep = keep && !named(entry, name);
            if (keep) block.append(entry).push_back('\0');
        }
        if (own) FreeEnvironmentStringsA(own);
        for (const std::string& variable : variables) block.append(variable).push_back('\0');
        block.push_back('\0');
        return block;
    }

    HANDLE job = nullptr, process = nullptr;
};
