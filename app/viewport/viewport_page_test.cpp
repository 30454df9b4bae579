// The Viewport page in the full program's window: Start and Stop of the
// engine thread, the commands' states, and the camera moves of the tools
// through the real window messages, the document's queue and the running
// engine. Windows only (the engine runs on Direct3D 9 where it can, else
// on the ray-traced back end).
#ifdef _WIN32

#include "app/viewport/viewport_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "app/context.h"
#include "app/doc.h"
#include "app/lx.h"
#include "app/render_page.h"
#include "app/scene_pages.h"
#include "app/viewport/os_main.h"
#include "app/viewport/viewport_actions.h"
#include "app/viewport/viewport_batch.h"
#include "app/viewport/viewport_sky.h"
#include "foundation/image/img.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/material/color.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "render/scene/sky.h"
#include "render/editors/editor_map.h"
#include "render/editors/editor_testing.h"
#include "render/editors/map_editor_dialog.h"
#include "render/editors/material_editor.h"
#include "rt/engine/engine_helper.h"
#include "rt/engine/ozm_engine.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "testing/hal_recording.h"
#include "testing/held_lock.h"
#include "testing/program_driving.h"
#include "testing/quick_render.h"
#include "ui/cmd_ui.h"
#include "ui/messagebox_testing.h"
#include "ui/pblock_panel.h"
#include "ui/tab.h"
#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"

namespace fs = std::filesystem;

namespace {

HINSTANCE module() { return GetModuleHandleA(nullptr); }

LPARAM at(int32_t x, int32_t y) { return MAKELPARAM(x, y); }

// Where the running test copies its scenes: a folder of its own, since the
// shards of this program run side by side in one working directory.
std::string scenes_folder() {
    return std::string("viewport_test_scenes/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The angle a - b brought into (-pi, pi].
float angle_between(float a, float b) {
    float d = std::fmod(a - b, 2 * std::numbers::pi_v<float>);
    if (d > std::numbers::pi_v<float>) d -= 2 * std::numbers::pi_v<float>;
    if (d <= -std::numbers::pi_v<float>) d += 2 * std::numbers::pi_v<float>;
    return d;
}

float distance(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b) {
    const ozmsdk_vec3_c d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Work for the engine thread, run in the section's transition.
class lx_action_call_c : public lx_action_c {
public:
    explicit lx_action_call_c(std::function<void()> body) : body(std::move(body)) {}
    void get_name(char* out, int32_t size) const override {
        if (out && size > 0) out[0] = 0;
    }
    void execute() override { body(); }

private:
    std::function<void()> body;
};

bool starts_with(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// One frame of the section as the recording back end saw it: the lines from
// one of the section's clears to the next, and the vertices drawn in them.
struct recorded_frame_t {
    std::vector<std::string> calls;
    std::vector<const hal_recording_c::memory_draw_t*> draws;

    int32_t count(const char* start) const {
        return int32_t(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return starts_with(c, start); }));
    }
    // The "diff" colours set, in order.
    std::vector<std::array<float, 4>> diffs() const {
        std::vector<std::array<float, 4>> out;
        std::array<float, 4> d{};
        for (const std::string& c : calls)
            if (std::sscanf(c.c_str(), "constant diff %f %f %f %f", &d[0], &d[1], &d[2], &d[3]) == 4) out.push_back(d);
        return out;
    }
    // Draws of meshes: 32-byte vertices.
    int32_t mesh_draws() const {
        return int32_t(std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
            return starts_with(c, "draw_indexed_from_memory 0 ") && c.find(" stride 32 ") != std::string::npos;
        }));
    }
};

recorded_frame_t second_frame(const hal_recording_c& recording) {
    std::vector<size_t> clears;
    for (size_t i = 0; i < recording.calls.size(); ++i)
        if (starts_with(recording.calls[i], "clear ")) clears.push_back(i);
    recorded_frame_t frame;
    if (clears.size() < 3) return frame;
    frame.calls.assign(recording.calls.begin() + std::ptrdiff_t(clears[1]),
                       recording.calls.begin() + std::ptrdiff_t(clears[2]));
    for (const auto& draw : recording.memory_draws)
        if (draw.call >= clears[1] && draw.call < clears[2]) frame.draws.push_back(&draw);
    return frame;
}

// Batches of 16,384 triangles the object's meshes are drawn in.
int32_t batches_of(const lvx_object_c& object) {
    int32_t n = 0;
    for (list_node_t* node = object.meshes.first; node; node = node->next) {
        const int32_t faces = (*static_cast<lvx_mesh_c**>(node->data))->face_count;
        n += (faces + viewport_batch_triangles - 1) / viewport_batch_triangles;
    }
    return n;
}

lvx_mesh_c& first_mesh(const lvx_object_c& object) { return **static_cast<lvx_mesh_c**>(object.meshes.first->data); }

// The first layer's colour row made a flat spectrum of that value.
void flat_colour(material_c& material, double value) {
    ASSERT_NE(material.layer(0), nullptr);
    ASSERT_EQ(material.layer(0)->type_id(), LAYER_BASIC);
    auto* colour = static_cast<spectrum_value_t*>(material.layer(0)->blocks[1].custom_data(0));
    ASSERT_NE(colour, nullptr);
    for (double& band : colour->spectrum.v) band = value;
}

// The texts of the visible windows under the root, one a line.
BOOL CALLBACK add_visible_text(HWND window, LPARAM texts) {
    char text[256] = {};
    if (IsWindowVisible(window) && GetWindowTextA(window, text, sizeof text) > 0)
        *reinterpret_cast<std::string*>(texts) += std::string(text) + "\n";
    return TRUE;
}

std::string visible_texts(HWND root) {
    std::string texts;
    EnumChildWindows(root, add_visible_text, LPARAM(&texts));
    return texts;
}

// Share of the picture's pixels that differ from its most common colour.
double share_off_background(const img_c& image) {
    std::map<uint32_t, int64_t> counts;
    const int64_t n = int64_t(image.width) * image.height;
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t* p = image.buffer + i * 3;
        ++counts[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
    }
    int64_t most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    return n ? double(n - most) / double(n) : 0.0;
}

class ViewportPage : public ::testing::Test {
protected:
    void SetUp() override {
        lx_install_viewport_maker(lx_make_viewport_page);
        app = std::make_unique<lx_c>(module(), nullptr, LX_UI_MODE_FULL);
        app->command_line.parse("lumivexon.exe -minimized");
        ASSERT_TRUE(app->create_dialog(module(), nullptr, app->title.c_str(), 700, 500, OZMSDK_DLG_STYLE_RESIZABLE));
        ShowWindow(app->hwnd, SW_SHOWNORMAL);
        SetWindowPos(app->hwnd, nullptr, 0, 0, 1000, 700, SWP_NOZORDER);
        load("viewport");
    }
    void TearDown() override {
        // An engine still stopping ends before the application goes.
        if (lx_viewport_page_c* shown = lx_viewport_page(app.get())) {
            shown->stop();
            EXPECT_TRUE(pump_until([&] { return !shown->stopping; }));
        }
        if (app && app->doc()) {
            app->doc()->start_flush(true);
            app->host().wait_until_idle(hang_guard_left_ms());
        }
        app.reset();
        lx_install_viewport_maker(nullptr);
    }

    // The sample scene, opened as the Load command does; the Viewport page
    // shown.
    void load(const char* folder) {
        const auto scene = copy_sample_scene(LVX_SAMPLE_SCENE_DIR, scenes_folder().c_str(), folder);
        ASSERT_TRUE(app->document->open(windows_path(scene / "scene.lvx").c_str()));
        app->rebuild_ui();
        page = lx_viewport_page(app.get());
        ASSERT_NE(page, nullptr);
        app->page_tab->select(2);
    }

    cmd_ui_c& command(LX_VIEWPORT_COMMAND which) { return lx_viewport_command(which); }

    // Start, then wait until the engine has made its section. Where the
    // engine draws on its ray-traced back end (Wine here), its render takes
    // every processor for as long as it runs: unless the test looks at the
    // picture, the engine is suspended, which holds the render while the
    // engine thread, its frames and their lines go on.
    void start(bool picture = false) {
        ASSERT_TRUE(command(LX_CMD_VPT_ON).is_enabled());
        command(LX_CMD_VPT_ON).execute();
        ASSERT_NE(page->viewport, nullptr);
        ASSERT_TRUE(pump_until([&] { return page->section() != nullptr; }));
        if (picture) return;
        auto* engine = static_cast<ozm_engine_c*>(page->section()->engine()->get_internal());
        on_engine([engine] { engine->suspend(); });
    }

    // Stop, then wait until the engine has ended and its window has gone.
    void stop() {
        ASSERT_TRUE(command(LX_CMD_VPT_OFF).is_enabled());
        command(LX_CMD_VPT_OFF).execute();
        EXPECT_EQ(page->viewport, nullptr);
        ASSERT_TRUE(pump_until([&] { return !page->stopping; }));
    }

    // The render log's rows, all columns.
    std::string render_log() const {
        std::string said;
        for (const auto& row : app->page_ren->log_list.rows)
            for (const std::string& text : row->texts) said += text + "\n";
        return said;
    }

    // Waits until the engine thread has run every queued move.
    void settle() {
        ASSERT_TRUE(pump_until([&] { return app->doc()->queued_actions() == 0; }));
    }

    ozmsdkut_player_ve_c player() { return page->section()->player_copy(); }

    // Runs the body on the engine thread and waits until it has run.
    void on_engine(std::function<void()> body) {
        app->doc()->queue_action(std::make_unique<lx_action_call_c>(std::move(body)));
        settle();
    }

