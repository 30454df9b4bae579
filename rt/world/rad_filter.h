#pragma once
// The passes that clean a gathered radiance map: four N x N planes (red,
// green, blue and coverage), row by row, each replaced by the result.
// Texels count as covered from a coverage of 0.5.

#include <cstdint>
#include <vector>

struct rad_planes_t {
    std::vector<float> r, g, b, w;
};

// Every covered texel becomes the mean of its covered 3 x 3 neighbourhood
// (weights 4 itself, 2 edge, 1 diagonal) with coverage 1; the others black
// with coverage 0.
void rad_smooth(rad_planes_t& planes, int32_t n);
// Every texel of coverage up to 0.5 with a covered neighbour takes their
// mean (weights 2 edge, 1 diagonal) and coverage 1. Reads the planes as
// they were before the pass.
void rad_dilate(rad_planes_t& planes, int32_t n);
