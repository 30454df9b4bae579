/*
 * Tests for ozm_scene_c: a new scene's defaults and its seven parameter blocks, adding entities by
 * kind, reset, selection by kind and index, the compile report, dropping a shader through a hit,
 * and ray hit tests. The SceneHitTest fixture places entities along +x and shoots from the origin
 * along +x, so the nearest-hit and tie rules can be read off the x coordinates.
 */
#include "rt/world/scene.h"

#include <gtest/gtest.h>

#include "rt/world/entity_camera.h"
#include "rt/world/scene_blocks.h"
#include "testing/trace_lines.h"

namespace {

TEST(Scene, NewSceneIsEmptyWithTheDefaults) {
    const ozm_scene_c scene;
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) EXPECT_EQ(scene.count(kind), 0);
    EXPECT_TRUE(scene.sel.sel_empty());
    EXPECT_TRUE(scene.render_link.expired());
    struct block_t {
        const pblock_c& block;
        const char* name;
        int32_t values;
    };
    // Each block is checked for its name and its number of values.
    const block_t blocks[] = {{scene.tonemapping, "tonemapping", 5}, {scene.spfx, "spfx", 7},
                              {scene.lens, "lens", 4},               {scene.vis_f, "vis_f", 6},
                              {scene.vis_e, "vis_e", 24},            {scene.shd, "shd", 5},
                              {scene.lvx, "lvx", 1}};
    for (const block_t& b : blocks) {
        EXPECT_STREQ(b.block.name, b.name);
        EXPECT_EQ(b.block.value_count(), b.values) << b.name;
    }
    EXPECT_EQ(scene.tonemapping.get_int(SCENE_BURN), 75);
    EXPECT_EQ(scene.tonemapping.get_int(SCENE_GAMMA), 220);
    EXPECT_EQ(scene.spfx.get_int(SCENE_SSAO), 100);
    EXPECT_EQ(scene.spfx.get_int(SCENE_USE_FSAA), 0);
    EXPECT_EQ(scene.lens.get_int(SCENE_VIGNETTING), 35);
    EXPECT_EQ(scene.shd.value(SCENE_SHD_MODE)->combo_count(), 5);
    EXPECT_STREQ(scene.shd.value(SCENE_SHD_LIGHTS)->units, "Dynamic Lights");
    EXPECT_NE(scene.lvx.custom_data(SCENE_LVX_RESOLUTION), nullptr);
    // vis_e has one value per entity kind, named by ve_name, and every kind starts visible.
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
        EXPECT_STREQ(scene.vis_e.value(kind)->name, ve_name(kind));
        EXPECT_EQ(scene.vis_e.get_int(kind), 1);
    }
    // All six vis_f values start on.
    for (int32_t v = 0; v < 6; ++v) EXPECT_EQ(scene.vis_f.get_int(v), 1);
}

TEST(Scene, AddEntityByKind) {
    ozm_scene_c scene;
    // A decal can't be added by this call: it returns -1 and no list grows.
    EXPECT_EQ(scene.add_entity(OZMSDK_ENTITY_DECAL, "Decal", {0, 0, 0}), -1);
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) EXPECT_EQ(scene.count(kind), 0);
    // Indices count per kind: the lights get 0 and 1, and the tag starts again at 0.
    EXPECT_EQ(scene.add_entity(OZMSDK_ENTITY_LIGHT, "Lamp", {1, 2, 3}), 0);
    // Quotes in a name come back as underscores, as the check below shows.
    EXPECT_EQ(scene.add_entity(OZMSDK_ENTITY_LIGHT, "Say \"cheese\"", {0, 0, 0}), 1);
    EXPECT_EQ(scene.add_entity(OZMSDK_ENTITY_TAG, "Mark", {0, 0, 0}), 0);
    EXPECT_EQ(scene.count(OZMSDK_ENTITY_LIGHT), 2);
    const ozm_entity_c* lamp = scene.entity(OZMSDK_ENTITY_LIGHT, 0);
    EXPECT_STREQ(lamp->blocks[0].text(ENTITY_NAME), "Lamp");
    EXPECT_EQ(lamp->O.z, 3.0f);
    // ilcs holds the origin in its fourth column, so row 1 there is y = 2.
    EXPECT_EQ(lamp->ilcs.m(1, 3), 2.0f);
    EXPECT_STREQ(scene.entity(OZMSDK_ENTITY_LIGHT, 1)->blocks[0].text(ENTITY_NAME), "Say _cheese_");
    EXPECT_EQ(scene.entity_lists[OZMSDK_ENTITY_TAG]->grow_step(), 1024);
}

