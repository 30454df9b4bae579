// The ephemeris against the worked examples of Meeus, "Astronomical
// Algorithms" (2nd ed.): the published numbers, not this code's.
#include "render/scene/sky_ephemeris.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;

// Degrees from hours, minutes and seconds of time.
double hms(double h, double m, double s) { return (h + m / 60 + s / 3600) * 15; }

// Angle between two places on the sphere, degrees.
double separation(double ra1, double dec1, double ra2, double dec2) {
    constexpr double deg = pi / 180;
    const double c = std::sin(dec1) * std::sin(dec2) + std::cos(dec1) * std::cos(dec2) * std::cos(ra1 - ra2);
    return std::acos(std::clamp(c, -1.0, 1.0)) / deg;
}

// Difference of two angles in degrees, folded into [-180, 180).
double angle_difference(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(SkyEphemeris, SunOfExample25a) {
    constexpr double deg = pi / 180;
    // 1992 October 13.0: apparent longitude 199.90895, right ascension
    // 13h13m31.4s (198.38083), declination -7.78507, obliquity 23.43999.
    const sky_ephemeris_t sun = solar_ephemeris(2448908.5);
    EXPECT_NEAR(sun.longitude / deg, 199.90895, 2e-4);
    EXPECT_NEAR(sun.right_ascension / deg, 198.38083, 2e-4);
    EXPECT_NEAR(sun.declination / deg, -7.78507, 2e-4);
    EXPECT_NEAR(ecliptic_obliquity(2448908.5) / deg, 23.43999, 2e-5);
}

TEST(SkyEphemeris, SiderealTimeOfExamples12aAnd12b) {
    constexpr double deg = pi / 180;
    // 1987 April 10, 0h UT: apparent sidereal time 13h10m46.1351s.
    EXPECT_NEAR(apparent_sidereal_time(2446895.5) / deg, hms(13, 10, 46.1351), 3e-4);
    // 19h21m00s UT: mean sidereal time 128.7378734 degrees, plus the
    // nutation in longitude of example 22.a (-3.788") times cos 23.4435692.
    const double apparent = 128.7378734 - 3.788 / 3600 * std::cos(23.4435692 * deg);
    EXPECT_NEAR(apparent_sidereal_time(2446895.5 + (19 + 21 / 60.0) / 24) / deg, apparent, 3e-4);
}

TEST(SkyEphemeris, MoonOfExample47a) {
    constexpr double deg = pi / 180;
    // 1992 April 12, 0h: longitude 133.162655, latitude -3.229126, right
    // ascension 134.688470, declination 13.768368, parallax 0.991990. The
    // low-precision theory promises 0.3 degrees in longitude, 0.2 in
    // latitude and 0.003 in parallax.
    const sky_ephemeris_t moon = lunar_ephemeris(2448724.5);
    EXPECT_LT(std::fabs(angle_difference(moon.longitude / deg, 133.162655)), 0.3);
    EXPECT_NEAR(moon.latitude / deg, -3.229126, 0.2);
    EXPECT_LT(separation(moon.right_ascension, moon.declination, 134.688470 * deg, 13.768368 * deg), 0.4);
    EXPECT_NEAR(moon.parallax / deg, 0.991990, 0.003);
}

TEST(SkyEphemeris, NewMoonOfExample49aSharesTheSunsLongitude) {
    constexpr double deg = pi / 180;
    // New moon at 1977 February 18, 3h37m42s (JDE 2443192.65118).
    const double jd = 2443192.65118;
    const double gap = angle_difference(lunar_ephemeris(jd).longitude / deg, solar_ephemeris(jd).longitude / deg);
    EXPECT_LT(std::fabs(gap), 0.3);
}

}  // namespace
