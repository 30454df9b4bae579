// The graphics and helper families over the recording back end: what each
// wrapper call sends to the graphics layer.
#include "ozmsdk_hal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ozmsdk_engine.h"
#include "ozmsdk_img.h"
#include "rt/engine/ozm_engine.h"
#include "rt/hal/hal_wnd_dx9.h"
#include "testing/hal_recording.h"
#include "ui/wnd_testing.h"

namespace {

// An engine handle over an engine object of the test's; it deletes nothing.
struct held_engine_t : ozmsdk_engine_c {
    explicit held_engine_t(ozm_engine_c* engine) { internal = engine; }
    // Nulling internal before the base destructor runs leaves that destructor no engine to act on,
    // so the engine object stays with the fixture or test body that made it.
    ~held_engine_t() override { internal = nullptr; }
};

class SdkHal : public ::testing::Test {
protected:
    void SetUp() override {
        // Default states are made first and the call log is cleared last, so nothing recorded
        // while making them shows in a test's expected list. The DX9C setting is what lets the
        // immediate draws and grabs through.
        recording.create_default_states();
        engine.hal = &recording;
        engine.params.hal = OZMSDK_HAL_DX9C;
        recording.calls.clear();
    }

    // Members are built in declaration order. The engine exists before handle takes its address,
    // and handle exists before hal wraps it, so reordering these would hand a wrapper an unbuilt
    // object.
    hal_recording_c recording;
    ozm_engine_c engine;
    held_engine_t handle{&engine};
    ozmsdk_hal_c hal{&handle};
};

TEST_F(SdkHal, ImmediateDrawsTakeTheirVertexSizeAndPrimitiveCountFromTheFloatCount) {
    // Sized for the largest row, 57600 floats and 9600 indices, so every row stays inside both
    // buffers.
    const std::vector<float> vertices(57600);
    const std::vector<unsigned short> indices(9600);
    struct row_t {
        // All five immediate draws share this signature, so one table drives them through a
        // member-function pointer; n counts floats, not vertices.
        bool (ozmsdk_hal_c::*draw)(const void*, const unsigned short*, int);
        int n;
        const char* sent;
    };
    // The vertex count is n over the floats per vertex, which is the stride divided by 4. For
    // draw_linear, 57600 floats at 24 bytes (6 floats) each give 9600 vertices; for draw_flat, 30
    // floats at 20 bytes give 6.
    const row_t rows[] = {
        {&ozmsdk_hal_c::draw_flat, 30, "draw_indexed_from_memory 0 vertices 6 stride 20 primitives 2"},
        {&ozmsdk_hal_c::draw_none, 12, "draw_indexed_from_memory 4 vertices 4 stride 12 primitives 2"},
        {&ozmsdk_hal_c::draw_linear, 57600, "draw_indexed_from_memory 2 vertices 9600 stride 24 primitives 3198"},
        {&ozmsdk_hal_c::draw_normal, 48, "draw_indexed_from_memory 0 vertices 6 stride 32 primitives 2"},
        {&ozmsdk_hal_c::draw_normal2, 84, "draw_indexed_from_memory 0 vertices 6 stride 56 primitives 2"},
    };
    for (const row_t& row : rows) {
        // Cleared for each row so that each expected list holds only that row's one call.
        recording.calls.clear();
        EXPECT_TRUE((hal.*row.draw)(vertices.data(), indices.data(), row.n)) << row.sent;
        EXPECT_EQ(recording.calls, std::vector<std::string>{row.sent});
    }
}

TEST_F(SdkHal, ImmediateDrawsAndGrabsDoNothingUnlessDirect3D9Runs) {
    // Under a hal other than Direct3D 9, the draws and the grab return false, leave the image as
    // it was and record nothing.
    engine.params.hal = OZMSDK_HAL_RTRT;
    const float vertices[30] = {};
    const unsigned short indices[6] = {};
    EXPECT_FALSE(hal.draw_flat(vertices, indices, 30));
    EXPECT_FALSE(hal.draw_none(vertices, indices, 30));
    ozmsdk_img_c image(2, 1, OZMSDK_IMG_FORMAT_RGBA8);
    EXPECT_FALSE(hal.grab_texture(&image, 0));
    EXPECT_EQ(image.w(), 2);
    EXPECT_EQ(image.format(), OZMSDK_IMG_FORMAT_RGBA8);
    EXPECT_TRUE(recording.calls.empty());

    // A back end that cannot read targets back refuses even under Direct3D 9.
    engine.params.hal = OZMSDK_HAL_DX9C;
    EXPECT_FALSE(hal.grab_texture(&image, 0));
    EXPECT_FALSE(hal.grab_texture(nullptr, 0));
}

TEST_F(SdkHal, StatesReachTheGraphicsLayerInItsCodes) {
    // Each added state takes the next index after the preset ones, starting at 3 for rasterizer, 2
    // for depth and 8 for sampler states. Cull NONE, BACK and FRONT reach the layer as 1, 3 and 2;
    // solid fill goes as 3 and wireframe as 2, and the out-of-range fill 7 is also sent as 3.
    // Trilinear clamp becomes filter 3 with all three axes clamped, and nearest wrap becomes
    // filter 0 with none clamped.
    const int none_solid = hal.add_rasterizer_state(OZMSDK_CULL_NONE, OZMSDK_FILL_SOLID);
    hal.add_rasterizer_state(OZMSDK_CULL_BACK, OZMSDK_FILL_WIREFRAME);
    hal.add_rasterizer_state(OZMSDK_CULL_FRONT, OZMSDK_FILL_MODE(7));
    hal.add_depth_state(true, false);
    hal.add_sampler_state(OZMSDK_FILTER_TRILINEAR, OZMSDK_ADDRESS_CLAMP);
    hal.add_sampler_state(OZMSDK_FILTER_NEAREST, OZMSDK_ADDRESS_WRAP);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{
                                   "add_rasterizer_state 3 cull 1 fill 3 msaa 1",
                                   "add_rasterizer_state 4 cull 3 fill 2 msaa 1",
                                   "add_rasterizer_state 5 cull 2 fill 3 msaa 1",
                                   "add_depth_state 2 test 1 write 0 cmp 4",
                                   "add_sampler_state 8 filter 3 clamp 111 extra 0",
                                   "add_sampler_state 9 filter 0 clamp 000 extra 0",
                               }));
    // The same codes as the preset made with the device.
    EXPECT_EQ(none_solid, 3);
    EXPECT_EQ(hal.ras_cull_none(), 0);
    EXPECT_EQ(hal.smp_trlinr_c(), 3);
    EXPECT_EQ(hal.smp_trlinr_w(), 7);
    EXPECT_EQ(hal.dep_no_write(), 1);
}

