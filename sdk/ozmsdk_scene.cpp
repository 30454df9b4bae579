/*
 * Exposes the engine's scene to SDK clients through an untyped internal pointer that holds an
 * ozm_scene_c, made by the constructor and deleted by the destructor. Each method casts it back
 * and answers a null scene or bad argument at once with an empty result (false, -1, 0 or nullptr).
 * Otherwise it forwards to the inner scene, mostly inside sdk_guarded with a fallback result of
 * the same kind. Loads, saves, compile and entity info reach the client's trace through an
 * sdk_logger_t that lives for the call. Wrappers, material clones and editors made here belong to
 * the caller, who frees each with its matching destroy method. drop_shader changes the model
 * first, then, while a ray-traced render is linked, hands that render a prepared copy of the
 * material.
 */
#include "ozmsdk_scene.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ozmsdk_camera.h"
#include "ozmsdk_img.h"
#include "render/editors/material_editor.h"
#include "render/engine/kdtree.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/world/entity_model.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "rt/world/skybox.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_logger.h"
#include "sdk/sdk_module.h"
#include "sdk/sdk_names.h"
#include "sdk/sdk_text.h"
#include "sdk/sdk_unwrap.h"
#include "ui/pblocky_panel.h"

namespace {

// Only a cast: the constructor can leave internal null, so callers test the result before using
// it.
ozm_scene_c* scene_of(void* internal) { return static_cast<ozm_scene_c*>(internal); }
// Materials cross the SDK as untyped pointers; nothing here checks that one really is a
// material_c.
material_c* material_of(void* material) { return static_cast<material_c*>(material); }

// The lvx block keeps the resolution as custom data under SCENE_LVX_RESOLUTION; with no scene this
// is null and the get_lvx_ readers return 0.
const lvx_resolution_c* resolution_of(void* internal) {
    const ozm_scene_c* s = scene_of(internal);
    return s ? static_cast<const lvx_resolution_c*>(s->lvx.custom_data(SCENE_LVX_RESOLUTION)) : nullptr;
}

// True only for an index inside the shader list whose slot holds a material. i is tested for
// negative before the size_t cast, so -1 is refused rather than wrapping to a huge index; with two
// shaders, i = 2 is refused too.
bool has_shader(void* internal, int i) {
    const ozm_scene_c* s = scene_of(internal);
    return s && i >= 0 && size_t(i) < s->shaders.size() && s->shaders[size_t(i)]->material;
}

// The render scene that the ray-traced back end made of the scene draws the
// hit entity's mesh with a prepared copy of the material, kept in the
// render scene's own list. The entity's render object is found through the
// conversion's table: an entity that made none (a light, a camera) takes no
// material there. The copy is made before the back end pauses its render
// threads for the change; the tree's rules for the mesh (sidedness, cut-out
// map) follow the material within the pause.
void give_render_material(hal_rtrt_c& back_end, const std::vector<ozm_entity_ref_t>& objects,
                          const ozmsdk_hit_t& hit, const material_c& source) {
    // An entity's position in render_objects is its render object's index: with {{MODEL, 0},
    // {SURFACE, 0}}, a hit on surface 0 finds object 1.
    const auto found = std::find(objects.begin(), objects.end(), ozm_entity_ref_t{hit.kind, hit.index});
    // No entry means the entity made no render object, so only the model's drop stands.
    if (found == objects.end()) return;
    const auto object = int32_t(found - objects.begin());
    // The unique_ptr owns the copy until the render takes it, so each early return inside the edit
    // frees it.
    auto copy = std::make_unique<material_c>();
    copy->copy_from(source);
    copy->prepare();
    // The lambda captures copy, hit and object by reference, so it relies on edit_scene running it
    // before this function returns.
    back_end.edit_scene([&](lvx_scene_c& render) {
        const lvx_frame_c* frame = render.current();
        // A frame with fewer objects than the table expects is left alone rather than indexed out
        // of range.
        if (!frame || object >= frame->objects.cnt()) return;
        // hit.mesh picks the mesh within the render object; a null result means the render has no
        // such mesh.
        lvx_mesh_c* mesh = frame->objects[object]->mesh(hit.mesh);
        if (!mesh) return;
        // The render's light list was built from the emitters at its start:
        // a mesh may not become an emitter, or stop being one, under it.
        const bool emitted = mesh->material && mesh->material->emitter_layer;
        // Example: a basic material dropped on a basic mesh passes. An emitter layer on one side
        // only returns here, the copy is freed, and the render keeps its old material while the
        // model still holds the new shader.
        if (emitted != (copy->emitter_layer != nullptr)) return;
        render.materials.add(copy.get());
        // release gives the pointer up once the list has it, so the copy is not freed on leaving;
        // the mesh and the list then name the same material.
        mesh->material = copy.release();
        // The tree keeps per-mesh rules taken from the material; without this a surface made
        // one-sided would still be hit from behind, as the render-object test checks.
        if (render.kdtree) render.kdtree->update_mesh_material(mesh);
    });
}

// A ray as the scene reads it: the origin, and the direction made unit.
ozmsdk_ray3_c unit_ray(const ozmsdk_ray3_c& ray) { return ozmsdk_ray3_c(ray.origin, ray.direction); }

}  // namespace

