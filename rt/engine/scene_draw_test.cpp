// The scene's passes and helper overlay drawn through an engine whose
// back end records what reaches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/trace.h"
#include "rt/engine/ozm_engine.h"
#include "rt/world/entity_light.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "testing/hal_recording.h"

namespace {

// Wires an engine to a back end that records each call it receives as a text line, so the tests
// can count what a pass sent.
class SceneDraw : public ::testing::Test {
protected:
    void SetUp() override {
        hal.create_default_states();
        hal.viewport_width = 640;
        hal.viewport_height = 480;
        engine.hal = &hal;
        // The engine needs a colour shader before it can draw the grid and helpers; the recording
        // back end only stores the names.
        engine.res.shd_color = hal.add_shader("ozm_color", "v", nullptr, "f", nullptr);
        // Icon texture id 3; the helper-pass test looks for "texture 3 " in every textured draw.
        engine.res.tex_entities = 3;
        engine.helper = new ozm_engine_helper_c(&hal, engine.mvp, &engine.res);
        // Forgets the calls made during setup, so each test counts only what its own renders send.
        hal.calls.clear();
    }
    // Calls that begin with the text, counted and forgotten.
    int count(const std::string& prefix) {
        int n = 0;
        // rfind at position 0 is a starts-with test; the bool adds 0 or 1.
        for (const std::string& call : hal.calls) n += call.rfind(prefix, 0) == 0;
        return n;
    }
    // Counts the calls that match, then clears every call, matching or not, so the next count
    // starts empty.
    int take(const std::string& prefix) {
        const int n = count(prefix);
        hal.calls.clear();
        return n;
    }

