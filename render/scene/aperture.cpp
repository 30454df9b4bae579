/*
 * Turns an aperture_shape_t into uniform lens samples, per-pixel levels of an iris picture, and
 * whole RGB8 pictures of it. Corner angles come from one single-precision function, so the sampler
 * and the rasteriser place polygon corners identically. iris_pixels_c computes the lens-body
 * radius, the opening scale and the corner unit vectors once, then answers any pixel without
 * trigonometry. draw_iris walks every pixel through it, either directly or on a double-size image
 * that is then shrunk. The diaphragm overloads only convert to a shape and forward.
 */
#include "render/scene/aperture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/image/img.h"
#include "render/engine/warp.h"
#include "render/scene/diaphragm.h"

namespace {

// Single-precision constants and sum, so every caller places the corners
// alike to the last bit.
float corner_angle(int32_t k, int32_t corners, int32_t angle) {
    // Corner k of n lies k/n of a turn on, plus angle degrees, less a quarter turn: with angle 0,
    // corner 0 is at (cos, sin) = (0, -1).
    return float(k) * 6.2831855f / float(corners) + float(angle) * 3.1415927f / 180.0f - 1.5707964f;
}

constexpr uint8_t lens_body_grey = 64;
constexpr uint8_t opening_white = 255;

void set_pixel(uint8_t* pixel, uint8_t level) {
    pixel[0] = pixel[1] = pixel[2] = level;
}

// Draws into an RGB8 buffer of width x height.
void rasterise(const iris_pixels_c& iris, uint8_t* pixels, int32_t width, int32_t height) {
    for (int32_t r = 0; r < height; ++r) {
        // Rows are width * 3 bytes; the size_t products keep large images from overflowing
        // int32_t.
        uint8_t* pixel = pixels + size_t(r) * size_t(width) * 3;
        for (int32_t j = 0; j < width; ++j, pixel += 3)
            if (const uint8_t level = iris.level(j, r)) set_pixel(pixel, level);
    }
}

}  // namespace

iris_pixels_c::iris_pixels_c(const aperture_shape_t& shape, float fnumber, int32_t width, int32_t height)
    : corners(shape.corners > 0 ? shape.corners : 0), width(width), height(height) {
    // Below f/1 the opening would outgrow the lens body; not a number is f/1 too.
    if (!(fnumber >= 1.0f)) fnumber = 1.0f;
    this->fnumber = fnumber;
    // Lens-body radius in pixels, taken from half the height: a 100-pixel-high image gives 46.
    t = float(height / 2 - 4);
    // Coordinates are multiplied by s before the edge test, so a polygon with corners on the unit
    // circle shows with circumradius 1 / sqrt(fnumber) of the body: 23 pixels at f/4 in that
    // image.
    s = std::sqrt(fnumber);
    cx.resize(size_t(corners));
    cy.resize(size_t(corners));
    for (int32_t k = 0; k < corners; ++k) {
        const float phi = corner_angle(k, corners, shape.angle);
        cx[size_t(k)] = std::cos(phi);
        cy[size_t(k)] = std::sin(phi);
    }
}

uint8_t iris_pixels_c::level(int32_t j, int32_t r) const {
    if (t <= 0.0f) return 0;  // no room for a lens body
    // Centred two pixels up and left of the middle, in units of the body radius: in 100 x 100,
    // pixel (48, 48) maps to (0, 0) and (94, 48) to (1, 0).
    const float y = float(r + 2 - height / 2) / t;
    const float x = float(j + 2 - width / 2) / t;
    const float q = x * x + y * y;
    bool open;
    if (corners > 0) {
        const float px = x * s, py = y * s;
        open = true;
        // A point is open when, for each edge from corner k to the next, this cross product is not
        // positive, which puts it on the inner side of every edge. The loop stops at the first
        // edge it fails, and points on an edge count as open.
        for (int32_t k = 0; k < corners && open; ++k) {
            const int32_t next = k + 1 == corners ? 0 : k + 1;
            const float ex = cx[size_t(next)] - cx[size_t(k)], ey = cy[size_t(next)] - cy[size_t(k)];
            open = ex * (cy[size_t(k)] - py) - ey * (cx[size_t(k)] - px) <= 0.0f;
        }
    } else {
        // q * fnumber < 1 means a radius below 1 / sqrt(fnumber), the same scale the polygon gets
        // from s.
        open = q * fnumber < 1.0f;
    }
    if (open) return opening_white;
    // Zero outside the unit circle is the level rasterise skips, so those pixels keep their old
    // values.
    return q < 1.0f ? lens_body_grey : 0;
}

