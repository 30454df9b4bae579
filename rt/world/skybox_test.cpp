#include "rt/world/skybox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "render/material/map.h"
#include "render/material/submap.h"
#include "render/material/submap_bitmap.h"
#include "rt/world/scene.h"
#include "rt/world/terrain.h"
#include "testing/hal_recording.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

std::string blocks_text(const ozm_skybox_c& skybox) {
    return captured_file_output([&](std::FILE* file) { skybox.write_blocks(file); });
}

void point_at(pblock_c& block, const std::string& path) {
    auto* map = static_cast<lvx_map_c*>(block.custom_data(SKYBOX_MAP));
    map->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, path.c_str());
}

// Names, descriptions, ids and defaults of a block, one line per value.
std::string block_shape(const pblock_c& block) {
    std::string shape = std::string(block.name) + ": " + block.description + "\n";
    for (int32_t i = 0; i < block.value_count(); ++i) {
        const pvalue_c& v = *block.value(i);
        shape += std::to_string(v.id) + " " + v.name + " / " + v.description;
        if (!v.custom) shape += " = " + std::to_string(block.get_int(i));
        if (v.units) shape += std::string(" [") + v.units + "]";
        shape += "\n";
    }
    return shape;
}

TEST(Skybox, BlocksAsTheEditorsShowThem) {
    ozm_skybox_c skybox;
    EXPECT_EQ(block_shape(skybox.sky_block), "sky: Physical sky\n0 Use / Use physical sky = 0\n1 Dome / Physical sky dome\n");
    EXPECT_EQ(block_shape(skybox.env),
              "env: Environment mapping\n0 Use / Use environment = 0\n1 Color / Environment color\n"
              "2 Map / Environment map\n3 Angle / Environment angle = 0 [\xBA]\n4 Power / Environment power = 100 [%]\n");
    EXPECT_EQ(block_shape(skybox.bkg),
              "bkg: Background mapping\n0 Use / Use background = 0\n1 Color / Background color\n"
              "2 Map / Background map\n4 Power / Background power = 100 [%]\n");
    EXPECT_EQ(skybox.env_texture, -1);
    EXPECT_EQ(skybox.backplate_texture, -1);
    EXPECT_TRUE(skybox.dirty);

    ozm_terrain_c terrain;
    EXPECT_EQ(block_shape(terrain.terrain),
              "terrain: Terrain properties\n0 Sun shadows / Use Sun shadows = 1\n"
              "1 Detail dist / Detail textures distance = 1000 [m]\n2 Wind angle / Wind yaw angle = 45 [\xBA]\n"
              "3 Wind speed / Wind speed = 1 [m/s]\n");
    const std::string distance_rows = "0 Max dist / Maximum distance = 1000 [m]\n"
                                      "1 Env multiplier / Environment multiplier = 100 [%]\n";
    EXPECT_EQ(block_shape(terrain.fog), "fog: Fog properties\n" + distance_rows);
    ozm_ocean_c ocean;
    EXPECT_EQ(block_shape(ocean.ocean), "ocean: Ocean properties\n" + distance_rows);
}

TEST(Skybox, UseRowsMarkItDirty) {
    ozm_skybox_c skybox;
    for (pblock_c* block : {&skybox.sky_block, &skybox.env, &skybox.bkg}) {
        skybox.dirty = false;
        block->set_int(SKYBOX_USE, 1);
        block->notify_changed(SKYBOX_USE);
        EXPECT_TRUE(skybox.dirty) << block->name;
    }
}

TEST(Skybox, EnvThenBkgWrittenOneTabInAndReadBack) {
    ozm_skybox_c skybox;
    const std::string defaults = blocks_text(skybox);
    // Only the colour and map rows, which are always written.
    EXPECT_EQ(defaults.rfind("\tenvDef", 0), 0u) << defaults;
    const size_t bkg_at = defaults.find("\n\n\tbkgDef");
    ASSERT_NE(bkg_at, std::string::npos) << defaults;
    for (const char* absent : {"power", "use", "angle", "sky"}) {
        EXPECT_EQ(defaults.find(absent), std::string::npos) << absent << " in " << defaults;
    }

    skybox.env.set_int(SKYBOX_USE, 1);
    skybox.env.set_int(SKYBOX_ANGLE, -45);
    skybox.bkg.set_int(skybox_bkg_power_value, 250);
    const std::string changed = blocks_text(skybox);
    const std::string mapping_rows =
        "\t\tColor\n\t\t{\n\t\t\tmode rgbsl\n\t\t\trgb 16777215\n\t\t}\n\n"
        "\t\tMap\n\t\t{\n\t\t\tactive 0\n\t\t\tfactor 100.000000\n\t\t\tpath \"\"\n\n"
        "\t\t\tsubmapDef\n\t\t\t{\n\t\t\t\ttype bitmap\n\n\t\t\t}\n\n\t\t}\n\n";
    EXPECT_EQ(without_cr(changed), "\tenvDef\n\t{\n\t\tuse 1\n" + mapping_rows + "\t\tangle -45\n\t}\n\n" +
                                       "\tbkgDef\n\t{\n" + mapping_rows + "\t\tpower 250\n\t}\n");

    parsed_text_c parsed(changed);
    ozm_skybox_c loaded;
    loaded.read_blocks(&parsed.root);
    EXPECT_EQ(loaded.env.get_int(SKYBOX_USE), 1);
    EXPECT_EQ(loaded.env.get_int(SKYBOX_ANGLE), -45);
    EXPECT_EQ(loaded.bkg.get_int(skybox_bkg_power_value), 250);
    EXPECT_FLOAT_EQ(loaded.bkg_factor(), 2.5f);
    EXPECT_EQ(blocks_text(loaded), changed);
}

