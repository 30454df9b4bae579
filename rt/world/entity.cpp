/*
 * Implements the base entity. The constructor lays out block 0. The binary record is a fixed 68
 * bytes, read and discarded, and written as version 1 followed by zeros. The transform lines hold
 * O, X and Y, so Z and the matrices come back through set_XY. The coarse hit test checks the fixed
 * local box, and the fine test adds the frame axes on a hit.
 */
#include "rt/world/entity.h"

#include <cmath>
#include <cstring>

#include "foundation/inic/inic_group.h"
#include "foundation/intersect.h"
#include "foundation/trace.h"
#include "foundation/vfile.h"
#include "render/scene/custom_spectrum.h"

ozm_entity_c::ozm_entity_c() : ozm_trackable_c(0) {
    // Each value lists its id, name, description, data type and control, then tags up to
    // PBLOCK_TAG_END. "Visible" and "Layer" follow the "Visibility" label on one row, which
    // PBLOCK_TAG_ROW_END closes. Layer runs from 1 to 128. Min specs offers four choices and
    // defaults to the first.
    blocks[0].create(
        "entity", "Base entity class properties", this,
        {PBLOCK_TAG_BEGIN,
         ENTITY_NAME, "Name", "Entity name", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, "Entity", PBLOCK_TAG_END,
         ENTITY_COLOR, "Color", "Entity color", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_LIGHT_PLAIN, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Visibility",
         ENTITY_VISIBLE, "Visible", "Visibility status", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_WIDTH, 24, PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         ENTITY_LAYER, "Layer", "Entity layer", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_RANGE, 1, 128, PBLOCK_TAG_UNITS, "-th layer", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         ENTITY_MATERIAL, "Material", "Entity material", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, "Material", PBLOCK_TAG_END,
         ENTITY_MIN_SPECS, "Min specs", "Minimal specs", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 4, "LowSpec", "MedSpec", "HighSpec", "VeryHighSpec",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

// The same name is returned whatever type id is asked for.
const char* ozm_entity_c::type_name(int32_t) const { return "ozm_entity"; }

bool ozm_entity_c::read_bin(vfile_c& file) {
    char record[entity_record_size];
    // Only the byte count matters. A short read fails, and the bytes are thrown away.
    return file.read(record, entity_record_size) == entity_record_size;
}

bool ozm_entity_c::write_bin(std::FILE* file, bool) {
    // The brace initialiser zeroes the 64 bytes after the four shown.
    unsigned char record[entity_record_size] = {1, 0, 0, 0};  // version 1, little-endian
    return std::fwrite(record, 1, sizeof(record), file) == sizeof(record);
}

void ozm_entity_c::read_inic(const inic_group_c* group) {
    static constexpr float origin[3] = {0, 0, 0}, x_axis[3] = {1, 0, 0}, y_axis[3] = {0, 1, 0};
    ozmsdk_vec3_c o, x, y;
    group->get_vec3("O", origin, o.buf());
    group->get_vec3("X", x_axis, x.buf());
    group->get_vec3("Y", y_axis, y.buf());
    // Numbers that make no frame (parallel or zero axes, overflowing values)
    // give the defaults: written back they would not read again.
    const auto finite = [](const ozmsdk_vec3_c& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    // O is stored directly rather than through set_O, because set_XY just below calls update,
    // which rebuilds the matrices with the new origin.
    O = finite(o) ? o : ozmsdk_vec3_c(origin[0], origin[1], origin[2]);
    set_XY(x, y);
    // The check comes after set_XY, because zero or parallel axes only turn non-finite when update
    // divides by their lengths.
    if (!finite(X) || !finite(Y) || !finite(Z))
        set_XY(ozmsdk_vec3_c(x_axis[0], x_axis[1], x_axis[2]), ozmsdk_vec3_c(y_axis[0], y_axis[1], y_axis[2]));
}

void ozm_entity_c::write_inic(std::FILE* file) {
    // Five decimals, one key per line after a blank line. read_inic reads back the same keys O, X
    // and Y.
    std::fprintf(file, "\n\tO %.5f,%.5f,%.5f\n", O.x, O.y, O.z);
    std::fprintf(file, "\tX %.5f,%.5f,%.5f\n", X.x, X.y, X.z);
    std::fprintf(file, "\tY %.5f,%.5f,%.5f\n", Y.x, Y.y, Y.z);
}

void ozm_entity_c::compile(trace_c*) {}

void ozm_entity_c::hit_test_coarse(ozmsdk_hit_t& hit, const ozmsdk_ray3_c& ray) {
    ozmsdk_box3_c box;
    get_bbox(box);
    hit.clear();
    float t;
    // Requiring t >= 0 rejects a box that lies behind the ray's origin.
    if (ray_box_hit(ray.origin.buf(), ray.direction.buf(), box.minimum.buf(), t) && t >= 0) {
        hit.hit = true;
        hit.dist = t;
    }
}

void ozm_entity_c::hit_test_fine(ozmsdk_hit_t& hit, const ozmsdk_ray3_c& ray) {
    // The fine test reuses the coarse box test. It fills the frame axes only when that test
    // reports a hit.
    hit_test_coarse(hit, ray);
    if (!hit.hit) return;
    hit.tangent = X;
    hit.bitangent = Y;
    hit.normal = Z;
}

void ozm_entity_c::get_bbox(ozmsdk_box3_c& box) const {
    box.minimum = ozmsdk_vec3_c(-0.2048f);
    box.maximum = ozmsdk_vec3_c(0.2048f);
}

void ozm_entity_c::drop_shader(const ozmsdk_hit_t&, int32_t) {}

void ozm_entity_c::get_info(trace_c* trace) { trace->printf("- No debug info"); }

void ozm_entity_c::get_color(float rgba[4]) const {
    // Only three floats are copied from the colour value; alpha is set separately.
    std::memcpy(rgba, blocks[0].custom_data(ENTITY_COLOR), 3 * sizeof(float));
    rgba[3] = 1;
}
