/*
 * Tests lvx_scene_c as a whole. It covers the parameter blocks the scene defines, with their
 * defaults and listeners, and the forwarding of kernel changes. It covers the atmosphere editor
 * called through an installed scene_ui_c and material lookup by name, with a bound on the
 * materials made for unknown names. It covers frame ownership and selection, and the animation
 * walk built from the output block's mode and sequence text. Helpers build scenes of n empty
 * frames and collect the 1-based frames a walk visits. A temporary-folder fixture writes per-frame
 * mesh files to show that selecting a frame loads its geometry.
 */
#include "render/scene/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/engine/kdtree.h"
#include "render/material/material.h"
#include "render/scene/custom_sky.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_testing.h"
#include "render/scene/object.h"
#include "render/scene/scene_ui.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"
#include "ui/pblock/pblock_testing.h"

namespace {

// One expected row for a block: its name, its description and how many values it holds.
struct block_shape_t {
    const pblock_c* block;
    const char* name;
    const char* description;
    int32_t values;
};

TEST(scene, defines_its_blocks) {
    lvx_scene_c scene;
    const block_shape_t shapes[] = {
        {&scene.export_block, "export", "Export configuration", 4},
        {&scene.output_block, "output", "Output configuration", 8},
        {&scene.render_block, "render", "Render configuration", 20},
        {&scene.sky_block, "sky", "Physical sky", 2},
        {&scene.environment_block, "environment", "Environment mapping", 6},
        {&scene.background_block, "background", "Background mapping", 6},
        {&scene.reflection_block, "reflection", "Reflection mapping", 5},
        {&scene.ozm_block, "ozm", "OZM configuration", 2},
    };
    for (const block_shape_t& s : shapes) {
        EXPECT_STREQ(s.block->name, s.name);
        EXPECT_STREQ(s.block->description, s.description);
        EXPECT_EQ(s.block->value_count(), s.values) << s.name;
    }

    // Defaults are read straight after construction, before anything has changed them.
    EXPECT_EQ(scene.render_block.get_int(RENDER_CPU_THREADS), 2);
    // The thread count carries a maximum value of its own, read through max.
    EXPECT_EQ(scene.render_block.value(RENDER_CPU_THREADS)->max->get_int(), 64);
    EXPECT_EQ(scene.render_block.get_int(RENDER_COLOR), 1);
    EXPECT_EQ(scene.render_block.get_int(RENDER_SEED), 12345);
    EXPECT_FLOAT_EQ(scene.render_block.get_float(RENDER_D_FAR), 500.0f);
    EXPECT_STREQ(scene.output_block.text(OUTPUT_SEQUENCE), "1,3,5-12");
    // link holds the id of the toggle that goes with each output: OUTPUT_USE_DSI for OUTPUT_DSI,
    // OUTPUT_USE_RGB for OUTPUT_RGB.
    EXPECT_EQ(scene.output_block.value(OUTPUT_DSI)->link, OUTPUT_USE_DSI);
    EXPECT_EQ(scene.output_block.value(OUTPUT_RGB)->link, OUTPUT_USE_RGB);
    EXPECT_STREQ(scene.export_block.text(EXPORT_PATH), "c:\\quorvane\\lumivexon\\output\\scene.lvx");
    EXPECT_EQ(scene.export_block.get_int(EXPORT_MODE), 2);
    EXPECT_EQ(scene.sky_block.get_int(SCENE_SKY_USE), 1);
    // The dome's custom data points back at the scene that built it.
    EXPECT_EQ(static_cast<sky_value_t*>(scene.sky_block.custom_data(SCENE_SKY_DOME))->scene, &scene);
    EXPECT_STREQ(scene.environment_block.value(MAPPING_IBL)->name, "IBL");
    EXPECT_EQ(scene.environment_block.get_int(MAPPING_IBL), 1);
    EXPECT_STREQ(scene.background_block.value(MAPPING_MAPPING)->name, "Mapping");
    EXPECT_STREQ(scene.background_block.value(MAPPING_POWER)->description, "Background power");
    EXPECT_FLOAT_EQ(scene.reflection_block.get_float(MAPPING_POWER), 100.0f);
    EXPECT_EQ(scene.ozm_block.get_int(SCENE_OZM_REFERENCE_SIZE), 1);

    // Rows that tell the scene of their changes.
    pnotifier_c* self = &scene;
    // Only rows whose changes the scene acts on get it as listener. The thread count has none, so
    // changing it notifies nobody.
    EXPECT_EQ(scene.render_block.value(RENDER_KERNEL)->listener, self);
    EXPECT_EQ(scene.export_block.value(EXPORT_FLAG)->listener, self);
    EXPECT_EQ(scene.environment_block.value(MAPPING_IBL)->listener, self);
    EXPECT_EQ(scene.background_block.value(MAPPING_MAPPING)->listener, self);
    EXPECT_EQ(scene.render_block.value(RENDER_CPU_THREADS)->listener, nullptr);
}

TEST(scene, defines_the_kernel_blocks) {
    pblock_c unbiased, toon;
    // The kernel blocks are filled by free functions into blocks the caller owns. The listener
    // argument is null here, and only names, counts and defaults are checked.
    define_unbiased_block(unbiased, nullptr);
    define_toon_block(toon, nullptr);
    EXPECT_STREQ(unbiased.name, "unbiased");
    EXPECT_EQ(unbiased.value_count(), 7);
    EXPECT_EQ(unbiased.get_int(UNBIASED_MINUTES), 30);
    EXPECT_EQ(unbiased.get_int(UNBIASED_MAX_PASSES), 5);
    EXPECT_STREQ(toon.name, "toon");
    EXPECT_EQ(toon.value_count(), 11);
    EXPECT_EQ(toon.get_int(TOON_KERNEL_MAX_PASSES), 20);
    EXPECT_EQ(toon.get_int(TOON_KERNEL_LEVELS), 255);
    EXPECT_STREQ(toon.value(TOON_KERNEL_N)->units, "\xBA");
}

TEST(scene, passes_only_kernel_changes_to_the_kernel_listener) {
    lvx_scene_c scene;
    test_listener_c listener;
    scene.kernel_listener = &listener;
    // Changes on rows without a listener, or on rows the scene handles itself such as EXPORT_FLAG,
    // do not reach kernel_listener.
    scene.render_block.value(RENDER_CPU_THREADS)->notify_changed(&scene.render_block);
    scene.export_block.value(EXPORT_FLAG)->notify_changed(&scene.export_block);
    EXPECT_EQ(listener.calls, 0);
    // A RENDER_KERNEL change is passed on with its block and value id.
    scene.render_block.value(RENDER_KERNEL)->notify_changed(&scene.render_block);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last_block, &scene.render_block);
    EXPECT_EQ(listener.last_id, RENDER_KERNEL);
}