TEST_F(SdkHal, TargetsConstantsAndClearGoThrough) {
    EXPECT_EQ(hal.add_render_target(64, 32, OZMSDK_IMG_FORMAT_RGBA8), 0);
    // The graphics layer's own depth format passes through the enum cast unchanged and is logged
    // as format 24.
    EXPECT_EQ(hal.add_render_depth(64, 32, OZMSDK_IMG_FORMAT(HAL_FORMAT_DEPTH24)), 1);
    const ozmsdk_vec4_c blue(0, 0, 1, 1);
    // Each clear logs the colour and depth flags, then the four colour channels, then the depth
    // value. A null colour is sent as 0 0 0 0, as the second line shows.
    hal.clear(true, false, &blue, 1);
    hal.clear(false, true, nullptr, 0.5f);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{
                                   "add_render_target 0 64x32 format 4 samples 0 flags 0",
                                   "add_render_depth 1 64x32 format 24 samples 0 flags 0",
                                   "clear 1 0 0 0 1 1 1",
                                   "clear 0 1 0 0 0 0 0.5",
                               }));
    // Shader and blend choices are checked in the recording's pending fields, not in the call log;
    // bnd_add's preset index arrives unchanged.
    hal.set_shader(5);
    hal.set_blend_state(hal.bnd_add());
    EXPECT_EQ(recording.pending_shader, 5);
    EXPECT_EQ(recording.pending_blend_state, recording.defaults.bnd_add);
}

