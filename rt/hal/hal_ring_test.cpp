// Ring placement of memory draws and the runs of changed slots.
#include "rt/hal/hal_ring.h"

#include <gtest/gtest.h>

namespace {

TEST(HalRing, AppendsUntilFullThenStartsOverAndRefusesWhatNeverFits) {
    struct case_t {
        uint32_t position;
        uint64_t bytes;
        bool fits, discard;
        uint32_t start;
    } cases[] = {
        {0, 8000, true, false, 0},          // the first draw of a fresh ring
        {64000, 1536, true, false, 64000},  // exactly up to the end
        {64000, 1537, true, true, 0},       // one byte past: a new pass
        {100, 65536, true, true, 0},        // the whole ring
        {0, 65536, true, false, 0},
        {0, 65537, false, false, 0},  // never fits, wherever the ring stands
        {0, uint64_t(1) << 40, false, false, 0},
    };
    for (const case_t& c : cases) {
        hal_ring_place_t place = hal_ring_place(c.position, c.bytes, 65536);
        EXPECT_EQ(place.fits, c.fits) << c.position << " + " << c.bytes;
        EXPECT_EQ(place.discard, c.discard) << c.position << " + " << c.bytes;
        EXPECT_EQ(place.start, c.start) << c.position << " + " << c.bytes;
    }
}

TEST(HalRing, ChangedSlotsFormOneRun) {
    int32_t current[16], pending[16];
    for (int32_t i = 0; i < 16; ++i) current[i] = pending[i] = -1;
    int32_t first = 0, last = 0;
    EXPECT_FALSE(hal_changed_range(current, pending, 16, first, last));
    pending[2] = 7;
    pending[5] = 9;
    ASSERT_TRUE(hal_changed_range(current, pending, 16, first, last));
    EXPECT_EQ(first, 2);  // slots 2 to 5: four views in one call
    EXPECT_EQ(last, 5);
    current[2] = 7;
    ASSERT_TRUE(hal_changed_range(current, pending, 16, first, last));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 5);
}

}  // namespace
