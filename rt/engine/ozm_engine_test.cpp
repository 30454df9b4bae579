// The engine ignited with the ray-traced back end on the desktop: a sample
// scene, ten frames at a fixed simulation rate, then "exit".
#ifdef _WIN32

#include "rt/engine/ozm_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "render/scene/scene.h"
#include "rt/hal/hal.h"
#include "rt/hal/hal_wnd.h"
#include "rt/hal/hal_wnd_dx9.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"
#include "ui/wnd_testing.h"

namespace {

// Shows the room through the back end and ends the loop after ten frames.
struct room_section_t : os_section_c {
    void load() override { ++loads; }
    void unload() override { ++unloads; }
    void begin_frame() override { clocks.push_back(engine->clock.clk); }
    void render_frame() override {
        const std::string path = (std::filesystem::path(lvx_test_data_dir) / "scenes" / "room" / "room.lvx").string();
        auto* back_end = dynamic_cast<hal_rtrt_c*>(engine->hal_wnd->hal);
        if (!back_end) {
            ADD_FAILURE() << "no ray-traced back end: " << engine->hal_wnd->hal_kind();
            engine->console->execute_text("exit");
            return;
        }
        back_end->sync_scene([&](lvx_scene_c& scene, trace_c* log) { loaded = scene.load(path.c_str(), log); },
                             engine->camera, sizeof engine->camera);
    }
    void end_frame() override {
        if (clocks.size() == 10) engine->console->execute_text("exit");
    }
    int loads = 0, unloads = 0;
    bool loaded = false;
    std::vector<int32_t> clocks;  // engine clock at each frame's start
};

struct room_engine_t : ozm_engine_c {
    bool init() override {
        section = new room_section_t;
        return os->add_section("Room", this, section) == 0;
    }
    bool dispose() override {
        ++disposals;
        return true;
    }
    room_section_t* section = nullptr;
    int disposals = 0;
};

struct no_section_engine_t : ozm_engine_c {};

// Notes where the window and its back end report during a frame, has the
// ray-traced back end read a scene file that is not there (then the room),
// and ends.
struct log_watching_section_t : os_section_c {
    void begin_frame() override {
        window_log = engine->hal_wnd->log;
        back_end_log = engine->hal_wnd->hal ? engine->hal_wnd->hal->log : nullptr;
        engine->add_pending_cmd("exit");
    }
    void render_frame() override {
        auto* back_end = dynamic_cast<hal_rtrt_c*>(engine->hal_wnd->hal);
        if (!back_end) return;
        const std::filesystem::path scenes = std::filesystem::path(lvx_test_data_dir) / "scenes";
        const auto convert = [&](lvx_scene_c& scene, trace_c* log) {
            scene.load((scenes / "missing.lvx").string().c_str(), log);
            scene.load((scenes / "room" / "room.lvx").string().c_str(), log);
        };
        back_end->sync_scene(convert, engine->camera, sizeof engine->camera);
    }
    trace_c* window_log = nullptr;
    trace_c* back_end_log = nullptr;
};

struct log_watching_engine_t : ozm_engine_c {
    bool init() override {
        section = new log_watching_section_t;
        return os->add_section("Logs", this, section) == 0;
    }
    log_watching_section_t* section = nullptr;
};

// Leaves no section current in its first frame and asks for the end.
struct leaving_section_t : os_section_c {
    void begin_frame() override {
        ++calls;
        engine->add_pending_cmd("exit");
        os->set_section("elsewhere");
    }
    void render_frame() override { ++calls; }
    void render_hud() override { ++calls; }
    void end_frame() override { ++calls; }
    void transition() override { ++calls; }
    void unload() override { ++unloads; }
    int calls = 0, unloads = 0;
};

struct leaving_engine_t : ozm_engine_c {
    bool init() override {
        section = new leaving_section_t;
        return os->add_section("Leaving", this, section) == 0;
    }
    leaving_section_t* section = nullptr;
};

ozmsdk_engine_params_t small_window(int32_t hal) {
    ozmsdk_engine_params_t record{};
    record.hinstance = test_instance();
    record.width = 200;
    record.height = 150;
    record.window_mode = 1;
    record.hal = hal;
    return record;
}

std::vector<std::string> file_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

using OzmEngine = temp_folder_test;

TEST_F(OzmEngine, RunsTenFramesOfASampleSceneAtAFixedRateFromItsConfiguration) {
    const std::string config = write("config.ini",
                                     "hal rtrt\nfullscreen 0\nwidth 320\nheight 240\n"
                                     "consoleDef\n{\n\t\"set sim 50\"\n}\n");
    room_engine_t engine;
    ASSERT_TRUE(engine.ignition_config(config.c_str(), test_instance(), 0, at("trace.txt").c_str()));
    room_section_t& section = *engine.section;
    const std::string log_text = without_cr(read("trace.txt"));
    EXPECT_TRUE(section.loaded);
    EXPECT_EQ(engine.clock.frame_cnt, 10);
    EXPECT_EQ(section.clocks.size(), 10u);
    // "set sim 50" ran in the first frame's command stage: 20 ms a frame from there.
    for (size_t i = 1; i < section.clocks.size(); ++i) EXPECT_EQ(section.clocks[i] - section.clocks[i - 1], 20) << i;
    EXPECT_FLOAT_EQ(engine.clock.frame_time, 0.02f);
    EXPECT_EQ(engine.clock.fps, 999.0f);
    EXPECT_EQ(section.loads, 1);
    EXPECT_EQ(section.unloads, 1);
    EXPECT_EQ(engine.disposals, 1);
    EXPECT_EQ(engine.os->current, -1);
    EXPECT_EQ(engine.params.hal, OZMSDK_HAL_RTRT);
    EXPECT_EQ(engine.params.spec, 4);
    EXPECT_EQ(engine.params.window_mode, 1);

    std::vector<std::string> history;
    for (const console_line_t& line : engine.console->history) history.push_back(line.text);
    EXPECT_TRUE(has_line(history, "hal: RTRT"));
    EXPECT_TRUE(has_line(history, ">set sim 50"));
    EXPECT_TRUE(has_line(history, "Variable \"sim\" set to \"50\""));
    EXPECT_EQ(history.back(), ">exit");

    const std::vector<std::string> log = file_lines(log_text);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Quorvane OZM");
    for (const char* wanted :
         {"CPU description", "Initializing 3D API", "- RTRT HAL initialized", "Initializing devices", "- System ready"})
        EXPECT_TRUE(has_line(log, wanted)) << wanted;
    if (HasFailure()) std::cout << log_text;
}

TEST_F(OzmEngine, IgnitionWithoutASectionFailsWithAMessageAndRunsNoFrame) {
    no_section_engine_t engine;
    trace_lines_c log;
    ozmsdk_engine_params_t record = small_window(7);  // any kind above the named ones: ray-traced
    EXPECT_FALSE(engine.ignition(log, record));
    EXPECT_EQ(log.lines.back(), "error: Could not start engine: no section added");
    EXPECT_EQ(engine.clock.frame_cnt, 0);
    EXPECT_EQ(record.hal, OZMSDK_HAL_RTRT);
    EXPECT_EQ(record.spec, 4);
}

TEST_F(OzmEngine, FramesWithNoSectionCurrentLeaveTheSectionStagesOut) {
    leaving_engine_t engine;
    trace_lines_c log;
    ozmsdk_engine_params_t record = small_window(OZMSDK_HAL_RTRT);
    ASSERT_TRUE(engine.ignition(log, record));
    EXPECT_EQ(engine.clock.frame_cnt, 2);  // the queued "exit" ran in the second frame
    EXPECT_EQ(engine.section->calls, 1);   // its own begin_frame alone
    EXPECT_EQ(engine.section->unloads, 1);
    EXPECT_EQ(engine.os->current, -1);
}

// A failed device reset or a draw the ring cannot take reaches the engine's
// log while the engine runs; after ignition the log is the caller's again.
TEST_F(OzmEngine, WindowAndBackEndReportToTheEnginesLogWhileItRuns) {
    // Through frames, on the back end every machine has: the scene file it
    // could not read is said in the engine's log.
    {
        trace_lines_c log;
        log_watching_engine_t engine;
        ozmsdk_engine_params_t record = small_window(OZMSDK_HAL_RTRT);
        ASSERT_TRUE(engine.ignition(log, record)) << log.text();
        EXPECT_EQ(engine.section->window_log, &log);
        EXPECT_EQ(engine.section->back_end_log, &log);
        EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
            return line.rfind("error: Could not read scene file ", 0) == 0 &&
                   line.find("missing.lvx") != std::string::npos;
        })) << log.text();
        EXPECT_EQ(engine.hal_wnd->log, nullptr);
        EXPECT_EQ(engine.hal_wnd->hal->log, nullptr);
    }
    // A Direct3D back end, once made (its resources need shader compilers
    // that this machine may lack), made to fail: a memory draw larger than
    // the Direct3D 10 ring, a Direct3D 9 reset to more back buffers than the
    // device allows. Then forgotten by an ignition that fails after it.
    const struct {
        int32_t kind;
        const char* line;
        std::function<void(hal_wnd_c&)> fail;
    } back_ends[] = {
        {OZMSDK_HAL_DX10, "error: A memory draw of 65544 bytes is larger than the 65536-byte vertex ring; it is not drawn",
         [](hal_wnd_c& window) {
             const std::vector<float> too_many(2 * 8193, 32.0f);
             const float white[4] = {1, 1, 1, 1};
             window.hal->draw_plain(OZMSDK_PRIM_POINT_LIST, too_many.data(), 8193, -1, -1, white);
         }},
        {OZMSDK_HAL_DX9C, "error: Could not reset the Direct3D 9 device to 100x80",
         [](hal_wnd_c& window) {
             auto& dx9 = static_cast<hal_wnd_dx9_c&>(window);
             dx9.present_parameters.BackBufferCount = 4;
             dx9.resize(100, 80);
         }},
    };
    for (const auto& b : back_ends) {
        const int32_t kind = b.kind;
        trace_lines_c log;
        log_watching_engine_t made;
        ozmsdk_engine_params_t record = small_window(kind);
        ASSERT_TRUE(made.create(log, record)) << kind << "\n" << log.text();
        if (!made.hal_wnd->hal) continue;  // no device on this machine
        EXPECT_EQ(made.hal_wnd->log, &log) << kind;
        EXPECT_EQ(made.hal_wnd->hal->log, &log) << kind;
        const size_t before = log.lines.size();
        b.fail(*made.hal_wnd);
        ASSERT_EQ(log.lines.size(), before + 1) << kind << "\n" << log.text();
        EXPECT_EQ(log.lines.back(), b.line) << kind;

        no_section_engine_t failing;
        record = small_window(kind);
        EXPECT_FALSE(failing.ignition(log, record));
        ASSERT_NE(failing.hal_wnd, nullptr);
        EXPECT_EQ(failing.hal_wnd->log, nullptr) << kind;
        if (failing.hal_wnd->hal) {
            EXPECT_EQ(failing.hal_wnd->hal->log, nullptr) << kind;
        }
    }
}

TEST_F(OzmEngine, LogGoesToTheUsersOwnFileWrittenAnewEachRun) {
    const char* local = std::getenv("LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    const std::string path = engine_log_path();
    EXPECT_EQ(path, std::string(local) + "\\lumivexon\\trace.txt");
    // Two failing runs (no section): the file holds the second alone. The
    // ray-traced back end builds the resources on any machine.
    const std::string config = write("config.ini", "hal rtrt\nfullscreen 0\nwidth 320\nheight 240\n");
    for (int run = 0; run < 2; ++run) {
        no_section_engine_t engine;
        EXPECT_FALSE(engine.ignition_config(config.c_str(), test_instance(), 0));
    }
    const std::vector<std::string> log = file_lines(without_cr(read_file_bytes(path)));
    EXPECT_EQ(std::count(log.begin(), log.end(), "Quorvane OZM"), 1);
    EXPECT_EQ(log.back(), "error: Could not start engine: no section added");
}

}  // namespace

#endif
