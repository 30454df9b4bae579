#include "rt/world/skybox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/image/img_size.h"
#include "render/material/map.h"
#include "render/material/submap.h"
#include "render/material/submap_bitmap.h"
#include "rt/world/scene.h"
#include "rt/world/skybox_testing.h"
#include "rt/world/terrain.h"
#include "testing/hal_recording.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

std::string blocks_text(const ozm_skybox_c& skybox) {
    return captured_file_output([&](std::FILE* file) { skybox.write_blocks(file); });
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
    void SetUp() override {
        temp_folder_test::SetUp();
        start_without_sky_cubes();
    }
    // A latitude-longitude picture w x w / 2, every texel f(row, column).
    template <typename F>
    std::string picture(const std::string& name, int32_t w, F f) {
        img_c picture(w, w / 2, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
        float* p = reinterpret_cast<float*>(picture.buf());
        for (int32_t r = 0; r < w / 2; ++r)
            for (int32_t c = 0; c < w; ++c, p += 3) p[0] = p[1] = p[2] = f(r, c);
        EXPECT_TRUE(picture.save(at(name).c_str(), 0));
        return at(name);
    }
    std::string grey_picture() {
        return picture("grey.hdr", 16, [](int32_t, int32_t) { return 0.5f; });
    }
    std::string backplate() {
        img_c picture(8, 4, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        EXPECT_TRUE(picture.save(at("plate.tga").c_str(), 90));
        return at("plate.tga");
    }
    // A build as the engine's draw runs it, then frame starts until the
    // cube is made.
    void build_and_wait() {
        skybox.built = skybox.build_textures(hal, &log);
        ASSERT_TRUE(skybox.built) << log.text();
        ASSERT_TRUE(wait_for_cube(skybox, hal, &log));
    }
    const std::vector<float>& env_texels() const { return hal.texels.at(size_t(skybox.env_texture)); }
    // What the environment texture was made as.
    std::string env_texture_made() const {
        const std::string made = "create_texture " + std::to_string(skybox.env_texture) + " ";
        for (const std::string& call : hal.calls)
            if (call.rfind(made, 0) == 0) return call.substr(made.size());
        return "";
    }

    texture_keeping_hal_c hal;
    ozm_skybox_c skybox;
    trace_lines_c log;
};

// The "env" picture, as the renderer reads it, prefiltered into the cube
// with every level; until it is ready there is no environment texture.
TEST_F(SkyboxBuild, TexturesComeFromThePicturesOfTheMapRows) {
    point_at(skybox.env, grey_picture());
    build_and_wait();
    EXPECT_TRUE(log.lines.empty()) << log.text();
    const std::string rgba32f = " format " + std::to_string(OZMSDK_IMG_FORMAT_RGBA32F);
    // A picture 16 wide has little to give, but the cube keeps the six
    // levels of roughness 0 to 100; it is the one texture made.
    EXPECT_EQ(env_texture_made(), "32x32" + rgba32f + " mips 6 flags 0");
    EXPECT_EQ(hal.calls.size(), 1u);
    EXPECT_EQ(skybox.backplate_texture, -1);
    // Grey 0.5 decoded from the display gamma (0.5^2.2) at the real-time
    // scale of power 100 (2 / 106.8, white being about 106.8): the same in
    // every texel of every level, alpha 1.
    const std::vector<float>& t = env_texels();
    ASSERT_EQ(t.size(), size_t(4 * 6 * (1024 + 256 + 64 + 16 + 4 + 1)));
    const double expected = std::pow(0.5, 2.2) * 200;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i % 4 == 3) {
            ASSERT_EQ(t[i], 1.0f) << i;
        } else {
            ASSERT_NEAR(t[i], expected, 0.01 * expected) << i;
        }
    }

    // The background on: the kept cube again, at once, and the backplate.
    skybox.bkg.set_int(SKYBOX_USE, 1);
    point_at(skybox.bkg, backplate());
    skybox.release_textures(hal);
    hal.calls.clear();
    ASSERT_TRUE(skybox.build_textures(hal, &log)) << log.text();
    EXPECT_FALSE(skybox.making_cube());
    ASSERT_EQ(hal.calls.size(), 2u);
    const std::string plate = std::to_string(skybox.backplate_texture), cube = std::to_string(skybox.env_texture);
    EXPECT_EQ(hal.calls[0].rfind("create_texture " + plate + " 8x4", 0), 0u) << hal.calls[0];
    EXPECT_EQ(hal.calls[1], "create_texture " + cube + " 32x32" + rgba32f + " mips 6 flags 0");
    EXPECT_EQ(skybox.env_texture, skybox.backplate_texture + 1);
    const int32_t kept = skybox.env_texture;
    skybox.release_textures(hal);
    EXPECT_EQ(hal.calls[2], "del_texture " + cube);
    EXPECT_EQ(hal.calls[3], "del_texture " + plate);
    EXPECT_EQ(skybox.env_texture, kept);  // kept until the next build
}

