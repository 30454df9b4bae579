// DirectInput under the test desktop: the devices open, no joystick is
// attached, and reads of an idle device report no events. What events do
// to the records is tested with the processing functions themselves
// (input_state_test.cpp), since the virtual display sends DirectInput none.
#ifdef _WIN32

#include "rt/hal/input_device.h"

#include <gtest/gtest.h>

#include "testing/trace_lines.h"
#include "ui/wnd_testing.h"

namespace {

TEST(DirectInput, StartsKeyboardAndMouseAndGoesOnWithoutAJoystick) {
    win32_wnd_c window;
    ASSERT_NE(make_test_popup(window), nullptr);
    dinput_c input;
    trace_lines_c log;
    int32_t flags = INPUT_DEVICE_KEYBOARD | INPUT_DEVICE_MOUSE | INPUT_DEVICE_JOYSTICKS;
    ASSERT_TRUE(dinput_start(input, test_instance(), window.hwnd, flags, log));
    EXPECT_EQ(log.text(), "- DirectInput initialized\nerror: Could not initialize joystick\n");
    EXPECT_EQ(log.error_count, 1);  // a device that fails is an error, not news
    EXPECT_EQ(flags, INPUT_DEVICE_KEYBOARD | INPUT_DEVICE_MOUSE);
    EXPECT_NE(input.keyboard, nullptr);
    EXPECT_NE(input.mouse, nullptr);
    EXPECT_EQ(input.count, 0);

    key_state_t keys{};
    keys.count = 5;
    EXPECT_TRUE(input.read_keyboard(keys));
    EXPECT_EQ(keys.count, 0);
    mouse_state_t mouse{};
    mouse.dx = 9;
    input.read_mouse(mouse);
    EXPECT_EQ(mouse.dx, 0);  // deltas are per read, whatever the device says
    joystick_state_t sticks[joysticks_max] = {};
    EXPECT_FALSE(input.read_joystick(0, sticks));
    EXPECT_FALSE(input.read_joystick(joysticks_max, sticks));

    // A second init starts over.
    ASSERT_TRUE(input.init(test_instance(), window.hwnd));
    EXPECT_EQ(input.keyboard, nullptr);
    EXPECT_FALSE(input.read_keyboard(keys));
    EXPECT_FALSE(input.read_mouse(mouse));
}

TEST(DirectInput, KindsNotAskedForAreNotOpened) {
    win32_wnd_c window;
    ASSERT_NE(make_test_popup(window), nullptr);
    dinput_c input;
    trace_lines_c log;
    int32_t flags = INPUT_DEVICE_MOUSE;
    ASSERT_TRUE(dinput_start(input, test_instance(), window.hwnd, flags, log));
    EXPECT_EQ(log.text(), "- DirectInput initialized\n");
    EXPECT_EQ(flags, INPUT_DEVICE_MOUSE);
    EXPECT_EQ(input.keyboard, nullptr);
}

}  // namespace

#endif
