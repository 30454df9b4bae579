/*
 * GDI drawing helpers in theme colours. The integer n is a theme colour index, and raised and
 * sunken bevels swap indices 2 and 3. Text output chooses a theme font and colour from flag bits.
 * Measuring uses the screen's device context through screen_measure_c. gdi_fit_text and
 * gdi_fit_path shorten strings with "..." to fit a width. Pixel buffers are drawn as 24-bit
 * top-down DIBs, with rows padded to 4 bytes when needed. gdi_draw_image_frame stretches a cell of
 * an image strip over a rectangle, keeping its borders.
 */
#include "ui/gdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/image/img.h"
#include "ui/gdi_text_log.h"
#include "ui/theme.h"

namespace {

constexpr int32_t fit_max_chars = 240;

// The screen's device context with the normal upright font, for measuring.
int32_t font_kind(uint32_t flags) {
    // GDI_TEXT_SMALL wins over GDI_TEXT_FIXED when both are set.
    if (flags & GDI_TEXT_SMALL) return THEME_FONT_SMALL;
    if (flags & GDI_TEXT_FIXED) return THEME_FONT_FIXED;
    return THEME_FONT_NORMAL;
}

class screen_measure_c {
public:
    // One device context serves every measurement made through the object. The destructor puts the
    // old font back before releasing the context.
    explicit screen_measure_c(uint32_t font = 0)
        : dc(GetDC(nullptr)), old_font(SelectObject(dc, theme_font(font_kind(font)))) {}
    ~screen_measure_c() {
        SelectObject(dc, old_font);
        ReleaseDC(nullptr, dc);
    }
    SIZE extent(const char* text, size_t length) const {
        SIZE size = {0, 0};
        GetTextExtentPoint32A(dc, text, int(length), &size);
        return size;
    }
    TEXTMETRICA metrics() const {
        TEXTMETRICA tm = {};
        GetTextMetricsA(dc, &tm);
        return tm;
    }

private:
    HDC dc;
    HGDIOBJ old_font;
};

int32_t text_color_index(uint32_t flags) {
    static constexpr struct {
        uint32_t flag;
        int32_t color;
    } colors[] = {
        {GDI_TEXT_BLACK, 6},  {GDI_TEXT_WHITE, 12}, {GDI_TEXT_ACCENT, 13}, {GDI_TEXT_RED, 18},
        {GDI_TEXT_GREEN, 19}, {GDI_TEXT_BLUE, 20},  {GDI_TEXT_ORANGE, 21}, {GDI_TEXT_YELLOW, 22},
    };
    // The first flag in table order wins, so GDI_TEXT_BLACK | GDI_TEXT_RED gives 6, and no colour
    // flag gives 10.
    for (const auto& c : colors) {
        if (flags & c.flag) return c.color;
    }
    return 10;
}

}  // namespace

void gdi_fill(HDC dc, const RECT& rect, int32_t n) { FillRect(dc, &rect, theme_brush(n)); }

