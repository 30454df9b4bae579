/*
 * Produces the three source images of the engine's textures: two TGA files built into the library
 * are decoded from memory and brought to RGBA8, and the UV grid is drawn pixel by pixel.
 * engine_load_images stops at the first failed decode, so on a font failure the other two images
 * are left untouched.
 */
#include "rt/engine/engine_images.h"

#include <cstdint>

#include "foundation/image/img.h"
#include "foundation/image/img_format.h"
#include "foundation/vfile.h"
#include "render/frame/font32_tga.h"
#include "rt/world/entity_art.h"

namespace {

// The embedded bytes are handed to a vfile with owns_buffer cleared, since the array is static
// library data. An image already in RGBA8 skips conversion, and a failed conversion fails the
// decode.
bool decode(img_c& image, const char* name, const uint8_t* bytes, int32_t size) {
    vfile_c file;
    file.create(name, size, const_cast<uint8_t*>(bytes), 0);
    file.owns_buffer = false;
    return image.load_memory(file, 2, -1) &&
           (image.format == OZMSDK_IMG_FORMAT_RGBA8 || image.convert(OZMSDK_IMG_FORMAT_RGBA8));
}

}  // namespace

void engine_uvgrid(img_c& image) {
    constexpr int32_t size = 512, cell = 64;
    image.create(size, size, OZMSDK_IMG_FORMAT_RGB8);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // Pixel (130, 70) lies in square cx 2, cy 1 at offset ix 2, iy 6. Since cx + cy is odd
            // the square is dark (base 70), giving r 94, g 90, b 82.
            const int32_t cx = x / cell, cy = y / cell, ix = x % cell, iy = y % cell;
            const bool light = (cx + cy) % 2 == 0;
            const int32_t base = light ? 150 : 70;
            uint8_t* p = image.buf() + 3 * (size_t(y) * size + size_t(x));
            // Red grows with u (columns), blue with v (rows).
            int32_t r = base + cx * 12, g = base + 20, b = base + cy * 12;
            // The first and last pixel of each square meet their neighbours' to make a 2-pixel
            // dark line. Offset 32 draws the light cross.
            if (ix == 0 || iy == 0 || ix == cell - 1 || iy == cell - 1) r = g = b = 16;
            else if (ix == cell / 2 || iy == cell / 2) r = g = b = 230;
            // The largest channel, 150 + 7 · 12 = 234, fits in a byte, so the casts never wrap.
            p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
        }
    }
}

bool engine_load_images(img_c& font, img_c& entities, img_c& uvgrid) {
    if (!decode(font, "font32.tga", font32_tga, font32_tga_size)) return false;
    if (!decode(entities, "entities.tga", entities_tga, entities_tga_size)) return false;
    engine_uvgrid(uvgrid);
    return true;
}
