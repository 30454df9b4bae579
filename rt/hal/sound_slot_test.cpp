/*
 * Tests the sample slot and its buffer set against a fake device buffer that appends the name of
 * each call it gets to one shared string, so the order of calls across several buffers can be
 * compared as a single line of text. Each test owns its fakes in a vector that outlives the slot,
 * so after the slot has gone the test can still read each buffer's playing flag, position and
 * reference count. set_of hands the set pointers into that vector, so the vector must not grow
 * while the set is alive.
 */
#include "rt/hal/sound_slot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A device buffer that writes down what it is asked.
struct fake_buffer_t {
    // Every fake in a test points at the same string, so the log interleaves the calls made to all
    // of its buffers.
    std::string* calls;
    bool playing = false;
    long stop_result = 0;
    // Starts at 1, the one reference the set takes over. A count of 0 afterwards means one
    // release; a second release would leave -1.
    int references = 1;
    // A non-zero start, so that a rewind to 0 shows in the test.
    unsigned long position = 77;

    long Stop() {
        *calls += "stop ";
        playing = false;
        return stop_result;
    }
    long SetCurrentPosition(unsigned long at) {
        *calls += "rewind ";
        position = at;
        return 0;
    }
    long GetStatus(unsigned long* status) {
        *calls += "status ";
        *status = playing ? sound_status_playing : 0;
        return 0;
    }
    // Not logged, so the expected call strings hold only status, stop and rewind; the reference
    // count checks the releases instead.
    unsigned long Release() { return static_cast<unsigned long>(--references); }
};

using set_t = sound_buffer_set_c<fake_buffer_t>;

// The set holds pointers into buffers, so that vector must outlive the set and must not reallocate
// meanwhile.
std::unique_ptr<set_t> set_of(std::vector<fake_buffer_t>& buffers) {
    std::vector<fake_buffer_t*> held;
    for (fake_buffer_t& b : buffers) held.push_back(&b);
    return std::make_unique<set_t>(held);
}

TEST(SoundSlot, ANewSlotIsEmptyWithItsDefaults) {
    sample_c<fake_buffer_t> slot;
    EXPECT_FALSE(slot.holds_sound());
    EXPECT_EQ(slot.buffers, nullptr);
    EXPECT_EQ(slot.device, nullptr);
    EXPECT_EQ(slot.uses, 0);
    EXPECT_EQ(slot.next_buffer, 0);
    EXPECT_EQ(slot.volume, 100);
    EXPECT_EQ(slot.min_distance, 5.0f);
    EXPECT_EQ(slot.max_distance, 20.0f);
    slot.release();  // nothing held: nothing asked
}

TEST(SoundSlot, ReleaseStopsAndRewindsEveryBufferOnlyWhenOnePlays) {
    struct {
        bool first_playing, second_playing;
        const char* calls;  // in order, over both buffers
    } cases[] = {
        // Asked in turn until one plays; then every buffer is stopped, then every one rewound.
        {false, true, "status status stop stop rewind rewind "},
        {true, false, "status stop stop rewind rewind "},
        {false, false, "status status "},
    };
    // Trace of the first case: status on buffer 0 (idle), status on buffer 1 (playing), then stop
    // on both and rewind on both. In the second case the first status already answers, so one
    // status is logged.
    for (const auto& c : cases) {
        std::string calls;
        // Two copies of one fake, so both log into calls.
        std::vector<fake_buffer_t> buffers(2, fake_buffer_t{&calls});
        buffers[0].playing = c.first_playing;
        buffers[1].playing = c.second_playing;
        {
            sample_c<fake_buffer_t> slot;
            slot.hold(std::make_unique<sound_c>(std::vector<std::byte>(64)), set_of(buffers));
            slot.uses = 3;
            ASSERT_TRUE(slot.holds_sound());
            slot.release();
            EXPECT_FALSE(slot.holds_sound());
            EXPECT_EQ(slot.buffers, nullptr);
            EXPECT_EQ(slot.uses, 0);
            EXPECT_EQ(calls, c.calls);
            // The buffers are gone after the first release, so playing() is not asked again and
            // the log stays as it was.
            slot.release();  // a second release asks nothing more
            EXPECT_EQ(calls, c.calls);
        }
        // The slot's destructor ran a third release, yet each count is 0: the set's references
        // went once, with the first release.
        for (const fake_buffer_t& b : buffers) {
            EXPECT_FALSE(b.playing);
            EXPECT_EQ(b.references, 0) << "each buffer's reference is released once";
        }
        const bool rewound = c.first_playing || c.second_playing;
        // A rewind happens only when some buffer played; otherwise buffer 0 keeps its start of 77.
        EXPECT_EQ(buffers[0].position, rewound ? 0u : 77u);
    }
}

// The slot is only destroyed, never released by hand. Only the third buffer plays, so all three
// statuses are asked before every buffer is stopped and then rewound.
TEST(SoundSlot, DestroyingASlotReleasesWhatItHolds) {
    std::string calls;
    std::vector<fake_buffer_t> buffers(3, fake_buffer_t{&calls});
    buffers[2].playing = true;
    {
        sample_c<fake_buffer_t> slot;
        slot.hold(std::make_unique<sound_c>(std::vector<std::byte>(8)), set_of(buffers));
    }
    EXPECT_EQ(calls, "status status status stop stop stop rewind rewind rewind ");
    for (const fake_buffer_t& b : buffers) EXPECT_EQ(b.references, 0);
}

// A sound given without buffers is still the slot's to free: the slot is
// empty after a release, so a device counting its slots counts it once.
TEST(SoundSlot, ASoundWithoutBuffersGoesWithTheRelease) {
    sample_c<fake_buffer_t> slot;
    slot.hold(std::make_unique<sound_c>(std::vector<std::byte>(8)), nullptr);
    slot.uses = 2;
    ASSERT_TRUE(slot.holds_sound());
    slot.release();
    EXPECT_FALSE(slot.holds_sound());
    EXPECT_EQ(slot.sound, nullptr);
    EXPECT_EQ(slot.uses, 0);
}

TEST(SoundSlot, BufferSetResults) {
    std::string calls;
    // With no buffers, stop and rewind return sound_not_initialized, not 0, and playing is false.
    set_t empty({});
    EXPECT_EQ(empty.stop(), sound_not_initialized);
    EXPECT_EQ(empty.rewind(), sound_not_initialized);
    EXPECT_FALSE(empty.playing());

    std::vector<fake_buffer_t> buffers(2, fake_buffer_t{&calls});
    buffers[0].stop_result = 0x10;
    buffers[1].stop_result = 0x01;
    auto set = set_of(buffers);
    // 0x10 | 0x01 = 0x11.
    EXPECT_EQ(set->stop(), 0x11);  // the OR of the buffers' results
    EXPECT_EQ(set->rewind(), 0);
}

}  // namespace
