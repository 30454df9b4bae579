#pragma once
// What the ray-traced preview shows: the window-sized image of the render
// at its progress of the moment, in blocks that shrink as passes add up,
// with the engine's lines and text drawn over it. Lines and glyphs are
// queued during the engine's frame (at most rtrt_overlay_capacity; the rest
// are dropped) and drawn by present, the text over the lines. A line given
// its ends' depths is hidden where the render has met a nearer surface, as
// a depth-tested draw would be.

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

// Lines drawn 1 pixel wide stand for lines thin in the world. Lines
// rtrt_line_full_spacing pixels apart or more are drawn whole; closer ones
// (a far grid, whose lines close up towards the horizon) each cover their
// pixels only spacing / rtrt_line_full_spacing of the way, a pixel crossed
// by several taking the sum: from there on the grid keeps the shade it has
// at that spacing, however close its lines come, instead of aliasing into
// dashes or filling the picture with its colour. The spacing is told for
// each family of lines (those nearer the horizontal, and the others, as a
// grid's two) from its line pixels about each pixel, weighted by a tent
// 2 rtrt_line_reach + 1 pixels wide at half height (told at a line's own
// pixels it runs up to 4 % short), and from how many cross the pixel.
constexpr float rtrt_line_full_spacing = 4.0f;
constexpr int32_t rtrt_line_reach = 4;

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
    // Returns the threads it shared its work among.
    int32_t draw_render();
    void draw_overlay(int32_t threads);
    // Whether pixel (x, y) of the line record shows in front of the render's
    // surface there, t the tangent of half the camera's horizontal view.
    bool line_shows(const rtrt_overlay_t& record, float t, int32_t x, int32_t y) const;
    // The glyphs, in their order.
    void draw_text();
    // line_near from one family's line_hits, on that many threads.
    void weigh_line_pixels(const std::vector<uint8_t>& hits, int32_t threads);
    // The share of a pixel a family's lines cover (rtrt_line_full_spacing),
    // from its hits and line_near there.
    static float line_cover(uint8_t hits, uint32_t near);
    // How much the render's surface distance changes from pixel (x, y) to
    // the next pixel along (step_x, step_y), on the side of `toward`'s sign
    // unless a silhouette lies there; 0 without neighbours.
    float surface_change(int32_t x, int32_t y, int32_t step_x, int32_t step_y, float toward) const;
    // Sampled bilinearly, positions wrapped around the font.
    int32_t font_alpha(float u, float v) const;

    // Scratch of draw_overlay, kept between presents. Per image pixel, row
    // after row: how many lines of each family cover it (lines nearer the
    // horizontal, then the others: a grid's lines are spaced by family),
    // the line pixels about it weighted by the tent (rtrt_line_reach), the
    // share of it the lines cover, and the colour of the last line over it
    // (its first three bytes).
    std::vector<uint8_t> line_hits[2];
    std::vector<uint32_t> line_near;
    std::vector<float> line_share;
    std::vector<uint32_t> line_color;
};
