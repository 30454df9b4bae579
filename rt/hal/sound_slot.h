#pragma once
// The sound device's sample slots: a loaded sound, the group of device
// buffers that play it, and the slot that holds both. Written over the
// buffer type so that the teardown runs natively too; on Windows the buffer
// is IDirectSoundBuffer (sound_device.h). A slot is used on the engine's
// thread only.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

struct dsound_device_t;

// DirectSound's values, spelled out so that this header needs no windows.h.
constexpr unsigned long sound_status_playing = 0x1;          // DSBSTATUS_PLAYING
constexpr long sound_not_initialized = long(0x800401F0UL);  // CO_E_NOTINITIALIZED

// A loaded sound: its data, freed with it.
class sound_c {
public:
    explicit sound_c(std::vector<std::byte> data) : bytes(std::move(data)) {}
    virtual ~sound_c() = default;

    const std::vector<std::byte>& data() const { return bytes; }

private:
    std::vector<std::byte> bytes;
};

// The device buffers of one sound. The set holds one reference of each
// buffer and releases it with the set.
template <class Buffer>
class sound_buffer_set_c {
public:
    explicit sound_buffer_set_c(std::vector<Buffer*> held) : buffers(std::move(held)) {}
    sound_buffer_set_c(const sound_buffer_set_c&) = delete;
    sound_buffer_set_c& operator=(const sound_buffer_set_c&) = delete;
    virtual ~sound_buffer_set_c() {
        for (Buffer* buffer : buffers)
            if (buffer) buffer->Release();
    }

    // Stop on each buffer: sound_not_initialized without buffers, else the
    // OR of the buffers' results.
    long stop() {
        return each([](Buffer* buffer) { return long(buffer->Stop()); });
    }
    // Each buffer back to its start, results as for stop.
    long rewind() {
        return each([](Buffer* buffer) { return long(buffer->SetCurrentPosition(0)); });
    }
    // Whether one of the buffers reports that it plays; asked in turn until
    // one does.
    bool playing() const {
        for (Buffer* buffer : buffers) {
            unsigned long status = 0;
            if (buffer && buffer->GetStatus(&status) >= 0 && (status & sound_status_playing)) return true;
        }
        return false;
    }

    const std::vector<Buffer*>& held() const { return buffers; }

private:
    template <class Call>
    long each(Call call) {
        if (buffers.empty()) return sound_not_initialized;
        long result = 0;
        for (Buffer* buffer : buffers)
            if (buffer) result |= call(buffer);
        return result;
    }

    std::vector<Buffer*> buffers;
};

// One of the device's sample slots: empty until a sound and its buffers are
// put in. The three settings are the slot's defaults.
template <class Buffer>
class sample_c {
public:
    sample_c() = default;
    sample_c(const sample_c&) = delete;
    sample_c& operator=(const sample_c&) = delete;
    virtual ~sample_c() { release(); }

    bool holds_sound() const { return sound != nullptr; }

    // Takes over a sound and the buffers that play it, releasing what the
    // slot held before.
    void hold(std::unique_ptr<sound_c> loaded, std::unique_ptr<sound_buffer_set_c<Buffer>> playing) {
        release();
        sound = std::move(loaded);
        buffers = std::move(playing);
    }

    // A buffer set still playing is stopped and rewound first; then the
    // sound and the buffers go, whichever of them the slot holds.
    void release() {
        if (buffers && buffers->playing()) {
            buffers->stop();
            buffers->rewind();
        }
        sound.reset();
        buffers.reset();
        uses = 0;
    }

    std::unique_ptr<sound_c> sound;
    dsound_device_t* device = nullptr;  // the device's, set when it opens
    std::unique_ptr<sound_buffer_set_c<Buffer>> buffers;
    int uses = 0, next_buffer = 0;
    int volume = 100;
    float min_distance = 5.0f, max_distance = 20.0f;
};