TEST_F(SdkHal, AHandleWithoutAnEngineCreatesNothing) {
    // A default-built engine handle wraps no engine, and a null handle wraps nothing. Both leave
    // internal null, so creators return -1 and draws return false without reaching any back end.
    ozmsdk_engine_c empty;
    ozmsdk_hal_c none(&empty);
    ozmsdk_hal_c null(nullptr);
    EXPECT_EQ(none.get_internal(), nullptr);
    EXPECT_EQ(none.add_depth_state(true, true), -1);
    EXPECT_EQ(null.bnd_put(), -1);
    EXPECT_FALSE(null.draw_flat(nullptr, nullptr, 30));
}

// A Direct3D 9 device of the engine's kind: a target cleared through the
// wrapper comes back as RGB bytes.
TEST(SdkHalDx9, GrabTextureReadsTheTargetAsRgb) {
    call_log_t log;
    recording_wnd_c parent(log);
    // This test needs a real window and Direct3D 9 device; the asserts stop it wherever either
    // cannot be made.
    ASSERT_NE(make_test_popup(parent), nullptr);
    hal_wnd_dx9_c window(test_instance());
    window.width = 32;
    window.height = 16;
    ASSERT_TRUE(window.init_api());
    ASSERT_TRUE(window.create_device(HAL_WND_EMBEDDED, parent.hwnd));
    ozm_engine_c engine;
    // The engine draws through the window's own back end, so here the wrapper drives the device
    // rather than the recording.
    engine.hal = window.back_end();
    engine.params.hal = OZMSDK_HAL_DX9C;
    held_engine_t handle(&engine);
    ozmsdk_hal_c hal(&handle);

    const int target = hal.add_render_target(5, 3, OZMSDK_IMG_FORMAT_RGBA8);
    ASSERT_GE(target, 0);
    hal.change_render_target(target, -1);
    const ozmsdk_vec4_c color(1, 0.4f, 0.2f, 1);  // 255, 102, 51
    hal.clear(true, false, &color, 1);
    ozmsdk_img_c image;
    // The 5x3 RGBA8 target comes back as a 5x3 RGB8 image with alpha dropped, so the first pixel
    // is the clear colour's three bytes.
    ASSERT_TRUE(hal.grab_texture(&image, target));
    EXPECT_EQ(image.w(), 5);
    EXPECT_EQ(image.h(), 3);
    EXPECT_EQ(image.format(), OZMSDK_IMG_FORMAT_RGB8);
    EXPECT_EQ(image.bytes_per_pixel(), 3);
    EXPECT_EQ(std::vector<int>(image.buf(), image.buf() + 3), (std::vector<int>{255, 102, 51}));
    EXPECT_FALSE(hal.grab_texture(&image, -1));
    window.shutdown();
}

TEST(SdkImg, CopiesHoldTheirOwnPixels) {
    // The copy constructor gives the copy its own pixel buffer, so a write to one image or destroy
    // on the other leaves the copy as it was.
    ozmsdk_img_c image(3, 2, OZMSDK_IMG_FORMAT_RGB8);
    EXPECT_EQ(image.bytes_per_pixel(), 3);
    image.buf()[0] = 200;
    ozmsdk_img_c copy(image);
    copy.buf()[0] = 7;
    EXPECT_EQ(image.buf()[0], 200);
    EXPECT_NE(copy.buf(), image.buf());
    image.destroy();
    EXPECT_EQ(image.w(), 0);
    EXPECT_EQ(copy.w(), 3);
}

}  // namespace
