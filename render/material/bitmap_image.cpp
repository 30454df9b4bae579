/*
 * Loads texture images, shows a checkerboard placeholder when a file cannot be used, and samples
 * texels. bitmap_load_image wraps bitmap_read_image and falls back to the default log and then to
 * the placeholder. The read routes codec messages through warnings_only_c, rejects formats that
 * read_texel cannot decode, and normalises float images. bitmap_lookup wraps u and v into pixel
 * cells, decodes texels onto a 0..255 scale, blends four of them unless nearest is set, and picks
 * the output channels by mode.
 */
#include "render/material/bitmap_image.h"

#include "foundation/trace.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <utility>

namespace {

// Starts null, so a load with no logger and no default log stays silent.
std::atomic<trace_c*> default_log{nullptr};

// A texture that cannot be read is shown as the placeholder, not a failure
// of the whole load: the codec's errors reach the caller's log as warnings.
class warnings_only_c : public trace_c {
public:
    explicit warnings_only_c(trace_c* outer) : outer(outer) {}

    void error(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        forward(format, args);
        va_end(args);
    }
    void warning(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        forward(format, args);
        va_end(args);
    }

private:
    // Both error and warning end here, so the outer log only ever sees warnings. The text is
    // passed as a "%s" argument, so percent signs in it are not read as conversions.
    void forward(const char* format, va_list args) {
        str_c text;
        text.vprintf(format, args);
        outer->warning("%s", text.c_str());
    }

