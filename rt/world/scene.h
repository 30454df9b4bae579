#pragma once
// The real-time world: every entity, one list per kind, the scene-wide
// setting blocks and the selection with its tracker. It creates entities on
// request, compiles them after editing and finds the entity under a ray.
// The scene owns its entities; the selection only borrows them, so every
// change that deletes entities empties the selection first.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/vector.h"
#include "rt/math/vec.h"
#include "rt/world/entity.h"
#include "rt/world/entity_kind.h"
#include "rt/world/hit.h"
#include "rt/world/renderable.h"
#include "rt/world/selection.h"
#include "rt/world/shader.h"
#include "ui/pblock/pblock.h"

class hal_rtrt_c;
class lvx_camera_c;
class lvx_object_c;
class lvx_scene_c;
class ozm_camera_c;
class ozm_entity_camera_c;
class ozm_entity_model_c;
class ozm_ocean_c;
class ozm_skybox_c;
class ozm_terrain_c;
class trace_c;

// An entity as its kind and its index in the kind's list.
struct ozm_entity_ref_t {
    int32_t kind;
    int32_t index;
    bool operator==(const ozm_entity_ref_t&) const = default;
};

class ozm_scene_c : public ozm_renderable_c {
public:
    ozm_scene_c();
    ~ozm_scene_c() override;

    // Deletes every entity and shader and starts over with empty lists and a new
    // terrain, sky box and ocean; the blocks keep their values. The selection is emptied, as it referred to the
    // entities deleted, and so is the render link with its table.
    void reset();
    // A new shader holding its own copy of the material (the caller keeps
    // its own); its index in the shader list.
    int32_t add_shader(const material_c& material);
    // A new entity of the kind, named (double quotes become "_") and placed
    // at the origin; its index in the kind's list, or -1 for a kind without
    // a class, nothing changed.
    int32_t add_entity(int32_t kind, const char* name, const ozmsdk_vec3_c& origin);
    // Gives the entity named by the record's kind and index (a record filled
    // by hit_test) the shader, through its drop_shader; nothing for a miss.
    void drop_shader(const ozmsdk_hit_t& hit, int32_t shader);
    // Every entity's compile, kind by kind, with a progress of each kind.
    void compile(trace_c* trace);

    // The .OZM package: a File Pack of one binary member per entity and the
    // script "scene.wrl". save writes the package through a file save
    // (foundation/file_save.h), which replaces path only once the package is
    // whole: a failed or killed save keeps the old package, and a failure's
    // error names the package and the system's reason. load reads the whole
    // package before it touches the scene, so a failed load (a script that
    // does not parse, a damaged member) leaves it as it was; a load that
    // succeeds empties the render link with its table, whose entities went.
    bool save(trace_c* trace, const char* path, bool with_radmaps);
    bool load(trace_c* trace, const char* path);
    // The models, in world space, as a Wavefront OBJ text with CR LF line
    // ends: positions times scale with y and z swapped (z negated), one
    // group per mesh or per model, texture coordinates from uv (first_uv)
    // or uv2. False, and no file, without a model; false when the file
    // cannot be written.
    bool save_obj(trace_c* trace, const char* path, float scale, bool per_mesh_groups, bool first_uv);

    // Render scenes. load_lvx appends what the render scene file holds
    // (its materials as shaders, the first frame's objects as models and
    // cameras as camera entities, tonemapping, sky, environment and
    // background); false, the scene unchanged, when the file cannot be
    // read. Imported entities are neither compiled nor built: corners of
    // one file vertex whose values come out equal (and finite) share a
    // vertex, which the compile's weld would merge anyway; every other
    // corner has a vertex of its own.
    bool load_lvx(trace_c* trace, const char* path);
    void from_lvx_scene(trace_c* trace, lvx_scene_c& render);
    // Fills an empty render scene with one frame: shader i as material i
    // (one "Default" material without shaders), models and surfaces as
    // objects in world space, the viewer's camera (when given) and the
    // camera entities as photographic cameras, camera positions in metres.
    // Camera entities give the forward axis of their compiled camera.
    bool to_lvx_scene(trace_c* trace, lvx_scene_c& render, const ozm_camera_c* camera) const;
    // The entities to_lvx_scene makes render objects of, in the order of
    // the frame's objects: every model, then every surface.
    std::vector<ozm_entity_ref_t> render_object_sources() const;
    // to_lvx_scene written as a scene file with its geometry; the writer's
    // result.
    bool save_lvx(trace_c* trace, const char* path, const ozm_camera_c* camera) const;

