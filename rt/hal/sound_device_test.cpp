// DirectSound on the test machine: Wine plays through ALSA, whose "null"
// device takes any sound and throws it away. Without an output device the
// sound device's start fails, is logged, and nothing is kept. Wine reads
// its list of output devices once per process, so each case runs in a
// process of its own.
#ifdef _WIN32

#include "rt/hal/sound_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/trace_lines.h"
#include "ui/wnd_testing.h"

namespace {

const char* const child_variable = "LVX_SOUND_PROCESS";

bool under_wine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

// Wine's ALSA driver lists extra output devices from the registry; with
// none, this machine has no output at all.
void set_alsa_null_device(bool on) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers\\winealsa.drv", 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != 0) {
        return;
    }
    if (on) {
        const char devices[] = "null\0";
        RegSetValueExA(key, "ALSAOutputDevices", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(devices),
                       sizeof devices);
    } else {
        RegDeleteValueA(key, "ALSAOutputDevices");
    }
    RegCloseKey(key);
}

// Runs one test of this program in a new process; its exit code, or -1 when
// it did not end within the test's hang guard (then it is ended).
DWORD run_in_own_process(const char* test) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    const test_child_process_c child("\"" + std::string(program) + "\" --gtest_filter=" + test,
                                     {std::string(child_variable) + "=1"});
    return child.wait().value_or(DWORD(-1));
}

TEST(DirectSound, WithoutAnOutputDeviceLogsAndGoesOn) {
    if (!under_wine()) GTEST_SKIP() << "needs Wine's sound drivers";
    set_alsa_null_device(false);
    EXPECT_EQ(run_in_own_process("DirectSoundProcess.WithoutAnOutputDevice"), 0u);
}

TEST(DirectSound, OnTheNullDevicePrimaryBufferAndSampleSlots) {
    if (!under_wine()) GTEST_SKIP() << "needs Wine's sound drivers";
    set_alsa_null_device(true);
    EXPECT_EQ(run_in_own_process("DirectSoundProcess.OnTheNullDevice:DirectSoundProcess.SlotsStopRewind*:"
                                 "DirectSoundProcess.ReopeningEmpties*"), 0u);
    set_alsa_null_device(false);
}

TEST(DirectSound, DeviceCallsWithoutADevice) {
    dsound_device_t device;
    IDirectSound3DListener* listener = nullptr;
    EXPECT_EQ(device.get_listener(&listener), CO_E_NOTINITIALIZED);
    EXPECT_EQ(device.get_listener(nullptr), E_INVALIDARG);
    dsound_c never_started;  // destroyed without a device: nothing to release
    EXPECT_EQ(never_started.device, nullptr);
}

// The cases above, each in its own process.
class DirectSoundProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv(child_variable)) GTEST_SKIP() << "run by the DirectSound tests in a process of its own";
        ASSERT_NE(make_test_popup(window), nullptr);
    }
    win32_wnd_c window;
    dsound_c sound;
    trace_lines_c log;
};

TEST_F(DirectSoundProcess, WithoutAnOutputDevice) {
    if (dsound_start(sound, test_instance(), window.hwnd, log)) GTEST_SKIP() << "this machine has sound output";
    EXPECT_EQ(log.text(), "error: Could not init DirectSound\n");
    EXPECT_EQ(log.error_count, 1);
    EXPECT_EQ(sound.device, nullptr);
    EXPECT_EQ(sound.listener, nullptr);
}

