/*
 * Owns the entity lists, surroundings, shaders and setting blocks, and carries out the scene's
 * editing calls on them. Every list must exist before count, entity or sel_clr run, since they
 * dereference it without a check; delete_entities leaves the lists empty pointers, so reset clears
 * the selection first and creates the lists again last. hit_test turns the ray into each entity's
 * local space, keeps the nearest hit and turns it back to world space.
 */
#include "rt/world/scene.h"

#include "foundation/trace.h"
#include "rt/math/ray3.h"
#include "rt/world/entity_factory.h"
#include "rt/world/entity_model.h"
#include "rt/world/scene_blocks.h"
#include "rt/world/skybox.h"
#include "rt/world/terrain.h"

namespace {

// Lists reserve and grow by this many entities.
constexpr int32_t list_grow_step = 1024;

}  // namespace

ozm_scene_c::ozm_scene_c() {
    create_scene_tonemapping(tonemapping);
    create_scene_spfx(spfx);
    create_scene_lens(lens);
    create_scene_vis_f(vis_f);
    create_scene_shd(shd);
    create_scene_lvx(lvx);
    create_scene_vis_e(vis_e);
    create_lists();
    create_surroundings();
}

ozm_scene_c::~ozm_scene_c() { delete_entities(); }

// Leaves every list an empty pointer; create_lists must follow before anything reads the lists.
void ozm_scene_c::delete_entities() {
    for (auto& list : entity_lists) {
        if (!list) continue;
        for (ozm_entity_c* e : *list) delete e;
        list.reset();
    }
}

void ozm_scene_c::create_lists() {
    for (auto& list : entity_lists) list = std::make_unique<tvector_c<ozm_entity_c*>>(list_grow_step);
}

void ozm_scene_c::create_surroundings() {
    terrain = std::make_unique<ozm_terrain_c>();
    skybox = std::make_unique<ozm_skybox_c>();
    ocean = std::make_unique<ozm_ocean_c>();
}

// sel_clr walks every list, so it has to run while the lists still exist; the blocks are not
// touched.
void ozm_scene_c::reset() {
    sel_clr();
    unlink_render();
    delete_entities();
    shaders.clear();
    create_lists();
    create_surroundings();
}

// The new shader is last, so its index is size - 1: 0 for the first.
int32_t ozm_scene_c::add_shader(const material_c& material) {
    auto shader = std::make_unique<ozm_shader_c>();
    shader->set_material(material);
    shaders.push_back(std::move(shader));
    return int32_t(shaders.size()) - 1;
}

// A kind without a class returns -1 before any list changes.
int32_t ozm_scene_c::add_entity(int32_t kind, const char* name, const ozmsdk_vec3_c& origin) {
    ozm_entity_c* e = create_by_kind(kind);
    if (!e) return -1;
    e->blocks[0].set_text(ENTITY_NAME, name);
    e->blocks[0].refresh_control(ENTITY_NAME);
    e->set_O(origin);
    return entity_lists[kind]->add(e);
}

// exists rejects records whose kind or index no longer names an entity.
void ozm_scene_c::drop_shader(const ozmsdk_hit_t& hit, int32_t shader) {
    if (hit.hit && exists(hit.kind, hit.index)) entity(hit.kind, hit.index)->drop_shader(hit, shader);
}

void ozm_scene_c::compile(trace_c* trace) {
    trace->printf("Compiling scene...");
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
        const int32_t n = count(kind);
        // Kinds without entities start no progress.
        if (n == 0) continue;
        trace->start(n, "- %d %s(s)", n, ve_name(kind));
        for (ozm_entity_c* e : *entity_lists[kind]) {
            e->compile(trace);
            trace->step();
        }
    }
}

void ozm_scene_c::sel_clr() {
    for (auto& list : entity_lists)
        for (ozm_entity_c* e : *list) e->selected = false;
    sel.items.resize(0);
}

void ozm_scene_c::sel_add(int32_t kind, int32_t index) {
    if (exists(kind, index)) sel.add(entity(kind, index), 0, kind, index);
}

void ozm_scene_c::sel_set(int32_t kind, int32_t index, int32_t clock) {
    sel_clr();
    sel.sel_clock = clock;
    sel_add(kind, index);
}

void ozm_scene_c::sel_set(const ozmsdk_hit_t& hit, int32_t clock) {
    sel_clr();
    sel.sel_clock = clock;
    if (!exists(OZMSDK_ENTITY_MODEL, 0)) return;
    auto* model = static_cast<ozm_entity_model_c*>(entity(OZMSDK_ENTITY_MODEL, 0));
    if (model->meshes.empty()) return;
    ozm_trackable_c& mesh = *model->meshes[0];
    mesh.set_O(hit.point);
    mesh.set_XY(hit.tangent, hit.bitangent);
    sel.add(&mesh, 1, 0, 0);
}

void ozm_scene_c::hit_test(ozmsdk_hit_t& hit, const ozmsdk_vec3_c& o, const ozmsdk_vec3_c& d,
                           const int32_t* kinds) const {
    hit.clear();
    // Kinds outside 0 .. entity_kind_count - 1 in the list are ignored.
    bool listed[entity_kind_count] = {};
    if (kinds) {
        for (const int32_t* k = kinds; *k != -1; ++k)
            if (*k >= 0 && *k < entity_kind_count) listed[*k] = true;
    }
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
        if (!on(vis_e, kind) || (kinds && !listed[kind])) continue;
        for (int32_t index = 0; index < count(kind); ++index) {
            ozm_entity_c* e = entity(kind, index);
            if (!e->visible()) continue;
            ozmsdk_ray3_c local;
            local.origin = e->lcs * o;
            local.direction = e->lcs0 * d;
            ozmsdk_hit_t r;
            e->hit_test_coarse(r, local);
            // The coarse test prunes entities that miss or are no nearer; <= keeps the earlier
            // find on equal distance.
            if (!r.hit || (hit.hit && hit.dist <= r.dist)) continue;
            e->hit_test_fine(r, local);
            if (!r.hit || (hit.hit && hit.dist <= r.dist)) continue;
            hit = r;
            hit.kind = kind;
            hit.index = index;
            // Back to world space through the inverse transforms.
            hit.point = e->ilcs * r.point;
            hit.normal = e->ilcs0 * r.normal;
        }
    }
}
