#include "rt/world/skybox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "render/material/map.h"
#include "render/material/submap.h"
#include "render/material/submap_bitmap.h"
#include "rt/world/env_file.h"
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

class SkyboxBuild : public temp_folder_test {
protected:
    // An environment file of first size 2 whose levels hold 1 and 2.
    std::string environment_file(bool with_second_level) {
        std::string bytes(env_file_magic, env_file_magic_size);
        for (int32_t n : {2, 1}) {
            if (n == 1 && !with_second_level) break;
            bytes.append(reinterpret_cast<const char*>(&n), 4);
            const float v = float(3 - n);
            for (int32_t t = 0; t < 18 * n * n; ++t) bytes.append(reinterpret_cast<const char*>(&v), 4);
        }
        return write("sky.environment", bytes);
    }
    std::string backplate() {
        img_c picture(8, 4, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        EXPECT_TRUE(picture.save(at("plate.tga").c_str(), 90));
        return at("plate.tga");
    }

    hal_recording_c hal;
    ozm_skybox_c skybox;
    trace_lines_c log;
};

TEST_F(SkyboxBuild, TexturesComeFromTheMapRows) {
    point_at(skybox.env, environment_file(true));
    point_at(skybox.bkg, backplate());
    ASSERT_TRUE(skybox.build_textures(hal, &log)) << log.text();
    EXPECT_TRUE(log.lines.empty()) << log.text();
    ASSERT_EQ(hal.calls.size(), 2u);
    EXPECT_EQ(hal.calls[0], "create_texture 0 2x2 format " + std::to_string(OZMSDK_IMG_FORMAT_RGBA32F) +
                                " mips 2 flags 0");
    EXPECT_EQ(hal.calls[1].rfind("create_texture 1 8x4", 0), 0u) << hal.calls[1];
    EXPECT_EQ(skybox.env_texture, 0);
    EXPECT_EQ(skybox.backplate_texture, 1);

    skybox.release_textures(hal);
    EXPECT_EQ(hal.calls[2], "del_texture 0");
    EXPECT_EQ(hal.calls[3], "del_texture 1");
    EXPECT_EQ(skybox.env_texture, 0);  // kept until the next build
}

TEST_F(SkyboxBuild, MissingFilesAreLoggedFailures) {
    const std::string env = environment_file(false), plate = backplate();
    const struct {
        const char* what;
        std::string env, bkg;
        const char* logged;
    } cases[] = {
        {"no environment map", "", plate, "environment map names no file"},
        {"environment file missing", at("gone.environment"), plate, "gone.environment"},
        {"no background map", env, "", "background map names no file"},
        {"backplate missing", env, at("gone.jpg"), "gone.jpg"},
    };
    for (const auto& c : cases) {
        ozm_skybox_c fresh;
        trace_lines_c lines;
        point_at(fresh.env, c.env);
        point_at(fresh.bkg, c.bkg);
        hal.calls.clear();
        EXPECT_FALSE(fresh.build_textures(hal, &lines)) << c.what;
        EXPECT_NE(lines.text().find(c.logged), std::string::npos) << c.what << ": " << lines.text();
        // Nothing stays made: a cube made before the backplate failed is deleted.
        const bool cube_made = !hal.calls.empty();
        EXPECT_EQ(cube_made, c.env == env) << c.what;
        if (cube_made) {
            EXPECT_EQ(hal.calls.back(), "del_texture " + std::to_string(fresh.env_texture)) << c.what;
        }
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
