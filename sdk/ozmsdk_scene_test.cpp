/*
 * Exercises the SDK scene end to end. It covers shader numbering and clones, refused entities and
 * name limits, and ray hits and selection against a wall. It also covers shader drops reaching a
 * ray-traced render that runs on its own threads, a load that leaves the old render alone, a
 * failing package save, and entity and automation panels. add_wall gives most tests the same
 * compiled model 0, and ray_traced_engine_t converts a scene so that its render link and object
 * table are set. Render state is read only after suspend, and each render test ends with shutdown.
 */
#include "ozmsdk_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ozmsdk_img.h"
#include "ozmsdk_widgets.h"
#include "render/engine/engine.h"
#include "render/engine/kdtree.h"
#include "render/engine/ray_hit.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "rt/engine/ozm_engine.h"
#include "rt/scene/camera.h"
#include "rt/world/entity.h"
#include "rt/world/entity_model.h"
#include "rt/world/entity_surface.h"
#include "rt/world/model_mesh.h"
#include "rt/world/scene.h"
#include "rt/world/skybox.h"
#include "rt/world/terrain.h"
#include "sdk/sdk_module.h"
#include "testing/failing_save.h"
#include "testing/hang_guard.h"
#include "testing/temp_folder.h"
#include "ui/pblock_panel.h"
#include "ui/wnd_testing.h"

namespace {

// A model "wall": the square -10 .. 10 in x and z, in the plane y = 0 of
// its frame, placed at (0, 20, 0) and compiled.
void add_wall(ozmsdk_scene_c& scene) {
    // The normal (0, -1, 0) faces the cameras the tests place at y = -100, looking along +y.
    ozmsdk_vec3_c at(0, 20, 0), normal(0, -1, 0);
    // The wall must be the scene's first model: the tests read it as model 0 and as render object
    // 0.
    ASSERT_EQ(scene.add_entity(OZMSDK_ENTITY_MODEL, "wall", &at), 0);
    auto* model = static_cast<ozmsdk_entity_model_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0));
    model->create(1);
    model->create_mesh(0, 4, 2, 0);
    ozmsdk_vec3_c p[4] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    for (int i = 0; i < 4; ++i) model->set_mesh_v(0, i, &p[i], &normal);
    // Two triangles, 0 1 2 and 0 2 3, make the square.
    model->set_mesh_t(0, 0, 0, 1, 2);
    model->set_mesh_t(0, 1, 0, 2, 3);
    // The wrapper is freed before compile; the model itself stays in the scene.
    ozmsdk_scene_c::destroy_entity_wrapper(model);
    scene.compile(nullptr);
}

// An engine on the ray-traced back end, its 16 x 16 view 100 units before
// the wall and looking at it, that has converted the scene.
struct ray_traced_engine_t {
    // The camera sits at (0, -100, 1) looking along +y. begin_frame sizes the back end's frame
    // before render_scene_rtrt converts the scene, which links the scene to the render, as the
    // tests assert.
    explicit ray_traced_engine_t(ozm_scene_c& scene) {
        engine.hal = &back_end;
        engine.params.hal = OZMSDK_HAL_RTRT;
        ozm_camera_c camera;
        camera.set_O(ozmsdk_vec3_c(0, -100, 1));
        camera.set_from_dir(ozmsdk_vec3_c(0, 1, 0), ozmsdk_vec3_c(1, 0, 0));
        engine.set_camera(camera, 16, 16);
        back_end.begin_frame(16, 16);
        engine.render_scene_rtrt(scene);
    }
    hal_rtrt_frame_c view;
    // view is declared before back_end, so it already exists when back_end receives its address.
    hal_rtrt_c back_end{&view};
    ozm_engine_c engine;
};

