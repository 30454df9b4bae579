#pragma once
// The atmosphere editor's pictures, drawn from a sky into RGB8 images: the
// preview with its overlay, the world map with day, night and the place,
// and the location panel with a shadow diagram, a zenith-angle dial, the
// compass and the clock.

#include <atomic>
#include <cstdint>
#include <functional>

class img_c;
class lvx_sky_c;

constexpr int32_t SKY_MAP_CANVAS_WIDTH = 264, SKY_MAP_CANVAS_HEIGHT = 136;
constexpr int32_t SKY_PANEL_CANVAS_WIDTH = 260, SKY_PANEL_CANVAS_HEIGHT = 85;

// Renders the sky's 204 x 204 preview through a camera at the camera
// block's pan and tilt, in blocks of 6 - level pixels (at least 1), and
// draws the overlay. A negative level takes the preview quality and reports
// the columns done, as percent (0 first, then up to 100 and more), to
// progress.
void sky_render_preview(lvx_sky_c& sky, int32_t level, const std::function<void(int32_t)>& progress);
// The same picture at the image's size (RGB8), without the overlay, from a
// sky that no one updates meanwhile: blocks of 6 - level pixels (at least
// 1), the columns done reported to progress when given. False when stop
// turned true before the last column (the picture is then partly drawn).
bool sky_render_picture(const lvx_sky_c& sky, img_c& image, int32_t level,
                        const std::function<void(int32_t)>& progress, const std::atomic<bool>* stop);
// Width of the overlay's camera labels ("ALTITUDE:  75"): 13 characters of
// the image font's 6 pixels. They stand one pixel off the right edge, so
// a picture one pixel wider and 55 high shows every label whole, under the
// sun's and moon's.
constexpr int32_t sky_hud_label_width = 13 * 6;
// The overlay on a preview: sun and moon swatches with their names at the
// top left, the camera's heading, altitude and zoom at the bottom right.
void sky_draw_hud(const lvx_sky_c& sky, img_c& image);
// The 264 x 136 world map: day and night pictures blended across the
// terminator, the place's cross hair, the points under the sun and moon.
void sky_draw_world_map(const lvx_sky_c& sky, img_c& canvas);
// The location panel at the canvas's size, drawn at twice that and shrunk;
// compass and clock are the dial pictures (64 x 64 and 111 x 109, RGB8).
void sky_draw_location_panel(const lvx_sky_c& sky, img_c& canvas, const img_c& compass, const img_c& clock);
