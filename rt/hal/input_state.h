#pragma once
// The engine's input records and how a frame's device events change them.
// Key codes are DirectInput's (DIK values 0-255); the records keep that
// meaning on every platform.

#include <cstdint>

constexpr int32_t key_events_max = 64;
constexpr int32_t mouse_events_max = 128;
constexpr int32_t joystick_buttons = 16;
constexpr int32_t joystick_range = 512;  // axes run from -512 to 512
constexpr int32_t joysticks_max = 8;

struct key_state_t {
    int32_t count;                   // events of the last read, 0..64
    int32_t events[key_events_max];  // code of a key that went down, code + 0x100 of one that went up
    uint8_t keys[256];               // 1 while the key is down
};

struct mouse_state_t {
    int32_t left;   // 1 while the left button is down
    int32_t right;  // 1 while the right button is down
    int32_t dx, dy, dz;  // motion and wheel summed over the last read
};

struct joystick_state_t {
    int32_t x1, y1, z1;  // first stick and throttle
    int32_t x2, y2, z2;  // the rotations
    uint8_t buttons[joystick_buttons];  // 1 while pressed
};

// One buffered device event: which object of the device (a key code, or a
// byte offset into the mouse's state) and its value. Bit 7 of a key's or a
// button's value is set while it is down.
struct input_event_t {
    uint32_t object;
    uint32_t data;
};

// Objects of the mouse: byte offsets of its state fields.
constexpr uint32_t mouse_object_x = 0;
constexpr uint32_t mouse_object_y = 4;
constexpr uint32_t mouse_object_z = 8;
constexpr uint32_t mouse_object_button0 = 12;
constexpr uint32_t mouse_object_button1 = 13;

// The events of one read in order (at most 64 are kept). The key states
// follow the events, not a snapshot: a key pressed and released within one
// read leaves two events and state 0.
void key_state_take_events(key_state_t& state, const input_event_t* events, int32_t count);
// Deltas restart at 0 and sum the motion and wheel events; the buttons
// keep their state between reads. Other buttons are ignored.
void mouse_state_take_events(mouse_state_t& state, const input_event_t* events, int32_t count);
// Six axes in device order (x, y, z, then the rotations) and the first 16
// button bytes, of which bit 7 tells pressed.
void joystick_state_take(joystick_state_t& state, const int32_t axes[6], const uint8_t buttons[joystick_buttons]);
