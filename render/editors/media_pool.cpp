/*
 * Makes the media pool's own copies of dropped colours and maps and builds the library browser's
 * thumbnails. The pool records the address of each copy in a process-wide table for its type, so
 * media_pool_color_live and media_pool_map_live can confirm an address before a row uses it. The
 * pool's destructor takes the addresses out again. The browser thumbnails only ".lxm" files and
 * opens one by joining the browse folder with the record's name.
 */
#include "render/editors/media_pool.h"

#include <cstring>
#include <strings.h>

#include "render/editors/drop_sources.h"
#include "render/editors/editor_map.h"
#include "render/editors/editor_spectrum.h"
#include "render/editors/media_pool_values.h"
#include "render/editors/rgb_swatch.h"
#include "render/material/material.h"

namespace {

// The copies of every pool alive, each type in a table of its own.
live_set_c<const spectrum_value_t>& live_colors() {
    // Function-local static: it is built on first use, so it exists before any pool adds to it.
    static live_set_c<const spectrum_value_t> colors;
    return colors;
}

live_set_c<const lvx_map_c>& live_maps() {
    static live_set_c<const lvx_map_c> maps;
    return maps;
}

}  // namespace

// Looks the address up in the table only; a dead or foreign address gives null.
const spectrum_value_t* media_pool_color_live(const void* address) { return live_colors().find(address); }

const lvx_map_c* media_pool_map_live(const void* address) { return live_maps().find(address); }

lvx_media_pool_c::~lvx_media_pool_c() {
    // Once unregistered, items still on screen that carry these addresses no longer resolve for
    // the rows.
    for (const auto& colour : colors) live_colors().remove(colour.get());
    for (const auto& map : maps) live_maps().remove(map.get());
}

void lvx_media_pool_c::on_drop(HWND source, int32_t kind, void* data, int32_t size, POINT) {
    const void* address = dropped_address(source, data, size);
    // A drop whose address cannot be read from the data is ignored.
    if (!address) return;
    if (kind == COLOR_DRAG_ROW) {
        // Null when no live spectrum row has this address, so a stale drag adds nothing.
        const editor_spectrum_c* row = editor_spectrum_live(address);
        // The colour the row's swatch shows: a blackbody or spectral row's
        // record keeps an RGB of its own that is not what the user sees.
        if (row && row->color()) add_color(*row->color(), row->swatch.packed());
    } else if (kind == MAP_DRAG_ROW) {
        const editor_map_c* row = editor_map_live(address);
        if (row && row->map()) add_map(*row->map());
    }
}

void lvx_media_pool_c::add_color(const spectrum_value_t& value, uint32_t swatch_rgb) {
    img_c thumbnail;
    thumbnail.create(32, 32, OZMSDK_IMG_FORMAT_RGB8);
    // 0x00BBGGRR, laid out in the list's drawing order (blue first).
    const rgb8_t fill{uint8_t(swatch_rgb >> 16), uint8_t(swatch_rgb >> 8), uint8_t(swatch_rgb)};
    thumbnail.fill(&fill);
    // Each copy is held by its own unique_ptr, so its address, used as the item's user data, stays
    // fixed while the vector grows.
    colors.push_back(std::make_unique<spectrum_value_t>(value));
    live_colors().add(colors.back().get());
    // The item's user data is the copy's address, which media_pool_color_live later checks.
    add(true, "s", thumbnail, int64_t(intptr_t(colors.back().get())), COLOR_DRAG_VALUE, true);
}

void lvx_media_pool_c::add_map(const lvx_map_c& source) {
    img_c thumbnail;
    thumbnail.create(32, 32, OZMSDK_IMG_FORMAT_RGB8);
    source.render_thumbnail(thumbnail);
    // Swaps channels 0 and 2 of the rendered thumbnail before it goes into the list.
    thumbnail.swap(0, 2);
    auto copy = std::make_unique<lvx_map_c>(MAP_KIND_COLOR);
    copy->copy_from(source);
    // The copy is switched on whatever the source's MAP_ACTIVE was; the source itself is left as
    // it was.
    copy->factor_block.set_int(MAP_ACTIVE, 1);
    maps.push_back(std::move(copy));
    live_maps().add(maps.back().get());
    add(true, "m", thumbnail, int64_t(intptr_t(maps.back().get())), MAP_DRAG_VALUE, true);
}

bool material_library_thumbnail(const char* path, img_c& out) {
    const char* dot = std::strrchr(path, '.');
    // strrchr finds the last dot anywhere in the path, so a dot only in a folder name yields a
    // non-matching tail and false.
    if (!dot || strcasecmp(dot, ".lxm") != 0) return false;
    img_c full;
    if (read_material_thumbnail(path, &full)) {
        out = full;
        // The file's stored preview, scaled to 48 x 48.
        out.resize(48, 48);
    } else {
        out.create(48, 48, OZMSDK_IMG_FORMAT_RGB8);
        const rgb8_t dark{32, 32, 32}, light{128, 128, 128};
        // Without a stored thumbnail: 12-pixel squares alternating greys 32 and 128.
        out.fill_checker(&dark, &light, 12);
    }
    // For each k, one pixel on each of the four edges is blackened, giving a 1-pixel black border.
    for (int32_t k = 0; k < 48; ++k)
        for (uint8_t* p : {out.pixel_at(k, 0), out.pixel_at(k, 47), out.pixel_at(0, k), out.pixel_at(47, k)})
            p[0] = p[1] = p[2] = 0;
    return true;
}

void materials_browser_c::on_scan_file(const char* path) {
    img_c thumbnail;
    // Files that are not ".lxm" are skipped and never appear in the pool.
    if (material_library_thumbnail(path, thumbnail)) pool.add_file(thumbnail, path, 0);
}

void materials_browser_c::on_open_file(thumblist_item_t* item) {
    const browse_record_t* record = win32_browse_pool_c::record_of(item);
    // With no record or no open callback, the double click does nothing.
    if (!record || !open) return;
    // Folder and name are joined with no separator added, so the folder text must end in one:
    // "c:\lib\" + "wood\oak.lxm".
    const str_c path("%s%s", block.text(BROWSE_VALUE_FOLDER), record->name.c_str());
    open(path.c_str());
}