    // A few frames of the running engine drawn through the recording back
    // end in place of its own, standing for Direct3D 9: the section is
    // loaded afresh on it, and afterwards on the engine's own back end again.
    void record_frames(hal_recording_c& recording) {
        os_main_c* section = page->section();
        ASSERT_NE(section, nullptr);
        auto* engine = static_cast<ozm_engine_c*>(section->engine()->get_internal());
        hal_c* own = nullptr;
        ozm_engine_helper_c* own_helper = nullptr;
        std::unique_ptr<ozm_engine_helper_c> helper;
        int32_t own_kind = 0;
        on_engine([&] {
            own = engine->hal;
            own_helper = engine->helper;
            own_kind = engine->params.hal;
            section->unload();
            recording.create_default_states();
            recording.viewport_width = own->viewport_width;
            recording.viewport_height = own->viewport_height;
            helper = std::make_unique<ozm_engine_helper_c>(&recording, engine->mvp, &engine->res);
            engine->hal = &recording;
            engine->helper = helper.get();
            engine->params.hal = OZMSDK_HAL_DX9C;
            section->load();
        });
        for (int32_t frames = 0; frames < 4; ++frames) on_engine([] {});
        on_engine([&] {
            section->unload();
            engine->hal = own;
            engine->helper = own_helper;
            engine->params.hal = own_kind;
            section->load();
            helper.reset();
        });
    }
    // The real cursor rests away from the program's windows before the
    // viewport opens: no window appears under it, so the system queues no
    // mouse move of its own, which a drag would take after its sent moves.
    void park_cursor_away() {
        RECT program{};
        GetWindowRect(app->hwnd, &program);
        const POINT away{GetSystemMetrics(SM_CXSCREEN) - 8, GetSystemMetrics(SM_CYSCREEN) - 8};
        ASSERT_FALSE(PtInRect(&program, away));
        ASSERT_TRUE(park_cursor(away));
    }
    HWND window_3d() { return page->viewport->hwnd; }
    void send(UINT message, WPARAM wparam, LPARAM lparam) { SendMessageA(window_3d(), message, wparam, lparam); }

