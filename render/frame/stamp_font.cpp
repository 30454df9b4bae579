/*
 * Decodes the embedded TGA font picture once into a table of 8-bit coverage, taken from each RGBA8
 * pixel's alpha byte, and hands out that one table, or null when decoding fails.
 */
#include "render/frame/stamp_font.h"

#include <memory>

#include "foundation/image/img.h"
#include "foundation/image/img_tga.h"
#include "render/frame/font32_tga.h"

namespace {

std::unique_ptr<stamp_font_t> decode_font() {
    img_c picture;
    const img_log_t log{"font32.tga", nullptr};
    if (!img_tga_read(picture, font32_tga, size_t(font32_tga_size), log) ||
        picture.format != OZMSDK_IMG_FORMAT_RGBA8)
        return nullptr;
    picture.resize(stamp_font_side, stamp_font_side);
    if (picture.w() != stamp_font_side || picture.h() != stamp_font_side) return nullptr;
    auto font = std::make_unique<stamp_font_t>();
    const uint8_t* pixel = picture.buf();
    for (int32_t i = 0; i < stamp_font_side * stamp_font_side; ++i, pixel += 4) font->coverage[i] = pixel[3];
    return font;
}

}  // namespace

const stamp_font_t* stamp_font() {
    // A function-local static, so decoding runs once even across threads, and a failed decode
    // stays null.
    static const std::unique_ptr<stamp_font_t> font = decode_font();
    return font.get();
}
