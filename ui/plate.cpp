/*
 * Decodes the current theme's embedded plate for a style; a style out of range is clamped to the
 * nearest one.
 */
#include <algorithm>

#include "foundation/image/img.h"
#include "foundation/vfile.h"
#include "ui/assets.h"
#include "ui/theme.h"

bool img_c::load_plate(int32_t style) {
    const embedded_file_t& plate = embedded_plates[theme_index()][std::clamp(style, 0, PLATE_STYLES - 1)];
    vfile_c file;
    file.create("plate.tga", plate.size, const_cast<uint8_t*>(plate.data), 0);
    // The buffer is embedded data, so the file must not free it.
    file.owns_buffer = false;
    return load_memory(file, 0, -1) && swap(0, 2);
}
