/*
 * Handles map rows whose values are heap lvx_map_c objects: it makes them, clones and frees them,
 * turns them to and from a fixed-size packed record, and reads and writes them as a text group.
 * After unpacking or reading text, the map's submap is loaded, so a value never stays with a
 * submap that was not loaded.
 */
#include "render/scene/custom_map.h"

#include <cstring>

#include "foundation/inic/inic_group.h"
#include "render/material/map.h"
#include "ui/pblock/pblock_ui.h"

const custom_map_c custom_map;

peditor_c* custom_map_c::create_editor(pblock_c* block, pvalue_c* value) const {
    return pblock_ui().create_editor(this, block, value);
}

// The creation argument is taken as the map's kind.
void* custom_map_c::new_value(intptr_t argument) const { return new lvx_map_c(int32_t(argument)); }

void* custom_map_c::clone_value(void* data) const {
    if (!data) return nullptr;
    // Built with one kind, then filled from the source by copy_from.
    auto* map = new lvx_map_c(MAP_KIND_BUMP);
    map->copy_from(*static_cast<const lvx_map_c*>(data));
    return map;
}

void custom_map_c::delete_value(void* data) const { delete static_cast<lvx_map_c*>(data); }

int32_t custom_map_c::packed_size() const { return int32_t(sizeof(map_packed_t)); }

void* custom_map_c::pack(void* data) const {
    auto* map = static_cast<lvx_map_c*>(data);
    map->pack();
    // The record lives inside the map, so the pointer is valid only while the map is.
    return &map->packed;
}

void custom_map_c::unpack(void* data, const void* packed) const {
    auto* map = static_cast<lvx_map_c*>(data);
    map_packed_t record;  // the bytes may sit anywhere
    // Copied into an aligned local before unpack reads its fields.
    std::memcpy(&record, packed, sizeof record);
    map->unpack(record);
    map->submap->load();
}

void custom_map_c::read_text(void* data, const char* name, const inic_group_c* group) const {
    // A null group or a missing subgroup of that name leaves the map as it was.
    const inic_group_c* own = group ? group->get_group(name, 0) : nullptr;
    if (!own) return;
    auto* map = static_cast<lvx_map_c*>(data);
    map->read_group(own);
    map->submap->load();
}

void custom_map_c::write_text(void* data, const char* name, std::FILE* file, const char* indent) const {
    const auto* map = static_cast<const lvx_map_c*>(data);
    // The block's braces sit one tab deeper than indent and its fields two; the submap's group
    // follows the path after an empty line.
    std::fprintf(file, "%s\t%s\n%s\t{\n", indent, name, indent);
    std::fprintf(file, "%s\t\tactive %d\n", indent, map->active() ? 1 : 0);
    std::fprintf(file, "%s\t\tfactor %f\n", indent, double(map->factor()));
    std::fprintf(file, "%s\t\tpath \"%s\"\n\n", indent, map->path());
    const str_c inner("%s\t\t", indent);
    map->submap->save_inic(file, "submapDef", inner.c_str(), true);
    std::fprintf(file, "%s\t}\n", indent);
}