    win32_theme_c theme{nullptr};
    std::unique_ptr<lx_c> app;
    lx_viewport_page_c* page = nullptr;
};

TEST_F(ViewportPage, joins_the_page_tab_with_its_toolbar_and_stopped_states) {
    ASSERT_EQ(app->page_tab->count(), 3);
    EXPECT_STREQ(app->page_tab->items[2].name, " Viewport ");
    EXPECT_EQ(app->page_tab->items[2].id, 2);
    // Start, Stop | Fetch, Hold | Select, Focus, Sky
    EXPECT_EQ(page->page_toolbar.buttons.count, 7);
    const struct {
        cmd_ui_c* command;
        const char* caption;
        const char* tooltip;
    } faces[] = {
        {&command(LX_CMD_VPT_ON), "Start", "Start 3D viewport"},
        {&command(LX_CMD_VPT_OFF), "Stop", "Stop 3D viewport"},
        {&command(LX_CMD_VPT_GET_CAM), "Fetch", "Fetch active camera"},
        {&command(LX_CMD_VPT_SET_CAM), "Hold", "Hold active camera"},
        {&command(LX_CMD_VPT_SKY), "Sky", "View skydome"},
        {&page->select_tool, "Select", "Select object"},
        {&page->focus_tool, "Focus", "Dolly focus / View DOF"},
    };
    for (const auto& face : faces) {
        EXPECT_STREQ(face.command->caption.c_str(), face.caption);
        EXPECT_STREQ(face.command->tooltip.c_str(), face.tooltip);
        ASSERT_NE(face.command->icon, nullptr) << face.caption;
        // Stopped: only Start can run.
        EXPECT_EQ(face.command->is_enabled(), face.command == &command(LX_CMD_VPT_ON)) << face.caption;
    }
}

BOOL CALLBACK count_child(HWND, LPARAM count) {
    ++*reinterpret_cast<int32_t*>(count);
    return TRUE;
}

TEST_F(ViewportPage, start_stop_and_restart_make_a_fresh_engine_each_time) {
    start();
    lx_viewport_c* first = page->viewport;
    EXPECT_EQ(first->tool, &page->select_tool);
    EXPECT_TRUE(IsWindowVisible(first->hwnd));
    char title[16] = {};
    GetWindowTextA(first->hwnd, title, sizeof title);
    EXPECT_STREQ(title, "ozm");
    EXPECT_FALSE(command(LX_CMD_VPT_ON).is_enabled());
    for (LX_VIEWPORT_COMMAND which : {LX_CMD_VPT_OFF, LX_CMD_VPT_GET_CAM, LX_CMD_VPT_SET_CAM, LX_CMD_VPT_SKY})
        EXPECT_TRUE(command(which).is_enabled()) << which;
    // The engine's one window: a failed start-up on one back end leaves
    // none behind over the one that runs.
    int32_t children = 0;
    EnumChildWindows(first->hwnd, count_child, LPARAM(&children));
    EXPECT_EQ(children, 1);
    EXPECT_TRUE(page->select_tool.is_checked());
    EXPECT_FALSE(page->focus_tool.is_checked());
    page->focus_tool.execute();
    EXPECT_TRUE(page->focus_tool.is_checked());
    EXPECT_FALSE(page->select_tool.is_checked());

    // The sky is the page's flag, checked with it.
    command(LX_CMD_VPT_SKY).execute();
    EXPECT_TRUE(page->show_sky);
    EXPECT_TRUE(command(LX_CMD_VPT_SKY).is_checked());
    command(LX_CMD_VPT_SKY).execute();
    EXPECT_FALSE(command(LX_CMD_VPT_SKY).is_checked());

    // A turn, so the fresh engine's camera can be told from this one.
    const float fetched_pan = player().pan();
    auto turn = std::make_unique<lx_action_camera_c>(app.get(), page->viewport, LX_CAMERA_AIM);
    turn->start_pos = player().pos();
    turn->start_pan = fetched_pan;
    turn->delta = {256, 0, 0};
    app->doc()->queue_action(std::move(turn));
    settle();
    EXPECT_NEAR(angle_between(player().pan(), fetched_pan), -0.5f, 1e-5f);

    // Once the engine thread is done, nothing is left.
    stop();
    EXPECT_EQ(page->section(), nullptr);
    EXPECT_TRUE(command(LX_CMD_VPT_ON).is_enabled());
    EXPECT_FALSE(command(LX_CMD_VPT_OFF).is_enabled());
    EXPECT_FALSE(page->select_tool.is_enabled());
    EXPECT_FALSE(page->focus_tool.is_enabled());
    EXPECT_EQ(app->doc()->queued_actions(), 0);

    // A new Start: a new window, thread, engine and camera (fetched again),
    // and the Select tool current again.
    start();
    EXPECT_FALSE(page->viewport->engine_done);
    EXPECT_EQ(page->viewport->tool, &page->select_tool);
    EXPECT_NEAR(angle_between(player().pan(), fetched_pan), 0.0f, 1e-5f);
    stop();
}

// Stop does not wait for the engine: it returns with the engine still in
// a long frame (held at its player's lock), the 3D window hidden and the
// page saying that the viewport is stopping; nothing can be started,
// stopped or moved meanwhile. Once the engine has run its "exit" and ended,
// its window goes and Start is enabled again.
TEST_F(ViewportPage, stop_returns_at_once_and_the_page_says_it_is_stopping_until_the_engine_has_ended) {
    start();
    lx_viewport_c* window = page->viewport;
    const HWND left = window->hwnd;
    // However long this machine takes over the checks, the stop's limit is
    // not reached (it is the test's hang guard): the engine ends by being
    // let go.
    window->stop_wait_ms = hang_guard_left_ms();
    held_lock_c<std::recursive_mutex> long_frame(page->section()->player_lock);
    command(LX_CMD_VPT_OFF).execute();
    // Returned while the engine is held, and not by reaching the limit.
    EXPECT_FALSE(window->engine_done.load());
    EXPECT_EQ(page->viewport, nullptr);
    EXPECT_EQ(render_log().find("has not stopped"), std::string::npos) << render_log();
    EXPECT_TRUE(IsWindow(left));
    EXPECT_FALSE(IsWindowVisible(left));
    EXPECT_NE(visible_texts(page->hwnd).find("Stopping the 3D viewport...\n"), std::string::npos)
        << visible_texts(page->hwnd);
    for (LX_VIEWPORT_COMMAND which :
         {LX_CMD_VPT_ON, LX_CMD_VPT_OFF, LX_CMD_VPT_GET_CAM, LX_CMD_VPT_SET_CAM, LX_CMD_VPT_SKY})
        EXPECT_FALSE(command(which).is_enabled()) << which;
    EXPECT_FALSE(page->select_tool.is_enabled());
    long_frame.release();
    ASSERT_TRUE(pump_until([&] { return !page->stopping; }));
    EXPECT_FALSE(IsWindow(left));
    EXPECT_EQ(visible_texts(page->hwnd).find("Stopping"), std::string::npos) << visible_texts(page->hwnd);
    EXPECT_TRUE(command(LX_CMD_VPT_ON).is_enabled());
    EXPECT_EQ(app->doc()->queued_actions(), 0);
    EXPECT_EQ(render_log().find("has not stopped"), std::string::npos) << render_log();
    start();
    stop();
}

// Until the engine has presented a frame that shows the scene the page
// says that it is starting, the 3D window hidden; the frame's news reaches
// the page as a message, so right after Start the note shows however fast
// the engine is. On the ray-traced back end that frame is no blank one: the
// render's blocks show the room.
TEST_F(ViewportPage, the_page_says_the_engine_is_starting_until_a_frame_shows_the_scene) {
    const std::string starting = "Starting the 3D viewport...\n";
    command(LX_CMD_VPT_ON).execute();
    ASSERT_NE(page->viewport, nullptr);
    EXPECT_NE(visible_texts(page->hwnd).find(starting), std::string::npos) << visible_texts(page->hwnd);
    EXPECT_FALSE(IsWindowVisible(window_3d()));
    ASSERT_TRUE(pump_until([&] { return page->section() != nullptr && IsWindowVisible(window_3d()); }));
    EXPECT_EQ(visible_texts(page->hwnd).find(starting), std::string::npos) << visible_texts(page->hwnd);
    auto* engine = static_cast<ozm_engine_c*>(page->section()->engine()->get_internal());
    on_engine([&] {
        EXPECT_TRUE(engine->hal->shows_scene());
        if (auto* ray_traced = dynamic_cast<hal_rtrt_c*>(engine->hal)) {
            ASSERT_NE(ray_traced->frame()->image, nullptr);
            EXPECT_GT(share_off_background(*ray_traced->frame()->image), 0.05);
        }
    });
    RECT host_client{}, window{};
    GetClientRect(page->host.hwnd, &host_client);
    GetWindowRect(window_3d(), &window);
    EXPECT_EQ(window.right - window.left, host_client.right) << "the 3D window fills the page";
    stop();
}

// Closing the program while the engine is stopping returns at once: the
// program's windows go on working (painted, the engine's messages handled)
// with the Viewport page in front saying what the close waits for, and the
// program ends once the engine has.
TEST_F(ViewportPage, closing_while_the_engine_stops_keeps_the_program_working_and_says_so) {
    start();
    lx_viewport_c* window = page->viewport;
    // However long this machine takes, the limits are not reached (they are
    // the test's hang guard): the engine ends by being let go.
    window->stop_wait_ms = hang_guard_left_ms();
    page->close_wait_ms = hang_guard_left_ms();
    app->page_tab->select(0);
    auto long_frame = std::make_unique<held_lock_c<std::recursive_mutex>>(page->section()->player_lock);
    app->on_end(OZMSDK_DLG_CANCEL);
    EXPECT_FALSE(window->engine_done.load());
    EXPECT_EQ(page->stopping.get(), window);
    EXPECT_EQ(app->page_tab->current, 2);
    const std::string waits = "Closing: waiting for the 3D viewport's engine to stop";
    EXPECT_NE(visible_texts(page->hwnd).find(waits + "...\n"), std::string::npos) << visible_texts(page->hwnd);
    // The log's line comes through the program's messages, which go on.
    EXPECT_TRUE(pump_until([&] { return render_log().find(waits) != std::string::npos; })) << render_log();
    // A second close asks nothing more.
    app->on_end(OZMSDK_DLG_CANCEL);
    EXPECT_TRUE(IsWindowVisible(app->hwnd));
    long_frame.reset();
    EXPECT_EQ(app->run(), LX_EXIT_CLOSED);
    EXPECT_EQ(page->stopping, nullptr);
    EXPECT_EQ(render_log().find("has still not stopped"), std::string::npos) << render_log();
}

namespace {

// Mouse buttons and keys released, counted as the system takes them in,
// before it hands them to the window they are for (or drops them there).
struct input_taken_t {
    static inline int32_t releases = 0;
    static LRESULT CALLBACK mouse(int code, WPARAM message, LPARAM lparam) {
        if (code == HC_ACTION && message == WM_LBUTTONUP) ++releases;
        return CallNextHookEx(nullptr, code, message, lparam);
    }
    static LRESULT CALLBACK keys(int code, WPARAM message, LPARAM lparam) {
        if (code == HC_ACTION && message == WM_KEYUP) ++releases;
        return CallNextHookEx(nullptr, code, message, lparam);
    }
};

void send_input(INPUT input) { ASSERT_EQ(SendInput(1, &input, sizeof input), 1u); }

// A click at the middle of the window, then the keys, as the user gives
// them; returns once the system has taken every release and this thread
// has no input left in its queue.
void click_and_type(HWND window, const std::vector<WORD>& keys) {
    HHOOK mouse_hook = SetWindowsHookExA(WH_MOUSE_LL, input_taken_t::mouse, GetModuleHandleA(nullptr), 0);
    HHOOK key_hook = SetWindowsHookExA(WH_KEYBOARD_LL, input_taken_t::keys, GetModuleHandleA(nullptr), 0);
    ASSERT_NE(mouse_hook, nullptr);
    ASSERT_NE(key_hook, nullptr);
    input_taken_t::releases = 0;
    RECT r{};
    GetWindowRect(window, &r);
    INPUT mouse{};
    mouse.type = INPUT_MOUSE;
    mouse.mi.dx = LONG((r.left + r.right) / 2 * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    mouse.mi.dy = LONG((r.top + r.bottom) / 2 * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    for (DWORD flags : {DWORD(0), DWORD(MOUSEEVENTF_LEFTDOWN), DWORD(MOUSEEVENTF_LEFTUP)}) {
        mouse.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        send_input(mouse);
    }
    for (WORD key : keys) {
        INPUT press{};
        press.type = INPUT_KEYBOARD;
        press.ki.wVk = key;
        send_input(press);
        press.ki.dwFlags = KEYEVENTF_KEYUP;
        send_input(press);
    }
    const int32_t expected = 1 + int32_t(keys.size());
    EXPECT_TRUE(pump_until([&] {
        return input_taken_t::releases >= expected && HIWORD(GetQueueStatus(QS_INPUT)) == 0;
    }));
    UnhookWindowsHookEx(key_hook);
    UnhookWindowsHookEx(mouse_hook);
}

}  // namespace

// While a close waits for the engine the program takes no command: a click
// on a value box and the keys typed after it, and a click on Start, change
// nothing. The close then ends with the document as the question left it,
// and no render. Log-off asks nothing more meanwhile.
TEST_F(ViewportPage, a_held_close_takes_no_edit_and_starts_no_render) {
    start();
    lx_viewport_c* window = page->viewport;
    // However long this machine takes, the limits are not reached: the
    // engine ends by being let go.
    window->stop_wait_ms = 600000;
    page->close_wait_ms = 600000;
    ASSERT_TRUE(app->doc()->save_current());
    app->side_tabs->select(0);
    SetForegroundWindow(app->hwnd);
    lx_page_ren_c& render_page = *app->page_ren;
    win32_automation_c& output = render_page.output_panel;
    const HWND sequence = GetDlgItem(output.hwnd, output.block->value(OUTPUT_SEQUENCE)->ctrl_id);
    ASSERT_NE(sequence, nullptr);
    HWND start_button = nullptr;
    for (list_node_t* node = lx_ui_render().buttons.first; node; node = node->next) {
        const HWND button = (*static_cast<win32_wnd_c**>(node->data))->hwnd;
        if (IsChild(render_page.hwnd, button)) start_button = button;
    }
    ASSERT_NE(start_button, nullptr);
    ASSERT_TRUE(lx_ui_render().is_enabled());
    const std::string sequence_before = output.block->text(OUTPUT_SEQUENCE);

    auto long_frame = std::make_unique<held_lock_c<std::recursive_mutex>>(page->section()->player_lock);
    app->on_end(OZMSDK_DLG_CANCEL);
    ASSERT_EQ(page->stopping.get(), window);
    // Tab first: the keys' own way into a box.
    click_and_type(sequence, {VK_TAB, '9', VK_TAB});
    click_and_type(start_button, {});
    EXPECT_FALSE(app->doc()->is_modified());
    EXPECT_EQ(output.block->text(OUTPUT_SEQUENCE), sequence_before);
    EXPECT_TRUE(app->host().wait_until_idle(0)) << "a render was asked for";
    box_probe_t::buttons.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, box_probe_t::press);
    EXPECT_EQ(SendMessageA(app->hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(box_probe_t::buttons.empty()) << "a box came";

    long_frame.reset();
    EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
    EXPECT_EQ(page->stopping, nullptr);
    EXPECT_TRUE(app->host().wait_until_idle(0));
    EXPECT_FALSE(app->doc()->is_modified());
}

// A session that ends stops the render and the 3D viewport's engine before
// WM_ENDSESSION returns, and the program quits.
TEST_F(ViewportPage, the_end_of_a_session_ends_the_render_and_the_engine_before_it_returns) {
    start();
    lvx_scene_c& scene = app->doc()->engine()->scene();
    make_quick_render(scene);
    scene.kernels[RENDER_KERNEL_TOON]->clear_limits();  // it renders until stopped
    app->host().clear(true);
    ASSERT_TRUE(app->doc()->start_render(true));
    ASSERT_TRUE(pump_until([&] { return app->doc()->render_state() > 0; }));
    ASSERT_EQ(lx_viewport_c::engines_running(), 1);

    SendMessageA(app->hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(app->doc()->idle());
    EXPECT_EQ(lx_viewport_c::engines_running(), 0);
    EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
}

// A close past an engine that does not stop within the stop's limit and
// the close's goes on: the engine is left running cut off from the
// program, and ends by itself once let go.
TEST_F(ViewportPage, closing_past_an_engine_that_does_not_stop_leaves_it_running) {
    start();
    page->viewport->stop_wait_ms = 0;
    page->close_wait_ms = 300;
    page->read_wait_ms = hang_guard_left_ms();  // held between frames, it reads nothing
    auto between_frames = std::make_unique<held_lock_c<std::recursive_mutex>>(page->section()->player_lock);
    app->on_end(OZMSDK_DLG_CANCEL);
    EXPECT_EQ(app->run(), LX_EXIT_CLOSED);
    EXPECT_EQ(page->stopping, nullptr);
    EXPECT_EQ(lx_viewport_c::engines_running(), 1);
    EXPECT_TRUE(pump_until([&] { return render_log().find("engine has still not stopped") != std::string::npos; }))
        << render_log();
    between_frames.reset();
    ASSERT_TRUE(pump_until([&] { return lx_viewport_c::engines_running() == 0; }));
}

// An engine that has not stopped within the stop's limit is left running,
// hidden, and the render log and the page say so; Start waits for it, as it
// still reads the document. The "exit" it was sent still ends it, and its
// window goes then.
TEST_F(ViewportPage, a_stop_that_outwaits_its_limit_leaves_the_engine_running_and_says_so) {
    start();
    lx_viewport_c* window = page->viewport;
    const HWND left = window->hwnd;
    window->stop_wait_ms = 0;
    auto long_frame = std::make_unique<held_lock_c<std::recursive_mutex>>(page->section()->player_lock);
    command(LX_CMD_VPT_OFF).execute();
    EXPECT_EQ(page->viewport, nullptr);
    EXPECT_EQ(page->stopping.get(), window);
    // No second engine while that one runs.
    EXPECT_FALSE(command(LX_CMD_VPT_ON).is_enabled());
    EXPECT_TRUE(IsWindow(left));
    EXPECT_FALSE(IsWindowVisible(left));
    EXPECT_TRUE(pump_until(
        [&] {
            return render_log().find("the 3D viewport's engine has not stopped 0 ms after \"exit\"; it is left "
                                     "running") != std::string::npos;
        }));
    const std::string waits = "The 3D viewport's engine has not stopped yet; Start waits for it (see the render log)\n";
    EXPECT_NE(visible_texts(page->hwnd).find(waits), std::string::npos) << visible_texts(page->hwnd);
    EXPECT_FALSE(command(LX_CMD_VPT_ON).is_enabled());

    long_frame.reset();
    ASSERT_TRUE(pump_until([&] { return command(LX_CMD_VPT_ON).is_enabled(); }));
    EXPECT_EQ(page->stopping, nullptr);
    EXPECT_FALSE(IsWindow(left));
    EXPECT_EQ(visible_texts(page->hwnd).find(waits), std::string::npos) << visible_texts(page->hwnd);
    start();
    stop();
}

// What an engine left running reads stays until it has gone: opening
// another scene after a Stop that outwaited its limit waits for that
// engine, which still runs the "exit" it was sent, before the first scene
// and the pages go. The engine is held at the scene's frame lock, as a slow
// frame would hold it, from before the Stop until the pages wait for it
// (the window thread then handles the messages sent to it).
TEST_F(ViewportPage, another_scene_waits_for_an_engine_a_stop_left_running) {
    const auto other = copy_sample_scene(LVX_SAMPLE_SCENE_DIR, scenes_folder().c_str(), "other");
    start();
    lvx_scene_c& first = app->doc()->engine()->scene();
    std::atomic<bool> held{false}, changing{false}, pages_gone{false}, released{false};
    const HWND window_thread_window = app->hwnd;
    // Every wait of the holder and for it ends with the hang guard.
    std::thread holder([&] {
        first.frame_mutex.lock();
        held = true;
        while (!changing && hang_guard_left_ms() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DWORD_PTR answer = 0;
        if (!pages_gone)
            SendMessageTimeoutA(window_thread_window, WM_NULL, 0, 0, SMTO_NORMAL, UINT(hang_guard_left_ms()), &answer);
        first.frame_mutex.unlock();
        released = true;
    });
    while (!held && hang_guard_left_ms() > 0) Sleep(1);
    ASSERT_TRUE(held) << "the holder never took the frame lock";
    page->viewport->stop_wait_ms = 0;
    // However long the engine takes to get the lock: it is waited for, up
    // to the test's hang guard.
    page->close_wait_ms = hang_guard_left_ms();
    command(LX_CMD_VPT_OFF).execute();
    EXPECT_EQ(lx_viewport_c::engines_running(), 1);

    int32_t running_when_the_scene_went = -1;
    const std::function<void()> pages_go = app->doc()->before_close;
    app->doc()->before_close = [&] {
        changing = true;
        pages_go();
        running_when_the_scene_went = lx_viewport_c::engines_running();
        pages_gone = true;
        // Pages that did not wait have left the holder's message unhandled.
        while (!released && hang_guard_left_ms() > 0) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
            MSG message;
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        if (holder.joinable()) holder.join();
    };
    const bool opened = app->document->open(windows_path(other / "scene.lvx").c_str());
    app->doc()->before_close = pages_go;
    if (holder.joinable()) {
        changing = pages_gone = true;
        holder.join();
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(running_when_the_scene_went, 0);
}

// An engine that does not stop at all does not hold up opening another
// scene: the page waits for it, says so in the render log and leaves it
// running, cut off from the program. Held inside its draw it still reads
// the first scene, which is kept; held between frames it reads nothing of
// the program, and the scene goes. Cut off, it shares nothing with a new
// engine: the new page's Start makes one at once beside it. Let go, the
// old engine ends by itself.
TEST_F(ViewportPage, another_scene_opens_past_an_engine_that_does_not_stop) {
    const auto other = copy_sample_scene(LVX_SAMPLE_SCENE_DIR, scenes_folder().c_str(), "other");
    for (const bool in_draw : {true, false}) {
        SCOPED_TRACE(in_draw ? "held in its draw" : "held between frames");
        start();
        lx_viewport_c* held = page->viewport;
        // The engine is held at the scene's frame lock, which it takes in
        // its draw, or at its player's, which it takes between draws.
        std::unique_ptr<held_lock_c<std::mutex>> in_its_draw;
        std::unique_ptr<held_lock_c<std::recursive_mutex>> between_frames;
        if (in_draw) {
            in_its_draw = std::make_unique<held_lock_c<std::mutex>>(app->doc()->engine()->scene().frame_mutex);
            // Reading the document without its player's lock, which every
            // other read of the engine thread holds, it is in its draw and
            // cannot leave it.
            std::recursive_mutex& player_lock = page->section()->player_lock;
            ASSERT_TRUE(pump_until(
                [&] {
                    std::unique_lock<std::recursive_mutex> between(player_lock, std::try_to_lock);
                    return between.owns_lock() && held->link.in_use();
                }));
        } else {
            between_frames = std::make_unique<held_lock_c<std::recursive_mutex>>(page->section()->player_lock);
        }
        // The engine cannot end, so the wait for it runs out on any machine;
        // a frame under way when it is left running is waited for, however
        // long it takes, unless it is held.
        page->viewport->stop_wait_ms = 0;
        page->close_wait_ms = 300;
        page->read_wait_ms = in_draw ? 300 : hang_guard_left_ms();
        const std::string wait = "engine has still not stopped " + std::to_string(page->close_wait_ms) +
                                 " ms after the Viewport page closed";
        ASSERT_TRUE(app->document->open(windows_path(other / "scene.lvx").c_str()));
        app->rebuild_ui();
        EXPECT_EQ(lx_viewport_c::engines_running(), 1);
        const std::string said = render_log();
        EXPECT_NE(said.find(wait), std::string::npos) << said;
        EXPECT_EQ(said.find("with the scene it is drawing kept") != std::string::npos, in_draw) << said;

        // A new engine on the new scene, while the old one is still held.
        page = lx_viewport_page(app.get());
        ASSERT_NE(page, nullptr);
        app->page_tab->select(2);
        start();
        EXPECT_EQ(lx_viewport_c::engines_running(), 2);
        stop();

        // Let go, the old engine ends by itself.
        in_its_draw.reset();
        between_frames.reset();
        ASSERT_TRUE(pump_until([&] { return lx_viewport_c::engines_running() == 0; }));
    }
}

TEST_F(ViewportPage, start_is_disabled_while_a_render_runs) {
    lvx_scene_c& scene = app->doc()->engine()->scene();
    make_quick_render(scene);
    scene.kernels[RENDER_KERNEL_TOON]->clear_limits();  // it renders until stopped
    app->host().clear(true);
    ASSERT_TRUE(app->doc()->start_render(true));
    ASSERT_TRUE(pump_until([&] { return !app->doc()->idle(); }));
    EXPECT_FALSE(command(LX_CMD_VPT_ON).is_enabled());
    command(LX_CMD_VPT_ON).execute();
    EXPECT_EQ(page->viewport, nullptr);
    app->doc()->start_flush(true);
    ASSERT_TRUE(app->host().wait_until_idle(hang_guard_left_ms()));
    ASSERT_TRUE(pump_until([&] { return app->doc()->idle(); }));
    EXPECT_TRUE(command(LX_CMD_VPT_ON).is_enabled());
}

TEST_F(ViewportPage, mouse_drags_turn_and_slide_the_camera_from_the_press_state) {
    ASSERT_NO_FATAL_FAILURE(park_cursor_away());
    start();
    ozmsdkut_player_ve_c pressed = player();
    const ozmsdk_vec3_c press_pos = pressed.pos();

    // A right drag of 512 px turns the view by 1 rad; the moves in between
    // do not add up.
    send(WM_RBUTTONDOWN, MK_RBUTTON, at(100, 100));
    for (int32_t x = 150; x <= 612; x += 154) send(WM_MOUSEMOVE, MK_RBUTTON, at(x, 100));
    settle();
    EXPECT_NEAR(angle_between(player().pan(), pressed.pan()), -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(player().tilt(), pressed.tilt());
    // Back to the press point: the press angles again.
    send(WM_MOUSEMOVE, MK_RBUTTON, at(100, 100));
    settle();
    EXPECT_NEAR(angle_between(player().pan(), pressed.pan()), 0.0f, 1e-5f);
    // The middle button ends the right drag: moves change nothing more.
    send(WM_MBUTTONUP, 0, at(100, 100));
    EXPECT_EQ(page->select_tool.drag, 0);
    send(WM_MOUSEMOVE, 0, at(400, 300));
    settle();
    EXPECT_NEAR(angle_between(player().pan(), pressed.pan()), 0.0f, 1e-5f);

    // A middle drag of 8 px slides the camera by one unit, position only.
    send(WM_MBUTTONDOWN, MK_MBUTTON, at(200, 200));
    send(WM_MOUSEMOVE, MK_MBUTTON, at(208, 200));
    send(WM_MBUTTONUP, 0, at(208, 200));
    settle();
    EXPECT_NEAR(distance(player().pos(), press_pos), 1.0f, 1e-4f);
    EXPECT_NEAR(angle_between(player().pan(), pressed.pan()), 0.0f, 1e-5f);
}

TEST_F(ViewportPage, the_wheel_dollies_one_unit_per_message_from_the_latest_position) {
    start();
    const struct {
        int32_t delta;
        float moved;
    } wheels[] = {{120, 1}, {1, 1}, {-120, 1}, {0, 1}};
    for (const auto& wheel : wheels) {
        const ozmsdk_vec3_c before = player().pos();
        send(WM_MOUSEWHEEL, MAKEWPARAM(0, wheel.delta), at(300, 300));
        settle();
        EXPECT_NEAR(distance(player().pos(), before), wheel.moved, 1e-4f) << wheel.delta;
    }
    // Forward and back again: the dolly runs along the view both ways.
    const ozmsdk_vec3_c start_pos = player().pos();
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at(300, 300));
    settle();
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), at(300, 300));
    settle();
    EXPECT_NEAR(distance(player().pos(), start_pos), 0.0f, 1e-4f);

    // With Shift held, four units.
    INPUT shift[2] = {};
    shift[0].type = shift[1].type = INPUT_KEYBOARD;
    shift[0].ki.wVk = shift[1].ki.wVk = VK_SHIFT;
    shift[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(1, &shift[0], sizeof(INPUT)), 1u);
    pump(100);
    const ozmsdk_vec3_c unshifted = player().pos();
    send(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, 120), at(300, 300));
    SendInput(1, &shift[1], sizeof(INPUT));
    settle();
    EXPECT_NEAR(distance(player().pos(), unshifted), 4.0f, 1e-3f);
    pump(100);

    // Two messages before the engine thread runs the first both start from
    // the same position: one unit in all.
    const ozmsdk_vec3_c before = player().pos();
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at(300, 300));
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at(300, 300));
    settle();
    EXPECT_NEAR(distance(player().pos(), before), 1.0f, 1e-4f);
}

// Movement keys: W and S together cancel; W alone moves half a unit per
// tick of the 20 ms timer.
TEST_F(ViewportPage, movement_keys_step_the_camera_on_the_timer) {
    start();
    const ozmsdk_vec3_c rest = player().pos();
    send(WM_KEYDOWN, 'W', 0);
    send(WM_KEYDOWN, 'S', 0);
    EXPECT_EQ(page->select_tool.keys, LX_MOVE_FORWARD | LX_MOVE_BACK);
    pump(300);
    settle();
    EXPECT_NEAR(distance(player().pos(), rest), 0.0f, 1e-4f);

    send(WM_KEYUP, 'S', 0);
    for (int32_t tick = 0; tick < 3; ++tick) send(WM_TIMER, 123, 0);
    send(WM_KEYUP, 'W', 0);
    EXPECT_EQ(page->select_tool.keys, 0);
    settle();
    EXPECT_NEAR(distance(player().pos(), rest), 1.5f, 1e-4f);
}

// With the preview rendering (the engine not suspended), the tools move
// what it shows: a right drag to the right turns the view right, and the
// picture moves left as far as the engine camera's projection moves the
// point that was in the middle; a middle drag slides the camera sideways
// (grabbing the scene: to the left for a drag to the right), and the
// picture moves the other way. Each picture is the one presented once the render shows the
// scene from the camera the move left (a frame later the back end has
// taken it and begun its image anew). The pictures stay in the build
// folder as viewport_tools_*.png.
TEST_F(ViewportPage, the_camera_tools_move_the_picture_of_a_rendering_preview) {
    ASSERT_NO_FATAL_FAILURE(park_cursor_away());
    start(true);
    auto* engine = static_cast<ozm_engine_c*>(page->section()->engine()->get_internal());
    ozm_camera_c camera;
    const auto picture = [&](img_c& shot) {
        settle();
        on_engine([] {});
        bool shows = false;
        while (!shows && hang_guard_left_ms() > 0) on_engine([&] { shows = engine->hal->shows_scene(); });
        ASSERT_TRUE(shows);
        on_engine([&] { camera = engine->camera; });
        ASSERT_TRUE(win32_capture_window(window_3d(), shot, true));
    };
    // Each column's mean brightness.
    const auto columns = [](const img_c& shot) {
        std::vector<double> means(size_t(shot.width), 0.0);
        for (int32_t y = 0; y < shot.height; ++y)
            for (int32_t x = 0; x < shot.width; ++x) {
                const uint8_t* p = shot.buffer + (int64_t(y) * shot.width + x) * 3;
                means[size_t(x)] += double(p[0] + p[1] + p[2]) / shot.height;
            }
        return means;
    };
    // How far the picture moved left: the shift that brings the columns
    // closest, within a third of the width.
    const auto moved_left = [&](const img_c& before, const img_c& after) {
        const std::vector<double> a = columns(before), b = columns(after);
        const auto width = int32_t(a.size());
        int32_t best = 0;
        double least = 0;
        for (int32_t shift = -width / 3; shift <= width / 3; ++shift) {
            double sum = 0;
            int32_t n = 0;
            for (int32_t x = std::max(0, -shift); x < std::min(width, width - shift); ++x, ++n)
                sum += (b[size_t(x)] - a[size_t(x + shift)]) * (b[size_t(x)] - a[size_t(x + shift)]);
            if (shift == -width / 3 || sum / n < least) {
                least = sum / n;
                best = shift;
            }
        }
        return best;
    };

    // A drag along a row with one button, and the picture it leaves.
    const auto drag = [&](UINT down, WPARAM button, UINT up, int32_t from, int32_t to, img_c& shot) {
        send(down, button, at(from, 200));
        send(WM_MOUSEMOVE, button, at(to, 200));
        send(up, 0, at(to, 200));
        picture(shot);
    };

    img_c first;
    picture(first);
    ASSERT_FALSE(HasFatalFailure());
    const ozm_camera_c before = camera;
    // 64 px: an eighth of a radian.
    img_c turned;
    drag(WM_RBUTTONDOWN, MK_RBUTTON, WM_RBUTTONUP, 100, 164, turned);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(turned.width, first.width);
    EXPECT_GT((camera.Z - before.Z) * before.X, 0.0f) << "turned right";
    ozmsdk_vec2_c middle;
    ASSERT_TRUE(camera.project(before.O + before.Z * 1000.0f, middle, turned.width, turned.height));
    const float expected = float(turned.width) / 2 - middle.x;
    const int32_t turn = moved_left(first, turned);
    EXPECT_GT(expected, 20.0f);
    EXPECT_NEAR(float(turn), expected, std::max(0.3f * expected, 16.0f));

    // 80 px: 10 units.
    const ozm_camera_c turned_camera = camera;
    img_c slid;
    drag(WM_MBUTTONDOWN, MK_MBUTTON, WM_MBUTTONUP, 100, 180, slid);
    ASSERT_FALSE(HasFatalFailure());
    const float right = (camera.O - turned_camera.O) * turned_camera.X;
    EXPECT_NEAR(std::fabs(right), 10.0f, 0.01f);
    const int32_t slide = moved_left(turned, slid);
    EXPECT_GT(share_off_background(slid), 0.05) << "the camera is still in the room";
    EXPECT_GT(slide * (right > 0 ? 1 : -1), 16) << "moved right by " << right << ", the picture left by " << slide;
    EXPECT_TRUE(first.save("viewport_tools_first.png", 100));
    EXPECT_TRUE(turned.save("viewport_tools_turned.png", 100));
    EXPECT_TRUE(slid.save("viewport_tools_slid.png", 100));
}

// Stop and the program's close end a preview that is rendering: the engine
// ends on its own, its limits the test's hang guard (a stop that only ran
// out of time would say so in the render log), and the page is ready for
// another start, the program closed with its closed code. The stop and the
// close are tests of their own (on shards apart).
class ViewportPageEnd : public ViewportPage, public ::testing::WithParamInterface<bool> {};

TEST_P(ViewportPageEnd, stop_and_close_end_a_rendering_preview) {
    const bool close = GetParam();
    start(true);
    auto* engine = static_cast<ozm_engine_c*>(page->section()->engine()->get_internal());
    bool rendering = false;
    while (!rendering && hang_guard_left_ms() > 0)
        on_engine([&] {
            auto* ray_traced = dynamic_cast<hal_rtrt_c*>(engine->hal);
            rendering = !ray_traced || (ray_traced->job().rendering() && !ray_traced->job().workers_paused() &&
                                        ray_traced->host().samples() > 0);
        });
    ASSERT_TRUE(rendering);
    page->viewport->stop_wait_ms = hang_guard_left_ms();
    page->close_wait_ms = hang_guard_left_ms();
    const HWND window = window_3d();
    if (close) {
        app->on_end(OZMSDK_DLG_CANCEL);
        EXPECT_EQ(app->run(), LX_EXIT_CLOSED);
    } else {
        command(LX_CMD_VPT_OFF).execute();
        ASSERT_TRUE(pump_until([&] { return !page->stopping; }));
        EXPECT_TRUE(command(LX_CMD_VPT_ON).is_enabled());
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(page->stopping, nullptr);
    EXPECT_EQ(render_log().find("has not stopped"), std::string::npos) << render_log();
}

INSTANTIATE_TEST_SUITE_P(Preview, ViewportPageEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Closed" : "Stopped";
                         });

TEST(ViewportKeys, keys_map_to_bits_and_held_bits_to_a_step) {
    const struct {
        int32_t key;
        int32_t bit;
    } keys[] = {{'W', LX_MOVE_FORWARD}, {VK_UP, LX_MOVE_FORWARD}, {'S', LX_MOVE_BACK}, {VK_DOWN, LX_MOVE_BACK},
                {'A', LX_MOVE_LEFT},    {VK_LEFT, LX_MOVE_LEFT},  {'D', LX_MOVE_RIGHT}, {VK_RIGHT, LX_MOVE_RIGHT},
                {'E', LX_MOVE_UP},      {VK_PRIOR, LX_MOVE_UP},   {'C', LX_MOVE_DOWN},  {VK_NEXT, LX_MOVE_DOWN},
                {'Q', 0},               {VK_SPACE, 0},            {VK_SHIFT, 0}};
    for (const auto& k : keys) EXPECT_EQ(lx_move_key_bit(k.key), k.bit) << k.key;

    const struct {
        int32_t bits;
        bool shift;
        float x, y, z;
    } steps[] = {
        {LX_MOVE_FORWARD, false, 0, 0, 1},
        {LX_MOVE_FORWARD, true, 0, 0, 4},
        {LX_MOVE_FORWARD | LX_MOVE_BACK, false, 0, 0, 0},
        {LX_MOVE_LEFT | LX_MOVE_UP, false, -1, -1, 0},
        {LX_MOVE_RIGHT | LX_MOVE_DOWN | LX_MOVE_BACK, true, 4, 4, -4},
    };
    for (const auto& s : steps) {
        const ozmsdk_vec3_c step = lx_move_step(s.bits, s.shift);
        EXPECT_EQ(step.x, s.x) << s.bits;
        EXPECT_EQ(step.y, s.y) << s.bits;
        EXPECT_EQ(step.z, s.z) << s.bits;
    }
}

TEST_F(ViewportPage, a_focus_drag_moves_the_target_by_an_eighth_of_the_pixels) {
    start();
    page->focus_tool.execute();
    ASSERT_EQ(page->viewport->tool, &page->focus_tool);
    auto target = std::make_unique<lx_action_camera_c>(app.get(), page->viewport, LX_CAMERA_FOCUS);
    target->start_target = 40.96f;
    app->doc()->queue_action(std::move(target));
    settle();
    ASSERT_FLOAT_EQ(player().target(), 40.96f);

    // Up by 800 px: 100 units further.
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(300, 900));
    send(WM_MOUSEMOVE, MK_LBUTTON, at(300, 500));
    send(WM_MOUSEMOVE, MK_LBUTTON, at(300, 100));
    send(WM_LBUTTONUP, 0, at(300, 100));
    settle();
    EXPECT_FLOAT_EQ(player().target(), 140.96f);