// If construction does not complete, internal stays null and every method below answers with its
// empty result.
ozmsdk_scene_c::ozmsdk_scene_c() {
    internal = sdk_guarded<ozm_scene_c*>(nullptr, [] { return new ozm_scene_c; });
}

// Deleting a null internal does nothing.
ozmsdk_scene_c::~ozmsdk_scene_c() { delete scene_of(internal); }

// A null path is refused before the guard runs; a null trace is accepted, as the tests pass one.
bool ozmsdk_scene_c::load(ozmsdk_trace_c* trace, const char* path) {
    ozm_scene_c* s = scene_of(internal);
    return s && path && sdk_guarded(false, [&] {
        sdk_logger_t logger(trace);
        return s->load(logger.get(), path);
    });
}

// Same pattern as load; radmaps goes unchanged to the scene's save.
bool ozmsdk_scene_c::save(ozmsdk_trace_c* trace, const char* path, bool radmaps) {
    ozm_scene_c* s = scene_of(internal);
    return s && path && sdk_guarded(false, [&] {
        sdk_logger_t logger(trace);
        return s->save(logger.get(), path, radmaps);
    });
}

bool ozmsdk_scene_c::load_lvx(ozmsdk_trace_c* trace, const char* path) {
    ozm_scene_c* s = scene_of(internal);
    return s && path && sdk_guarded(false, [&] {
        sdk_logger_t logger(trace);
        return s->load_lvx(logger.get(), path);
    });
}

// The camera wrapper is unwrapped to the engine camera that the lvx save receives.
bool ozmsdk_scene_c::save_lvx(ozmsdk_trace_c* trace, const char* path, ozmsdk_camera_c* camera) {
    ozm_scene_c* s = scene_of(internal);
    return s && path && sdk_guarded(false, [&] {
        sdk_logger_t logger(trace);
        return s->save_lvx(logger.get(), path, sdk_unwrap<ozm_camera_c>(camera));
    });
}

// scale, groups and first_uv pass unchanged to the scene's OBJ writer.
bool ozmsdk_scene_c::save_obj(ozmsdk_trace_c* trace, const char* path, float scale, bool groups, bool first_uv) {
    ozm_scene_c* s = scene_of(internal);
    return s && path && sdk_guarded(false, [&] {
        sdk_logger_t logger(trace);
        return s->save_obj(logger.get(), path, scale, groups, first_uv);
    });
}

// The logger lives for the whole compile, so the scene can report to the trace throughout.
void ozmsdk_scene_c::compile(ozmsdk_trace_c* trace) {
    if (ozm_scene_c* s = scene_of(internal)) {
        sdk_guarded([&] {
            sdk_logger_t logger(trace);
            s->compile(logger.get());
        });
    }
}

// Static on the inner class: it needs no scene, so it works even when internal is null.
bool ozmsdk_scene_c::generate_env(int size, const char* image, const char* output, int warp) {
    return image && output && sdk_guarded(false, [&] { return ozm_scene_c::generate_env(size, image, output, warp); });
}

