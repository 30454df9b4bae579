/*
 * Tests the radiance-map bake on one small model. The fixture builds a compiled triangle whose map
 * is 128 x 128. test_frag_polytope makes the triangle's fragments and map, and test_frag_gather
 * colours those fragments from normals or a frame channel and splats them into the map. The checks
 * cover the preview's row flip and display curve, one build per map unless a rebuild is asked for,
 * and which channels pass through the curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/vector.h"
#include "ozmsdk_img.h"
#include "ozmsdk_scene.h"
#include "render/frame/frame.h"
#include "rt/world/entity_model.h"
#include "rt/world/rad_spot.h"

namespace {

// A model of one right triangle with legs of 10 in the z = 0 plane, its
// normals up, compiled, with "Density" 0: a 128 x 128 radiance map.
class SdkBake : public ::testing::Test {
protected:
    void SetUp() override {
        ozmsdk_vec3_c origin(0), up(0, 0, 1), p[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
        scene.add_entity(OZMSDK_ENTITY_MODEL, "triangle", &origin);
        model.reset(static_cast<ozmsdk_entity_model_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0)));
        model->create(1);
        model->create_mesh(0, 3, 1, 0);
        for (int i = 0; i < 3; ++i) {
            model->set_mesh_v(0, i, &p[i], &up);
            // The UVs are the position over 10, so the triangle fills half of the unit square.
            ozmsdk_vec2_c uv(p[i].x / 10, p[i].y / 10);
            model->set_mesh_uv(0, i, 0, &uv);
        }
        model->set_mesh_t(0, 0, 0, 1, 2);
        scene.compile(nullptr);
        internal()->blocks[MODEL_BLOCK_MAIN].set_int(MODEL_DENSITY, 0);
    }

    ozm_entity_model_c* internal() const { return static_cast<ozm_entity_model_c*>(model->get_internal()); }
    // The map buffer is packed float RGB in rows of 128, so texel i starts at float 3 i.
    const float* texel(int32_t i) const { return reinterpret_cast<const float*>(internal()->radmap->buf()) + 3 * i; }

    ozmsdk_scene_c scene;
    std::unique_ptr<ozmsdk_entity_model_c> model;
    tvector_c<rad_spot_c> fragments{16};
};

// The normal (0, 0, 1) as a colour, 0.5 + 0.5 n.
constexpr float normal_rgb[3] = {0.5f, 0.5f, 1.0f};

TEST_F(SdkBake, TheMapIsBuiltOnceUnlessRebuiltAndPreviewedThroughTheDisplayCurve) {
    EXPECT_EQ(model->get_density(), 128);
    ozmsdk_img_c preview;
    const int n = model->test_frag_polytope(nullptr, &preview, false, &fragments);
    ASSERT_GT(n, 0);
    EXPECT_EQ(fragments.cnt(), n);
    ASSERT_NE(internal()->radmap, nullptr);
    EXPECT_EQ(internal()->radmap->w(), 128);
    ASSERT_EQ(preview.w(), 128);
    ASSERT_EQ(preview.h(), 128);
    ASSERT_EQ(preview.format(), OZMSDK_IMG_FORMAT_RGB8);
    // Preview row y is map row 127 - y, each channel 255 (c clamped)^(1 / 2.2).
    int covered = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // Preview row 0 shows map row 127: the image is flipped top to bottom.
            const float* c = texel((127 - y) * 128 + x);
            const unsigned char* shown = preview.buf() + 3 * (y * 128 + x);
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(shown[k], 255 * std::pow(std::fmin(1.0f, std::fmax(0.0f, c[k])), 1 / 2.2f), 1.0f);
            // A texel counts only if it holds the normal colour exactly, showing that the first
            // build fills covered texels with normals.
            covered += c[0] == normal_rgb[0] && c[2] == normal_rgb[2];
        }
    EXPECT_GT(covered, 0);

    // A second call without rebuild makes no fragments and leaves the list as it was; with rebuild
    // true it makes all n again.
    EXPECT_EQ(model->test_frag_polytope(nullptr, nullptr, false, &fragments), 0);
    EXPECT_EQ(fragments.cnt(), n);
    EXPECT_EQ(model->test_frag_polytope(nullptr, nullptr, true, nullptr), n);
}

TEST_F(SdkBake, GatheringNormalsStoresThemLinear) {
    model->test_frag_polytope(nullptr, nullptr, true, &fragments);
    scene.test_frag_gather(&fragments, nullptr, 0, true);
    // 0.5 through the 2.2 curve is about 0.218; 1 stays 1.
    const float linear[3] = {std::pow(0.5f, 2.2f), std::pow(0.5f, 2.2f), 1};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(fragments[0].color[k], linear[k], 1e-5f);
    const float* c = texel(fragments[0].texel);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], linear[k], 1e-4f);
}

TEST_F(SdkBake, OcclusionIsClampedAndLightIsStoredAsRead) {
    model->test_frag_polytope(nullptr, nullptr, true, &fragments);
    ASSERT_GE(fragments.cnt(), 3);
    channel_enables_t enables{};
    enables.channel[FRAME_CHANNEL_LAYER0] = enables.channel[FRAME_CHANNEL_AO] = 1;
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_FULL, 128, 128, 1, &enables));
    // Fragment i reads pixel (i % width, i / width), so fragments 0, 1 and 2 read pixels (0, 0),
    // (1, 0) and (2, 0).
    frame.channel(FRAME_CHANNEL_AO)->add_scalar(0, 0, 1.5f);
    frame.channel(FRAME_CHANNEL_AO)->add_scalar(1, 0, 0.5f);
    frame.channel(FRAME_CHANNEL_LAYER0)->add(2, 0, color3_t{2, 3, 4});
    // One sample per pixel: the readers' scale is 1.
    for (int i = 0; i < frame.width() * frame.height(); ++i) frame.count_sample();
    frame.update_scale();
    ASSERT_EQ(frame.display_scale(), 1.0f);

    scene.test_frag_gather(&fragments, &frame, FRAME_CHANNEL_AO, false);
    // AO passes through the curve after clamping: 1.5 clamps to 1 and stays 1, 0.5 becomes about
    // 0.218, and the unset pixel gives 0.
    EXPECT_FLOAT_EQ(fragments[0].color[0], 1);
    EXPECT_NEAR(fragments[1].color[1], std::pow(0.5f, 2.2f), 1e-6f);
    EXPECT_EQ(fragments[2].color[2], 0);
    scene.test_frag_gather(&fragments, &frame, FRAME_CHANNEL_LAYER0, false);
    // LAYER0 is light, not data: 2 and 4 are stored as read, with no clamp or curve.
    EXPECT_FLOAT_EQ(fragments[2].color[0], 2);
    EXPECT_FLOAT_EQ(fragments[2].color[2], 4);
}

}  // namespace