    // Down far enough: it stops at 0.
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(300, 10));
    send(WM_MOUSEMOVE, MK_LBUTTON, at(300, 5000));
    send(WM_LBUTTONUP, 0, at(300, 5000));
    settle();
    EXPECT_EQ(player().target(), 0.0f);
}

// A left click picks the object under it on the Objects page: the sample
// scene's camera looks at the Box inside the Room, so the window's centre
// is on the Box; with the Box hidden the same click reaches the Room's wall
// behind it.
TEST_F(ViewportPage, a_click_selects_the_nearest_visible_object_under_it) {
    start();
    lvx_frame_c* frame = app->doc()->engine()->scene().current();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->objects.cnt(), 3);
    ASSERT_STREQ(frame->objects[1]->blocks[OBJECT_BLOCK_OBJECT].text(OBJECT_ALIAS), "Box");
    RECT client{};
    GetClientRect(window_3d(), &client);
    const LPARAM centre = at(client.right / 2, client.bottom / 2);

    app->page_obj->select_object(2);
    send(WM_LBUTTONDOWN, MK_LBUTTON, centre);
    send(WM_LBUTTONUP, 0, centre);
    EXPECT_EQ(app->page_obj->current, frame->objects[1]);

    frame->objects[1]->blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_VIEWPORT, 0);
    app->page_obj->select_object(2);
    send(WM_LBUTTONDOWN, MK_LBUTTON, centre);
    send(WM_LBUTTONUP, 0, centre);
    EXPECT_EQ(app->page_obj->current, frame->objects[0]);
}

