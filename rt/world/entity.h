#pragma once
// Base of every entity of the real-time scene: its settings in parameter
// blocks (block 0, "entity", is common to all), a drawable part and a
// trackable frame (axis convention 0: Z = X x Y). Besides the block slots
// an entity reads and writes its binary record and its transform lines,
// compiles, answers ray hits in its local space and takes shaders.

#include <cstdint>
#include <cstdio>

#include "rt/math/box3.h"
#include "rt/math/ray3.h"
#include "rt/scene/trackable.h"
#include "rt/world/hit.h"
#include "rt/world/renderable.h"
#include "ui/pblock/pblocky.h"

class inic_group_c;
class trace_c;
class vfile_c;

// Values of block 0.
enum ENTITY_VALUE : int32_t {
    ENTITY_NAME = 0,
    ENTITY_COLOR = 1,  // a colour row: its first three floats are red, green, blue
    ENTITY_VISIBLE = 2,
    ENTITY_LAYER = 3,
    ENTITY_MATERIAL = 4,
    ENTITY_MIN_SPECS = 5,
};

// Engine units per centimetre, for the rows given in cm.
constexpr float entity_units_per_cm = 8192.0f / 20000.0f;

// Bytes of the base binary record: the version 1, then 64 zero bytes.
constexpr int32_t entity_record_size = 68;

class ozm_entity_c : public pblocky_c, public ozm_renderable_c, public ozm_trackable_c {
public:
    ozm_entity_c();

    int32_t block_count() const override { return 1; }
    const char* type_name(int32_t type_id) const override;
    void update() override {}

    // The base record is read whole and ignored; true.
    virtual bool read_bin(vfile_c& file);
    // False when the file could not take the bytes.
    virtual bool write_bin(std::FILE* file, bool with_radmap);
    // The transform lines; a missing line leaves O (0, 0, 0), X (1, 0, 0)
    // or Y (0, 1, 0).
    virtual void read_inic(const inic_group_c* group);
    virtual void write_inic(std::FILE* file);
    virtual void compile(trace_c* trace);
    // The ray is in the entity's local space. The coarse test clears the
    // record and fills hit and dist when the ray enters the bounding box at
    // a distance >= 0; the fine one adds the frame axes as tangent,
    // bitangent and normal. Callers read hit.
    virtual void hit_test_coarse(ozmsdk_hit_t& hit, const ozmsdk_ray3_c& ray);
    virtual void hit_test_fine(ozmsdk_hit_t& hit, const ozmsdk_ray3_c& ray);
    virtual void get_bbox(ozmsdk_box3_c& box) const;  // +-0.2048 on each axis
    virtual void drop_shader(const ozmsdk_hit_t& hit, int32_t shader);
    virtual void get_info(trace_c* trace);

    // The viewport icon: the kind's cell of the engine's icon texture (the
    // 8 x 8 atlas), 32 x 32 window pixels centred on the origin's pixel in
    // the engine camera's view, in white or, while selected, in a yellow
    // pulse of the milliseconds since the selection changed. Nothing when
    // the origin is not in view.
    void draw_icon(ozm_engine_c* engine, int32_t time) const;
    // The colour's red, green and blue, alpha 1.
    void get_color(float rgba[4]) const;
    bool visible() const { return blocks[0].get_int(ENTITY_VISIBLE) != 0; }
};