// Aliases come from the count: two defaults are "Mtl #001" and "Mtl #002", and index 2, past the
// end, gives false and null.
TEST(SdkScene, DefaultShadersAreNumberedByTheCount) {
    ozmsdk_scene_c scene;
    EXPECT_EQ(scene.add_default_shader(), 0);
    EXPECT_EQ(scene.add_default_shader(), 1);
    EXPECT_EQ(scene.ns(), 2);
    char name[16];
    EXPECT_TRUE(scene.get_shader_name(0, name, sizeof name));
    EXPECT_STREQ(name, "Mtl #001");
    EXPECT_TRUE(scene.get_shader_name(1, name, sizeof name));
    EXPECT_STREQ(name, "Mtl #002");
    EXPECT_EQ(static_cast<material_c*>(scene.get_shader(1))->layer_count(), 1);
    EXPECT_FALSE(scene.get_shader_name(2, name, sizeof name));
    EXPECT_EQ(scene.get_shader(2), nullptr);

    ozmsdk_img_c thumbnail;
    scene.get_shader_thumbnail(1, &thumbnail);
    // Thumbnails are RGB8 images, material_preview_size on each side.
    EXPECT_EQ(thumbnail.w(), material_preview_size);
    EXPECT_EQ(thumbnail.h(), material_preview_size);
    EXPECT_EQ(thumbnail.format(), OZMSDK_IMG_FORMAT_RGB8);
}

// A clone belongs to the caller. Renaming it leaves the shader alone until set_material_clone, and
// add_shader keeps a copy of its own, so the name survives freeing the clone.
TEST(SdkScene, MaterialClonesAreTheCallersOwnCopies) {
    ozmsdk_scene_c scene;
    scene.add_default_shader();
    auto* clone = static_cast<material_c*>(scene.get_material_clone(0));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, scene.get_shader(0));
    clone->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, "Brick");
    char name[16];
    scene.get_shader_name(0, name, sizeof name);
    EXPECT_STREQ(name, "Mtl #001");
    scene.set_material_clone(0, clone);
    scene.get_shader_name(0, name, sizeof name);
    EXPECT_STREQ(name, "Brick");
    EXPECT_EQ(scene.add_shader(clone), 1);
    ozmsdk_scene_c::destroy_material_clone(clone);
    scene.get_shader_name(1, name, sizeof name);
    EXPECT_STREQ(name, "Brick");
}

TEST(SdkScene, EntitiesOfKindsWithoutAClassAreRefusedAndNamesCapped) {
    ozmsdk_scene_c scene;
    ozmsdk_vec3_c origin(0);
    // Decals are refused with -1 and not counted; a 300-character tag name is kept as its first
    // 255 characters.
    EXPECT_EQ(scene.add_entity(OZMSDK_ENTITY_DECAL, "decal", &origin), -1);
    EXPECT_EQ(scene.ne(OZMSDK_ENTITY_DECAL), 0);
    const std::string long_name(300, 'n');
    EXPECT_EQ(scene.add_entity(OZMSDK_ENTITY_TAG, long_name.c_str(), &origin), 0);
    char name[400];
    EXPECT_TRUE(scene.get_entity_name(OZMSDK_ENTITY_TAG, 0, name, sizeof name));
    EXPECT_EQ(std::string(name), long_name.substr(0, 255));
}

TEST(SdkScene, ARayFindsTheWallAndAKindListCanLeaveItOut) {
    ozmsdk_scene_c scene;
    add_wall(scene);
    // From y = -100 along +y, the ray meets the wall at y = 20: distance 120, at (2, 20, 3).
    ozmsdk_ray3_c ray(ozmsdk_vec3_c(2, -100, 3), ozmsdk_vec3_c(0, 1, 0));
    ozmsdk_hit_t hit;
    scene.hit_test(&hit, &ray, nullptr);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.kind, OZMSDK_ENTITY_MODEL);
    EXPECT_EQ(hit.index, 0);
    EXPECT_NEAR(hit.dist, 120, 1e-3);
    EXPECT_NEAR(hit.point.x, 2, 1e-4);
    EXPECT_NEAR(hit.point.y, 20, 1e-4);
    EXPECT_NEAR(hit.point.z, 3, 1e-4);
    // The kind list ends at -1; a list of lights only leaves the wall out.
    OZMSDK_ENTITY lights_only[] = {OZMSDK_ENTITY_LIGHT, OZMSDK_ENTITY(-1)};
    scene.hit_test(&hit, &ray, lights_only);
    EXPECT_FALSE(hit.hit);
    // x = 30 is past the wall's edge at 10.
    ozmsdk_ray3_c beside(ozmsdk_vec3_c(30, -100, 0), ozmsdk_vec3_c(0, 1, 0));
    scene.hit_test(&hit, &beside, nullptr);
    EXPECT_FALSE(hit.hit);
}