    hal_recording_c hal;
    ozm_engine_c engine;
    ozm_scene_c scene;
};

TEST_F(SceneDraw, PassesClearDrawTheGridAndTheVisibleEntities) {
    scene.add_entity(OZMSDK_ENTITY_TAG, "shown", {10, 0, 0});
    scene.add_entity(OZMSDK_ENTITY_TAG, "hidden", {10, 1, 0});
    scene.entity(OZMSDK_ENTITY_TAG, 1)->blocks[0].set_int(ENTITY_VISIBLE, 0);
    // Pass 1 is the depth pre-pass. Its clear differs from the colour pass's only in the second
    // field, which the colour pass leaves at 0 to keep the depth.
    scene.render(&engine, 1);
    ASSERT_FALSE(hal.calls.empty());
    EXPECT_EQ(hal.calls[0], "clear 1 1 0 0 0 0 1");
    EXPECT_EQ(take("draw_from_memory"), 0) << "no grid in the depth pre-pass";
    scene.render(&engine, 0);
    EXPECT_EQ(hal.calls[0], "clear 1 0 0 0 0 0 1") << "the colour pass keeps the depth";
    // Drawn only in pass 0, as two batches, and gone once helpers are switched off below.
    EXPECT_EQ(take("draw_from_memory"), 2) << "the grid's two batches";
    // The shown tag was drawn (so built), the hidden one never.
    EXPECT_TRUE(scene.entity(OZMSDK_ENTITY_TAG, 0)->built);
    EXPECT_FALSE(scene.entity(OZMSDK_ENTITY_TAG, 1)->built);

    scene.vis_f.set_int(SCENE_SHOW_HELPERS, 0);
    scene.render(&engine, 0);
    EXPECT_EQ(take("draw_from_memory"), 0);
    // A separate scene with entities switched off as a whole: even a visible tag is never built.
    ozm_scene_c other;
    other.vis_f.set_int(SCENE_SHOW_ENTITIES, 0);
    other.add_entity(OZMSDK_ENTITY_TAG, "off", {10, 0, 0});
    other.render(&engine, 0);
    EXPECT_FALSE(other.entity(OZMSDK_ENTITY_TAG, 0)->built);
}

TEST_F(SceneDraw, IconsOfTheHelperPass) {
    scene.add_entity(OZMSDK_ENTITY_TAG, "shown", {10, 0, 0});
    scene.add_entity(OZMSDK_ENTITY_TAG, "hidden", {10, 1, 0});
    scene.add_entity(OZMSDK_ENTITY_LIGHT, "lamp", {10, 0, 1});
    scene.add_entity(OZMSDK_ENTITY_LIGHT, "selected", {10, 0, -1});
    scene.add_entity(OZMSDK_ENTITY_MODEL, "model", {10, 0, 0});
    scene.entity(OZMSDK_ENTITY_TAG, 1)->blocks[0].set_int(ENTITY_VISIBLE, 0);
    for (int i = 0; i < 2; ++i)
        scene.entity(OZMSDK_ENTITY_LIGHT, i)->blocks[LIGHT_BLOCK_DEBUG].set_int(LIGHT_WIREFRAME, 0);
    scene.sel_set(OZMSDK_ENTITY_LIGHT, 1, 5000);
    scene.render_helper(&engine, 5000);
    // The two tags (hidden included) and the two lights give four icons; the model adds none.
    EXPECT_EQ(count("draw_textured"), 4) << "hidden entities keep their icons; models have none";
    // The selected light starts its pulse bright at its selection's clock.
    int yellow = 0;
    for (const std::string& call : hal.calls) {
        if (call.rfind("draw_textured", 0) != 0) continue;
        // Exactly one call, the selected light's, carries the bright yellow colour.
        yellow += call.find("color 1 1 0 1") != std::string::npos;
        EXPECT_NE(call.find("texture 3 "), std::string::npos) << "the engine's icon texture";
    }
    EXPECT_EQ(yellow, 1);
    hal.calls.clear();
    // Switching off the light type leaves only the two tag icons.
    scene.vis_e.set_int(OZMSDK_ENTITY_LIGHT, 0);
    scene.render_helper(&engine, 5000);
    EXPECT_EQ(take("draw_textured"), 2);
    scene.vis_f.set_int(SCENE_SHOW_HELPERS, 0);
    scene.render_helper(&engine, 5000);
    EXPECT_EQ(count("draw_textured"), 0);
    EXPECT_EQ(take("draw_from_memory"), 2) << "the selection's pivot tracker stays";
}

TEST_F(SceneDraw, EntityHelpersAndTrackers) {
    scene.add_entity(OZMSDK_ENTITY_LIGHT, "omni", {10, 0, 0});
    ozm_entity_c* light = scene.entity(OZMSDK_ENTITY_LIGHT, 0);
    light->blocks[LIGHT_BLOCK_MAIN].set_int(LIGHT_TYPE, LIGHT_OMNI);
    scene.render_helper(&engine, 0);
    // Three circles of 32 segments in one yellow batch; no selection, no tracker.
    EXPECT_EQ(hal.calls.size() > 0, true);
    // 192 vertices is 3 circles x 32 segments x 2 ends per line segment. In the same way, 16
    // further down is 8 lines and 24 is 12 lines.
    EXPECT_EQ(count("draw_from_memory 4 count 192"), 1);
    EXPECT_EQ(take("draw_from_memory"), 1);

    scene.add_entity(OZMSDK_ENTITY_CAMERA, "cam", {0, 0, 0});
    scene.add_entity(OZMSDK_ENTITY_MODEL, "model", {0, 0, 0});
    trace_null_c log;
    scene.compile(&log);
    scene.render_helper(&engine, 0);
    // The one remaining draw is the light's circles.
    EXPECT_EQ(take("draw_from_memory"), 1) << "an unselected camera and model draw nothing";
    scene.sel_set(OZMSDK_ENTITY_CAMERA, 0, 0);
    scene.sel_add(OZMSDK_ENTITY_MODEL, 0);
    scene.sel.tracker_set_mode(OZMSDK_TRACKER_MOVE);
    scene.render_helper(&engine, 0);
    // The light, the camera's frustum (8 lines), the model's box (12), then
    // a move tracker of 12 draws for each of the two items.
    EXPECT_EQ(count("draw_from_memory 4 count 16"), 1);
    EXPECT_EQ(count("draw_from_memory 4 count 24"), 1);
    // Three batches (light, frustum, box), plus 12 tracker draws for each of the two selected
    // items, makes 27.
    EXPECT_EQ(take("draw_from_memory"), 3 + 2 * 12);
    scene.sel.tracker_set_mode(OZMSDK_TRACKER_ROTATE);
    scene.render_helper(&engine, 0);
    // The rotate tracker takes 9 draws per item: 3 + 18 = 21.
    EXPECT_EQ(take("draw_from_memory"), 3 + 2 * 9);
}

}  // namespace
