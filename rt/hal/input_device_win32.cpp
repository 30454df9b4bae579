/*
 * Connects the engine's input to DirectInput 8 for one window and turns each device's data into
 * the neutral records of input_state. dinput_start first calls init, which creates the DirectInput
 * interface and stores the window and cooperative flags. It then sets up the keyboard, mouse and
 * joysticks, each only if its flag asks, and clears the flag of any device that fails. Every
 * device setup needs direct_input and window to be set by init first. Each frame the read methods
 * drain a device's buffered events or poll its state, convert them and hand them to the
 * input_state functions. A device that has lost acquisition is re-acquired on the failing read.
 */
#include "rt/hal/input_device.h"

#include <cstddef>

#include "foundation/trace.h"

// The mouse's objects of the neutral records are the offsets of DirectInput's
// own mouse state.
static_assert(mouse_object_x == DIMOFS_X && mouse_object_y == DIMOFS_Y && mouse_object_z == DIMOFS_Z);
static_assert(mouse_object_button0 == DIMOFS_BUTTON0 && mouse_object_button1 == DIMOFS_BUTTON1);

namespace {

// A device that lost its acquisition (the window went to the background)
// is asked again until it answers anything but "lost".
void reacquire(IDirectInputDevice8A* device) {
    while (device->Acquire() == DIERR_INPUTLOST) {
    }
}

// Unacquires before releasing and then nulls the caller's pointer, so a second call on the same
// slot does nothing; both init paths and release rely on this.
void release_device(IDirectInputDevice8A*& device) {
    if (!device) return;
    device->Unacquire();
    device->Release();
    device = nullptr;
}

// EnumObjects callback with the device as context: each axis object gets the range -512 to 512,
// set by its own object id, and other objects are skipped; a failed SetProperty ends the
// enumeration.
BOOL CALLBACK range_axis(const DIDEVICEOBJECTINSTANCEA* object, void* context) {
    if (!(object->dwType & DIDFT_AXIS)) return DIENUM_CONTINUE;
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = -joystick_range;
    range.lMax = joystick_range;
    auto* device = static_cast<IDirectInputDevice8A*>(context);
    return FAILED(device->SetProperty(DIPROP_RANGE, &range.diph)) ? DIENUM_STOP : DIENUM_CONTINUE;
}

}  // namespace

dinput_c::~dinput_c() { release(); }

// Devices are released before the DirectInput interface that made them; count and window are
// reset, so a later init or init_joysticks starts from empty.
void dinput_c::release() {
    release_device(keyboard);
    release_device(mouse);
    for (IDirectInputDevice8A*& joystick : joysticks) release_device(joystick);
    if (direct_input) direct_input->Release();
    direct_input = nullptr;
    count = 0;
    window = nullptr;
}

// Starts with release, so calling init again drops every device of the earlier window.
// Non-exclusive foreground access shares the devices with other programs and only grants them
// while the window is in front.
bool dinput_c::init(HINSTANCE instance, HWND for_window) {
    release();
    cooperative_flags = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
    void* made = nullptr;
    if (FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &made, nullptr))) return false;
    direct_input = static_cast<IDirectInput8A*>(made);
    window = for_window;
    return true;
}

// The data format and cooperative level are set before the buffer size and the first Acquire. The
// buffer holds events entries, the same count that read_keyboard and read_mouse take in one call.
bool dinput_c::init_buffered(IDirectInputDevice8A*& device, REFGUID kind, const DIDATAFORMAT* format, DWORD events) {
    if (!direct_input) return false;
    release_device(device);
    if (FAILED(direct_input->CreateDevice(kind, &device, nullptr))) {
        device = nullptr;
        return false;
    }
    DIPROPDWORD buffer{};
    buffer.diph.dwSize = sizeof buffer;
    buffer.diph.dwHeaderSize = sizeof buffer.diph;
    buffer.diph.dwHow = DIPH_DEVICE;
    buffer.dwData = events;
    if (FAILED(device->SetDataFormat(format)) || FAILED(device->SetCooperativeLevel(window, cooperative_flags)) ||
        FAILED(device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph))) {
        return false;
    }
    // Refused while the window is in the background; the first read asks again.
    device->Acquire();
    return true;
}

bool dinput_c::init_keyboard() { return init_buffered(keyboard, GUID_SysKeyboard, &c_dfDIKeyboard, key_events_max); }

bool dinput_c::init_mouse() { return init_buffered(mouse, GUID_SysMouse, &c_dfDIMouse, mouse_events_max); }

namespace {

// Called once for each attached game controller; a controller whose device cannot be created is
// skipped. Enumeration stops once joysticks_max (8) devices are stored, so joysticks is never
// written past its end.
BOOL CALLBACK each_controller(const DIDEVICEINSTANCEA* controller, void* context) {
    auto* input = static_cast<dinput_c*>(context);
    IDirectInputDevice8A* device = nullptr;
    if (SUCCEEDED(input->direct_input->CreateDevice(controller->guidInstance, &device, nullptr))) {
        input->joysticks[input->count++] = device;
    }
    return input->count < joysticks_max ? DIENUM_CONTINUE : DIENUM_STOP;
}

}  // namespace

