/*
 * Builds and tears down the scene, adds frames, and keeps a case-insensitive hash index from
 * material names to materials. The index is made again lazily: find_material rebuilds it when the
 * list length differs from indexed_materials, or when the material found no longer bears the name
 * looked up. add_material extends the index only when the index was up to date. get_material and
 * resolve_material both look up through find_material, and resolve_material also caps how many
 * unknown names get a material of their own.
 */
#include "render/scene/scene.h"

#include <cctype>

#include "foundation/trace.h"
#include "render/engine/kernel_mcbdpt.h"
#include "render/engine/kernel_toon.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/scene_names.h"
#include "render/scene/scene_ui.h"

lvx_scene_c::lvx_scene_c() {
    sequence.parse("1");
    // The slots follow RENDER_KERNEL_TYPE: 0 is the bidirectional kernel and 1 is the toon kernel.
    kernels[0] = new lvx_kernel_mcbdpt_c(this);
    kernels[1] = new lvx_kernel_toon_c(this);
    create_blocks();
}

lvx_scene_c::~lvx_scene_c() {
    // Render data is released before the frames are deleted, because emitter_meshes points into
    // the frames' meshes without owning them.
    release_render_data();
    for (lvx_frame_c* frame : frames) delete frame;
    for (material_c* material : materials) delete material;
    for (lvx_kernel_c* kernel : kernels) delete kernel;
}

void lvx_scene_c::notify(pblock_c* block, int32_t id) {
    if (kernel_listener && block == &render_block && id == RENDER_KERNEL) kernel_listener->notify(block, id);
}

int32_t lvx_scene_c::edit_atmosphere(void* instance, pwindow_t parent) {
    return scene_ui().edit_atmosphere(atmosphere, instance, parent, "LUMIVEXON Physical Atmosphere Editor", 370, 370,
                                      2);
}

lvx_frame_c* lvx_scene_c::add_frame() {
    auto* frame = new lvx_frame_c;
    frame->scene = this;
    frames.add(frame);
    return frame;
}

lvx_frame_c* lvx_scene_c::current() const {
    // A negative or out-of-range index gives null; for example, index 0 with no frames.
    return current_frame >= 0 && current_frame < frames.cnt() ? frames[current_frame] : nullptr;
}

namespace {

const char* name_of(const material_c* material) { return material->blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME); }

std::string index_key(const char* name) {
    std::string key(name);
    // The cast to unsigned char keeps tolower defined for bytes above 127. For example, "Walls"
    // becomes "walls".
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

void lvx_scene_c::index_materials() const {
    material_index.clear();
    // emplace does not replace an existing key, so of "Walls" and a later "walls", only the
    // earlier one is found.
    for (material_c* material : materials) material_index.emplace(index_key(name_of(material)), material);
    indexed_materials = materials.cnt();
}

material_c* lvx_scene_c::find_material(const char* name) const {
    if (!name) return nullptr;
    // indexed_materials starts at -1, so the first lookup always builds the index.
    if (indexed_materials != materials.cnt()) index_materials();
    const std::string key = index_key(name);
    auto found = material_index.find(key);
    // A hit can be stale after a rename since indexing. The name check catches that, and the index
    // is rebuilt once before the second lookup.
    if (found != material_index.end() && !same_name(name_of(found->second), name)) {
        index_materials();  // renamed since
        found = material_index.find(key);
    }
    return found != material_index.end() ? found->second : nullptr;
}

material_c* lvx_scene_c::get_material(const char* name) {
    // Names never hold double quotes, so look for the name as it will be
    // stored.
    str_c stored("%s", name ? name : "");
    // For example, a"b is stored as a_b, so repeated calls with a"b find the same material.
    for (char* c = stored.data(); c && *c; ++c)
        if (*c == '"') *c = '_';
    if (material_c* found = find_material(stored.c_str())) return found;
    auto* material = new material_c;
    material->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, stored.c_str());
    material->blocks[MATERIAL_BLOCK_PARAMS].refresh_control(PARAMS_NAME);
    add_material(material);
    return material;
}

void lvx_scene_c::add_material(material_c* material) {
    // An index that was stale before the append stays stale: inserting into it and moving
    // indexed_materials up would hide the staleness from find_material.
    const bool indexed = indexed_materials == materials.cnt();
    materials.add(material);
    if (!indexed) return;
    material_index.emplace(index_key(name_of(material)), material);
    indexed_materials = materials.cnt();
}

material_c* lvx_scene_c::resolve_material(const char* name, trace_c* trace) {
    if (material_c* found = find_material(name)) return found;
    // Each made material costs its blocks and layers: a file naming
    // thousands of materials it lacks must not make them all.
    if (unknown_materials < max_unknown_materials) {
        // With the limit of 256, each of the first 256 unknown names gets its own material and its
        // own warning.
        ++unknown_materials;
        if (trace) trace->warning("Material \"%s\" not found: a default material takes its place", name ? name : "");
        return get_material(name);
    }
    // Only the 257th unknown name warns. The counter is then set past the limit, so this equality
    // never holds again.
    if (unknown_materials == max_unknown_materials && trace)
        trace->warning("More than %d materials not found: the others render with the default material",
                       max_unknown_materials);
    unknown_materials = max_unknown_materials + 1;
    // Every later unknown name shares the one material with the empty name, which is made on first
    // need.
    return get_material("");
}
