// Windows only: the program's end with work left running, in a process of
// its own (this test program again, in a role a variable gives it): the end
// ends the whole process.
#ifdef _WIN32

#include "app/program_end.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace {

const char role_variable[] = "LVX_PROGRAM_END_ROLE";

// Written on the process's standard output by what must not run once work
// was left: the C runtime's teardown, and the left work coming back into it.
const char teardown_said[] = "the teardown ran\n";
const char work_said[] = "the left work came back\n";

void say(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, DWORD(std::strlen(text)), &written, nullptr);
}

HANDLE work_goes_on = nullptr;

}  // namespace

// The role: work that hangs inside a write (it holds its stream's lock)
// until the teardown lets it go, and a teardown step; then the program's
// end, with the work left.
TEST(ProgramEndRole, ends_as_the_program_does_with_its_work_left) {
    const char* exit_code = std::getenv(role_variable);
    if (!exit_code) GTEST_SKIP() << "runs in the process ProgramEnd starts";
    scratch_file_c written;
    ASSERT_NE(written.file, nullptr);
    work_goes_on = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE hung = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::FILE* stream = written.file;
    std::thread([stream, hung] {
        _lock_file(stream);
        SetEvent(hung);
        WaitForSingleObject(work_goes_on, INFINITE);
        say(work_said);
        _unlock_file(stream);
    }).detach();
    ASSERT_EQ(WaitForSingleObject(hung, INFINITE), WAIT_OBJECT_0);
    std::atexit([] {
        say(teardown_said);
        SetEvent(work_goes_on);
        Sleep(100);
    });
    lx_end_program(std::atoi(exit_code), true);
    ADD_FAILURE() << "the end returned";
}

// A close that left work ends the process where the program ends it, with
// the close's code: no atexit handler or static destructor runs, the left
// work does not come back into a teardown, and no stream lock it holds is
// waited for. Without work left, the end is the program's usual return.
TEST(ProgramEnd, left_work_ends_the_process_with_its_code_before_any_teardown) {
    EXPECT_EQ(lx_end_program(3, false), 3) << "this process goes on";

    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    scratch_file_c output;
    ASSERT_NE(output.file, nullptr);
    std::fclose(std::exchange(output.file, nullptr));
    for (const int32_t code : {1, 3}) {
        SCOPED_TRACE(code);
        const test_child_process_c child(
            "\"" + std::string(program) + "\" --gtest_filter=ProgramEndRole.*",
            {std::string(role_variable) + "=" + std::to_string(code)}, output.path.string());
        ASSERT_TRUE(child.started());
        const std::optional<DWORD> ended = child.wait();
        ASSERT_TRUE(ended) << "the process did not end";
        EXPECT_EQ(*ended, DWORD(code));
        const std::string said = read_file_bytes(output.path);
        EXPECT_NE(said.find("[ RUN      ] ProgramEndRole."), std::string::npos) << "its output flushed\n" << said;
        EXPECT_EQ(said.find(teardown_said), std::string::npos) << said;
        EXPECT_EQ(said.find(work_said), std::string::npos) << said;
        EXPECT_EQ(said.find("Failure"), std::string::npos) << said;
    }
}

#endif  // _WIN32