void gdi_fill_rgb(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void gdi_draw_hline(HDC dc, int32_t left, int32_t y, int32_t right, int32_t n) {
    // Right and bottom are exclusive, as with FillRect, so a line covers left to right - 1.
    gdi_fill(dc, RECT{left, y, right, y + 1}, n);
}

void gdi_draw_vline(HDC dc, int32_t x, int32_t top, int32_t bottom, int32_t n) {
    gdi_fill(dc, RECT{x, top, x + 1, bottom}, n);
}

void gdi_draw_pixel(HDC dc, int32_t x, int32_t y, int32_t n) { gdi_fill(dc, RECT{x, y, x + 1, y + 1}, n); }

namespace {

// The top-right and bottom-left corner pixels go to top_left, because the bottom and right edges
// start one pixel in.
void draw_bevel(HDC dc, const RECT& r, int32_t top_left, int32_t bottom_right) {
    gdi_draw_hline(dc, r.left, r.top, r.right, top_left);
    gdi_draw_vline(dc, r.left, r.top, r.bottom, top_left);
    gdi_draw_hline(dc, r.left + 1, r.bottom - 1, r.right, bottom_right);
    gdi_draw_vline(dc, r.right - 1, r.top + 1, r.bottom, bottom_right);
}

}  // namespace

void gdi_draw_raised(HDC dc, const RECT& rect) { draw_bevel(dc, rect, 2, 3); }

void gdi_draw_sunken(HDC dc, const RECT& rect) { draw_bevel(dc, rect, 3, 2); }

void gdi_draw_grip(HDC dc, int32_t x, int32_t y, int32_t columns, int32_t rows) {
    for (int32_t i = 0; i < columns; ++i) {
        for (int32_t k = 0; k < rows; ++k) {
            // Cells repeat every 3 pixels. Each is a four-pixel diamond with its top and left
            // points in colour 2 and its right and bottom points in colour 3.
            int32_t px = x + 3 * i;
            int32_t py = y + 3 * k;
            gdi_draw_pixel(dc, px + 1, py, 2);
            gdi_draw_pixel(dc, px, py + 1, 2);
            gdi_draw_pixel(dc, px + 2, py + 1, 3);
            gdi_draw_pixel(dc, px + 1, py + 2, 3);
        }
    }
}

void gdi_draw_knob(HDC dc, int32_t x, int32_t y) {
    // Three-pixel edges two pixels away from (x, y): top and left in colour 2, bottom and right in
    // colour 3. The diagonal corners stay empty.
    for (int32_t d = -1; d <= 1; ++d) {
        gdi_draw_pixel(dc, x + d, y - 2, 2);
        gdi_draw_pixel(dc, x - 2, y + d, 2);
        gdi_draw_pixel(dc, x + d, y + 2, 3);
        gdi_draw_pixel(dc, x + 2, y + d, 3);
    }
}

void gdi_draw_dotted_frame(HDC dc, const RECT& rect) {
    for (int32_t x = rect.left + 1; x < rect.right; x += 2) {
        gdi_draw_pixel(dc, x, 1, 6);
        gdi_draw_pixel(dc, x, rect.bottom - 2, 6);
    }
    // Dots fall on every second pixel. The side columns are drawn only when the rectangle is at
    // least 6 high, starting at y 3.
    if (rect.bottom - rect.top >= 6) {
        for (int32_t y = 3; y < rect.bottom - 2; y += 2) {
            gdi_draw_pixel(dc, 1, y, 6);
            gdi_draw_pixel(dc, rect.right - 1, y, 6);
        }
    }
}

void gdi_text_out(HDC dc, int32_t x, int32_t y, const char* text, uint32_t flags) {
    if (!text) return;
    // Only the low 24 bits of the flags are tested below.
    flags &= 0xFFFFFF;
    const int32_t kind = font_kind(flags);
    // The fixed font is drawn 3 pixels lower than the y given.
    if (kind == THEME_FONT_FIXED) y += 3;
    HGDIOBJ old_font = SelectObject(dc, theme_font(kind, (flags & GDI_TEXT_ROTATED) != 0));
    SetBkMode(dc, TRANSPARENT);
    UINT align = TA_LEFT | TA_TOP;
    // Alignment is chosen in this order: CENTER, then BASELINE, then CENTER_BASELINE, with
    // left-top otherwise.
    if (flags & GDI_TEXT_CENTER) {
        align = TA_CENTER | TA_TOP;
    } else if (flags & GDI_TEXT_BASELINE) {
        align = TA_LEFT | TA_BASELINE;
    } else if (flags & GDI_TEXT_CENTER_BASELINE) {
        align = TA_CENTER | TA_BASELINE;
    }
    SetTextAlign(dc, align);
    gdi_text_log_c::note(dc, text);
    int length = int(std::strlen(text));
    // Embossed text is a copy offset by (1, 1) in colour 3 under the text in colour 2, and any
    // colour flag is ignored.
    if (flags & GDI_TEXT_EMBOSSED) {
        SetTextColor(dc, theme_color(3));
        TextOutA(dc, x + 1, y + 1, text, length);
        SetTextColor(dc, theme_color(2));
    } else {
        SetTextColor(dc, theme_color(text_color_index(flags)));
    }
    TextOutA(dc, x, y, text, length);
    // Only the font is restored. The background mode, alignment and text colour stay as set on dc.
    SelectObject(dc, old_font);
}

SIZE gdi_text_extent(const char* text, uint32_t font) {
    if (!text) return SIZE{0, 0};
    return screen_measure_c(font).extent(text, std::strlen(text));
}

TEXTMETRICA gdi_text_metrics(uint32_t font) { return screen_measure_c(font).metrics(); }

void gdi_fit_text(const char* text, int32_t width, char* out, uint32_t font) {
    if (!text) text = "";
    size_t length = std::strlen(text);
    // out needs room for up to 240 characters, the dots and a terminator, 244 bytes. When the
    // whole text fits, at most 240 characters are copied, without dots.
    size_t n = std::min(length, size_t(fit_max_chars));
    screen_measure_c measure(font);
    if (measure.extent(text, length).cx < width) {
        std::memcpy(out, text, n);
        out[n] = 0;
        return;
    }
    // out holds the first k characters and the dots; the first k that
    // overflows is taken back by one.
    for (size_t k = 1; k <= n; ++k) {
        std::memcpy(out, text, k);
        std::memcpy(out + k, "...", 4);
        if (measure.extent(out, k + 3).cx > width) {
            std::memcpy(out + k - 1, "...", 4);
            return;
        }
    }
    // This is reached only if every prefix up to 240 characters fits with its dots, as with texts
    // longer than 240 characters.
    std::memcpy(out, text, n);
    std::memcpy(out + n, "...", 4);
}

std::string gdi_fit_path(const char* text, int32_t width, uint32_t font) {
    const std::string path = text ? text : "";
    screen_measure_c measure(font);
    const auto fits = [&](const std::string& s) { return measure.extent(s.c_str(), s.size()).cx < width; };
    if (fits(path)) return path;
    std::string shortened;
    // Leading components are dropped one at a time, starting at each separator after the first
    // character. "C:\a\b.txt" tries "...\a\b.txt" and then "...\b.txt", and the first that fits is
    // returned.
    for (size_t at = path.find_first_of("\\/", 1); at != std::string::npos; at = path.find_first_of("\\/", at + 1)) {
        shortened = "..." + path.substr(at);
        if (fits(shortened)) return shortened;
    }
    // When no tail fits, the shortest one is cut by gdi_fit_text, and a path without separators is
    // cut whole.
    if (shortened.empty()) shortened = path;
    char fitted[GDI_FIT_TEXT_SIZE];
    gdi_fit_text(shortened.c_str(), width, fitted, font);
    return fitted;
}

HRGN gdi_clip_rect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The caller passes the returned region to gdi_clip_end, which removes the clipping and
    // deletes it.
    HRGN region = CreateRectRgn(left, top, right, bottom);
    SelectClipRgn(dc, region);
    return region;
}

