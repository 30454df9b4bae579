// The sky box's share of the engine: its resources made last among the
// engine's, and its drawing through the engine's matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "render/material/map.h"
#include "render/material/submap.h"
#include "render/material/submap_bitmap.h"
#include "rt/engine/engine_helper.h"
#include "rt/engine/ozm_engine.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "rt/world/skybox.h"
#include "rt/world/skybox_testing.h"
#include "testing/hal_recording.h"
#include "testing/poll_until.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// Refuses the shader named `refuse`.
struct shader_refusing_hal_c : hal_recording_c {
    int32_t add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                       const char* header) override {
        if (refuse == name) return -1;
        return hal_recording_c::add_shader(name, vertex, geometry, fragment, header);
    }
    std::string refuse;
};

bool recorded(const hal_recording_c& hal, const std::string& call) {
    for (const std::string& c : hal.calls)
        if (c == call) return true;
    return false;
}

}  // namespace

TEST(EngineSky, ResourcesEndWithTheSkyDomeAndItsShadersAfterTheShaderSet) {
    shader_refusing_hal_c hal;
    ozm_engine_c engine;
    engine.hal = &hal;
    ASSERT_TRUE(engine.create_resources());
    const size_t n = hal.shader_names.size();
    ASSERT_GE(n, 3u);
    EXPECT_EQ(hal.shader_names[n - 3], "ozm_matte");
    EXPECT_EQ(hal.shader_names[n - 2], "ozm_env");
    EXPECT_EQ(hal.shader_names[n - 1], "ozm_bkg");
    EXPECT_EQ(engine.sky.env_shader, int32_t(n - 2));
    EXPECT_EQ(engine.sky.bkg_shader, int32_t(n - 1));
    EXPECT_GE(engine.sky.env_format, 0);
    EXPECT_GE(engine.sky.bkg_format, 0);
    // 21 x 21 positions of three floats, 800 16-bit indices.
    EXPECT_TRUE(recorded(hal, "add_vertex_buffer " + std::to_string(engine.sky.dome_vertices) + " bytes 5292 kind 0"));
    EXPECT_TRUE(recorded(hal, "add_index_buffer " + std::to_string(engine.sky.dome_indices) + " count 800 size 2 kind 0"));

    shader_refusing_hal_c refusing;
    refusing.refuse = "ozm_env";
    ozm_engine_c failing;
    failing.hal = &refusing;
    EXPECT_FALSE(failing.create_resources());
    EXPECT_EQ(failing.sky.env_shader, -1);
    EXPECT_GE(failing.shaders.matte, 0) << "the shader set was made before";
}

TEST(EngineSky, TheSkyBoxDrawsTheDomeThroughTheRotationOnlyView) {
    hal_recording_c hal;
    hal.create_default_states();
    ozm_engine_c engine;
    engine.hal = &hal;
    engine.sky = {4, 5, 6, 7, 8, 9};
    const float mvp0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 1, 1};
    std::copy(mvp0, mvp0 + 16, engine.mvp0);
    engine.mvp[3] = 99;  // the translated matrix is not the dome's
    ozm_skybox_c skybox;
    skybox.env_texture = 12;
    skybox.render(&engine, 0);
    EXPECT_TRUE(recorded(hal, "shader 6"));
    EXPECT_TRUE(recorded(hal, "constant mvp 1 0 0 0 0 1 0 0 0 0 0.5 0 0 0 1 1"));
    EXPECT_TRUE(recorded(hal, "draw_indexed 2 first 0 count 800 vertices 0+441"));
    hal.calls.clear();
    skybox.bkg.set_int(SKYBOX_USE, 1);
    skybox.render(&engine, 0);
    EXPECT_TRUE(recorded(hal, "shader 8"));
    EXPECT_TRUE(recorded(hal, "draw_from_memory 0 count 3 stride 16"));

    // Without a file in the "env" map there is no cube and no dome: the
    // "Color" row is only stored.
    hal.calls.clear();
    ozm_skybox_c plain;
    plain.draw(&engine, 0);
    EXPECT_TRUE(plain.built);
    EXPECT_TRUE(hal.calls.empty()) << hal.calls.front();
    EXPECT_TRUE(skybox.release(&engine));
    EXPECT_TRUE(recorded(hal, "del_texture 12"));
}

