// A real-time scene rendered by the engine through a back end that records
// every full-screen pass: the sub-frames and their cameras, the post
// pipeline's passes in order with their targets, constants, textures and
// blends, occlusion, and the targets following the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rt/engine/console.h"
#include "rt/engine/ozm_engine.h"
#include "rt/engine/scene_view.h"
#include "rt/world/entity_model.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "testing/hal_recording.h"
#include "testing/trace_lines.h"

namespace {

// Target value a pass keeps when it was drawn after change_to_main_target rather than
// change_render_target, so tests can pick out the passes that land on the screen.
constexpr int32_t main_target = -100;

// One full-screen draw as the device saw it.
struct pass_t {
    // The depth stays -1 when the pass was started by change_to_main_target, which passes no
    // depth.
    int32_t target = main_target, depth = -1;
    std::string shader;
    // Both stay -1 until draw_from_memory copies the recorder's current blend and depth states
    // into the pass.
    int32_t blend = -1, depth_state = -1;
    std::map<std::string, std::vector<float>> constants;
    // Keyed by the shader's texture name; a later set_texture with the same name before the draw
    // replaces the pair.
    std::map<std::string, std::pair<int32_t, int32_t>> textures;  // texture, sampler
};

// Builds each pass in next from the target change, constants and textures seen since the last
// full-screen draw, and appends a copy on every full-screen triangle; every call still reaches
// hal_recording_c first, so its calls log stays complete.
class pass_recorder_c : public hal_recording_c {
public:
    std::vector<pass_t> passes;

    // Switching targets starts a fresh pass, so constants and textures set for the previous target
    // are not credited to the next one.
    void change_to_main_target() override {
        hal_recording_c::change_to_main_target();
        next = pass_t{};
    }
    // Only the first colour target is kept; count and faces are passed on to the base recorder but
    // not stored.
    void change_render_target(const int32_t* targets, int32_t count, int32_t depth, const int32_t* faces) override {
        hal_recording_c::change_render_target(targets, count, depth, faces);
        next = pass_t{};
        next.target = targets[0];
        next.depth = depth;
    }
    void set_shader_constant(const char* name, const void* data, int32_t bytes) override {
        hal_recording_c::set_shader_constant(name, data, bytes);
        const float* v = static_cast<const float*>(data);
        // The data is read as floats, bytes / 4 of them: a 16-byte constant becomes four floats,
        // and setting the same name again replaces the earlier values.
        next.constants[name].assign(v, v + bytes / 4);
    }
    void set_texture(const char* name, int32_t texture, int32_t sampler) override {
        hal_recording_c::set_texture(name, texture, sampler);
        next.textures[name] = {texture, sampler};
    }
    void draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) override {
        hal_recording_c::draw_from_memory(kind, vertices, count, stride);
        // Only a triangle list of exactly three vertices with a 16-byte stride (four floats each)
        // counts as a full-screen pass; mesh draws and other primitives go to the base recorder
        // alone.
        if (kind != OZMSDK_PRIM_TRIANGLE_LIST || count != 3 || stride != 16) return;
        // The triangle covers the 1024 x 768 screen with texture coordinates 0..1.
        const float* v = static_cast<const float*>(vertices);
        // v[4] is the second vertex's x and v[9] the third vertex's y, each twice the screen's
        // side, so the one triangle covers all of 1024 x 768.
        EXPECT_EQ(v[4], 2048);
        EXPECT_EQ(v[9], 1536);
        // The second vertex's third float is 2 plus half of one 1024-wide texel (1/2048).
        EXPECT_FLOAT_EQ(v[6], 2 + 1.0f / 2048);
        // The shader, blend and depth state are read at draw time, so whatever was bound last
        // before the draw is what the pass records.
        next.shader = shader_name(current_shader);
        next.blend = current_blend_state;
        next.depth_state = current_depth_state;
        passes.push_back(next);
        // The target is kept but the inputs are cleared, so several passes drawn into one target
        // each record only their own constants and textures.
        next.constants.clear();
        next.textures.clear();
    }

private:
    pass_t next;
};

// An engine of the back end kind drawing through the recorder, with a
// console that hears its errors.
void attach(ozm_engine_c& engine, pass_recorder_c& hal, int32_t kind) {
    // The same wiring as the fixture's SetUp, plus a console whose history the refusal tests read.
    hal.create_default_states();
    engine.hal = &hal;
    engine.params.hal = kind;
    engine.console = new console_c(&engine);
    engine.helper = new ozm_engine_helper_c(&hal, engine.mvp, &engine.res);
}

long console_errors(const ozm_engine_c& engine) {
    // Counts only the console lines of kind CONSOLE_ERROR, so a refusal said once gives 1.
    return std::count_if(engine.console->history.begin(), engine.console->history.end(),
                         [](const console_line_t& l) { return l.kind == CONSOLE_ERROR; });
}

// The engine camera of every colour pass.
class probe_scene_c : public ozm_scene_c {
public:
    // Copies the engine camera on each pass 0, so the vector's length equals the number of
    // sub-frames drawn and entry i is sub-frame i's jittered camera.
    void render(ozm_engine_c* engine, int pass) override {
        if (pass == 0) cameras.push_back(engine->camera);
        ozm_scene_c::render(engine, pass);
    }
    std::vector<ozm_camera_c> cameras;
};