// Returns false when no controller is attached. Otherwise each stored joystick gets the
// DIJOYSTATE2 format, the cooperative level and the axis ranges, and the first step that fails
// ends the call with false.
bool dinput_c::init_joysticks() {
    if (!direct_input) return false;
    for (IDirectInputDevice8A*& joystick : joysticks) release_device(joystick);
    count = 0;
    if (FAILED(direct_input->EnumDevices(DI8DEVCLASS_GAMECTRL, each_controller, this, DIEDFL_ATTACHEDONLY)) ||
        count == 0) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        IDirectInputDevice8A* joystick = joysticks[i];
        if (FAILED(joystick->SetDataFormat(&c_dfDIJoystick2)) ||
            FAILED(joystick->SetCooperativeLevel(window, cooperative_flags)) ||
            FAILED(joystick->EnumObjects(range_axis, joystick, DIDFT_ALL))) {
            return false;
        }
        joystick->Acquire();
    }
    return true;
}

// Reads and removes up to 64 buffered events. Any result other than DI_OK empties this frame's
// event list and leaves the key states as they were; the call still returns true.
bool dinput_c::read_keyboard(key_state_t& state) {
    if (!keyboard) return false;
    DIDEVICEOBJECTDATA data[key_events_max];
    DWORD n = key_events_max;
    // The overflow notice (DI_BUFFEROVERFLOW) drops the frame's events too.
    if (keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &n, 0) != DI_OK) {
        state.count = 0;
        reacquire(keyboard);
        return true;
    }
    input_event_t events[key_events_max];
    // For the keyboard dwOfs is the DIK key code, and dwData carries bit 7 for down.
    for (DWORD i = 0; i < n; ++i) events[i] = {data[i].dwOfs, data[i].dwData};
    key_state_take_events(state, events, int32_t(n));
    return true;
}

// The deltas are cleared before any check, so a missing device or a failed read reports no motion
// while the buttons keep their state.
bool dinput_c::read_mouse(mouse_state_t& state) {
    state.dx = state.dy = state.dz = 0;
    if (!mouse) return false;
    DIDEVICEOBJECTDATA data[mouse_events_max];
    DWORD n = mouse_events_max;
    if (mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &n, 0) != DI_OK) {
        reacquire(mouse);
        return false;
    }
    input_event_t events[mouse_events_max];
    for (DWORD i = 0; i < n; ++i) events[i] = {data[i].dwOfs, data[i].dwData};
    mouse_state_take_events(state, events, int32_t(n));
    return true;
}

// Writes only records[index], so records must hold at least index + 1 entries. Poll comes before
// GetDeviceState, and a failed poll triggers re-acquisition.
bool dinput_c::read_joystick(int32_t index, joystick_state_t records[]) {
    if (index < 0 || index >= joysticks_max || !joysticks[index]) return false;
    IDirectInputDevice8A* joystick = joysticks[index];
    if (FAILED(joystick->Poll())) {
        reacquire(joystick);
        return false;
    }
    DIJOYSTATE2 polled{};
    if (FAILED(joystick->GetDeviceState(sizeof polled, &polled))) return false;
    // Axis values are already within -512 to 512, the range range_axis set at init.
    const int32_t axes[6] = {int32_t(polled.lX),  int32_t(polled.lY),  int32_t(polled.lZ),
                             int32_t(polled.lRx), int32_t(polled.lRy), int32_t(polled.lRz)};
    joystick_state_take(records[index], axes, polled.rgbButtons);
    return true;
}

// flags is both input and output. Only a DirectInput failure returns false, with flags set to 0. A
// device that fails just loses its bit: asking for keyboard and mouse with no mouse returns true
// with only the keyboard bit left.
bool dinput_start(dinput_c& input, HINSTANCE instance, HWND window, int32_t& flags, trace_c& log) {
    if (!input.init(instance, window)) {
        log.error("Could not init DirectInput");
        flags = 0;
        return false;
    }
    log.printf("- DirectInput initialized");
    if ((flags & INPUT_DEVICE_KEYBOARD) && !input.init_keyboard()) {
        log.error("Could not initialize keyboard");
        flags &= ~INPUT_DEVICE_KEYBOARD;
    }
    if ((flags & INPUT_DEVICE_MOUSE) && !input.init_mouse()) {
        log.error("Could not initialize mouse");
        flags &= ~INPUT_DEVICE_MOUSE;
    }
    if ((flags & INPUT_DEVICE_JOYSTICKS) && !input.init_joysticks()) {
        log.error("Could not initialize joystick");
        flags &= ~INPUT_DEVICE_JOYSTICKS;
    }
    return true;
}