class SkyboxDraw : public ::testing::Test {
protected:
    void SetUp() override {
        hal.create_default_states();
        resources = {7, 8, 1, 2, 3, 4};
        hal.shader_names = {"zero", "ozm_env", "two", "ozm_bkg"};
        skybox.env_texture = 11;
        skybox.backplate_texture = 12;
        hal.calls.clear();
    }
    std::string sampler() const { return std::to_string(hal.defaults.smp_linear_c); }
    std::string states() const {
        return "depth_state " + std::to_string(hal.defaults.dep_no_write) + " / blend_state " +
               std::to_string(hal.defaults.bnd_put);
    }
    std::string joined() const {
        std::string all;
        for (const std::string& call : hal.calls) all += call + " / ";
        return all;
    }

    hal_recording_c hal;
    ozm_sky_resources_t resources;
    ozm_skybox_c skybox;
    const float mvp[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
};

TEST_F(SkyboxDraw, EnvironmentPassDrawsTheDomeWithTheCube) {
    skybox.env.set_int(skybox_env_power_value, 50);
    skybox.render_sky(hal, resources, mvp);
    EXPECT_EQ(joined(),
              "constant mvp 1 0 0 0 0 2 0 0 0 0 3 0 0 0 0 1 / constant factor 0.5 / texture cube 11 " + sampler() +
                  " / shader 1 / vertex_format 2 / vertex_buffer 0 7 0 / index_buffer 8 / " + states() +
                  " / draw_indexed 2 first 0 count 800 vertices 0+441 / ");
}

TEST_F(SkyboxDraw, BackgroundUseDrawsTheBackplateAndNeverTheCube) {
    for (int32_t env_use : {0, 1}) {
        skybox.env.set_int(SKYBOX_USE, env_use);
        skybox.bkg.set_int(SKYBOX_USE, 1);
        skybox.bkg.set_int(skybox_bkg_power_value, 300);
        hal.calls.clear();
        hal.reset_device_state();
        skybox.render_sky(hal, resources, mvp);
        // The virtual 1024 x 768 screen: 2 / 1024, -2 / 768.
        EXPECT_EQ(joined(), "constant scale 0.00195312 -0.00260417 -1 1 / constant factor 3 / texture base 12 " +
                                sampler() + " / shader 3 / vertex_format 4 / " + states() +
                                " / draw_from_memory 0 count 3 stride 16 / ")
            << env_use;
        EXPECT_EQ(joined().find("cube"), std::string::npos);
        EXPECT_EQ(joined().find("draw_indexed"), std::string::npos);
    }
}

// Keeps the texels of every texture made.
struct texture_keeping_hal_c : hal_recording_c {
    int32_t create_texture(img_c* image, int32_t flags) override {
        const int32_t h = hal_recording_c::create_texture(image, flags);
        if (h >= 0) {
            const float* t = reinterpret_cast<const float*>(image->buf());
            texels.emplace_back(t, t + image->byte_size(0, image->mip_count) / 4);
        }
        return h;
    }
    std::vector<std::vector<float>> texels;
};

class SkyboxBuild : public temp_folder_test {
protected:
    // A grey latitude-longitude picture, 0.5 in every channel.
    std::string grey_picture() {
        img_c picture(16, 8, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
        float* p = reinterpret_cast<float*>(picture.buf());
        for (int32_t i = 0; i < 16 * 8 * 3; ++i) p[i] = 0.5f;
        EXPECT_TRUE(picture.save(at("grey.hdr").c_str(), 0));
        return at("grey.hdr");
    }
    std::string backplate() {
        img_c picture(8, 4, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        EXPECT_TRUE(picture.save(at("plate.tga").c_str(), 90));
        return at("plate.tga");
    }

    texture_keeping_hal_c hal;
    ozm_skybox_c skybox;
    trace_lines_c log;
};

// The "env" picture, as the renderer reads it, prefiltered into the cube
// with every level; the backplate only while the background is on.
TEST_F(SkyboxBuild, TexturesComeFromThePicturesOfTheMapRows) {
    point_at(skybox.env, grey_picture());
    ASSERT_TRUE(skybox.build_textures(hal, &log)) << log.text();
    EXPECT_TRUE(log.lines.empty()) << log.text();
    ASSERT_EQ(hal.calls.size(), 1u);
    EXPECT_EQ(hal.calls[0], "create_texture 0 32x32 format " + std::to_string(OZMSDK_IMG_FORMAT_RGBA32F) +
                                " mips 6 flags 0");
    EXPECT_EQ(skybox.env_texture, 0);
    EXPECT_EQ(skybox.backplate_texture, -1);
    // Grey 0.5 decoded from the display gamma (0.5^2.2) at the real-time
    // scale of power 100 (2 / 106.8, white being about 106.8): the same in
    // every texel of every level, alpha 1.
    const std::vector<float>& t = hal.texels[0];
    ASSERT_EQ(t.size(), size_t(4 * 6 * (1024 + 256 + 64 + 16 + 4 + 1)));
    const double expected = std::pow(0.5, 2.2) * 200;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i % 4 == 3) {
            ASSERT_EQ(t[i], 1.0f) << i;
        } else {
            ASSERT_NEAR(t[i], expected, 0.01 * expected) << i;
        }
    }

