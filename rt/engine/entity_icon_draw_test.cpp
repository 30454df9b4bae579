#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rt/engine/ozm_engine.h"
#include "rt/scene/camera.h"
#include "rt/world/entity_plain.h"
#include "testing/hal_recording.h"

namespace {

constexpr float pi = 3.14159265358979323846f;

// Keeps the vertices of the textured draws besides the recorded calls.
class hal_vertices_c : public hal_recording_c {
public:
    void draw_textured(int32_t kind, const ozmsdk_hal_vt_t* vertices, int32_t count, int32_t texture,
                       int32_t sampler, int32_t blend, int32_t depth, const float* rgba) override {
        strip.assign(vertices, vertices + count);
        hal_recording_c::draw_textured(kind, vertices, count, texture, sampler, blend, depth, rgba);
    }
    std::vector<ozmsdk_hal_vt_t> strip;
};

class EntityIconDraw : public ::testing::Test {
protected:
    void SetUp() override {
        hal.create_default_states();
        hal.viewport_width = 640;
        hal.viewport_height = 480;
        hal.calls.clear();
        engine.hal = &hal;
        engine.res.tex_entities = 7;
        tag.set_O({10, 0, 0});  // the middle of the default camera's view
    }
    std::string last_call() const { return hal.calls.empty() ? "" : hal.calls.back(); }

    hal_vertices_c hal;
    ozm_engine_c engine;  // its camera is the default one
    ozm_entity_tag_c tag;
};

TEST_F(EntityIconDraw, CellQuadAroundTheOriginsPixel) {
    tag.draw_icon(&engine, 0);
    // The tag's cell 63, the last of the atlas: column 7, row 7.
    ASSERT_EQ(hal.strip.size(), 4u);
    const float lo = 224.5f / 256, hi = 256.5f / 256;
    const ozmsdk_hal_vt_t expected[4] = {
        {304, 224, lo, lo}, {304, 256, lo, hi}, {336, 224, hi, lo}, {336, 256, hi, hi}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hal.strip[size_t(i)].x, expected[i].x) << i;
        EXPECT_EQ(hal.strip[size_t(i)].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(hal.strip[size_t(i)].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(hal.strip[size_t(i)].v, expected[i].v) << i;
    }
    EXPECT_EQ(last_call(), "draw_textured 2 count 4 texture 7 sampler " + std::to_string(hal.defaults.smp_linear_c) +
                               " blend " + std::to_string(hal.defaults.bnd_bnd) + " depth " +
                               std::to_string(hal.defaults.dep_no_test) + " color 1 1 1 1");
    // The window's pixels as the 2-D layer.
    EXPECT_FLOAT_EQ(hal.hud_scale_x, 2.0f / 640);
    EXPECT_FLOAT_EQ(hal.hud_scale_y, -2.0f / 480);

    // Half a pixel off the centre moves the quad by one pixel at most.
    ozm_entity_particles_c particles;  // cell 6: column 6, row 0
    particles.set_O({10, -0.01f, 0.02f});
    particles.draw_icon(&engine, 0);
    EXPECT_FLOAT_EQ(hal.strip[0].u, 192.5f / 256);
    EXPECT_FLOAT_EQ(hal.strip[0].v, 0.5f / 256);
    // The pixel (320.457, 239.086): 45.7 pixels per unit at depth 10.
    EXPECT_EQ(hal.strip[0].x, 304.0f);
    EXPECT_EQ(hal.strip[0].y, 223.0f);
}

TEST_F(EntityIconDraw, SelectedIconsPulseInYellow) {
    tag.selected = true;
    tag.draw_icon(&engine, 0);
    EXPECT_NE(last_call().find("color 1 1 0 1"), std::string::npos) << last_call();
    tag.draw_icon(&engine, int32_t(100 * pi));
    float c[4] = {};
    const std::string call = last_call();
    ASSERT_EQ(std::sscanf(call.c_str() + call.find("color"), "color %g %g %g %g", &c[0], &c[1], &c[2], &c[3]), 4);
    EXPECT_NEAR(c[0], 0, 1e-5f);  // black half a period on
    EXPECT_NEAR(c[1], 0, 1e-5f);
    EXPECT_EQ(c[2], 0.0f);
    EXPECT_EQ(c[3], 1.0f);
}

TEST_F(EntityIconDraw, NothingOutOfView) {
    tag.set_O({-10, 0, 0});  // behind the camera
    tag.draw_icon(&engine, 0);
    tag.set_O({10, 30, 0});  // beside the view
    tag.draw_icon(&engine, 0);
    EXPECT_TRUE(hal.calls.empty());
    EXPECT_TRUE(hal.strip.empty());
}

}  // namespace
