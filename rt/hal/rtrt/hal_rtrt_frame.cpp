#include "rt/hal/rtrt/hal_rtrt_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "foundation/thread.h"
#include "foundation/vfile.h"
#include "render/engine/engine.h"
#include "render/frame/develop.h"
#include "render/frame/font32_tga.h"
#include "render/frame/frame.h"
#include "render/frame/tonemap.h"
#include "render/material/color.h"
#include "render/scene/scene.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "rt/scene/camera.h"

namespace {

// Colour component 0..1 to a byte: times 255 truncated, kept in 0..255
// (not-a-number gives 0).
uint8_t to_byte(float v) {
    const float scaled = v * 255.0f;
    return scaled >= 255.0f ? 255 : scaled > 0.0f ? uint8_t(scaled) : 0;
}

// A fraction of the image times its size, truncated; false when it is not
// a number. Far-off values are held where an int keeps them.
bool to_pixel(float fraction, int32_t size, int32_t& out) {
    const float v = fraction * float(size);
    if (std::isnan(v)) return false;
    const float bound = 1.0e9f;
    out = int32_t(v > bound ? bound : v < -bound ? -bound : v);
    return true;
}

}  // namespace

int32_t rtrt_block_size(int64_t passes_x10) {
    int32_t s = 16;
    for (int64_t q = passes_x10 - 5; q > 0 && s > 1; q -= 5) s /= 2;
    return s;
}

hal_rtrt_frame_c::hal_rtrt_frame_c() : overlay(new rtrt_overlay_t[rtrt_overlay_capacity]()) {
    vfile_c file;
    file.create("font32.tga", font32_tga_size, const_cast<uint8_t*>(font32_tga), 0);
    file.owns_buffer = false;
    if (!font.load_memory(file, 2, -1) ||
        (font.format != OZMSDK_IMG_FORMAT_RGBA8 && !font.convert(OZMSDK_IMG_FORMAT_RGBA8)))
        font.destroy();
}

hal_rtrt_frame_c::~hal_rtrt_frame_c() = default;

void hal_rtrt_frame_c::add_line(const float from[2], const float to[2], const float color[3], const float depth[2]) {
    if (overlay_count >= rtrt_overlay_capacity) return;
    rtrt_overlay_t& record = overlay[overlay_count++];
    record.kind = rtrt_overlay_line;
    record.depth[0] = depth && depth[0] > 0 && depth[1] > 0 ? depth[0] : 0.0f;
    record.depth[1] = record.depth[0] > 0 ? depth[1] : 0.0f;
    for (int i = 0; i < 3; ++i) record.color[i] = to_byte(color[2 - i]);
    record.line[0] = (from[0] + 1.0f) * 0.5f;
    record.line[1] = (1.0f - from[1]) * 0.5f;
    record.line[2] = (to[0] + 1.0f) * 0.5f;
    record.line[3] = (1.0f - to[1]) * 0.5f;
}

void hal_rtrt_frame_c::add_glyph(float x, float y, int32_t character, float width, float height, const float color[3]) {
    if (overlay_count >= rtrt_overlay_capacity || !owner) return;
    rtrt_overlay_t& record = overlay[overlay_count++];
    record.kind = rtrt_overlay_glyph;
    for (int i = 0; i < 3; ++i) record.color[i] = to_byte(color[2 - i]);
    const float sx = owner->hud_scale_x, sy = owner->hud_scale_y;
    record.glyph[0] = x * sx / 2.0f;
    record.glyph[1] = y * sy * -0.5f;
    record.glyph[2] = (x + width) * sx / 2.0f;
    record.glyph[3] = (y + height) * sy * -0.5f;
    record.character = character;
}

bool hal_rtrt_frame_c::create_image(int32_t width, int32_t height) {
    image.reset();
    presented_samples = 0;
    if (width <= 0 || height <= 0) return false;
    auto made = std::make_unique<img_c>();
    if (!made->create((width + 3) & ~3, (height + 3) & ~3, OZMSDK_IMG_FORMAT_RGB8)) return false;
    image = std::move(made);
    return true;
}

void hal_rtrt_frame_c::present() {
    if (!image || !owner) return;
    draw_overlay(draw_render());
}

