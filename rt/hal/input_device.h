#pragma once
// Keyboard, mouse and joysticks through DirectInput 8, for the real-time
// engine. Devices are opened non-exclusively and only while the engine's
// window is in the foreground; a lost device is acquired again by the next
// read, and no read ever blocks. Used on the engine's thread only.

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>

#include <dinput.h>

#include "rt/hal/input_state.h"

class trace_c;

// The engine's input flags: which kinds of device it reads.
enum input_flags : int32_t {
    INPUT_DEVICE_KEYBOARD = 1,
    INPUT_DEVICE_MOUSE = 2,
    INPUT_DEVICE_JOYSTICKS = 4,
};

class dinput_c {
public:
    dinput_c() = default;
    dinput_c(const dinput_c&) = delete;
    dinput_c& operator=(const dinput_c&) = delete;
    virtual ~dinput_c();

    // Releases whatever an earlier call opened, then creates DirectInput
    // for the window; false when it cannot.
    bool init(HINSTANCE instance, HWND window);
    // Each false as soon as creating, formatting, the cooperative level or
    // the event buffer (64 keys, 128 mouse events) is refused.
    bool init_keyboard();
    bool init_mouse();
    // Up to eight attached game controllers, in enumeration order, with
    // every axis ranged -512..512; false when none could be opened.
    bool init_joysticks();

    // The buffered events since the last read into the record (see
    // key_state_take_events). A lost device, or more events than the buffer
    // holds, gives no events and true. False without a keyboard.
    bool read_keyboard(key_state_t& state);
    // As key events, through mouse_state_take_events; false without a
    // mouse and for a lost device or an overflow.
    bool read_mouse(mouse_state_t& state);
    // Polls joystick `index` into records[index]; false without one there
    // or when it cannot be read.
    bool read_joystick(int32_t index, joystick_state_t records[]);

    IDirectInput8A* direct_input = nullptr;
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
    IDirectInputDevice8A* joysticks[joysticks_max] = {};
    int32_t count = 0;  // joysticks kept
    HWND window = nullptr;
    DWORD cooperative_flags = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

private:
    void release();
    bool init_buffered(IDirectInputDevice8A*& device, REFGUID kind, const DIDATAFORMAT* format, DWORD events);
};

// The engine's start of input: init, then the kinds the flags ask for. Each
// result is logged ("- DirectInput initialized", "Could not init
// DirectInput", "Could not initialize keyboard", "... mouse", "... joystick")
// and a kind that fails is cleared from the flags (all of them when
// DirectInput itself is missing), so the engine goes on without it.
bool dinput_start(dinput_c& input, HINSTANCE instance, HWND window, int32_t& flags, trace_c& log);