    trace_c* outer;
};

// One pixel's channels on a 0..255 scale; alpha 0 where the format has none.
struct texel_t {
    float r, g, b, a;
};

float u16_at(const uint8_t* p, int32_t i) {
    uint16_t value;
    std::memcpy(&value, p + 2 * i, 2);
    // 65535 scales to 255, so a full 16-bit channel lands where a full 8-bit one does; the tests
    // read both as 1.
    return static_cast<float>(value) * 0.0038910506f;
}

float f32_at(const uint8_t* p, int32_t i) {
    float value;
    std::memcpy(&value, p + 4 * i, 4);
    // 1.0 becomes 255; values above 1 stay above, so a lookup can return more than 1.
    return value * 255.0f;
}

texel_t read_texel(const uint8_t* p, int32_t format) {
    switch (format) {
    case OZMSDK_IMG_FORMAT_R8: return {float(p[0]), float(p[0]), float(p[0]), 0};
    case OZMSDK_IMG_FORMAT_RGB8: return {float(p[0]), float(p[1]), float(p[2]), 0};
    case OZMSDK_IMG_FORMAT_RGBA8: return {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    case OZMSDK_IMG_FORMAT_R16: {
        const float v = u16_at(p, 0);
        return {v, v, v, 0};
    }
    case OZMSDK_IMG_FORMAT_RGB16: return {u16_at(p, 0), u16_at(p, 1), u16_at(p, 2), 0};
    case OZMSDK_IMG_FORMAT_RGBA16: return {u16_at(p, 0), u16_at(p, 1), u16_at(p, 2), u16_at(p, 3)};
    case OZMSDK_IMG_FORMAT_R32F: {
        const float v = f32_at(p, 0);
        return {v, v, v, 0};
    }
    case OZMSDK_IMG_FORMAT_RGB32F: return {f32_at(p, 0), f32_at(p, 1), f32_at(p, 2), 0};
    case OZMSDK_IMG_FORMAT_RGBA32F: return {f32_at(p, 0), f32_at(p, 1), f32_at(p, 2), f32_at(p, 3)};
    default: return {0, 0, 0, 0};
    }
}

// Column or row of a coordinate, wrapped into 0..n-1, and the position
// inside it. Coordinates beyond the int range are wrapped exactly in double;
// infinity and not-a-number give cell 0.
struct cell_t {
    int32_t i;
    float t;
};

cell_t wrap(float x, int32_t n) {
    const float fl = std::floor(x);
    if (fl > -2147483520.0f && fl < 2147483520.0f) {
        // The remainder keeps the sign of fl, so -1 % 4 is -1 and the next line moves it to 3. For
        // example, x = -0.5 gives cell 3 with t = 0.5.
        const int32_t i = static_cast<int32_t>(fl) % n;
        return {i < 0 ? i + n : i, x - fl};
    }
    if (!std::isfinite(fl)) return {0, 0.0f};
    double m = std::fmod(static_cast<double>(fl), n);
    if (m < 0) m += n;
    // A float this large has no fractional part, so t is 0.
    return {static_cast<int32_t>(m), 0.0f};
}

}  // namespace

bool bitmap_format_accepted(int32_t format) {
    switch (format) {
    case OZMSDK_IMG_FORMAT_R8:
    case OZMSDK_IMG_FORMAT_RGB8:
    case OZMSDK_IMG_FORMAT_RGBA8:
    case OZMSDK_IMG_FORMAT_R16:
    case OZMSDK_IMG_FORMAT_RGB16:
    case OZMSDK_IMG_FORMAT_RGBA16:
    case OZMSDK_IMG_FORMAT_R32F:
    case OZMSDK_IMG_FORMAT_RGB32F:
    case OZMSDK_IMG_FORMAT_RGBA32F: return true;
    default: return false;
    }
}

void bitmap_make_placeholder(img_c& image) {
    static const rgb8_t dark = {16, 16, 16};
    static const rgb8_t orange = {243, 151, 28};
    if (image.create(64, 64, OZMSDK_IMG_FORMAT_RGB8)) image.fill_checker(&dark, &orange, 16);
}

void bitmap_set_default_log(trace_c* logger) { default_log = logger; }

trace_c* bitmap_default_log() { return default_log; }

bool bitmap_read_image(const char* path, img_c& image, float& max_luminance, trace_c* why, bool* out_of_memory) {
    if (out_of_memory) *out_of_memory = false;
    if (!path || !*path) return false;
    warnings_only_c warnings(why);
    img_c read;
    // The wrapper is handed to the loader only when why is set, so its null outer log is never
    // called.
    if (!read.load(path, why ? &warnings : nullptr, out_of_memory)) return false;
    if (!bitmap_format_accepted(read.format)) {
        if (why) {
            const char* name = img_format_name(read.format);
            why->warning("%s: the pixel format %s cannot be used as a texture", path, name ? name : "?");
        }
        return false;
    }
    float luminance = 1.0f;
    // Only float formats are normalised; for integer images luminance stays 1. Image and
    // max_luminance change only after the format has been accepted.
    if (img_format_is_float(read.format)) read.normalize(luminance);
    image = std::move(read);
    max_luminance = luminance;
    return true;
}

bool bitmap_load_image(const char* path, img_c& image, float& max_luminance, trace_c* logger,
                       bool* out_of_memory) {
    if (!logger) logger = default_log;
    if (bitmap_read_image(path, image, max_luminance, logger, out_of_memory)) return true;
    // An empty path gets the placeholder with no warning.
    if (path && *path && logger) logger->warning("%s: showing the placeholder image instead", path);
    max_luminance = 1.0f;
    bitmap_make_placeholder(image);
    return false;
}

void bitmap_lookup(const img_c& image, double u, double v, int32_t mode, bool nearest, bool scalar, color3_t& out) {
    const int32_t w = image.width, h = image.height;
    const uint8_t* pixels = image.buffer;
    if (!pixels || w < 1 || h < 1) {
        out = {{0, 0, 0}};
        return;
    }
    const int32_t format = image.format;
    const int32_t stride = image.bytes_per_pixel();
    auto at = [&](int32_t column, int32_t row) {
        // The offset is computed in 64 bits, so width times row cannot overflow int before stride
        // multiplies it.
        return read_texel(pixels + (int64_t(w) * row + column) * stride, format);
    };

    const cell_t cx = wrap(static_cast<float>(w * u), w);
    // Rows are flipped: v = 1 gives y = 0, row 0, while v = 0.1 on a 4-row image gives y = 3.6,
    // row 3.
    const cell_t cy = wrap(static_cast<float>(h - h * v), h);
    texel_t p = at(cx.i, cy.i);
    if (!nearest) {
        // The right and lower neighbours wrap to index 0, so u = 0.875 on a 4-pixel row blends
        // column 3 with column 0.
        const int32_t x1 = cx.i + 1 == w ? 0 : cx.i + 1;
        const int32_t y1 = cy.i + 1 == h ? 0 : cy.i + 1;
        const texel_t p01 = at(cx.i, y1), p10 = at(x1, cy.i), p11 = at(x1, y1);
        const float w00 = (1 - cx.t) * (1 - cy.t), w01 = (1 - cx.t) * cy.t;
        const float w10 = cx.t * (1 - cy.t), w11 = cx.t * cy.t;
        p = {p.r * w00 + p01.r * w01 + p10.r * w10 + p11.r * w11, p.g * w00 + p01.g * w01 + p10.g * w10 + p11.g * w11,
             p.b * w00 + p01.b * w01 + p10.b * w10 + p11.b * w11, p.a * w00 + p01.a * w01 + p10.a * w10 + p11.a * w11};
    }

    // Alpha mode wins over scalar. Scalar then takes green alone in any other mode, grayscale
    // included. The modes left, normal map among them, return RGB.
    if (mode == BITMAP_MODE_ALPHA) {
        out = {{p.a / 255, p.a / 255, p.a / 255}};
    } else if (scalar) {
        out = {{p.g / 255, p.g / 255, p.g / 255}};
    } else if (mode == BITMAP_MODE_GRAYSCALE) {
        const float y = (0.256193f * p.r + 0.678188f * p.g + 0.065619f * p.b) / 255;
        out = {{y, y, y}};
    } else {
        out = {{p.r / 255, p.g / 255, p.b / 255}};
    }
}
