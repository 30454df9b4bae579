/*
 * Wraps a foundation image object behind the SDK image handle. Each handle allocates its own image
 * when built and deletes it when destroyed, and copies duplicate the pixels. Most operations
 * forward through sdk_guarded, which turns a thrown failure into false or into no effect. The
 * drawing helpers first split a packed colour into red, green and blue bytes, and loading from
 * memory picks the decoder from the name's extension.
 */
#include "foundation/image/img.h"
#include "foundation/vfile.h"
#include "ozmsdk_img.h"
#include "ozmsdk_trace.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_unwrap.h"

#include <cctype>
#include <cstring>

namespace {

// Assumes internal is set, which every constructor here does.
img_c& held_img(void* internal) { return *static_cast<img_c*>(internal); }

rgb8_t to_rgb(uint32_t colour) {
    // The low byte is red: 0x00306090 gives red 0x90, green 0x60 and blue 0x30, and the top byte
    // is ignored.
    return {uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF)};
}

bool ends_in_tga(const char* name) {
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot) return false;
    const char tga[] = ".tga";
    // sizeof counts the terminating null, so five characters are compared and the name must end
    // right after the extension. "ICON.TGA" matches, while "a.tga.bak" and "a.tgax" do not.
    for (size_t i = 0; i < sizeof tga; ++i)
        if (std::tolower(static_cast<unsigned char>(dot[i])) != tga[i]) return false;
    return true;
}

}  // namespace

ozmsdk_img_c::ozmsdk_img_c() { internal = new img_c; }

ozmsdk_img_c::ozmsdk_img_c(int w, int h, OZMSDK_IMG_FORMAT format) : ozmsdk_img_c() { create(w, h, format); }

ozmsdk_img_c::ozmsdk_img_c(const ozmsdk_img_c& other) : ozmsdk_wrapper_c() {
    internal = new img_c(held_img(other.internal));
}

ozmsdk_img_c& ozmsdk_img_c::operator=(const ozmsdk_img_c& other) {
    // Assigns into the existing image, so each handle keeps its own allocation.
    if (this != &other) held_img(internal) = held_img(other.internal);
    return *this;
}

ozmsdk_img_c::~ozmsdk_img_c() { delete &held_img(internal); }

bool ozmsdk_img_c::create(int w, int h, OZMSDK_IMG_FORMAT format) {
    return sdk_guarded(false, [&] { return held_img(internal).create(w, h, format); });
}

void ozmsdk_img_c::destroy() { held_img(internal).destroy(); }

int ozmsdk_img_c::w() { return held_img(internal).w(); }

int ozmsdk_img_c::h() { return held_img(internal).h(); }

OZMSDK_IMG_FORMAT ozmsdk_img_c::format() { return OZMSDK_IMG_FORMAT(held_img(internal).format); }

unsigned char* ozmsdk_img_c::buf() { return held_img(internal).buf(); }

int ozmsdk_img_c::bytes_per_pixel() { return held_img(internal).bytes_per_pixel(); }

int ozmsdk_img_c::bytes_per_channel() { return held_img(internal).bytes_per_channel(); }

bool ozmsdk_img_c::load(const char* path, ozmsdk_trace_c* logger) {
    img_c& image = held_img(internal);
    // The image is emptied before the path is checked, so a refused or failed load leaves it
    // empty.
    image.destroy();
    if (!path) return false;
    return sdk_guarded(false, [&] { return image.load(path, sdk_unwrap<trace_c>(logger)); });
}

bool ozmsdk_img_c::save(const char* path, int quality) {
    return path && sdk_guarded(false, [&] { return held_img(internal).save(path, quality); });
}

bool ozmsdk_img_c::load_memory(const char* name, int size, const void* data) {
    // Unlike load, input refused here leaves the current image in place.
    if (!data || size <= 0) return false;
    return sdk_guarded(false, [&] {
        vfile_c file;
        // The bytes stay the caller's: the memory file only reads them.
        file.create(name ? name : "", size, static_cast<uint8_t*>(const_cast<void*>(data)), 0);
        file.owns_buffer = false;
        // Any name not ending in .tga, including a null name, is decoded as JPEG.
        constexpr int32_t jpeg = 1, tga = 2;
        return held_img(internal).load_memory(file, ends_in_tga(name) ? tga : jpeg, size);
    });
}

bool ozmsdk_img_c::convert(OZMSDK_IMG_FORMAT format) {
    return sdk_guarded(false, [&] { return held_img(internal).convert(format); });
}

void ozmsdk_img_c::resize(int w, int h) {
    sdk_guarded([&] { held_img(internal).resize(w, h); });
}

bool ozmsdk_img_c::canvas(int w, int h) {
    return sdk_guarded(false, [&] { return held_img(internal).canvas(w, h); });
}

void ozmsdk_img_c::flip_v() {
    sdk_guarded([&] { held_img(internal).flip_v(); });
}

void ozmsdk_img_c::flip_h() {
    sdk_guarded([&] { held_img(internal).flip_h(); });
}

bool ozmsdk_img_c::swap(int channel_a, int channel_b) {
    return sdk_guarded(false, [&] { return held_img(internal).swap(channel_a, channel_b); });
}

bool ozmsdk_img_c::to_gray_scale() {
    return sdk_guarded(false, [&] { return held_img(internal).to_gray_scale(); });
}

bool ozmsdk_img_c::to_normal_map(float z_weight, float level_factor) {
    return sdk_guarded(false,
                       [&] { return held_img(internal).to_normal_map(OZMSDK_IMG_FORMAT_RGBA8, z_weight, level_factor); });
}

void ozmsdk_img_c::draw_pixel(int x, int y, uint32_t colour) {
    img_c& image = held_img(internal);
    // Only RGB8 images that have pixels are written; other formats are left alone.
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buffer) return;
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    const rgb8_t c = to_rgb(colour);
    // Rows are packed with no padding. In a 4-wide image, pixel (1, 2) starts at byte (2 * 4 + 1)
    // * 3 = 27.
    uint8_t* p = image.buffer + (size_t(y) * size_t(image.width) + size_t(x)) * 3;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void ozmsdk_img_c::draw_line(int x0, int y0, int x1, int y1, uint32_t colour) {
    const rgb8_t c = to_rgb(colour);
    held_img(internal).draw_line(x0, y0, x1, y1, &c, 1);
}

void ozmsdk_img_c::fill_rect(const RECT* rect, uint32_t colour) {
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return;
    const rgb8_t c = to_rgb(colour);
    // The RECT's right and bottom edges are exclusive, while the image takes inclusive corners, so
    // {2, 1, 6, 3} becomes 2, 1, 5, 2. An empty or inverted rectangle is skipped before any
    // conversion.
    const int32_t inclusive[4] = {rect->left, rect->top, rect->right - 1, rect->bottom - 1};
    held_img(internal).fill_rect(inclusive, &c);
}

void ozmsdk_img_c::draw_text(int x, int y, const char* text, uint32_t colour) {
    if (!text) return;
    const rgb8_t c = to_rgb(colour);
    held_img(internal).draw_text(x, y, text, &c, false);
}
