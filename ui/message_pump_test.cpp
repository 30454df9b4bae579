/*
 * Checks that peeking dispatches every posted message in order and leaves the queue empty, and
 * that the temp folder exists and ends in a backslash.
 */
#include "ui/message_pump.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ui/wnd_testing.h"

namespace {

TEST(message_pump, peek_dispatches_everything_waiting_and_returns) {
    call_log_t log;
    recording_wnd_c window(log);
    ASSERT_NE(make_test_popup(window), nullptr);
    // Creating the window logs messages of its own; clearing the log leaves only the three posted
    // commands.
    log.clear();
    for (int32_t id = 1; id <= 3; ++id) PostMessageA(window.hwnd, WM_COMMAND, WPARAM(id), 0);
    win32_peek_messages();
    EXPECT_EQ(log, (call_log_t{"window command 0 1", "window command 0 2", "window command 0 3"}));
    MSG left;
    EXPECT_FALSE(PeekMessageA(&left, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(message_pump, the_temp_folder_ends_with_a_backslash) {
    str_c folder;
    get_temp_dir(folder);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.c_str()[std::strlen(folder.c_str()) - 1], '\\');
    EXPECT_NE(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
