#pragma once
// Bloom and glare: light spread about bright pixels, worked out at the
// output size on the box average of the develop buffer and added to the
// develop's light buffer, while the base light (the develop buffer itself)
// is scaled down by the develop's base-light scale.
//
// Bloom convolves each colour channel with the radial kernel
// 1 / (5000 / (t^2 x) * r^2 + 1), x = ("Bloom" / 100)^1.5, t the larger
// output side, adding 255 / N^2 times the circular convolution on the
// N x N grid (N the smallest power of two of at least t, at least 2), and
// keeps 1 - x / 4 of the base light. Glare convolves with the power spectrum
// of the lens aperture: the camera's iris, or the lens block's "Aperture"
// map, scaled per channel by the "Glare ab" aberration and masked by the
// "Obstacle" map, and keeps 1 - v of the base light, v = ("Glare" / 100)^2;
// for a white point the added light sums to v^2 / 1024 times the point's
// value and the aperture's summed squared transmission in grid cells.
// Strengths outside their rows' ranges count as the nearest end.

#include <cstdint>

#include "render/frame/develop.h"

// log2 of the grid side for an output of width x height pixels.
int32_t bloom_glare_grid_log2(int32_t width, int32_t height);

// Both do nothing when their switch in the record's lens block is off, or
// when the develop has no light buffer. Called from one thread, after every
// band is evaluated and before any is tonemapped; their transforms spread
// over as many threads as the develop has bands. Grids are made per call;
// when memory for them runs short the pass is left out.
void apply_bloom(develop_worker_t& record);
void apply_glare(develop_worker_t& record);