// kind is range-checked before the count, so an unknown kind gives 0 rather than an out-of-range
// read.
int ozmsdk_scene_c::ne(OZMSDK_ENTITY kind) {
    const ozm_scene_c* s = scene_of(internal);
    return s && kind >= 0 && kind < entity_kind_count ? s->count(kind) : 0;
}

// The name is cut to sdk_name_max characters before the scene sees it (the tests expect a
// 300-character name kept as its first 255). A null name becomes empty and a null position the
// origin. Returns the new index, or -1 for no scene, a bad kind, or a kind the scene refuses.
int ozmsdk_scene_c::add_entity(OZMSDK_ENTITY kind, const char* name, ozmsdk_vec3_c* position) {
    ozm_scene_c* s = scene_of(internal);
    if (!s || kind < 0 || kind >= entity_kind_count) return -1;
    return sdk_guarded(-1, [&] {
        const std::string kept = std::string(name ? name : "").substr(0, sdk_name_max);
        return s->add_entity(kind, kept.c_str(), position ? *position : ozmsdk_vec3_c(0));
    });
}

// The wrapper class follows the kind, and any other kind gets the plain entity wrapper. The
// wrapper points at the entity, which the scene keeps, so the caller frees only the wrapper, with
// destroy_entity_wrapper.
ozmsdk_entity_c* ozmsdk_scene_c::create_entity_wrapper(OZMSDK_ENTITY kind, int i) {
    const ozm_scene_c* s = scene_of(internal);
    if (!s || !s->exists(kind, i)) return nullptr;
    void* e = s->entity(kind, i);
    return sdk_guarded<ozmsdk_entity_c*>(nullptr, [&]() -> ozmsdk_entity_c* {
        switch (kind) {
        case OZMSDK_ENTITY_MODEL: return new ozmsdk_entity_model_c(e);
        case OZMSDK_ENTITY_SURFACE: return new ozmsdk_entity_surface_c(e);
        case OZMSDK_ENTITY_CAMERA: return new ozmsdk_entity_camera_c(e);
        case OZMSDK_ENTITY_LIGHT: return new ozmsdk_entity_light_c(e);
        default: return new ozmsdk_entity_c(e);
        }
    });
}

void ozmsdk_scene_c::destroy_entity_wrapper(ozmsdk_entity_c* wrapper) { delete wrapper; }

// Only models and surfaces have meshes here, and a surface is read through the model type. The
// mesh index is checked against the entity's mesh list before use.
ozmsdk_uvwable_c* ozmsdk_scene_c::create_uvwable_wrapper(OZMSDK_ENTITY kind, int i, int mesh) {
    const ozm_scene_c* s = scene_of(internal);
    if (!s || (kind != OZMSDK_ENTITY_MODEL && kind != OZMSDK_ENTITY_SURFACE) || !s->exists(kind, i)) return nullptr;
    const auto* model = static_cast<const ozm_entity_model_c*>(s->entity(kind, i));
    if (mesh < 0 || size_t(mesh) >= model->meshes.size()) return nullptr;
    // The handle's untyped pointer is always the mesh's uvwable part.
    void* m = static_cast<ozm_uvwable_c*>(model->meshes[size_t(mesh)].get());
    return sdk_guarded<ozmsdk_uvwable_c*>(nullptr, [&] { return new ozmsdk_uvwable_c(m); });
}

void ozmsdk_scene_c::destroy_uvwable_wrapper(ozmsdk_uvwable_c* wrapper) { delete wrapper; }

// out is set to empty for a missing entity, so the caller's buffer holds a string either way; the
// name comes from the entity's first block.
bool ozmsdk_scene_c::get_entity_name(OZMSDK_ENTITY kind, int i, char* out, int size) {
    const ozm_scene_c* s = scene_of(internal);
    if (!s || !s->exists(kind, i)) {
        sdk_copy_text("", out, size);
        return false;
    }
    return sdk_copy_value_text(s->entity(kind, i)->blocks[0], ENTITY_NAME, out, size);
}