    skybox.bkg.set_int(SKYBOX_USE, 1);
    point_at(skybox.bkg, backplate());
    hal.calls.clear();
    ASSERT_TRUE(skybox.build_textures(hal, &log)) << log.text();
    ASSERT_EQ(hal.calls.size(), 2u);
    EXPECT_EQ(hal.calls[1].rfind("create_texture 2 8x4", 0), 0u) << hal.calls[1];
    EXPECT_EQ(skybox.env_texture, 1);
    EXPECT_EQ(skybox.backplate_texture, 2);
    skybox.release_textures(hal);
    EXPECT_EQ(hal.calls[2], "del_texture 1");
    EXPECT_EQ(hal.calls[3], "del_texture 2");
    EXPECT_EQ(skybox.env_texture, 1);  // kept until the next build
}

TEST_F(SkyboxBuild, MissingPicturesAreLoggedFailures) {
    const std::string env = grey_picture(), plate = backplate();
    const struct {
        const char* what;
        std::string env, bkg;
        bool background;
        const char* logged;
    } cases[] = {
        {"no environment map", "", plate, false, "environment map names no picture"},
        {"environment picture missing", at("gone.hdr"), plate, false, "gone.hdr"},
        {"no background map", env, "", true, "background map names no file"},
        {"backplate missing", env, at("gone.jpg"), true, "gone.jpg"},
    };
    for (const auto& c : cases) {
        ozm_skybox_c fresh;
        trace_lines_c lines;
        point_at(fresh.env, c.env);
        point_at(fresh.bkg, c.bkg);
        fresh.bkg.set_int(SKYBOX_USE, c.background ? 1 : 0);
        hal.calls.clear();
        EXPECT_FALSE(fresh.build_textures(hal, &lines)) << c.what;
        EXPECT_NE(lines.text().find(c.logged), std::string::npos) << c.what << ": " << lines.text();
        EXPECT_GE(lines.error_count, 1) << c.what;
        // Nothing stays made: a cube made before the backplate failed is deleted.
        const bool cube_made = !hal.calls.empty();
        EXPECT_EQ(cube_made, c.env == env) << c.what;
        if (cube_made) {
            EXPECT_EQ(hal.calls.back().rfind("del_texture ", 0), 0u) << c.what;
        }
        EXPECT_EQ(fresh.env_texture, -1) << c.what;
        EXPECT_EQ(fresh.backplate_texture, -1) << c.what;
    }
}

TEST(SkyboxScene, ResetMakesAFreshSkyTerrainAndOcean) {
    ozm_scene_c scene;
    ASSERT_TRUE(scene.skybox && scene.terrain && scene.ocean);
    scene.skybox->env.set_int(SKYBOX_USE, 1);
    scene.terrain->fog.set_int(FOG_MAX_DIST, 20);
    const ozm_skybox_c* before = scene.skybox.get();
    scene.reset();
    EXPECT_NE(scene.skybox.get(), before);
    EXPECT_EQ(scene.skybox->env.get_int(SKYBOX_USE), 0);
    EXPECT_EQ(scene.terrain->fog.get_int(FOG_MAX_DIST), 1000);
}

}  // namespace