// Records what edit_atmosphere receives and returns 1, so the test can check the arguments the
// scene chooses.
class recording_scene_ui_c : public scene_ui_c {
public:
    int32_t edit_atmosphere(lvx_sky_c& edited, void*, pwindow_t, const char* shown, int32_t w, int32_t h,
                            int32_t s) override {
        sky = &edited;
        title = shown;
        width = w;
        height = h;
        style = s;
        return 1;
    }
    lvx_sky_c* sky = nullptr;
    std::string title;
    int32_t width = 0, height = 0, style = 0;
};

TEST(scene, edits_the_atmosphere_through_the_installed_editors) {
    lvx_scene_c scene;
    EXPECT_EQ(scene.edit_atmosphere(nullptr, nullptr), 0);  // nothing installed
    recording_scene_ui_c ui;
    // Installing takes no scene, so it is not tied to this one. It is undone before the checks.
    scene_ui_install(&ui);
    EXPECT_EQ(scene.edit_atmosphere(nullptr, nullptr), 1);
    scene_ui_install(nullptr);
    // The scene hands the editor its own atmosphere object.
    EXPECT_EQ(ui.sky, &scene.atmosphere);
    EXPECT_EQ(ui.title, "LUMIVEXON Physical Atmosphere Editor");
    EXPECT_EQ(ui.width, 370);
    EXPECT_EQ(ui.height, 370);
    EXPECT_EQ(ui.style, 2);
}

// A material's name is the PARAMS_NAME text of its params block.
const char* name_of(const material_c* material) {
    return material->blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME);
}

TEST(scene, materials_are_found_by_name_and_made_when_missing) {
    lvx_scene_c scene;
    EXPECT_EQ(scene.find_material("a_b"), nullptr);
    // A double quote in a name is stored as an underscore, and lookups ignore letter case. So
    // "a\"b", "A_B" and "A_b" all reach the one material.
    material_c* made = scene.get_material("a\"b");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(name_of(made), "a_b");
    EXPECT_EQ(scene.get_material("A_B"), made);
    EXPECT_EQ(scene.get_material("a\"b"), made);
    EXPECT_EQ(scene.find_material("A_b"), made);
    material_c* other = scene.get_material("Floor");
    EXPECT_NE(other, made);
    // One material for the three spellings, plus Floor.
    EXPECT_EQ(scene.materials.cnt(), 2);
}

