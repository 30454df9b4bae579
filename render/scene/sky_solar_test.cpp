// Where the sky puts the sun and the moon, against published positions:
// the worked example of NREL's solar position algorithm (Reda and Andreas,
// NREL/TP-560-34302, table A5.1), the default row of NOAA's solar
// calculation spreadsheet, and the total solar eclipse of 2017 August 21
// at its greatest (NASA's circumstances), where the moon covers the sun.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/scene/sky.h"

namespace {

using std::numbers::pi;

struct moment_t {
    const char* name;
    int year, month, day, gmt, hour, minute, seconds;  // local time, gmt its offset
    int lat_deg, lat_min, lng_deg, lng_min;             // as the rows hold them: north and west negative
};

void set_moment(lvx_sky_c& sky, const moment_t& m) {
    pblock_c& sun = sky.blocks[SKY_BLOCK_SUN];
    sun.set_int(SKY_YEAR, m.year);
    sun.set_int(SKY_MONTH, m.month);
    sun.set_int(SKY_DAY, m.day);
    sun.set_int(SKY_GMT, m.gmt);
    sun.set_int(SKY_HOUR, m.hour);
    sun.set_int(SKY_MINUTE, m.minute);
    pblock_c& earth = sky.blocks[SKY_BLOCK_EARTH];
    earth.set_int(SKY_LATDEG, m.lat_deg);
    earth.set_int(SKY_LATMIN, m.lat_min);
    earth.set_int(SKY_LNGDEG, m.lng_deg);
    earth.set_int(SKY_LNGMIN, m.lng_min);
    // Seconds through the animation clock: frame 1 of a half-minute step.
    if (m.seconds) {
        sky.blocks[SKY_BLOCK_ANIMATION].set_int(SKY_USE_TIMESTEP, 1);
        sky.blocks[SKY_BLOCK_ANIMATION].set_float(SKY_TIMESTEP, float(m.seconds) / 60.0f);
        sky.set_frame(1);
    } else {
        sky.update();
    }
}

// The unit direction of a zenith angle and a compass azimuth (from north,
// clockwise), degrees, in the sky's frame: x east, y north, z up.
void compass_direction(double zenith, double azimuth, double out[3]) {
    constexpr double deg = pi / 180;
    out[0] = std::sin(azimuth * deg) * std::sin(zenith * deg);
    out[1] = std::cos(azimuth * deg) * std::sin(zenith * deg);
    out[2] = std::cos(zenith * deg);
}

double angle_between(const double a[3], const double b[3]) {
    constexpr double deg = pi / 180;
    return std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0)) / deg;
}

TEST(SkySolarPosition, MatchesPublishedSunPositions) {
    constexpr double deg = pi / 180;
    const struct {
        moment_t moment;
        double zenith, azimuth;  // published, degrees
        double tolerance;        // degrees
    } cases[] = {
        // Golden, Colorado, 39.742476 N 105.1786 W (here 39 45' N 105 11' W,
        // which moves the sun by about 0.01 degrees), 2003-10-17 12:30:30 at
        // UTC-7: topocentric elevation before refraction 39.872046, azimuth
        // 194.340241.
        {{"NREL example", 2003, 10, 17, -7, 12, 30, 30, -39, 45, -105, 11}, 90 - 39.872046, 194.340241, 0.05},
        // 40 N 105 W, 2010-06-21 00:06 at UTC-7: true elevation
        // -26.5537621191813, azimuth 1.09867118388445; the sun below the
        // horizon still has its place.
        {{"NOAA spreadsheet", 2010, 6, 21, -7, 0, 6, 0, -40, 0, -105, 0}, 90 + 26.5537621191813, 1.09867118388445,
         0.05},
        // 37.0 N 87.7 W, 2017-08-21 18:25:30 UT: altitude 63.9, azimuth 197.9,
        // published to a tenth of a degree.
        {{"eclipse 2017", 2017, 8, 21, 0, 18, 25, 30, -37, 0, -87, 42}, 90 - 63.9, 197.9, 0.05 + 0.07},
    };
    for (const auto& c : cases) {
        lvx_sky_c sky;
        set_moment(sky, c.moment);
        double expected[3];
        compass_direction(c.zenith, c.azimuth, expected);
        EXPECT_LT(angle_between(sky.sun_dir, expected), c.tolerance) << c.moment.name;
        EXPECT_NEAR(sky.sun_zenith / deg, c.zenith, c.tolerance) << c.moment.name;
    }
}

TEST(SkySolarPosition, TheMoonCoversTheSunAtTheGreatestEclipse) {
    // Seen from the point of greatest eclipse the centres coincide; from the
    // earth's centre they stand about 0.4 degrees apart, so the moon's place
    // must be the observer's.
    lvx_sky_c sky;
    set_moment(sky, {"eclipse 2017", 2017, 8, 21, 0, 18, 25, 30, -37, 0, -87, 42});
    EXPECT_LT(angle_between(sky.sun_dir, sky.moon_dir), 0.5);
    // Three hours earlier the moon had not yet reached the sun.
    set_moment(sky, {"before", 2017, 8, 21, 0, 15, 25, 30, -37, 0, -87, 42});
    EXPECT_GT(angle_between(sky.sun_dir, sky.moon_dir), 0.8);
}

}  // namespace
