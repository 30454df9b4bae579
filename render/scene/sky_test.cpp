/*
 * Tests lvx_sky_c's parameter blocks and its astronomy. The blocks must have their names, value
 * counts and defaults, and only some values may report changes to the sky. notify forwards to a
 * listener without recomputing, while update and set_frame recompute. The default moment and place
 * must give known Julian day, latitude, disc sizes and orthonormal disc frames. The date, time,
 * heading and timestep must move the results as the calendar and geometry require, and the
 * direction helpers must map directions to angles and map coordinates.
 */
#include "render/scene/sky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "ui/pblock/pblock_testing.h"

namespace {

using std::numbers::pi;

// Writes the value without recomputing anything. Tests call update or set_frame where they need
// the derived fields, while julian_day, latitude and longitude read the blocks directly.
void set(lvx_sky_c& sky, SKY_BLOCK block, int32_t id, int32_t value) { sky.blocks[block].set_int(id, value); }

double sky_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST(SkyBlocks, NamesKeysDefaultsAndListeners) {
    lvx_sky_c sky;
    EXPECT_EQ(sky.block_count(), 7);
    EXPECT_STREQ(sky.type_name(3), "sky");
    EXPECT_EQ(sky.type_id(), 0);
    const char* names[] = {"earth", "sun", "moon", "gas", "preview", "animation", "camera"};
    const int32_t counts[] = {5, 9, 2, 2, 2, 2, 3};
    for (int b = 0; b < 7; ++b) {
        EXPECT_STREQ(sky.blocks[b].name, names[b]);
        EXPECT_EQ(sky.blocks[b].value_count(), counts[b]) << names[b];
    }
    struct row_t {
        SKY_BLOCK block;
        int32_t id;
        const char* name;
        int32_t def;
        bool notifies;
    };
    const row_t rows[] = {
        {SKY_BLOCK_EARTH, SKY_LATDEG, "Latdeg", -40, true},   {SKY_BLOCK_EARTH, SKY_HEADING, "Heading", 0, true},
        {SKY_BLOCK_SUN, SKY_SUN_USE, "Use", 1, false},        {SKY_BLOCK_SUN, SKY_GMT, "GMT", 1, true},
        {SKY_BLOCK_SUN, SKY_BLENDING, "Blending", 0, false},  {SKY_BLOCK_MOON, SKY_MOON_USE, "Use", 0, true},
        {SKY_BLOCK_GAS, SKY_TURBIDITY, "Turbidity", 30, true}, {SKY_BLOCK_GAS, SKY_AEROSOL, "Aerosol", 20, true},
        {SKY_BLOCK_PREVIEW, SKY_EXPOSURE, "Exposure", 100, true},
        {SKY_BLOCK_PREVIEW, SKY_PREVIEW_QUALITY, "Preview", 5, false},
        {SKY_BLOCK_ANIMATION, SKY_USE_TIMESTEP, "Use timestep", 0, false},
        {SKY_BLOCK_CAMERA, SKY_PAN, "Pan", 100, false},        {SKY_BLOCK_CAMERA, SKY_ZOOM, "Zoom", 25, false},
    };
    for (const row_t& r : rows) {
        const pvalue_c* v = sky.blocks[r.block].value(r.id);
        ASSERT_NE(v, nullptr) << r.name;
        EXPECT_STREQ(v->name, r.name);
        EXPECT_EQ(sky.blocks[r.block].get_int(r.id), r.def) << r.name;
        // A value notifies exactly when its listener is the sky, seen as its pnotifier_c base.
        EXPECT_EQ(v->listener == static_cast<pnotifier_c*>(&sky), r.notifies) << r.name;
    }
    const pvalue_c* timestep = sky.blocks[SKY_BLOCK_ANIMATION].value(SKY_TIMESTEP);
    EXPECT_EQ(timestep->value.type(), PDATA_FLOAT);
    EXPECT_FLOAT_EQ(timestep->value.get_float(), 5.0f);
    EXPECT_EQ(sky.blocks[SKY_BLOCK_ANIMATION].value(SKY_USE_TIMESTEP)->width, 18);
    EXPECT_EQ(sky.blocks[SKY_BLOCK_SUN].value(SKY_BLENDING)->combo_count(), 10);
    // The blending combo's ten entries end with "Layer #9".
    EXPECT_STREQ(sky.blocks[SKY_BLOCK_SUN].value(SKY_BLENDING)->list_texts[9], "Layer #9");
}

TEST(SkyBlocks, NotifyForwardsToTheListenerWithoutRecomputing) {
    lvx_sky_c sky;
    sky.notify(&sky.blocks[SKY_BLOCK_SUN], SKY_HOUR);  // no listener: nothing happens
    test_listener_c listener;
    sky.listener = &listener;
    const double zenith = sky.sun_zenith;
    set(sky, SKY_BLOCK_SUN, SKY_HOUR, 20);
    // The listener is called once with the changed block and id. The sun's zenith stays put until
    // set_frame recomputes it.
    sky.blocks[SKY_BLOCK_SUN].notify_changed(SKY_HOUR);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last_block, &sky.blocks[SKY_BLOCK_SUN]);
    EXPECT_EQ(listener.last_id, SKY_HOUR);
    EXPECT_EQ(sky.sun_zenith, zenith);
    sky.set_frame(0);
    EXPECT_NE(sky.sun_zenith, zenith);
}