TEST_F(DirectSoundProcess, OnTheNullDevice) {
    ASSERT_TRUE(dsound_start(sound, test_instance(), window.hwnd, log));
    EXPECT_EQ(log.text(), "- DirectSound initialized\n");
    EXPECT_EQ(log.error_count, 0);
    for (const dsound_sample_c& slot : sound.samples) {
        ASSERT_EQ(slot.device, sound.device);
        ASSERT_FALSE(slot.holds_sound());
    }
    ASSERT_NE(sound.device, nullptr);
    ASSERT_NE(sound.device->device, nullptr);
    ASSERT_NE(sound.listener, nullptr);
    EXPECT_EQ(sound.listener_parameters.dwSize, sizeof(DS3DLISTENER));
    EXPECT_FLOAT_EQ(sound.listener_parameters.flDistanceFactor, DS3D_DEFAULTDISTANCEFACTOR);

    // The device's own account of the primary buffer.
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(sound.device->device->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
    WAVEFORMATEX format{};
    DWORD written = 0;
    EXPECT_EQ(primary->GetFormat(&format, sizeof format, &written), DS_OK);
    primary->Release();
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.nAvgBytesPerSec, 88200u);
}

// A looping secondary buffer of a tenth of a second of silence, playing.
IDirectSoundBuffer* playing_buffer(IDirectSound8* device) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 88200;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_GETCURRENTPOSITION2;
    description.dwBufferBytes = 8820;
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(device->CreateSoundBuffer(&description, &buffer, nullptr))) return nullptr;
    if (FAILED(buffer->Play(0, 0, DSBPLAY_LOOPING))) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

TEST_F(DirectSoundProcess, SlotsStopRewindAndReleaseTheirBuffers) {
    ASSERT_TRUE(dsound_start(sound, test_instance(), window.hwnd, log));
    IDirectSoundBuffer* observed = playing_buffer(sound.device->device);
    IDirectSoundBuffer* left = playing_buffer(sound.device->device);
    ASSERT_NE(observed, nullptr);
    ASSERT_NE(left, nullptr);
    Sleep(30);  // let the play cursor move
    observed->AddRef();  // the test's own reference, to look at it after the slot lets go

    using set_t = sound_buffer_set_c<IDirectSoundBuffer>;
    auto sound_of = [] { return std::make_unique<sound_c>(std::vector<std::byte>(8820)); };
    EXPECT_FALSE(sound.hold(-1, sound_of(), nullptr));
    EXPECT_FALSE(sound.hold(dsound_c::sample_slots, sound_of(), nullptr));
    ASSERT_TRUE(sound.hold(5, sound_of(), std::make_unique<set_t>(std::vector<IDirectSoundBuffer*>{observed})));
    ASSERT_TRUE(sound.hold(6, sound_of(), std::make_unique<set_t>(std::vector<IDirectSoundBuffer*>{left})));
    EXPECT_EQ(sound.active, 2);
    DWORD status = 0;
    ASSERT_EQ(observed->GetStatus(&status), DS_OK);
    ASSERT_TRUE(status & DSBSTATUS_PLAYING);

    // Another sound in slot 5 releases the one it held: stopped and rewound.
    ASSERT_TRUE(sound.hold(5, sound_of(), nullptr));
    EXPECT_EQ(sound.active, 2);
    ASSERT_EQ(observed->GetStatus(&status), DS_OK);
    EXPECT_FALSE(status & DSBSTATUS_PLAYING);
    DWORD play = 1, write = 1;
    ASSERT_EQ(observed->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(observed->Release(), 0u) << "the slot released its reference";
    // Slot 6 still plays; closing the device releases it.
}

// A slot given a sound without buffers is emptied by the close that a new
// init makes, and counted out once however often the device is opened.
TEST_F(DirectSoundProcess, ReopeningEmptiesASlotWithoutBuffersOnce) {
    ASSERT_TRUE(dsound_start(sound, test_instance(), window.hwnd, log));
    ASSERT_TRUE(sound.hold(0, std::make_unique<sound_c>(std::vector<std::byte>(8)), nullptr));
    EXPECT_EQ(sound.active, 1);
    for (int opened = 0; opened < 2; ++opened) {
        ASSERT_TRUE(sound.init(test_instance(), window.hwnd));
        EXPECT_EQ(sound.active, 0) << "after opening again " << opened + 1 << " time(s)";
        EXPECT_FALSE(sound.samples[0].holds_sound());
    }
}

}  // namespace

#endif
