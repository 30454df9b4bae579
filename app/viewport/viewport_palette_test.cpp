#include "app/viewport/viewport_palette.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/scene.h"

namespace {

// The first layer's colour row made a flat spectrum of that value.
void flat_first_layer(material_c& material, double value) {
    auto* colour = static_cast<spectrum_value_t*>(material.layer(0)->blocks[1].custom_data(0));
    ASSERT_NE(colour, nullptr);
    for (double& band : colour->spectrum.v) band = value;
}

// A flat reflectance r shows as r ^ (1 / 2.2) in every channel.
float grey(const viewport_palette_c& palette, const material_c* material) {
    float rgb[3];
    palette.color(material, rgb);
    EXPECT_NEAR(rgb[0], rgb[1], 0.02f);
    EXPECT_NEAR(rgb[1], rgb[2], 0.02f);
    return rgb[1];
}

}  // namespace

// The engine thread sees a material's colour as it was handed over: an edit
// of the material reaches it only with the next refresh.
TEST(ViewportPalette, ColoursReachTheReaderOnlyWhenHandedOver) {
    lvx_scene_c scene;
    material_c* basic = scene.get_material("basic");
    material_c* group = scene.get_material("group");
    basic->add_layer(LAYER_BASIC);
    flat_first_layer(*basic, 0.25);
    group->add_layer(LAYER_GROUP);
    const material_c stranger;

    viewport_palette_c palette;
    EXPECT_NEAR(grey(palette, basic), 1, 0);  // nothing handed over yet
    EXPECT_TRUE(palette.refresh(&scene));
    EXPECT_FALSE(palette.refresh(&scene));  // nothing changed
    EXPECT_NEAR(grey(palette, basic), std::pow(0.25f, 1 / 2.2f), 0.02f);
    EXPECT_EQ(grey(palette, group), 1);
    EXPECT_EQ(grey(palette, &stranger), 1);
    EXPECT_EQ(grey(palette, nullptr), 1);

    flat_first_layer(*basic, 0.0);
    EXPECT_NEAR(grey(palette, basic), std::pow(0.25f, 1 / 2.2f), 0.02f);
    EXPECT_TRUE(palette.refresh(&scene));
    EXPECT_NEAR(grey(palette, basic), 0, 1e-6f);

    // The editor deletes the layer: white, a material without layers.
    basic->delete_layer(0);
    EXPECT_TRUE(palette.refresh(&scene));
    EXPECT_EQ(grey(palette, basic), 1);
    // No scene: every material is a stranger.
    EXPECT_TRUE(palette.refresh(nullptr));
    EXPECT_EQ(grey(palette, group), 1);
}

// A reader on another thread, as the engine's frames are, while the owning
// thread edits the layers in place and hands the colours over: each colour
// read is one that was handed over (black or white), never a mix.
TEST(ViewportPalette, AReaderThreadSeesOnlyHandedOverColoursWhileTheMaterialIsEdited) {
    lvx_scene_c scene;
    material_c* material = scene.get_material("edited");
    viewport_palette_c palette;
    palette.refresh(&scene);

    std::atomic<bool> done{false};
    std::atomic<int32_t> mixed{0};
    std::thread reader([&] {
        while (!done.load()) {
            float rgb[3];
            palette.color(material, rgb);
            for (float c : rgb)
                if (!(std::fabs(c) < 1e-6f || std::fabs(c - 1) < 0.02f)) ++mixed;
        }
    });
    for (int32_t i = 0; i < 500; ++i) {
        material->add_layer(LAYER_BASIC);
        flat_first_layer(*material, 0.0);
        palette.refresh(&scene);
        material->delete_layer(0);
        palette.refresh(&scene);
    }
    done = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}