TEST(Scene, ResetKeepsTheBlocks) {
    ozm_scene_c scene;
    scene.tonemapping.set_int(SCENE_BURN, 50);
    scene.vis_e.set_int(OZMSDK_ENTITY_TAG, 0);
    scene.add_entity(OZMSDK_ENTITY_TAG, "Mark", {0, 0, 0});
    // reset drops the entities but keeps the block values, and index numbering restarts at 0.
    scene.reset();
    EXPECT_EQ(scene.count(OZMSDK_ENTITY_TAG), 0);
    EXPECT_EQ(scene.tonemapping.get_int(SCENE_BURN), 50);
    EXPECT_EQ(scene.vis_e.get_int(OZMSDK_ENTITY_TAG), 0);
    EXPECT_EQ(scene.add_entity(OZMSDK_ENTITY_TAG, "Again", {0, 0, 0}), 0);
}

TEST(Scene, ResetEmptiesTheSelection) {
    // The items pointed into the deleted entities: a drag after the reset
    // would write into freed memory.
    ozm_scene_c scene;
    scene.add_entity(OZMSDK_ENTITY_TAG, "Mark", {0, 0, 0});
    scene.add_entity(OZMSDK_ENTITY_LIGHT, "Lamp", {5, 0, 0});
    scene.sel_set(OZMSDK_ENTITY_TAG, 0, 1000);
    scene.sel_add(OZMSDK_ENTITY_LIGHT, 0);
    ASSERT_EQ(scene.sel.sel_cnt(), 2);
    scene.reset();
    EXPECT_TRUE(scene.sel.sel_empty());
    // A drag on the emptied selection: the picked hit names an item the empty list doesn't have,
    // so tracker_set_end returns before touching any entity.
    scene.sel.tracker_set_mode(OZMSDK_TRACKER_MOVE);
    scene.sel.tracker_set_hit({true, TRACKER_BITS_X, 10, 1}, {0, -10, 0}, {0, 1, 0});
    scene.sel.tracker_set_end(true, {0, -10, 0}, {0.6f, 0.8f, 0});
    ozmsdk_sel_hit_t hit;
    ozm_camera_c camera;
    scene.hit_test_tracker(hit, {0, -10, 0}, {0, 1, 0}, camera);
    EXPECT_FALSE(hit.hit);
    // New entities start unselected.
    scene.add_entity(OZMSDK_ENTITY_TAG, "Mark", {0, 0, 0});
    EXPECT_FALSE(scene.entity(OZMSDK_ENTITY_TAG, 0)->selected);
}

TEST(Scene, SelectionByKindAndIndex) {
    ozm_scene_c scene;
    scene.add_entity(OZMSDK_ENTITY_TAG, "A", {0, 0, 0});
    scene.add_entity(OZMSDK_ENTITY_TAG, "B", {2, 0, 0});
    scene.add_entity(OZMSDK_ENTITY_CAMERA, "C", {4, 0, 0});
    scene.sel_add(OZMSDK_ENTITY_TAG, 1);
    // Adding the same entity twice keeps one item, and sel_add leaves sel_clock at 0.
    scene.sel_add(OZMSDK_ENTITY_TAG, 1);
    int32_t kind, index;
    // With exactly one item that isn't bare, sel_cur gives its kind and index.
    scene.sel.sel_cur(kind, index);
    EXPECT_EQ(kind, OZMSDK_ENTITY_TAG);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(scene.sel.sel_clock, 0);
    scene.sel_add(OZMSDK_ENTITY_CAMERA, 0);
    EXPECT_EQ(scene.sel.sel_cnt(), 2);
    EXPECT_TRUE(scene.entity(OZMSDK_ENTITY_CAMERA, 0)->selected);
    // sel_set replaces the whole selection, clears the other entities' selected flags and stores
    // the clock.
    scene.sel_set(OZMSDK_ENTITY_TAG, 0, 1234);
    EXPECT_EQ(scene.sel.sel_cnt(), 1);
    EXPECT_EQ(scene.sel.sel_clock, 1234);
    EXPECT_FALSE(scene.entity(OZMSDK_ENTITY_CAMERA, 0)->selected);
    EXPECT_FALSE(scene.entity(OZMSDK_ENTITY_TAG, 1)->selected);
    EXPECT_TRUE(scene.entity(OZMSDK_ENTITY_TAG, 0)->selected);
    scene.sel_clr();
    EXPECT_TRUE(scene.sel.sel_empty());
    EXPECT_FALSE(scene.entity(OZMSDK_ENTITY_TAG, 0)->selected);
}

