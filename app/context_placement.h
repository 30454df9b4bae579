#pragma once
// The arithmetic of the frame-buffer view, kept apart from the window so it
// can be checked without one: where the image sits for a zoom and a pan,
// the zoom ladder, which image pixel lies under a point, and the texts of
// the sampler, the sync time and the zoom label.

#include <cstdint>

// Zoom is counted in eighths: 8 shows the image 1:1.
inline constexpr int32_t LX_ZOOM_ONE = 8;
inline constexpr int32_t LX_ZOOM_MIN = 1;
inline constexpr int32_t LX_ZOOM_MAX = 128;
// How much background a panned image larger than the view may show on
// either side.
inline constexpr int32_t LX_PAN_MARGIN = 32;
// Images this size or smaller (the host's placeholder frame) count as none.
inline constexpr int32_t LX_PLACEHOLDER_SIZE = 24;

inline bool lx_image_present(int32_t width, int32_t height) {
    return width > LX_PLACEHOLDER_SIZE && height > LX_PLACEHOLDER_SIZE;
}

// The image's displayed size for a zoom.
int32_t lx_zoomed_size(int32_t size, int32_t zoom);

// The leading edge of an image of `size` pixels displayed in a `client`
// extent: centred when it fits, which resets the pan; otherwise moved by
// the pan, which is clamped in place so that at most LX_PAN_MARGIN pixels
// of background show on either side.
int32_t lx_place_axis(int32_t client, int32_t size, int32_t& pan);

struct lx_placement_t {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;   // displayed size
    int32_t height = 0;
};

// Both axes of an image of image_w x image_h at the zoom in a client area
// of client_w x client_h; the pan is clamped in place.
lx_placement_t lx_place_image(int32_t client_w, int32_t client_h, int32_t image_w, int32_t image_h, int32_t zoom,
                              int32_t& pan_x, int32_t& pan_y);

// One step along the ladder 1, 2 ... 8, 12, 16, 24, 32 ... 128: up for a
// positive direction, down for a negative one, none for 0.
int32_t lx_zoom_step(int32_t zoom, int32_t direction);

// The image pixel under a client point of a placed image; negative when
// left of or above the image, whatever the zoom.
void lx_map_to_pixel(const lx_placement_t& placement, int32_t zoom, int32_t px, int32_t py, int32_t& x,
                     int32_t& y);

// Luminance of an 8-bit colour, 0..255.
int32_t lx_luminance(uint8_t r, uint8_t g, uint8_t b);

// The sampler's readout texts.
struct lx_sample_texts_t {
    char position[48] = {};
    char colour[64] = {};
    char luminance[24] = {};
};
lx_sample_texts_t lx_sample_texts(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b);

// "Sync time:  %.1fs" of a duration in milliseconds.
struct lx_label_text_t {
    char text[48] = {};
};
lx_label_text_t lx_sync_time_text(int32_t milliseconds);
// The zoom as a percentage: "100%" at LX_ZOOM_ONE.
lx_label_text_t lx_zoom_text(int32_t zoom, int32_t one);
