/*
 * Computes where the sun and the moon stand as seen from the earth's centre, and the Greenwich
 * apparent sidereal time, from a Julian date. Each public function first turns the date into
 * Julian centuries since J2000 and evaluates series in degrees. Angles are reduced to [0, 360)
 * before becoming radians. The sun and the moon fill in longitude, latitude and parallax, then
 * pass the record to to_equatorial with the obliquity, which derives right ascension and
 * declination from those fields. The sun's latitude keeps its default of zero.
 */
#include "render/scene/sky_ephemeris.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double rad = std::numbers::pi / 180;
constexpr double j2000 = 2451545.0;

double centuries(double jd) { return (jd - j2000) / 36525.0; }

// Degrees reduced to [0, 360).
double reduce(double degrees) {
    // fmod keeps the dividend's sign, so -30 stays -30 here and becomes 330 below.
    const double r = std::fmod(degrees, 360.0);
    return r < 0 ? r + 360.0 : r;
}

double sin_deg(double degrees) { return std::sin(reduce(degrees) * rad); }
double cos_deg(double degrees) { return std::cos(reduce(degrees) * rad); }

// Longitude of the moon's ascending node, degrees: the argument of the
// main nutation term.
double node(double t) { return 125.04 - 1934.136 * t; }

// The main term of the nutation in longitude, degrees.
double nutation_longitude(double t) { return -0.00478 * sin_deg(node(t)); }

// Rotates ecliptic coordinates about the equinox axis by the obliquity, reading only longitude and
// latitude. For the sun sb is 0, so the declination reduces to asin(se * sl).
void to_equatorial(sky_ephemeris_t& e, double obliquity) {
    const double cl = std::cos(e.longitude), sl = std::sin(e.longitude);
    const double cb = std::cos(e.latitude), sb = std::sin(e.latitude);
    const double ce = std::cos(obliquity), se = std::sin(obliquity);
    const double ra = std::atan2(sl * cb * ce - sb * se, cl * cb);
    // atan2 returns (-pi, pi]; a result of -0.1 becomes 2 pi - 0.1, keeping the header's [0, 2 pi)
    // range.
    e.right_ascension = ra < 0 ? ra + 2 * std::numbers::pi : ra;
    e.declination = std::asin(sb * ce + cb * se * sl);
}

}  // namespace

double ecliptic_obliquity(double jd) {
    const double t = centuries(jd);
    // Mean obliquity, 23 degrees 26 minutes 21.448 seconds less a cubic in t counted in arcseconds
    // and nested Horner style; at t = 0 this gives 23.4392911 degrees.
    const double mean = 23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60) / 60;
    return (mean + 0.00256 * cos_deg(node(t))) * rad;
}

double apparent_sidereal_time(double jd) {
    const double t = centuries(jd);
    // Mean sidereal time grows by about 361 degrees per day since J2000, so the value can be far
    // outside one turn until reduce folds it.
    const double mean = 280.46061837 + 360.98564736629 * (jd - j2000) + t * t * (0.000387933 - t / 38710000);
    // The equation of the equinoxes: the nutation in longitude projected
    // onto the equator.
    const double apparent = mean + nutation_longitude(t) * std::cos(ecliptic_obliquity(jd));
    return reduce(apparent) * rad;
}

sky_ephemeris_t solar_ephemeris(double jd) {
    const double t = centuries(jd);
    // Mean longitude and mean anomaly of the sun; the equation of the centre below adds three
    // harmonics of the anomaly to reach the true longitude.
    const double mean_longitude = 280.46646 + t * (36000.76983 + 0.0003032 * t);
    const double anomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double centre = sin_deg(anomaly) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                          sin_deg(2 * anomaly) * (0.019993 - 0.000101 * t) + sin_deg(3 * anomaly) * 0.000289;
    // Aberration and nutation turn the true longitude into the apparent.
    const double longitude = mean_longitude + centre - 0.00569 + nutation_longitude(t);
    sky_ephemeris_t e;
    e.longitude = reduce(longitude) * rad;
    // A fixed value, not scaled by the sun's actual distance.
    e.parallax = 8.794 / 3600 * rad;  // at one astronomical unit
    to_equatorial(e, ecliptic_obliquity(jd));
    return e;
}

sky_ephemeris_t lunar_ephemeris(double jd) {
    const double t = centuries(jd);
    // Mean lunar longitude plus six periodic terms. The parallax series below reuses the arguments
    // of the first four of them.
    const double longitude = 218.32 + 481267.881 * t + 6.29 * sin_deg(135.0 + 477198.87 * t) -
                             1.27 * sin_deg(259.3 - 413335.36 * t) + 0.66 * sin_deg(235.7 + 890534.22 * t) +
                             0.21 * sin_deg(269.9 + 954397.74 * t) - 0.19 * sin_deg(357.5 + 35999.05 * t) -
                             0.11 * sin_deg(186.5 + 966404.03 * t);
    const double latitude = 5.13 * sin_deg(93.3 + 483202.02 * t) + 0.28 * sin_deg(228.2 + 960400.89 * t) -
                            0.28 * sin_deg(318.3 + 6003.15 * t) - 0.17 * sin_deg(217.6 - 407332.21 * t);
    const double parallax = 0.9508 + 0.0518 * cos_deg(135.0 + 477198.87 * t) +
                            0.0095 * cos_deg(259.3 - 413335.36 * t) + 0.0078 * cos_deg(235.7 + 890534.22 * t) +
                            0.0028 * cos_deg(269.9 + 954397.74 * t);
    sky_ephemeris_t e;
    e.longitude = reduce(longitude) * rad;
    // Not reduced: the four latitude terms add up to at most 5.86 degrees either way.
    e.latitude = latitude * rad;
    e.parallax = parallax * rad;
    to_equatorial(e, ecliptic_obliquity(jd));
    return e;
}
