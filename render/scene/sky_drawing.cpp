/*
 * Draws the atmosphere editor's pictures from a sky into RGB8 images, reading the angles,
 * directions and matrices the sky already holds rather than computing any of them.
 * sky_render_preview makes sure the preview image exists, hands it to sky_render_picture (one
 * camera ray per block, tone mapped) and then lays the overlay over it with sky_draw_hud.
 * sky_draw_world_map blends the day and night pictures by how far each map point faces the sun,
 * then adds the place's cross hair and the points under the sun and the moon.
 * sky_draw_location_panel draws its parts on a working image twice the canvas size, shrinks it and
 * labels the result. Each public drawing function returns without touching an image that is not
 * RGB8 or has no buffer.
 */
#include "render/scene/sky_drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <cstring>

#include "foundation/image/img.h"
#include "foundation/image/img_format.h"
#include "foundation/intersect.h"
#include "foundation/str.h"
#include "render/frame/tonemap.h"
#include "render/material/spectrum.h"
#include "render/scene/sky.h"
#include "render/scene/sky_pictures.h"
#include "rt/scene/camera.h"

namespace {

// Side of the preview; sky_render_preview recreates the image at this size whenever it has no
// buffer or is not RGB8.
constexpr int32_t preview_px = 204;
constexpr rgb8_t grey = {128, 128, 128};

uint8_t to_byte(float c) { return uint8_t(std::min(255.0f, std::max(0.0f, c * 255.0f))); }

rgb8_t to_rgb8(const color3_t& c) { return {to_byte(c.v[0]), to_byte(c.v[1]), to_byte(c.v[2])}; }

void put_pixel(img_c& image, int32_t x, int32_t y, const uint8_t* rgb) {
    // Points off the image are dropped, which lets the shapes below run past the edges; three
    // bytes are written, as RGB8 needs.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::memcpy(image.buffer + (size_t(y) * size_t(image.width) + size_t(x)) * 3, rgb, 3);
}

const uint8_t* pixel_at(const img_c& image, int32_t x, int32_t y) {
    // No bounds check: callers keep x and y inside the image.
    return image.buffer + (size_t(y) * size_t(image.width) + size_t(x)) * size_t(image.bytes_per_pixel());
}

// Rotation part of a row-major 4 x 4 matrix on a direction.
void rotate(const float m[16], const double in[3], double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r * 4] * in[0] + m[r * 4 + 1] * in[1] + m[r * 4 + 2] * in[2];
}

// Marks the point under a body, given the direction from the body to the
// earth in the earth's frame: its polar angle and azimuth are those of the
// point opposite it, which the map's rows and columns run the other way
// round. Not clamped at the horizon: that would put every point north of
// the equator on it.
void map_marker(img_c& canvas, const double dir[3], const rgb8_t& color) {
    // Not clamped at the horizon (false), so points south of the equator get a polar angle past a
    // right angle.
    double theta = 0, phi = 0;
    direction_to_angles(dir, theta, phi, false);
    // atan2 can leave phi negative; wrapping it into 0..2 pi keeps the column inside the map,
    // which starts two pixels in from the border.
    if (phi < 0) phi += 2 * std::numbers::pi;
    const int32_t x = int32_t(phi * sky_earth_map_width / (2 * std::numbers::pi)) + 2;
    const int32_t y = sky_earth_map_height + 2 - int32_t(theta * sky_earth_map_height / std::numbers::pi);
    // A white disc of radius 13 under a coloured one of radius 11 leaves a two-pixel ring.
    canvas.fill_circle(x, y, 13, &img_white);
    canvas.fill_circle(x, y, 11, &color);
}