int32_t hal_rtrt_frame_c::draw_render() {
    rtrt_context_c& host = owner->host();
    frame_c& frame = *host.frame();
    tonemap_c& tonemap = owner->job().scene().tonemap;
    // The scene's exposure is set when the render starts; the constants follow here.
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    presented_samples = host.samples();
    const int64_t passes = host.passes_x10();
    // The search for the unsampled pixels' stand-ins and the blocks are
    // shared out as a develop shares its work: on this thread alone they
    // held back the frame (and the engine's loop) for a second at 4k.
    const int32_t threads =
        develop_worker_count(owner->job().scene().render_block.limited_int(RENDER_CPU_THREADS));
    frame.update_scale(threads);
    const int32_t s = rtrt_block_size(passes);
    const int32_t width = image->w(), height = image->h();
    const int32_t frame_width = frame.width(), frame_height = frame.height();
    // Rows of blocks, each share writing its own rows of the image.
    run_shares((height + s - 1) / s, threads, [&](int32_t first, int32_t end, int32_t) {
        for (int32_t by = first * s; by < end * s && by < height; by += s) {
            for (int32_t bx = 0; bx < width; bx += s) {
                int32_t sum[3] = {};
                int32_t count = 0;
                for (int32_t y = by; y < by + s && y < frame_height; ++y) {
                    for (int32_t x = bx; x < bx + s && x < frame_width; ++x) {
                        const color3_t xyz = frame.get_color(FRAME_CHANNEL_LAYER0, x, y);
                        color3_t rgb;
                        xyz_to_rgb(rgb, xyz);
                        tonemap.map_pixel(rgb.v, TONEMAP_SET_MAIN, x, y, width, height, true);
                        for (int i = 0; i < 3; ++i) sum[i] += to_byte(rgb[i]);
                        ++count;
                    }
                }
                uint8_t bgr[3];
                for (int i = 0; i < 3; ++i) bgr[2 - i] = uint8_t(count >= 2 ? sum[i] / count : sum[i]);
                for (int32_t y = by; y < by + s && y < height; ++y)
                    for (int32_t x = bx; x < bx + s && x < width; ++x) std::memcpy(image->pixel_at(x, y), bgr, 3);
            }
        }
    });
    return threads;
}

void hal_rtrt_frame_c::draw_overlay(int32_t threads) {
    const int32_t width = image->w(), height = image->h();
    const ozm_camera_c* camera = owner->last_camera();
    const float t = camera ? std::tan(camera->hfov * 0.5f * 3.14159265358979f / 180.0f) : 0.0f;
    // Visits the pixels of a line record that show (a line given depths
    // hides behind nearer rendered surfaces).
    const auto each_pixel = [&](const rtrt_overlay_t& record, const auto& visit) {
        int32_t x0, y0, x1, y1;
        if (!to_pixel(record.line[0], width, x0) || !to_pixel(record.line[1], height, y0) ||
            !to_pixel(record.line[2], width, x1) || !to_pixel(record.line[3], height, y1))
            return;
        const bool tested = record.depth[0] > 0 && t > 0;
        const rgb8_t color{record.color[0], record.color[1], record.color[2]};
        image->draw_line(x0, y0, x1, y1, &color, 1, [&](int32_t x, int32_t y) {
            // The clipped ends may fall a pixel outside, where nothing is drawn.
            if (x < 0 || y < 0 || x >= width || y >= height) return false;
            if (!tested || line_shows(record, t, x, y)) visit(x, y);
            return false;  // blended by visit, never written whole
        });
    };
    // How many lines of each family cover each pixel, to tell how densely
    // they lie, and the colour of the last (each line's pixels found and
    // depth-tested once: the render may still add to the depth they are
    // tested against).
    const size_t pixels = size_t(width) * size_t(height);
    for (std::vector<uint8_t>& hits : line_hits) hits.assign(pixels, 0);
    line_color.resize(pixels);
    bool any[2] = {false, false};
    for (int32_t k = 0; k < overlay_count; ++k) {
        const rtrt_overlay_t& record = overlay[k];
        if (record.kind != rtrt_overlay_line) continue;
        const float dx = (record.line[2] - record.line[0]) * float(width);
        const float dy = (record.line[3] - record.line[1]) * float(height);
        const int family = std::fabs(dx) >= std::fabs(dy) ? 0 : 1;
        std::vector<uint8_t>& hits = line_hits[family];
        each_pixel(record, [&](int32_t x, int32_t y) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            if (hits[i] < UINT8_MAX) ++hits[i];
            std::memcpy(&line_color[i], record.color, 3);
            any[family] = true;
        });
    }
    if (!any[0] && !any[1]) {
        draw_text();
        return;
    }
    line_share.assign(pixels, 0.0f);
    for (int family = 0; family < 2; ++family) {
        if (!any[family]) continue;
        const std::vector<uint8_t>& hits = line_hits[family];
        weigh_line_pixels(hits, threads);
        run_shares(height, threads, [&](int32_t first, int32_t end, int32_t) {
            for (size_t i = size_t(first) * size_t(width); i < size_t(end) * size_t(width); ++i)
                if (hits[i]) line_share[i] += line_cover(hits[i], line_near[i]);
        });
    }
    // The last line's colour over the pixel as the render left it, as far
    // as the lines there together cover it. The image's bytes are blue,
    // green, red: the records' order.
    run_shares(height, threads, [&](int32_t first, int32_t end, int32_t) {
        for (size_t i = size_t(first) * size_t(width); i < size_t(end) * size_t(width); ++i) {
            if (line_share[i] <= 0.0f) continue;
            const float cover = std::min(1.0f, line_share[i]);
            const auto* color = reinterpret_cast<const uint8_t*>(&line_color[i]);
            uint8_t* pixel = image->buf() + 3 * i;
            for (int c = 0; c < 3; ++c) {
                const float base = float(pixel[c]);
                pixel[c] = cover >= 1.0f ? color[c] : uint8_t(std::lround(base + (float(color[c]) - base) * cover));
            }
        }
    });
    draw_text();
}

