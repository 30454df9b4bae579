#pragma once
// What the ray-traced preview shows: the window-sized image of the render
// at its progress of the moment, in blocks that shrink as passes add up,
// with the engine's lines and text drawn over it. Lines and glyphs are
// queued during the engine's frame (at most rtrt_overlay_capacity; the rest
// are dropped) and drawn by present. A line given its ends' depths is
// hidden where the render has met a nearer surface, as a depth-tested draw
// would be.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/image/img.h"

class hal_rtrt_c;

struct rtrt_overlay_t {
    int32_t kind;       // rtrt_overlay_glyph or rtrt_overlay_line
    uint8_t color[3];   // blue, green, red
    float glyph[4];     // x0, y0, x1, y1: fractions of the image, y downwards
    int32_t character;  // its low byte, signed, picks the font cell
    float line[4];      // x0, y0, x1, y1: fractions of the image, y downwards
    // The ends' clip-space w (their depth along the view); 0 for a line
    // drawn over everything.
    float depth[2];
};

constexpr int32_t rtrt_overlay_glyph = 0;
constexpr int32_t rtrt_overlay_line = 1;
constexpr int32_t rtrt_overlay_capacity = 16384;
// The glyph atlas: 16 x 16 cells of 16 x 16 pixels, character c in column
// c % 16 and row c / 16.
constexpr int32_t rtrt_font_cell = 16;

// Lines drawn 1 pixel wide cover a pixel whole, however thin they are in
// the world: where they lie closer than a pixel apart (more than
// rtrt_line_dense of them cross the square of 2 rtrt_line_box_radius + 1
// pixels about a pixel: a far grid, whose lines close up towards the
// horizon), they cover it only that share of the way, as thin lines would,
// so that they fade instead of filling the picture with their colour.
constexpr int32_t rtrt_line_box_radius = 2;
constexpr float rtrt_line_dense = 5.0f;

// The side of the blocks the image is shown in after passes_x10 tenths of
// a pass: 16 up to half a pass, halving every half pass down to 1 beyond
// two passes.
int32_t rtrt_block_size(int64_t passes_x10);

class hal_rtrt_frame_c {
public:
    // Overlay records zeroed; the font decoded from the embedded atlas.
    hal_rtrt_frame_c();
    virtual ~hal_rtrt_frame_c();
    hal_rtrt_frame_c(const hal_rtrt_frame_c&) = delete;
    hal_rtrt_frame_c& operator=(const hal_rtrt_frame_c&) = delete;

    // A line between two clip-space points (x, y); colour components 0..1;
    // depth, when given, the two points' clip-space w (both above 0).
    void add_line(const float from[2], const float to[2], const float color[3], const float depth[2] = nullptr);
    // A glyph at (x, y) of width x height HUD pixels, placed by the owner's
    // HUD projection.
    void add_glyph(float x, float y, int32_t character, float width, float height, const float color[3]);
    void clear() { overlay_count = 0; }

    // An RGB8 image (blue, green, red) with both sides rounded up to
    // multiples of 4; false, leaving no image, for sizes of 0 or less.
    bool create_image(int32_t width, int32_t height);
    void free_image() { image.reset(); }

    // The owner's render into the image in blocks, then the overlay.
    void present();
    // The glyph's destination rectangle (fractions of the image) filled
    // from the font cell whose top-left pixel is (cell_x, cell_y), the font's
    // alpha sampled bilinearly and blending the colour over the image.
    void draw_glyph(const float rect[4], int32_t cell_x, int32_t cell_y, const uint8_t color[3]);

    hal_rtrt_c* owner = nullptr;  // set by the back end, cleared when it goes
    std::unique_ptr<img_c> image;
    // The render's samples in the image as present last drew it; 0 before
    // the first.
    uint64_t presented_samples = 0;
    int32_t overlay_count = 0;
    std::unique_ptr<rtrt_overlay_t[]> overlay;
    img_c font;  // RGBA8; empty when the atlas could not be decoded (no text is drawn then)

private:
    void draw_render();
    void draw_overlay();
    // Whether pixel (x, y) of the line record shows in front of the render's
    // surface there, t the tangent of half the camera's horizontal view.
    bool line_shows(const rtrt_overlay_t& record, float t, int32_t x, int32_t y) const;
    // The share of pixel (x, y) the lines about it cover (rtrt_line_dense),
    // from line_hits.
    float line_coverage(int32_t x, int32_t y) const;
    // How much the render's surface distance changes from pixel (x, y) to
    // the next pixel along (step_x, step_y), on the side of `toward`'s sign
    // unless a silhouette lies there; 0 without neighbours.
    float surface_change(int32_t x, int32_t y, int32_t step_x, int32_t step_y, float toward) const;
    // Sampled bilinearly, positions wrapped around the font.
    int32_t font_alpha(float u, float v) const;

    // Scratch of draw_overlay, kept between presents. Per image pixel, row
    // after row: how many of the overlay's lines cover it, whether a line
    // has been drawn over it yet, and its bytes before the first.
    std::vector<uint16_t> line_hits;
    std::vector<uint8_t> line_touched, line_base;
    // The lines' pixels (indices into the image), line after line.
    std::vector<uint32_t> line_pixels;
};