// A picture scaled to size and copied with its centre at (cx, cy), clipped.
void paste_centred(img_c& target, const img_c& picture, int32_t width, int32_t height, int32_t cx, int32_t cy) {
    // Pictures without a buffer or with fewer than three bytes a pixel are skipped, as is a failed
    // copy; the copy is what gets resized, so the caller's picture is left unchanged.
    if (!picture.buffer || picture.bytes_per_pixel() < 3) return;
    img_c scaled;
    if (!scaled.copy(picture)) return;
    scaled.resize(width, height);
    // For the compass, 64 x 1.8 truncates to 115, so left = cx - 57.
    const int32_t left = cx - width / 2, top = cy - height / 2;
    for (int32_t y = 0; y < scaled.height; ++y)
        for (int32_t x = 0; x < scaled.width; ++x) put_pixel(target, left + x, top + y, pixel_at(scaled, x, y));
}

// A 101 x 101 grid of ground points spanning -0.5..0.5, lifted just above zero, each tested for a
// ray toward the sun hitting a box 0.2 wide and 0.2 high; shadowed points get half the brightness
// of lit ones. The grid lands at (20, 34) on the working image.
void shadow_diagram(img_c& work, const lvx_sky_c& sky) {
    const float s[3] = {float(sky.sun_dir[0]), float(sky.sun_dir[1]), float(sky.sun_dir[2])};
    // Brightness follows the sun's height with a floor of 48: a height of 0.5 gives 127 lit and 63
    // dark.
    const int32_t v = std::max(48, int32_t(255 * s[2]));
    const uint8_t lit[3] = {uint8_t(v), uint8_t(v), uint8_t(v)};
    const uint8_t dark[3] = {uint8_t(v >> 1), uint8_t(v >> 1), uint8_t(v >> 1)};
    const float box[6] = {-0.1f, -0.1f, 0.0f, 0.1f, 0.1f, 0.2f};
    for (int32_t i = 0; i <= 100; ++i) {
        for (int32_t j = 0; j <= 100; ++j) {
            // Rows run downward while p's y runs upward, so row 0 is y = +0.5.
            const float p[3] = {(j - 50) / 100.0f, (50 - i) / 100.0f, 0.0005f};
            bool shadow;
            float t = 0;
            // A sun below the horizon darkens everything; otherwise points under the box's own
            // footprint count as lit.
            if (s[2] < 0)
                shadow = true;
            else if (std::fabs(p[0]) <= 0.1f && std::fabs(p[1]) <= 0.1f)
                shadow = false;
            else
                shadow = ray_box_hit(p, s, box, t);
            put_pixel(work, j + 20, i + 34, shadow ? dark : lit);
        }
    }
}

// Two dashed rays from (70, 84), 50 pixels per unit, toward the moon's and the sun's azimuths.
// Steps whose group of 36 is even are skipped, so steps 36..71, 108..143 and so on are drawn,
// reaching about 1.1 units.
void azimuth_marks(img_c& work, const lvx_sky_c& sky) {
    const int32_t origin[2] = {70, 84}, ax[2] = {50, 0}, ay[2] = {0, -50}, az[2] = {0, 0};
    const double am = sky.moon_azimuth, as = sky.sun_azimuth;
    for (int32_t i = 0; i < 400; ++i) {
        if ((i / 36) % 2 == 0) continue;
        const float t = float(i) / 360.0f;
        const float moon[3] = {t * float(std::cos(am)), t * float(std::sin(am)), 0};
        const float sun[3] = {t * float(std::cos(as)), t * float(std::sin(as)), 0};
        work.draw_projected_dot(origin, ax, ay, az, moon, 3, &grey);
        work.draw_projected_dot(origin, ax, ay, az, sun, 3, &img_yellow);
    }
    const double angles[2] = {am, as};
    const rgb8_t* fills[2] = {&grey, &img_yellow};
    for (int k = 0; k < 2; ++k) {
        // Image y grows downward, hence the minus on the sine, as ay = (0, -50) does for the dots.
        const int32_t x = 70 + int32_t(50 * std::cos(angles[k])), y = 84 - int32_t(50 * std::sin(angles[k]));
        work.fill_circle(x, y, 20, &img_white);
        work.fill_circle(x, y, 16, fills[k]);
    }
}