aperture_shape_t aperture_shape(int32_t iris, int32_t angle) {
    aperture_shape_t shape;
    // The min keeps i + 4 from overflowing, so the largest iris gives the int32_t maximum as its
    // corner count; iris 2 gives 6.
    shape.corners = iris > 0 ? std::min(iris, std::numeric_limits<int32_t>::max() - 4) + 4 : 0;
    shape.angle = angle;
    return shape;
}

aperture_shape_t aperture_shape(const lvx_diaphragm_c& diaphragm) {
    return aperture_shape(diaphragm.iris(), diaphragm.angle());
}

// The polygon is cut into n equal triangles from the centre to neighbouring corners. A uniform a
// picks one with equal chance, which keeps the point uniform because the areas are equal. (b, c)
// spans a unit square; the half with t + u > 1 is mirrored onto the other, and t and u weight the
// two corners, so the point falls uniformly in that triangle. Example: (0.7, 0.6) becomes (0.3,
// 0.4).
void sample_aperture(const aperture_shape_t& shape, double out[2], double a, double b, double c, double radius) {
    if (shape.corners <= 0) {
        concentric_disk(b, c, out);
    } else {
        // a = 1 picks sector n, which is sector 0 turned by a full circle.
        const int32_t sector = int32_t(std::floor(double(shape.corners) * a));
        // The float angles are widened only after rounding, so the sampled corners match
        // iris_pixels_c's to the bit.
        const double phi0 = corner_angle(sector, shape.corners, shape.angle);
        const double phi1 = corner_angle(sector + 1, shape.corners, shape.angle);
        double t = b, u = c;
        if (t + u > 1.0) {
            t = 1.0 - t;
            u = 1.0 - u;
        }
        out[0] = t * std::cos(phi0) + u * std::cos(phi1);
        out[1] = t * std::sin(phi0) + u * std::sin(phi1);
    }
    // Both branches are scaled here, so the radius applies to the disc and the polygon alike.
    out[0] *= radius;
    out[1] *= radius;
}

void sample_aperture(const lvx_diaphragm_c& diaphragm, double out[2], double a, double b, double c,
                     double radius) {
    sample_aperture(aperture_shape(diaphragm), out, a, b, c, radius);
}

void draw_iris(const aperture_shape_t& shape, float fnumber, img_c& image, bool supersample) {
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buffer) return;
    const int32_t width = image.width, height = image.height;
    // The lens body is half the drawn picture's height less 4 pixels; at twice the size that is
    // height - 4. A 4 x 4 image fails in both cases.
    if ((supersample ? height : height / 2) - 4 <= 0) return;  // no room for a lens body
    if (!supersample) {
        rasterise(iris_pixels_c(shape, fnumber, width, height), image.buffer, width, height);
        return;
    }
    img_c large;
    // If the double-size image cannot be made, the target stays as it was.
    if (!large.create(width * 2, height * 2, OZMSDK_IMG_FORMAT_RGB8)) return;
    rasterise(iris_pixels_c(shape, fnumber, large.width, large.height), large.buffer, large.width, large.height);
    large.resize(width, height);
    // The memcpy below needs exactly width x height RGB8 pixels, so any other result from resize
    // leaves the image alone.
    if (large.width != width || large.height != height || large.format != OZMSDK_IMG_FORMAT_RGB8) return;
    // Copies the whole boxed-down picture, including pixels outside the lens body.
    std::memcpy(image.buffer, large.buffer, size_t(width) * size_t(height) * 3);
}

void draw_iris(const lvx_diaphragm_c& diaphragm, img_c& image, bool supersample) {
    draw_iris(aperture_shape(diaphragm), diaphragm.fnumber(), image, supersample);
}
