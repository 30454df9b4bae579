/*
 * Rasterises shapes and text into RGB8 images: solid and checkered fills, rectangles, discs,
 * brushed lines, triangles, a 5×5 bitmap font and dots placed by projecting 3D points to 2D. Every
 * public drawing entry first checks drawable, so an image without a buffer or in any other format
 * is left untouched. All writes go through put, which drops pixels outside the image, and
 * rectangles, discs, lines and triangle rows are clipped first, so loop lengths follow the image
 * size rather than the coordinates. Coordinates are widened to int64 so sums of int32 inputs
 * cannot overflow.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/image/img.h"
#include "foundation/image/img_font.h"

namespace {

bool drawable(const img_c& image) { return image.buffer && image.format == OZMSDK_IMG_FORMAT_RGB8; }

// Pixels are packed row-major at 3 bytes each with no row padding, and the offset is computed in
// size_t.
void put(img_c& image, int64_t x, int64_t y, const rgb8_t* color) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = image.buffer + (size_t(y) * size_t(image.width) + size_t(x)) * 3;
    p[0] = color->r;
    p[1] = color->g;
    p[2] = color->b;
}

// Inclusive span [lo, hi] cut to [0, size - 1]; false when nothing is left.
bool clip_span(int64_t& lo, int64_t& hi, int32_t size) {
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, int64_t(size) - 1);
    return lo <= hi;
}

void fill_box(img_c& image, int64_t left, int64_t top, int64_t right, int64_t bottom, const rgb8_t* color) {
    // Both spans are inclusive, and clipping them first bounds the loops: left -3, right 1 on a
    // width of 4 becomes 0 to 1.
    if (!clip_span(left, right, image.width) || !clip_span(top, bottom, image.height)) return;
    for (int64_t y = top; y <= bottom; y++) {
        for (int64_t x = left; x <= right; x++) put(image, x, y, color);
    }
}

// Square brush of 2 w - 1 pixels centred on the point.
void brush(img_c& image, int64_t x, int64_t y, int32_t w, const rgb8_t* color) {
    // w = 1 stamps one pixel and w = 2 a 3×3 block; widths below 1 draw nothing.
    if (w < 1) return;
    fill_box(image, x - (w - 1), y - (w - 1), x + (w - 1), y + (w - 1), color);
}

// Narrows [lo, hi] of the line parameter to where start + t d lies in [0, size].
void clip_axis(float start, float d, float size, float& lo, float& hi) {
    // When d is 0 this axis only imposes ±1000000, which never tightens the [0, 1] range.
    float a = -1000000.0f, b = 1000000.0f;
    if (d != 0.0f) {
        a = -start / d;
        b = (size - start) / d;
        // A negative direction meets the far edge first, so the two limits trade places.
        if (d < 0.0f) std::swap(a, b);
    }
    lo = std::max(lo, a);
    hi = std::min(hi, b);
}

int64_t moved(int64_t start, float t, float d) { return start + int64_t(t * d); }

// Truncated like a cast, but values past the int32 range saturate and NaN gives 0.
int32_t to_screen(float v) {
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31, so everything from there up saturates and the
    // final cast only sees in-range values.
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(v);
}

}  // namespace

void img_c::fill(const rgb8_t* color) {
    if (drawable(*this)) fill_box(*this, 0, 0, width - 1, height - 1, color);
}

void img_c::fill_checker(const rgb8_t* color_a, const rgb8_t* color_b, int32_t cell) {
    if (!drawable(*this) || cell < 1) return;
    for (int32_t y = 0; y < height; y++) {
        // When x / cell and y / cell differ in parity the pixel takes color_a, so the top-left
        // cell is color_b; the early return for a cell below 1 keeps these divisions from dividing
        // by zero.
        for (int32_t x = 0; x < width; x++) put(*this, x, y, ((y / cell) ^ (x / cell)) & 1 ? color_a : color_b);
    }
}

void img_c::fill_rect(const int32_t* rect, const rgb8_t* color) {
    if (drawable(*this)) fill_box(*this, rect[0], rect[1], rect[2], rect[3], color);
}

void img_c::fill_circle(int32_t center_x, int32_t center_y, int32_t diameter, const rgb8_t* color) {
    if (!drawable(*this)) return;
    int64_t r = diameter / 2;
    // Offsets run from -r to diameter - r - 1: diameter 29 gives -14..14, while diameter 4 gives
    // -2..1, one short on the right and bottom.
    int64_t top = -r, bottom = int64_t(diameter) - r - 1;
    int64_t left = top, right = bottom;
    // Only offsets that land inside the image matter.
    top = std::max(top, -int64_t(center_y));
    bottom = std::min(bottom, int64_t(height) - 1 - center_y);
    left = std::max(left, -int64_t(center_x));
    right = std::min(right, int64_t(width) - 1 - center_x);
    for (int64_t dy = top; dy <= bottom; dy++) {
        for (int64_t dx = left; dx <= right; dx++) {
            // r is at most about 10^9, so r × r stays within int64 even for the largest diameter.
            if (dx * dx + dy * dy <= r * r) put(*this, center_x + dx, center_y + dy, color);
        }
    }
}

void img_c::draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const rgb8_t* color, int32_t line_width) {
    draw_line(x0, y0, x1, y1, color, line_width, nullptr);
}

void img_c::draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const rgb8_t* color, int32_t line_width,
                      const std::function<bool(int32_t x, int32_t y)>& shown) {
    if (!drawable(*this)) return;
    // Once clipped, the line's points lie within the image's bounds: int32 keeps them.
    const auto point = [&](int64_t x, int64_t y) {
        // shown, when set, can veto each centre point before its brush is stamped.
        if (!shown || shown(int32_t(x), int32_t(y))) brush(*this, x, y, line_width, color);
    };
    int64_t ax = x0, ay = y0, bx = x1, by = y1;
    auto outside = [&](int64_t x, int64_t y) { return x < 0 || y < 0 || x >= width || y >= height; };
    // Clipping runs only when an endpoint lies outside; it narrows the parameter range on both
    // axes, and an empty or single-value range draws nothing.
    if (outside(ax, ay) || outside(bx, by)) {
        float dx = float(bx - ax), dy = float(by - ay);
        float lo = 0.0f, hi = 1.0f;
        clip_axis(float(ax), dx, float(width), lo, hi);
        clip_axis(float(ay), dy, float(height), lo, hi);
        if (!(lo < hi)) return;
        // The far end is computed first because ax and ay must still hold the original start;
        // moving truncates t × d toward zero.
        bx = moved(ax, hi, dx);
        by = moved(ay, hi, dy);
        ax = moved(ax, lo, dx);
        ay = moved(ay, lo, dy);
    }
    int64_t dx = bx - ax, dy = by - ay;
    // A zero-length line stamps one brush; otherwise steep lines (|dx| < |dy|) step by row and the
    // rest, 45° included, step by column.
    if (dx == 0 && dy == 0) {
        point(ax, ay);
    } else if (std::abs(dx) < std::abs(dy)) {
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
            // Swapping makes the loop run forwards, and negating the cross-axis delta keeps the
            // slope, so both directions of a line choose the same pixels.
            dx = -dx;
        }
        for (int64_t y = ay; y <= by; y++) point(ax + (y - ay) * dx / (by - ay), y);
    } else {
        if (ax > bx) {
            std::swap(ax, bx);
            std::swap(ay, by);
            dy = -dy;
        }
        for (int64_t x = ax; x <= bx; x++) point(x, ay + (x - ax) * dy / (bx - ax));
    }
}

void img_c::fill_triangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          const rgb8_t* color) {
    if (!drawable(*this)) return;
    struct point_t {
        int64_t x, y;
    };
    point_t p[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
    // A stable sort by y makes a the top vertex and c the bottom one, keeping input order among
    // equal y.
    std::stable_sort(p, p + 3, [](const point_t& a, const point_t& b) { return a.y < b.y; });
    const point_t &a = p[0], &b = p[1], &c = p[2];
    // A row is a one-pixel line between the edges, filled directly so that
    // far-off corners cannot upset the line clipping; rows outside the image
    // draw nothing, so the walk skips them.
    auto span = [&](int64_t y, int64_t xa, int64_t xb) {
        fill_box(*this, std::min(xa, xb), y, std::max(xa, xb), y, color);
    };
    auto along = [](const point_t& from, const point_t& to, int64_t y) {
        // A horizontal edge yields its start x, which avoids dividing by zero; otherwise x is
        // interpolated with truncating division.
        return from.y == to.y ? from.x : from.x + (y - from.y) * (to.x - from.x) / (to.y - from.y);
    };
    // Upper half: rows from a.y up to but excluding b.y, between edges a–b and a–c, clamped to the
    // image's rows.
    for (int64_t y = std::max<int64_t>(a.y, 0); y < std::min<int64_t>(b.y, height); y++) {
        span(y, along(a, b, y), along(a, c, y));
    }
    // The lower half includes both b.y and c.y. Three points on row 3 sorted as (2,3), (7,3),
    // (0,3) run only this loop and span b.x 7 to a.x 2, so the third x plays no part.
    for (int64_t y = std::max<int64_t>(b.y, 0); y <= std::min<int64_t>(c.y, int64_t(height) - 1); y++) {
        span(y, along(b, c, y), along(a, c, y));
    }
}

void img_c::draw_text(int32_t x, int32_t y, const char* text, const rgb8_t* color, bool mirror) {
    if (!drawable(*this) || !text) return;
    // Each character takes a 6-pixel cell, 5 glyph columns plus a gap; drawing stops at the
    // string's end or once a cell would start at or past the right edge.
    for (int64_t left = x; *text && left < width; text++, left += 6) {
        const uint8_t* rows = img_font_glyph(uint8_t(*text));
        for (int32_t k = 0; k < 5; k++) {
            for (int32_t c = 0; c < 5; c++) {
                // Bit c of row k lights column c, lowest bit leftmost, so bits above 4 are never
                // read; mirror flips the glyph top to bottom.
                if (rows[k] & (1 << c)) put(*this, left + c, int64_t(y) + (mirror ? 4 - k : k), color);
            }
        }
    }
}

void img_c::project_point(const int32_t* origin, const int32_t* x_axis, const int32_t* y_axis, const int32_t* z_axis,
                          const float* point, int32_t* screen) {
    for (int i = 0; i < 2; i++) {
        // Only x and y are produced: origin plus each axis weighted by one point coordinate,
        // computed in float and then saturated by to_screen.
        screen[i] = to_screen(float(origin[i]) + float(x_axis[i]) * point[0] + float(y_axis[i]) * point[1] +
                              float(z_axis[i]) * point[2]);
    }
}

void img_c::draw_projected_dot(const int32_t* origin, const int32_t* x_axis, const int32_t* y_axis,
                               const int32_t* z_axis, const float* point, int32_t size, const rgb8_t* color) {
    if (!drawable(*this)) return;
    int32_t s[2];
    project_point(origin, x_axis, y_axis, z_axis, point, s);
    int64_t half = size / 2;
    // The square spans size pixels starting size / 2 before s; a size below 1 gives an empty box.
    fill_box(*this, s[0] - half, s[1] - half, s[0] + size - half - 1, s[1] + size - half - 1, color);
}

void img_c::create_placeholder() {
    // create replaces whatever the image held with a 32×32 RGB8 image, and nothing is drawn if it
    // fails.
    if (!create(32, 32, OZMSDK_IMG_FORMAT_RGB8)) return;
    fill(&img_white);
    fill_circle(16, 16, 29, &img_red);
    // Each stroke of the yellow cross is four one-pixel lines side by side.
    for (int32_t i = 0; i < 4; i++) {
        draw_line(8 + i, 8, 20 + i, 24, &img_yellow, 1);
        draw_line(20 + i, 8, 8 + i, 24, &img_yellow, 1);
    }
}