// A dial seen side on: x to the right and z up, 45 pixels per unit. a runs 0..89 degrees and then
// 270..360, covering the right half circle; i & 4 dashes the inner arc four steps on and four off.
void zenith_dial(img_c& work, const lvx_sky_c& sky) {
    const int32_t origin[2] = {160, 86}, ax[2] = {45, 0}, ay[2] = {0, 0}, az[2] = {0, -45};
    const double deg = std::numbers::pi / 180;
    // Whole degrees of the larger zenith angle; the outer arc is drawn from the zenith down only
    // that far.
    const int32_t limit = std::max(int32_t(sky.sun_zenith / deg), int32_t(sky.moon_zenith / deg));
    const double zm = sky.moon_zenith, zs = sky.sun_zenith;
    for (int32_t i = 0; i <= 180; ++i) {
        const double a = (i < 90 ? i : i + 180) * deg;
        if (i & 4) {
            const float arc[3] = {float(0.9375 * std::cos(a)), 0, float(0.9375 * std::sin(a))};
            work.draw_projected_dot(origin, ax, ay, az, arc, 2, &img_white);
            if (i < limit) {
                const float outer[3] = {float(1.25 * std::sin(i * deg)), 0, float(1.25 * std::cos(i * deg))};
                work.draw_projected_dot(origin, ax, ay, az, outer, 2, &img_white);
            }
        }
        // The vertical axis spans -1.25..1.25, and the horizon line runs 0..1.25 to the right.
        const float axis[3] = {0, 0, float(1.25 * std::sin(a))};
        work.draw_projected_dot(origin, ax, ay, az, axis, 2, &img_white);
        const float horizon[3] = {float(1.25 * std::cos(a)), 0, 0};
        work.draw_projected_dot(origin, ax, ay, az, horizon, 4, &img_white);
        // Rays from the centre to the moon and the sun, drawn on alternate stretches of 18 steps;
        // the discs at their ends are drawn moon first, so the sun's covers it where they meet.
        if ((i / 18) % 2 == 1) {
            const double t = 1.25 * i / 180;
            const float moon[3] = {float(t * std::sin(zm)), 0, float(t * std::cos(zm))};
            const float sun[3] = {float(t * std::sin(zs)), 0, float(t * std::cos(zs))};
            work.draw_projected_dot(origin, ax, ay, az, moon, 3, &grey);
            work.draw_projected_dot(origin, ax, ay, az, sun, 3, &img_yellow);
        }
    }
    const double zeniths[2] = {zm, zs};
    const rgb8_t* fills[2] = {&grey, &img_yellow};
    for (int k = 0; k < 2; ++k) {
        const float p[3] = {float(1.25 * std::sin(zeniths[k])), 0, float(1.25 * std::cos(zeniths[k]))};
        int32_t at[2];
        img_c::project_point(origin, ax, ay, az, p, at);
        work.fill_circle(at[0], at[1], 20, &img_white);
        work.fill_circle(at[0], at[1], 16, fills[k]);
    }
}

// 32 black dots from a centre along an angle clockwise from up.
void hand(img_c& work, int32_t cx, int32_t cy, double angle, float step) {
    const int32_t origin[2] = {cx, cy}, ax[2] = {1, 0}, ay[2] = {0, -1}, az[2] = {0, 0};
    for (int32_t k = 0; k < 32; ++k) {
        // x = sin and y = cos, with ay pointing up, turn the angle clockwise from twelve o'clock;
        // step sets the spacing of the dots.
        const float p[3] = {step * k * float(std::sin(angle)), step * k * float(std::cos(angle)), 0};
        work.draw_projected_dot(origin, ax, ay, az, p, 3, &img_black);
    }
}

}  // namespace

void sky_render_preview(lvx_sky_c& sky, int32_t level, const std::function<void(int32_t)>& progress) {
    // Only a negative level reads the preview quality and passes progress on; with any other level
    // progress hears just the initial 0.
    const bool with_progress = level < 0;
    if (with_progress) level = sky.blocks[SKY_BLOCK_PREVIEW].limited_int(SKY_PREVIEW_QUALITY);
    if (!sky.preview.buffer || sky.preview.format != OZMSDK_IMG_FORMAT_RGB8)
        sky.preview.create(preview_px, preview_px, OZMSDK_IMG_FORMAT_RGB8);
    if (progress) progress(0);
    // With no stop flag the render runs to its end, so its result is not needed here.
    sky_render_picture(sky, sky.preview, level, with_progress ? progress : nullptr, nullptr);
    sky_draw_hud(sky, sky.preview);
}

