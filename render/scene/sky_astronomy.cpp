// Where the sun and the moon stand. The ephemeris gives their places and
// the earth's turn; the matrices carry them into the frames the sky keeps:
// the ecliptic frame (the sunward direction at ecliptic longitude l is
// (sin l, -cos l, 0)), the earth's frame (x toward longitude 0 on the
// equator, y toward 90 degrees east, z north) and the observer's.
#include <algorithm>
#include <cmath>

#include "foundation/mat4.h"
#include "render/engine/warp.h"
#include "render/scene/sky.h"
#include "render/scene/sky_ephemeris.h"

namespace {

constexpr double pi = 3.14159265358979323846;
// The azimuth's half turn is the single-precision constant.
constexpr double pi_f = double(3.1415927f);
constexpr double sun_solid_angle_sr = 6.7443e-5;
constexpr double moon_solid_angle_sr = 6.72e-5;

// Radians from degrees and minutes; the minutes extend away from zero and
// the sign is the degrees' alone.
float place_angle(int32_t degrees, int32_t minutes) {
    // Files may hold any int: the minutes are counted in 64 bits.
    const int64_t m = degrees < 0 ? 60 * int64_t(degrees) - minutes : 60 * int64_t(degrees) + minutes;
    return float(m) * 3.1415927f / 10800.0f;
}

void identity(float m[16]) {
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void rotation_z(float m[16], float t) {
    identity(m);
    const float c = std::cos(t), s = std::sin(t);
    m[0] = c;
    m[1] = -s;
    m[4] = s;
    m[5] = c;
}

// Rotation about y by the tilt angle t.
void tilt(float m[16], float t) {
    identity(m);
    const float c = std::cos(t), s = std::sin(t);
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

// out = a * b, so b applies first.
void multiply(float out[16], const float a[16], const float b[16]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
            out[4 * r + c] = sum;
        }
    }
}

void transform(const float m[16], const double p[3], double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2];
}

double sky_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void sky_cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double guarded_acos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

// Zenith angle and azimuth of an earth-frame direction q seen by the
// observer with horizontal axes e and f and up axis g.
void observed_angles(const double q[3], const double e[3], const double f[3], const double g[3], double heading,
                     double& zenith, double& azimuth) {
    const double v[3] = {q[1], -q[0], q[2]};
    azimuth = std::atan2(sky_dot(f, v), sky_dot(e, v)) + pi_f + heading;
    zenith = guarded_acos(-sky_dot(g, v));
}

void unit_direction(double zenith, double azimuth, double out[3]) {
    out[0] = std::cos(azimuth) * std::sin(zenith);
    out[1] = std::sin(azimuth) * std::sin(zenith);
    out[2] = std::cos(zenith);
    const double length = std::sqrt(sky_dot(out, out));
    for (int i = 0; i < 3; ++i) out[i] /= length;
}

// Radius of a disc at the sky's disc distance that fills the solid angle.
double disc_radius(double solid_angle) {
    return sky_disc_distance * std::tan(guarded_acos(1.0 - solid_angle / (2.0 * pi)));
}

}  // namespace

float lvx_sky_c::latitude() const {
    const pblock_c& earth = blocks[SKY_BLOCK_EARTH];
    return place_angle(earth.get_int(SKY_LATDEG), earth.get_int(SKY_LATMIN));
}

float lvx_sky_c::longitude() const {
    const pblock_c& earth = blocks[SKY_BLOCK_EARTH];
    return place_angle(earth.get_int(SKY_LNGDEG), earth.get_int(SKY_LNGMIN));
}

double lvx_sky_c::julian_day() const {
    const pblock_c& sun = blocks[SKY_BLOCK_SUN];
    const pblock_c& animation = blocks[SKY_BLOCK_ANIMATION];
    // Integer arithmetic as the day-number formula wants it; 64 bits keep
    // file values far outside the rows' ranges from overflowing.
    const int64_t year = sun.get_int(SKY_YEAR), month = sun.get_int(SKY_MONTH), day = sun.get_int(SKY_DAY);
    const int64_t a = (14 - month) / 12;
    const int64_t y = year + 4800 - a;
    const int64_t m = month + 12 * a - 3;
    const int64_t jdn = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    double hours = double(int64_t(sun.get_int(SKY_HOUR)) - sun.get_int(SKY_GMT) - 12);
    if (animation.get_int(SKY_USE_TIMESTEP)) {
        hours += double(float(frame) * animation.get_float(SKY_TIMESTEP)) / 60.0;
    }
    return double(jdn) + hours / 24.0 + double(sun.get_int(SKY_MINUTE)) / 1440.0;
}

