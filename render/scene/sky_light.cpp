// The light of the physical sky: Preetham's analytic daylight model for the
// dome, and the sun's spectrum attenuated along its path through the air;
// both reach 16 bands through the CIE daylight basis.
#include <algorithm>
#include <cmath>

#include "render/scene/sky.h"
#include "render/scene/sky_tables.h"

namespace {

// Pi as its float value widened to double. half_pi_f is pi/2 taken the same way, which lands a
// hair above the exact pi/2.
constexpr double pi_f = double(3.1415927f);
constexpr double half_pi_f = 1.5707963705;
constexpr double sun_below_dome = 1.8849557638;  // 108 degrees: no more skylight
// The whole nanometres from first to last, inclusive. Each per_nm_t array has one entry per
// nanometre, with index 0 at spectrum_first_nm.
constexpr int32_t nm_count = spectrum_last_nm - spectrum_first_nm + 1;

// The tables sampled at every whole nanometre of the bands.
struct per_nm_t {
    double solar[nm_count];
    double ozone[nm_count];
    double gas[nm_count];
    double water[nm_count];
    spectrum_t s0, s1, s2;
};

// Takes the nearest table row for each nanometre. The transmission tables stay per nanometre. The
// daylight basis S0, S1, S2 is summed into each nanometre's band and then averaged over the
// samples that band received.
per_nm_t build_per_nm() {
    per_nm_t t{};
    int counts[spectrum_bands] = {};
    for (int32_t i = 0; i < nm_count; ++i) {
        const int32_t nm = spectrum_first_nm + i;
        t.solar[i] = sky_solar_table[sky_nearest_row(sky_solar_table, sky_solar_rows, nm)].value;
        t.ozone[i] = sky_ozone_table[sky_nearest_row(sky_ozone_table, sky_ozone_rows, nm)].value;
        t.gas[i] = sky_gas_table[sky_nearest_row(sky_gas_table, sky_gas_rows, nm)].value;
        t.water[i] = sky_water_table[sky_nearest_row(sky_water_table, sky_water_rows, nm)].value;
        const sky_daylight_row_t& d = sky_daylight_table[sky_nearest_row(sky_daylight_table, sky_daylight_rows, nm)];
        const int band = wavelength_band(nm);
        t.s0[band] += d.s0;
        t.s1[band] += d.s1;
        t.s2[band] += d.s2;
        ++counts[band];
    }
    spectrum_average(t.s0, counts);
    spectrum_average(t.s1, counts);
    spectrum_average(t.s2, counts);
    return t;
}

const per_nm_t& per_nm() {
    // Built once, on first use. A function-local static is initialised once even if several
    // threads call at the same time.
    static const per_nm_t tables = build_per_nm();
    return tables;
}

// A daylight spectrum of the chromaticity of c (XYZ), scaled by scale.
void daylight_spectrum(spectrum_t& out, const color3_t& c, float scale, const lvx_sky_c& sky) {
    // Takes the chromaticity x, y of the XYZ colour and turns it into the daylight weights m1 and
    // m2. Then out = (S0 + m1 S1 + m2 S2) times scale, band by band, using the sky's basis, so
    // build_daylight_basis must have run first.
    const double sum = double(c[0]) + c[1] + c[2];
    const double x = double(c[0]) / sum, y = double(c[1]) / sum;
    const double d = 0.0241 + 0.2562 * x - 0.7341 * y;
    const double m1 = (-1.3515 - 1.7703 * x + 5.9114 * y) / d;
    const double m2 = (0.03 - 31.4424 * x + 30.0717 * y) / d;
    for (int k = 0; k < spectrum_bands; ++k) {
        out[k] = (m1 * sky.daylight_s1[k] + m2 * sky.daylight_s2[k] + sky.daylight_s0[k]) * scale;
    }
}

// XYZ seen as linear sRGB, read back as the renderer's own RGB.
void srgb_round_trip(color3_t& c) {
    color3_t srgb;
    xyz_to_srgb(srgb, c);
    rgb_to_xyz(c, srgb);
}

// The Perez function F(theta, gamma), with its five coefficients in k[0..4]. theta is the view
// zenith and gamma the angle to the sun.
double perez(const double k[5], double theta, double gamma) {
    const double cg = std::cos(gamma);
    return (1 + k[0] * std::exp(k[1] / std::cos(theta))) * (1 + k[2] * std::exp(k[3] * gamma) + k[4] * cg * cg);
}

// Divides by F at the zenith, where theta is 0 and the angle to the sun equals the sun's zenith.
// Looking straight up therefore gives a ratio of 1, and exactly the zenith value.
double perez_ratio(const double k[5], double theta, double gamma, double sun_zenith) {
    return perez(k, theta, gamma) / perez(k, 0, sun_zenith);
}

void zero(spectrum_t& s) { std::fill(s.v, s.v + spectrum_bands, 0.0); }

// The display colour of a spectrum, largest component 1.
void display_color(const spectrum_t& s, color3_t& color) {
    spectrum_to_rgb(s, color);
    const float largest = std::max({color[0], color[1], color[2]});
    // A colour with no positive component becomes black rather than being divided by zero or by a
    // negative number.
    for (int i = 0; i < 3; ++i) color[i] = largest > 0 ? color[i] / largest : 0.0f;
}

}  // namespace

