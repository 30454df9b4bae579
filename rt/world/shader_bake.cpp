/*
 * Turns a material's colours and maps into 8-bit texture images for the real-time shaders. The two
 * byte helpers turn float values into clamped bytes for the colour and procedural bakers.
 * baked_texture_side gives the square side that the bitmap path resizes to. Each baker writes only
 * into its out image: false means that image could not be made or converted, and the source is
 * never changed.
 */
#include "rt/world/shader_bake.h"

#include "foundation/image/img.h"
#include "render/material/submap.h"

int32_t baked_texture_side(int32_t width, int32_t height) {
    const int32_t larger = width > height ? width : height;
    int32_t side = 1;
    while (side < larger && side < baked_texture_max_side) side *= 2;
    return side;
}

uint8_t baked_unit_byte(float value) {
    const float v = value * 255.0f;
    if (v > 254.0f) return 255;
    // Without this clamp a negative value would wrap through the int32 to uint8 cast, so -3 would
    // become 253.
    if (v < 1.0f) return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(v));
}

// Example: 53.4 / 106.8 = 0.5, times 255 gives 127.5, which truncates to 127.
uint8_t baked_colour_byte(float component) { return baked_unit_byte(component / 106.8f); }

bool bake_colour_image(const color3_t& rgb, img_c& out) {
    if (!out.create(baked_colour_side, baked_colour_side, OZMSDK_IMG_FORMAT_RGB8)) return false;
    const rgb8_t colour = {baked_colour_byte(rgb[0]), baked_colour_byte(rgb[1]), baked_colour_byte(rgb[2])};
    out.fill(&colour);
    return true;
}

bool bake_procedural_image(const lvx_submap_c& submap, img_c& out) {
    const int32_t side = baked_procedural_side;
    if (!out.create(side, side, OZMSDK_IMG_FORMAT_RGB8)) return false;
    uint8_t* p = out.buf();
    // Writes three bytes per pixel contiguously, row by row. Row i is v and column j is u, both
    // taken at the texel corner, so u never reaches 1.
    for (int32_t i = 0; i < side; ++i) {
        for (int32_t j = 0; j < side; ++j) {
            double uv[2] = {double(j) / side, double(i) / side};
            color3_t c;
            submap.sample(nullptr, nullptr, nullptr, uv, c, false);
            for (int32_t k = 0; k < 3; ++k) *p++ = baked_unit_byte(c[k]);
        }
    }
    return true;
}

bool bake_bitmap_image(const img_c& loaded, int32_t use, bool local_normal_map, img_c& out) {
    if (!out.copy(loaded)) return false;
    // Formats numbered past RGBA16 are brought to 8 bits a channel. RGBE8 is first decoded to
    // RGB32F, then takes the three-channel entry of eight_bits. Entry 0 is unused because the
    // channel check refuses a count of 0.
    if (out.format > OZMSDK_IMG_FORMAT_RGBA16) {
        static const int32_t eight_bits[5] = {OZMSDK_IMG_FORMAT_NONE, OZMSDK_IMG_FORMAT_R8, OZMSDK_IMG_FORMAT_RG8,
                                              OZMSDK_IMG_FORMAT_RGB8, OZMSDK_IMG_FORMAT_RGBA8};
        if (out.format == OZMSDK_IMG_FORMAT_RGBE8 && !out.convert(OZMSDK_IMG_FORMAT_RGB32F)) return false;
        const int32_t channels = out.channels();
        if (channels < 1 || channels > 4 || !out.convert(eight_bits[channels])) return false;
    }
    out.flip_v();
    const int32_t side = baked_texture_side(out.w(), out.h());
    out.resize(side, side);
    // resize gives no result, so the size is checked afterwards instead.
    if (out.w() != side || out.h() != side) return false;
    switch (use) {
    case shader_map_opacity: out.to_gray_scale(); break;
    case shader_map_displacement: out.to_normal_map(OZMSDK_IMG_FORMAT_RGBA8, 1.0f, 2.0f); break;
    case shader_map_bump:
        // For bump, the alpha channel of the new normal map is dropped to get RGB8. A local normal
        // map is left as it is, only flipped and squared.
        if (!local_normal_map && out.to_normal_map(OZMSDK_IMG_FORMAT_RGBA8, 1.0f, 2.0f))
            out.convert(OZMSDK_IMG_FORMAT_RGB8);
        break;
    default: break;
    }
    return true;
}
