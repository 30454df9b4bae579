#pragma once
// Where the sun and the moon stand as seen from the earth's centre, and how
// far the earth has turned: the sun after NOAA's solar-position equations
// (Meeus, "Astronomical Algorithms", the low-accuracy solar coordinates),
// the moon after the Astronomical Almanac's low-precision lunar formulae
// (about 0.3 degrees), and the sidereal time after Meeus. Times are Julian
// dates in universal time; the difference to dynamical time (about a
// minute) moves nothing by more than a thousandth of a degree.

struct sky_ephemeris_t {
    double longitude = 0;        // apparent ecliptic longitude, radians
    double latitude = 0;         // ecliptic latitude, radians
    double right_ascension = 0;  // radians, in [0, 2 pi)
    double declination = 0;      // radians
    double parallax = 0;         // equatorial horizontal parallax, radians
};

// The apparent obliquity of the ecliptic, radians.
double ecliptic_obliquity(double jd);
// Greenwich apparent sidereal time, radians in [0, 2 pi).
double apparent_sidereal_time(double jd);
sky_ephemeris_t solar_ephemeris(double jd);
sky_ephemeris_t lunar_ephemeris(double jd);