// The aerosol coefficient, linear in turbidity. For T = 2: 0.0921673 - 0.0458603 = 0.0463071.
double sky_aerosol_beta(double turbidity) { return 0.0460836582205 * turbidity - 0.04586025928522; }

// Copies the cached per-band basis into the sky, because daylight_spectrum reads it from there.
void lvx_sky_c::build_daylight_basis() {
    daylight_s0 = per_nm().s0;
    daylight_s1 = per_nm().s1;
    daylight_s2 = per_nm().s2;
}

// Sets the Perez coefficients for Y, x and y, each linear in turbidity, plus the zenith Y, x, y
// from turbidity and sun zenith. sky_radiance reads only these stored values, so it reflects
// turbidity and sun_zenith as they were at the last call.
void lvx_sky_c::update_sky_model() {
    const double t = turbidity, s = sun_zenith;
    const double y[5] = {0.17872 * t - 1.46303, -0.3554 * t + 0.42749, -0.02266 * t + 5.32505,
                         0.12064 * t - 2.57705, -0.06696 * t + 0.37027};
    const double x[5] = {-0.01925 * t - 0.25922, -0.06651 * t + 0.00081, -0.00041 * t + 0.21247,
                         -0.06409 * t - 0.89887, -0.00325 * t + 0.04517};
    const double yy[5] = {-0.01669 * t - 0.26078, -0.09495 * t + 0.00921, -0.00792 * t + 0.21023,
                          -0.04405 * t - 1.65369, -0.01092 * t + 0.05291};
    std::copy(y, y + 5, perez_Y);
    std::copy(x, x + 5, perez_x);
    std::copy(yy, yy + 5, perez_y);

    const double s2 = s * s, s3 = s2 * s, t2 = t * t;
    zenith_Y = (4.0453 * t - 4.971) * std::tan((4.0 / 9.0 - t / 120.0) * (pi_f - 2 * s)) - 0.2155 * t + 2.4192;
    zenith_x = t2 * (0.00165 * s3 - 0.00374 * s2 + 0.00208 * s) +
               t * (-0.02902 * s3 + 0.06377 * s2 - 0.03202 * s + 0.00394) +
               (0.11693 * s3 - 0.21196 * s2 + 0.06052 * s + 0.25885);
    zenith_y = t2 * (0.00275 * s3 - 0.0061 * s2 + 0.00316 * s) +
               t * (-0.04214 * s3 + 0.0897 * s2 - 0.04153 * s + 0.00515) +
               (0.15346 * s3 - 0.26756 * s2 + 0.06669 * s + 0.26688);
}

void lvx_sky_c::radiance(const double dir[3], spectrum_t& out) const {
    double theta = 0, phi = 0;
    direction_to_angles(dir, theta, phi, true);
    sky_radiance(out, theta, phi);
}