TEST(SdkScene, SelectionByEntityAndByHit) {
    ozmsdk_scene_c scene;
    add_wall(scene);
    ozmsdk_vec3_c at(4, 0, 0);
    scene.add_entity(OZMSDK_ENTITY_LIGHT, "lamp", &at);
    EXPECT_TRUE(scene.sel_empty());
    scene.sel_set(OZMSDK_ENTITY_LIGHT, 0, 0);
    OZMSDK_ENTITY kind;
    int i;
    scene.sel_cur(kind, i);
    EXPECT_EQ(kind, OZMSDK_ENTITY_LIGHT);
    EXPECT_EQ(i, 0);
    scene.sel_add(OZMSDK_ENTITY_MODEL, 0);
    EXPECT_EQ(scene.sel_cnt(), 2);
    scene.sel_cur(kind, i);
    // With two entities selected there is no single current one, so the index is -1.
    EXPECT_EQ(i, -1);
    ozmsdk_vec3_c centre;
    scene.sel_center(&centre);
    EXPECT_FLOAT_EQ(centre.x, 2);
    EXPECT_FLOAT_EQ(centre.y, 10);

    ozmsdk_ray3_c ray(ozmsdk_vec3_c(0, -100, 0), ozmsdk_vec3_c(0, 1, 0));
    ozmsdk_hit_t hit;
    scene.hit_test(&hit, &ray, nullptr);
    scene.sel_set(&hit, 0);
    EXPECT_EQ(scene.sel_cnt(), 1);
    scene.sel_cur(kind, i);
    // Selecting by hit leaves one item, yet sel_cur reports -1 for both outputs.
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(i, -1);
    // Trackers are sized by a view: without a camera nothing is picked.
    ozmsdk_sel_hit_t handle;
    // hit is set true beforehand, so the test shows that hit_test_tracker clears it.
    handle.hit = true;
    scene.hit_test_tracker(&handle, &ray, nullptr);
    EXPECT_FALSE(handle.hit);
    scene.sel_clr();
    EXPECT_TRUE(scene.sel_empty());
}