// The entity writes its description to the client's trace; a missing entity writes nothing.
void ozmsdk_scene_c::get_entity_info(OZMSDK_ENTITY kind, int i, ozmsdk_trace_c* trace) {
    const ozm_scene_c* s = scene_of(internal);
    if (!s || !s->exists(kind, i)) return;
    sdk_guarded([&] {
        sdk_logger_t logger(trace);
        s->entity(kind, i)->get_info(logger.get());
    });
}

// A second call for the same entity returns false because panels[0] is already set. Success is
// judged by panels[0] being set after pblocky_create_panel, not by any return value of that call.
bool ozmsdk_scene_c::create_panel_ent(OZMSDK_ENTITY kind, int i, HWND parent) {
    const ozm_scene_c* s = scene_of(internal);
    if (!s || !s->exists(kind, i) || !parent) return false;
    ozm_entity_c* e = s->entity(kind, i);
    return !e->panels[0] && sdk_guarded(false, [&] {
        pblocky_create_panel(e, sdk_instance(), parent, true, 0, 0, -1);
        return e->panels[0] != nullptr;
    });
}

// Afterwards panels[0] is null and the panel window is gone from the parent, as the panel test
// checks, so create_panel_ent can make a panel again.
void ozmsdk_scene_c::destroy_panel_ent(OZMSDK_ENTITY kind, int i) {
    const ozm_scene_c* s = scene_of(internal);
    if (s && s->exists(kind, i)) pblocky_destroy_panels(s->entity(kind, i));
}

// Untyped pointer to the skybox's environment block; get_use_env reads it back as pblock_c.
void* ozmsdk_scene_c::pblock_env() {
    ozm_scene_c* s = scene_of(internal);
    return s ? &s->skybox->env : nullptr;
}

void* ozmsdk_scene_c::pblock_bkg() {
    ozm_scene_c* s = scene_of(internal);
    return s ? &s->skybox->bkg : nullptr;
}

// The first value of a block is its use switch; get_int converts it by type.
bool ozmsdk_scene_c::get_use_env() { return pblock_env() && static_cast<pblock_c*>(pblock_env())->get_int(0) != 0; }
bool ozmsdk_scene_c::get_use_bkg() { return pblock_bkg() && static_cast<pblock_c*>(pblock_bkg())->get_int(0) != 0; }

// 0 when there is no scene or no resolution data.
int ozmsdk_scene_c::get_lvx_width() {
    const lvx_resolution_c* r = resolution_of(internal);
    return r ? r->width() : 0;
}

int ozmsdk_scene_c::get_lvx_height() {
    const lvx_resolution_c* r = resolution_of(internal);
    return r ? r->height() : 0;
}

// quality() is converted to int for the SDK.
int ozmsdk_scene_c::get_lvx_quality() {
    const lvx_resolution_c* r = resolution_of(internal);
    return r ? int(r->quality()) : 0;
}

int ozmsdk_scene_c::ns() {
    const ozm_scene_c* s = scene_of(internal);
    return s ? int(s->shaders.size()) : 0;
}

// Returns the new shader's index. The scene keeps a material of its own: the clone test frees the
// caller's material after adding it, and the shader's name remains.
int ozmsdk_scene_c::add_shader(void* material) {
    ozm_scene_c* s = scene_of(internal);
    if (!s || !material) return -1;
    return sdk_guarded(-1, [&] { return s->add_shader(*material_of(material)); });
}

int ozmsdk_scene_c::add_default_shader() {
    ozm_scene_c* s = scene_of(internal);
    if (!s) return -1;
    return sdk_guarded(-1, [&] {
        material_c material;
        char alias[32];
        // The alias numbers from the count plus one, so with two shaders the next is "Mtl #003".
        // %03d pads to three digits, and the 32-byte buffer holds any int.
        std::snprintf(alias, sizeof alias, "Mtl #%03d", int(s->shaders.size()) + 1);
        pblock_c& params = material.blocks[MATERIAL_BLOCK_PARAMS];
        params.set_text(PARAMS_ALIAS, alias);
        params.refresh_control(PARAMS_ALIAS);
        // One basic layer; the numbering test expects layer_count() to be 1.
        material.add_layer(LAYER_BASIC);
        return s->add_shader(material);
    });
}