// Fetch is queued for the engine thread: the scene's active camera replaces
// wherever the tools moved the viewport camera.
TEST_F(ViewportPage, fetch_brings_back_the_scenes_camera) {
    start();
    ozmsdkut_player_ve_c fetched = player();
    send(WM_RBUTTONDOWN, MK_RBUTTON, at(100, 100));
    send(WM_MOUSEMOVE, MK_RBUTTON, at(356, 300));
    send(WM_RBUTTONUP, 0, at(356, 300));
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at(300, 300));
    settle();
    ASSERT_GT(std::fabs(angle_between(player().pan(), fetched.pan())), 0.4f);

    command(LX_CMD_VPT_GET_CAM).execute();
    settle();
    ozmsdkut_player_ve_c again = player();
    EXPECT_NEAR(angle_between(again.pan(), fetched.pan()), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(again.tilt(), fetched.tilt());
    EXPECT_NEAR(distance(again.pos(), fetched.pos()), 0.0f, 1e-4f);
}

// The user's part while modal windows show: each step runs from a timer,
// again until it reports done. Steps post their clicks, so that the
// windows they open run from the modal loops, not from the timer.
// A step not done within the test's hang guard ends the editors' loops.
std::vector<std::function<bool()>> user_steps;
size_t user_step = 0;
std::chrono::steady_clock::time_point user_deadline;

