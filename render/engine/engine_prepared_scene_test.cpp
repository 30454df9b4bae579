// A render takes everything from the scene as prepared for its frame: the
// first render after a row changed, after the scene was opened, or in a
// frame an animation skipped to, renders what a second render of the same
// frame renders, bit for bit (one worker, a fixed seed). The camera works
// out its exposure only when it is prepared: a render that read it before
// took the exposure of the last preparation, or of none.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/engine/render_host_testing.h"
#include "render/frame/frame.h"
#include "render/frame/tonemap.h"
#include "render/scene/camera.h"
#include "render/scene/diaphragm.h"
#include "render/scene/lens.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/save_geometry.h"
#include "testing/temp_folder.h"

namespace {

// A grey floor under a square lamp in every frame, seen from the side, for
// the bidirectional kernel on one worker from a fixed seed.
void build_lamp_scene(lvx_scene_c& scene, int32_t frames) {
    set_seeded_bidirectional_render(scene, resolution_min, 1, 7);
    scene.sky_block.set_int(SCENE_SKY_USE, 0);
    material_c* grey = sample_diffuse(scene, "Grey", 0x808080);
    material_c* lamp = sample_material(scene, "Lamp");
    lamp->add_layer_by_name("emitter");
    lamp->layer(0)->blocks[EMITTER_BLOCK_EMISSION].set_float(EMISSION_INTENSITY, 200.0f);
    for (int32_t f = 0; f < frames; ++f) {
        lvx_frame_c& frame = *scene.add_frame();
        const double eye[3] = {0, -3, 1.5}, target[3] = {0, 0, 0};
        sample_camera(frame, eye, target);
        sample_mesh_t floor;
        const double a[3] = {-2, -2, 0}, b[3] = {2, -2, 0}, c[3] = {2, 2, 0}, d[3] = {-2, 2, 0};
        floor.quad(a, b, c, d);
        floor.add_to(*sample_object(frame, "Floor"), grey);
        sample_mesh_t panel;
        const double p[3] = {-0.5, -0.5, 1.5}, q[3] = {-0.5, 0.5, 1.5}, r[3] = {0.5, 0.5, 1.5}, s[3] = {0.5, -0.5, 1.5};
        panel.quad(p, q, r, s);  // facing down
        panel.add_to(*sample_object(frame, "Lamp"), lamp);
    }
}

lvx_camera_c& camera_of(lvx_scene_c& scene, int32_t frame) { return *scene.frames[frame]->cameras[0]; }

// What a render leaves: every float of the frame (channels, splat layers,
// filter weights) with the pixels' counts, and the ISO the outputs are
// developed with.
struct rendered_t {
    std::vector<float> floats;
    std::vector<uint32_t> counts;
    int32_t iso[2] = {};

    bool operator==(const rendered_t&) const = default;
};

void append_rows(const frame_channel_c* channel, std::vector<float>& out) {
    if (!channel) return;
    const size_t at = out.size();
    out.resize(at + channel->byte_size() / sizeof(float));
    channel->copy_rows(0, channel->height(), out.data() + at);
}

rendered_t what_was_rendered(const frame_c& frame, const tonemap_c& tonemap) {
    rendered_t out;
    for (int32_t c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        append_rows(frame.channel(FRAME_CHANNEL(c)), out.floats);
        append_rows(frame.splat_channel(FRAME_CHANNEL(c)), out.floats);
    }
    if (const float* weights = frame.pixel_weights())
        out.floats.insert(out.floats.end(), weights, weights + size_t(frame.width()) * size_t(frame.height()));
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) out.counts.push_back(frame.pixel_samples(x, y));
    for (const int32_t set : {0, 1}) out.iso[set] = tonemap.tone[set].get_int(TONE_ISO_FILM);
    return out;
}

// The engine's render of its current frame: one pass of 32 x 32 pixels into
// a new frame. With `frames` above 1 the animation goes on to the frames
// after it, each rendered as the host's next render; one result a frame.
std::vector<rendered_t> render(lvx_engine_c& engine, int32_t frames = 1) {
    constexpr int32_t side = 32;
    test_render_host_c host(engine, 1, FRAME_STORAGE_FULL);
    host.frame_side = side;
    host.sample_limit = uint64_t(side) * side;
    trace_null_c trace;
    std::vector<rendered_t> out;
    for (int32_t f = 0; f < frames; ++f) {
        EXPECT_EQ(engine.start("nopath", &trace, &host), RENDER_STATE_RUNNING);
        EXPECT_TRUE(host.wait_until_idle());
        EXPECT_EQ(host.buffer.total_samples(), host.sample_limit);
        out.push_back(what_was_rendered(host.buffer, engine.scene().tonemap));
    }
    EXPECT_EQ(host.next_frames(), frames - 1);
    EXPECT_FALSE(host.attached());  // the animation ended there
    return out;
}

class EnginePreparedScene : public temp_folder_test {};