// Returns the scene's own material, not a copy, so the scene still owns it; null for any index
// has_shader refuses.
void* ozmsdk_scene_c::get_shader(int i) {
    return has_shader(internal, i) ? scene_of(internal)->shaders[size_t(i)]->material.get() : nullptr;
}

bool ozmsdk_scene_c::get_shader_name(int i, char* out, int size) {
    const material_c* m = material_of(get_shader(i));
    if (!m) {
        sdk_copy_text("", out, size);
        return false;
    }
    return sdk_copy_value_text(m->blocks[MATERIAL_BLOCK_PARAMS], PARAMS_ALIAS, out, size);
}

// Copies the material's preview into the caller's image; nothing happens when the shader or the
// image is missing.
void ozmsdk_scene_c::get_shader_thumbnail(int i, ozmsdk_img_c* image) {
    const material_c* m = material_of(get_shader(i));
    img_c* picture = sdk_unwrap<img_c>(image);
    if (m && picture) sdk_guarded([&] { picture->copy(m->preview); });
}

// The clone is a separate material the caller owns and frees with destroy_material_clone; edits to
// it leave the shader alone until set_material_clone.
void* ozmsdk_scene_c::get_material_clone(int i) {
    const material_c* m = material_of(get_shader(i));
    if (!m) return nullptr;
    return sdk_guarded<material_c*>(nullptr, [&] {
        auto* clone = new material_c;
        clone->copy_from(*m);
        return clone;
    });
}

void ozmsdk_scene_c::set_material_clone(int i, void* material) {
    material_c* m = material_of(get_shader(i));
    // m != material skips copying a material onto itself, where reset would clear the source
    // before copy_from read it.
    if (m && material && m != material) sdk_guarded([&] {
        m->reset();
        m->copy_from(*material_of(material));
    });
}

void ozmsdk_scene_c::destroy_material_clone(void* material) { delete material_of(material); }

// If the editor window cannot be made, the editor is deleted and nullptr returned; otherwise the
// caller frees it with destroy_material_editor.
void* ozmsdk_scene_c::create_material_editor(HINSTANCE instance, HWND parent, void* material) {
    if (!material) return nullptr;
    return sdk_guarded<material_editor_c*>(nullptr, [&]() -> material_editor_c* {
        auto* editor = new material_editor_c(material_of(material));
        if (editor->create_window(instance, parent, true)) return editor;
        delete editor;
        return nullptr;
    });
}

// By index: an invalid index gives a null material, which the overload above refuses.
void* ozmsdk_scene_c::create_material_editor(HINSTANCE instance, HWND parent, int i) {
    return create_material_editor(instance, parent, get_shader(i));
}

void ozmsdk_scene_c::destroy_material_editor(void* editor) { delete static_cast<material_editor_c*>(editor); }

// The model's shader changes first, whatever the render is doing. The render gets a copy only when
// the index names a shader, the ray hit something and the render link still locks. After a load
// the old render is left alone, as the load test shows.
void ozmsdk_scene_c::drop_shader(ozmsdk_hit_t* hit, int i) {
    ozm_scene_c* s = scene_of(internal);
    if (!s || !hit) return;
    s->drop_shader(*hit, i);
    const material_c* shader = material_of(get_shader(i));
    const std::shared_ptr<hal_rtrt_c*> back_end = s->render_link.lock();
    if (shader && hit->hit && back_end)
        sdk_guarded([&] { give_render_material(**back_end, s->render_objects, *hit, *shader); });
}

void ozmsdk_scene_c::sel_clr() {
    if (ozm_scene_c* s = scene_of(internal)) s->sel_clr();
}

void ozmsdk_scene_c::sel_add(OZMSDK_ENTITY kind, int i) {
    if (ozm_scene_c* s = scene_of(internal)) sdk_guarded([&] { s->sel_add(kind, i); });
}