// Mirrors the digits of i in base b behind the point: for b = 5, i = 3 gives 0.6 and i = 6 (11 in
// base 5) gives 0.2 + 0.04 = 0.24; i = 0 gives 0.
double subframe_radical_inverse(uint32_t i, uint32_t b) {
    double value = 0, scale = 1.0 / b;
    for (; i; i /= b, scale /= b) value += (i % b) * scale;
    return value;
}

class SceneRender : public ::testing::Test {
protected:
    // Sets up a Direct3D 9 engine at 1024 x 768 with helpers, adaptation and vignetting off, so a
    // plain render yields only the tonemap and the resolve, and a fixed camera that the sub-frame
    // tests compare against.
    void SetUp() override {
        hal.create_default_states();
        engine.hal = &hal;
        engine.params.hal = OZMSDK_HAL_DX9C;
        engine.helper = new ozm_engine_helper_c(&hal, engine.mvp, &engine.res);
        window(1024, 768);
        // Neither helpers nor effects unless a test asks.
        scene.vis_f.set_int(SCENE_SHOW_HELPERS, 0);
        scene.tonemapping.set_int(SCENE_USE_ADAPTATION, 0);
        scene.lens.set_int(SCENE_USE_VIGNETTING, 0);
        camera.set_O({100, -50, 20});
        camera.pan = 0.4f;
        camera.update();
        // The camera is set with the same size as the window, so the unjittered projection matches
        // the targets.
        engine.set_camera(camera, 1024, 768);
    }
    void window(int32_t w, int32_t h) {
        // The recorder reports these as its viewport, which is the size the engine's targets
        // follow in the window tests.
        hal.viewport_width = w;
        hal.viewport_height = h;
    }
    std::vector<pass_t> passes_of(const std::string& shader) const {
        std::vector<pass_t> out;
        std::copy_if(hal.passes.begin(), hal.passes.end(), std::back_inserter(out),
                     [&](const pass_t& p) { return p.shader.rfind(shader, 0) == 0; });
        return out;
    }
    // Counts raw call strings starting with prefix, so "add_" covers every kind of resource
    // creation at once.
    int32_t count(const std::string& prefix) const {
        return int32_t(std::count_if(hal.calls.begin(), hal.calls.end(),
                                     [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    pass_recorder_c hal;
    ozm_engine_c engine;
    probe_scene_c scene;
    ozm_camera_c camera;
};

TEST_F(SceneRender, OneSubframeWithoutEffectsIsUnjitteredAndResolvedWithFactorOne) {
    engine.render_scene(scene);
    ASSERT_EQ(scene.cameras.size(), 1u);
    EXPECT_EQ(scene.cameras[0].xshift, 0);  // jitter entry 0 is the pixel's centre
    EXPECT_EQ(scene.cameras[0].yshift, 0);
    // Exactly one tonemap because one sub-frame was drawn.
    ASSERT_EQ(passes_of("ozm_tonemap").size(), 1u);
    // The last pass is the resolve of the base target onto the screen.
    const pass_t& resolve = hal.passes.back();
    EXPECT_EQ(resolve.target, main_target);
    EXPECT_EQ(resolve.shader, "ozm_overlay");
    EXPECT_EQ(resolve.constants.at("factor")[0], 1);
    EXPECT_EQ(resolve.textures.at("base"), std::make_pair(engine.post.targets.base, hal.defaults.smp_nearst_c));
    EXPECT_EQ(resolve.blend, hal.defaults.bnd_put);
    EXPECT_EQ(resolve.depth_state, hal.defaults.dep_no_test);
    // The scale maps the virtual screen to clip space.
    const std::vector<float> scale = {2.0f / 1024, -2.0f / 768, -1, 1};
    // For example x = 1024 maps to 1024 * 2 / 1024 - 1 = 1 and y = 768 maps to -768 * 2 / 768 + 1
    // = -1, so y is flipped.
    EXPECT_EQ(resolve.constants.at("scale"), scale);
    EXPECT_EQ(engine.scene, &scene);
}

TEST_F(SceneRender, NineFsaaSubframesAreJitteredByHaltonPointsAndAveragedWithFactorOneNinth) {
    scene.spfx.set_int(SCENE_USE_FSAA, 1);
    scene.spfx.set_int(SCENE_FSAA, 9);
    scene.spfx.set_int(SCENE_USE_DOF, 0);
    // Taken before any frame from the original camera, to prove at the end that the engine's
    // matrix follows the moved camera.
    const engine_view_t unjittered = engine_view(camera, 1024, 768);
    for (int frame = 0; frame < 2; ++frame) {  // moving or not, the same nine
        hal.passes.clear();
        scene.cameras.clear();
        engine.render_scene(scene);
        ASSERT_EQ(scene.cameras.size(), 9u);
        for (uint32_t i = 0; i < 9; ++i) {
            // The expected jitter is the radical inverse in bases 5 and 7, shifted by 0.5 and
            // wrapped into 0..1: for i = 1, 0.2 + 0.5 = 0.7 gives xshift (0.7 - 0.5) * 0.5 / 1024;
            // i = 0 wraps to 0.5 and gives no shift.
            const double x = subframe_radical_inverse(i, 5) + 0.5, y = subframe_radical_inverse(i, 7) + 0.5;
            EXPECT_NEAR(scene.cameras[i].xshift, (x - std::floor(x) - 0.5) * 0.5 / 1024, 1e-9) << i;
            EXPECT_NEAR(scene.cameras[i].yshift, (y - std::floor(y) - 0.5) * 0.5 / 768, 1e-9) << i;
            // With DOF off, only the projection is shifted; the eye stays put.
            EXPECT_EQ(scene.cameras[i].O.x, camera.O.x) << "no lens without DOF";
        }
        const std::vector<pass_t> tonemaps = passes_of("ozm_tonemap");
        ASSERT_EQ(tonemaps.size(), 9u);
        EXPECT_EQ(tonemaps[0].blend, hal.defaults.bnd_put);  // the first writes the base
        // The later eight add onto the base, and the resolve's factor of 1/9 turns the sum into
        // the average.
        for (size_t i = 1; i < 9; ++i) EXPECT_EQ(tonemaps[i].blend, hal.defaults.bnd_add) << i;
        EXPECT_FLOAT_EQ(hal.passes.back().constants.at("factor")[0], 1.0f / 9);
        // Moved one unit between the two frames, which must not change the nine jitter entries.
        camera.set_O(camera.O + ozmsdk_vec3_c(1, 0, 0));
        engine.set_camera(camera, 1024, 768);
    }
    // Afterwards the engine draws through the unjittered view again.
    const engine_view_t now = engine_view(camera, 1024, 768);
    // After the frame, engine.mvp equals the view of the moved camera with no jitter, and the next
    // check shows it is not the stale first view.
    EXPECT_TRUE(std::equal(engine.mvp, engine.mvp + 16, now.mvp.buf()));
    EXPECT_EQ(engine.camera.xshift, 0);
    EXPECT_FALSE(std::equal(engine.mvp, engine.mvp + 16, unjittered.mvp.buf())) << "the camera moved";
}

// A package may hold counts past the settings' limits (written by hand or
// by another tool): they are read within FSAA 4..64 and DOF 16..1024.
TEST_F(SceneRender, SubframeCountsFromAPackageStayWithinTheSettingsLimits) {
    struct row_t {
        int32_t use_fsaa, fsaa, use_dof, dof;
        size_t subframes;
    };
    // Expected counts: DOF 2000 is held at 1024, FSAA 500 at 64, FSAA -7 raised to 4 and DOF 3
    // raised to 16; the disabled setting in each row does not count.
    const row_t rows[] = {{0, 9, 1, 2000, 1024}, {1, 500, 0, 50, 64}, {1, -7, 0, 50, 4}, {0, 9, 1, 3, 16}};
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("lvx_subframes_" + std::to_string(std::random_device{}()) + ".ozm");
    for (const row_t& row : rows) {
        ozm_scene_c written;
        written.spfx.set_int(SCENE_USE_FSAA, row.use_fsaa);
        written.spfx.set_int(SCENE_FSAA, row.fsaa);
        written.spfx.set_int(SCENE_USE_DOF, row.use_dof);
        written.spfx.set_int(SCENE_DOF, row.dof);
        trace_lines_c trace;
        // Written and read back through a real file, so the clamp must happen when the counts are
        // used, not when they are read.
        ASSERT_TRUE(written.save(&trace, path.string().c_str(), false));
        ASSERT_TRUE(scene.load(&trace, path.string().c_str()));
        ASSERT_EQ(scene.spfx.get_int(SCENE_DOF), row.dof) << "the file's value as it stands";
        ASSERT_EQ(scene.spfx.get_int(SCENE_FSAA), row.fsaa);
        // Switched off again after the load, as in SetUp, so only sub-frame passes are recorded.
        scene.vis_f.set_int(SCENE_SHOW_HELPERS, 0);
        scene.cameras.clear();
        hal.passes.clear();
        engine.render_scene(scene);
        EXPECT_EQ(scene.cameras.size(), row.subframes) << row.fsaa << " " << row.dof;
        // The resolve factor is always the reciprocal of the sub-frame count actually drawn.
        EXPECT_FLOAT_EQ(hal.passes.back().constants.at("factor")[0], 1.0f / float(row.subframes));
    }
    std::filesystem::remove(path);
}

TEST_F(SceneRender, DepthOfFieldSpreadsTheEyesOnlyOnceTheCameraRested) {
    scene.spfx.set_int(SCENE_USE_DOF, 1);
    scene.spfx.set_int(SCENE_DOF, 50);
    const auto frame_at = [&](int32_t clk) {
        // The clock is given in milliseconds and drives the rest test in still_camera_c.
        engine.clock.clk = clk;
        scene.cameras.clear();
        engine.render_scene(scene);
        return scene.cameras;
    };
    frame_at(0);  // the process' first frame is in full mode: the record starts
    // A five-unit move, far above the 1e-6 squared-length threshold, restarts the rest timer at
    // the next frame.
    camera.set_O(camera.O + ozmsdk_vec3_c(0, 0, 5));
    engine.set_camera(camera, 1024, 768);
    // At 1000 the move is seen and the timer restarts; at 1499 only 499 ms have passed, below the
    // 500 ms needed for full mode.
    for (int32_t clk : {1000, 1499}) {  // moving, then less than 500 ms at rest
        const std::vector<ozm_camera_c> reduced = frame_at(clk);
        ASSERT_EQ(reduced.size(), 50u);
        // In reduced mode every sub-frame keeps the eye at the camera: the sub-frame count stays
        // 50 but the lens is not sampled.
        for (const ozm_camera_c& c : reduced) ASSERT_EQ((c.O - camera.O).length2(), 0) << clk;
        EXPECT_NE(reduced[1].xshift, 0) << "still jittered";
    }
    // 1500 - 1000 = 500 ms at rest reaches the threshold, so the eyes are spread over the lens.
    const std::vector<ozm_camera_c> full = frame_at(1500);
    ASSERT_EQ(full.size(), 50u);
    // The point every spread eye must aim at in this test, 20.48 units along the view axis.
    const ozmsdk_vec3_c focus = camera.O + camera.Z * 20.48f;
    float widest = 0;
    for (uint32_t i = 0; i < 50; ++i) {
        const ozmsdk_vec3_c off = full[i].O - camera.O;
        const double x = subframe_radical_inverse(i, 5) + 0.5, y = subframe_radical_inverse(i, 7) + 0.5;
        // The expected lens offset spans 0.8192 = 2 * 8192 / 20000 world units, so each component
        // lies in -0.4096..0.4096 along the camera's X and Y.
        EXPECT_NEAR((off * camera.X), (x - std::floor(x) - 0.5) * 0.8192, 1e-4) << i;
        EXPECT_NEAR((off * camera.Y), (y - std::floor(y) - 0.5) * 0.8192, 1e-4) << i;
        EXPECT_NEAR((off * camera.Z), 0, 1e-4) << i;
        const ozmsdk_vec3_c aim = (focus - full[i].O).unit();
        // A unit aim dotted with the eye's axis near 1 means each moved eye still looks at the
        // focus point.
        EXPECT_NEAR((aim * full[i].Z), 1, 1e-5) << i;
        widest = std::max(widest, std::fabs((off * camera.X)));
    }
    // Above 0.35 shows that the 50 entries reach near the lens's 0.4096 edge rather than only its
    // middle.
    EXPECT_GT(widest, 0.35f);
    // Entry 0's radical inverse is 0, which wraps to 0.5 and so to no offset.
    EXPECT_EQ((full[0].O - camera.O).length2(), 0) << "entry 0 is the lens' centre";
    // The engine camera after the frame is the unmoved camera, not the last sub-frame's eye.
    EXPECT_EQ((engine.camera.O - camera.O).length2(), 0) << "the saved camera comes back";
}

// Each engine keeps its own camera's rest: frames of another engine, with a
// camera elsewhere, do not make this engine's resting camera look moved.
TEST_F(SceneRender, EachEngineKeepsTheRestOfItsOwnCamera) {
    pass_recorder_c other_hal;
    ozm_engine_c other;
    attach(other, other_hal, OZMSDK_HAL_DX9C);
    other_hal.viewport_width = 1024;
    other_hal.viewport_height = 768;
    probe_scene_c other_scene;
    for (probe_scene_c* s : {&scene, &other_scene}) {
        s->vis_f.set_int(SCENE_SHOW_HELPERS, 0);
        s->tonemapping.set_int(SCENE_USE_ADAPTATION, 0);
        s->lens.set_int(SCENE_USE_VIGNETTING, 0);
        s->spfx.set_int(SCENE_USE_DOF, 1);
        s->spfx.set_int(SCENE_DOF, 50);
    }
    ozm_camera_c elsewhere = camera;
    elsewhere.set_O(camera.O + ozmsdk_vec3_c(50, 0, 0));
    // The other engine's camera is 50 units away, so if the rest state were shared, its frames
    // would look like movement to this engine.
    other.set_camera(elsewhere, 1024, 768);

    engine.clock.clk = 0;
    // This engine's first frame, at 0 ms, starts its rest record.
    engine.render_scene(scene);
    for (int32_t clk : {0, 1000}) {
        other.clock.clk = clk;
        // With a shared record, these frames would store the far eye, and this engine's frame at
        // 1000 would then see a move and drop to reduced mode.
        other.render_scene(other_scene);
    }
    // 1000 ms at rest for this engine: its eyes spread over the lens.
    engine.clock.clk = 1000;
    scene.cameras.clear();
    engine.render_scene(scene);
    ASSERT_EQ(scene.cameras.size(), 50u);
    float widest = 0;
    for (const ozm_camera_c& c : scene.cameras) widest = std::max(widest, std::fabs((c.O - camera.O) * camera.X));
    EXPECT_GT(widest, 0.35f);
}

// A model keeps its drawable meshes when another has no vertices or no
// triangles (a surface tessellated to fewer than three samples, an import
// whose faces were all invalid): the devices refuse empty buffers.
TEST_F(SceneRender, EmptyMeshesAreSkippedAndTheirModelStillDraws) {
    // Mode 2 draws every mesh without needing materials, so only emptiness can keep a mesh from
    // drawing.
    scene.shd.set_int(SCENE_SHD_MODE, 2);  // the UV grid: every mesh drawn, no material needed
    scene.add_entity(OZMSDK_ENTITY_MODEL, "model", {0, 0, 0});
    auto* model = static_cast<ozm_entity_model_c*>(scene.entity(OZMSDK_ENTITY_MODEL, 0));
    // Three meshes: the first has no vertices, the second three vertices and one triangle, the
    // third three vertices and no triangles.
    model->create(3);
    model->meshes[0]->create(0, 0);
    model->meshes[1]->create(3, 1);
    model->meshes[1]->tris[0] = {{0, 1, 2}};
    model->meshes[2]->create(3, 0);
    engine.render_scene(scene);
    EXPECT_TRUE(model->built);
    // Only the second mesh gets buffers; empty ones are not handed to the device.
    EXPECT_EQ(count("add_vertex_buffer"), 1);
    EXPECT_EQ(count("add_index_buffer"), 1);
    // The single indexed draw is the second mesh's three indices over its three vertices.
    EXPECT_EQ(std::count(hal.calls.begin(), hal.calls.end(), "draw_indexed 0 first 0 count 3 vertices 0+3"), 1);
    // Nothing besides: without an environment picture there is no sky dome.
    EXPECT_EQ(count("draw_indexed"), 1);
}

TEST_F(SceneRender, PipelinePassesRunInOrderWithTheScenesConstants) {
    scene.lens.set_int(SCENE_USE_BLOOM, 1);
    scene.lens.set_int(SCENE_BLOOM, 70);
    scene.lens.set_int(SCENE_USE_VIGNETTING, 1);
    scene.lens.set_int(SCENE_VIGNETTING, 90);
    scene.tonemapping.set_int(SCENE_USE_ADAPTATION, 1);
    scene.tonemapping.set_int(SCENE_ADAPTATION, 20);
    scene.tonemapping.set_int(SCENE_ISO, 400);
    scene.tonemapping.set_int(SCENE_BURN, 30);
    scene.tonemapping.set_int(SCENE_GAMMA, 220);
    // A 0.1 s frame time feeds the adaptation step: 20 * 0.1 / 10 = 0.2.
    engine.clock.frame_time = 0.1f;
    engine.render_scene(scene);

    const engine_post_targets_t& t = engine.post.targets;
    const hal_default_states_t& d = hal.defaults;
    // 1024 x 768 halves ten times down to 1 x 1: 512x384, 256x192, ..., 2x1, 1x1, so hdr[1] is 512
    // x 384 and hdr[10] is 1 x 1.
    ASSERT_EQ(t.last, 10);
    // 10 downscales, 8 bloom levels of two blurs, 8 composites, adaptation,
    // tonemap, resolve.
    ASSERT_EQ(hal.passes.size(), 10u + 16u + 8u + 1u + 1u + 1u);
    size_t at = 0;
    // Each downscale reads the level above it with the linear sampler and replaces the smaller
    // level.
    for (int32_t j = 1; j <= 10; ++j, ++at) {
        const pass_t& p = hal.passes[at];
        EXPECT_EQ(p.target, t.hdr[j]);
        EXPECT_EQ(p.shader, "ozm_overlay");
        EXPECT_EQ(p.constants.at("factor")[0], 1);
        EXPECT_EQ(p.textures.at("base"), std::make_pair(t.hdr[j - 1], d.smp_linear_c));
        EXPECT_EQ(p.blend, d.bnd_put);
    }
    // The sizes of hdr[2] through hdr[9]; bloom starts at the second level, 256 x 192.
    const int32_t sizes[][2] = {{256, 192}, {128, 96}, {64, 48}, {32, 24}, {16, 12}, {8, 6}, {4, 3}, {2, 1}};
    for (int32_t k = 2; k <= 9; ++k, at += 2) {
        const pass_t &across = hal.passes[at], &down = hal.passes[at + 1];
        EXPECT_EQ(across.shader, "ozm_bloom");
        EXPECT_EQ(across.target, t.blur[k]);
        EXPECT_EQ(across.textures.at("base").first, t.hdr[k]);
        // The horizontal blur steps one texel across its level, for example 1 / 256 at k = 2; the
        // vertical blur that follows writes back into hdr[k].
        EXPECT_EQ(across.constants.at("delta"), (std::vector<float>{1.0f / float(sizes[k - 2][0]), 0}));
        EXPECT_EQ(down.target, t.hdr[k]);
        EXPECT_EQ(down.textures.at("base"), std::make_pair(t.blur[k], d.smp_linear_c));
        EXPECT_EQ(down.constants.at("delta"), (std::vector<float>{0, 1.0f / float(sizes[k - 2][1])}));
    }
    // Bloom 70 gives S = (70 / 3500)^2 = 0.0004, and each coarser level is weighted twice the
    // previous.
    const float s = (70.0f / 3500) * (70.0f / 3500);
    for (int32_t k = 2; k <= 9; ++k, ++at) {
        const pass_t& p = hal.passes[at];
        // The composites add into the full-size scene target without a depth buffer.
        EXPECT_EQ(p.target, t.hdr[0]);
        EXPECT_EQ(p.depth, -1);
        EXPECT_EQ(p.shader, "ozm_overlay");
        EXPECT_FLOAT_EQ(p.constants.at("factor")[0], s * float(1 << (k - 2))) << k;  // S, 2S, ..., 128S
        EXPECT_EQ(p.textures.at("base"), std::make_pair(t.hdr[k], d.smp_bilinr_c));
        EXPECT_EQ(p.blend, d.bnd_add);
    }
    const pass_t& adaptation = hal.passes[at++];
    EXPECT_EQ(adaptation.target, t.ave);
    EXPECT_EQ(adaptation.shader, "ozm_adaptation");
    // ISO 400 gives a gain of 400 / 250 = 1.6.
    EXPECT_FLOAT_EQ(adaptation.constants.at("gain")[0], 400.0f / 250);
    EXPECT_FLOAT_EQ(adaptation.constants.at("delta")[0], 20 * 0.1f / 10);
    EXPECT_EQ(adaptation.textures.at("base"), std::make_pair(t.hdr[10], d.smp_linear_c));
    // The adaptation writes ave with bnd_bnd, reading the 1 x 1 level, so the average is blended
    // over time rather than replaced.
    EXPECT_EQ(adaptation.blend, d.bnd_bnd);
    const pass_t& tonemap = hal.passes[at++];
    EXPECT_EQ(tonemap.target, t.base);
    // The name carries the adaptation and vignetting choice: _11 here with both on, _00 in the
    // next test with both off.
    EXPECT_EQ(tonemap.shader, "ozm_tonemap_11");
    EXPECT_FLOAT_EQ(tonemap.constants.at("gain")[0], 4);           // ISO / 100
    EXPECT_FLOAT_EQ(tonemap.constants.at("key")[0], 0.3f);         // Burn / 100
    EXPECT_FLOAT_EQ(tonemap.constants.at("invgamma")[0], 100.0f / 220);  // 100 / Gamma
    EXPECT_NEAR(tonemap.constants.at("halfhfov")[0], 4, 1e-5);     // (2 tan 45)^2
    EXPECT_EQ(tonemap.textures.at("ave"), std::make_pair(t.ave, d.smp_nearst_c));
    EXPECT_EQ(tonemap.textures.at("hdr"), std::make_pair(t.hdr[0], d.smp_nearst_c));
    EXPECT_EQ(tonemap.blend, d.bnd_put);
    // The pass after the tonemap resolves onto the screen.
    EXPECT_EQ(hal.passes[at].target, main_target);

    // The recorded constants in the order the tonemap sent them.
    std::vector<std::string> sent;
    // From the adaptation's texture, the first read of the 1 x 1 level.
    const auto first_tonemap = std::find(hal.calls.begin(), hal.calls.end(),
                                         "texture base " + std::to_string(t.hdr[10]) + " " +
                                             std::to_string(d.smp_linear_c));
    for (auto c = first_tonemap; c != hal.calls.end(); ++c)
        if (c->rfind("constant ", 0) == 0) sent.push_back(c->substr(0, c->find(' ', 9)));
    const std::vector<std::string> tail = {"constant scale", "constant halfhfov", "constant gain",
                                           "constant key",   "constant invgamma", "constant scale",
                                           "constant factor"};
    ASSERT_GE(sent.size(), tail.size());
    // The last seven are the tonemap's five constants followed by the resolve's scale and factor.
    EXPECT_EQ(std::vector<std::string>(sent.end() - 7, sent.end()), tail);
}

TEST_F(SceneRender, WithoutAdaptationTheExposureIsLeftAloneAndWithoutVignettingNoHalfAngleIsSent) {
    // Gamma 100 gives invgamma 100 / 100 = 1.
    scene.tonemapping.set_int(SCENE_GAMMA, 100);
    engine.render_scene(scene);
    EXPECT_TRUE(passes_of("ozm_adaptation").empty());
    const std::vector<pass_t> tonemaps = passes_of("ozm_tonemap");
    ASSERT_EQ(tonemaps.size(), 1u);
    EXPECT_EQ(tonemaps[0].shader, "ozm_tonemap_00");
    EXPECT_EQ(tonemaps[0].textures.count("ave"), 0u);
    EXPECT_EQ(tonemaps[0].constants.count("halfhfov"), 0u);
    EXPECT_FLOAT_EQ(tonemaps[0].constants.at("invgamma")[0], 1);
    // Bloom was never switched on, so no bloom passes are drawn.
    EXPECT_TRUE(passes_of("ozm_bloom").empty());
}

TEST_F(SceneRender, SceneTargetsAreMadeAtTheWindowSizeAndRemadeWhenItChanges) {
    window(64, 48);
    engine.render_scene(scene);
    // The first frame makes seven shaders and one depth buffer for the 64 x 48 targets.
    EXPECT_EQ(count("add_shader"), 7);
    EXPECT_EQ(count("add_render_depth"), 1);
    EXPECT_EQ(engine.post.targets.w, 64);
    // Remembered so the resize can be checked to free every target it made.
    const int32_t made = count("add_render_target");
    hal.calls.clear();
    engine.render_scene(scene);
    EXPECT_EQ(count("add_"), 0) << "kept while the window keeps its size";
    window(32, 24);
    engine.render_scene(scene);
    EXPECT_EQ(count("add_shader"), 0);
    // Every target plus the one depth buffer is freed before the new set is made; the shaders are
    // kept.
    EXPECT_EQ(count("del_texture"), made + 1);  // the targets and the depth
    EXPECT_EQ(engine.post.targets.w, 32);
    // 32 x 24 halves to 16x12, 8x6, 4x3, 2x1, 1x1, so the last level index is 5.
    EXPECT_EQ(engine.post.targets.last, 5);  // 32x24 16x12 8x6 4x3 2x1 1x1
    engine.post.forget();
    // forget drops the handles, leaving base at -1.
    EXPECT_EQ(engine.post.targets.base, -1);
}

// A target refused part-way through the set: nothing of the half-made set
// is kept or resolved onto the screen, the console says so once, and the
// HAL is not asked again every sub-frame until the window changes size.
TEST_F(SceneRender, RefusedTargetsAreSaidOnceAndNothingStaleIsDrawn) {
    struct refusing_c : pass_recorder_c {
        int32_t add_render_target(int32_t w, int32_t h, int32_t format, int32_t samples, int32_t flags) override {
            // Refuses every target 8 pixels wide and passes the rest to the recorder.
            return w == 8 ? -1 : pass_recorder_c::add_render_target(w, h, format, samples, flags);
        }
    } refusing;
    ozm_engine_c engine2;
    attach(engine2, refusing, OZMSDK_HAL_DX9C);
    scene.spfx.set_int(SCENE_USE_FSAA, 1);
    scene.spfx.set_int(SCENE_FSAA, 4);
    const auto frame_at = [&](int32_t w, int32_t h) {
        refusing.viewport_width = w;
        refusing.viewport_height = h;
        refusing.calls.clear();
        refusing.passes.clear();
        engine2.render_scene(scene);
    };
    // 40 x 30 halves through widths 20, 10, 5, 2, 1 and never reaches 8.
    frame_at(40, 30);  // levels 20, 10, 5, ...: all made
    ASSERT_FALSE(refusing.passes.empty());
    EXPECT_EQ(refusing.passes.back().target, main_target);
    for (int frame = 0; frame < 3; ++frame) {
        // 64 x 48 halves to 32, 16, then 8, which is refused part-way through the set.
        frame_at(64, 48);  // the level 8 x 6 is refused
        EXPECT_TRUE(refusing.passes.empty()) << frame;
        // No resolve reaches the screen, so no stale image is drawn.
        EXPECT_EQ(std::count(refusing.calls.begin(), refusing.calls.end(), "change_to_main_target"), 0) << frame;
        EXPECT_EQ(engine2.post.targets.base, -1);
        if (frame > 0) {
            // After the first refused frame, the same size makes no HAL calls at all.
            EXPECT_TRUE(refusing.calls.empty()) << "asked again in frame " << frame;
        }
    }
    EXPECT_EQ(console_errors(engine2), 1);
    // The one error names the refused window size.
    EXPECT_NE(engine2.console->history.back().text.find("64x48"), std::string::npos);
    // 80 x 60 halves through widths 40, 20, 10, 5, 2, 1, so a new size clears the refusal and the
    // set is made.
    frame_at(80, 60);  // levels 40, 20, 10, 5, ...: made again
    ASSERT_FALSE(refusing.passes.empty());
    EXPECT_EQ(refusing.passes.back().target, main_target);
    EXPECT_EQ(console_errors(engine2), 1);
}

// An occlusion shader the device refuses is compiled once and said once;
// the scene is still drawn, without occlusion, every sub-frame.
TEST_F(SceneRender, ARefusedOcclusionShaderIsAskedForOnceAndTheSceneStillDrawn) {
    struct refusing_c : pass_recorder_c {
        int32_t add_shader(const char* name, const char* v, const char* g, const char* f, const char* h) override {
            // Only ozm_ssao1 is refused, and each request for it is counted.
            if (std::string(name) != "ozm_ssao1") return pass_recorder_c::add_shader(name, v, g, f, h);
            ++asked;
            return -1;
        }
        int32_t asked = 0;
    } refusing;
    refusing.viewport_width = 64;
    refusing.viewport_height = 48;
    ozm_engine_c engine10;
    attach(engine10, refusing, OZMSDK_HAL_DX10);
    scene.spfx.set_int(SCENE_USE_SSAO, 1);
    scene.spfx.set_int(SCENE_USE_FSAA, 1);
    scene.spfx.set_int(SCENE_FSAA, 4);
    // Two frames of four FSAA sub-frames each, so eight colour passes ask for occlusion.
    for (int frame = 0; frame < 2; ++frame) engine10.render_scene(scene);
    // Asked once across both frames: the refusal is remembered rather than retried per sub-frame.
    EXPECT_EQ(refusing.asked, 1);
    EXPECT_EQ(console_errors(engine10), 1);
    // One resolve per frame, two frames.
    EXPECT_EQ(std::count_if(refusing.passes.begin(), refusing.passes.end(),
                            [](const pass_t& p) { return p.target == main_target; }),
              2);
    // Four tonemaps per frame over two frames: every sub-frame is still drawn.
    EXPECT_EQ(std::count_if(refusing.passes.begin(), refusing.passes.end(),
                            [](const pass_t& p) { return p.shader.rfind("ozm_tonemap", 0) == 0; }),
              8);
}

TEST_F(SceneRender, OcclusionRunsOnlyOnDirect3D10BetweenThePrePassAndTheColourPass) {
    scene.spfx.set_int(SCENE_USE_SSAO, 1);
    scene.spfx.set_int(SCENE_SSAO, 250);
    // Direct3D 9 draws no occlusion pass even with SSAO on.
    engine.render_scene(scene);  // Direct3D 9
    EXPECT_TRUE(passes_of("ozm_ssao").empty());
    EXPECT_EQ(count("add_shader 7"), 0);

    pass_recorder_c dx10;
    dx10.create_default_states();
    dx10.viewport_width = 640;
    dx10.viewport_height = 480;
    ozm_engine_c engine10;
    engine10.hal = &dx10;
    engine10.params.hal = OZMSDK_HAL_DX10;
    engine10.params.msaa = 2;
    engine10.helper = new ozm_engine_helper_c(&dx10, engine10.mvp, &engine10.res);
    engine10.set_camera(camera, 640, 480);
    engine10.render_scene(scene);
    const engine_post_targets_t& t = engine10.post.targets;
    const engine_ssao_t& s = engine10.post.ssao;
    // The depth buffer is made exactly once at the window size, with the format, samples and flags
    // shown in the call string.
    EXPECT_EQ(std::count(dx10.calls.begin(), dx10.calls.end(), "add_render_depth 1 640x480 format 24 samples 4 flags 8"),
              1);
    ASSERT_GE(dx10.passes.size(), 4u);
    // On Direct3D 10, occlusion is first, followed by its two blurs, before any other full-screen
    // pass.
    const pass_t &occlusion = dx10.passes[0], &across = dx10.passes[1], &down = dx10.passes[2];
    EXPECT_EQ(occlusion.shader, "ozm_ssao1");
    EXPECT_EQ(occlusion.target, s.ssao_a);
    // SSAO 250 gives a radius of 250 * 0.004096 = 1.024.
    EXPECT_FLOAT_EQ(occlusion.constants.at("rad")[0], 250 * 0.004096f);
    // 40 x 30 is the 640 x 480 window divided by 16.
    EXPECT_EQ(occlusion.constants.at("ptrn"), (std::vector<float>{40, 30}));
    EXPECT_EQ(occlusion.constants.at("refn").size(), 64u);
    EXPECT_EQ(occlusion.textures.at("zpass"), std::make_pair(t.hdr[0], dx10.defaults.smp_nearst_c));
    EXPECT_EQ(occlusion.textures.at("depth"), std::make_pair(t.depth, dx10.defaults.smp_nearst_c));
    EXPECT_EQ(occlusion.textures.at("tile"), std::make_pair(s.tile, dx10.defaults.smp_nearst_w));
    // imvp undoes mvp.
    const std::vector<float>&inverse = occlusion.constants.at("imvp"), &forward = occlusion.constants.at("mvp");
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            // Row r of imvp times column c of mvp, both read row-major; the sum must be near the
            // identity matrix within 1e-3.
            for (int k = 0; k < 4; ++k) sum += double(inverse[4 * r + k]) * forward[4 * k + c];
            EXPECT_NEAR(sum, r == c ? 1 : 0, 1e-3) << r << c;
        }
    EXPECT_EQ(across.shader, "ozm_ssao2");
    EXPECT_EQ(across.target, s.ssao_b);
    EXPECT_EQ(across.textures.at("ssao").first, s.ssao_a);
    // The blurs step one texel of the full 640 x 480 size, across and then down, ping-ponging
    // between ssao_a and ssao_b.
    EXPECT_EQ(across.constants.at("delta"), (std::vector<float>{1.0f / 640, 0}));
    EXPECT_EQ(down.target, s.ssao_a);
    EXPECT_EQ(down.textures.at("ssao").first, s.ssao_b);
    EXPECT_EQ(down.constants.at("delta"), (std::vector<float>{0, 1.0f / 480}));
    // The colour pass comes back to the scene target with its depth, and is
    // then multiplied by the occlusion.
    const auto colour = std::find(dx10.calls.begin(), dx10.calls.end(), "clear 1 0 0 0 0 0 1");
    ASSERT_NE(colour, dx10.calls.end());
    EXPECT_EQ(*(colour - 1), "change_render_target " + std::to_string(t.hdr[0]) + "/0 depth " +
                                 std::to_string(t.depth));
    const pass_t& multiply = dx10.passes[3];
    EXPECT_EQ(multiply.target, t.hdr[0]);
    EXPECT_EQ(multiply.textures.at("base"), std::make_pair(s.ssao_a, dx10.defaults.smp_nearst_c));
    // The fourth pass multiplies the occlusion into the colour.
    EXPECT_EQ(multiply.blend, dx10.defaults.bnd_mul);

    // Built once; "Put SSAO" shows the occlusion alone.
    dx10.calls.clear();
    dx10.passes.clear();
    scene.spfx.set_int(SCENE_PUT_SSAO, 1);
    engine10.render_scene(scene);
    // The second frame makes nothing, so the occlusion resources were built once.
    EXPECT_EQ(std::count_if(dx10.calls.begin(), dx10.calls.end(),
                            [](const std::string& c) { return c.rfind("add_", 0) == 0; }),
              0);
    // With PUT_SSAO the occlusion replaces the colour instead of multiplying it.
    EXPECT_EQ(dx10.passes[3].blend, dx10.defaults.bnd_put);

    // A view matrix that cannot be inverted: no occlusion at all.
    std::fill(engine10.camera.lcs.buf(), engine10.camera.lcs.buf() + 16, 0.0f);
    dx10.passes.clear();
    engine10.render_scene(scene);
    // The first full-screen pass is then the downscale overlay.
    EXPECT_EQ(dx10.passes[0].shader, "ozm_overlay") << "straight to the downscale";
}

}  // namespace
