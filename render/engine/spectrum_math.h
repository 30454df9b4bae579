#pragma once
// Band-by-band arithmetic on 16-band spectra for the path tracer's inner
// loops; plain loops the compiler unrolls.

#include "render/material/spectrum.h"

inline void spectrum_fill(spectrum_t& out, double value) {
    for (double& band : out.v) band = value;
}

inline void spectrum_scale(spectrum_t& out, double factor) {
    for (double& band : out.v) band *= factor;
}

inline void spectrum_multiply(spectrum_t& out, const spectrum_t& factor) {
    for (int i = 0; i < spectrum_bands; ++i) out.v[i] *= factor.v[i];
}

inline void spectrum_add(spectrum_t& out, const spectrum_t& term) {
    for (int i = 0; i < spectrum_bands; ++i) out.v[i] += term.v[i];
}

// out += a x b, band by band.
inline void spectrum_add_product(spectrum_t& out, const spectrum_t& a, const spectrum_t& b) {
    for (int i = 0; i < spectrum_bands; ++i) out.v[i] += a.v[i] * b.v[i];
}

// The band mean: the scalar the path tracer's roulette and weights use.
inline double spectrum_mean(const spectrum_t& s) {
    double sum = 0;
    for (double band : s.v) sum += band;
    return sum * 0.0625;
}
