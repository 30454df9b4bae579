#include "ui/hand_off.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testing/hang_guard.h"

namespace {

constexpr const char* box_title = "hand-off test";

void CALLBACK close_box(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (HWND box = FindWindowA("#32770", box_title)) PostMessageA(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

// The work runs on a thread of its own; its back runs on the handing thread
// after it, from the message loop running then: a message box's here, which
// the back closes (the hang guard closes it otherwise).
TEST(HandOff, the_back_runs_on_the_handing_thread_after_the_work_inside_a_modal_loop) {
    const std::thread::id handing = std::this_thread::get_id();
    std::atomic<bool> worked{false};
    std::thread::id worker, back_on;
    bool box_up = false;
    ASSERT_TRUE(win32_hand_off(
        [&] {
            worker = std::this_thread::get_id();
            worked = true;
        },
        [&] {
            back_on = std::this_thread::get_id();
            EXPECT_TRUE(worked);
            HWND box = FindWindowA("#32770", box_title);
            box_up = box != nullptr;
            if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
        }));
    const UINT_PTR guard = SetTimer(nullptr, 0, UINT(hang_guard_left_ms()), close_box);
    MessageBoxA(nullptr, "waits for the back", box_title, MB_OK);
    KillTimer(nullptr, guard);
    EXPECT_TRUE(box_up);
    EXPECT_EQ(back_on, handing);
    EXPECT_NE(worker, handing);
}