TEST(scene, a_missing_material_gets_a_default_one_and_a_warning) {
    lvx_scene_c scene;
    material_c* floor = scene.get_material("Floor");
    trace_lines_c trace;
    // A match that differs only in case returns the existing material and warns nothing.
    EXPECT_EQ(scene.resolve_material("floor", &trace), floor);
    EXPECT_EQ(trace.warning_count, 0);

    // An unknown name makes a new material under that name and writes one warning line that quotes
    // it.
    material_c* stand_in = scene.resolve_material("Flor", &trace);
    ASSERT_NE(stand_in, nullptr);
    EXPECT_STREQ(name_of(stand_in), "Flor");
    EXPECT_EQ(trace.warning_count, 1);
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_NE(trace.lines[0].find("\"Flor\""), std::string::npos) << trace.lines[0];
    // Resolving the same name again finds the material made before, with no warning. A null trace
    // is accepted.
    EXPECT_EQ(scene.resolve_material("Flor", nullptr), stand_in);
}

TEST(scene, unknown_material_names_make_a_bounded_number_of_materials) {
    lvx_scene_c scene;
    material_c* floor = scene.get_material("Floor");
    trace_lines_c trace;
    const int32_t limit = lvx_scene_c::max_unknown_materials;
    std::vector<material_c*> resolved;
    for (int32_t i = 0; i < limit + 100; ++i)
        resolved.push_back(scene.resolve_material(("m" + std::to_string(i)).c_str(), &trace));
    // The first names get materials of their own; the others share the
    // default one of the empty name.
    EXPECT_EQ(scene.materials.cnt(), 1 + limit + 1);
    for (int32_t i = 0; i < limit; ++i) EXPECT_EQ(name_of(resolved[size_t(i)]), "m" + std::to_string(i));
    material_c* shared = scene.find_material("");
    ASSERT_NE(shared, nullptr);
    for (size_t i = size_t(limit); i < resolved.size(); ++i) EXPECT_EQ(resolved[i], shared) << i;
    // One warning per material made, plus a single line once the limit is passed. Names after that
    // are not warned about one by one.
    EXPECT_EQ(trace.warning_count, limit + 1);
    EXPECT_EQ(trace.lines.back(),
              "warning: More than 256 materials not found: the others render with the default material");
    // Known names and names already made are still found, without a word.
    EXPECT_EQ(scene.resolve_material("FLOOR", &trace), floor);
    // Names made before are matched without case too, so "M7" finds the material made for "m7".
    EXPECT_EQ(scene.resolve_material("M7", &trace), resolved[7]);
    EXPECT_EQ(trace.warning_count, limit + 1);
}

TEST(scene, material_lookups_follow_additions_and_renames) {
    lvx_scene_c scene;
    material_c* alpha = scene.get_material("Alpha");
    auto* beta = new material_c;
    beta->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Beta");
    // A material added straight to the list, without add_material, is still found by name.
    scene.materials.add(beta);
    EXPECT_EQ(scene.find_material("BETA"), beta);
    auto* second_alpha = new material_c;
    second_alpha->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "alpha");
    scene.add_material(second_alpha);
    EXPECT_EQ(scene.find_material("ALPHA"), alpha);  // the first of a name
    // Renaming through the block shows at once. The old name now finds the second material, and
    // the new name finds the first.
    alpha->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Gamma");
    EXPECT_EQ(scene.find_material("alpha"), second_alpha);
    EXPECT_EQ(scene.find_material("gamma"), alpha);
}

// A scene of n frames built in memory.
std::unique_ptr<lvx_scene_c> scene_of(int32_t n) {
    auto scene = std::make_unique<lvx_scene_c>();
    // Each added frame points back at this scene, as the selection test checks.
    for (int32_t i = 0; i < n; ++i) scene->add_frame();
    return scene;
}

TEST(scene, new_scene_holds_the_sequence_1) {
    lvx_scene_c scene;
    // A new scene already holds the sequence 1 but no frames. So current() is null while
    // current_frame is 0.
    ASSERT_EQ(scene.sequence.numbers.cnt(), 1);
    EXPECT_EQ(scene.sequence.numbers[0], 1);
    EXPECT_EQ(scene.sequence.cursor, 0);
    EXPECT_EQ(scene.current_frame, 0);
    EXPECT_EQ(scene.current(), nullptr);
}

TEST(scene, owns_its_frames_materials_and_tree) {
    // The sanitizer's leak check fails the run when one is left behind.
    auto scene = scene_of(2);
    // An object given to a frame, a material made by name and a tree set on the scene must all be
    // freed when the unique_ptr destroys the scene.
    scene->frames[0]->add_object(new lvx_object_c);
    scene->get_material("Floor");
    scene->kdtree = new lvx_kdtree_c;
}

