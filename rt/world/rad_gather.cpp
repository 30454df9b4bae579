/*
 * Turns radiance fragments into a square map of RGB floats: fragments are averaged per texel by
 * weight, then smoothed, dilated four times and written out, uncovered texels black.
 */
#include "rt/world/rad_gather.h"

#include <cstddef>
#include <cstring>

#include "foundation/image/img.h"
#include "foundation/image/img_format.h"
#include "rt/world/rad_filter.h"

void rad_gather_frags(img_c& map, const tvector_c<rad_spot_c>& fragments, int32_t first, int32_t last) {
    // Only a non-empty square map in the three-float format is written; any other map is left
    // unchanged.
    if (map.format != OZMSDK_IMG_FORMAT_RGB32F || map.w() != map.h() || map.w() <= 0) return;
    const int32_t n = map.w();
    if (first < 0) first = 0;
    // The range is clamped to the fragments; last at or below first gathers nothing, giving an
    // all-black map.
    if (last > fragments.cnt()) last = fragments.cnt();
    const size_t texels = size_t(n) * size_t(n);
    rad_planes_t planes{std::vector<float>(texels), std::vector<float>(texels), std::vector<float>(texels),
                        std::vector<float>(texels)};
    for (int32_t i = first; i < last; ++i) {
        const rad_spot_c& f = fragments[i];
        // Fragments with a texel index off the map are ignored.
        if (f.texel < 0 || size_t(f.texel) >= texels) continue;
        const size_t k = size_t(f.texel);
        planes.r[k] += f.color[0] * f.weight;
        planes.g[k] += f.color[1] * f.weight;
        planes.b[k] += f.color[2] * f.weight;
        planes.w[k] += f.weight;
    }
    for (size_t k = 0; k < texels; ++k) {
        if (planes.w[k] <= 0) continue;
        planes.r[k] /= planes.w[k];
        planes.g[k] /= planes.w[k];
        planes.b[k] /= planes.w[k];
        // After averaging, texels with positive weight have coverage 1 and the rest 0.
        planes.w[k] = 1;
    }
    rad_smooth(planes, n);
    // Four dilations spread colour up to four texels past each chart's edge.
    for (int pass = 0; pass < 4; ++pass) rad_dilate(planes, n);
    for (size_t k = 0; k < texels; ++k) {
        const bool covered = planes.w[k] > 0.5f;
        const float rgb[3] = {covered ? planes.r[k] : 0, covered ? planes.g[k] : 0, covered ? planes.b[k] : 0};
        // Texel k takes three floats at byte offset k times their size.
        std::memcpy(map.buf() + k * sizeof(rgb), rgb, sizeof(rgb));
    }
}
