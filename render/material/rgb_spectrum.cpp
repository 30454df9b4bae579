/*
 * Converts an RGB colour to a 16-band spectrum. The smallest component becomes white, the gap to
 * the middle component becomes a secondary, and the gap to the largest becomes a primary.
 * add_basis adds a scaled row of basis_spectra to the output.
 */
#include "render/material/rgb_spectrum.h"

// The rows follow BASIS_SPECTRUM order, with one value per band.
const spectrum_t basis_spectra[BASIS_COUNT] = {
    {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {{1, 0.97, 0.95, 0.97, 1, 1, 1, 1, 1, 0.72, 0.04, 0, 0, 0, 0, 0}},
    {{1, 1, 1, 1, 0.82, 0.22, 0.08, 0.02, 0.02, 0.26, 1, 1, 1, 1, 1, 1}},
    {{0, 0, 0, 0.09, 0.13, 0.81, 0.94, 0.97, 0.98, 0.99, 1, 1, 1, 1, 1, 1}},
    {{0.08, 0.06, 0.03, 0.02, 0.02, 0, 0, 0, 0.02, 0.22, 1, 1, 1, 1, 1, 1}},
    {{0, 0, 0, 0, 0.12, 0.93, 1, 1, 0.98, 0.45, 0.24, 0.05, 0, 0, 0, 0}},
    {{1, 1, 1, 0.96, 0.75, 0.28, 0.05, 0.03, 0.02, 0.01, 0, 0, 0.01, 0.04, 0.08, 0.13}},
};

namespace {

void add_basis(spectrum_t& out, double amount, BASIS_SPECTRUM basis) {
    for (int band = 0; band < spectrum_bands; ++band) out[band] += amount * basis_spectra[basis][band];
}

}  // namespace

void rgb_to_spectrum(spectrum_t& out, color3_t& rgb, bool linear) {
    if (!linear) decode_display_gamma(rgb);
    // The spectrum is cleared first because add_basis only adds.
    out = spectrum_t{};
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    // Ties go to the first branch that matches. If any component is NaN, every comparison is
    // false, no branch runs and out stays zero.
    if (r <= g && r <= b) {
        add_basis(out, r, BASIS_WHITE);
        if (g <= b) {
            // For example, (0.2, 0.5, 0.9) gives 0.2 white, 0.3 cyan and 0.4 blue.
            add_basis(out, g - r, BASIS_CYAN);
            add_basis(out, b - g, BASIS_BLUE);
        } else {
            add_basis(out, b - r, BASIS_CYAN);
            add_basis(out, g - b, BASIS_GREEN);
        }
    } else if (g <= r && g <= b) {
        add_basis(out, g, BASIS_WHITE);
        if (r <= b) {
            add_basis(out, r - g, BASIS_MAGENTA);
            add_basis(out, b - r, BASIS_BLUE);
        } else {
            // In this branch g <= b < r, so magenta takes b - g and red takes r - b.
            add_basis(out, b - g, BASIS_MAGENTA);
            add_basis(out, r - b, BASIS_RED);
        }
    } else if (b <= r && b <= g) {
        add_basis(out, b, BASIS_WHITE);
        if (r <= g) {
            add_basis(out, r - b, BASIS_YELLOW);
            add_basis(out, g - r, BASIS_GREEN);
        } else {
            add_basis(out, g - b, BASIS_YELLOW);
            add_basis(out, r - g, BASIS_RED);
        }
    }
}