// The ray-traced back end renders the scene on threads of its own: they
// pause while the dropped shader's material goes into the render scene, and
// the image starts again with it.
TEST(SdkScene, ADroppedShaderReachesTheModelAndTheRunningRender) {
    ozmsdk_scene_c scene;
    add_wall(scene);
    scene.add_default_shader();
    scene.add_default_shader();
    auto* inside = static_cast<ozm_scene_c*>(scene.get_internal());
    hal_rtrt_frame_c view;
    hal_rtrt_c back_end(&view);
    back_end.begin_frame(32, 32);
    ozm_camera_c camera;
    camera.set_O(ozmsdk_vec3_c(0, -100, 1));
    camera.set_from_dir(ozmsdk_vec3_c(0, 1, 0), ozmsdk_vec3_c(1, 0, 0));
    // The conversion fills the render, then links the scene to the back end and lists the wall as
    // render object 0; without those two steps, give_render_material could not reach the render.
    const auto convert = [&](lvx_scene_c& render, trace_c* log) {
        inside->to_lvx_scene(log, render, &camera);
        inside->render_link = back_end.scene_link();
        inside->render_objects = {{OZMSDK_ENTITY_MODEL, 0}};
    };
    ASSERT_TRUE(back_end.sync_scene(convert, camera, sizeof camera));
    // Waits for four samples per pixel, 4 x 32 x 32 = 4096, bounded by the hang guard's time left,
    // so a stalled render fails rather than hanging.
    const auto end = std::chrono::steady_clock::now() + hang_guard_left();
    while (back_end.host().samples() < 4 * 32 * 32 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(back_end.host().samples(), 4u * 32 * 32) << "the render runs";
    // The list size and restart tick are taken before the drop, to compare afterwards.
    const int32_t materials = back_end.job().scene().materials.cnt();
    const int32_t restarted = back_end.host().restart_tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    ozmsdk_ray3_c ray(ozmsdk_vec3_c(0, -100, 1), ozmsdk_vec3_c(0, 1, 0));
    ozmsdk_hit_t hit;
    scene.hit_test(&hit, &ray, nullptr);
    ASSERT_TRUE(hit.hit);
    scene.drop_shader(&hit, 1);
    // The restart tick moving shows that the render paused and started again for the change.
    EXPECT_GT(back_end.host().restart_tick() - restarted, 0) << "the image restarted";
    auto* wall = static_cast<ozmsdk_entity_model_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0));
    EXPECT_EQ(wall->mesh_shader(0), 1);
    ozmsdk_scene_c::destroy_entity_wrapper(wall);
    // Suspended before reading the render, so its threads are not running during the reads.
    back_end.suspend();
    const lvx_scene_c& render = back_end.job().scene();
    const material_c* given = render.current()->objects[hit.index]->mesh(hit.mesh)->material;
    // The render's material is a copy, not the scene's shader, yet it carries that shader's alias
    // "Mtl #002" and adds one entry to the list.
    ASSERT_NE(given, scene.get_shader(1));
    EXPECT_STREQ(given->blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_ALIAS), "Mtl #002");
    EXPECT_EQ(render.materials.cnt(), materials + 1);

    // An emitter dropped while the render runs: the render's light list was
    // made without it, so the render keeps the mesh's material (the model
    // takes it), and the threads go on.
    back_end.resume();
    const int32_t emitter = scene.add_default_shader();
    // The new shader gains an emitter layer while the wall's render material has none, so the
    // render refuses it.
    static_cast<material_c*>(scene.get_shader(emitter))->add_layer(LAYER_EMITTER);
    scene.drop_shader(&hit, emitter);
    wall = static_cast<ozmsdk_entity_model_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0));
    EXPECT_EQ(wall->mesh_shader(0), emitter);
    ozmsdk_scene_c::destroy_entity_wrapper(wall);
    const uint64_t before = back_end.host().samples();
    const auto later = std::chrono::steady_clock::now() + hang_guard_left();
    // Another 1024 samples, one per pixel, show that the threads still run after the refused
    // change.
    while (back_end.host().samples() < before + 32 * 32 && std::chrono::steady_clock::now() < later)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    back_end.suspend();
    EXPECT_GE(back_end.host().samples(), before + 32 * 32) << "the render goes on";
    // The same material pointer and list size as before show that the refused copy was never
    // added.
    EXPECT_EQ(render.current()->objects[hit.index]->mesh(hit.mesh)->material, given);
    EXPECT_EQ(render.materials.cnt(), materials + 1);
    back_end.shutdown();
}

