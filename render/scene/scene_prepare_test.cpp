/*
 * Runs lvx_scene_c::prepare_render on small hand-built scenes and checks two things: the log lines
 * it prints and the data it leaves behind. That data is the light-layer and channel enables, the
 * emitter meshes, the counts, the scene box, the tree's primitive count, the tone ISO and the
 * camera focus. The fixture builds one frame with a camera and two materials, puts the sun on
 * layer 8, and adds helpers for objects and stacks of identical triangles. prepare() clears the
 * captured lines before each run, so indexes and line() see only the latest preparation. Tests
 * that need another sun layer, or no frame at all, build their own scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/engine/kdtree.h"
#include "render/frame/frame_format.h"
#include "render/material/material.h"
#include "render/material/scene_units.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "testing/trace_lines.h"

namespace {

class scene_prepare_test : public ::testing::Test {
protected:
    scene_prepare_test() {
        // Lamp gets an emitter layer and Grey a basic one; the tests on gathered emitter meshes
        // rest on this difference.
        grey->add_layer_by_name("basic");
        lamp->add_layer_by_name("emitter");
        // Camera 0 of the frame; the tone test adds a second one.
        frame->add_camera("photographic");
        // Away from layer 0, so the lines show the sun's layer on its own.
        scene.atmosphere.blocks[SKY_BLOCK_SUN].set_int(SKY_BLENDING, 8);
    }

    // An object on a light layer with the given exclusion, no meshes yet.
    lvx_object_c* add_object(int32_t blending = 0, int32_t exclude = EXCLUDE_NONE) {
        auto* object = new lvx_object_c;
        object->blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_BLENDING, blending);
        object->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_EXCLUDE, exclude);
        frame->add_object(object);
        return object;
    }

    // `faces` copies of one upright triangle 1 m wide across x, at depth y
    // (metres) in front of the default camera.
    static lvx_mesh_c* add_faces(lvx_object_c* object, material_c* material, int32_t faces, double y = 2) {
        lvx_mesh_c* mesh = object->add_mesh(material);
        // Three vertices shared by every face, so each face is the same triangle and each adds one
        // primitive to the tree: four faces give prim_count 4.
        mesh->allocate(3, faces);
        const double corners[3][3] = {{-0.5, y, -0.5}, {0.5, y, -0.5}, {0, y, 0.5}};
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 3; ++i) mesh->vertices[c].position[i] = corners[c][i] * units_per_metre;
        for (int32_t f = 0; f < faces; ++f)
            for (int c = 0; c < 3; ++c) mesh->faces[f].vertex_index[c] = c;
        return mesh;
    }

    void prepare() {
        trace.lines.clear();
        // No host is passed, so the current camera's ISO goes straight into the scene's own tone
        // sets. Only the lines are cleared; the error and warning counts keep adding up across
        // calls.
        scene.prepare_render(&trace, &enables);
    }

    // The first line starting with prefix; empty when none does.
    std::string line(const std::string& prefix) const {
        // rfind from position 0 can only match at the start, so this is a prefix test.
        for (const std::string& l : trace.lines)
            if (l.rfind(prefix, 0) == 0) return l;
        return {};
    }

    std::vector<int32_t> enabled() const {
        std::vector<int32_t> out;
        for (int32_t c = 0; c < FRAME_CHANNEL_COUNT; ++c)
            if (enables.channel[c]) out.push_back(c);
        return out;
    }

    void set_channel_rows(int32_t on) {
        for (int32_t row : {RENDER_COLOR, RENDER_ALPHA, RENDER_NORMALS, RENDER_OBJECT_ID, RENDER_MATERIAL_ID,
                            RENDER_MATTE, RENDER_DEPTH, RENDER_MASK, RENDER_VELOCITY, RENDER_AO})
            scene.render_block.set_int(row, on);
    }

    lvx_scene_c scene;
    // Members start in declaration order, so scene exists before add_frame and get_material use
    // it; declaring scene below these would break them.
    lvx_frame_c* frame = scene.add_frame();
    material_c* grey = scene.get_material("Grey");
    material_c* lamp = scene.get_material("Lamp");
    trace_lines_c trace;
    channel_enables_t enables{};
};

TEST_F(scene_prepare_test, prints_its_steps_in_order) {
    add_faces(add_object(), grey, 4);
    prepare();
    const std::vector<std::string>& l = trace.lines;
    ASSERT_GE(l.size(), 20u) << trace.text();
    EXPECT_EQ(l[0], "Loading scene...");
    EXPECT_EQ(l[1], " ");
    EXPECT_EQ(l[2], "Validating materials...");
    EXPECT_EQ(l[3].rfind("Validation time: ", 0), 0u) << l[3];
    EXPECT_EQ(l[3].back(), 's');
    EXPECT_EQ(l[4], " ");
    EXPECT_EQ(l[5], "[B]- Min: <-0.5m,+2.0m,-0.5m>");
    EXPECT_EQ(l[6], "[B]- Max: <+0.5m,+2.0m,+0.5m>");
    EXPECT_EQ(l[7], "[B]- Mid: <+0.0m,+2.0m,+0.0m>");
    EXPECT_EQ(l[8], "[B]- Dim: <+1.0m,+0.0m,+1.0m>");
    EXPECT_EQ(l[9], " ");
    EXPECT_EQ(l[10], "Processing scene...");
    EXPECT_EQ(l[11].rfind("Process time: ", 0), 0u) << l[11];
    EXPECT_EQ(l[12], " ");
    // Grey and Lamp from the fixture; no default material is made, because every mesh already has
    // one.
    EXPECT_EQ(l[13], "[B]- Materials: 2");
    // The first figure is every object in the frame, the one after the slash the emitter meshes
    // gathered.
    EXPECT_EQ(l[14], "[B]- Objects  : 1 / 0");
    EXPECT_EQ(l[15], "[B]- Triangles: 4 / 0");
    EXPECT_EQ(l[16], "[B]- Blending : xoooooooxo");  // the sun's layer 8
    EXPECT_EQ(l[17], "[B]- Channels : C");
    EXPECT_EQ(l[18], " ");
    EXPECT_EQ(l.back(), " ");
    EXPECT_EQ(trace.error_count + trace.warning_count, 0) << trace.text();
    ASSERT_NE(scene.kdtree, nullptr);
    EXPECT_EQ(scene.kdtree->prim_count, 4);
}

TEST_F(scene_prepare_test, objects_excluded_completely_take_part_in_nothing) {
    add_faces(add_object(3, EXCLUDE_ALL), lamp, 2);
    add_faces(add_object(5, EXCLUDE_ALL), grey, 7);
    prepare();
    // Excluded objects add no points, so the box stays empty and prints as zeros.
    EXPECT_TRUE(scene.bbox.empty);
    EXPECT_EQ(line("[B]- Min"), "[B]- Min: <+0.0m,+0.0m,+0.0m>");
    EXPECT_EQ(line("[B]- Dim"), "[B]- Dim: <+0.0m,+0.0m,+0.0m>");
    // Excluded objects still count here, since this is the frame's object total. Their triangles,
    // their lamp mesh and their layers 3 and 5 count nowhere.
    EXPECT_EQ(line("[B]- Objects"), "[B]- Objects  : 2 / 0");
    EXPECT_EQ(line("[B]- Triangles"), "[B]- Triangles: 0 / 0");
    EXPECT_EQ(line("[B]- Blending"), "[B]- Blending : xoooooooxo");
    EXPECT_EQ(scene.object_count, 2);
    EXPECT_EQ(scene.triangle_count, 0);
    EXPECT_EQ(scene.emitter_triangle_count, 0);
    EXPECT_EQ(scene.emitter_meshes.cnt(), 0);
    ASSERT_NE(scene.kdtree, nullptr);
    // The tree is still built, just with no primitives.
    EXPECT_EQ(scene.kdtree->prim_count, 0);
    EXPECT_EQ(trace.error_count, 0) << trace.text();
}

TEST_F(scene_prepare_test, light_layers_come_from_objects_and_the_sun_within_0_to_9) {
    struct case_t {
        std::vector<int32_t> objects;
        int32_t sun;
        const char* line;
    };
    // Values outside 0..9, from objects or from the sun, enable nothing, while layer 0 is on in
    // every case.
    const case_t cases[] = {
        {{0, 3}, 5, "[B]- Blending : xooxoxoooo"},
        {{9, 9}, 0, "[B]- Blending : xoooooooox"},
        {{10, -1}, 12, "[B]- Blending : xooooooooo"},
        {{}, -3, "[B]- Blending : xooooooooo"},
    };
    for (const case_t& c : cases) {
        // A fresh scene per case rather than the fixture's, whose sun sits on layer 8.
        lvx_scene_c scene;
        lvx_frame_c* frame = scene.add_frame();
        for (int32_t blending : c.objects) {
            auto* object = new lvx_object_c;
            object->blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_BLENDING, blending);
            frame->add_object(object);
            add_faces(object, grey, 1);
        }
        scene.atmosphere.blocks[SKY_BLOCK_SUN].set_int(SKY_BLENDING, c.sun);
        trace_lines_c lines;
        channel_enables_t out{};
        scene.prepare_render(&lines, &out);
        std::string expected;
        // Channels 0 to 9 are the light layers, so the line can be rebuilt from the enables and
        // checked against both the expectation and the log.
        for (int32_t i = 0; i < frame_light_layers; ++i) expected += out.channel[i] ? 'x' : 'o';
        EXPECT_EQ("[B]- Blending : " + expected, c.line);
        EXPECT_NE(std::find(lines.lines.begin(), lines.lines.end(), c.line), lines.lines.end()) << lines.text();
    }
}

TEST_F(scene_prepare_test, channel_rows_ask_for_their_frame_channels) {
    add_faces(add_object(), grey, 1);
    set_channel_rows(0);
    prepare();
    EXPECT_EQ(line("[B]- Channels"), "");
    // With every row off no Channels line is printed, yet layer 0 stays on and the sun's layer 8
    // is added.
    EXPECT_EQ(enabled(), (std::vector<int32_t>{FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER8}));

    scene.render_block.set_int(RENDER_COLOR, 1);
    prepare();
    EXPECT_EQ(line("[B]- Channels"), "[B]- Channels : C");
    // Color's channel is layer 0, which is already on, so switching it changes the log but not the
    // enables.
    EXPECT_EQ(enabled(), (std::vector<int32_t>{FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER8}));

    set_channel_rows(1);
    prepare();
    // The codes follow the switch table's order, not the order in which the rows were set.
    EXPECT_EQ(line("[B]- Channels"), "[B]- Channels : C A D N O M V MK AO MS");
    std::vector<int32_t> all = {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER8};
    // Every channel from Alpha to the end belongs to one switch, so turning all rows on enables
    // the whole tail.
    for (int32_t c = FRAME_CHANNEL_ALPHA; c < FRAME_CHANNEL_COUNT; ++c) all.push_back(c);
    EXPECT_EQ(enabled(), all);

    // Every entry is written, so a stale list says nothing afterwards.
    set_channel_rows(0);
    scene.render_block.set_int(RENDER_MATTE, 1);
    prepare();
    EXPECT_EQ(line("[B]- Channels"), "[B]- Channels : MS");
    EXPECT_EQ(enabled(), (std::vector<int32_t>{FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER8, FRAME_CHANNEL_MATTE}));
}

TEST_F(scene_prepare_test, emitting_meshes_of_included_objects_are_gathered_and_counted) {
    lvx_object_c* room = add_object(1);
    add_faces(room, grey, 4);
    lvx_mesh_c* light = add_faces(room, lamp, 2);
    add_faces(add_object(2, EXCLUDE_ALL), lamp, 3);
    lvx_object_c* hidden = add_object(0, EXCLUDE_CAMERA);  // still lit and counted
    lvx_mesh_c* glow = add_faces(hidden, lamp, 5, 4);
    add_object(4);  // no meshes: neither counted nor boxed
    prepare();
    // Four objects, the excluded and the empty one included. Two emitter meshes, light and glow,
    // because the excluded object's lamp mesh is skipped.
    EXPECT_EQ(line("[B]- Objects"), "[B]- Objects  : 4 / 2");
    // 4 + 2 + 5 = 11 triangles, of which 2 + 5 = 7 emit; the excluded object's 3 appear in neither
    // figure.
    EXPECT_EQ(line("[B]- Triangles"), "[B]- Triangles: 11 / 7");
    // Layers 0, 1, 4 and 8. The empty object is included, so its layer 4 is enabled, while the
    // excluded object's layer 2 is not.
    EXPECT_EQ(line("[B]- Blending"), "[B]- Blending : xxooxoooxo");
    ASSERT_EQ(scene.emitter_meshes.cnt(), 2);
    // Gathered in frame order, object by object, then mesh by mesh.
    EXPECT_EQ(scene.emitter_meshes[0], light);
    EXPECT_EQ(scene.emitter_meshes[1], glow);
    EXPECT_EQ(scene.triangle_count, 11);
    EXPECT_EQ(scene.emitter_triangle_count, 7);
    EXPECT_EQ(scene.kdtree->prim_count, 11);
    EXPECT_FALSE(scene.bbox.empty);
    // The box reaches from the room's triangles at 2 m to glow's at 4 m.
    EXPECT_DOUBLE_EQ(scene.bbox.min[1], 2 * units_per_metre);
    EXPECT_DOUBLE_EQ(scene.bbox.max[1], 4 * units_per_metre);
    EXPECT_DOUBLE_EQ(scene.bbox.min[0], -0.5 * units_per_metre);
}

TEST_F(scene_prepare_test, tone_sets_take_the_current_cameras_iso_and_focus_is_found_on_the_tree) {
    add_faces(add_object(), grey, 1, 3);
    frame->add_camera("photographic");
    // The second camera is made current and is the only one given ISO 400 and auto focus, so the
    // results can come only from it.
    scene.current_camera = 1;
    auto* camera = static_cast<lvx_camera_photographic_c*>(frame->cameras[1]);
    camera->blocks[CAMERA_BLOCK_EXPOSURE].set_int(CAMERA_ISO_FILM, 400);
    camera->blocks[CAMERA_BLOCK_OPTICS].set_int(CAMERA_AUTO_FOCUS, 1);
    prepare();
    // Both tone sets take the camera's ISO.
    EXPECT_EQ(scene.tonemap.tone[0].get_int(TONE_ISO_FILM), 400);
    EXPECT_EQ(scene.tonemap.tone[1].get_int(TONE_ISO_FILM), 400);
    EXPECT_TRUE(camera->focus_known);
    // Focus is found on the built tree: the single triangle 3 m straight ahead.
    EXPECT_NEAR(camera->focus_distance, 3 * units_per_metre, 1e-6);
}

TEST_F(scene_prepare_test, preparing_again_gives_the_same_data) {
    lvx_object_c* object = add_object();
    add_faces(object, grey, 4);
    add_faces(object, lamp, 2);
    add_faces(add_object(), lamp, 1, 3);
    prepare();
    const std::vector<std::string> first(trace.lines.begin() + 13, trace.lines.begin() + 17);
    scene.release_render_data();
    EXPECT_EQ(scene.kdtree, nullptr);
    EXPECT_EQ(scene.emitter_meshes.cnt(), 0);
    prepare();
    EXPECT_EQ(std::vector<std::string>(trace.lines.begin() + 13, trace.lines.begin() + 17), first);
    EXPECT_EQ(scene.emitter_meshes.cnt(), 2);
    // 4 + 2 + 1 triangles, of which the two lamp meshes give 2 + 1.
    EXPECT_EQ(scene.triangle_count, 7);
    EXPECT_EQ(scene.emitter_triangle_count, 3);
    // Without a release between, nothing is listed twice or left behind.
    prepare();
    // prepare_render releases first, so the gathered meshes are not doubled.
    EXPECT_EQ(scene.emitter_meshes.cnt(), 2);
    EXPECT_EQ(line("[B]- Objects"), "[B]- Objects  : 2 / 2");
    EXPECT_NE(scene.emitter_meshes[0], scene.emitter_meshes[1]);
}

TEST_F(scene_prepare_test, a_mesh_without_material_renders_with_the_default_one) {
    lvx_mesh_c* bare = add_faces(add_object(), nullptr, 2);
    prepare();
    ASSERT_NE(bare->material, nullptr);
    // The default is the material found under the empty name.
    EXPECT_EQ(bare->material, scene.find_material(""));
    EXPECT_EQ(trace.warning_count, 1) << trace.text();
    // Grey, Lamp and the default one.
    EXPECT_EQ(line("[B]- Materials"), "[B]- Materials: 3");
    prepare();
    // The counts carry over from the first run. Still 1 means the second run, finding the mesh
    // already has a material, added no warning and no material.
    EXPECT_EQ(trace.warning_count, 1);
    EXPECT_EQ(scene.materials.cnt(), 3);
}

TEST(scene_prepare, without_frames_it_validates_materials_and_stops) {
    lvx_scene_c scene;
    scene.get_material("Lamp")->add_layer_by_name("emitter");
    trace_lines_c trace;
    channel_enables_t enables;
    // Filled with 7, so the checks below show that every entry is overwritten, not only the ones
    // that get set.
    std::fill(std::begin(enables.channel), std::end(enables.channel), 7);
    scene.prepare_render(&trace, &enables);
    // Five lines: the loading and validation steps with their blank lines. The function returns
    // before the box and processing output.
    ASSERT_EQ(trace.lines.size(), 5u) << trace.text();
    EXPECT_EQ(trace.lines[2], "Validating materials...");
    EXPECT_EQ(trace.lines[4], " ");
    // Materials are prepared even without a frame, and the Lamp shows the emitter flag afterwards.
    EXPECT_EQ(scene.materials[0]->flags & MATERIAL_EMITTER, MATERIAL_EMITTER);
    EXPECT_EQ(enables.channel[FRAME_CHANNEL_LAYER0], 1u);
    for (int32_t c = 1; c < FRAME_CHANNEL_COUNT; ++c) EXPECT_EQ(enables.channel[c], 0u) << c;
    EXPECT_EQ(scene.kdtree, nullptr);
    // Releasing with no current frame must still work; it simply has no objects to release.
    scene.release_render_data();
}

}  // namespace