void lvx_sky_c::sky_radiance(spectrum_t& out, double theta, double phi) const {
    // Once the sun is past 108 degrees, every direction of the dome is black.
    if (sun_zenith > sun_below_dome) {
        zero(out);
        return;
    }
    // Cosine of the angle between the view and the sun, by the spherical law of cosines. When the
    // view points straight at the sun, rounding can push it just past 1; the clamp keeps acos from
    // returning NaN.
    const double cos_gamma =
        std::sin(theta) * std::sin(sun_zenith) * std::cos(sun_azimuth - phi) + std::cos(theta) * std::cos(sun_zenith);
    const double gamma = std::acos(std::clamp(cos_gamma, -1.0, 1.0));
    const double Y = zenith_Y * perez_ratio(perez_Y, theta, gamma, sun_zenith);
    const double x = zenith_x * perez_ratio(perez_x, theta, gamma, sun_zenith);
    const double y = zenith_y * perez_ratio(perez_y, theta, gamma, sun_zenith);
    // Converts Y, x, y back to XYZ: X = xY/y and Z = (1 - x - y)Y/y.
    color3_t c = {{float(x * Y / y), float(Y), float((1 - x - y) * Y / y)}};
    srgb_round_trip(c);
    // After the round trip, c[1] is Y again, and it scales the spectrum.
    daylight_spectrum(out, c, c[1] * 0.15f, *this);
    // Twilight pushes the model's zenith luminance below zero; light is never negative.
    for (int k = 0; k < spectrum_bands; ++k) out[k] = std::max(out[k], 0.0);
}

void lvx_sky_c::attenuated_spectrum(spectrum_t& out, double zenith) const {
    const per_nm_t& t = per_nm();
    // Clamping just above 90 degrees keeps the air-mass base 93.885 - degrees positive. A zenith
    // beyond about 93.9 degrees would give pow a negative base and so a NaN.
    const double z = std::min(zenith, half_pi_f);
    // The relative air mass. At z = 0 it is 1/(1 + 0.0005), about 0.9995; near 90 degrees it is
    // about 36.
    const double mass = 1.0 / (std::cos(z) + 0.15 * std::pow(93.885 - z * 180.0 / pi_f, -1.253));
    const double beta = sky_aerosol_beta(turbidity);
    spectrum_t s{};
    int counts[spectrum_bands] = {};
    for (int32_t i = 0; i < nm_count; ++i) {
        const int32_t nm = spectrum_first_nm + i;
        // The wavelength in micrometres feeds the Rayleigh and aerosol terms. Each factor is a
        // transmittance that shrinks as the mass grows. With an aerosol exponent of 0, the aerosol
        // factor is the same at every wavelength.
        const double l = nm / 1000.0;
        const double rayleigh = std::exp(-0.008735 * std::pow(l, -4.08) * mass);
        const double aerosols = std::exp(-beta * std::pow(l, -aerosol) * mass);
        const double ozone = std::exp(-0.35 * t.ozone[i] * mass);
        const double gas = std::exp(-1.41 * t.gas[i] * mass / std::pow(1 + 118.93 * t.gas[i] * mass, 0.45));
        const double wm = t.water[i] * 2.0 * mass;
        const double water = std::exp(-0.2385 * wm / std::pow(1 + 20.07 * wm, 0.45));
        // The attenuated solar irradiance is binned into bands and then averaged per band.
        spectrum_accumulate(s, counts, nm, t.solar[i] * rayleigh * aerosols * ozone * gas * water);
    }
    spectrum_average(s, counts);
    color3_t c;
    spectrum_to_xyz(s, c);
    srgb_round_trip(c);
    // In single precision the horizon's cosine is already below zero.
    const float height = std::clamp(std::cos(float(z)), 0.0f, 1.0f);
    daylight_spectrum(out, c, c[1] * (25.0f * std::sqrt(height)), *this);
}

void lvx_sky_c::update_moon_light() {
    // The moon gets the same attenuated solar spectrum, only at the moon's zenith. Below the
    // horizon, both its spectrum and its colour come out zero.
    attenuated_spectrum(moon_spectrum, moon_zenith);
    display_color(moon_spectrum, moon_color);
}

void lvx_sky_c::update_sun_light() {
    attenuated_spectrum(sun_spectrum, sun_zenith);
    display_color(sun_spectrum, sun_color);
}
