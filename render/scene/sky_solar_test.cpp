// The sky's sun against an independent reference: the NOAA solar-position
// equations (after Meeus, "Astronomical Algorithms"), computed here from
// their published formulas. The sky's model keeps the earth's orbit
// circular and turns the obliquity's share of the equation of time the other
// way: its sun runs up to 26 minutes early or late (6.3 degrees off at the
// worst), and stands within 1.6 degrees of the path the true sun takes that
// day (a sweep over 1975-2049, all seasons, hours and latitudes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "render/scene/sky.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180;

struct moment_t {
    int year, month, day, hour, minute;  // universal time
    double latitude, longitude;          // degrees, north and east positive
};

// Unit vector toward the sun `shift` minutes after the moment: x east,
// y north, z up.
void noaa_sun(const moment_t& m, double shift, double out[3]) {
    const int a = (14 - m.month) / 12, y4800 = m.year + 4800 - a, mm = m.month + 12 * a - 3;
    const int jdn = m.day + (153 * mm + 2) / 5 + 365 * y4800 + y4800 / 4 - y4800 / 100 + y4800 / 400 - 32045;
    const double minutes = m.hour * 60 + m.minute + shift;
    const double jd = jdn - 0.5 + minutes / 1440;
    const double t = (jd - 2451545.0) / 36525.0;
    const double l0 = std::fmod(280.46646 + t * (36000.76983 + 0.0003032 * t), 360.0);
    const double anomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double ma = anomaly * deg;
    const double centre = std::sin(ma) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                          std::sin(2 * ma) * (0.019993 - 0.000101 * t) + std::sin(3 * ma) * 0.000289;
    const double omega = (125.04 - 1934.136 * t) * deg;
    const double lambda = (l0 + centre - 0.00569 - 0.00478 * std::sin(omega)) * deg;
    const double eps0 = 23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60) / 60;
    const double eps = (eps0 + 0.00256 * std::cos(omega)) * deg;
    const double declination = std::asin(std::sin(eps) * std::sin(lambda));
    const double y = std::pow(std::tan(eps / 2), 2);
    const double l = l0 * deg;
    const double eot = 4 / deg *
                       (y * std::sin(2 * l) - 2 * e * std::sin(ma) + 4 * e * y * std::sin(ma) * std::cos(2 * l) -
                        0.5 * y * y * std::sin(4 * l) - 1.25 * e * e * std::sin(2 * ma));
    const double solar_minutes = minutes + eot + 4 * m.longitude;
    const double hour_angle = (solar_minutes / 4 - 180) * deg;
    const double phi = m.latitude * deg;
    // East, north and up components of the sun's direction.
    out[0] = -std::cos(declination) * std::sin(hour_angle);
    out[1] = std::cos(phi) * std::sin(declination) - std::sin(phi) * std::cos(declination) * std::cos(hour_angle);
    out[2] = std::sin(phi) * std::sin(declination) + std::cos(phi) * std::cos(declination) * std::cos(hour_angle);
}

// Degrees and minutes as the sky's rows hold them, the sign on the degrees;
// latitude rows count north as negative.
void set_place(pblock_c& earth, int32_t deg_id, int32_t min_id, double degrees) {
    const double a = std::fabs(degrees);
    int whole = int(a);
    int minutes = int(std::lround((a - whole) * 60));
    if (minutes == 60) {
        ++whole;
        minutes = 0;
    }
    earth.set_int(deg_id, degrees < 0 ? -whole : whole);
    earth.set_int(min_id, minutes);
}

double angle_between(const double a[3], const double b[3]) {
    return std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0));
}

TEST(SkySolarPosition, FollowsTheNoaaSunsPathWithinHalfAnHour) {
    const moment_t moments[] = {
        {2008, 8, 21, 13, 30, 40.43, -3.70},   // the default sky's place and time
        {2000, 1, 1, 12, 0, 51.48, 0.0},       // J2000 at Greenwich
        {1985, 3, 20, 9, 15, 48.85, 2.35},     // equinox morning
        {2012, 6, 21, 18, 45, 34.05, -118.25}, // solstice, Pacific time
        {2020, 12, 21, 3, 0, -33.87, 151.21},  // southern summer
        {1999, 10, 5, 15, 20, -23.55, -46.63},
        {2030, 4, 11, 6, 40, 1.29, 103.85},    // near the equator
        {2045, 7, 30, 22, 10, 64.15, -21.94},  // midnight sun country
        {1975, 11, 2, 10, 5, -41.29, 174.78},
        {2024, 2, 14, 7, 55, 28.61, 77.21},
    };
    for (const moment_t& m : moments) {
        lvx_sky_c sky;
        pblock_c& sun = sky.blocks[SKY_BLOCK_SUN];
        sun.set_int(SKY_YEAR, m.year);
        sun.set_int(SKY_MONTH, m.month);
        sun.set_int(SKY_DAY, m.day);
        sun.set_int(SKY_GMT, 0);
        sun.set_int(SKY_HOUR, m.hour);
        sun.set_int(SKY_MINUTE, m.minute);
        pblock_c& earth = sky.blocks[SKY_BLOCK_EARTH];
        set_place(earth, SKY_LATDEG, SKY_LATMIN, -m.latitude);
        set_place(earth, SKY_LNGDEG, SKY_LNGMIN, m.longitude);
        sky.update();

        // The reference moment nearest to the sky's sun, in half minutes.
        double best_angle = 10, best_shift = 0;
        for (double shift = -40; shift <= 40; shift += 0.5) {
            double reference[3];
            noaa_sun(m, shift, reference);
            const double angle = angle_between(sky.sun_dir, reference);
            if (angle < best_angle) {
                best_angle = angle;
                best_shift = shift;
            }
        }
        double now[3];
        noaa_sun(m, 0, now);
        const std::string moment = std::to_string(m.year) + "-" + std::to_string(m.month) + "-" +
                                   std::to_string(m.day) + " " + std::to_string(m.hour) + ":" +
                                   std::to_string(m.minute) + " at " + std::to_string(m.latitude) + ", " +
                                   std::to_string(m.longitude);
        EXPECT_LT(best_angle / deg, 1.6) << moment;
        EXPECT_LE(std::fabs(best_shift), 26.5) << moment;
        EXPECT_LT(angle_between(sky.sun_dir, now) / deg, 6.5) << moment;
    }
}

}  // namespace
