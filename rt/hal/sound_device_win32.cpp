/*
 * Opens the DirectSound device, its 3D listener and the 512 sample slots, and closes them again.
 * dsound_c::init first calls close, then builds a dsound_device_t and keeps it only once its
 * listener is got, so a listener is held exactly when a device is. close releases the listener,
 * every slot holding a sound, then the device, and takes the device from the slots. hold keeps
 * active equal to the number of slots that hold a sound.
 */
#include "rt/hal/sound_device.h"

#include "foundation/trace.h"

HRESULT dsound_device_t::init(HWND window, DWORD level, int channels, int samples_per_second, int bits_per_sample) {
    release();
    HRESULT result = DirectSoundCreate8(nullptr, &device, nullptr);
    if (FAILED(result)) {
        // Cleared so a later release never touches whatever the failed call left in the pointer.
        device = nullptr;
        return result;
    }
    result = device->SetCooperativeLevel(window, level);
    if (FAILED(result)) return result;

    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    result = device->CreateSoundBuffer(&description, &primary, nullptr);
    if (FAILED(result)) return result;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(samples_per_second);
    format.wBitsPerSample = WORD(bits_per_sample);
    // With 2 channels of 16 bits: 2 x 2 = 4 bytes a block, so 22050 x 4 = 88200 bytes per second.
    format.nBlockAlign = WORD(channels * (bits_per_sample / 8));
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    result = primary->SetFormat(&format);
    primary->Release();
    // Any other success code of SetFormat is reported as S_OK.
    return FAILED(result) ? result : S_OK;
}

HRESULT dsound_device_t::get_listener(IDirectSound3DListener** out) {
    if (!out) return E_INVALIDARG;
    if (!device) return CO_E_NOTINITIALIZED;
    *out = nullptr;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    HRESULT result = device->CreateSoundBuffer(&description, &primary, nullptr);
    if (FAILED(result)) return result;
    result = primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(out));
    primary->Release();
    return FAILED(result) ? result : S_OK;
}

void dsound_device_t::release() {
    if (device) device->Release();
    device = nullptr;
}

dsound_c::~dsound_c() { close(); }

// A device is kept only with its listener, so the listener stands for both.
void dsound_c::close() {
    if (!listener) return;
    listener->Release();
    listener = nullptr;
    for (dsound_sample_c& slot : samples) {
        if (!slot.holds_sound()) continue;
        // Each released slot is counted out here, so active returns to 0 after a close.
        slot.release();
        --active;
    }
    // Deleting the holder releases the IDirectSound8 through its destructor.
    delete device;
    device = nullptr;
    for (dsound_sample_c& slot : samples) slot.device = nullptr;
}

bool dsound_c::init(HINSTANCE, HWND window) {
    close();
    auto made = std::make_unique<dsound_device_t>();
    if (FAILED(made->init(window, DSSCL_PRIORITY, 2, 22050, 16))) return false;
    // Without a listener the device is of no use to a 3D scene: refused.
    if (FAILED(made->get_listener(&listener)) || !listener) {
        // Returning drops made, whose destructor releases the half-opened device.
        listener = nullptr;
        return false;
    }
    listener_parameters.dwSize = sizeof listener_parameters;
    listener->GetAllParameters(&listener_parameters);
    // Ownership moves to this object only now, after the listener was got.
    device = made.release();
    for (dsound_sample_c& slot : samples) slot.device = device;
    return true;
}

bool dsound_c::hold(int index, std::unique_ptr<sound_c> sound,
                    std::unique_ptr<sound_buffer_set_c<IDirectSoundBuffer>> buffers) {
    if (index < 0 || index >= sample_slots) return false;
    dsound_sample_c& slot = samples[size_t(index)];
    // Counted out before and in again after, so replacing a held sound keeps active the same: slot
    // 5 refilled leaves 2 at 2.
    if (slot.holds_sound()) --active;
    slot.hold(std::move(sound), std::move(buffers));
    if (slot.holds_sound()) ++active;
    return true;
}

bool dsound_start(dsound_c& sound, HINSTANCE instance, HWND window, trace_c& log) {
    bool ok = sound.init(instance, window);
    if (ok) log.printf("- DirectSound initialized");
    else log.error("Could not init DirectSound");
    return ok;
}