void lvx_sky_c::update_positions() {
    const double jd = julian_day();
    const double obliquity = ecliptic_obliquity(jd);
    const double sidereal = apparent_sidereal_time(jd);
    const sky_ephemeris_t sun = solar_ephemeris(jd);
    const sky_ephemeris_t moon = lunar_ephemeris(jd);

    // The earth on its orbit: year_matrix (1, 0, 0) points from the sun to
    // the earth. The day matrix takes the ecliptic frame to the earth's:
    // the tilt to the equator, then the turn that puts the vernal equinox
    // (-y after the tilt) at the Greenwich hour angle of the sidereal time.
    float earth_tilt[16];
    tilt(earth_tilt, float(obliquity));
    rotation_z(year_matrix, float(sun.longitude + pi / 2));
    float day_rotation[16];
    rotation_z(day_rotation, float(pi / 2 - sidereal));
    multiply(day_matrix, day_rotation, earth_tilt);
    std::copy(day_matrix, day_matrix + 16, earth_matrix);
    mat4_invert(earth_matrix);

    const double lon = longitude(), lat = latitude();
    const float cl = std::cos(float(lon)), sl = std::sin(float(lon));
    const float cp = std::cos(float(lat)), sp = std::sin(float(lat));
    observer_e[0] = cl;
    observer_e[1] = sl;
    observer_e[2] = 0;
    observer_f[0] = double(sp * sl);
    observer_f[1] = double(-sp * cl);
    observer_f[2] = cp;
    double up[3];
    sky_cross(observer_e, observer_f, up);

    // The moon seen from the observer, not from the earth's centre: at
    // about 60 earth radii the difference reaches a degree. Its direction
    // in the earth's frame, from earth radii, with the place on a sphere.
    const double ecliptic_dir[3] = {std::cos(moon.latitude) * std::sin(moon.longitude),
                                    -std::cos(moon.latitude) * std::cos(moon.longitude), std::sin(moon.latitude)};
    const double ce = std::cos(obliquity), se = std::sin(obliquity);
    const double equator_dir[3] = {ce * ecliptic_dir[0] - se * ecliptic_dir[2], ecliptic_dir[1],
                                   se * ecliptic_dir[0] + ce * ecliptic_dir[2]};
    const double turn = pi / 2 - sidereal;
    const double ct = std::cos(turn), st = std::sin(turn);
    const double distance = 1.0 / std::sin(moon.parallax);
    const double north = -double(lat);
    const double place[3] = {std::cos(north) * std::cos(lon), std::cos(north) * std::sin(lon), std::sin(north)};
    double away[3] = {-(distance * (ct * equator_dir[0] - st * equator_dir[1]) - place[0]),
                      -(distance * (st * equator_dir[0] + ct * equator_dir[1]) - place[1]),
                      -(distance * equator_dir[2] - place[2])};
    const double away_length = std::sqrt(sky_dot(away, away));
    for (double& a : away) a /= away_length;
    // moon_matrix (1, 0, 0) points from the moon to the observer: a tilt by
    // minus its declination and a turn to its longitude on the earth.
    float moon_tilt[16], moon_rotation[16];
    tilt(moon_tilt, float(std::asin(std::clamp(away[2], -1.0, 1.0))));
    rotation_z(moon_rotation, float(std::atan2(away[1], away[0])));
    multiply(moon_matrix, moon_rotation, moon_tilt);

    const double heading = double(float(blocks[SKY_BLOCK_EARTH].get_int(SKY_HEADING)) * 3.1415927f / 180.0f);
    const double sun_on_orbit[3] = {year_matrix[0], year_matrix[4], year_matrix[8]};
    double q[3];
    transform(day_matrix, sun_on_orbit, q);
    observed_angles(q, observer_e, observer_f, up, heading, sun_zenith, sun_azimuth);
    const double moon_axis[3] = {moon_matrix[0], moon_matrix[4], moon_matrix[8]};
    observed_angles(moon_axis, observer_e, observer_f, up, heading, moon_zenith, moon_azimuth);

    sun_solid_angle = sun_solid_angle_sr;
    unit_direction(sun_zenith, sun_azimuth, sun_dir);
    orthonormal_basis(sun_dir, sun_u, sun_v);
    sun_radius = disc_radius(sun_solid_angle);

    moon_solid_angle = moon_solid_angle_sr;
    unit_direction(moon_zenith, moon_azimuth, moon_dir);
    moon_t[0] = std::sin(moon_azimuth);
    moon_t[1] = -std::cos(moon_azimuth);
    moon_t[2] = 0;
    sky_cross(moon_dir, moon_t, moon_b);
    moon_radius = disc_radius(moon_solid_angle);
}

void lvx_sky_c::earth_normal(float lat, float lon, float n[3], float s[3]) const {
    const double place[3] = {std::cos(lon) * std::cos(lat), std::sin(lon) * std::cos(lat), -std::sin(lat)};
    const double away[3] = {-1, 0, 0};
    double out[3];
    transform(earth_matrix, place, out);
    for (int i = 0; i < 3; ++i) n[i] = float(out[i]);
    transform(year_matrix, away, out);
    for (int i = 0; i < 3; ++i) s[i] = float(out[i]);
}

void direction_to_angles(const double dir[3], double& theta, double& phi, bool clamp_below) {
    const double z = clamp_below && dir[2] < 0 ? 0.0 : dir[2];
    theta = guarded_acos(z);
    phi = pi / 2 - std::atan2(dir[0], dir[1]);
}

void direction_to_uv(double uv[2], const double dir[3], float rotation) {
    const double r = double(rotation * 3.1415927f / 180.0f);
    uv[0] = -(pi / 2 - std::atan2(dir[0], dir[1]) + r) / (2 * pi);
    uv[1] = -guarded_acos(dir[2]) / pi;
}
