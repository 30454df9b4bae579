#pragma once
// Splats radiance fragments into a radiance map.

#include <cstdint>

#include "foundation/vector.h"
#include "rt/world/rad_spot.h"

class img_c;

// The fragments [first, last) into the square RGB32F map: each texel the
// weighted mean of its fragments' colours, then one smoothing and four
// dilation passes; texels left uncovered are black. The range is kept
// inside the vector, fragments whose texel lies outside the map are
// skipped, and a map that is not a square RGB32F image is left alone.
void rad_gather_frags(img_c& map, const tvector_c<rad_spot_c>& fragments, int32_t first, int32_t last);
