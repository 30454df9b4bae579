/*
 * Decodes atlas bytes as a file named icons.tga, finds a cell numbered along each row and then
 * down, and copies its rows into an image that replaces this one only on success.
 */
#include <cstring>
#include <utility>

#include "foundation/image/img.h"
#include "foundation/vfile.h"

bool img_c::create_from_strip(int32_t cell, int32_t cell_width, int32_t cell_height, int32_t size,
                              const uint8_t* data) {
    if (cell < 0 || cell_width <= 0 || cell_height <= 0) return false;
    vfile_c file;
    file.create("icons.tga", size, const_cast<uint8_t*>(data), 0);
    file.owns_buffer = false;
    img_c atlas;
    if (!atlas.load_memory(file, 0, -1)) return false;
    int32_t columns = atlas.w() / cell_width;
    if (columns <= 0) return false;
    int32_t x = cell % columns * cell_width;
    int32_t y = cell / columns * cell_height;
    // Only y needs a check, because cell % columns < columns keeps x inside the atlas; with width
    // 64 and 16-wide cells there are 4 columns, and cell 6 sits at x 32 in row 1.
    if (y + cell_height > atlas.h()) return false;
    img_c icon;
    if (!icon.create(cell_width, cell_height, atlas.format)) return false;
    int32_t pixel = atlas.bytes_per_pixel();
    for (int32_t r = 0; r < cell_height; r++)
        std::memcpy(icon.buf() + size_t(r) * cell_width * pixel,
                    atlas.buf() + (size_t(y + r) * atlas.w() + x) * pixel, size_t(cell_width) * pixel);
    *this = std::move(icon);
    return true;
}