TEST(scene, frame_selection_is_clamped_into_the_list) {
    auto scene = scene_of(3);
    EXPECT_EQ(scene->frames[1]->scene, scene.get());
    struct step_t {
        int32_t selector;
        int32_t expected;
    };
    // Plain numbers are indexes clamped into the list: 7 goes to index 2 and -9 to 0. PREVIOUS on
    // the first frame and NEXT on the last stay where they are.
    const step_t steps[] = {
        {FRAME_SELECT_PREVIOUS, 0}, {7, 2}, {FRAME_SELECT_NEXT, 2}, {FRAME_SELECT_FIRST, 0},
        {FRAME_SELECT_NEXT, 1},     {FRAME_SELECT_LAST, 2}, {-9, 0},
    };
    for (const step_t& s : steps) {
        scene->set_frame(s.selector);
        EXPECT_EQ(scene->current_frame, s.expected) << s.selector;
    }
    EXPECT_EQ(scene->current(), scene->frames[0]);
}

// The frames a scene renders, one by one, from its current frame on.
std::vector<int32_t> walked_frames(lvx_scene_c& scene) {
    // Starts with the frame the walk begins on, then adds each frame that next_animation_frame
    // moves to, 1-based.
    std::vector<int32_t> walked{scene.current_frame + 1};
    // Bounded: a walk that never ends fails instead of hanging.
    while (walked.size() < 100 && scene.next_animation_frame()) walked.push_back(scene.current_frame + 1);
    return walked;
}

TEST(scene, typed_sequence_renders_each_frame_it_names_once) {
    const struct {
        int32_t frames;
        const char* text;
        std::vector<int32_t> walked;
        const char* log;
    } cases[] = {
        {4, "2,9", {2, 4}, "Frame sequence \"2,9\": frames 2, 4"},
        {6, "1,3-5", {1, 3, 4, 5}, "Frame sequence \"1,3-5\": frames 1, 3-5"},
        {6, "1-100000", {1, 2, 3, 4, 5, 6}, "Frame sequence \"1-100000\": frames 1-6"},
        {6, "7-9", {6}, "Frame sequence \"7-9\": frame 6"},
        {6, "4,6,8", {4, 6}, "Frame sequence \"4,6,8\": frames 4, 6"},
        {6, "0-2", {1, 2}, "Frame sequence \"0-2\": frames 1-2"},
        {6, "0", {1}, "Frame sequence \"0\": frame 1"},
        {6, "3 - 5", {3, 5}, "Frame sequence \"3 - 5\": frames 3, 5"},
        {6, "5-1", {5}, "Frame sequence \"5-1\": frame 5"},
        {1, "1-3", {1}, "Frame sequence \"1-3\": frame 1"},
        {6, "all", {1}, "warning: frame sequence \"all\" names no frame; frame 1 renders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto scene = scene_of(c.frames);
        // Starting on the last frame shows that build_sequence itself moves to the first frame it
        // lists.
        scene->set_frame(c.frames - 1);
        scene->output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SEQUENCE);
        scene->output_block.set_text(OUTPUT_SEQUENCE, c.text);
        trace_lines_c trace;
        // Numbers are clamped into 1..frame count, and each frame renders once. So "2,9" over 4
        // frames walks 2 then 4, and "1-100000" over 6 walks 1 to 6. The single log line lists the
        // frames as runs. A text with no number warns and renders frame 1.
        scene->build_sequence(&trace);
        EXPECT_EQ(walked_frames(*scene), c.walked);
        EXPECT_EQ(trace.lines, std::vector<std::string>{c.log});
        // Over, it stays over, on the last frame it rendered.
        EXPECT_FALSE(scene->next_animation_frame());
        EXPECT_EQ(scene->current_frame + 1, c.walked.back());
    }
}