void CALLBACK take_user_step(HWND, UINT, UINT_PTR, DWORD) {
    if (user_step < user_steps.size() && user_steps[user_step]()) ++user_step;
    if (user_step == user_steps.size() || std::chrono::steady_clock::now() < user_deadline) return;
    for (const char* title : {MAP_EDITOR_TITLE, MATERIAL_EDITOR_TITLE})
        if (HWND window = FindWindowA(nullptr, title)) PostMessageA(window, WM_CLOSE, 0, 0);
}

// Opens the material editor from the materials page and waits until the
// steps have closed it.
void in_material_editor(std::vector<std::function<bool()>> steps) {
    user_steps = std::move(steps);
    user_step = 0;
    user_deadline = std::chrono::steady_clock::now() + hang_guard_left();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, take_user_step);
    lx_ui_mat_editor().execute();
    KillTimer(nullptr, timer);
    EXPECT_EQ(user_step, user_steps.size()) << "the user's steps stopped at this one";
}

template <class T> T* shown_window(const char* title) {
    HWND window = FindWindowA(nullptr, title);
    return window && IsWindowVisible(window) ? dynamic_cast<T*>(win32_wnd_from_handle(window)) : nullptr;
}

void post_click(HWND dialog, int32_t button) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

BOOL CALLBACK find_shown_map_row(HWND child, LPARAM result) {
    auto* row = dynamic_cast<editor_map_c*>(win32_wnd_from_handle(child));
    if (!row || !IsWindowVisible(row->name.hwnd) || !IsWindowEnabled(row->name.hwnd)) return TRUE;
    *reinterpret_cast<editor_map_c**>(result) = row;
    return FALSE;
}

// The first map row the material editor shows.
editor_map_c* shown_map_row(material_editor_c& editor) {
    editor_map_c* found = nullptr;
    EnumChildWindows(editor.hwnd, find_shown_map_row, LPARAM(&found));
    return found;
}

// Collects the edit boxes of the shown side page's panels.
BOOL CALLBACK collect_panel_box(HWND child, LPARAM found) {
    char kind[16] = {};
    GetClassNameA(child, kind, sizeof kind);
    if (_stricmp(kind, "Edit") == 0 && IsWindowVisible(child) && IsWindowEnabled(child) &&
        dynamic_cast<win32_automation_c*>(win32_wnd_from_handle(GetParent(child))))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
    return TRUE;
}

// The steps that press a map row's name in the material editor, take the
// map editor's steps and close both; the row's map is kept in chosen.
std::vector<std::function<bool()>> through_map_editor(lvx_map_c*& chosen, std::function<void(map_editor_dialog_c&)> in_it,
                                                       int32_t close_with) {
    chosen = nullptr;
    return {
        [&chosen] {
            auto* editor = shown_window<material_editor_c>(MATERIAL_EDITOR_TITLE);
            editor_map_c* row = editor ? shown_map_row(*editor) : nullptr;
            if (!row) return false;
            chosen = row->map();
            PostMessageA(row->hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(row->name.hwnd), BN_CLICKED),
                         LPARAM(row->name.hwnd));
            return true;
        },
        [in_it, close_with] {
            auto* dialog = shown_window<map_editor_dialog_c>(MAP_EDITOR_TITLE);
            if (!dialog) return false;
            in_it(*dialog);
            post_click(dialog->hwnd, close_with);
            return true;
        },
        [] {
            if (shown_window<map_editor_dialog_c>(MAP_EDITOR_TITLE)) return false;
            auto* editor = shown_window<material_editor_c>(MATERIAL_EDITOR_TITLE);
            if (editor) post_click(editor->hwnd, 1);  // Accept
            return editor != nullptr;
        },
    };
}