void hal_rtrt_frame_c::draw_text() {
    for (int32_t k = 0; k < overlay_count; ++k) {
        const rtrt_overlay_t& record = overlay[k];
        if (record.kind != rtrt_overlay_glyph) continue;
        const int32_t c = int8_t(record.character & 0xFF);
        draw_glyph(record.glyph, rtrt_font_cell * (c % 16), rtrt_font_cell * (c / 16), record.color);
    }
}

// A tent is a box over a box: each box a running sum over the 2 r + 1
// values about each place, the tent a running sum of the boxes, which a
// ring keeps the last 2 r + 1 of. Rows first, all columns of a share at
// once, from hits into line_near; then each row in place.
void hal_rtrt_frame_c::weigh_line_pixels(const std::vector<uint8_t>& hits_of, int32_t threads) {
    const int32_t width = image->w(), height = image->h(), r = rtrt_line_reach, n = 2 * r + 1;
    line_near.resize(size_t(width) * size_t(height));
    run_shares(width, threads, [&](int32_t first, int32_t end, int32_t) {
        const size_t columns = size_t(end - first);
        std::vector<uint32_t> box(columns, 0), tent(columns, 0), ring(size_t(n) * columns, 0);
        const auto hits = [&](int32_t y) { return &hits_of[size_t(y) * size_t(width) + size_t(first)]; };
        for (int32_t j = -r; j < height + r; ++j) {
            if (j + r < height)
                for (size_t x = 0; x < columns; ++x) box[x] += hits(j + r)[x];
            if (j - r - 1 >= 0)
                for (size_t x = 0; x < columns; ++x) box[x] -= hits(j - r - 1)[x];
            uint32_t* oldest = &ring[size_t((j + r) % n) * columns];
            for (size_t x = 0; x < columns; ++x) {
                tent[x] += box[x] - oldest[x];
                oldest[x] = box[x];
            }
            if (j - r >= 0)
                std::memcpy(&line_near[size_t(j - r) * size_t(width) + size_t(first)], tent.data(), columns * 4);
        }
    });
    run_shares(height, threads, [&](int32_t first, int32_t end, int32_t) {
        std::vector<uint32_t> row(static_cast<size_t>(width));
        uint32_t ring[2 * rtrt_line_reach + 1];
        for (int32_t y = first; y < end; ++y) {
            uint32_t* out = &line_near[size_t(y) * size_t(width)];
            std::memcpy(row.data(), out, row.size() * 4);
            std::fill(std::begin(ring), std::end(ring), 0u);
            uint32_t box = 0, tent = 0;
            for (int32_t i = -r; i < width + r; ++i) {
                if (i + r < width) box += row[size_t(i + r)];
                if (i - r - 1 >= 0) box -= row[size_t(i - r - 1)];
                uint32_t& oldest = ring[(i + r) % n];
                tent += box - oldest;
                oldest = box;
                if (i - r >= 0) out[i - r] = tent;
            }
        }
    });
}

float hal_rtrt_frame_c::line_cover(uint8_t hits, uint32_t near) {
    // The tent's weights add up to total: lines d pixels apart weigh
    // total / d about each of their pixels.
    const float side = float(2 * rtrt_line_reach + 1), total = side * side * side * side;
    const float full = rtrt_line_full_spacing;
    float spacing = total / float(near);
    if (hits > 1) {
        // Several cross the pixel itself: lines closer than a pixel where
        // the tent finds them so (a band narrower than the tent), lines
        // that merely cross where it finds them far apart, and in between
        // in between.
        const float close = 1.0f / float(hits);
        spacing = std::min(spacing, spacing < 1.0f ? close : close + (spacing - 1.0f) * (full - close) / (full - 1.0f));
    }
    const float each = std::min(1.0f, spacing / full);
    return std::min(1.0f, float(hits) * each);
}

