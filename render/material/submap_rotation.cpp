/*
 * Gives a grey direction map: the angle of each point about the tile's centre, or about the
 * nearest of circles of radius 0.5 at the centre and the corners, as a fraction of a turn.
 * rotation_angle returns that angle in (-pi/2, 3 pi/2]; evaluate shifts it into a value in (0, 1]
 * and repeats the pattern on every tile.
 */
#include "render/material/submap_rotation.h"

#include <algorithm>
#include <cmath>

#include "foundation/image/img_format.h"
#include "render/material/procedural.h"

namespace {

constexpr float pi = 3.1415927f;

}  // namespace

lvx_submap_rotation_c::lvx_submap_rotation_c() {
    pnotifier_c* listener = this;
    blocks[SUBMAP_BLOCK_KIND].create(
        "image", "Rotation map type", this,
        {PBLOCK_TAG_BEGIN,
         ROTATION_TYPE_VALUE, "Type", "Type of map", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 2, "Anisotropy curl", "Concentric sheet metal",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

int32_t lvx_submap_rotation_c::get_format() const { return OZMSDK_IMG_FORMAT_R32F; }

float rotation_angle(float x, float y) {
    // Points on the axes are answered before the divisions below; the origin falls in this first
    // test and gives pi/2.
    if (x == 0) return y >= 0 ? pi / 2 : 3 * pi / 2;
    if (y == 0) return x > 0 ? 0 : pi;
    // The atan always takes the smaller magnitude over the larger, so its ratio never exceeds 1;
    // the signs of x and y then place r in its quadrant, e.g. (-1, 1) gives r = pi/4 and pi - r =
    // 3 pi/4.
    const float r = std::fabs(x) <= std::fabs(y) ? pi / 2 - std::atan(std::fabs(x / y)) : std::atan(std::fabs(y / x));
    if (x > 0) return y > 0 ? r : -r;
    return y > 0 ? pi - r : pi + r;
}

void lvx_submap_rotation_c::evaluate(lvx_thread_c*, const ray_query_c*, const ray_hit_t*, const double uv[2],
                                     color3_t& out, bool) const {
    const float fu = float(tile_fraction(uv[0])), fv = float(tile_fraction(uv[1]));
    const float c = fu - 0.5f, d = 0.5f - fv;  // v grows downwards in this frame
    float angle;
    switch (blocks[SUBMAP_BLOCK_KIND].get_int(ROTATION_TYPE_VALUE)) {
    case ROTATION_CURL: angle = rotation_angle(c, d); break;
    case ROTATION_SHEET_METAL:
        // Circles of radius 0.5 about the centre and the four corners.
        if (d < 0) {
            // Where fv is above 0.5 the centre circle wins; in the other half the corner circles
            // win, so the circles overlap like scales.
            if (c * c + d * d < 0.25f) angle = rotation_angle(c, d);
            else angle = c >= 0 ? rotation_angle(fu - 1, 1 - fv) : rotation_angle(fu, 1 - fv);
        } else if (c >= 0) {
            angle = (fu - 1) * (fu - 1) + fv * fv < 0.25f ? rotation_angle(fu - 1, -fv) : rotation_angle(c, d);
        } else {
            angle = fu * fu + fv * fv < 0.25f ? rotation_angle(fu, -fv) : rotation_angle(c, d);
        }
        break;
    default: out = {{0, 0, 0}}; return;
    }
    // Adding pi/2 maps the range to (0, 1]: angle 0 gives 0.25 and 3 pi/2 gives 1. The max only
    // catches rounding below 0.
    const float turn = std::max(0.0f, (angle + pi / 2) / (2 * pi));
    out = {{turn, turn, turn}};
}