bool sky_render_picture(const lvx_sky_c& sky, img_c& image, int32_t level,
                        const std::function<void(int32_t)>& progress, const std::atomic<bool>* stop) {
    // A wrong format or a missing buffer also returns true, so the result only reports a stop.
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buffer) return true;
    const pblock_c& camera_block = sky.blocks[SKY_BLOCK_CAMERA];
    const pblock_c& preview_block = sky.blocks[SKY_BLOCK_PREVIEW];
    tonemap_c tonemap;
    ozm_camera_c camera;
    camera.hfov = 70;
    // Rows come from files unclamped: every one is read within its range.
    camera.pan = float(camera_block.limited_int(SKY_PAN)) * 3.1415927f / 180.0f;
    camera.tilt = float(camera_block.limited_int(SKY_TILT)) * 3.1415927f / 180.0f;
    camera.update();

    // Block side: level 0 gives 6, level 5 gives 1, and higher levels also give 1.
    const int32_t n = std::max(1, 6 - level);
    tonemap.tone[TONEMAP_SET_MAIN].set_int(TONE_ISO_FILM, preview_block.limited_int(SKY_EXPOSURE));
    tonemap.lens[TONEMAP_SET_MAIN].set_int(TONEMAP_LENS_VIGNETTING, 25);
    // prepare_set has to follow the settings above and come before map_pixel.
    tonemap.prepare_set(TONEMAP_SET_MAIN);

    const int32_t width = image.width, height = image.height;
    int32_t columns = 0;
    for (int32_t x = 0; x < width; x += n) {
        // Checked once per block column: a stop leaves the earlier columns drawn and the rest
        // unchanged.
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        for (int32_t y = 0; y < height; y += n) {
            spectrum_t radiance;
            // One sample at the block's top-left pixel fills the whole block.
            sky.render_preview(radiance, camera, x, y, width, height);
            color3_t rgb;
            spectrum_to_rgb(radiance, rgb);
            float c[3] = {rgb.v[0] / 37500.0f, rgb.v[1] / 37500.0f, rgb.v[2] / 37500.0f};
            tonemap.map_pixel(c, TONEMAP_SET_MAIN, x, y, width, height, true);
            rgb8_t block;
            uint8_t* channel = &block.r;
            for (int k = 0; k < 3; ++k) channel[k] = uint8_t(std::clamp(int32_t(c[k] * 255), 0, 255));
            // The rectangle is inclusive and clipped: with n = 5 and width 204 the last column of
            // blocks covers 200..203.
            const int32_t rect[4] = {x, y, std::min(x + n, width) - 1, std::min(y + n, height) - 1};
            image.fill_rect(rect, &block);
        }
        ++columns;
        // Percent of width covered: with n = 5, 40 columns give 98 and the 41st gives 100.
        if (progress) progress(columns * n * 100 / width);
    }
    return true;
}

