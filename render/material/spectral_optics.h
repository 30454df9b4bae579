#pragma once
// Wavelength-dependent optics on 16-band spectra: dispersion by the Abbe
// number and thin-film interference.

#include "render/material/spectrum.h"

// Picks one wavelength for a dispersive refraction: the band is chosen with
// probability proportional to its value, by u in [0, 1); the spectrum becomes
// the value sum over that probability, split between the two bands whose
// centres enclose the wavelength (all in the end band beyond the first or
// last centre, so the expected spectrum keeps every band's value); index (nd, at 587.6 nm) becomes the index
// at that wavelength by the Abbe number, never below 1. A spectrum with
// nothing to choose from (no positive sum) becomes zero with the index kept,
// as does a non-positive Abbe number. Returns the lower band plus one, 16 when
// nothing was chosen.
int spectrum_disperse(spectrum_t& spectrum, double u, double& index, double abbe);

// Interference factor per band of a film of the given thickness (nm) and
// index over a base, seen at the given cosine: 1 where the optical path is a
// whole number of wavelengths, band means of |1 - 2 frac(path / wavelength)|,
// inverted when the film's index is above the base's.
void thin_film_spectrum(spectrum_t& out, double thickness, double film_index, double base_index, double cosine);
