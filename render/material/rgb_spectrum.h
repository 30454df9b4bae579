#pragma once
// RGB colours as spectra by Smits' basis decomposition over 16 bands.

#include "render/material/color.h"
#include "render/material/spectrum.h"

enum BASIS_SPECTRUM {
    BASIS_WHITE,
    BASIS_CYAN,
    BASIS_MAGENTA,
    BASIS_YELLOW,
    BASIS_RED,
    BASIS_GREEN,
    BASIS_BLUE,
    BASIS_COUNT
};

extern const spectrum_t basis_spectra[BASIS_COUNT];

// The smallest component times white, the rest as one secondary and one
// primary basis. Unclamped: components outside [0, 1] give bands outside it;
// a not-a-number component gives the zero spectrum. Without linear the colour
// is first decoded from the display gamma in place (the caller sees it).
void rgb_to_spectrum(spectrum_t& out, color3_t& rgb, bool linear);