namespace {

class EngineSkyFrame : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        start_without_sky_cubes();
        hal.create_default_states();
        engine.hal = &hal;
        engine.params.hal = OZMSDK_HAL_DX9C;
        ASSERT_TRUE(engine.create_resources());
        engine.helper = new ozm_engine_helper_c(&hal, engine.mvp, &engine.res);
        engine.running_log = &log;
        hal.viewport_width = 1024;
        hal.viewport_height = 768;
        ozm_camera_c camera;
        camera.set_O({100, -50, 20});
        camera.update();
        engine.set_camera(camera, 1024, 768);
        scene.vis_f.set_int(SCENE_SHOW_HELPERS, 0);
    }
    // A grey latitude-longitude picture.
    std::string picture() {
        img_c grey(16, 8, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
        float* p = reinterpret_cast<float*>(grey.buf());
        for (int32_t i = 0; i < 16 * 8 * 3; ++i) p[i] = 0.5f;
        EXPECT_TRUE(grey.save(at("sky.hdr").c_str(), 0));
        return at("sky.hdr");
    }
    void point_env_at(const std::string& path) {
        auto* map = static_cast<lvx_map_c*>(scene.skybox->env.custom_data(SKYBOX_MAP));
        map->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, path.c_str());
    }
    int32_t count(const std::string& call) const { return int32_t(std::count(hal.calls.begin(), hal.calls.end(), call)); }
    // Frames until the sky box has made its cube; the last frame's calls
    // stay in hal.calls.
    void frames_until_the_cube_is_made() {
        const bool made = poll_until([&] {
            hal.calls.clear();
            engine.render_scene(scene);
            return !scene.skybox->making_cube();
        });
        if (!made) FAIL() << "no cube after two minutes";
    }
    // The dome is drawn once with the environment texture, sized so.
    void expect_dome_with(const std::string& size) {
        const std::string texture = std::to_string(scene.skybox->env_texture);
        EXPECT_EQ(count("draw_indexed 2 first 0 count 800 vertices 0+441"), 1);
        EXPECT_EQ(count("texture cube " + texture + " " + std::to_string(hal.defaults.smp_linear_c)), 1);
        EXPECT_NE(std::find_if(hal.calls.begin(), hal.calls.end(),
                               [&](const std::string& call) {
                                   return call.rfind("create_texture " + texture + " " + size + " ", 0) == 0;
                               }),
                  hal.calls.end())
            << "texture " << texture << " of " << size;
    }

    hal_recording_c hal;
    ozm_engine_c engine;
    ozm_scene_c scene;
    trace_lines_c log;
};