// What the user does through the program's windows, and whether the scene
// is marked modified right after: passing through boxes, choosing rows,
// Fetch and the editors opened and closed unchanged change nothing;
// typing, opening a library material over the edited one, turning a map
// into another kind and Hold do. Each action starts saved, with the focus
// on the viewport page, as a click there leaves it, so that no box the
// window gives the focus back to can mark the scene for the action.
TEST_F(ViewportPage, the_users_edits_and_only_they_mark_the_scene_modified) {
    start();
    lx_doc_c& doc = *app->doc();
    ASSERT_NE(app->page_env, nullptr);
    ASSERT_NE(app->page_mat, nullptr);
    // The edit boxes of the shown side page's panels.
    std::vector<HWND> boxes;
    EnumChildWindows(app->hwnd, collect_panel_box, LPARAM(&boxes));
    ASSERT_GE(boxes.size(), 2u);
    HWND viewport = page->hwnd;
    ASSERT_TRUE(IsWindowVisible(viewport));

    const fs::path library = fs::absolute(fs::path(scenes_folder()) / "library");
    fs::create_directories(library);
    material_c shelf_material;
    shelf_material.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, "From the shelf");
    ASSERT_EQ(shelf_material.save(windows_path(library / "shelf.lxm").c_str()), 1);
    const std::string library_folder = windows_path(library);

    lvx_map_c* map = nullptr;
    bool marked_in_map_editor = false;
    const struct {
        const char* what;
        std::function<void()> act;
        bool marks;
    } actions[] = {
        {"focus passes through the panels' boxes",
         [&] {
             for (HWND box : boxes) SetFocus(box);
             SetFocus(viewport);
         },
         false},
        {"another material row", [&] { app->page_mat->list.select(1, true); }, false},
        {"Fetch",
         [&] {
             command(LX_CMD_VPT_GET_CAM).execute();
             settle();
         },
         false},
        {"the material editor opened and accepted",
         [&] {
             in_material_editor({[] {
                 auto* editor = shown_window<material_editor_c>(MATERIAL_EDITOR_TITLE);
                 if (editor) post_click(editor->hwnd, 1);
                 return editor != nullptr;
             }});
         },
         false},
        {"a map's editor opened from its row and cancelled",
         [&] { in_material_editor(through_map_editor(map, [](map_editor_dialog_c&) {}, 2)); }, false},
        {"a value typed into a panel's box",
         [&] {
             SetFocus(boxes[0]);
             type_text(boxes[0], "0.5");
             SetFocus(viewport);
         },
         true},
        {"a map turned into a checker in its editor, then cancelled",
         [&] {
             marked_in_map_editor = false;
             in_material_editor(through_map_editor(
                 map,
                 [&](map_editor_dialog_c& dialog) {
                     toolbar_command(dialog.kinds, 1)->execute();  // Checker
                     marked_in_map_editor = doc.is_modified();
                 },
                 2));
             ASSERT_NE(map, nullptr);
             EXPECT_EQ(map->submap->type_id(), SUBMAP_CHECKER);
             EXPECT_TRUE(marked_in_map_editor) << "marked as the map is turned";
         },
         true},
        {"a library material opened over the edited one",
         [&] {
             in_material_editor({
                 [&] {
                     auto* editor = shown_window<material_editor_c>(MATERIAL_EDITOR_TITLE);
                     if (!editor) return false;
                     editor->browser.block.set_text(BROWSE_VALUE_FOLDER, library_folder.c_str());
                     editor->browser.refresh(true);
                     win32_browse_pool_c& pool = editor->browser.pool;
                     if (pool.items.empty()) return false;
                     const POINT cell = pool.cell_origin(int32_t(pool.items.size()) - 1,
                                                         RECT{0, 0, pool.visible_width(), pool.visible_height()});
                     const LPARAM on_it = MAKELPARAM(cell.x + pool.cell_width() / 2, cell.y + pool.cell_height() / 2);
                     SendMessageA(pool.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, on_it);
                     SendMessageA(pool.hwnd, WM_LBUTTONUP, 0, on_it);
                     SendMessageA(pool.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, on_it);
                     return true;
                 },
                 [] {
                     auto* editor = shown_window<material_editor_c>(MATERIAL_EDITOR_TITLE);
                     if (editor) post_click(editor->hwnd, 1);
                     return editor != nullptr;
                 },
             });
             EXPECT_STREQ(app->page_mat->current->blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_ALIAS), "From the shelf");
         },
         true},
        {"Hold", [&] { command(LX_CMD_VPT_SET_CAM).execute(); }, true},
    };
    for (const auto& a : actions) {
        ASSERT_TRUE(doc.save_current()) << a.what;
        ASSERT_FALSE(doc.is_modified()) << a.what;
        SetFocus(viewport);
        a.act();
        EXPECT_EQ(doc.is_modified(), a.marks) << a.what;
    }
}

// The section's Direct3D 9 frame, through the recording back end with the
// engine running: the sky dome in the physical sky's colours, the meshes of
// every shown object, the pulsing wire over the selected one, normals and
// pivot only for a shown object, the focus plane only with the Focus tool,
// and the compass.
TEST_F(ViewportPage, draws_sky_meshes_selection_focus_plane_and_compass_on_direct3d9) {
    start();
    lvx_scene_c& scene = app->doc()->engine()->scene();
    lvx_frame_c* frame = scene.current();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->objects.cnt(), 3);
    lvx_object_c& box = *frame->objects[1];
    int32_t all_batches = 0;
    for (int32_t i = 0; i < frame->objects.cnt(); ++i) all_batches += batches_of(*frame->objects[i]);
    ASSERT_GT(batches_of(box), 0);

    // The sky shown, the Box selected with its normals and pivot on.
    command(LX_CMD_VPT_SKY).execute();
    app->page_obj->select_object(1);
    on_engine([&] {
        pblock_c& rows = box.blocks[OBJECT_BLOCK_OBJECT];
        rows.set_int(OBJECT_VIEW_NORMALS, 1);
        rows.set_int(OBJECT_VIEW_PIVOT, 1);
    });
    page->share_view();
    hal_recording_c shown;
    record_frames(shown);
    for (const char* name : {"lvx_shaded", "lvx_linear", "lvx_flat"})
        EXPECT_NE(std::find(shown.shader_names.begin(), shown.shader_names.end(), name), shown.shader_names.end())
            << name;
    recorded_frame_t f = second_frame(shown);
    ASSERT_FALSE(f.calls.empty());
    EXPECT_TRUE(starts_with(f.calls[0], "clear 0 1 ")) << f.calls[0];  // the dome covers the background
    EXPECT_EQ(f.count("draw_indexed_from_memory 2 vertices 9600 stride 24 primitives 3198"), 1);
    EXPECT_EQ(f.mesh_draws(), all_batches + batches_of(box));
    // The wire over the selection: yellow, pulsing, one per mesh batch.
    int32_t pulses = 0;
    for (const auto& d : f.diffs()) pulses += d[0] == d[1] && d[2] == 0 && d[3] == 1 && d[0] >= 0 && d[0] <= 1;
    int32_t box_meshes = 0;
    for (list_node_t* node = box.meshes.first; node; node = node->next) ++box_meshes;
    EXPECT_EQ(pulses, box_meshes);  // one wire per mesh
    EXPECT_GT(f.count("draw_from_memory "), 0);  // normals and pivot lines
    EXPECT_EQ(f.count("constant col 1 1 1 0.35"), 0);  // no focus plane with Select
    EXPECT_EQ(f.count("constant col 1 1 1 0.65"), 1);  // the compass

    // The dome's colours: the sky's radiance in each vertex's direction, in
    // display colour after dividing by 450 (x / 106.8, clamped, ^ 1 / 2.2).
    const hal_recording_c::memory_draw_t* dome = nullptr;
    for (const auto* draw : f.draws)
        if (shown.calls[draw->call].find(" stride 24 ") != std::string::npos) dome = draw;
    ASSERT_NE(dome, nullptr);
    int32_t between = 0;
    for (int32_t v = 0; v < viewport_sky_vertices; ++v) {
        const float* p = dome->floats.data() + v * 6;
        const double length = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]);
        const double direction[3] = {p[0] / length, p[1] / length, p[2] / length};
        spectrum_t radiance;
        scene.atmosphere.radiance(direction, radiance);
        color3_t rgb;
        spectrum_to_rgb(radiance, rgb);
        for (int c = 0; c < 3; ++c) {
            const double x = std::clamp(rgb[c] / 450.0 / 106.8, 0.0, 1.0);
            const double expected = std::pow(x, 1 / 2.2);
            EXPECT_NEAR(p[3 + c], expected, 2e-3) << v << "," << c;
            between += expected > 0.05 && expected < 0.95;
        }
    }
    EXPECT_GT(between, 100);  // colours the scale decides, not clamped ones

    // The Box hidden: neither its meshes, nor the wire, nor its normals and
    // pivot. With the Focus tool, the focus plane over it all.
    on_engine([&] { box.blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_VIEWPORT, 0); });
    command(LX_CMD_VPT_SKY).execute();
    page->focus_tool.execute();
    hal_recording_c hidden;
    record_frames(hidden);
    f = second_frame(hidden);
    ASSERT_FALSE(f.calls.empty());
    EXPECT_TRUE(starts_with(f.calls[0], "clear 1 1 ")) << f.calls[0];
    EXPECT_EQ(f.count("draw_indexed_from_memory 2 "), 0);
    EXPECT_EQ(f.mesh_draws(), all_batches - batches_of(box));
    EXPECT_EQ(f.count("draw_from_memory "), 0);
    EXPECT_EQ(f.count("constant col 1 1 1 0.35"), 1);
    EXPECT_EQ(f.count("constant col 1 1 1 0.65"), 1);
}