TEST(SkyAstronomy, DefaultsStandWhereTheyShould) {
    lvx_sky_c sky;
    EXPECT_EQ(sky.frame, 0);
    EXPECT_NEAR(sky.julian_day(), 2454700.0625, 1e-9);  // 21 August 2008, 13:30 UT
    // The default place, −40°26', is −40.4333° × π/180 ≈ −0.70569 rad.
    EXPECT_NEAR(sky.latitude(), -0.70569, 1e-5);
    EXPECT_NEAR(sky.sun_radius, 18978, 1);
    EXPECT_NEAR(sky.moon_radius, 18944, 1);
    // Exact equality: the solid angles are fixed values, not results of the date.
    EXPECT_EQ(sky.sun_solid_angle, 6.7443e-5);
    EXPECT_EQ(sky.moon_solid_angle, 6.72e-5);
    EXPECT_DOUBLE_EQ(sky.turbidity, 3.0);
    EXPECT_DOUBLE_EQ(sky.aerosol, 2.0);
}

TEST(SkyAstronomy, DiscFramesAreOrthonormal) {
    lvx_sky_c sky;
    const double* sun[3] = {sky.sun_dir, sky.sun_u, sky.sun_v};
    const double* moon[3] = {sky.moon_dir, sky.moon_t, sky.moon_b};
    for (const auto* frame : {sun, moon}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(sky_dot(frame[i], frame[i]), 1.0, 1e-9);
            for (int j = i + 1; j < 3; ++j) EXPECT_NEAR(sky_dot(frame[i], frame[j]), 0.0, 1e-9);
        }
    }
    EXPECT_NEAR(sky.sun_dir[2], std::cos(sky.sun_zenith), 1e-12);
    // remainder brings the azimuth into −π..π, where atan2 answers.
    EXPECT_NEAR(std::atan2(sky.sun_dir[1], sky.sun_dir[0]), std::remainder(sky.sun_azimuth, 2 * pi), 1e-9);
}

TEST(SkyAstronomy, JulianDayCountsJanuaryAsMonthThirteen) {
    lvx_sky_c sky;
    set(sky, SKY_BLOCK_SUN, SKY_YEAR, 2000);
    set(sky, SKY_BLOCK_SUN, SKY_MONTH, 1);
    set(sky, SKY_BLOCK_SUN, SKY_DAY, 1);
    set(sky, SKY_BLOCK_SUN, SKY_GMT, 0);
    set(sky, SKY_BLOCK_SUN, SKY_HOUR, 12);
    set(sky, SKY_BLOCK_SUN, SKY_MINUTE, 0);
    EXPECT_EQ(sky.julian_day(), 2451545.0);  // the J2000 epoch
    set(sky, SKY_BLOCK_SUN, SKY_MONTH, 2);
    set(sky, SKY_BLOCK_SUN, SKY_DAY, 31);  // no such day: counted on into March
    // 2000 is a leap year, so 31 February is 2 March.
    const double feb31 = sky.julian_day();
    set(sky, SKY_BLOCK_SUN, SKY_MONTH, 3);
    set(sky, SKY_BLOCK_SUN, SKY_DAY, 2);
    EXPECT_EQ(feb31, sky.julian_day());
}

TEST(SkyAstronomy, PlaceAnglesTakeTheirSignFromTheDegrees) {
    constexpr double deg = pi / 180;
    lvx_sky_c sky;
    set(sky, SKY_BLOCK_EARTH, SKY_LATDEG, 0);
    set(sky, SKY_BLOCK_EARTH, SKY_LATMIN, 30);
    // 30 minutes with zero degrees gives +0.5° ≈ 0.0087266 rad. With −3 degrees, the 42 minutes
    // add to the magnitude and take the minus sign.
    EXPECT_NEAR(sky.latitude(), 0.0087266, 1e-7);
    set(sky, SKY_BLOCK_EARTH, SKY_LNGDEG, -3);
    set(sky, SKY_BLOCK_EARTH, SKY_LNGMIN, 42);
    EXPECT_NEAR(sky.longitude(), -(3 + 42 / 60.0) * deg, 1e-6);
}

