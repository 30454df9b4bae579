// What the atmosphere editor's tools write into the sky, against the
// numbers worked out by hand from the map, compass and clock geometry.

#include "render/scene/sky_placing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/scene/sky.h"

namespace {

int32_t earth(const lvx_sky_c& sky, int32_t id) { return sky.blocks[SKY_BLOCK_EARTH].get_int(id); }
int32_t sun(const lvx_sky_c& sky, int32_t id) { return sky.blocks[SKY_BLOCK_SUN].get_int(id); }
int32_t camera(const lvx_sky_c& sky, int32_t id) { return sky.blocks[SKY_BLOCK_CAMERA].get_int(id); }

void press(lvx_sky_c& sky, int32_t x, int32_t y, int32_t zone) {
    float u = 0, v = 0;
    zone = sky_hit_test(x, y, u, v, zone);
    ASSERT_GE(zone, 0) << x << "," << y;
    sky_apply_zone(sky, zone, u, v);
}

TEST(SkyPlacing, MapPointsGiveThePlace) {
    struct case_t {
        int32_t x, y, latdeg, latmin, lngdeg, lngmin;
    };
    const case_t cases[] = {
        {2, 2, -89, 19, -179, 18},                              // (0.5 / 260 x 360 - 180) x 60 = -10758.3 minutes
        {262, 134, 89, 59, 179, 59},                            // beyond the map: clamped
        {400, -50, -89, 59, 179, 59}, {132, 68, 0, 40, 0, 41},  // 130.5 / 260 x 360 - 180 = 0.6923 deg = 41.5 min
        {131, 67, 0, 40, 0, 41},                                // as far west and north of 0: the sign is lost
    };
    for (const case_t& c : cases) {
        lvx_sky_c sky;
        press(sky, c.x, c.y, SKY_ZONE_MAP);
        EXPECT_EQ(earth(sky, SKY_LATDEG), c.latdeg) << c.x << "," << c.y;
        EXPECT_EQ(earth(sky, SKY_LATMIN), c.latmin) << c.x << "," << c.y;
        EXPECT_EQ(earth(sky, SKY_LNGDEG), c.lngdeg) << c.x << "," << c.y;
        EXPECT_EQ(earth(sky, SKY_LNGMIN), c.lngmin) << c.x << "," << c.y;
    }
}

TEST(SkyPlacing, PanelZonesByTheirSquares) {
    float u = 0, v = 0;
    EXPECT_EQ(sky_hit_test(129, 40, u, v, -1), SKY_ZONE_NONE);
    EXPECT_EQ(sky_hit_test(130, 17, u, v, -1), SKY_ZONE_COMPASS);
    EXPECT_EQ(sky_hit_test(179, 66, u, v, -1), SKY_ZONE_COMPASS);
    EXPECT_EQ(sky_hit_test(180, 40, u, v, -1), SKY_ZONE_NONE);  // right edge excluded
    EXPECT_EQ(sky_hit_test(200, 18, u, v, -1), SKY_ZONE_CLOCK);
    EXPECT_FLOAT_EQ(u, -24.5f / 49);  // the clock's coordinates are centred
    EXPECT_FLOAT_EQ(v, -24.5f / 49);
    EXPECT_EQ(sky_hit_test(250, 40, u, v, -1), SKY_ZONE_NONE);
    EXPECT_EQ(sky_hit_test(5, 5, u, v, SKY_ZONE_COMPASS), SKY_ZONE_COMPASS);  // a drag outside goes on
}

TEST(SkyPlacing, DialAngleFollowsAtan2) {
    const float pi = 3.14159265f;
    EXPECT_FLOAT_EQ(sky_dial_angle(0, 1), pi / 2);
    EXPECT_FLOAT_EQ(sky_dial_angle(0, -1), 3 * pi / 2);
    EXPECT_FLOAT_EQ(sky_dial_angle(1, 0), 0);
    EXPECT_FLOAT_EQ(sky_dial_angle(-1, 0), pi);
    for (float d : {-2.0f, -0.3f, 0.4f, 3.0f})
        for (float e : {-1.5f, -0.2f, 0.7f, 2.0f}) {
            float expected = std::atan2(e, d);
            if (expected <= -pi / 2) expected += 2 * pi;
            EXPECT_NEAR(sky_dial_angle(d, e), expected, 2e-6) << d << "," << e;
        }
}

TEST(SkyPlacing, CompassSetsTheHeading) {
    struct case_t {
        int32_t x, y, heading;
    };
    // Column 154 and row 41 give u = 0.5 and v = 0.5: the compass's axes.
    const case_t cases[] = {{154, 20, 0}, {178, 41, 90}, {131, 41, -90}, {154, 66, -180}};
    for (const case_t& c : cases) {
        lvx_sky_c sky;
        press(sky, c.x, c.y, -1);
        EXPECT_EQ(earth(sky, SKY_HEADING), c.heading) << c.x << "," << c.y;
    }
    lvx_sky_c sky;
    press(sky, 177, 18, -1);  // the diagonal: 45 degrees, give or take the rounding of u and v
    EXPECT_NEAR(earth(sky, SKY_HEADING), 45, 1);
}

TEST(SkyPlacing, ClockKeepsTheHalfOfTheDay) {
    struct case_t {
        int32_t hour_before, x, y, hour, minute;
    };
    // The dial is 68 canvas pixels across around (225, 43): its 6 o'clock
    // mark lies at (224, 73), below the zone's square, where a drag reaches.
    const case_t cases[] = {
        {15, 224, 73, 18, 0}, {3, 224, 73, 6, 0}, {12, 224, 10, 12, 0}, {0, 224, 10, 0, 0}, {23, 224, 10, 12, 0},
    };
    for (const case_t& c : cases) {
        lvx_sky_c sky;
        sky.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, c.hour_before);
        float u = 0, v = 0;
        ASSERT_EQ(sky_hit_test(c.x, c.y, u, v, SKY_ZONE_CLOCK), SKY_ZONE_CLOCK);
        sky_apply_zone(sky, SKY_ZONE_CLOCK, u, v);
        EXPECT_EQ(sun(sky, SKY_HOUR), c.hour) << c.hour_before << " " << c.x << "," << c.y;
        EXPECT_EQ(sun(sky, SKY_MINUTE), c.minute) << c.hour_before << " " << c.x << "," << c.y;
    }
}

