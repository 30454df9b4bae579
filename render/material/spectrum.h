#pragma once
// The 16-band spectrum the renderer carries light in, its band layout over
// 380..720 nm and its conversions to CIE XYZ and the renderer's RGB.

#include "render/material/color.h"

#include <array>

constexpr int spectrum_bands = 16;
constexpr int spectrum_first_nm = 380;
constexpr int spectrum_last_nm = 720;

// Radiance, reflectance, transmittance or a path weight, by context.
struct spectrum_t {
    double v[spectrum_bands];

    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }
};

// Band of a whole wavelength in nm: (nm - 380) * 16 / 341, so the bands hold
// 22, 21, 21, 22, ... samples. -1 outside 380..720.
constexpr int wavelength_band(int nm) {
    if (nm < spectrum_first_nm || nm > spectrum_last_nm) return -1;
    return (nm - spectrum_first_nm) * spectrum_bands / (spectrum_last_nm - spectrum_first_nm + 1);
}

// X, Y and Z weight of every band: the CIE 1931 colour-matching functions
// summed (not averaged) over the band's wavelengths, so an all-ones spectrum
// has XYZ of about 106.8 each.
using band_xyz_weights_t = std::array<std::array<double, 3>, spectrum_bands>;

// Built on first use, safely from any thread; read-only afterwards.
const band_xyz_weights_t& band_xyz_weights();
// Builds the weight table ahead of the first conversion, so no render worker
// pays for it. Calling it again changes nothing.
void init_spectral_tables();

// Unnormalised XYZ: each band times its weight, the products rounded to
// single precision and summed in single precision.
void spectrum_to_xyz(const spectrum_t& spectrum, color3_t& xyz);
// spectrum_to_xyz followed by xyz_to_rgb.
void spectrum_to_rgb(const spectrum_t& spectrum, color3_t& rgb);

// Gathers a per-nanometre function into bands: adds value to the band of a
// wavelength in 380..720 nm and counts it; other wavelengths are ignored.
void spectrum_accumulate(spectrum_t& spectrum, int (&counts)[spectrum_bands], int nm, double value);
// Divides each band by its count; bands counted 0 times stay as they are.
void spectrum_average(spectrum_t& spectrum, const int (&counts)[spectrum_bands]);

// out band = clamp(in band, 0, 1) ^ exponent: a transmittance colour over a
// distance in absorption lengths. out may be in.
void spectrum_pow(spectrum_t& out, double exponent, const spectrum_t& in);