TEST(SkyAstronomy, TimestepFramesMoveTheClock) {
    lvx_sky_c animated, later;
    set(animated, SKY_BLOCK_ANIMATION, SKY_USE_TIMESTEP, 1);
    // Twelve frames of the default 5-minute step add an hour to the default 14:30, matching 15:30
    // in later.
    animated.set_frame(12);
    set(later, SKY_BLOCK_SUN, SKY_HOUR, 15);
    later.update();
    EXPECT_NEAR(animated.julian_day(), later.julian_day(), 1e-9);
    EXPECT_NEAR(animated.sun_zenith, later.sun_zenith, 1e-5);
    EXPECT_NEAR(animated.sun_azimuth, later.sun_azimuth, 1e-5);
    EXPECT_NEAR(animated.moon_zenith, later.moon_zenith, 1e-5);

    lvx_sky_c still;
    const double zenith = still.sun_zenith;
    // With the timestep off, the frame moves no clock.
    still.set_frame(12);
    EXPECT_EQ(still.sun_zenith, zenith);
}

TEST(SkyAstronomy, HeadingTurnsOnlyTheAzimuths) {
    lvx_sky_c plain, turned;
    set(turned, SKY_BLOCK_EARTH, SKY_HEADING, 90);
    turned.update();
    // A heading of 90 adds exactly π/2 to both azimuths; the zeniths stay bit for bit the same.
    EXPECT_NEAR(turned.sun_azimuth - plain.sun_azimuth, pi / 2, 1e-6);
    EXPECT_NEAR(turned.moon_azimuth - plain.moon_azimuth, pi / 2, 1e-6);
    EXPECT_EQ(turned.sun_zenith, plain.sun_zenith);
    EXPECT_EQ(turned.moon_zenith, plain.moon_zenith);
}

TEST(SkyAstronomy, SunDiscKeepsItsSizeThroughTheDay) {
    lvx_sky_c sky;
    const double radius = sky.sun_radius;
    for (int hour : {0, 6, 12, 18}) {
        set(sky, SKY_BLOCK_SUN, SKY_HOUR, hour);
        sky.update();
        EXPECT_EQ(sky.sun_radius, radius);
    }
}

TEST(SkyAstronomy, EarthNormalGivesTheSunsHeightEverywhere) {
    lvx_sky_c sky;
    for (int hour : {3, 9, 14, 21}) {
        set(sky, SKY_BLOCK_SUN, SKY_HOUR, hour);
        sky.update();
        float n[3], s[3];
        sky.earth_normal(sky.latitude(), sky.longitude(), n, s);
        // The surface normal dotted with the sun direction gives the sun's height, cos zenith, at
        // any hour. The float outputs leave room of 1e-5.
        EXPECT_NEAR(n[0] * s[0] + n[1] * s[1] + n[2] * s[2], std::cos(sky.sun_zenith), 1e-5) << hour;
    }
}

TEST(SkyDirections, AnglesOfDirections) {
    double theta = 0, phi = 0;
    const double low[3] = {0, std::sqrt(1 - 0.04), -0.2};
    // With clamping, a ray below the horizon reads as θ = π/2. Without it, θ = acos(−0.2) ≈
    // 1.7722.
    direction_to_angles(low, theta, phi, true);
    EXPECT_DOUBLE_EQ(theta, pi / 2);
    direction_to_angles(low, theta, phi, false);
    EXPECT_NEAR(theta, 1.7722, 1e-4);

    const double north[3] = {0, 1, 0};
    direction_to_angles(north, theta, phi, false);
    EXPECT_DOUBLE_EQ(phi, pi / 2);
    const double east[3] = {1, 0, 0};
    direction_to_angles(east, theta, phi, false);
    EXPECT_NEAR(phi, 0, 1e-15);

    // Lengths slightly above 1 still give exactly 0 and π rather than NaN.
    const double above[3] = {0, 0, 1.0000001};
    direction_to_angles(above, theta, phi, false);
    EXPECT_EQ(theta, 0.0);
    const double below[3] = {0, 0, -1.0000001};
    direction_to_angles(below, theta, phi, false);
    EXPECT_EQ(theta, pi);
}

TEST(SkyDirections, MapCoordinatesAreNotWrapped) {
    constexpr double deg = pi / 180;
    double uv[2];
    const double north[3] = {0, 1, 0};
    for (float rotation : {0.0f, 90.0f, -45.0f}) {
        direction_to_uv(uv, north, rotation);
        // u is not wrapped into 0..1: north gives −0.25 minus the rotation in turns, so a rotation
        // of 90 gives −0.5. Straight down gives v = −1.
        EXPECT_NEAR(uv[0], -0.25 - rotation * deg / (2 * pi), 1e-7);
        EXPECT_NEAR(uv[1], -0.5, 1e-15);
    }
    const double down[3] = {0, 0, -1};
    direction_to_uv(uv, down, 0);
    EXPECT_DOUBLE_EQ(uv[1], -1.0);
}

}  // namespace
