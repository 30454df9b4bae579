/*
 * Builds the per-band XYZ weight table once from the CIE 1931 rows, then uses it to convert
 * spectra to XYZ and RGB. The remaining helpers gather per-nanometre values into band averages and
 * raise a spectrum to a power.
 */
#include "render/material/spectrum.h"

#include "render/material/cie1931.h"

#include <algorithm>
#include <cmath>

// Every colour-matching row must fall in a valid band. With the constants here, 720 nm maps to
// (720 - 380) * 16 / 341 = 15, the last band.
static_assert(cie1931_first_nm == spectrum_first_nm && cie1931_last_nm == spectrum_last_nm);
static_assert(wavelength_band(spectrum_last_nm) == spectrum_bands - 1);

namespace {

band_xyz_weights_t bin_colour_matching_functions() {
    band_xyz_weights_t weights{};
    for (int row = 0; row < cie1931_rows; ++row) {
        // Row r is the wavelength cie1931_first_nm + r in nm, and its weights are added to that
        // wavelength's band.
        const int band = wavelength_band(cie1931_first_nm + row);
        for (int i = 0; i < 3; ++i) weights[band][i] += cie1931_cmf[row][i];
    }
    return weights;
}

}  // namespace

const band_xyz_weights_t& band_xyz_weights() {
    // A function-local static is initialised exactly once, even when several threads call this
    // first.
    static const band_xyz_weights_t weights = bin_colour_matching_functions();
    return weights;
}

void init_spectral_tables() { band_xyz_weights(); }

void spectrum_to_xyz(const spectrum_t& spectrum, color3_t& xyz) {
    const band_xyz_weights_t& weights = band_xyz_weights();
    color3_t sum{0, 0, 0};
    for (int band = 0; band < spectrum_bands; ++band)
        for (int i = 0; i < 3; ++i) sum[i] += static_cast<float>(spectrum[band] * weights[band][i]);
    xyz = sum;
}

void spectrum_to_rgb(const spectrum_t& spectrum, color3_t& rgb) {
    spectrum_to_xyz(spectrum, rgb);
    // xyz_to_rgb is given the same colour as both input and output.
    xyz_to_rgb(rgb, rgb);
}

void spectrum_accumulate(spectrum_t& spectrum, int (&counts)[spectrum_bands], int nm, double value) {
    const int band = wavelength_band(nm);
    // Wavelengths outside the range neither add a value nor count.
    if (band < 0) return;
    spectrum[band] += value;
    ++counts[band];
}

void spectrum_average(spectrum_t& spectrum, const int (&counts)[spectrum_bands]) {
    for (int band = 0; band < spectrum_bands; ++band)
        if (counts[band] != 0) spectrum[band] /= counts[band];
}

void spectrum_pow(spectrum_t& out, double exponent, const spectrum_t& in) {
    // Clamping keeps pow defined for negative values. Each band is read before its own output is
    // written, so out may alias in.
    for (int band = 0; band < spectrum_bands; ++band) out[band] = std::pow(std::clamp(in[band], 0.0, 1.0), exponent);
}
