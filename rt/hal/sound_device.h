#pragma once
// The real-time engine's sound device: DirectSound 8 at the priority level
// with a 16-bit stereo 22,050 Hz primary buffer and a 3D listener, opened at
// ignition and closed at disposal, and its 512 sample slots. Nothing loads
// or plays sounds today: the slots stay empty, and closing stops and frees
// whatever one holds. Used on the engine's thread only.

#include <windows.h>

#include <mmsystem.h>

#include <mmreg.h>

#include <dsound.h>

#include <array>
#include <memory>

#include "rt/hal/sound_slot.h"

class trace_c;

// The IDirectSound8 device, or null.
struct dsound_device_t {
    dsound_device_t() = default;
    dsound_device_t(const dsound_device_t&) = delete;
    dsound_device_t& operator=(const dsound_device_t&) = delete;
    ~dsound_device_t() { release(); }

    // Releases a device already held, creates one for the default output,
    // sets the cooperative level and the primary buffer's PCM format (block
    // alignment channels x bytes per sample, bytes per second rate x block
    // alignment). The first failing call's result.
    HRESULT init(HWND window, DWORD level, int channels, int samples_per_second, int bits_per_sample);
    // The primary buffer's 3D listener; E_INVALIDARG for a null out pointer,
    // CO_E_NOTINITIALIZED without a device.
    HRESULT get_listener(IDirectSound3DListener** out);
    void release();

    IDirectSound8* device = nullptr;
};

using dsound_sample_c = sample_c<IDirectSoundBuffer>;

class dsound_c {
public:
    static constexpr int sample_slots = 512;

    dsound_c() = default;
    dsound_c(const dsound_c&) = delete;
    dsound_c& operator=(const dsound_c&) = delete;
    // Releases the listener, every slot that holds a sound, then the device.
    virtual ~dsound_c();

    // The device for the window, with its listener and the listener's
    // parameters; false, with nothing kept, when the device, its format or
    // its listener is refused. The instance is not needed. A device opened
    // before is closed first. Every slot is given the device.
    bool init(HINSTANCE instance, HWND window);

    // Puts a sound and its buffers into slot index (counted active);
    // false, releasing both, for an index outside the slots.
    bool hold(int index, std::unique_ptr<sound_c> sound,
              std::unique_ptr<sound_buffer_set_c<IDirectSoundBuffer>> buffers);

    dsound_device_t* device = nullptr;  // owned
    IDirectSound3DListener* listener = nullptr;
    DS3DLISTENER listener_parameters{};
    std::array<dsound_sample_c, sample_slots> samples;
    int active = 0;  // slots holding a sound

private:
    void close();
};

// The engine's start of sound: init, logging "- DirectSound initialized" or
// "Could not init DirectSound"; the engine goes on without sound either way.
bool dsound_start(dsound_c& sound, HINSTANCE instance, HWND window, trace_c& log);