bool hal_rtrt_frame_c::line_shows(const rtrt_overlay_t& record, float t, int32_t x, int32_t y) const {
    const float surface = owner->surface_distance(x, y);
    if (!std::isfinite(surface)) return true;
    const float width = float(image->w()), height = float(image->h());
    // The line's point q nearest the pixel's centre, as a fraction s of the
    // way from its first end; 1 / w runs evenly across the screen.
    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
    const float ax = record.line[0] * width, ay = record.line[1] * height;
    const float dx = record.line[2] * width - ax, dy = record.line[3] * height - ay;
    const float length2 = dx * dx + dy * dy;
    const float s = length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0f, 1.0f) : 0.0f;
    const float depth = 1.0f / ((1.0f - s) / record.depth[0] + s / record.depth[1]);
    const float qx = ax + s * dx, qy = ay + s * dy;
    // Along q's ray, as the render measures its surfaces.
    const float a = (2.0f * qx / width - 1.0f) * t, b = (1.0f - 2.0f * qy / height) * t * height / width;
    const float distance = depth * std::sqrt(1.0f + a * a + b * b);
    // The drawn pixel lies up to a pixel or two from q (the ends are cut to
    // whole pixels, the steps rounded down), and the surface is measured at
    // the pixel, as the mean of samples spread about its centre: a line
    // lying on the surface (the grid on a floor) shows when it is no
    // farther than the surface's change over that offset and half a pixel
    // more, and a small share of its distance.
    const float allowed = surface_change(x, y, 1, 0, qx - px) * (std::fabs(qx - px) + 0.5f) +
                          surface_change(x, y, 0, 1, qy - py) * (std::fabs(qy - py) + 0.5f);
    return !(surface * (1.0f + rtrt_depth_tolerance) + allowed < distance);
}

float hal_rtrt_frame_c::surface_change(int32_t x, int32_t y, int32_t step_x, int32_t step_y, float toward) const {
    const float surface = owner->surface_distance(x, y);
    const auto change = [&](int32_t side) {
        const float next = owner->surface_distance(x + side * step_x, y + side * step_y);
        return std::isfinite(next) ? std::fabs(next - surface) : std::numeric_limits<float>::infinity();
    };
    const float ahead = change(toward < 0 ? -1 : 1), behind = change(toward < 0 ? 1 : -1);
    // A neighbour past a silhouette changes far more than the one on the
    // other side: the surface's own slope is that other side's.
    const float slope = ahead <= 2 * behind ? ahead : behind;
    return std::isfinite(slope) ? slope : 0.0f;
}

int32_t hal_rtrt_frame_c::font_alpha(float u, float v) const {
    const int32_t fw = font.w(), fh = font.h();
    const float iu = std::floor(u), iv = std::floor(v);
    const float fu = u - iu, fv = v - iv;
    auto wrap = [](int64_t a, int32_t n) { return int32_t(((a % n) + n) % n); };
    const int32_t u0 = wrap(int64_t(iu), fw), u1 = wrap(int64_t(iu) + 1, fw);
    const int32_t v0 = wrap(int64_t(iv), fh), v1 = wrap(int64_t(iv) + 1, fh);
    auto alpha = [&](int32_t x, int32_t y) { return float(font.buf()[(size_t(y) * fw + x) * 4 + 3]); };
    const float top = alpha(u0, v0) + (alpha(u1, v0) - alpha(u0, v0)) * fu;
    const float bottom = alpha(u0, v1) + (alpha(u1, v1) - alpha(u0, v1)) * fu;
    return int32_t(top + (bottom - top) * fv);
}

void hal_rtrt_frame_c::draw_glyph(const float rect[4], int32_t cell_x, int32_t cell_y, const uint8_t color[3]) {
    if (!image || !font.buf()) return;
    const int32_t width = image->w(), height = image->h();
    int32_t x0, y0, x1, y1;
    if (!to_pixel(rect[0], width, x0) || !to_pixel(rect[1], height, y0) || !to_pixel(rect[2], width, x1) ||
        !to_pixel(rect[3], height, y1))
        return;
    const int32_t columns = x1 - x0, rows = y1 - y0;
    if (columns <= 0 || rows <= 0) return;
    // Only the part inside the image is visited, however large the rectangle.
    for (int32_t i = std::max(0, -y0); i < rows && y0 + i < height; ++i) {
        const float v = float(cell_y) + float(i) * float(rtrt_font_cell) / float(rows);
        for (int32_t j = std::max(0, -x0); j < columns && x0 + j < width; ++j) {
            const float u = float(cell_x) + float(j) * float(rtrt_font_cell) / float(columns);
            const int32_t a = font_alpha(u, v);
            uint8_t* pixel = image->pixel_at(x0 + j, y0 + i);
            for (int c = 0; c < 3; ++c) pixel[c] = uint8_t((color[c] * a + pixel[c] * (255 - a)) / 255);
        }
    }
}
