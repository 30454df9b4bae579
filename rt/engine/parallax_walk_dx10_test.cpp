// The parallax walk of the BRDF programs on a Direct3D 10 device, in the
// form this machine's compiler takes: a flat displacement map seen at a
// slant, the walk's end read back through a reflectance map whose texels
// count along u, against where the view ray meets the map.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "rt/engine/shader_set.h"
#include "rt/engine/shader_set_texts.h"
#include "rt/hal/hal_dx10.h"
#include "rt/hal/hal_dx10_testing.h"

namespace {

// A side x 2 RGBA8 texture (a single row would make a 1D one), column i
// being texel(i).
int32_t texture_of(hal_c& hal, int32_t side, rgba8_t (*texel)(int32_t)) {
    img_c image(side, 2, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    for (int32_t i = 0; i < 2 * side; ++i) {
        const rgba8_t value = texel(i % side);
        std::copy(value.begin(), value.end(), image.buf() + 4 * i);
    }
    return hal.create_texture(&image, 0);
}

// Where the walk ends along u, in the middle of the window, for materials
// of small and large "Height" (hdisp = 100 / Height).
TEST(ParallaxWalkDx10, TheWalkMeetsAFlatMapWhereTheViewRayDoesWhateverTheHeight) {
    dx10_test_window_t test;
    if (!test.create(16, 16)) GTEST_SKIP() << "no Direct3D 10 device";
    hal_wnd_dx10_c& window = test.window;
    hal_dx10_c& hal = *static_cast<hal_dx10_c*>(window.hal);
    brdf_permutation_t diffuse;
    diffuse.kind = brdf_diffuse;
    diffuse.disp_map = 1;
    diffuse.radmap = 1;
    const std::string header = brdf_subset_define + brdf_defines(diffuse) + brdf_env_header;
    const int32_t shader = hal.add_shader("walk", brdf_full_vertex, nullptr, brdf_env_pixel, header.c_str());
    ASSERT_GE(shader, 0);
    // VsIn: position, then texture coordinates 0 to 4 (uv, normal, tangent,
    // binormal, radiance-map uv).
    const ozmsdk_format_desc_t elements[6] = {{0, 1, 0, 4}, {0, 2, 0, 2}, {0, 2, 0, 3},
                                              {0, 2, 0, 3}, {0, 2, 0, 3}, {0, 2, 0, 2}};
    const int32_t format = hal.add_vertex_format(elements, 6, shader);
    ASSERT_GE(format, 0);
    // The map: straight up ((0.5, 0.5, 1) as colour) at height 128 / 255
    // everywhere. The reflectance: texel i is i, so the byte drawn tells
    // the texel the walk ended on.
    const int32_t disp = texture_of(hal, 4, [](int32_t) { return rgba8_t{128, 128, 255, 128}; });
    const int32_t ref0 = texture_of(hal, 256, [](int32_t i) {
        const auto v = uint8_t(i);
        return rgba8_t{v, v, v, 255};
    });
    const int32_t white = texture_of(hal, 1, [](int32_t) { return rgba8_t{255, 255, 255, 255}; });
    ASSERT_TRUE(disp >= 0 && ref0 >= 0 && white >= 0);
    const int32_t nearest = hal.defaults.smp_nearst_c, wrap = hal.defaults.smp_nearst_w;

    // Every vertex at uv (0.6, 0.25) with the surface frame (x, y, z); the
    // eye so far back along -(a, 0, 1) that the view direction is the same
    // over the window.
    const float a = 0.1f, u0 = 0.6f;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float eye[3] = {-a * 10000.0f, 0, -10000.0f};
    std::vector<float> triangle;
    const float corners[3][2] = {{-1, 1}, {3, 1}, {-1, -3}};
    for (const auto& c : corners) {
        const float vertex[17] = {c[0], c[1], 0.5f, 1, u0, 0.25f, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0.5f, 0.5f};
        triangle.insert(triangle.end(), vertex, vertex + 17);
    }

    for (const float height : {20.0f, 400.0f, 2500.0f}) {  // the material's "Height" row
        window.begin_frame();
        hal.change_to_main_target();
        const float black[4] = {0, 0, 0, 1};
        hal.clear(true, true, black, 1);
        hal.reset(HAL_RESET_ALL);
        hal.pending_shader = shader;
        hal.pending_vertex_format = format;
        hal.pending_depth_state = hal.defaults.dep_no_test;
        for (const char* matrix : {"mvp", "mvm", "tcm", "ilcs"})
            hal.set_shader_constant(matrix, identity, sizeof identity);
        hal.set_shader_constant("camp", eye, sizeof eye);
        const float hdisp = 100.0f / height, one = 1.0f, none = 0.0f, nd = 1.5f;
        hal.set_shader_constant("hdisp", &hdisp, sizeof hdisp);
        for (const char* unit : {"weig", "factor", "roug"}) hal.set_shader_constant(unit, &one, sizeof one);
        hal.set_shader_constant("bump", &none, sizeof none);
        hal.set_shader_constant("nd", &nd, sizeof nd);
        hal.set_texture("disp", disp, wrap);
        hal.set_texture("ref0", ref0, nearest);
        hal.set_texture("rad", white, nearest);
        hal.draw_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, triangle.data(), 3, 17 * sizeof(float));
        const rgba8_t drawn = hal_dx10_read_back(window)[8 * 16 + 8];

        // The ray goes down 0.001 hdisp in height for 0.001 tan(theta) sin(theta)
        // along u (the walk's own measure), so it meets height w after
        // (1 - w) tan(theta) sin(theta) / hdisp, tan(theta) = a.
        const double w = 128.0 / 255.0;
        const double u = u0 + (1 - w) * a * (a / std::sqrt(1.0 + a * a)) / hdisp;
        // The texel drawn, the program having gamma-expanded it.
        const double texel = 255 * std::pow(drawn[0] / 255.0, 1 / 2.2);
        EXPECT_NEAR(texel, std::floor(u * 256), 2.0) << "Height " << height << ": the walk should end at u " << u;
    }
    window.shutdown();
}

}  // namespace

#endif