// The engine thread shades a mesh with the colour its material had when the
// GUI thread last handed the colours over; it never reads the material,
// which the material editor changes in place on the GUI thread.
TEST_F(ViewportPage, meshes_are_shaded_with_the_colours_handed_over_not_the_live_material) {
    start();
    lvx_frame_c* frame = app->doc()->engine()->scene().current();
    ASSERT_NE(frame, nullptr);
    material_c* material = first_mesh(*frame->objects[1]).material;
    ASSERT_NE(material, nullptr);
    // Only the timer's hand-overs are stopped, so that the test says when.
    win32_kill_timer(window_3d());
    // The mesh draws shaded in that grey.
    const auto shaded = [&](float grey) {
        hal_recording_c recording;
        record_frames(recording);
        int32_t n = 0;
        for (const auto& d : second_frame(recording).diffs())
            n += std::fabs(d[0] - grey) < 0.02f && std::fabs(d[1] - grey) < 0.02f && std::fabs(d[2] - grey) < 0.02f;
        return n;
    };

    // A flat reflectance r shows as r ^ (1 / 2.2).
    const float half = std::pow(0.5f, 1 / 2.2f), quarter = std::pow(0.25f, 1 / 2.2f);
    flat_colour(*material, 0.5);
    page->share_view();
    EXPECT_GT(shaded(half), 0);
    // Edited in place, as the editor does: the engine keeps the colour
    // handed over until the next hand-over.
    flat_colour(*material, 0.25);
    EXPECT_GT(shaded(half), 0);
    EXPECT_EQ(shaded(quarter), 0);
    page->share_view();
    EXPECT_EQ(shaded(half), 0);
    EXPECT_GT(shaded(quarter), 0);
}

// The engine thread lights the meshes by the sun, draws the sky dome and
// places the pivots as the GUI thread last handed them over; it never reads
// the sky, which the atmosphere editor changes in place, nor the objects'
// pivots, which the Objects page moves.
TEST_F(ViewportPage, sky_sun_and_pivots_are_drawn_as_handed_over_not_as_edited) {
    start();
    lvx_scene_c& scene = app->doc()->engine()->scene();
    lvx_frame_c* frame = scene.current();
    ASSERT_NE(frame, nullptr);
    lvx_object_c& box = *frame->objects[1];
    box.blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_VIEW_PIVOT, 1);
    const double pivot_length = box.blocks[OBJECT_BLOCK_OBJECT].get_float(OBJECT_PLENGTH) * 8192 / 20000;
    command(LX_CMD_VPT_SKY).execute();
    // Only the timer's hand-overs are stopped, so that the test says when.
    win32_kill_timer(window_3d());
    struct drawn_t {
        std::array<float, 4> ldir{};
        std::vector<float> dome;
        std::array<float, 3> pivot_tip{};  // of the X arrow: origin + length x X
    };
    // Keeps the vertices of the helper's line draws too.
    struct line_recording_c : hal_recording_c {
        std::vector<memory_draw_t> line_draws;
        void draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) override {
            const size_t call = calls.size();
            hal_recording_c::draw_from_memory(kind, vertices, count, stride);
            const auto* first = static_cast<const float*>(vertices);
            if (calls.size() > call && first) line_draws.push_back({call, {first, first + count * stride / 4}});
        }
    };
    const auto drawn = [&] {
        line_recording_c recording;
        record_frames(recording);
        const recorded_frame_t f = second_frame(recording);
        drawn_t d;
        for (const std::string& c : f.calls)
            std::sscanf(c.c_str(), "constant ldir %f %f %f %f", &d.ldir[0], &d.ldir[1], &d.ldir[2], &d.ldir[3]);
        for (const auto* draw : f.draws)
            if (recording.calls[draw->call].find(" stride 24 ") != std::string::npos) d.dome = draw->floats;
        // The X arrow is the pivot's first line draw in the second frame.
        size_t from = 0;
        for (int32_t clears = 0; from < recording.calls.size(); ++from)
            if (starts_with(recording.calls[from], "clear ") && ++clears == 2) break;
        bool tip = false;
        for (const auto& draw : recording.line_draws) {
            if (tip || draw.call < from || !starts_with(recording.calls[draw.call], "draw_from_memory 4 count 40 "))
                continue;
            tip = true;
            std::copy_n(draw.floats.begin() + 3, 3, d.pivot_tip.begin());
        }
        EXPECT_TRUE(tip);
        EXPECT_FALSE(d.dome.empty());
        return d;
    };
    const auto expect_sun = [](const drawn_t& d, const double sun[3]) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.ldir[size_t(i)], sun[i], 1e-6) << i;
    };
    const auto expect_tip = [&](const drawn_t& d, const double origin[3]) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.pivot_tip[size_t(i)], origin[i] + pivot_length * box.X[i], 1e-3) << i;
    };

    scene.atmosphere.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, 9);
    scene.atmosphere.update();
    const double morning[3] = {scene.atmosphere.sun_dir[0], scene.atmosphere.sun_dir[1], scene.atmosphere.sun_dir[2]};
    const double here[3] = {box.O[0], box.O[1], box.O[2]};
    page->share_view();
    const drawn_t before = drawn();
    expect_sun(before, morning);
    expect_tip(before, here);

    // Edited in place, as the atmosphere editor and the Objects page do.
    scene.atmosphere.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, 16);
    scene.atmosphere.update();
    const double afternoon[3] = {scene.atmosphere.sun_dir[0], scene.atmosphere.sun_dir[1],
                                 scene.atmosphere.sun_dir[2]};
    const double there[3] = {here[0] + 100, here[1] - 50, here[2] + 25};
    std::copy_n(there, 3, box.O);
    const drawn_t kept = drawn();
    expect_sun(kept, morning);
    expect_tip(kept, here);
    EXPECT_EQ(kept.dome, before.dome);

    page->share_view();
    const drawn_t after = drawn();
    expect_sun(after, afternoon);
    expect_tip(after, there);
    EXPECT_NE(after.dome, before.dome);
}

// The 3D window fills the page's content window and follows its size; the
// engine's window fills the 3D window, beyond 640 x 480, and the scene
// shows across it.
TEST_F(ViewportPage, the_viewport_fills_its_page_and_follows_its_size) {
    SetWindowPos(app->hwnd, nullptr, 0, 0, 1250, 1000, SWP_NOZORDER);
    pump(100);
    start(true);
    const auto fills = [&] {
        RECT host{}, outer{}, inner{}, engine{};
        GetClientRect(page->host.hwnd, &host);
        GetWindowRect(window_3d(), &outer);
        GetClientRect(window_3d(), &inner);
        const HWND child = GetWindow(window_3d(), GW_CHILD);
        if (!child) return false;
        GetClientRect(child, &engine);
        return outer.right - outer.left == host.right && outer.bottom - outer.top == host.bottom &&
               engine.right == inner.right && engine.bottom == inner.bottom;
    };
    ASSERT_TRUE(pump_until(fills));
    RECT inner{};
    GetClientRect(window_3d(), &inner);
    ASSERT_GT(inner.right, 800);
    ASSERT_GT(inner.bottom, 600);

    // The far corner, past 640 x 480, shows the scene: not one flat colour.
    img_c shot;
    const auto far_corner_shows = [&] {
        if (!win32_capture_window(window_3d(), shot, true)) return false;
        std::map<uint32_t, int64_t> counts;
        int64_t n = 0;
        for (int32_t y = 500; y < shot.height; ++y) {
            for (int32_t x = 660; x < shot.width; ++x, ++n) {
                const uint8_t* p = shot.buffer + (int64_t(y) * shot.width + x) * 3;
                ++counts[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
            }
        }
        int64_t most = 0;
        for (const auto& [colour, count] : counts) most = std::max(most, count);
        return n > 0 && double(n - most) / double(n) > 0.05;
    };
    EXPECT_TRUE(pump_until(far_corner_shows));
    EXPECT_TRUE(shot.save("viewport_large.png", 100));

    // Smaller, then larger again: both windows follow.
    for (const int32_t width : {900, 1200}) {
        SetWindowPos(app->hwnd, nullptr, 0, 0, width, 800, SWP_NOZORDER);
        EXPECT_TRUE(pump_until(fills)) << width;
    }
    page->stop();
}


// A user's session: the scene shows in the 3D window; opening another scene
// stops the viewport before the first scene goes; the viewport runs on the
// new one; closing the program stops it and ends with the closed code.
// The pictures stay in the build folder as viewport_scene_*.png.
TEST_F(ViewportPage, shows_the_scene_survives_another_scene_and_closes_cleanly) {
    start(true);
    img_c shot;
    const auto scene_shows = [&] {
        return win32_capture_window(window_3d(), shot, true) && share_off_background(shot) > 0.05;
    };
    EXPECT_TRUE(pump_until(scene_shows));
    EXPECT_TRUE(shot.save("viewport_scene_first.png", 100));
    // Where Direct3D 9 does not start (Wine here), the log says the scene
    // shows ray-traced, and no engine failed.
    pump(100);
    int32_t fallbacks = 0;
    for (const auto& row : app->page_ren->log_list.rows) {
        fallbacks += row->texts[0].find("Direct3D 9 did not start") != std::string::npos;
        EXPECT_EQ(row->texts[0].find("engine did not start"), std::string::npos);
    }
    EXPECT_LE(fallbacks, 1);

    const auto other = copy_sample_scene(LVX_SAMPLE_SCENE_DIR, scenes_folder().c_str(), "other");
    const HWND first_window = window_3d();
    ASSERT_TRUE(app->document->open(windows_path(other / "scene.lvx").c_str()));
    // The viewport was stopped, and the pages taken down, before the scene
    // went.
    EXPECT_FALSE(IsWindow(first_window));
    EXPECT_EQ(lx_viewport_page(app.get()), nullptr);
    app->rebuild_ui();
    page = lx_viewport_page(app.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->viewport, nullptr);
    app->page_tab->select(2);

    start(true);
    EXPECT_TRUE(pump_until(scene_shows));
    EXPECT_TRUE(shot.save("viewport_scene_second.png", 100));

    app->on_end(OZMSDK_DLG_CANCEL);
    EXPECT_EQ(page->viewport, nullptr);
    EXPECT_EQ(app->run(), LX_EXIT_CLOSED);
}

}  // namespace

#endif
