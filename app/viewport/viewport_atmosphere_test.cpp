#include "app/viewport/viewport_atmosphere.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "render/scene/sky.h"

namespace {

void set_hour(lvx_sky_c& sky, int hour) {
    sky.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, hour);
    sky.update();
}

std::vector<float> dome_of(const lvx_sky_c& sky) {
    std::vector<float> v(size_t(viewport_sky_vertices) * viewport_sky_floats_per_vertex);
    viewport_sky_dome(sky, v.data());
    return v;
}

std::vector<float> held_dome(const viewport_atmosphere_c& atmosphere) {
    std::vector<float> v(size_t(viewport_sky_vertices) * viewport_sky_floats_per_vertex, -1.0f);
    EXPECT_TRUE(atmosphere.dome(v.data()));
    return v;
}

// The sky changed in place, as the atmosphere editor changes it, reaches
// the reader only with the next refresh; a refresh without a change hands
// nothing over.
TEST(ViewportAtmosphere, TheSkyReachesTheReaderOnlyWhenHandedOver) {
    lvx_sky_c sky;
    viewport_atmosphere_c atmosphere;
    float untouched = -3.0f;
    EXPECT_FALSE(atmosphere.dome(&untouched));
    EXPECT_EQ(untouched, -3.0f);
    EXPECT_EQ(atmosphere.sun_dir(), (std::array<double, 3>{0, 0, 0}));

    set_hour(sky, 9);
    const std::vector<float> morning = dome_of(sky);
    const std::array<double, 3> morning_sun{sky.sun_dir[0], sky.sun_dir[1], sky.sun_dir[2]};
    EXPECT_TRUE(atmosphere.refresh(sky));
    EXPECT_FALSE(atmosphere.refresh(sky));

    set_hour(sky, 16);
    const std::array<double, 3> afternoon_sun{sky.sun_dir[0], sky.sun_dir[1], sky.sun_dir[2]};
    ASSERT_NE(morning_sun, afternoon_sun);
    EXPECT_EQ(held_dome(atmosphere), morning);
    EXPECT_EQ(atmosphere.sun_dir(), morning_sun);

    EXPECT_TRUE(atmosphere.refresh(sky));
    const std::vector<float> afternoon = dome_of(sky);
    ASSERT_NE(afternoon, morning);
    EXPECT_EQ(held_dome(atmosphere), afternoon);
    EXPECT_EQ(atmosphere.sun_dir(), afternoon_sun);

    // Only the turbidity changed: the sun stays, the dome's colours do not.
    sky.blocks[SKY_BLOCK_GAS].set_int(SKY_TURBIDITY, 60);
    sky.update();
    EXPECT_TRUE(atmosphere.refresh(sky));
    EXPECT_NE(held_dome(atmosphere), afternoon);
    EXPECT_EQ(atmosphere.sun_dir(), afternoon_sun);
}

// A reader on another thread, as the engine's frames are, while the owning
// thread moves the sun between two hours and hands the sky over: each dome
// read is one of the two whole, never the sky itself.
TEST(ViewportAtmosphere, AReaderThreadSeesOnlyWholeHandedOverDomesWhileTheSkyChanges) {
    lvx_sky_c sky;
    set_hour(sky, 10);
    const std::vector<float> ten = dome_of(sky);
    set_hour(sky, 17);
    const std::vector<float> five = dome_of(sky);
    viewport_atmosphere_c atmosphere;
    atmosphere.refresh(sky);

    std::atomic<bool> done{false};
    std::atomic<int32_t> reads{0}, mixed{0};
    std::thread reader([&] {
        std::vector<float> v(ten.size());
        while (!done.load()) {
            atmosphere.dome(v.data());
            atmosphere.sun_dir();
            if (v != ten && v != five) ++mixed;
            ++reads;
        }
    });
    for (int32_t i = 0; i < 6; ++i) {
        for (const int hour : {10, 17}) {
            set_hour(sky, hour);
            atmosphere.refresh(sky);
        }
    }
    while (reads.load() < 2) std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}

}  // namespace