TEST(scene, resumed_sequence_goes_on_after_the_frame_it_resumes) {
    const struct {
        const char* text;
        int32_t resumed;  // 1-based
        std::vector<int32_t> walked;
    } cases[] = {
        {"1,3-5", 4, {4, 5}},
        {"1,3-5", 1, {1, 3, 4, 5}},
        {"1,3-5", 2, {2, 3, 4, 5}},  // a frame the text leaves out goes on with the next it names
        {"1,3-5", 6, {6}},
        {"1-100000", 6, {6}},
        {"0-2", 1, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.resumed));
        auto scene = scene_of(6);
        scene->output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SEQUENCE);
        scene->output_block.set_text(OUTPUT_SEQUENCE, c.text);
        scene->build_sequence();
        // resume_sequence takes a 0-based frame. The walk starts there and goes on with the listed
        // frames above it. A frame past every listed number, such as 6 for "1,3-5", is the only
        // one walked.
        scene->resume_sequence(c.resumed - 1);
        EXPECT_EQ(walked_frames(*scene), c.walked);
    }
    // The other modes go on as they always do from the frame.
    auto scene = scene_of(3);
    // Full range and single modes resume without build_sequence. Full range runs from that frame
    // to the last; single renders only that frame.
    scene->output_block.set_int(OUTPUT_ANIMATION, ANIMATION_FULL_RANGE);
    scene->resume_sequence(1);
    EXPECT_EQ(walked_frames(*scene), (std::vector<int32_t>{2, 3}));
    scene->output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SINGLE);
    scene->resume_sequence(1);
    EXPECT_EQ(walked_frames(*scene), std::vector<int32_t>{2});
}

TEST(scene, full_range_ends_on_the_last_frame_and_single_frame_never_moves) {
    auto scene = scene_of(3);
    scene->output_block.set_int(OUTPUT_ANIMATION, ANIMATION_FULL_RANGE);
    scene->set_frame(2);
    scene->build_sequence();  // "1-3" starts at the first frame
    EXPECT_EQ(scene->current_frame, 0);
    EXPECT_TRUE(scene->next_animation_frame());
    EXPECT_TRUE(scene->next_animation_frame());
    // The false return at the end leaves current_frame on the last frame, index 2.
    EXPECT_FALSE(scene->next_animation_frame());
    EXPECT_EQ(scene->current_frame, 2);

    scene->output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SINGLE);
    scene->set_frame(0);
    // Single mode has no next frame, so the selection stays on index 0.
    EXPECT_FALSE(scene->next_animation_frame());
    EXPECT_EQ(scene->current_frame, 0);
}

TEST(scene, without_frames_selection_does_nothing) {
    lvx_scene_c scene;
    // With no frames, neither selection nor the walk moves current_frame off 0, and no next frame
    // is reported.
    scene.set_frame(FRAME_SELECT_LAST);
    scene.output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SEQUENCE);
    scene.build_sequence();
    EXPECT_FALSE(scene.next_animation_frame());
    EXPECT_EQ(scene.current_frame, 0);
}

// Supplies root, the folder that the frame files are written under.
class scene_files_test : public temp_folder_test {};

TEST_F(scene_files_test, selecting_a_frame_moves_the_geometry) {
    std::filesystem::create_directories(root / "frames");
    auto scene = scene_of(2);
    for (int32_t i = 0; i < 2; ++i) {
        lvx_frame_c* frame = scene->frames[i];
        // The companion prefix comes from the folder and the frame index. The file named prefix
        // plus "00.bin" holds the geometry that the frame's object reads back.
        frame->companion_prefix = lvx_frame_c::companion_prefix_of(root.string().c_str(), i);
        lvx_object_c written;
        lvx_mesh_c* mesh = written.add_mesh(nullptr);
        std::unique_ptr<lvx_mesh_c> source(make_triangle_mesh(i + 1));
        // The swaps move the triangle mesh's arrays and counts into the written object. The
        // source's unique_ptr frees whatever the swaps left it.
        std::swap(mesh->vertices, source->vertices);
        std::swap(mesh->vertex_count, source->vertex_count);
        std::swap(mesh->faces, source->faces);
        std::swap(mesh->face_count, source->face_count);
        std::FILE* file = std::fopen((std::string(frame->companion_prefix.c_str()) + "00.bin").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        written.write_binary(file);
        std::fclose(file);

        // The object kept in the scene gets a mesh with no geometry. Its data comes from the file
        // when the frame activates.
        auto* object = new lvx_object_c;
        object->add_mesh(nullptr);
        frame->add_object(object);
    }
    // Frame 0 is activated by hand first, so there is geometry to drop when the selection moves
    // away.
    ASSERT_TRUE(scene->frames[0]->activate());

    scene->set_frame(1);
    // Selecting frame 1 drops frame 0's faces and loads frame 1's file, built by
    // make_triangle_mesh(2), which has two faces. The loaded object is tied to the scene.
    EXPECT_EQ(scene->frames[0]->objects[0]->mesh(0)->faces, nullptr);
    EXPECT_EQ(scene->frames[1]->objects[0]->face_count(), 2);
    EXPECT_EQ(scene->frames[1]->objects[0]->scene, scene.get());
}

}  // namespace