void sky_draw_hud(const lvx_sky_c& sky, img_c& image) {
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buffer) return;
    const rgb8_t sun = to_rgb8(sky.sun_color), moon = to_rgb8(sky.moon_color);
    // Each swatch is a 16 x 16 black square with a 14 x 14 colour square inside it, leaving a
    // one-pixel frame.
    const int32_t rects[4][4] = {{1, 1, 16, 16}, {2, 2, 15, 15}, {1, 18, 16, 33}, {2, 19, 15, 32}};
    image.fill_rect(rects[0], &img_black);
    image.fill_rect(rects[1], &sun);
    image.fill_rect(rects[2], &img_black);
    image.fill_rect(rects[3], &moon);
    image.draw_text(20, 6, "SUN", &img_white, false);
    image.draw_text(20, 23, "MOON", &img_white, false);

    const pblock_c& camera = sky.blocks[SKY_BLOCK_CAMERA];
    const int32_t pan = camera.limited_int(SKY_PAN), tilt = camera.limited_int(SKY_TILT),
                  zoom = camera.limited_int(SKY_ZOOM);
    // The labels end one pixel short of the right edge: at width 204 they start at x = 125.
    const int32_t x = image.width - sky_hud_label_width - 1;
    // Pan 270 reads 90, pan 90 reads -90 and pan 180 reads 180; the altitude is 90 minus the tilt.
    image.draw_text(x, image.height - 21, str_c("HEADING: %4d", pan > 179 ? 360 - pan : -pan).c_str(), &img_white,
                    false);
    image.draw_text(x, image.height - 14, str_c("ALTITUDE:%4d", 90 - tilt).c_str(), &img_white, false);
    image.draw_text(x, image.height - 7, str_c("ZOOM:    %4d", zoom).c_str(), &img_white, false);
}

void sky_draw_world_map(const lvx_sky_c& sky, img_c& canvas) {
    if (canvas.format != OZMSDK_IMG_FORMAT_RGB8 || !canvas.buffer) return;
    canvas.fill(&img_black);
    const img_c& day = lvx_sky_c::day_map();
    const img_c& night = lvx_sky_c::night_map();
    // If either picture is missing or smaller than the map, the blend is skipped and only the
    // black ground, the cross hair and the markers are drawn.
    const bool pictures = day.buffer && night.buffer && day.width >= sky_earth_map_width &&
                          day.height >= sky_earth_map_height && night.width >= sky_earth_map_width &&
                          night.height >= sky_earth_map_height;
    for (int32_t b = 0; pictures && b < sky_earth_map_height; ++b) {
        for (int32_t i = 0; i < sky_earth_map_width; ++i) {
            const float lat = float(b) * 3.1415927f / float(sky_earth_map_height - 1) - 3.1415927f / 2.0f;
            const float lon = float(i) * 2.0f * 3.1415927f / float(sky_earth_map_width - 1) - 3.1415927f;
            float n[3], s[3];
            sky.earth_normal(lat, lon, n, s);
            // d lies between 0 and 1 only where the dot product is within 0.125 of zero, a narrow
            // band along the terminator. The ease is 2d² below 0.5 and 1 - 2(1 - d)² above, both
            // 0.5 at the midpoint; d = 0.25 gives f = 0.125.
            const float d = 4.0f * (n[0] * s[0] + n[1] * s[1] + n[2] * s[2]) + 0.5f;
            const uint8_t* lit = pixel_at(day, i, b);
            const uint8_t* dark = pixel_at(night, i, b);
            uint8_t out[3];
            if (d < 0.000001f) {
                std::memcpy(out, dark, 3);
            } else if (d > 0.999999f) {
                std::memcpy(out, lit, 3);
            } else {
                const float f = d < 0.5f ? 2 * d * d : 1 - 2 * (1 - d) * (1 - d);
                for (int k = 0; k < 3; ++k) out[k] = uint8_t(lit[k] * f + dark[k] * (1 - f));
            }
            put_pixel(canvas, i + 2, b + 2, out);
        }
    }

    // The place maps onto 260 columns and 132 rows, truncated. A hollow 5 x 5 square has its top
    // left at (x, y), and four lines run from the map's edges to its sides.
    const int32_t x = int32_t((sky.longitude() + 3.1415927f) * 260.0f / (2.0f * 3.1415927f));
    const int32_t y = int32_t((sky.latitude() + 3.1415927f / 2.0f) * 132.0f / 3.1415927f);
    // Each line is skipped when the square touches its edge: at x = 0 there is no line on the
    // left.
    if (x >= 1) canvas.draw_line(2, y + 2, x, y + 2, &img_yellow, 1);
    if (x < 259) canvas.draw_line(x + 4, y + 2, 261, y + 2, &img_yellow, 1);
    if (y >= 1) canvas.draw_line(x + 2, 2, x + 2, y, &img_yellow, 1);
    if (y < 131) canvas.draw_line(x + 2, y + 4, x + 2, 133, &img_yellow, 1);
    canvas.draw_line(x, y, x, y + 4, &img_yellow, 1);
    canvas.draw_line(x, y + 4, x + 4, y + 4, &img_yellow, 1);
    canvas.draw_line(x + 4, y + 4, x + 4, y, &img_yellow, 1);
    canvas.draw_line(x + 4, y, x, y, &img_yellow, 1);

    // The sun's direction from year_matrix's first column, carried into the earth's frame by
    // day_matrix; moon_matrix's first column is already there. The moon is drawn second, over the
    // sun.
    const double unit[3] = {1, 0, 0};
    double from_sun[3], sun_dir[3], moon_dir[3];
    rotate(sky.year_matrix, unit, from_sun);
    rotate(sky.day_matrix, from_sun, sun_dir);
    map_marker(canvas, sun_dir, img_yellow);
    rotate(sky.moon_matrix, unit, moon_dir);
    map_marker(canvas, moon_dir, grey);
}