TEST(Scene, CompileReportsEachKind) {
    ozm_scene_c scene;
    trace_lines_c empty;
    scene.compile(&empty);
    // An empty scene prints only the header line.
    EXPECT_EQ(empty.text(), "Compiling scene...\n");

    scene.add_entity(OZMSDK_ENTITY_LIGHT, "L1", {0, 0, 0});
    scene.add_entity(OZMSDK_ENTITY_LIGHT, "L2", {0, 0, 0});
    scene.add_entity(OZMSDK_ENTITY_CAMERA, "C", {7, 8, 9});
    trace_lines_c trace;
    scene.compile(&trace);
    // Only kinds that have entities get a count line.
    EXPECT_EQ(trace.text(), "Compiling scene...\n- 1 Camera(s)\n- 2 Light(s)\n");
    // Each entity compiled: the camera entity placed its camera.
    const auto* cam = static_cast<const ozm_entity_camera_c*>(scene.entity(OZMSDK_ENTITY_CAMERA, 0));
    EXPECT_EQ(cam->camera.O.x, 7.0f);
    EXPECT_NEAR(cam->camera.Z.x, 1.0f, 1e-6f);
}

TEST(Scene, DropShaderReachesTheEntityHit) {
    // Records the shader and the hit index it is handed, so the test can see which entity the drop
    // reached.
    struct taker_c : ozm_entity_c {
        int32_t type_id() const override { return OZMSDK_ENTITY_TAG; }
        void drop_shader(const ozmsdk_hit_t& hit, int32_t shader) override {
            taken = shader;
            taken_index = hit.index;
        }
        int32_t taken = -1, taken_index = -1;
    };
    ozm_scene_c scene;
    scene.add_entity(OZMSDK_ENTITY_TAG, "A", {0, 0, 0});
    // Ownership passes to the list through add below.
    auto* taker = new taker_c;  // the scene owns it
    taker->set_O({4, 0, 0});
    scene.entity_lists[OZMSDK_ENTITY_TAG]->add(taker);
    ozmsdk_hit_t hit;
    // A ray from x = 10 toward -x reaches the taker at x = 4 before "A" at 0, so the hit is index
    // 1.
    scene.hit_test(hit, {10, 0, 0}, {-1, 0, 0});
    ASSERT_EQ(hit.index, 1);
    scene.drop_shader(hit, 3);
    EXPECT_EQ(taker->taken, 3);
    EXPECT_EQ(taker->taken_index, 1);

    // A miss names no entity (its kind and index are 0: no decals here).
    scene.hit_test(hit, {10, 5, 0}, {-1, 0, 0});
    ASSERT_FALSE(hit.hit);
    scene.drop_shader(hit, 4);
    // The miss reached no entity, so the taker still holds 3.
    EXPECT_EQ(taker->taken, 3);
}

TEST(Scene, SelectingWhereNoEntityIs) {
    ozm_scene_c scene;
    scene.add_entity(OZMSDK_ENTITY_TAG, "A", {0, 0, 0});
    // An index past the list, a kind with no entities, kind -1 and a kind past the last are all
    // ignored.
    scene.sel_add(OZMSDK_ENTITY_TAG, 1);
    scene.sel_add(OZMSDK_ENTITY_DECAL, 0);
    scene.sel_add(-1, 0);
    scene.sel_add(entity_kind_count, 0);
    EXPECT_TRUE(scene.sel.sel_empty());
    scene.sel_add(OZMSDK_ENTITY_TAG, 0);
    // sel_set with index -1 empties the selection and selects nothing.
    scene.sel_set(OZMSDK_ENTITY_TAG, -1, 20);
    EXPECT_TRUE(scene.sel.sel_empty());
    EXPECT_FALSE(scene.entity(OZMSDK_ENTITY_TAG, 0)->selected);
}

class SceneHitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tags at x = 10 and x = 5, particles also at x = 5, and a light nearest at x = 3.
        scene.add_entity(OZMSDK_ENTITY_TAG, "far", {10, 0, 0});
        scene.add_entity(OZMSDK_ENTITY_TAG, "mid", {5, 0, 0});
        scene.add_entity(OZMSDK_ENTITY_PARTICLES, "same", {5, 0, 0});
        scene.add_entity(OZMSDK_ENTITY_LIGHT, "near", {3, 0, 0});
    }
    // kinds is a list ended by -1; null means every kind.
    ozmsdk_hit_t shoot(const int32_t* kinds = nullptr) {
        ozmsdk_hit_t hit;
        scene.hit_test(hit, {0, 0, 0}, {1, 0, 0}, kinds);
        return hit;
    }
    ozm_scene_c scene;
};

TEST_F(SceneHitTest, NearestVisibleEntityOfTheListedKinds) {
    ozmsdk_hit_t hit = shoot();
    EXPECT_TRUE(hit.hit);
    EXPECT_EQ(hit.kind, OZMSDK_ENTITY_LIGHT);
    // The reported distance stops 0.2048 short of the light's x of 3.
    EXPECT_NEAR(hit.dist, 3 - 0.2048f, 1e-5f);
    // The box test gives no point of its own: its local origin, back in
    // world space, is the entity's origin.
    EXPECT_EQ(hit.point.x, 3.0f);
    EXPECT_EQ(hit.normal.z, 1.0f);

    const int32_t tags_and_particles[] = {OZMSDK_ENTITY_PARTICLES, OZMSDK_ENTITY_TAG, -1};
    hit = shoot(tags_and_particles);
    // The tag and the particles tie at x = 5; the tag's kind wins even though particles are listed
    // first.
    EXPECT_EQ(hit.kind, OZMSDK_ENTITY_TAG);  // a tie: the lower kind
    EXPECT_EQ(hit.index, 1);
    EXPECT_EQ(hit.point.x, 5.0f);

    const int32_t models[] = {OZMSDK_ENTITY_MODEL, -1};
    // The scene has no models, and an empty list matches no kind.
    EXPECT_FALSE(shoot(models).hit);
    const int32_t none[] = {-1};
    EXPECT_FALSE(shoot(none).hit);
}

TEST_F(SceneHitTest, HiddenEntitiesAndKindsAreSkipped) {
    // Clearing an entity's own visible flag removes it from hit tests.
    scene.entity(OZMSDK_ENTITY_LIGHT, 0)->blocks[0].set_int(ENTITY_VISIBLE, 0);
    EXPECT_EQ(shoot().kind, OZMSDK_ENTITY_TAG);
    scene.entity(OZMSDK_ENTITY_TAG, 1)->blocks[0].set_int(ENTITY_VISIBLE, 0);
    ozmsdk_hit_t hit = shoot();
    EXPECT_EQ(hit.kind, OZMSDK_ENTITY_PARTICLES);
    EXPECT_EQ(hit.index, 0);
    // The per-kind vis_e switch hides particles even when they are listed explicitly.
    scene.vis_e.set_int(OZMSDK_ENTITY_PARTICLES, 0);
    const int32_t particles[] = {OZMSDK_ENTITY_PARTICLES, -1};
    EXPECT_FALSE(shoot(particles).hit);
    hit = shoot();
    EXPECT_EQ(hit.kind, OZMSDK_ENTITY_TAG);
    EXPECT_EQ(hit.index, 0);
    // Only the far tag at x = 10 is left to hit.
    EXPECT_NEAR(hit.dist, 10 - 0.2048f, 1e-5f);
}

TEST_F(SceneHitTest, RayInTheEntityFrame) {
    // A tag turned and lifted: the ray is taken into its frame.
    const int32_t tags[] = {OZMSDK_ENTITY_TAG, -1};
    ozm_entity_c* far = scene.entity(OZMSDK_ENTITY_TAG, 0);
    // The far tag is moved to z = 20 and turned, so the ray along +z can only reach it in its own
    // frame.
    far->set_O({0, 0, 20});
    far->set_XY({0, 0, 1}, {0, 1, 0});
    scene.entity(OZMSDK_ENTITY_TAG, 1)->blocks[0].set_int(ENTITY_VISIBLE, 0);
    ozmsdk_hit_t hit;
    scene.hit_test(hit, {0.1f, 0.1f, 0}, {0, 0, 1}, tags);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.index, 0);
    EXPECT_NEAR(hit.dist, 20 - 0.2048f, 1e-5f);
    EXPECT_EQ(hit.point.z, 20.0f);
    // Moved 0.3 along x, the same ray passes beside the tag.
    scene.hit_test(hit, {0.3f, 0, 0}, {0, 0, 1}, tags);
    EXPECT_FALSE(hit.hit);
}

}  // namespace
