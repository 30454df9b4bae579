#include "rt/hal/sound_device.h"

#include "foundation/trace.h"

HRESULT dsound_device_t::init(HWND window, DWORD level, int channels, int samples_per_second, int bits_per_sample) {
    release();
    HRESULT result = DirectSoundCreate8(nullptr, &device, nullptr);
    if (FAILED(result)) {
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
    format.nBlockAlign = WORD(channels * (bits_per_sample / 8));
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    result = primary->SetFormat(&format);
    primary->Release();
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

void dsound_c::close() {
    if (listener) listener->Release();
    listener = nullptr;
    delete device;
    device = nullptr;
}

bool dsound_c::init(HINSTANCE, HWND window) {
    close();
    auto* made = new dsound_device_t();
    if (FAILED(made->init(window, DSSCL_PRIORITY, 2, 22050, 16))) {
        delete made;
        return false;
    }
    if (SUCCEEDED(made->get_listener(&listener)) && listener) {
        listener_parameters.dwSize = sizeof listener_parameters;
        listener->GetAllParameters(&listener_parameters);
    }
    device = made;
    return true;
}

bool dsound_start(dsound_c& sound, HINSTANCE instance, HWND window, trace_c& log) {
    bool ok = sound.init(instance, window);
    log.printf(ok ? "- DirectSound initialized" : "Could not init DirectSound");
    return ok;
}