void sky_draw_location_panel(const lvx_sky_c& sky, img_c& canvas, const img_c& compass, const img_c& clock) {
    if (canvas.format != OZMSDK_IMG_FORMAT_RGB8 || !canvas.buffer) return;
    img_c work;
    // Every helper's coordinates are in this doubled space; if the working image cannot be made,
    // the canvas is left as it was.
    if (!work.create(canvas.width * 2, canvas.height * 2, OZMSDK_IMG_FORMAT_RGB8)) return;
    work.fill(&img_black);
    shadow_diagram(work, sky);
    azimuth_marks(work, sky);
    zenith_dial(work, sky);

    const pblock_c& earth = sky.blocks[SKY_BLOCK_EARTH];
    const pblock_c& sun = sky.blocks[SKY_BLOCK_SUN];
    const int32_t heading = earth.limited_int(SKY_HEADING);
    const int32_t hour = sun.limited_int(SKY_HOUR), minute = sun.limited_int(SKY_MINUTE);
    paste_centred(work, compass, int32_t(64 * 1.8), int32_t(64 * 1.8), 310, 84);
    hand(work, 310, 84, heading * 2 * std::numbers::pi / 360, 1.0f);
    paste_centred(work, clock, int32_t(111 * 1.25), int32_t(109 * 1.25), 450, 86);
    // 720 minutes a turn, offset by 720 so noon and midnight point up: 15:00 gives 180 minutes and
    // 03:00 gives -540, both a quarter turn to the right.
    hand(work, 450, 86, (minute + 60 * hour - 720) * 2 * std::numbers::pi / 720, 1.125f);

    work.resize(canvas.width, canvas.height);
    // The copy relies on the resize giving exactly the canvas's size at three bytes a pixel.
    std::memcpy(canvas.buffer, work.buffer, size_t(canvas.width) * size_t(canvas.height) * 3);
    // The compass letters stand around (35, 42) on the canvas, half of the azimuth marks' centre.
    canvas.draw_text(33, 21, "N", &img_red, false);
    canvas.draw_text(53, 41, "E", &img_red, false);
    canvas.draw_text(33, 60, "S", &img_red, false);
    canvas.draw_text(13, 41, "W", &img_red, false);
    // The azimuth in truncated degrees becomes 90 minus it, wrapped once: 300 degrees gives -210,
    // then 150.
    int32_t bearing = 90 - int32_t(sky.sun_azimuth * 180 / std::numbers::pi);
    if (bearing < -180) bearing += 360;
    canvas.draw_text(10, 74, str_c("%d\xBA", bearing).c_str(), &img_white, false);
    canvas.draw_text(80, 74, str_c("%d\xBA", int32_t(sky.sun_zenith * 180 / std::numbers::pi)).c_str(), &img_white, false);
    canvas.draw_text(130, 74, str_c("%d", heading).c_str(), &img_white, false);
    canvas.draw_text(200, 74, str_c("%02d:%02d", hour, minute).c_str(), &img_white, false);
}
