/*
 * Builds an object's three parameter blocks and manages the meshes it owns, kept in a list whose
 * nodes are each read as one mesh pointer. add_mesh appends meshes in call order, the destructor
 * deletes each one, and every other loop walks the list from first to last. update makes each mesh
 * recompute its area and box before merging them into the object's box and OR-ing material flags.
 * prepare_render makes every mesh build render-time geometry, optionally against another object of
 * the scene's current frame found by name. The two release methods free per-mesh data but keep the
 * list, so the same meshes can be filled again in the same order.
 */
#include "render/scene/object.h"

#include <algorithm>
#include <cstdint>

#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/scene.h"

lvx_object_c::lvx_object_c() { create_blocks(); }

// Only the meshes are deleted; the list nodes that pointed at them are left to the list itself.
lvx_object_c::~lvx_object_c() {
    for (list_node_t* node = meshes.first; node; node = node->next) delete *static_cast<lvx_mesh_c**>(node->data);
}

// Each value is given as id, name, description and data type, followed by tagged options up to
// PBLOCK_TAG_END. A combo's count is followed by that many entry texts, and PBLOCK_TAG_ROW_END
// closes a row opened by PBLOCK_TAG_LABEL. The whole list ends with its own PBLOCK_TAG_END.
void lvx_object_c::create_blocks() {
    blocks[OBJECT_BLOCK_OBJECT].create(
        "object", "Object properties", this,
        {PBLOCK_TAG_BEGIN,
         OBJECT_ALIAS, "Alias", "Object's friendly name", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_TEXT, -1,
             PBLOCK_TAG_DEFAULT, "Object", PBLOCK_TAG_END,
         OBJECT_VIEWPORT, "Viewport", "Viewport mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "Hide", "Wireframe", "Solid mesh",
             PBLOCK_TAG_DEFAULT, 2, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "View Normals",
         OBJECT_VIEW_NORMALS, "View normals", "View normals in the viewport", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         OBJECT_NLENGTH, "NLength", "Normals size", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_RANGE, 0.01, 50.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_UNITS, "cm",
             PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "View Pivot",
         OBJECT_VIEW_PIVOT, "View pivot", "View pivot in the viewport", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         OBJECT_PLENGTH, "PLength", "Pivot size", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 5.0, PBLOCK_TAG_RANGE, 0.01, 50.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_UNITS, "cm",
             PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         OBJECT_BLENDING, "Blending", "Layer blending", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 10, "Layer #0", "Layer #1", "Layer #2", "Layer #3", "Layer #4",
                 "Layer #5", "Layer #6", "Layer #7", "Layer #8", "Layer #9",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Instance",
         OBJECT_USE_INSTANCE, "Use instance", "Use instancing", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         OBJECT_INSTANCE, "Instance", "Instanced object", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, "", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    // The four Exclude entries are listed in the order of OBJECT_EXCLUDE_MODE, so the stored index
    // names the mode: 3, "Exclude completely", is EXCLUDE_ALL.
    blocks[OBJECT_BLOCK_FLAGS].create(
        "flags", "Object flags", this,
        {PBLOCK_TAG_BEGIN,
         OBJECT_EXCLUDE, "Exclude", "Exclude flag", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 4,
                 "Don't exclude", "Exclude from camera", "Exclude from GI", "Exclude completely",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Flags 1",
         OBJECT_MATTE, "Matte", "Matte/Shadow receiver", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Matte/Shadow", PBLOCK_TAG_WIDTH, 102, PBLOCK_TAG_END,
         OBJECT_MASK, "Mask", "Mask buffer flag", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Mask flag", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Flags 2",
         OBJECT_MOVING, "Moving", "Animation flag", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Moving object", PBLOCK_TAG_WIDTH, 102, PBLOCK_TAG_END,
         OBJECT_RESERVED, "Reserved", "Reserved flag", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Reserved flag", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    // Visual importance is an integer from -3 to 3 in steps of 1, starting at 0.
    blocks[OBJECT_BLOCK_EXPORT].create(
        "export", "OZM properties", this,
        {PBLOCK_TAG_BEGIN,
         OBJECT_RADIANCE_MODE, "Radiance mode", "Radiance mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3,
                 "Full radiance map", "Merged radiance map", "Per-vertex radiance",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         OBJECT_VISUAL_IMPORTANCE, "Visual importance", "Visual importance", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -3, 3, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

// The back-pointer is set before the mesh joins the list, so every listed mesh knows its object.
// The list order is the order of these calls, which mesh(i), the text groups and the binary
// records all rely on.
lvx_mesh_c* lvx_object_c::add_mesh(material_c* material) {
    auto* mesh = new lvx_mesh_c(material);
    mesh->object = this;
    meshes.add(&mesh);
    return mesh;
}

// Gives nullptr rather than failing when node_at finds no node at that position.
lvx_mesh_c* lvx_object_c::mesh(int32_t position) const {
    list_node_t* node = meshes.node_at(position);
    return node ? *static_cast<lvx_mesh_c**>(node->data) : nullptr;
}

// Each mesh's geometry() count is added, so the total follows whatever geometry that call reports.
int32_t lvx_object_c::face_count() const {
    int32_t sum = 0;
    for (list_node_t* node = meshes.first; node; node = node->next)
        sum += (*static_cast<lvx_mesh_c**>(node->data))->geometry().face_count;
    return sum;
}

// Flags and box are cleared first, so a mesh removed since the last call leaves no trace in
// either. Each mesh's compute_area_bbox runs before its box is read, so the box used is current.
// In the test, a triangle moved 100 along x and one lowered to z = -81.92 give a box from x 0 to
// 140.96 and z -81.92 to 0. A faceless mesh adds nothing.
void lvx_object_c::update() {
    material_flags = 0;
    bbox.reset();
    for (list_node_t* node = meshes.first; node; node = node->next) {
        lvx_mesh_c* m = *static_cast<lvx_mesh_c**>(node->data);
        m->compute_area_bbox();
        if (m->material) material_flags |= m->material->flags;
        if (m->bbox.empty) continue;  // no faces: nothing to bound
        // Adding only the mesh box's two corners is enough, because a box holding both corners
        // holds the whole mesh box.
        bbox.add_point(m->bbox.min);
        bbox.finish();
        bbox.add_point(m->bbox.max);
        bbox.finish();
    }
}

// Each mesh's arrays are freed but the mesh stays listed with its material, so read_binary can
// refill the same meshes later.
void lvx_object_c::release_meshes() {
    for (list_node_t* node = meshes.first; node; node = node->next) (*static_cast<lvx_mesh_c**>(node->data))->free_data();
}

// Only the render-time shells are dropped; the base arrays stay for the next prepare_render.
void lvx_object_c::release_render_data() {
    for (list_node_t* node = meshes.first; node; node = node->next)
        (*static_cast<lvx_mesh_c**>(node->data))->free_shell();
}

int32_t lvx_object_c::prepare_render(trace_c* trace) {
    const lvx_object_c* source = nullptr;
    // An instance source is looked up only when "Use instance" is on and the object belongs to a
    // scene that has a current frame; otherwise source stays null and each mesh builds from its
    // own data.
    if (blocks[OBJECT_BLOCK_OBJECT].get_int(OBJECT_USE_INSTANCE) && scene && scene->current()) {
        const char* name = blocks[OBJECT_BLOCK_OBJECT].text(OBJECT_INSTANCE);
        source = scene->current()->find_object(name);
        // Naming itself would make the object instance itself, so that case falls back to its own
        // geometry.
        if (source == this) source = nullptr;
    }
    // The sum is kept in 64 bits and clamped, so two meshes of 2,000,000,000 faces each answer
    // 2147483647 instead of a wrapped negative count.
    int64_t sum = 0;
    for (list_node_t* node = meshes.first; node; node = node->next) {
        lvx_mesh_c* m = *static_cast<lvx_mesh_c**>(node->data);
        m->build_shell(source, trace);
        sum += m->geometry().face_count;
    }
    return int32_t(std::min<int64_t>(sum, INT32_MAX));
}
