#pragma once
// The HAL handles of what the engine's own drawing needs: two samplers
// whose filtering follows the quality level, the HUD font, the entity
// icons, the UV grid, the flat-colour shader with its position-only vertex
// format and the two depth-and-normal pre-pass shaders. Built once per
// ignition, before the first frame; the HAL frees them with its window.

#include <cstdint>

class hal_c;
class img_c;

struct ozm_engine_resources_t {
    int32_t smp_clamp = -1;
    int32_t smp_wrap = -1;
    int32_t tex_font = -1;
    int32_t tex_entities = -1;
    int32_t tex_uvgrid = -1;
    int32_t shd_color = -1;    // "ozm_color"
    int32_t vf_position = -1;  // one element: stream 0, position, 3 floats
    int32_t shd_zpass[2] = {-1, -1};  // indexed by whether the material has an opacity map
};

// The sampler filter of a quality level: 4 anisotropic linear, 3
// anisotropic nearest, 2 trilinear, anything else bilinear.
int32_t engine_sampler_filter(int32_t spec);

// Frames the 32 icons (4 rows of 8 cells of 32 x 32 at the top of the
// 256 x 256 RGBA sheet) with the mask in the cell at (0, 224): each icon
// shrunk to 28 x 28 and placed 2 pixels in, mask pixels of alpha below 255
// copied as they are, the others tinting the icon by the mask's green
// (green 0 gives pure red); then gamma 2.2 on every pixel's colour.
void engine_frame_icons(img_c& sheet);
// One colour channel through gamma 2.2: trunc(255 (c / 255)^2.2).
uint8_t engine_icon_gamma(uint8_t c);

// The decoded images the textures are made from: the 256 x 256 font
// atlas, the 256 x 256 RGBA entity sheet and the 512 x 512 UV grid.
struct engine_images_t {
    const img_c* font;
    const img_c* entities;
    const img_c* uvgrid;
};

// Builds everything in order: the samplers, the font (no mip levels), the
// framed entity icons (no mip levels), the UV grid flipped top to bottom
// (with mip levels), the flat-colour shader and its vertex format, the
// pre-pass shaders. False at the first handle the HAL refuses or for an
// entity sheet of another size or format; the handles made so far stay.
bool engine_create_resources(hal_c& hal, int32_t spec, const engine_images_t& images, ozm_engine_resources_t& res);