HRGN gdi_clip_to_rect(HDC dc, const RECT& rect) {
    return gdi_clip_rect(dc, rect.left, rect.top, rect.right, rect.bottom);
}

void gdi_clip_end(HDC dc, HRGN region) {
    SelectClipRgn(dc, nullptr);
    if (region) DeleteObject(region);
}

void gdi_draw_rgb(HDC dc, const uint8_t* pixels, int32_t dest_width, int32_t dest_height, int32_t source_width,
                  int32_t source_height, int32_t x, int32_t y) {
    if (!pixels || source_width <= 0 || source_height <= 0) return;
    // GDI reads DIB rows padded to 4 bytes: a packed buffer whose rows are
    // not is copied into padded rows rather than read past its end.
    size_t row = size_t(source_width) * 3;
    // Width 5 gives a 15-byte row and a 16-byte stride, so the rows are copied. Width 4 gives 12
    // bytes, and the buffer is used as it is.
    size_t stride = (row + 3) & ~size_t(3);
    std::vector<uint8_t> padded;
    if (stride != row) {
        padded.assign(stride * size_t(source_height), 0);
        for (int32_t r = 0; r < source_height; ++r) {
            std::memcpy(padded.data() + stride * size_t(r), pixels + row * size_t(r), row);
        }
        pixels = padded.data();
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = source_width;
    // A negative height makes the DIB top-down, so the first row in the buffer is drawn at y.
    info.bmiHeader.biHeight = -source_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    bool shrinking = dest_width < source_width || dest_height < source_height;
    // HALFTONE is used when either dimension shrinks, and COLORONCOLOR when both keep or grow
    // their size.
    SetStretchBltMode(dc, shrinking ? HALFTONE : COLORONCOLOR);
    StretchDIBits(dc, x, y, dest_width, dest_height, 0, 0, source_width, source_height, pixels, &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

void gdi_draw_pixels(HDC dc, const uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
    gdi_draw_rgb(dc, pixels, width, height, width, height, x, y);
}

void gdi_draw_image(HDC dc, const img_c& image, int32_t x, int32_t y) {
    // Any format other than RGB8 draws nothing.
    if (image.format != OZMSDK_IMG_FORMAT_RGB8) return;
    gdi_draw_pixels(dc, image.buffer, image.width, image.height, x, y);
}

int32_t gdi_frame_source(int32_t j, int32_t size, int32_t border, int32_t cell_size) {
    // The first border pixels map one to one, positions past size - border map to the cell's end,
    // and the rest repeat pixel border. With size 10, border 2 and cell 6: j 0 and 1 give 0 and 1,
    // j 2 to 8 give 2, and j 9 gives 5. The result is clamped to 0 to cell_size - 1.
    int32_t s = j > size - border ? cell_size + j - size : j < border ? j : border;
    return std::clamp(s, 0, std::max(cell_size - 1, 0));
}

void gdi_draw_image_frame(HDC dc, const img_c& image, int32_t source_x, int32_t border, int32_t cell_width,
                          const RECT& rect) {
    int32_t w = rect.right - rect.left;
    int32_t h = rect.bottom - rect.top;
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buffer || w <= 0 || h <= 0) return;
    // Rounding the width up to a multiple of 4 makes every row a multiple of 4 bytes, so
    // gdi_draw_rgb needs no copy. The padding columns are drawn too, in theme colour 1.
    int32_t padded_width = (w + 3) & ~3;
    std::vector<uint8_t> pixels(size_t(padded_width) * size_t(h) * 3);
    const uint8_t filler[3] = {theme_color_b(1), theme_color_g(1), theme_color_r(1)};
    uint8_t* out = pixels.data();
    for (int32_t i = 0; i < h; ++i) {
        // One source row serves the whole destination row, with rows mapped through the same
        // border rule over the image's height.
        int32_t source_row = gdi_frame_source(i, h, border, image.height);
        for (int32_t j = 0; j < padded_width; ++j, out += 3) {
            // pixel_at keeps a cell reaching past the image inside it.
            const uint8_t* p =
                j < w ? image.pixel_at(source_x + gdi_frame_source(j, w, border, cell_width), source_row) : filler;
            std::memcpy(out, p, 3);
        }
    }
    gdi_draw_pixels(dc, pixels.data(), padded_width, h, rect.left, rect.top);
}