    int32_t count(int32_t kind) const { return entity_lists[kind]->cnt(); }
    bool exists(int32_t kind, int32_t index) const {
        return kind >= 0 && kind < entity_kind_count && index >= 0 && index < count(kind);
    }
    ozm_entity_c* entity(int32_t kind, int32_t index) const { return (*entity_lists[kind])[index]; }

    // Selection by kind and index; a place without an entity adds nothing.
    // sel_clr clears the selected flag of every entity; sel_set also
    // records the clock that the helpers animate from.
    void sel_clr();
    void sel_add(int32_t kind, int32_t index);
    void sel_set(int32_t kind, int32_t index, int32_t clock);
    // Selects the first mesh of the first model as a bare item placed at
    // the hit: origin at the point, axes the hit's tangent and bitangent.
    // Without a model or mesh the selection is left empty.
    void sel_set(const ozmsdk_hit_t& hit, int32_t clock);

    // The nearest visible entity hit by the ray (unit direction), among the
    // kinds of the list (ended by -1) when one is given, always among the
    // kinds shown by vis_e. Ties go to the lower kind, then the lower
    // index. point and normal in world space; a miss leaves the record
    // cleared.
    void hit_test(ozmsdk_hit_t& hit, const ozmsdk_vec3_c& o, const ozmsdk_vec3_c& d,
                  const int32_t* kinds = nullptr) const;
    void hit_test_tracker(ozmsdk_sel_hit_t& hit, const ozmsdk_vec3_c& o, const ozmsdk_vec3_c& d,
                          const ozm_camera_c& camera) const {
        sel.hit_test_tracker(hit, o, d, camera);
    }

    // One pass for the engine: pass 0 the colour pass (sky box and, with
    // "Helpers" on, the grid, keeping the pre-pass depth), any other the
    // depth pre-pass; then the terrain and the visible entities of the kinds
    // vis_e shows, kind by kind, as vis_f allows.
    void render(ozm_engine_c* engine, int pass) override;
    // The helper overlay at the engine clock: while "Helpers" is on, the
    // helpers and then the icons (all kinds but models and surfaces) of
    // every entity of each shown kind, visible or not, timed from the last
    // sel_set; then, always, the selection's trackers.
    void render_helper(ozm_engine_c* engine, int clock) override;

    // Writes an environment file of first level size (0 .. 2048) made from
    // the picture, read as warp (0 latitude-longitude, 1 mirror ball, 2
    // light probe; clamped to 0 .. 3), with its progress on progress. False,
    // and no file, when the size is out of range, the picture cannot be
    // loaded or the file cannot be written. Blocks the caller throughout.
    static bool generate_env(int32_t size, const char* image_path, const char* output_path, int32_t warp,
                             std::FILE* progress = stdout);

    std::unique_ptr<tvector_c<ozm_entity_c*>> entity_lists[entity_kind_count];
    // Made anew, at their defaults, by reset.
    std::unique_ptr<ozm_terrain_c> terrain;
    std::unique_ptr<ozm_skybox_c> skybox;
    std::unique_ptr<ozm_ocean_c> ocean;
    // The real-time materials; entities refer to them by index. Emptied by
    // reset.
    std::vector<std::unique_ptr<ozm_shader_c>> shaders;
    pblock_c tonemapping, spfx, lens, vis_f, vis_e, shd, lvx;
    ozm_sel_c sel;
    // The ray-traced back end that last made a render scene of this scene,
    // expired once that back end has gone. Its render threads read that
    // scene, so it is changed only through the back end's edit_scene.
    std::weak_ptr<hal_rtrt_c*> render_link;
    // The entity each object of that render scene's frame was made from, in
    // the frame's order, as at its conversion; empty when the render scene
    // was not made by to_lvx_scene. Kept and read with render_link.
    std::vector<ozm_entity_ref_t> render_objects;

private:
    static bool on(const pblock_c& block, int32_t value) { return block.get_int(value) != 0; }
    // The render scene linked was made of entities that have gone.
    void unlink_render() {
        render_link.reset();
        render_objects.clear();
    }
    void delete_entities();
    void create_lists();
    void create_surroundings();
    void draw_trackers(ozm_engine_c* engine) const;
    // Steps of the render-scene conversion.
    void from_lvx_object(const lvx_scene_c& render, int32_t model_index, const lvx_object_c& object);
    void from_lvx_camera(const lvx_scene_c& render, int32_t camera_index, lvx_camera_c& camera);
    void to_lvx_camera(lvx_scene_c& render, lvx_camera_c& camera, const ozm_entity_camera_c& entity_camera) const;
    void to_lvx_meshes(lvx_scene_c& render, lvx_object_c& object, const ozm_entity_model_c& model) const;
};