// The render objects come from models first, then surfaces; lights make
// none. A shader dropped on each kind reaches the render object made of
// that entity, or nothing there.
TEST(SdkScene, ADroppedShaderReachesTheRenderObjectOfTheEntityHit) {
    // Render objects are the wall as 0 and the surface as 1. The lamp stands in front of the wall
    // at x = 0, so a ray there hits the lamp first.
    ozmsdk_scene_c scene;
    add_wall(scene);  // model 0, 20 units along +y
    auto* inside = static_cast<ozm_scene_c*>(scene.get_internal());
    // A surface square beside the wall, at x 30 .. 50, in the same plane.
    const int32_t surface_index = inside->add_entity(OZMSDK_ENTITY_SURFACE, "sheet", ozmsdk_vec3_c(40, 20, 0));
    ASSERT_EQ(surface_index, 0);
    auto& sheet = static_cast<ozm_entity_surface_c&>(*inside->entity(OZMSDK_ENTITY_SURFACE, 0));
    sheet.create(1);  // one empty patch: compile keeps the mesh as made here
    ozm_entity_model_mesh_c& mesh = *sheet.meshes[0];
    mesh.create(4, 2);
    const ozmsdk_vec3_c corners[4] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    for (int32_t k = 0; k < 4; ++k) {
        mesh.verts[size_t(k)].p = corners[k];
        mesh.verts[size_t(k)].n = ozmsdk_vec3_c(0, -1, 0);
    }
    mesh.tris = {{{0, 1, 2}}, {{0, 2, 3}}};
    ozmsdk_vec3_c lamp_at(0, 10, 0);  // in front of the wall
    ASSERT_EQ(scene.add_entity(OZMSDK_ENTITY_LIGHT, "lamp", &lamp_at), 0);
    scene.compile(nullptr);
    for (int i = 0; i < 3; ++i) scene.add_default_shader();  // "Mtl #001" .. "Mtl #003"
    // Shader 2 is made one-sided; the others stay two-sided.
    static_cast<material_c*>(scene.get_shader(2))->blocks[MATERIAL_BLOCK_PARAMS].set_int(PARAMS_TWOSIDED, 0);

    ray_traced_engine_t traced(*inside);
    hal_rtrt_c& back_end = traced.back_end;
    ASSERT_FALSE(inside->render_link.expired());
    const lvx_scene_c& render = back_end.job().scene();
    ASSERT_EQ(render.current()->objects.cnt(), 2);
    const auto name_of = [&](int32_t object) {
        return std::string(render.current()->objects[object]->mesh(0)->material->blocks[MATERIAL_BLOCK_PARAMS].text(
            PARAMS_ALIAS));
    };
    // Both render objects start with the first material, since neither mesh has a shader yet.
    ASSERT_EQ(name_of(0), "Mtl #001");  // the wall's mesh has no shader: the first material
    ASSERT_EQ(name_of(1), "Mtl #001");
    const int32_t materials = render.materials.cnt();
    // The render's tree is built before its first samples.
    const auto end = std::chrono::steady_clock::now() + hang_guard_left();
    // The render's tree is read only once samples exist.
    while (back_end.host().samples() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(back_end.host().samples(), 0u);
    // From behind the surface, where nothing else stands.
    const double behind[3] = {40, 100, 0}, back[3] = {0, -1, 0};
    const auto seen_from_behind = [&] {
        ray_hit_t seen;
        render.kdtree->intersect(seen, behind, back, -1, -1, -1, nullptr);
        return seen.hit == 1;
    };
    ASSERT_NE(render.kdtree, nullptr);

    const auto hit_from = [&](float x, OZMSDK_ENTITY kind) {
        ozmsdk_ray3_c ray(ozmsdk_vec3_c(x, -100, 0), ozmsdk_vec3_c(0, 1, 0));
        ozmsdk_hit_t hit;
        scene.hit_test(&hit, &ray, nullptr);
        EXPECT_TRUE(hit.hit && hit.kind == kind && hit.index == 0) << "the ray at x " << x << " meets kind " << kind;
        return hit;
    };
    const auto shader_of = [&](OZMSDK_ENTITY kind) {
        return static_cast<ozm_entity_model_c&>(*inside->entity(kind, 0)).meshes[0]->shader;
    };

    // The lamp made no render object, so this drop changes nothing in the render, and the wall
    // keeps shader -1.
    ozmsdk_hit_t lamp = hit_from(0, OZMSDK_ENTITY_LIGHT);
    scene.drop_shader(&lamp, 1);
    EXPECT_EQ(shader_of(OZMSDK_ENTITY_MODEL), -1);
    ozmsdk_hit_t surface = hit_from(40, OZMSDK_ENTITY_SURFACE);
    back_end.suspend();
    EXPECT_TRUE(seen_from_behind()) << "two-sided at first";
    back_end.resume();
    // After this drop the surface is one-sided, and the tree no longer finds it from behind.
    scene.drop_shader(&surface, 2);  // one-sided
    EXPECT_EQ(shader_of(OZMSDK_ENTITY_SURFACE), 2);
    ozmsdk_hit_t wall = hit_from(-5, OZMSDK_ENTITY_MODEL);
    scene.drop_shader(&wall, 1);
    EXPECT_EQ(shader_of(OZMSDK_ENTITY_MODEL), 1);

    back_end.suspend();
    EXPECT_EQ(name_of(0), "Mtl #002") << "the wall: the model's drop only";
    EXPECT_EQ(name_of(1), "Mtl #003") << "the surface";
    EXPECT_FALSE(seen_from_behind()) << "the render's tree reads the surface as one-sided now";
    // Two copies were added, one for the wall and one for the surface, and none for the lamp.
    EXPECT_EQ(render.materials.cnt(), materials + 2) << "nothing for the lamp";
    back_end.shutdown();
}

using SdkSceneFiles = temp_folder_test;

// A package loaded over a scene whose render the ray-traced back end made:
// that render stands for the entities gone, so a shader dropped on the
// loaded scene's model changes the model and nothing of the old render.
TEST_F(SdkSceneFiles, ADroppedShaderAfterALoadLeavesTheOldRenderAlone) {
    // A second scene's wall is saved to a package, which the first scene then loads over its
    // rendered content.
    ozmsdk_scene_c other;
    add_wall(other);
    other.add_default_shader();
    other.add_default_shader();
    const std::string package = at("other.ozm");
    ASSERT_TRUE(other.save(nullptr, package.c_str(), false));

    ozmsdk_scene_c scene;
    add_wall(scene);
    scene.add_default_shader();
    scene.add_default_shader();
    auto* inside = static_cast<ozm_scene_c*>(scene.get_internal());
    ray_traced_engine_t traced(*inside);
    hal_rtrt_c& back_end = traced.back_end;
    ASSERT_FALSE(inside->render_link.expired());
    back_end.suspend();
    const lvx_scene_c& render = back_end.job().scene();
    ASSERT_EQ(render.current()->objects.cnt(), 1);
    // The old render's material and list size are recorded while the render is suspended.
    const material_c* before = render.current()->objects[0]->mesh(0)->material;
    const int32_t materials = render.materials.cnt();
    back_end.resume();

    // After the load, the hit and the drop act on the loaded wall; the old render must keep the
    // same material pointer and list size.
    ASSERT_TRUE(scene.load(nullptr, package.c_str()));
    ozmsdk_ray3_c ray(ozmsdk_vec3_c(0, -100, 0), ozmsdk_vec3_c(0, 1, 0));
    ozmsdk_hit_t hit;
    scene.hit_test(&hit, &ray, nullptr);
    ASSERT_TRUE(hit.hit && hit.kind == OZMSDK_ENTITY_MODEL && hit.index == 0);
    scene.drop_shader(&hit, 1);
    auto* wall = static_cast<ozmsdk_entity_model_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0));
    EXPECT_EQ(wall->mesh_shader(0), 1) << "the loaded model takes it";
    ozmsdk_scene_c::destroy_entity_wrapper(wall);
    back_end.suspend();
    EXPECT_EQ(render.current()->objects[0]->mesh(0)->material, before);
    EXPECT_EQ(render.materials.cnt(), materials);
    back_end.shutdown();
}

