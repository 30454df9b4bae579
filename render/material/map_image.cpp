/*
 * Draws submaps into RGB8 images with no thread, tree or hit. The thumbnail averages a 3 x 3 grid
 * per pixel, and the preview takes one sample per pixel and adds a dashed frame. Both leave images
 * without a buffer, of another format or of zero size untouched. Both clamp to 0..1 and, when the
 * submap's maximum luminance exceeds 1, scale by it and raise to 1/2.2. Sampled row j lands in
 * image row h - 1 - j, so v grows upward.
 */
#include <algorithm>
#include <cmath>

#include "foundation/image/img.h"
#include "render/material/map.h"

namespace {

// The integer part of 255 c, kept to 0..255 (not-a-number gives 0).
uint8_t to_byte(float c) {
    const float x = 255.0f * c;
    // The negated test also catches not-a-number, which fails every comparison.
    if (!(x > 0.0f)) return 0;
    return x >= 255.0f ? 255 : uint8_t(x);
}

bool is_rgb8(const img_c& image) {
    return image.buf() && image.format == OZMSDK_IMG_FORMAT_RGB8 && image.w() > 0 && image.h() > 0;
}

// Row y of level 0, counted from the top.
uint8_t* row_at(const img_c& image, int32_t y) { return image.buf() + size_t(y) * size_t(image.w()) * 3; }

}  // namespace

void lvx_map_c::render_thumbnail(img_c& image) const {
    if (!is_rgb8(image)) return;
    const int32_t w = image.w(), h = image.h();
    const float luminance = submap->get_max_luminance();
    // Bit 1 of kind marks the scalar kind, whose sample's channel 1 fills all three bytes.
    const bool grey = (kind & 2) != 0;
    for (int32_t j = 0; j < h; ++j) {
        uint8_t* p = row_at(image, h - 1 - j);
        for (int32_t i = 0; i < w; ++i, p += 3) {
            float sum[3] = {};
            for (int32_t a = 0; a < 3; ++a)
                for (int32_t b = 0; b < 3; ++b) {
                    // Sub-sample centres at thirds of the pixel. With w = 4, i = 0 and a = 0, u =
                    // 0.5 / 12.
                    double uv[2] = {(3.0 * i + a + 0.5) / (3.0 * w), (3.0 * j + b + 0.5) / (3.0 * h)};
                    color3_t c{};
                    submap->sample(nullptr, nullptr, nullptr, uv, c, grey);
                    for (int32_t k = 0; k < 3; ++k) sum[k] += grey ? c[1] : c[k];
                }
            for (int32_t k = 0; k < 3; ++k) {
                float c = std::clamp(sum[k] / 9.0f, 0.0f, 1.0f);
                // The value is already at most 1 here, so the scale restores range before the
                // gamma curve.
                if (luminance > 1.0f) c = std::pow(c * luminance, 1.0f / 2.2f);
                p[k] = to_byte(c);
            }
        }
    }
}

void render_submap_preview(const lvx_submap_c& submap, img_c& image) {
    if (!is_rgb8(image)) return;
    const int32_t w = image.w(), h = image.h();
    const float luminance = submap.get_max_luminance();
    for (int32_t i = 0; i < h; ++i) {
        uint8_t* p = row_at(image, h - 1 - i);
        for (int32_t j = 0; j < w; ++j, p += 3) {
            double uv[2] = {(j + 0.5) / w, (i + 0.5) / h};
            color3_t c{};
            submap.sample(nullptr, nullptr, nullptr, uv, c, false);
            for (int32_t k = 0; k < 3; ++k) {
                float x = std::clamp(c[k], 0.0f, 1.0f);
                if (luminance > 1.0f) x = std::pow(x * luminance, 0.45454544f);
                p[k] = to_byte(x);
            }
        }
    }
    // A dashed frame, two pixels per dash, black at the corner (0, 0).
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = row_at(image, y);
        for (int32_t x = 0; x < w; ++x) {
            // Only the four edge lines are painted.
            if (y != 0 && y != h - 1 && x != 0 && x != w - 1) continue;
            // Bit 1 of x against bit 1 of y. (0, 0) gives 0 against 0, black, and (2, 0) gives 1
            // against 0, white.
            const uint8_t v = ((x >> 1) & 1) != ((y >> 1) & 1) ? 255 : 0;
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
    }
}
