/*
 * Builds a kind's icon by cutting its 32 x 32 cell from the embedded atlas as RGB. When asked, it
 * blends the padlock over the cell by the padlock's alpha, then exchanges channels 0 and 2.
 */
#include "rt/world/entity_icon.h"

#include <cstddef>
#include <utility>

#include "foundation/image/img.h"
#include "foundation/image/img_format.h"
#include "foundation/vfile.h"
#include "rt/world/entity_art.h"
#include "rt/world/entity_kind.h"

namespace {

constexpr int32_t cell_size = 32;

bool load_lock(img_c& lock) {
    vfile_c file;
    file.create("lock.tga", lock_tga_size, const_cast<uint8_t*>(lock_tga), 0);
    // The vfile wraps the embedded array without owning it, so it must not free that static data.
    file.owns_buffer = false;
    return lock.load_memory(file, 0, -1) && lock.convert(OZMSDK_IMG_FORMAT_RGBA8);
}

}  // namespace

bool ve_icon(int32_t kind, img_c& icon, bool locked) {
    img_c cell;
    if (!cell.create_from_strip(ve_icon_cell(kind), cell_size, cell_size, entities_tga_size, entities_tga) ||
        !cell.convert(OZMSDK_IMG_FORMAT_RGB8))
        return false;
    img_c lock;
    // If the padlock fails to load, the icon is still returned, just without the padlock.
    if (locked && load_lock(lock)) {
        uint8_t* out = cell.buf();
        const uint8_t* over = lock.buf();
        for (size_t p = 0; p < size_t(cell_size) * cell_size; ++p, out += 3, over += 4) {
            const int a = over[3];
            // The cell has 3 bytes per pixel and the padlock 4. With alpha 255 the padlock's
            // colour is taken, with 0 the cell's, and with 128 about half of each.
            for (int c = 0; c < 3; ++c) out[c] = uint8_t((over[c] * a + out[c] * (255 - a)) / 255);
        }
    }
    // Channels 0 and 2 are exchanged only after blending, so the blend runs with both images in
    // the same channel order.
    cell.swap(0, 2);
    icon = std::move(cell);
    return true;
}
