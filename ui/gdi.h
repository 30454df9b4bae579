#pragma once
// GDI drawing in the theme's colours and fonts. Every routine takes the
// device context first; positions are pixels; N names a theme colour or
// brush (0..22). Pixel buffers are 24-bit in blue, green, red order (a
// 24-bit DIB's order), rows top to bottom, packed without padding.

#include <windows.h>

#include <cstdint>
#include <string>

class img_c;

// Flags of gdi_text_out (only the low 24 bits count).
enum GDI_TEXT : uint32_t {
    GDI_TEXT_SMALL = 0x01,
    GDI_TEXT_FIXED = 0x02,  // also moves the text 3 pixels down
    GDI_TEXT_BLACK = 0x04,
    GDI_TEXT_WHITE = 0x08,
    GDI_TEXT_ACCENT = 0x10,
    GDI_TEXT_RED = 0x80,
    GDI_TEXT_GREEN = 0x100,
    GDI_TEXT_BLUE = 0x200,
    GDI_TEXT_ORANGE = 0x400,
    GDI_TEXT_YELLOW = 0x800,
    GDI_TEXT_EMBOSSED = 0x1000,  // the disabled look; wins over every colour
    GDI_TEXT_ROTATED = 0x2000,
    GDI_TEXT_CENTER = 0x4000,           // centred at x, top at y
    GDI_TEXT_BASELINE = 0x8000,         // left at x, baseline at y
    GDI_TEXT_CENTER_BASELINE = 0x10000, // centred at x, baseline at y
};

// Room gdi_fit_text needs in its out buffer.
constexpr int32_t GDI_FIT_TEXT_SIZE = 245;

void gdi_fill(HDC dc, const RECT& rect, int32_t n);
void gdi_fill_rgb(HDC dc, const RECT& rect, COLORREF color);
void gdi_draw_hline(HDC dc, int32_t left, int32_t y, int32_t right, int32_t n);
void gdi_draw_vline(HDC dc, int32_t x, int32_t top, int32_t bottom, int32_t n);
void gdi_draw_pixel(HDC dc, int32_t x, int32_t y, int32_t n);
// One-pixel frames: raised has brush 2 on top and left, brush 3 on bottom
// and right; sunken the other way round.
void gdi_draw_raised(HDC dc, const RECT& rect);
void gdi_draw_sunken(HDC dc, const RECT& rect);
// Grip dots at a 3-pixel pitch, columns x rows of them.
void gdi_draw_grip(HDC dc, int32_t x, int32_t y, int32_t columns, int32_t rows);
// A 5 x 5 ring of 12 pixels centred on (x, y).
void gdi_draw_knob(HDC dc, int32_t x, int32_t y);
// Black dots every second pixel along the edges.
void gdi_draw_dotted_frame(HDC dc, const RECT& rect);

void gdi_text_out(HDC dc, int32_t x, int32_t y, const char* text, uint32_t flags);
// Size of the text in the upright font that gdi_text_out's font flags
// (GDI_TEXT_SMALL, GDI_TEXT_FIXED) choose, measured on the screen.
SIZE gdi_text_extent(const char* text, uint32_t font = 0);
// Copies at most 240 characters of the text into out (GDI_FIT_TEXT_SIZE
// bytes), shortened and ending in "..." when it is not narrower than width
// in that font.
void gdi_fit_text(const char* text, int32_t width, char* out, uint32_t font = 0);
// A path that is not narrower than width loses whole folders at its start
// for "...", keeping its end (the file name) in view: "...\b\file.txt". When
// even "..." and the last part do not fit, that is shortened at its end as
// gdi_fit_text does. The result is returned.
std::string gdi_fit_path(const char* text, int32_t width, uint32_t font = 0);
// Ascent, descent and height of that font on the screen.
TEXTMETRICA gdi_text_metrics(uint32_t font = 0);

// Selects a rectangular clip region and returns it for gdi_clip_end.
HRGN gdi_clip_rect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN gdi_clip_to_rect(HDC dc, const RECT& rect);
void gdi_clip_end(HDC dc, HRGN region);

// Stretches the source buffer onto (x, y, dest_width, dest_height);
// shrinking uses halftone.
void gdi_draw_rgb(HDC dc, const uint8_t* pixels, int32_t dest_width, int32_t dest_height, int32_t source_width,
                  int32_t source_height, int32_t x, int32_t y);
void gdi_draw_pixels(HDC dc, const uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y);
// An RGB8 image (already in drawing order) at 1:1; other formats are not drawn.
void gdi_draw_image(HDC dc, const img_c& image, int32_t x, int32_t y);
// Nine-slice: the cell (columns source_x .. source_x + cell_width - 1 of
// an RGB8 image) stretched into the rectangle, borders kept, the column and
// row after each leading border repeated.
void gdi_draw_image_frame(HDC dc, const img_c& image, int32_t source_x, int32_t border, int32_t cell_width,
                          const RECT& rect);
// The cell column (or row) that target column (or row) j of a nine-slice
// of the given size takes.
int32_t gdi_frame_source(int32_t j, int32_t size, int32_t border, int32_t cell_size);
