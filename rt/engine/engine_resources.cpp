/*
 * Builds the HAL objects the engine's own drawing uses, preparing two images on the way: the
 * entity sheet has its icons framed by a mask and gamma-corrected, and the UV grid is flipped
 * vertically. engine_create_resources does this on local images, leaving the ones passed in as
 * they were. It fills the handle record in a fixed order that stops at the first failure. The
 * quality level picks the one filter both samplers share.
 */
#include "rt/engine/engine_resources.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/image/img.h"
#include "rt/engine/engine_shaders.h"
#include "rt/hal/hal.h"

int32_t engine_sampler_filter(int32_t spec) {
    switch (spec) {
    case 4: return HAL_FILTER_ANISO_LINEAR;
    case 3: return HAL_FILTER_ANISO_NEAREST;
    case 2: return HAL_FILTER_TRILINEAR;
    default: return HAL_FILTER_BILINEAR;
    }
}

// The result is truncated, not rounded: 128 gives 255 · 0.2195 = 55.97, stored as 55, while 0 and
// 255 map to themselves.
uint8_t engine_icon_gamma(uint8_t c) {
    return uint8_t(255.0 * std::pow(double(c) / 255.0, 2.2));
}

void engine_frame_icons(img_c& sheet) {
    const int32_t w = sheet.width;
    uint8_t* px = sheet.buf();
    const auto at = [&](int32_t x, int32_t y) { return px + 4 * (size_t(y) * size_t(w) + size_t(x)); };
    // The four rows of 32-pixel cells cover y 0 to 127, so the mask cell at y 224 below them is
    // never framed itself.
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 8; ++column) {
            const int32_t cx = 32 * column, cy = 32 * row;
            img_c icon;
            icon.create(32, 32, OZMSDK_IMG_FORMAT_RGB8);
            // The colour is copied out first because the loop below overwrites the cell it reads
            // from. Alpha is not copied, so each cell keeps its own alpha.
            for (int32_t k = 0; k < 32; ++k)
                for (int32_t i = 0; i < 32; ++i) std::copy_n(at(cx + i, cy + k), 3, icon.pixel_at(i, k));
            // Shrinking to 28 leaves the 2-pixel margin the mask's border fills.
            icon.resize(28, 28);
            for (int32_t k = 0; k < 32; ++k) {
                for (int32_t i = 0; i < 32; ++i) {
                    const uint8_t* m = at(i, 224 + k);
                    uint8_t* p = at(cx + i, cy + k);
                    if (m[3] < 255) {
                        std::copy_n(m, 4, p);
                        continue;
                    }
                    // Mask pixel (i, k) takes icon pixel (i − 2, k − 2). Clamping repeats the
                    // icon's edge wherever the mask is opaque inside that margin.
                    const uint8_t* t = icon.pixel_at(std::clamp(i - 2, 0, 27), std::clamp(k - 2, 0, 27));
                    const int32_t g = m[1];
                    // Green g blends the icon toward red in integer steps. With g 0 the result is
                    // (255, 0, 0) and with g 255 the icon's colour. For t 100 and g 128, red is
                    // (65025 − 19840) / 255 = 177.
                    p[0] = uint8_t((65025 - g * (255 - t[0])) / 255);
                    p[1] = uint8_t(g * t[1] / 255);
                    p[2] = uint8_t(g * t[2] / 255);
                }
            }
        }
    }
    // Gamma covers the whole sheet, including the mask cell and the rows below the icons, and
    // leaves alpha alone.
    const size_t pixels = size_t(w) * size_t(sheet.height);
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) px[4 * i + c] = engine_icon_gamma(px[4 * i + c]);
}

bool engine_create_resources(hal_c& hal, int32_t spec, const engine_images_t& images, ozm_engine_resources_t& res) {
    const int32_t filter = engine_sampler_filter(spec);
    if ((res.smp_clamp = hal.add_sampler_state(filter, true, true, true, 0)) < 0) return false;
    if ((res.smp_wrap = hal.add_sampler_state(filter, false, false, false, 0)) < 0) return false;
    if ((res.tex_font = hal.add_texture(images.font, false, 0)) < 0) return false;
    img_c entities(*images.entities);
    // The check comes after the font texture, so a wrong sheet returns false with tex_font already
    // set.
    if (entities.format != OZMSDK_IMG_FORMAT_RGBA8 || entities.width != 256 || entities.height != 256) return false;
    engine_frame_icons(entities);
    if ((res.tex_entities = hal.add_texture(&entities, false, 0)) < 0) return false;
    img_c uvgrid(*images.uvgrid);
    uvgrid.flip_v();
    // Only the UV grid is created with mip levels; the font and the icons get none.
    if ((res.tex_uvgrid = hal.add_texture(&uvgrid, true, 0)) < 0) return false;
    res.shd_color = hal.add_shader("ozm_color", engine_color_vertex, nullptr, engine_color_fragment, nullptr);
    if (res.shd_color < 0) return false;
    const ozmsdk_format_desc_t position = {0, 1, 0, 3};
    if ((res.vf_position = hal.add_vertex_format(&position, 1, res.shd_color)) < 0) return false;
    // The second pre-pass shader differs from the first only by OPACMAP being defined ahead of the
    // common header.
    const std::string opacity_header = std::string("#define OPACMAP\n") + engine_zpass_header;
    res.shd_zpass[0] =
        hal.add_shader("ozm_zpass0", engine_zpass_vertex, nullptr, engine_zpass_fragment, engine_zpass_header);
    if (res.shd_zpass[0] < 0) return false;
    res.shd_zpass[1] =
        hal.add_shader("ozm_zpass1", engine_zpass_vertex, nullptr, engine_zpass_fragment, opacity_header.c_str());
    return res.shd_zpass[1] >= 0;
}
