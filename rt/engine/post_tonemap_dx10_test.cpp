// The tonemap pass on a Direct3D 10 device: a known colour through
// "ozm_tonemap_00" into the back buffer, read back and checked against the
// tonemap computed here.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/image/img.h"
#include "rt/engine/post_chain.h"
#include "rt/engine/post_texts.h"
#include "rt/hal/hal_dx10.h"
#include "rt/hal/hal_dx10_testing.h"
#include "rt/hal/hal_wnd_dx10.h"
#include "rt/hal/hal_wnd_testing.h"
#include "testing/trace_lines.h"
#include "ui/wnd_testing.h"

namespace {

// Draws one flat-coloured texture through the tonemap shader into a 64 x 64 back buffer, reads it
// back and compares three diagonal pixels with the curve worked out below.
TEST(PostTonemapDx10, AKnownColourComesOutAsTheReinhardCurveWithBurnAndGamma) {
    dx10_test_window_t test_window;
    ASSERT_TRUE(test_window.create(64, 64));
    hal_wnd_dx10_c& window = test_window.window;
    hal_c* hal = window.hal;
    window.begin_frame();
    hal->change_to_main_target();
    // The HUD projection spans the whole 64 x 64 window, so the scale and offset read from the hal
    // later place HUD coordinates in pixels.
    hal->set_hud_projection(0, 0, 64, 64);

    // As fractions of 255 the channels are about 0.784, 0.353 and 0.118; alpha 255 is expected to
    // come out unchanged.
    const uint8_t colour[4] = {200, 90, 30, 255};
    // The scene colour at the window's size: Direct3D 10 reads it at the pixel.
    img_c image(64, 64, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    for (int i = 0; i < 64 * 64; ++i) std::copy(colour, colour + 4, image.buf() + 4 * i);
    const int32_t texture = hal->create_texture(&image, 0);
    ASSERT_GE(texture, 0);
    const std::string header = tonemap_defines(false, false, 1) + post_header;
    const int32_t shader = hal->add_shader("ozm_tonemap_00", post_vertex, nullptr, post_tonemap_pixel, header.c_str());
    ASSERT_GE(shader, 0);
    const ozmsdk_format_desc_t elements[2] = {{0, 1, 0, 2}, {0, 2, 0, 2}};
    const int32_t format = hal->add_vertex_format(elements, 2, shader);
    ASSERT_GE(format, 0);

    const post_tonemap_constants_t c = post_tonemap_constants(200, 50, 220, 0);  // gain 2, key 0.5, invgamma 1/2.2
    hal->reset(HAL_RESET_ALL);
    hal->pending_vertex_format = format;
    hal->pending_shader = shader;
    const float scale[4] = {hal->hud_scale_x, hal->hud_scale_y, hal->hud_offset_x, hal->hud_offset_y};
    hal->set_shader_constant("scale", scale, 16);
    hal->set_shader_constant("gain", &c.gain, 4);
    hal->set_shader_constant("key", &c.key, 4);
    hal->set_shader_constant("invgamma", &c.invgamma, 4);
    hal->set_shader_constant("halfhfov", &c.halfhfov, 4);
    hal->set_texture("hdr", texture, hal->defaults.smp_nearst_c);
    hal->pending_blend_state = hal->defaults.bnd_put;
    hal->pending_depth_state = hal->defaults.dep_no_test;
    hal->pending_rasterizer_state = hal->defaults.ras_cull_none;
    hal->apply();
    // Four floats per vertex (stride 16), position then texture coordinate: (0,0), (128,0),
    // (0,128). The triangle's long edge lies outside the window, so it covers all 64 x 64 pixels,
    // and the texture coordinate reaches 1 at pixel 64, mapping the image once.
    const float triangle[12] = {0, 0, 0, 0, 128, 0, 2, 0, 0, 128, 0, 2};
    hal->draw_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, triangle, 3, 16);

    // The tonemap by hand: f = gain, S = f Y, v f (1 + S key) / (1 + S),
    // clamped, to the power 1/2.2.
    double v[3], y = 0;
    // Luminance weights. For this colour Y = 0.1809*0.784 + 0.8089*0.353 + 0.0102*0.118, which is
    // about 0.428, so s = 2Y is about 0.857.
    const double weights[3] = {0.180857, 0.808946, 0.010197};
    for (int k = 0; k < 3; ++k) y += weights[k] * (v[k] = colour[k] / 255.0);
    const double s = 2 * y;
    const std::vector<rgba8_t> pixels = hal_dx10_read_back(window);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Samples the diagonal at the top-left corner, the middle and the bottom-right corner: indices
    // 0, 31*64+31 and 63*64+63.
    for (size_t at : {0u, 31u, 63u}) {
        const rgba8_t& pixel = pixels[at * 64 + at];
        for (int k = 0; k < 3; ++k) {
            // Example: green gives 0.706 * 1.428 / 1.857, about 0.543, and 0.543^(1/2.2) is about
            // 0.758, roughly 193. Red passes 1, clamps and comes out as 255.
            const double out = std::pow(std::clamp(v[k] * 2 * (1 + s * 0.5) / (1 + s), 0.0, 1.0), 1 / 2.2);
            // A tolerance of one step absorbs the rounding to 8 bits.
            EXPECT_NEAR(pixel[k], out * 255, 1.0) << "channel " << k << " at " << at;
        }
        EXPECT_EQ(pixel[3], 255);
    }
    window.shutdown();
}

}  // namespace

#endif