TEST(SkyPlacing, CameraWrapsHeadingAndClampsTilt) {
    struct case_t {
        int32_t heading, tilt, pan_out, tilt_out;
    };
    const case_t cases[] = {{-1, 45, 359, 45}, {-360, 0, 0, 1},  {-361, 90, 359, 89},
                            {360, 1, 0, 1},    {725, 89, 5, 89}, {359, -20, 359, 1},
                            {INT32_MIN, INT32_MIN, 232, 1}, {INT32_MAX, INT32_MAX, 127, 89}};
    for (const case_t& c : cases) {
        lvx_sky_c sky;
        sky_set_camera(sky, c.heading, c.tilt);
        EXPECT_EQ(camera(sky, SKY_PAN), c.pan_out) << c.heading;
        EXPECT_EQ(camera(sky, SKY_TILT), c.tilt_out) << c.tilt;
    }
}

TEST(SkyPlacing, WheelStepsZoomWithinRange) {
    struct case_t {
        int32_t zoom, delta, out;
    };
    const case_t cases[] = {{100, -120, 100}, {10, 120, 0}, {50, 120, 35}, {50, -1, 65}, {95, 0, 100},
                            // a file's zoom far outside the range steps from the range's end
                            {INT32_MAX, -120, 100}, {INT32_MIN, 120, 0}, {INT32_MAX, 120, 85}};
    for (const case_t& c : cases) {
        lvx_sky_c sky;
        sky.blocks[SKY_BLOCK_CAMERA].set_int(SKY_ZOOM, c.zoom);
        sky_step_zoom(sky, c.delta);
        EXPECT_EQ(camera(sky, SKY_ZOOM), c.out) << c.zoom << " " << c.delta;
    }
}

}  // namespace