// Collects each error text that the SDK reports through the trace.
class error_log_c : public ozmsdk_trace_c {
public:
    void error(const char* text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

// A package save whose writes fail keeps the old package, and the client's
// logger hears which file and the system's reason.
TEST_F(SdkSceneFiles, AFailedPackageSaveKeepsTheOldOneAndSaysWhy) {
    ozmsdk_scene_c scene;
    add_wall(scene);
    const std::string package = at("kept.ozm");
    ASSERT_TRUE(scene.save(nullptr, package.c_str(), false));
    const std::string old_bytes = read("kept.ozm");
    // Adding a shader makes the next save differ from the bytes on disk.
    scene.add_default_shader();
    const std::string words = failing_write_words();
    // Writes fail after 100, so the save breaks part way through.
    file_save_fail_writes_after(100);
    error_log_c log;
    EXPECT_FALSE(scene.save(&log, package.c_str(), false));
    // Exactly one error, naming the package and ending with the system's reason text.
    EXPECT_EQ(log.errors,
              std::vector<std::string>{"Could not write the .OZM file " + package + ": the file could not be written (" +
                                       words + ")"});
    EXPECT_EQ(read("kept.ozm"), old_bytes);
    // The folder holds only the package, so the failed save left no other file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()), 1);
}

TEST(SdkScene, AnEntityPanelIsMadeUnderTheParentAndDestroyed) {
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 600, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    ozmsdk_scene_c scene;
    ozmsdk_vec3_c origin(0);
    scene.add_entity(OZMSDK_ENTITY_LIGHT, "lamp", &origin);
    // Index 1 has no entity, so the call returns false.
    EXPECT_FALSE(scene.create_panel_ent(OZMSDK_ENTITY_LIGHT, 1, parent));
    ASSERT_TRUE(scene.create_panel_ent(OZMSDK_ENTITY_LIGHT, 0, parent));
    // A second create for the same entity is refused while its panel exists.
    EXPECT_FALSE(scene.create_panel_ent(OZMSDK_ENTITY_LIGHT, 0, parent));
    EXPECT_NE(GetWindow(parent, GW_CHILD), nullptr);
    scene.destroy_panel_ent(OZMSDK_ENTITY_LIGHT, 0);
    auto* lamp = scene.create_entity_wrapper(OZMSDK_ENTITY_LIGHT, 0);
    EXPECT_EQ(static_cast<ozm_entity_c*>(lamp->get_internal())->panels[0], nullptr);
    ozmsdk_scene_c::destroy_entity_wrapper(lamp);
    // Destroying the panel also removes its window from the parent.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    DestroyWindow(parent);
}

// Reads which block a panel edits, through the panel's internal window object.
const pblock_c* panel_block(ozmsdk_win32_automation_c& panel) {
    return static_cast<win32_automation_c*>(static_cast<win32_wnd_c*>(panel.get_internal()))->block;
}

// Each of the scene's blocks gets its own editing panel under the parent;
// nothing is made without a panel.
TEST(SdkScene, AutomationPanelsEditTheScenesOwnBlocks) {
    sdk_attach(test_instance());  // as the library's entry does: the toolkit's window classes
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 600, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    ozmsdk_scene_c scene;
    const ozm_scene_c& s = *static_cast<const ozm_scene_c*>(scene.get_internal());
    using make_t = bool (ozmsdk_scene_c::*)(ozmsdk_win32_automation_c*, HWND);
    // Each case pairs a maker with the block its panel must edit. The table dereferences the
    // scene's terrain, skybox and ocean, so a fresh scene must have all three.
    const struct {
        make_t make;
        const pblock_c* block;
    } cases[] = {
        {&ozmsdk_scene_c::create_automation_ton, &s.tonemapping},   {&ozmsdk_scene_c::create_automation_sfx, &s.spfx},
        {&ozmsdk_scene_c::create_automation_lns, &s.lens},          {&ozmsdk_scene_c::create_automation_vsf, &s.vis_f},
        {&ozmsdk_scene_c::create_automation_vse, &s.vis_e},         {&ozmsdk_scene_c::create_automation_shd, &s.shd},
        {&ozmsdk_scene_c::create_automation_lvx, &s.lvx},           {&ozmsdk_scene_c::create_automation_ter, &s.terrain->terrain},
        {&ozmsdk_scene_c::create_automation_fog, &s.terrain->fog},  {&ozmsdk_scene_c::create_automation_sky, &s.skybox->sky_block},
        {&ozmsdk_scene_c::create_automation_env, &s.skybox->env},   {&ozmsdk_scene_c::create_automation_bkg, &s.skybox->bkg},
        {&ozmsdk_scene_c::create_automation_oce, &s.ocean->ocean},
    };
    for (const auto& c : cases) {
        // A null panel is refused before any window is made.
        EXPECT_FALSE((scene.*c.make)(nullptr, parent));
        ozmsdk_win32_automation_c panel;
        ASSERT_TRUE((scene.*c.make)(&panel, parent));
        panel.move(0, 0, 300, 200);
        EXPECT_EQ(GetParent(panel.hwnd()), parent);
        // The panel sits under parent and edits the scene's own block itself, not a copy.
        EXPECT_EQ(panel_block(panel), c.block);
    }
    DestroyWindow(parent);
}

}  // namespace
