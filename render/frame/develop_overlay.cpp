/*
 * Draws the two overlays on a developed RGB8 image in place and builds the stamp's line of text.
 * draw_histogram counts luminance over the whole image before it darkens its corner box, so the
 * box never shows up in its own counts. format_stamp_text cuts each optional part into its own
 * buffer and then cuts the whole line to one stamp buffer. draw_stamp darkens the bottom band and
 * blends the stamp font's coverage over it towards white. Both drawers return at once on another
 * format or a missing buffer.
 */
#include "render/frame/develop_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "foundation/str.h"
#include "render/frame/stamp_font.h"

namespace {

// printf into a stamp buffer; what does not fit is cut off.
LVX_PRINTF_FORMAT(2, 3) void format_cut(char (&out)[stamp_text_size], const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most stamp_text_size - 1 characters and ends the string, so a longer
    // result is cut short rather than overrun.
    std::vsnprintf(out, stamp_text_size, format, args);
    va_end(args);
}

// Byte pointer of pixel (x, y) of an RGB8 image; the caller keeps it inside.
uint8_t* pixel(const img_c& image, int32_t x, int32_t y) {
    // The size_t cast keeps y * width from overflowing int32 on large images; rows are taken as
    // packed, 3 bytes per pixel.
    return image.buf() + (static_cast<size_t>(y) * image.w() + x) * 3;
}

bool inside(const img_c& image, int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < image.w() && y < image.h(); }

void darken(uint8_t* p) {
    for (int i = 0; i < 3; ++i) p[i] >>= 1;
}

}  // namespace

void draw_histogram(img_c& image) {
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buf()) return;
    const int32_t w = image.w(), h = image.h();

    int64_t counts[histogram_bins] = {};
    const uint8_t* p = image.buf();
    const int64_t pixels = int64_t{w} * h;
    for (int64_t i = 0; i < pixels; ++i, p += 3) {
        // Green counts twice; the largest sum, (255 + 510 + 255) >> 2, is 255, so v stays inside
        // 0..255.
        const int32_t v = (p[0] + 2 * p[1] + p[2]) >> 2;
        // Scales 0..255 onto bins 0..47: v = 127 gives 127 * 47 / 255 = 23, and only v = 255
        // reaches bin 47.
        ++counts[v * (histogram_bins - 1) / 255];
    }

    // The box covers rows h-22..h-5 and columns w-54..w-5, 50 x 18 pixels; inside() clips it when
    // the image is smaller.
    for (int32_t y = h - 22; y < h - 4; ++y)
        for (int32_t x = w - 54; x < w - 4; ++x)
            if (inside(image, x, y)) darken(pixel(image, x, y));

    for (int32_t i = 0; i < histogram_bins; ++i) {
        // The bar is 256 times the bin's share of pixels, capped at 16, so any bin holding a
        // sixteenth or more is a full bar: half the pixels gives 128, drawn as 16.
        const int32_t bar = static_cast<int32_t>(std::min<int64_t>(16, counts[i] * 256 / pixels));
        const int32_t x = w - 53 + i;
        // Bars rise from row h-6 up to h-21 at most, in columns w-53..w-6, all inside the darkened
        // box.
        for (int32_t y = h - 6; y > h - 6 - bar; --y) {
            if (!inside(image, x, y)) continue;
            uint8_t* q = pixel(image, x, y);
            q[0] = q[1] = q[2] = 255;
        }
    }
}

void format_stamp_text(char (&text)[stamp_text_size], int32_t width, int32_t height, const render_stats_t& stats,
                       const char* camera_label, const char* sky_caption) {
    char elapsed[stamp_text_size], camera[stamp_text_size] = "", sky[stamp_text_size] = "";
    const int32_t ms = stats.elapsed_ms;
    // Hours are not wrapped; 3723999 ms gives 01h 02m 03s.
    format_cut(elapsed, "%02dh %02dm %02ds", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60);
    if (camera_label) format_cut(camera, " | %s", camera_label);
    if (sky_caption) format_cut(sky, " | %s", sky_caption);
    // Rounds half up: 250 hundredths gives 3 passes, 149 gives 1.
    const int32_t passes = static_cast<int32_t>(std::floor(stats.passes_x100 / 100.0 + 0.5));
    // Efficiency is hundreds of samples per second, rounded: 12345 gives 123, 49 gives 0.
    const int32_t efficiency = static_cast<int32_t>(std::floor(stats.samples_per_second / 100.0 + 0.5));
    format_cut(text, "%dx%d | %s | %d passes | %d efficiency%s%s", width, height, elapsed, passes,
                  efficiency, camera, sky);
}

void draw_stamp(img_c& image, const char* text) {
    // The size check guards every row and column the stamp writes, so the band loop below needs no
    // inside() test.
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buf() || image.w() < stamp_min_size ||
        image.h() < stamp_min_size)
        return;
    const int32_t w = image.w(), h = image.h();
    // The band is darkened before the font is fetched, so without a font the band still comes out
    // darkened, just with no text.
    for (int32_t y = h - 15; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) darken(pixel(image, x, y));

    const stamp_font_t* font = stamp_font();
    if (!font) return;
    const int32_t top = h - 12;
    // Stops at the first character whose left edge would fall at or past the width: on a 129-pixel
    // image that is after 21 characters, i = 0..20.
    for (int32_t i = 0; text[i] && 8 + 6 * i < w; ++i) {
        const uint8_t code = static_cast<uint8_t>(text[i]);
        const int32_t left = 8 + 6 * i;
        for (int32_t ky = 0; ky < stamp_font_cell; ++ky) {
            for (int32_t kx = 0; kx < stamp_font_cell && left + kx < w; ++kx) {
                const int32_t a = font->at(code, kx, ky);
                uint8_t* p = pixel(image, left + kx, top + ky);
                // Blends towards white by coverage: a = 0 keeps the pixel, a = 255 makes it 255,
                // and p = 50 under a = 128 gives 128 + 127 * 50 / 255 = 152.
                for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(a + (255 - a) * p[k] / 255);
            }
        }
    }
}