// Level 0 as fine as the picture: faces a quarter of its width. The
// blurred levels are made coarser and stretched; checked against what a
// picture white on one side of the XZ plane and black on the other must
// give: that side's colour around the two Y axes up to roughness 80 (whose
// lobes stay inside the half at the 8-texel level's centre), and at the
// widest lobe (the cosine, level 5) around the other four axes the mean of
// the two, by symmetry.
TEST_F(SkyboxBuild, AWidePictureGivesAFinerCubeWhoseLevelsStayTrue) {
    point_at(skybox.env, picture("halves.hdr", 512, [](int32_t, int32_t column) { return column < 256 ? 1.0f : 0.0f; }));
    build_and_wait();
    EXPECT_TRUE(log.lines.empty()) << log.text();
    EXPECT_EQ(env_texture_made(), "128x128 format " + std::to_string(OZMSDK_IMG_FORMAT_RGBA32F) + " mips 8 flags 0");
    const std::vector<float>& t = env_texels();
    ASSERT_EQ(t.size(), size_t(4 * 6 * (128 * 128 + 64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 + 16 + 4 + 1)));
    // Mean red of the 2 x 2 texels at the centre of face f of the level of
    // size n starting at float `level`.
    const auto centre = [&](size_t level, int32_t n, int32_t f) {
        float sum = 0;
        for (int32_t i = n / 2 - 1; i <= n / 2; ++i)
            for (int32_t j = n / 2 - 1; j <= n / 2; ++j)
                sum += t[level + 4 * ((size_t(f) * size_t(n) + size_t(i)) * size_t(n) + size_t(j))];
        return sum / 4;
    };
    // +Y is face 2, -Y face 3.
    const float y_plus = centre(0, 128, 2), y_minus = centre(0, 128, 3);
    const float white = std::max(y_plus, y_minus);
    EXPECT_GT(white, 100.0f);
    size_t level = 0;
    for (int32_t n = 128, k = 0; k < 5; n /= 2, ++k) {
        EXPECT_NEAR(centre(level, n, 2), y_plus, 0.03 * white) << "+Y, level " << k;
        EXPECT_NEAR(centre(level, n, 3), y_minus, 0.03 * white) << "-Y, level " << k;
        level += size_t(24) * size_t(n) * size_t(n);
    }
    EXPECT_NEAR(y_plus + y_minus, white, 0.03 * white);
    // level is level 5's start now, of size 4.
    for (int32_t f : {0, 1, 4, 5}) EXPECT_NEAR(centre(level, 4, f), white / 2, 0.03 * white) << "face " << f;
}

// No environment picture is no fault, and no sky either: the "Color" rows
// are only stored, so no texture is made of them and the dome is not
// drawn; the background draws alone.
TEST_F(SkyboxBuild, WithoutEnvironmentPictureOnlyTheBackplateDraws) {
    for (const bool background : {false, true}) {
        ozm_skybox_c fresh;
        trace_lines_c lines;
        point_at(fresh.bkg, backplate());
        fresh.bkg.set_int(SKYBOX_USE, background ? 1 : 0);
        hal.calls.clear();
        ASSERT_TRUE(fresh.build_textures(hal, &lines)) << background << lines.text();
        EXPECT_FALSE(fresh.making_cube());
        EXPECT_EQ(lines.text(), "") << background;
        EXPECT_EQ(fresh.backplate_texture >= 0, background);
        EXPECT_EQ(fresh.env_texture, -1);
        EXPECT_EQ(hal.calls.size(), background ? 1u : 0u) << "the backplate alone";
        hal.calls.clear();
        fresh.render_sky(hal, {7, 8, 1, 2, 3, 4}, std::array<float, 16>{}.data());
        const auto drew = [&](const char* draw) {
            return std::count_if(hal.calls.begin(), hal.calls.end(),
                                 [&](const std::string& call) { return call.rfind(draw, 0) == 0; });
        };
        EXPECT_EQ(drew("draw_indexed"), 0) << background;
        EXPECT_EQ(drew("draw_from_memory"), background ? 1 : 0);
    }
}

