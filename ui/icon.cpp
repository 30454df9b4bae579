/*
 * Loads an icon from embedded strips: ids below 159 are 16-pixel icons, and ids from 159 index the
 * 32-pixel strip from zero, so 160 is its second.
 */
#include "foundation/image/img.h"
#include "ui/assets.h"

namespace {

constexpr int32_t first_large_icon = 159;

}  // namespace

bool img_c::create_icon(int32_t id) {
    if (id >= first_large_icon)
        return create_from_strip(id - first_large_icon, 32, 32, embedded_icons_large.size, embedded_icons_large.data);
    return create_from_strip(id, 16, 16, embedded_icons_small.size, embedded_icons_small.data);
}
