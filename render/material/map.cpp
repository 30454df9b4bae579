/*
 * Holds one texture-map row: a "resource" block with the path, a "factor" block with the on/off
 * flag and strength, and an owned submap that does the sampling. read_group and unpack write
 * values into the blocks and refresh each row's control after each value. pack reads them back
 * through packed_from_rows, and copy_from moves another map's rows through that same record. Both
 * blocks list the map itself as listener, and notify passes those changes on to the optional
 * listener.
 */
#include "render/material/map.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/inic/inic_group.h"
#include "render/material/submap_factory.h"

lvx_map_c::lvx_map_c(int32_t kind) : kind(kind) {
    pnotifier_c* self = this;
    // One string row with an empty default and a button control. The listener tag routes edits of
    // the path to notify.
    resource_block.create("resource", "Map resource", this,
                          {PBLOCK_TAG_BEGIN,
                           MAP_PATH, "path", "Texture map", PDATA_STRING,
                               PBLOCK_TAG_CTRL, PBLOCK_CTRL_BUTTON, 126,
                               PBLOCK_TAG_DEFAULT, "", PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                           PBLOCK_TAG_END});
    // "active" starts off. "factor" starts at 100 within -200..200 in steps of 1, while read_group
    // falls back to 50 when the group has no "factor".
    factor_block.create("factor", "Map factor", this,
                        {PBLOCK_TAG_BEGIN,
                         MAP_ACTIVE, "active", "Toggle ON/OFF", PDATA_INT,
                             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, 123,
                             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                         MAP_FACTOR, "factor", "Map factor", PDATA_FLOAT,
                             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, 124, PBLOCK_CTRL_EDIT, 125,
                             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, -200.0, 200.0, PBLOCK_TAG_STEP, 1.0,
                             PBLOCK_TAG_END,
                         PBLOCK_TAG_END});
    // Done last so the submap exists, as the header requires, before any evaluation dereferences
    // it.
    create_submap(SUBMAP_BITMAP);
}

// The submap goes before the blocks: members die in reverse order.
lvx_map_c::~lvx_map_c() = default;

void lvx_map_c::notify(pblock_c* block, int32_t id) {
    if (listener) listener->notify(block, id);
}

void lvx_map_c::create_submap(int32_t type) {
    // The new kind belongs where the old one did.
    const str_c folder = submap ? submap->folder : str_c();
    submap.reset();
    submap = new_submap(type);
    submap->folder = folder;
}

int32_t lvx_map_c::read_group(const inic_group_c* group) {
    // Looked up first: a group without "submapDef" leaves the current submap untouched.
    const inic_group_c* submap_group = group->get_group("submapDef", 0);
    factor_block.set_int(MAP_ACTIVE, group->get_bool("active", false) ? 1 : 0);
    factor_block.refresh_control(MAP_ACTIVE);
    factor_block.set_float(MAP_FACTOR, group->get_float("factor", 50.0f));
    factor_block.refresh_control(MAP_FACTOR);
    resource_block.set_text(MAP_PATH, group->get_string("path", ""));
    resource_block.refresh_control(MAP_PATH);
    if (submap_group) {
        // A missing "type" means a bitmap submap.
        create_submap(submap_type_from_name(submap_group->get_identifier("type", "bitmap")));
        submap->load_inic(submap_group);
    }
    return 1;
}

namespace {

// The record of the rows' current content; bytes that no row holds are
// taken from base.
map_packed_t packed_from_rows(const lvx_map_c& map, const map_packed_t& base) {
    // Starting from base carries the reserved bytes over unchanged.
    map_packed_t p = base;
    p.active = map.active() ? 1 : 0;
    p.factor = map.factor();
    const char* path = map.path();
    // Zeroing the whole field and copying at most map_path_max characters keeps the last byte
    // zero. A 1200-character path keeps its first 1000.
    std::memset(p.path, 0, sizeof p.path);
    std::memcpy(p.path, path, std::min(std::strlen(path), size_t(map_path_max)));
    return p;
}

}  // namespace

const map_packed_t& lvx_map_c::pack() {
    // The old record is the base, so only the rows' bytes change.
    packed = packed_from_rows(*this, packed);
    return packed;
}

void lvx_map_c::unpack(const map_packed_t& source) {
    factor_block.set_int(MAP_ACTIVE, source.active ? 1 : 0);
    factor_block.refresh_control(MAP_ACTIVE);
    factor_block.set_float(MAP_FACTOR, source.factor);
    factor_block.refresh_control(MAP_FACTOR);
    // A record from elsewhere may lack its terminating zero.
    const void* end = std::memchr(source.path, 0, sizeof source.path);
    // The length runs to the first zero, or to all map_path_max + 1 bytes when there is none.
    const std::string path(source.path, end ? static_cast<const char*>(end) - source.path : sizeof source.path);
    resource_block.set_text(MAP_PATH, path.c_str());
    resource_block.refresh_control(MAP_PATH);
    // Stored after the rows so that reserved bytes survive the next pack.
    packed = source;
}

void lvx_map_c::copy_from(const lvx_map_c& other) {
    // Copying onto itself would reset the submap and then read it as null.
    if (&other == this) return;
    submap.reset();
    kind = other.kind;
    // Built on other's record, so other's reserved bytes come too, and unpack stores the result as
    // this map's record.
    unpack(packed_from_rows(other, other.packed));
    // A fresh submap of other's type at its defaults, then given other's values.
    submap = new_submap(other.submap->type_id());
    submap->copy_from(*other.submap);
}
