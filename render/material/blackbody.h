#pragma once
// Planck's law over the 16 bands.

#include "render/material/spectrum.h"

// The band means of the blackbody radiance at the temperature, scaled so the
// bands average 1; returns that scale. A temperature with no representable
// visible emission (0 K or below, or a few kelvin) gives the zero spectrum and
// scale 0.
double blackbody_spectrum(spectrum_t& out, int kelvin);