void ozmsdk_scene_c::sel_set(OZMSDK_ENTITY kind, int i, int clock) {
    if (ozm_scene_c* s = scene_of(internal)) sdk_guarded([&] { s->sel_set(kind, i, clock); });
}

void ozmsdk_scene_c::sel_set(ozmsdk_hit_t* hit, int clock) {
    ozm_scene_c* s = scene_of(internal);
    if (s && hit) sdk_guarded([&] { s->sel_set(*hit, clock); });
}

// With no scene, the selection counts as empty.
bool ozmsdk_scene_c::sel_empty() {
    const ozm_scene_c* s = scene_of(internal);
    return !s || s->sel.sel_empty();
}

int ozmsdk_scene_c::sel_cnt() {
    const ozm_scene_c* s = scene_of(internal);
    return s ? s->sel.sel_cnt() : 0;
}

// Both outputs start at -1 and stay so without a scene; the tests also read index -1 with two
// entities selected.
void ozmsdk_scene_c::sel_cur(OZMSDK_ENTITY& kind, int& i) {
    int32_t k = -1, index = -1;
    if (const ozm_scene_c* s = scene_of(internal)) s->sel.sel_cur(k, index);
    kind = OZMSDK_ENTITY(k);
    i = index;
}

// Example from the selection test: a light at (4, 0, 0) and the wall at (0, 20, 0) give a centre
// of x 2, y 10.
void ozmsdk_scene_c::sel_center(ozmsdk_vec3_c* out) {
    const ozm_scene_c* s = scene_of(internal);
    if (s && out) s->sel.sel_center(*out);
}

// kinds is a list ended by -1, or null for every kind, and is read as int32_t. The ray is made
// unit first, so hit distances are in world units: from y = -100 along +y to the wall at y = 20
// gives 120.
void ozmsdk_scene_c::hit_test(ozmsdk_hit_t* out, ozmsdk_ray3_c* ray, OZMSDK_ENTITY* kinds) {
    const ozm_scene_c* s = scene_of(internal);
    if (!s || !out || !ray) return;
    const ozmsdk_ray3_c r = unit_ray(*ray);
    s->hit_test(*out, r.origin, r.direction, reinterpret_cast<const int32_t*>(kinds));
}

// The camera is unwrapped before the null checks; the output and the ray must both be given.
void ozmsdk_scene_c::hit_test_tracker(ozmsdk_sel_hit_t* out, ozmsdk_ray3_c* ray, ozmsdk_camera_c* camera) {
    const ozm_scene_c* s = scene_of(internal);
    const ozm_camera_c* view = sdk_unwrap<ozm_camera_c>(camera);
    if (!s || !out || !ray) return;
    if (!view) {
        // Trackers are sized by the view; without one nothing is hit.
        out->clear();
        return;
    }
    const ozmsdk_ray3_c r = unit_ray(*ray);
    s->hit_test_tracker(*out, r.origin, r.direction, *view);
}

void ozmsdk_scene_c::tracker_set_mode(OZMSDK_TRACKER mode) {
    if (ozm_scene_c* s = scene_of(internal)) s->sel.tracker_set_mode(mode);
}

// Each tracker call makes the ray unit, as hit_test does, before the selection moves the handle.
void ozmsdk_scene_c::tracker_set_hit(ozmsdk_sel_hit_t* hit, ozmsdk_ray3_c* ray) {
    ozm_scene_c* s = scene_of(internal);
    if (!s || !hit || !ray) return;
    const ozmsdk_ray3_c r = unit_ray(*ray);
    s->sel.tracker_set_hit(*hit, r.origin, r.direction);
}

// commit passes to the selection together with the final ray.
void ozmsdk_scene_c::tracker_set_end(bool commit, ozmsdk_ray3_c* ray) {
    ozm_scene_c* s = scene_of(internal);
    if (!s || !ray) return;
    const ozmsdk_ray3_c r = unit_ray(*ray);
    s->sel.tracker_set_end(commit, r.origin, r.direction);
}

void ozmsdk_scene_c::tracker_clr_hit() {
    if (ozm_scene_c* s = scene_of(internal)) s->sel.tracker_clr_hit();
}
