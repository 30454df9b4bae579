#pragma once
// The sky row ("Dome" of a scene's sky block): its value names the render
// scene that owns the row, whose atmosphere the row's editor opens. The
// real-time sky box declares one without a scene. The atmosphere is saved
// with the scene, so the row has no text of its own.

#include <cstdint>

#include "ui/pblock/pcustom.h"

class lvx_scene_c;

struct sky_value_t {
    lvx_scene_c* scene;  // not owned; null for none. Outlives the row.
};

class custom_sky_c : public pcustom_c {
public:
    peditor_c* create_editor(pblock_c* block, pvalue_c* value) const override;
    // argument: the owning lvx_scene_c*, or 0 for none.
    void* new_value(intptr_t argument) const override;
    void* clone_value(void* data) const override;
    void delete_value(void* data) const override;
    int32_t packed_size() const override { return int32_t(sizeof(sky_value_t)); }
    void* pack(void* data) const override { return data; }
    void unpack(void* data, const void* packed) const override;
    void read_text(void*, const char*, const inic_group_c*) const override {}
    void write_text(void*, const char*, std::FILE*, const char*) const override {}
    int32_t editor_height(void*) const override { return 235; }
};

extern const custom_sky_c custom_sky;
