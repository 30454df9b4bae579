#pragma once
// Texture-map rows: the value is an lvx_map_c, created with the row's map
// kind (MAP_KIND) as argument.

#include <cstdint>

#include "ui/pblock/pcustom.h"

class custom_map_c : public pcustom_c {
public:
    peditor_c* create_editor(pblock_c* block, pvalue_c* value) const override;
    void* new_value(intptr_t argument) const override;
    // A copy through lvx_map_c::copy_from.
    void* clone_value(void* data) const override;
    void delete_value(void* data) const override;
    int32_t packed_size() const override;
    void* pack(void* data) const override;
    // The rows from the bytes, then the submap's resource loaded.
    void unpack(void* data, const void* packed) const override;
    // lvx_map_c::read_group on the row's group, then the submap's resource
    // loaded; nothing when the group is missing.
    void read_text(void* data, const char* name, const inic_group_c* group) const override;
    void write_text(void* data, const char* name, std::FILE* file, const char* indent) const override;
    int32_t editor_height(void*) const override { return 17; }
};

extern const custom_map_c custom_map;
