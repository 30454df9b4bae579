/*
 * Feeds hand-built event lists to the input_state functions and checks the records they produce.
 * The key tests show that the event list is rebuilt on each read while the key states persist, and
 * that only 64 events are kept. The mouse test shows deltas summed within a read and cleared on
 * the next, with button state carried over. The joystick test shows axes copied as given and
 * buttons judged by bit 7 alone.
 */
#include "rt/hal/input_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KeyState, DownIsTheCodeUpIsCodePlus0x100) {
    key_state_t keys{};
    // A pressed and released, then Left Shift pressed and held, within one read.
    const input_event_t events[] = {{30, 0x80}, {30, 0x00}, {42, 0x80}};
    key_state_take_events(keys, events, 3);
    ASSERT_EQ(keys.count, 3);
    EXPECT_EQ(keys.events[0], 30);
    EXPECT_EQ(keys.events[1], 30 + 0x100);
    EXPECT_EQ(keys.events[2], 42);
    EXPECT_EQ(keys.keys[30], 0);
    EXPECT_EQ(keys.keys[42], 1);
    // A later read with Shift's release; an extended key (keypad Enter) is a
    // code above 127 and still one byte.
    const input_event_t later[] = {{42, 0x00}, {156, 0x80}};
    // The second read starts its event list at index 0 with count 2, while key 30's earlier state
    // stays in keys.
    key_state_take_events(keys, later, 2);
    EXPECT_EQ(keys.count, 2);
    EXPECT_EQ(keys.events[0], 42 + 0x100);
    EXPECT_EQ(keys.events[1], 156);
    EXPECT_EQ(keys.keys[42], 0);
    EXPECT_EQ(keys.keys[156], 1);
}

TEST(KeyState, KeepsAtMostSixtyFourEvents) {
    key_state_t keys{};
    std::vector<input_event_t> events(70, input_event_t{57, 0x80});
    // 70 press events leave count clamped at 64.
    key_state_take_events(keys, events.data(), 70);
    EXPECT_EQ(keys.count, 64);
}

TEST(MouseState, SumsMotionPerReadAndKeepsButtons) {
    mouse_state_t mouse{};
    const input_event_t events[] = {
        {mouse_object_x, 5},          {mouse_object_x, uint32_t(-2)}, {mouse_object_y, uint32_t(-7)},
        {mouse_object_z, 120},        {mouse_object_button0, 0x80},   {mouse_object_button1, 0x80},
        {mouse_object_button1, 0x00}, {14, 0x80},  // a third button: ignored
    };
    // dx is 5 + (-2) = 3; the event for object 14 matches no case and changes nothing.
    mouse_state_take_events(mouse, events, 8);
    EXPECT_EQ(mouse.dx, 3);
    EXPECT_EQ(mouse.dy, -7);
    EXPECT_EQ(mouse.dz, 120);
    EXPECT_EQ(mouse.left, 1);
    EXPECT_EQ(mouse.right, 0);
    // A null list with count 0 is accepted because the loop never runs.
    mouse_state_take_events(mouse, nullptr, 0);
    EXPECT_EQ(mouse.dx, 0);
    EXPECT_EQ(mouse.dz, 0);
    EXPECT_EQ(mouse.left, 1);
}

TEST(JoystickState, AxesAsGivenAndButtonsByBitSeven) {
    joystick_state_t stick{};
    const int32_t axes[6] = {-512, 512, 0, 17, -3, 100};
    uint8_t buttons[16] = {};
    buttons[0] = 0x80;
    // 0x7F has bit 7 clear, so it reads as not pressed.
    buttons[1] = 0x7F;  // half pressed: bit 7 clear
    buttons[15] = 0xFF;
    joystick_state_take(stick, axes, buttons);
    EXPECT_EQ(stick.x1, -512);
    EXPECT_EQ(stick.y1, 512);
    EXPECT_EQ(stick.x2, 17);
    EXPECT_EQ(stick.z2, 100);
    EXPECT_EQ(stick.buttons[0], 1);
    EXPECT_EQ(stick.buttons[1], 0);
    EXPECT_EQ(stick.buttons[15], 1);
}

}  // namespace