// A generated environment file named by the map is read as it stands:
// the cube holds the file's texels, level by level.
TEST_F(SkyboxBuild, AnEnvironmentFileIsTheCube) {
    const std::string pic = picture("ramp.hdr", 32, [](int32_t row, int32_t column) {
        return float(row * 32 + column) / 512;
    });
    const std::string file = at("ramp.environment");
    const std::string progress = captured_file_output(
        [&](std::FILE* out) { ASSERT_TRUE(ozm_scene_c::generate_env(8, pic.c_str(), file.c_str(), 0, out)); });
    point_at(skybox.env, file);
    build_and_wait();
    EXPECT_TRUE(log.lines.empty()) << log.text();
    EXPECT_EQ(env_texture_made(), "8x8 format " + std::to_string(OZMSDK_IMG_FORMAT_RGBA32F) + " mips 4 flags 0");
    // The file: 27 bytes of header, then per level its size and RGB floats.
    const std::string bytes = read_file_bytes(file);
    std::vector<float> expected;
    size_t at_byte = 27;
    for (int32_t n = 8; n >= 1; n /= 2) {
        int32_t size = 0;
        std::memcpy(&size, bytes.data() + at_byte, 4);
        ASSERT_EQ(size, n);
        at_byte += 4;
        for (int32_t i = 0; i < 6 * n * n; ++i, at_byte += 12) {
            float rgb[3];
            std::memcpy(rgb, bytes.data() + at_byte, 12);
            expected.insert(expected.end(), {rgb[0], rgb[1], rgb[2], 1.0f});
        }
    }
    ASSERT_EQ(at_byte, bytes.size());
    EXPECT_EQ(env_texels(), expected);
    EXPECT_NE(expected[0], expected[4 * 63]) << "the ramp shows";
}

TEST_F(SkyboxBuild, MissingFilesAreLoggedOnce) {
    const std::string env = grey_picture(), plate = backplate();
    // The backplate fails the build; nothing stays made.
    const struct {
        const char* what;
        std::string bkg;
        const char* logged;
    } failing[] = {
        {"no background map", "", "error: Sky box: the background map names no file"},
        {"backplate missing", at("gone.jpg"), "gone.jpg\" cannot be loaded"},
    };
    for (const auto& c : failing) {
        ozm_skybox_c fresh;
        trace_lines_c lines;
        point_at(fresh.env, env);
        point_at(fresh.bkg, c.bkg);
        fresh.bkg.set_int(SKYBOX_USE, 1);
        hal.calls.clear();
        EXPECT_FALSE(fresh.build_textures(hal, &lines)) << c.what;
        EXPECT_NE(lines.text().find(c.logged), std::string::npos) << c.what << ": " << lines.text();
        EXPECT_EQ(lines.error_count, 1) << c.what;
        EXPECT_TRUE(hal.calls.empty()) << c.what;
        EXPECT_EQ(fresh.env_texture, -1) << c.what;
        EXPECT_EQ(fresh.backplate_texture, -1) << c.what;
    }

    // A missing environment picture: no dome, said once,
    // however often the sky box is rebuilt.
    point_at(skybox.env, at("gone.hdr"));
    build_and_wait();
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        skybox.release_textures(hal);
        ASSERT_TRUE(skybox.build_textures(hal, &log));
        EXPECT_FALSE(skybox.making_cube());
    }
    EXPECT_EQ(log.text(), "error: Sky box: the environment picture \"" + at("gone.hdr") + "\" cannot be loaded\n");
    EXPECT_EQ(skybox.env_texture, -1);
}

// A picture whose decode runs out of memory (the largest block held below
// it, as a 32-bit process's address space holds it): said, but the file is
// not marked failed; the next build, with memory to spare, makes its cube.
TEST_F(SkyboxBuild, APictureShortOfMemoryIsTriedAgain) {
    const std::string env = grey_picture();
    const int64_t limit = img_size_limit();
    struct restore_t {
        int64_t limit;
        ~restore_t() { img_set_size_limit(limit); }
    } restore{limit};
    // The grey picture decodes into 16 x 8 texels of three floats.
    img_set_size_limit(16 * 8 * 12 - 1);
    point_at(skybox.env, env);
    build_and_wait();
    EXPECT_EQ(log.text(), "error: Sky box: out of memory for \"" + env + "\"\n");
    EXPECT_EQ(skybox.env_texture, -1);

    img_set_size_limit(limit);
    log.lines.clear();
    skybox.release_textures(hal);
    build_and_wait();
    EXPECT_GE(skybox.env_texture, 0) << "tried again";
    EXPECT_TRUE(log.lines.empty()) << log.text();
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
