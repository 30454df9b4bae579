/*
 * Turns the neutral events of one device read into the engine's key, mouse and joystick records.
 * Key and mouse records are rebuilt from the events of each read. The key and button states
 * persist from one read to the next.
 */
#include "rt/hal/input_state.h"

namespace {

bool is_down(uint32_t data) { return (data & 0x80) != 0; }

}  // namespace

void key_state_take_events(key_state_t& state, const input_event_t* events, int32_t count) {
    // Clamped to 0..64: 70 events keep the first 64, and a negative count gives an empty read.
    if (count < 0) count = 0;
    if (count > key_events_max) count = key_events_max;
    state.count = count;
    for (int32_t i = 0; i < count; ++i) {
        // Masking the object to one byte keeps every index within keys[256].
        uint32_t code = events[i].object & 0xFF;
        if (is_down(events[i].data)) {
            state.events[i] = int32_t(code);
            state.keys[code] = 1;
        } else {
            // A release is recorded as the code plus 0x100, so key 30 going up gives 286.
            state.events[i] = int32_t(code) + 0x100;
            state.keys[code] = 0;
        }
    }
}

void mouse_state_take_events(mouse_state_t& state, const input_event_t* events, int32_t count) {
    state.dx = state.dy = state.dz = 0;
    for (int32_t i = 0; i < count; ++i) {
        const input_event_t& event = events[i];
        // Motion is a signed value carried in the unsigned field.
        int32_t value = int32_t(event.data);
        switch (event.object) {
        case mouse_object_x: state.dx += value; break;
        case mouse_object_y: state.dy += value; break;
        case mouse_object_z: state.dz += value; break;
        // Buttons are not summed: the last event for a button in the read decides its state.
        case mouse_object_button0: state.left = is_down(event.data) ? 1 : 0; break;
        case mouse_object_button1: state.right = is_down(event.data) ? 1 : 0; break;
        default: break;
        }
    }
}

void joystick_state_take(joystick_state_t& state, const int32_t axes[6], const uint8_t buttons[joystick_buttons]) {
    state.x1 = axes[0];
    state.y1 = axes[1];
    state.z1 = axes[2];
    state.x2 = axes[3];
    state.y2 = axes[4];
    state.z2 = axes[5];
    for (int32_t i = 0; i < joystick_buttons; ++i) state.buttons[i] = is_down(buttons[i]) ? 1 : 0;
}