// Each row that the preparation turns into what the render reads (the
// camera's exposure, optics and ISO), and each that the start reads for
// the render (kernel, channels, distances, seed), set to a value that is not
// its default after a render at the defaults: the render after the change
// renders what the render after it renders, and so does the first render of
// the scene saved with the change and opened again (the file keeps floats
// to five decimals, so the opened scene is held to its own second render).
TEST_F(EnginePreparedScene, the_first_render_after_a_change_or_an_opening_renders_as_the_next_one) {
    const struct {
        const char* row;
        std::function<void(lvx_scene_c&)> set;
    } rows[] = {
        {"Shutter speed 1/30 s",
         [](lvx_scene_c& s) { camera_of(s, 0).blocks[CAMERA_BLOCK_EXPOSURE].set_float(CAMERA_SHUTTER_SPEED, 30.0f); }},
        {"Diaphragm f/2.8",
         [](lvx_scene_c& s) {
             auto* diaphragm = static_cast<lvx_diaphragm_c*>(
                 camera_of(s, 0).blocks[CAMERA_BLOCK_OPTICS].custom_data(CAMERA_DIAPHRAGM));
             diaphragm->fnumber_block.set_float(DIAPHRAGM_FNUMBER, 2.8f);
         }},
        {"ISO film 400", [](lvx_scene_c& s) { camera_of(s, 0).blocks[CAMERA_BLOCK_EXPOSURE].set_int(CAMERA_ISO_FILM, 400); }},
        {"Lens 70 mm",
         [](lvx_scene_c& s) {
             auto* lens =
                 static_cast<lvx_lens_c*>(camera_of(s, 0).blocks[CAMERA_BLOCK_OPTICS].custom_data(CAMERA_LENS));
             lens->block.set_float(LENS_DIAMETER, 70.0f);
         }},
        {"Target dist 120 cm",
         [](lvx_scene_c& s) { camera_of(s, 0).blocks[CAMERA_BLOCK_OPTICS].set_float(CAMERA_TARGET_DIST, 120.0f); }},
        {"Auto-focus (on the floor, not at 120 cm)",
         [](lvx_scene_c& s) {
             camera_of(s, 0).blocks[CAMERA_BLOCK_OPTICS].set_float(CAMERA_TARGET_DIST, 120.0f);
             camera_of(s, 0).blocks[CAMERA_BLOCK_OPTICS].set_int(CAMERA_AUTO_FOCUS, 1);
         }},
        {"Shift film X 20 %",
         [](lvx_scene_c& s) { camera_of(s, 0).blocks[CAMERA_BLOCK_OPTICS].set_int(CAMERA_SHIFT_FILM_X, 20); }},
        {"Kernel toon", [](lvx_scene_c& s) { s.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON); }},
        {"every channel, with their distances",
         [](lvx_scene_c& s) {
             for (const RENDER_VALUE row : {RENDER_ALPHA, RENDER_DEPTH, RENDER_NORMALS, RENDER_OBJECT_ID,
                                            RENDER_MATERIAL_ID, RENDER_VELOCITY, RENDER_MASK, RENDER_AO, RENDER_MATTE})
                 s.render_block.set_int(row, 1);
             s.render_block.set_float(RENDER_D_NEAR, 100.0f);
             s.render_block.set_float(RENDER_D_FAR, 600.0f);
             s.render_block.set_float(RENDER_V_FAR, 50.0f);
             s.render_block.set_float(RENDER_AO_FAR, 80.0f);
         }},
        {"Seed 99", [](lvx_scene_c& s) { s.render_block.set_int(RENDER_SEED, 99); }},
    };
    // The unchanged scene's render, which each row must change.
    lvx_engine_c unchanged;
    build_lamp_scene(unchanged.scene(), 1);
    const rendered_t plain = render(unchanged)[0];
    ASSERT_GT(std::count_if(plain.floats.begin(), plain.floats.end(), [](float v) { return v > 0; }), 1000);

    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        lvx_engine_c engine;
        build_lamp_scene(engine.scene(), 1);
        EXPECT_TRUE(render(engine)[0] == plain) << "at the defaults";
        r.set(engine.scene());
        const rendered_t first = render(engine)[0];
        const rendered_t second = render(engine)[0];
        EXPECT_FALSE(first == plain);
        EXPECT_TRUE(first == second);

        const std::string path = at(std::string("scene_") + std::to_string(&r - rows) + ".lvx");
        trace_null_c trace;
        ASSERT_TRUE(engine.scene().save(path.c_str(), &trace, SAVE_GEOMETRY_ALL));
        lvx_engine_c opened;
        ASSERT_TRUE(opened.scene().load(path.c_str(), &trace));
        const rendered_t first_opened = render(opened)[0];
        EXPECT_TRUE(first_opened == render(opened)[0]) << "opened";
    }
}

// An animation of frames 1 and 3 ("1,3"), each frame's camera at an
// exposure of its own (f/32 at 1/15 s in frame 3): the sequence's render of
// each frame is what the next run of the sequence renders. The preparation
// of frame 1 works out frame 2's camera, not frame 3's.
TEST_F(EnginePreparedScene, a_frame_an_animation_skips_to_renders_at_its_own_exposure) {
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    build_lamp_scene(scene, 3);
    const struct {
        float shutter, fnumber;
    } exposures[] = {{60, 4}, {250, 8}, {15, 32}};
    for (int32_t f = 0; f < 3; ++f) {
        lvx_camera_c& camera = camera_of(scene, f);
        camera.blocks[CAMERA_BLOCK_EXPOSURE].set_float(CAMERA_SHUTTER_SPEED, exposures[f].shutter);
        static_cast<lvx_diaphragm_c*>(camera.blocks[CAMERA_BLOCK_OPTICS].custom_data(CAMERA_DIAPHRAGM))
            ->fnumber_block.set_float(DIAPHRAGM_FNUMBER, exposures[f].fnumber);
    }
    scene.output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SEQUENCE);
    scene.output_block.set_text(OUTPUT_SEQUENCE, "1,3");
    std::vector<rendered_t> runs[2];
    for (std::vector<rendered_t>& run : runs) {
        scene.build_sequence();
        ASSERT_EQ(scene.current_frame, 0);
        run = render(engine, 2);
        ASSERT_EQ(scene.current_frame, 2);
    }
    EXPECT_TRUE(runs[0][0] == runs[1][0]) << "frame 1";
    EXPECT_TRUE(runs[0][1] == runs[1][1]) << "frame 3";
    EXPECT_FALSE(runs[0][0] == runs[0][1]);
}

}  // namespace
