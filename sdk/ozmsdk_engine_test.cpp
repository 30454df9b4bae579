// The exported engine ignited with the ray-traced back end on the desktop:
// its hooks, its sections and the engine's log, all through the wrappers.
#include "ozmsdk_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ozmsdk_section.h"
#include "rt/engine/ozm_engine.h"
#include "testing/temp_folder.h"
#include "ui/wnd_testing.h"

namespace {

// Every callback of a section, in the order the engine calls them.
struct recording_section_t : ozmsdk_os_section_c {
    // Named main; every callback appends its name to the shared list, and the destructor appends
    // deleted.
    explicit recording_section_t(std::vector<std::string>& calls) : ozmsdk_os_section_c("main"), calls(calls) {}
    ~recording_section_t() override { calls.push_back("deleted"); }
    void load() override { calls.push_back("load"); }
    void unload() override { calls.push_back("unload"); }
    void begin_frame() override { calls.push_back("begin_frame"); }
    void render_frame() override { calls.push_back("render_frame"); }
    // The line runs in the next frame's command stage: two frames in all.
    void end_frame() override {
        calls.push_back("end_frame");
        // Only on frame 0, so the exit is queued once.
        if (engine()->frame_cnt() == 0) engine()->add_pending_cmd("exit");
    }
    void render_hud() override { calls.push_back("render_hud"); }
    void transition() override { calls.push_back("transition"); }
    std::vector<std::string>& calls;
};

// Overrides render_frame alone; the other callbacks keep their empty bodies.
struct render_only_section_t : ozmsdk_os_section_c {
    explicit render_only_section_t(int& renders) : ozmsdk_os_section_c("render only"), renders(renders) {}
    // The exit queued on the second call runs in the third frame, so render_frame is called three
    // times.
    void render_frame() override {
        if (++renders == 2) engine()->add_pending_cmd("exit");  // one frame more
    }
    int& renders;
};

struct throwing_section_t : ozmsdk_os_section_c {
    throwing_section_t() : ozmsdk_os_section_c("throwing") {}
    // Throws on its first frame; the test expects the loop to end there with ignition still
    // reporting success.
    void render_frame() override { throw std::runtime_error("client failure"); }
};

ozmsdk_engine_params_t small_ray_traced_window() {
    ozmsdk_engine_params_t record{};
    record.hinstance = test_instance();
    record.width = 160;
    record.height = 120;
    // The same window_mode that fullscreen 0 in config.ini yields in the last test; the embedded
    // form gives 2.
    record.window_mode = 1;
    record.hal = OZMSDK_HAL_RTRT;
    return record;
}

// Calls every ignition form on its engine from inside the first frame of
// the first engine; every section ends the loop after its first frame.
struct reigniting_section_t : ozmsdk_os_section_c {
    explicit reigniting_section_t(std::vector<int>& results) : ozmsdk_os_section_c("reigniting"), results(results) {}
    void render_frame() override {
        // Only the first frame of a run tries the three ignitions, while every frame queues the
        // exit.
        if (results.empty()) {
            ozmsdk_engine_params_t record = small_ray_traced_window();
            results.push_back(engine()->ignition(test_instance(), &record));
            results.push_back(engine()->ignition(test_instance(), 3, OZMSDK_HAL_RTRT, OZMSDK_SPEC_LOW,
                                                 OZMSDK_MSAA_NONE, nullptr));
            results.push_back(engine()->ignition(test_instance(), 3));
        }
        engine()->add_pending_cmd("exit");
    }
    std::vector<int>& results;
};

// Adds what make_section gives, or fails its init as asked.
struct client_engine_t : ozmsdk_engine_c {
    bool init() override {
        log().push_back("init");
        if (reignite_in_init) {
            // Cleared before the nested call, so even an accepted ignition would not try again
            // from its own init.
            reignite_in_init = false;
            ozmsdk_engine_params_t record = small_ray_traced_window();
            init_reignition = ignition(test_instance(), &record);
        }
        // Both throwing and returning false are checked to end in a failed ignition with no
        // dispose.
        if (init_throws) throw std::runtime_error("client failure");
        if (!init_result) return false;
        // Each add_section result is kept so tests can see which sections were taken.
        for (ozmsdk_os_section_c* section : make_sections()) added.push_back(add_section(section));
        return true;
    }
    bool dispose() override {
        log().push_back("dispose");
        return true;
    }
    std::function<std::vector<ozmsdk_os_section_c*>()> make_sections = [] { return std::vector<ozmsdk_os_section_c*>(); };
    // The hooks' calls, here or in a list shared with the sections.
    std::vector<std::string>& log() { return shared ? *shared : calls; }
    std::vector<std::string> calls;
    std::vector<std::string>* shared = nullptr;
    std::vector<bool> added;
    bool init_result = true;
    bool init_throws = false;
    bool reignite_in_init = false;
    int init_reignition = 0;
};

// Reads the engine's log file as bytes.
std::string log_text() { return read_file_bytes(engine_log_path()); }

TEST(SdkEngine, NameTablesOfTheStartChoices) {
    EXPECT_STREQ(ozmsdk_engine_c::get_tag_spec(OZMSDK_SPEC_MEDIUM), "MedSpec");
    EXPECT_STREQ(ozmsdk_engine_c::get_str_hal(OZMSDK_HAL_RTRT), "RT RayTracer");
    EXPECT_STREQ(ozmsdk_engine_c::get_tag_hal(OZMSDK_HAL_DX9C), "DX9c");
    EXPECT_STREQ(ozmsdk_engine_c::get_str_msaa(OZMSDK_MSAA_4X), "MSAA 4x");
    EXPECT_STREQ(ozmsdk_engine_c::get_tag_display(OZMSDK_DISPLAY_PASSIVE_STEREO), "PST");
    // A spec value past the table gives null.
    EXPECT_EQ(ozmsdk_engine_c::get_str_spec(OZMSDK_SPEC(5)), nullptr);
}

TEST(SdkEngine, CallbacksRunInTheEngineOrderAndTheEngineDeletesItsSections) {
    std::vector<std::string> calls;
    ozmsdk_os_section_c* section = nullptr;
    {
        client_engine_t engine;
        engine.shared = &calls;
        engine.make_sections = [&] {
            section = new recording_section_t(calls);
            // Not owned before add_section.
            EXPECT_EQ(section->engine(), nullptr);
            return std::vector<ozmsdk_os_section_c*>{section};
        };
        ozmsdk_engine_params_t record = small_ray_traced_window();
        ASSERT_EQ(engine.ignition(test_instance(), &record), OZMSDK_IGNITION_OK);
        EXPECT_EQ(engine.added, std::vector<bool>{true});
        EXPECT_EQ(section->engine(), &engine);
        EXPECT_STREQ(section->name(), "main");
        // Matches the two frames of recording_section_t.
        EXPECT_EQ(engine.frame_cnt(), 2);
        EXPECT_FALSE(engine.running_dx9());
        const std::vector<std::string> frame = {"begin_frame", "render_frame", "end_frame", "render_hud",
                                                "transition"};
        std::vector<std::string> wanted = {"init", "load"};
        // The wanted order is init and load, then begin_frame, render_frame, end_frame, render_hud
        // and transition for each of the two frames, then unload and dispose.
        for (int i = 0; i < 2; ++i) wanted.insert(wanted.end(), frame.begin(), frame.end());
        wanted.push_back("unload");
        wanted.push_back("dispose");
        EXPECT_EQ(calls, wanted);
        // Cleared inside the scope, so what remains afterwards is only what the engine's
        // destruction adds.
        calls.clear();
    }
    // Destroying the handle deleted the section it held.
    EXPECT_EQ(calls, std::vector<std::string>{"deleted"});
}

TEST(SdkEngine, ASectionOverridingOnlyRenderFrameGetsItEveryFrame) {
    int renders = 0;
    client_engine_t engine;
    engine.make_sections = [&] { return std::vector<ozmsdk_os_section_c*>{new render_only_section_t(renders)}; };
    ozmsdk_engine_params_t record = small_ray_traced_window();
    ASSERT_EQ(engine.ignition(test_instance(), &record), OZMSDK_IGNITION_OK);
    // Three renders and three frames, as traced in render_only_section_t.
    EXPECT_EQ(renders, 3);
    EXPECT_EQ(engine.frame_cnt(), 3);
}

TEST(SdkEngine, AFailedInitGivesMinusOneAndTheLogSaysSo) {
    for (bool throws : {false, true}) {
        client_engine_t engine;
        engine.init_result = false;
        engine.init_throws = throws;
        ozmsdk_engine_params_t record = small_ray_traced_window();
        EXPECT_EQ(engine.ignition(test_instance(), &record), OZMSDK_IGNITION_FAILED) << throws;
        // After a failed init, dispose is not called.
        EXPECT_EQ(engine.calls, std::vector<std::string>{"init"});  // no dispose
        // Both paths write the same error line to the engine log.
        EXPECT_NE(log_text().find("error: Could not initialize engine"), std::string::npos) << throws;
    }
}

TEST(SdkEngine, AClientExceptionInACallbackEndsTheLoopWithoutLeavingTheLibrary) {
    client_engine_t engine;
    engine.make_sections = [] { return std::vector<ozmsdk_os_section_c*>{new throwing_section_t}; };
    ozmsdk_engine_params_t record = small_ray_traced_window();
    EXPECT_EQ(engine.ignition(test_instance(), &record), OZMSDK_IGNITION_OK);
    // The throw in the first frame ended the loop after one frame.
    EXPECT_EQ(engine.frame_cnt(), 1);
}

// An ignition would delete the engine whose loop it returns into: while
// the handle's ignition runs, another one on it is refused and the running
// engine goes on.
TEST(SdkEngine, AnIgnitionFromInsideTheRunningOneIsRefused) {
    std::vector<int> results;
    client_engine_t engine;
    // init tries one nested ignition, and the section tries all three forms.
    engine.reignite_in_init = true;
    engine.make_sections = [&] { return std::vector<ozmsdk_os_section_c*>{new reigniting_section_t(results)}; };
    ozmsdk_engine_params_t record = small_ray_traced_window();
    ASSERT_EQ(engine.ignition(test_instance(), &record), OZMSDK_IGNITION_OK);
    EXPECT_EQ(engine.init_reignition, OZMSDK_IGNITION_FAILED) << "from init";
    EXPECT_EQ(results, std::vector<int>(3, OZMSDK_IGNITION_FAILED)) << "from a section";
    EXPECT_EQ(engine.frame_cnt(), 2);
    // The refused nested ignition ran no second init.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"init", "dispose"}));

    // Once the loop has ended, the handle ignites again.
    results.clear();
    record = small_ray_traced_window();
    // reignite_in_init is already false, so this init tries nothing, but the new section again
    // tries three nested ignitions in its first frame.
    EXPECT_EQ(engine.ignition(test_instance(), &record), OZMSDK_IGNITION_OK);
    EXPECT_EQ(results, std::vector<int>(3, OZMSDK_IGNITION_FAILED));
}

TEST(SdkEngine, ASectionIsTakenOnceAndReIgnitionStartsWithNoSections) {
    std::vector<std::string> calls;
    client_engine_t engine;
    recording_section_t* twice = nullptr;
    engine.make_sections = [&] {
        twice = new recording_section_t(calls);
        // The same pointer twice: the second add_section finds it already held and returns false.
        return std::vector<ozmsdk_os_section_c*>{twice, twice};
    };
    ozmsdk_engine_params_t record = small_ray_traced_window();
    ASSERT_EQ(engine.ignition(test_instance(), &record), OZMSDK_IGNITION_OK);
    EXPECT_EQ(engine.added, (std::vector<bool>{true, false}));

    // A second ignition deletes the first engine and its section; the new
    // init adds afresh.
    calls.clear();
    engine.added.clear();
    record = small_ray_traced_window();
    ASSERT_EQ(engine.ignition(test_instance(), &record), OZMSDK_IGNITION_OK);
    // Restarting deletes the old engine first, and the section with it, before the new init adds
    // anything.
    EXPECT_EQ(calls.front(), "deleted");
    EXPECT_EQ(engine.added, (std::vector<bool>{true, false}));
}

TEST(SdkEngine, WithoutARunningEngineNothingIsTaken) {
    ozmsdk_engine_c engine;
    auto* section = new ozmsdk_os_section_c("spare");
    EXPECT_FALSE(engine.add_section(section));
    EXPECT_EQ(section->engine(), nullptr);
    delete section;  // never taken: its engine side goes with it
    EXPECT_EQ(engine.hwnd(), nullptr);
    EXPECT_EQ(engine.frame_cnt(), 0);
    // 300 is outside the key table.
    EXPECT_FALSE(engine.is_pressed_key(300));
    // Null params are refused only after restart has made a fresh engine, which the handle's
    // destructor later deletes.
    EXPECT_EQ(engine.ignition(test_instance(), nullptr), OZMSDK_IGNITION_FAILED);
}

// Notes the engine's window in its first frame and ends the loop.
struct window_section_t : ozmsdk_os_section_c {
    window_section_t() : ozmsdk_os_section_c("window") {}
    void render_frame() override {
        // Read inside the loop, while the engine's window exists.
        width = engine()->viewport_w();
        height = engine()->viewport_h();
        window = engine()->hwnd();
        engine()->add_pending_cmd("exit");
    }
    int width = 0, height = 0;
    HWND window = nullptr;
};

struct window_engine_t : ozmsdk_engine_c {
    bool init() override {
        section = new window_section_t;
        // A refused add fails init, and with it the ignition.
        return add_section(section);
    }
    window_section_t* section = nullptr;
};

TEST(SdkEngine, TheEmbeddedFormFillsTheParentsRectangleWithoutAConsoleKey) {
    call_log_t log;
    recording_wnd_c parent(log);
    ASSERT_NE(make_test_popup(parent), nullptr);
    RECT rect;
    GetWindowRect(parent.hwnd, &rect);
    window_engine_t engine;
    // The embedded form with 0 controllers, sized from the parent window.
    ASSERT_EQ(engine.ignition(test_instance(), 0, OZMSDK_HAL_RTRT, OZMSDK_SPEC_LOW, OZMSDK_MSAA_NONE, parent.hwnd),
              OZMSDK_IGNITION_OK);
    EXPECT_EQ(engine.section->width, rect.right - rect.left);
    EXPECT_EQ(engine.section->height, rect.bottom - rect.top);
    // The engine's window is created as a child of the given parent.
    EXPECT_EQ(GetParent(engine.section->window), parent.hwnd);
    const ozmsdk_engine_params_t& record = static_cast<ozm_engine_c*>(engine.get_internal())->params;
    // 2 is HAL_WND_EMBEDDED, as set by the embedded form.
    EXPECT_EQ(record.window_mode, 2);
    EXPECT_EQ(record.hud_flags, uint32_t(ENGINE_HUD_NO_CONSOLE_KEY));
    EXPECT_EQ(record.spec, OZMSDK_SPEC_LOW);
    // The rate fixed by the embedded form.
    EXPECT_EQ(record.hz, 60);
}

using SdkEngineConfig = temp_folder_test;

TEST_F(SdkEngineConfig, TheThirdFormReadsConfigIniFromTheCurrentFolder) {
    write("config.ini", "hal rtrt\nfullscreen 0\nwidth 320\nheight 240\n");
    // config.ini is opened by a relative name, so the current folder is moved to the temp root
    // that holds the file.
    std::filesystem::current_path(root);
    window_engine_t engine;
    ASSERT_EQ(engine.ignition(test_instance(), 0), OZMSDK_IGNITION_OK);
    const ozmsdk_engine_params_t& record = static_cast<ozm_engine_c*>(engine.get_internal())->params;
    EXPECT_EQ(record.width, 320);
    EXPECT_EQ(record.height, 240);
    // fullscreen 0 gives window_mode 1.
    EXPECT_EQ(record.window_mode, 1);
    EXPECT_EQ(record.hal, OZMSDK_HAL_RTRT);
}

}  // namespace