// Frames of a scene with an environment picture and the background off
// (no backplate named): no dome until the picture's cube is made off the
// frame loop, then the dome with that cube, from the frame that finds it
// made on; nothing is logged. The making may end before the first build
// returns: then the first frame has the cube already.
TEST_F(EngineSkyFrame, AnEnvironmentWithoutBackplateDrawsTheDome) {
    point_env_at(picture());
    engine.render_scene(scene);
    if (scene.skybox->env_texture < 0) {
        EXPECT_TRUE(scene.skybox->making_cube());
        EXPECT_EQ(count("draw_indexed 2 first 0 count 800 vertices 0+441"), 0) << "no dome before the cube";
        frames_until_the_cube_is_made();
    }
    expect_dome_with("32x32");
    EXPECT_TRUE(scene.skybox->built);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

// A scene without an environment picture, as every new scene is: frames
// draw no sky (the colour pass's black shows), make no texture and log
// nothing.
TEST_F(EngineSkyFrame, NoEnvironmentPictureIsNoErrorAndNoSky) {
    for (int frame = 0; frame < 2; ++frame) {
        hal.calls.clear();
        engine.render_scene(scene);
        EXPECT_EQ(count("draw_indexed 2 first 0 count 800 vertices 0+441"), 0) << frame;
        EXPECT_EQ(std::count_if(hal.calls.begin(), hal.calls.end(),
                                [](const std::string& call) { return call.rfind("create_texture", 0) == 0; }),
                  0)
            << frame;
    }
    EXPECT_TRUE(scene.skybox->built);
    EXPECT_EQ(log.text(), "");
}

// A picture that cannot be loaded is said once in the engine's log; no
// dome is drawn.
TEST_F(EngineSkyFrame, AMissingPictureIsLoggedOnceAndNoDomeIsDrawn) {
    point_env_at(at("missing.hdr"));
    frames_until_the_cube_is_made();
    for (int frame = 0; frame < 2; ++frame) {
        hal.calls.clear();
        engine.render_scene(scene);
        EXPECT_EQ(count("draw_indexed 2 first 0 count 800 vertices 0+441"), 0) << frame;
    }
    EXPECT_EQ(log.error_count, 1) << log.text();
    EXPECT_EQ(log.text(), "error: Sky box: the environment picture \"" + at("missing.hdr") + "\" cannot be loaded\n");
}

// "Enable skybox" off hides the sky: neither the dome nor the backplate is
// drawn, while the cube is still made and kept for the meshes' light.
TEST_F(EngineSkyFrame, SkyboxOffDrawsNoSky) {
    point_env_at(picture());
    scene.vis_f.set_int(SCENE_SHOW_SKYBOX, 0);
    frames_until_the_cube_is_made();
    hal.calls.clear();
    engine.render_scene(scene);
    EXPECT_GE(scene.skybox->env_texture, 0) << "the cube is there";
    EXPECT_EQ(count("draw_indexed 2 first 0 count 800 vertices 0+441"), 0);
    EXPECT_EQ(count("shader " + std::to_string(engine.sky.env_shader)), 0);
    scene.skybox->bkg.set_int(SKYBOX_USE, 1);
    hal.calls.clear();
    engine.render_scene(scene);
    EXPECT_EQ(count("shader " + std::to_string(engine.sky.bkg_shader)), 0);
    // On again: the dome with the cube.
    scene.skybox->bkg.set_int(SKYBOX_USE, 0);
    scene.vis_f.set_int(SCENE_SHOW_SKYBOX, 1);
    hal.calls.clear();
    engine.render_scene(scene);
    EXPECT_EQ(count("draw_indexed 2 first 0 count 800 vertices 0+441"), 1);
    EXPECT_EQ(count("texture cube " + std::to_string(scene.skybox->env_texture) + " " +
                    std::to_string(hal.defaults.smp_linear_c)),
              1);
}

// Every texture made for a sky box (its cube and its backplate) is deleted
// on the device when the sky box goes while the engine runs: with its
// scene, at a reset, when a package is loaded over the scene, or when
// another sky box takes its place; nothing once the back end has gone.
TEST_F(EngineSkyFrame, TheTexturesOfASkyBoxGoWithIt) {
    ozm_scene_c plain;
    const std::string package = at("plain.ozm");
    trace_lines_c package_log;  // the package's progress lines
    ASSERT_TRUE(plain.save(&package_log, package.c_str(), false)) << package_log.text();
    img_c plate(8, 4, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    ASSERT_TRUE(plate.save(at("plate.tga").c_str(), 90));
    const std::string sky = picture();
    const struct {
        const char* what;
        std::function<void(std::unique_ptr<ozm_scene_c>&)> drop;
    } drops[] = {
        {"scene deleted", [](std::unique_ptr<ozm_scene_c>& s) { s.reset(); }},
        {"scene reset", [](std::unique_ptr<ozm_scene_c>& s) { s->reset(); }},
        {"package loaded",
         [&](std::unique_ptr<ozm_scene_c>& s) { ASSERT_TRUE(s->load(&package_log, package.c_str())); }},
        {"sky box replaced", [](std::unique_ptr<ozm_scene_c>& s) { s->skybox = std::make_unique<ozm_skybox_c>(); }},
    };
    for (const auto& d : drops) {
        for (const bool background : {false, true}) {
            auto dropped = std::make_unique<ozm_scene_c>();
            auto* map = static_cast<lvx_map_c*>(dropped->skybox->env.custom_data(SKYBOX_MAP));
            map->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, sky.c_str());
            auto* plate_map = static_cast<lvx_map_c*>(dropped->skybox->bkg.custom_data(SKYBOX_MAP));
            plate_map->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, at("plate.tga").c_str());
            dropped->skybox->bkg.set_int(SKYBOX_USE, background ? 1 : 0);
            hal.calls.clear();
            ASSERT_TRUE(poll_until([&] {
                engine.render_scene(*dropped);
                return !dropped->skybox->making_cube();
            })) << d.what;
            std::vector<std::string> made;
            for (const std::string& call : hal.calls)
                if (call.rfind("create_texture ", 0) == 0) made.push_back(call.substr(15, call.find(' ', 15) - 15));
            ASSERT_EQ(made.size(), background ? 2u : 1u) << d.what;
            hal.calls.clear();
            d.drop(dropped);
            for (const std::string& texture : made)
                EXPECT_EQ(count("del_texture " + texture), 1) << d.what << ", background " << background;
            engine.reset_frame();
        }
    }

    // The back end gone first: the sky box's end reaches no device.
    auto orphan = std::make_unique<ozm_scene_c>();
    auto* orphan_plate = static_cast<lvx_map_c*>(orphan->skybox->bkg.custom_data(SKYBOX_MAP));
    orphan_plate->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, at("plate.tga").c_str());
    orphan->skybox->bkg.set_int(SKYBOX_USE, 1);
    {
        hal_recording_c gone;
        gone.create_default_states();
        ozm_engine_c short_lived;
        short_lived.hal = &gone;
        ASSERT_TRUE(short_lived.create_resources());
        orphan->skybox->draw(&short_lived, 0);
        ASSERT_GE(orphan->skybox->backplate_texture, 0);
        short_lived.hal = nullptr;
    }
    orphan.reset();
}

}  // namespace
