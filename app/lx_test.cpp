// The render station program as a whole: started as a user starts it from
// the command line, and its main window built in this process. Windows only.
#ifdef _WIN32

#include "app/lx.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/animbar.h"
#include "app/blending_page.h"
#include "app/context_commands.h"
#include "app/context_page.h"
#include "app/doc.h"
#include "app/dsi.h"
#include "app/held_images_testing.h"
#include "app/page.h"
#include "app/render_page.h"
#include "app/scene_pages.h"
#include "app/statusbar.h"
#include "app/toolbar_commands.h"
#include "app/trace_win32.h"
#include "foundation/image/img.h"
#include "foundation/image/img_font.h"
#include "foundation/image/img_format.h"
#include "render/editors/editor_sky.h"
#include "render/editors/editor_testing.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/material/layer_basic.h"
#include "render/material/material.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/object.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/frame/frame.h"
#include "render/scene/scene.h"
#include "render/scene/sky.h"
#include "render/scene/sky_drawing.h"
#include "testing/child_process.h"
#include "testing/material_edit_driving.h"
#include "testing/program_driving.h"
#include "testing/quick_render.h"
#include "testing/temp_folder.h"
#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/combobox.h"
#include "ui/control_texts_testing.h"
#include "ui/file_dialog_testing.h"
#include "ui/pblock/pchange.h"
#include "ui/pblock/pblocky.h"
#include "ui/pblocky_panel.h"
#include "ui/pblock_panel.h"
#include "ui/tab.h"
#include "ui/theme.h"
#include "ui/toolbar.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace fs = std::filesystem;

namespace {

HINSTANCE module() { return GetModuleHandleA(nullptr); }

fs::path fresh_scene(const char* name) { return copy_sample_scene(LVX_SAMPLE_SCENE_DIR, "lx_test_scenes", name); }

// Runs the program with the arguments; its exit code, or -1 when it did not
// end within the test's hang guard (then it is ended). With an output file,
// its standard output and error go there.
int32_t run_program(const std::string& arguments, const std::string& output_file = {}) {
    const test_child_process_c program("\"" + windows_path(LVX_PROGRAM_PATH) + "\" " + arguments, {}, output_file);
    if (!program.started()) return -2;
    const std::optional<DWORD> code = program.wait();
    return code ? int32_t(*code) : -1;
}

bool blank(const img_c& image) {
    const size_t bytes = size_t(image.width) * image.height * 3;
    for (size_t i = 1; i < bytes; ++i)
        if (image.buffer[i] != image.buffer[0]) return false;
    return true;
}

// Answers the message boxes this thread shows, as they come, keeping each
// box's text and icon: the first with the button armed, any later one with
// OK, until as many boxes as armed for have come.
struct box_probe_t {
    static inline std::string text;  // the first box's
    static inline std::vector<std::string> texts;
    static inline std::vector<HICON> icons;
    static inline WPARAM button = IDOK;
    static inline size_t boxes = 1;

    static UINT_PTR arm(WPARAM first = IDOK, size_t count = 1) {
        text.clear();
        texts.clear();
        icons.clear();
        button = first;
        boxes = count;
        return SetTimer(nullptr, 0, 50, tick);
    }
    static BOOL CALLBACK find_text(HWND window, LPARAM) {
        char name[64], caption[512];
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) != "Static") return TRUE;
        if ((GetWindowLongA(window, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            icons.back() = reinterpret_cast<HICON>(SendMessageA(window, STM_GETICON, 0, 0));
        else if (GetWindowTextA(window, caption, sizeof caption) > 0)
            texts.back() = caption;
        return TRUE;
    }
    static BOOL CALLBACK press(HWND window, LPARAM) {
        char name[64];
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
        texts.emplace_back();
        icons.push_back(nullptr);
        EnumChildWindows(window, find_text, 0);
        if (texts.back().empty() && !icons.back()) {
            // A dialog of the program's (its main window), not a box.
            texts.pop_back();
            icons.pop_back();
            return TRUE;
        }
        if (texts.size() == 1) text = texts.front();
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(texts.size() == 1 ? button : IDOK, BN_CLICKED), 0);
        return FALSE;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR timer, DWORD) {
        if (texts.size() < boxes) EnumThreadWindows(GetCurrentThreadId(), press, 0);
        if (texts.size() >= boxes) KillTimer(nullptr, timer);
    }
};

std::string window_caption(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}


}  // namespace

TEST(Program, renders_a_scene_from_the_command_line_and_writes_its_outputs) {
    const fs::path scene = fresh_scene("command_line");
    const int32_t code =
        run_program("-scene:" + windows_path(scene / "scene.lvx") + " -start -quit -minimized");
    ASSERT_EQ(code, LX_EXIT_CLOSED);

    img_c color;
    ASSERT_TRUE(color.load((scene / "output_001_color.tga").string().c_str()));
    EXPECT_EQ(color.width, sample_copy_width);
    EXPECT_EQ(color.height, sample_copy_height);
    EXPECT_FALSE(blank(color));

    frame_c frame;
    ASSERT_TRUE(dsi_read(frame, (scene / "output.dsi").string().c_str()));
    EXPECT_EQ(frame.width(), sample_copy_width * frame.supersampling());
    EXPECT_EQ(frame.height(), sample_copy_height * frame.supersampling());
    // Every auxiliary channel the frame holds has its picture.
    for (int32_t c = FRAME_CHANNEL_ALPHA; c < FRAME_CHANNEL_COUNT; ++c) {
        if (!frame.channel(FRAME_CHANNEL(c))) continue;
        const std::string name = std::string("output_001") + lx_aux_suffixes[c - FRAME_CHANNEL_ALPHA] + ".tga";
        EXPECT_TRUE(fs::exists(scene / name)) << name;
    }
}

TEST(Program, outputs_given_on_the_command_line_are_used_and_a_failed_write_is_an_error_code) {
    const fs::path scene = fresh_scene("outputs");
    const std::string arguments = "-scene:" + windows_path(scene / "scene.lvx") + " -rgb:" +
                                  windows_path(scene / "custom.png") +
                                  " -dsi:Q:\\no_such_drive\\out.dsi -start -quit -minimized";
    EXPECT_EQ(run_program(arguments), LX_EXIT_RENDER_ERRORS);
    img_c color;
    ASSERT_TRUE(color.load((scene / "custom_001_color.png").string().c_str()));
    EXPECT_EQ(color.width, sample_copy_width);
    EXPECT_FALSE(fs::exists(scene / "output.dsi"));
}

// Every file below folder but name, by its relative name, with its bytes.
std::map<std::string, std::string> files_but(const fs::path& folder, const std::string& name) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != name)
            files[entry.path().lexically_relative(folder).generic_string()] = read_file_bytes(entry.path());
    return files;
}

// -seq: sets this run's frame sequence, as -rgb: and -dsi: set its
// outputs: of four frames only the two named render, and the render log
// says which. An option longer than its row holds, or an empty output or
// scene path, is an error, and the run renders nothing: the scene's own
// outputs (or the start-up scene) would stand in and overwrite the files
// there. An empty sequence renders frame 1, saying so as an
// empty typed sequence does.
TEST(Program, a_sequence_given_on_the_command_line_renders_those_frames) {
    const fs::path scene = fresh_scene("sequence");
    std::ifstream in(scene / "scene.lvx");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t first = text.find("// Frame 0"), materials = text.find("// Material 0");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(materials, std::string::npos);
    const std::string frame = text.substr(first, materials - first);
    std::string frames;
    for (int32_t i = 1; i < 4; ++i) {
        frames += "// Frame " + std::to_string(i) + frame.substr(std::strlen("// Frame 0"));
        const fs::path frames_folder = scene / "frames";
        fs::copy_file(frames_folder / "frame_000_00.bin", frames_folder / ("frame_00" + std::to_string(i) + "_00.bin"));
    }
    text.insert(materials, frames);
    // The frames' pixels do not matter here: the toon kernel renders their
    // pass in a fraction of the bidirectional one's time.
    const size_t render = text.find("renderDef\n{\n"), output_block = text.find("outputDef");
    ASSERT_NE(render, std::string::npos);
    ASSERT_NE(output_block, std::string::npos);
    text.insert(output_block, "toonDef\n{\n\tuse_max_passes 1\n\tmax_passes 1\n}\n\n");
    text.insert(render + std::strlen("renderDef\n{\n"), "\tkernel 1\n");
    std::ofstream(scene / "scene.lvx") << text;

    const std::string output = (scene / "output.txt").string();
    const auto printed = [&] {
        std::ifstream told(output);
        return std::string((std::istreambuf_iterator<char>(told)), std::istreambuf_iterator<char>());
    };
    const std::string run_scene = "-scene:" + windows_path(scene / "scene.lvx");
    ASSERT_EQ(run_program(run_scene + " -seq:2-3 -start -quit -minimized", output), LX_EXIT_CLOSED);
    for (int32_t i = 1; i <= 4; ++i) {
        const std::string name = "output_00" + std::to_string(i) + "_color.tga";
        EXPECT_EQ(fs::exists(scene / name), i == 2 || i == 3) << name;
    }
    EXPECT_NE(printed().find("Frame sequence \"2-3\": frames 2-3"), std::string::npos) << printed();

    std::string longest;
    for (int32_t frame = 1; longest.size() < 1100; frame += 2) longest += std::to_string(frame) + ",";
    const std::string long_path = windows_path(scene / (std::string(1100, 'o') + ".png"));
    const std::map<std::string, std::string> before = files_but(scene, "output.txt");
    // An empty -scene: would leave the start-up scene in its place, and its
    // outputs beside it.
    const fs::path startup_folder = fs::path(LVX_PROGRAM_PATH).parent_path().parent_path() / "scene";
    const std::map<std::string, std::string> startup_before = files_but(startup_folder, "");
    const struct {
        std::string arguments, told;
    } refused[] = {
        {run_scene + " -seq:" + longest, "error: -seq: has " + std::to_string(longest.size()) +
                                             " characters, more than the 1023 a frame sequence holds: nothing renders"},
        {run_scene + " -rgb:" + long_path, "error: -rgb: has " + std::to_string(long_path.size()) +
                                               " characters, more than the 1023 an output path holds: nothing renders"},
        // Refused after an output it took: still nothing renders.
        {run_scene + " -rgb:" + windows_path(scene / "taken.png") + " -dsi:" + long_path,
         "error: -dsi: has " + std::to_string(long_path.size()) +
             " characters, more than the 1023 an output path holds: nothing renders"},
        // An empty output path would leave the scene's own outputs in its place.
        {run_scene + " -rgb:", "error: -rgb: is empty, not an output path: nothing renders"},
        {run_scene + " -rgb:" + windows_path(scene / "taken.png") + " -dsi:\"\"",
         "error: -dsi: is empty, not an output path: nothing renders"},
        {"-scene:", "error: -scene: is empty, not a scene path: nothing renders"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.told.substr(0, 14));
        EXPECT_EQ(run_program(r.arguments + " -start -quit -minimized", output), LX_EXIT_LOAD_FAILED);
        EXPECT_NE(printed().find(r.told), std::string::npos) << printed();
        EXPECT_TRUE(files_but(scene, "output.txt") == before) << "no output written";
        EXPECT_TRUE(files_but(startup_folder, "") == startup_before) << "no output written beside the start-up scene";
    }

    ASSERT_EQ(run_program(run_scene + " -seq: -start -quit -minimized", output), LX_EXIT_CLOSED);
    EXPECT_NE(printed().find("warning: frame sequence \"\" names no frame; frame 1 renders"), std::string::npos)
        << printed();
    EXPECT_TRUE(fs::exists(scene / "output_001_color.tga"));
}

// Told once on standard error, naming the file and why: a file that is not
// there, and one cut short.
TEST(Program, a_scene_that_cannot_be_loaded_ends_the_run_without_waiting) {
    const fs::path folder = fresh_scene("missing");
    std::ofstream(folder / "cut.lvx") << "// a scene cut short\nscene\n{\n\tframes = {\n";
    const std::string missing = windows_path(folder / "no_such.lvx"), cut = windows_path(folder / "cut.lvx");
    // The file once: the reason a missing file gives names it already.
    const struct {
        const char* name;
        std::string told;
    } cases[] = {
        {"no_such.lvx", "error: Could not load the document: cannot read \"" + missing + "\": the file does not exist"},
        {"cut.lvx", "error: Could not load the document: " + cut + ": line 5: syntax error at the end of the text"},
    };
    for (const auto& c : cases) {
        const std::string scene = windows_path(folder / c.name), output = (folder / "output.txt").string();
        const int32_t code = run_program("-scene:" + scene + " -start -quit -minimized", output);
        EXPECT_EQ(code, LX_EXIT_LOAD_FAILED) << c.name;
        std::ifstream printed(output);
        std::vector<std::string> errors, naming;
        for (std::string line; std::getline(printed, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("error:", 0) == 0) errors.push_back(line);
            if (line.find(c.name) != std::string::npos) naming.push_back(line);
        }
        EXPECT_EQ(errors, std::vector<std::string>{c.told}) << c.name;
        EXPECT_EQ(naming, std::vector<std::string>{c.told}) << c.name;
    }
}

// What the program's own thread sends to its windows while it starts.
struct sent_log_t {
    struct sent_t {
        HWND window;
        UINT message;
        std::string text;  // WM_SETTEXT's
    };
    static inline std::vector<sent_t> sent;
    static LRESULT CALLBACK record(int code, WPARAM wparam, LPARAM lparam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
        if (code == HC_ACTION && (call->message == WM_PAINT || call->message == WM_SETTEXT))
            sent.push_back({call->hwnd, call->message,
                            call->message == WM_SETTEXT && call->lParam ? reinterpret_cast<const char*>(call->lParam) : ""});
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
};

// The start-up load and the pages take seconds on a busy machine: the
// maximised window paints its toolbar and status bar, the status telling of
// the load, before the scene is read (the title names it after the read).
// Saved into the material library, a material is filed under its alias: the
// start-up scene's materials each have one of their own.
TEST(ProgramStart, the_start_up_scenes_materials_have_aliases_of_their_own) {
    lvx_scene_c scene;
    trace_null_c quiet;
    ASSERT_TRUE(scene.load(windows_path(fs::path(LVX_SAMPLE_SCENE_DIR) / "scene.lvx").c_str(), &quiet));
    std::vector<std::string> names, aliases;
    for (const material_c* material : scene.materials) {
        names.push_back(material->blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME));
        aliases.push_back(material->blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_ALIAS));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Walls", "Box", "Lamp"}));
    EXPECT_EQ(aliases, names);
}

TEST(ProgramStart, the_main_window_paints_before_the_start_up_scene_loads) {
    const fs::path scene = fresh_scene("start_paint");
    win32_theme_c theme{nullptr};
    lx_c app(module(), nullptr, LX_UI_MODE_FULL);
    app.command_line.parse(("lumivexon.exe -scene:" + windows_path(scene / "scene.lvx")).c_str());
    ASSERT_TRUE(app.create_dialog(module(), nullptr, app.title.c_str(), 700, 500, OZMSDK_DLG_STYLE_RESIZABLE));
    sent_log_t::sent.clear();
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, sent_log_t::record, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    app.on_startup();
    // The scene is read in the background: the window goes on meanwhile,
    // and the load ends through its messages.
    EXPECT_TRUE(app.busy());
    EXPECT_FALSE(lx_main_command(LX_CMD_LOAD).is_enabled());
    EXPECT_TRUE(pump_until([&] { return !app.busy(); }));
    UnhookWindowsHookEx(hook);

    const auto first = [](HWND window, UINT message, const char* text) {
        const auto& sent = sent_log_t::sent;
        for (size_t i = 0; i < sent.size(); ++i)
            if (sent[i].window == window && sent[i].message == message && sent[i].text.find(text) != std::string::npos)
                return i;
        return sent.size();
    };
    const HWND status = app.statusbar->texts[lx_statusbar_c::TEXT_TIME].hwnd;
    const size_t titled = first(app.hwnd, WM_SETTEXT, "scene.lvx");
    ASSERT_LT(titled, sent_log_t::sent.size());
    EXPECT_LT(first(app.toolbar.hwnd, WM_PAINT, ""), titled);
    EXPECT_LT(first(app.statusbar->texts[lx_statusbar_c::TEXT_TITLE].hwnd, WM_PAINT, ""), titled);
    const size_t loading = first(status, WM_SETTEXT, "Loading");
    EXPECT_LT(loading, first(status, WM_PAINT, ""));
    EXPECT_LT(first(status, WM_PAINT, ""), titled);
    // Once loaded, the scene is ready.
    const size_t ready = first(status, WM_SETTEXT, "Ready!");
    EXPECT_LT(titled, ready);
    EXPECT_LT(ready, sent_log_t::sent.size());
}

class ProgramWindow : public ::testing::Test {
protected:
    explicit ProgramWindow(int32_t mode = LX_UI_MODE_RENDER) : ui_mode(mode) {}
    void SetUp() override { start_program(); }
    // A program of its own, as at the test's start; one that has ended goes
    // first.
    void start_program() {
        app.reset();
        app = std::make_unique<lx_c>(module(), nullptr, ui_mode);
        app->command_line.parse("lumivexon.exe -minimized");
        ASSERT_TRUE(app->create_dialog(module(), nullptr, app->title.c_str(), 700, 500, OZMSDK_DLG_STYLE_RESIZABLE));
        ShowWindow(app->hwnd, SW_SHOWNORMAL);
        SetWindowPos(app->hwnd, nullptr, 0, 0, 1000, 700, SWP_NOZORDER);
    }
    void TearDown() override {
        if (app && app->doc()) {
            app->doc()->start_flush(true);
            app->host().wait_until_idle(hang_guard_left_ms());
        }
        app.reset();
    }
    // The sample scene at one pass, copied into lx_test_scenes/<folder> (one
    // folder per test: shards run side by side) and loaded as the Load
    // command does.
    void load_small_scene(const char* folder) {
        scene_folder = fresh_scene(folder);
        ASSERT_TRUE(app->document->open(windows_path(scene_folder / "scene.lvx").c_str()));
        app->rebuild_ui();
    }
    // The loaded scene's kernel renders until stopped.
    void render_until_stopped() {
        lvx_scene_c& scene = app->doc()->engine()->scene();
        scene.kernels[scene.render_block.get_int(RENDER_KERNEL)]->clear_limits();
    }

    int32_t ui_mode;
    win32_theme_c theme{nullptr};
    std::unique_ptr<lx_c> app;
    fs::path scene_folder;
};

// The full program, whose Render page shows the scene's settings panels.
class FullProgramWindow : public ProgramWindow {
protected:
    FullProgramWindow() : ProgramWindow(LX_UI_MODE_FULL) {}
};

// A start-up scene that cannot be read: the message names the file and
// says why, with the error icon, the status bar says that the load failed,
// and the Render page alone shows the log, where and why, at once.
TEST_F(FullProgramWindow, a_scene_that_cannot_be_loaded_shows_why_in_the_render_log_at_once) {
    scene_folder = fresh_scene("unreadable");
    const fs::path broken = scene_folder / "broken.lvx";
    std::ofstream(broken) << "// a scene cut short\nscene\n{\n\tframes = {\n";
    app->command_line.parse(("lumivexon.exe -minimized -scene:" + windows_path(broken)).c_str());
    box_probe_t::arm();
    app->on_startup();
    ASSERT_TRUE(pump_until([&] { return !app->busy(); }));
    const std::string why = "line 5: syntax error at the end of the text";
    EXPECT_EQ(box_probe_t::text, "Could not load the document\n\n" + windows_path(broken) + "\n\n" + why);
    EXPECT_EQ(box_probe_t::icons, std::vector<HICON>{LoadIcon(nullptr, IDI_ERROR)});
    EXPECT_EQ(window_caption(app->statusbar->texts[lx_statusbar_c::TEXT_TIME].hwnd), LX_STATUS_LOAD_FAILED);
    EXPECT_FALSE(app->doc()->scene_loaded());

    ASSERT_NE(app->page_ren, nullptr);
    EXPECT_TRUE(IsWindowVisible(app->page_ren->log_list.hwnd));
    EXPECT_EQ(app->context_page(), nullptr);
    EXPECT_EQ(app->page_obj, nullptr);
    std::string log;
    for (const auto& row : app->page_ren->log_list.rows) log += row->texts[0] + "\n";
    EXPECT_NE(log.find("broken.lvx"), std::string::npos) << log;
    EXPECT_NE(log.find("syntax error"), std::string::npos) << log;
    // Nothing to render: Start and Resume show so, and a start asked for
    // all the same says why.
    for (cmd_ui_c* command : std::initializer_list<cmd_ui_c*>{&lx_ui_render(), &lx_ui_render_plus()}) {
        EXPECT_FALSE(command->is_enabled());
        const size_t rows = app->page_ren->log_list.rows.size();
        command->execute();
        pump(50);
        ASSERT_GT(app->page_ren->log_list.rows.size(), rows);
        EXPECT_EQ(app->page_ren->log_list.rows.back()->texts[0], "error: The render cannot start: no scene is loaded");
    }
    EXPECT_FALSE(app->doc()->start_render(true));

    // A good scene afterwards builds every page again.
    load_small_scene("after_unreadable");
    EXPECT_NE(app->context_page(), nullptr);
    EXPECT_NE(app->page_obj, nullptr);
}

TEST_F(ProgramWindow, command_line_switches_choose_splash_time_and_window_state) {
    const struct {
        const char* line;
        int32_t splash_ms;
        bool minimized;
    } cases[] = {
        {"lumivexon.exe", 5000, false},
        {"lumivexon.exe -scene", 0, false},
        {"lumivexon.exe -scene:c:\\a.lvx -minimized", 0, true},
        {"lumivexon.exe -minimized", 5000, true},
    };
    for (const auto& c : cases) {
        lx_c other(module(), nullptr, LX_UI_MODE_RENDER);
        other.command_line.parse(c.line);
        EXPECT_EQ(other.splash_ms(), c.splash_ms) << c.line;
        ASSERT_TRUE(other.create_dialog(module(), nullptr, other.title.c_str(), 700, 500, OZMSDK_DLG_STYLE_RESIZABLE));
        EXPECT_EQ(IsIconic(other.hwnd) != 0, c.minimized) << c.line;
        EXPECT_EQ(IsZoomed(other.hwnd) != 0, !c.minimized) << c.line;
    }
}

TEST_F(ProgramWindow, a_load_builds_the_pages_and_the_log_starts_with_the_banner) {
    EXPECT_EQ(app->context_page(), nullptr);  // no page before a scene
    load_small_scene("load_builds_pages");
    ASSERT_NE(app->context_page(), nullptr);
    ASSERT_NE(app->page_ren, nullptr);
    EXPECT_EQ(app->page_tab->current, 0);
    EXPECT_EQ(app->side_tabs->current, 0);
    EXPECT_TRUE(IsWindowVisible(app->context_page()->hwnd));
    EXPECT_TRUE(IsWindowVisible(app->page_ren->hwnd));
    pump(200);
    win32_output_c& list = app->page_ren->log_list;
    ASSERT_GT(list.nr(), 4);
    // The start-up load's own lines come first; the banner follows them.
    bool banner = false;
    for (const auto& row : list.rows) banner = banner || row->texts[0] == std::string("[B]") + LX_APPLICATION_TITLE;
    EXPECT_TRUE(banner);
    EXPECT_GE(app->cpu_threads, 1);

    // A second load tears the pages down and builds them again.
    app->rebuild_ui();
    EXPECT_NE(app->context_page(), nullptr);
    EXPECT_EQ(app->page_tab->current, 0);
}

TEST_F(ProgramWindow, closing_during_a_render_is_refused_and_pictures_show_the_window) {
    load_small_scene("closing_refused");
    render_until_stopped();
    app->host().clear(true);
    ASSERT_TRUE(app->doc()->start_render(true));
    ASSERT_TRUE(pump_until([&] { return app->doc()->render_state() > 0; }));
    // Past the first syncs (a quarter and half a pass), so the picture shows
    // the image coming.
    const frame_c& frame = *app->host().frame();
    const uint64_t pixels = uint64_t(frame.width()) * uint64_t(frame.height());
    ASSERT_TRUE(pump_until([&] { return app->host().samples() > pixels / 2; }));
    EXPECT_TRUE(win32_save_window_png(app->hwnd, "lumivexon_rendering.png"));

    box_probe_t::arm();
    app->on_end(OZMSDK_DLG_CANCEL);
    EXPECT_EQ(box_probe_t::text, "LUMIVEXON cannot be closed while a render is in progress");
    EXPECT_EQ(box_probe_t::icons, std::vector<HICON>{LoadIcon(nullptr, IDI_WARNING)}) << "a refusal";
    EXPECT_TRUE(IsWindow(app->hwnd));

    app->doc()->start_flush(false);  // as a render that reached its limit ends
    ASSERT_TRUE(pump_until([&] { return app->doc()->idle(); }));
    pump(300);
    EXPECT_TRUE(win32_save_window_png(app->hwnd, "lumivexon_rendered.png"));
    EXPECT_TRUE(fs::exists(scene_folder / "output_001_color.tga"));
}

// Save and Load .DSI run in the background. Held at the image lock, the
// command has returned and the window goes on: the status bar says what is
// under way, the commands that would disturb it are disabled, and a close
// waits for it with the commands off. Let go, the load replaces the frame,
// the save writes its file, and the held close ends the program.
TEST_F(FullProgramWindow, save_and_load_dsi_run_in_the_background_and_a_close_waits_for_them) {
    load_small_scene("dsi_background");
    lx_context_c& host = app->host();
    ASSERT_TRUE(host.create_frame(64, 48, nullptr));
    cmd_ui_c& save_dsi = lx_context_command(LX_CMD_SAVE_DSI);
    cmd_ui_c& load_dsi = lx_context_command(LX_CMD_LOAD_DSI);
    ASSERT_TRUE(pump_until([&] { return save_dsi.is_enabled(); }));
    pump(100);
    const fs::path saved = scene_folder / "held.dsi";
    fake_dialog_host_c dialogs;
    const HWND status = app->statusbar->texts[lx_statusbar_c::TEXT_TIME].hwnd;
    // The Blending page's saves and import too, with a keyframe to save.
    host.tonemap().find_or_create_keyframe(0);
    const auto disturbing_commands_enabled = [&] {
        std::string shown;
        for (cmd_ui_c* command : {&save_dsi, &load_dsi, &lx_context_command(LX_CMD_CLEAR_DSI),
                                  &lx_main_command(LX_CMD_SAVE), &lx_main_command(LX_CMD_ARCHIVE),
                                  static_cast<cmd_ui_c*>(&lx_ui_render()), static_cast<cmd_ui_c*>(&lx_ui_render_plus()),
                                  &lx_blending_command(LX_CMD_SAVE_KEYFRAMES), &lx_blending_command(LX_CMD_SAVE_ANIMATION),
                                  &lx_blending_command(LX_CMD_IMPORT_TONEMAP)})
            shown += command->is_enabled() ? "1" : "0";
        return shown;
    };
    EXPECT_EQ(disturbing_commands_enabled(), "1111111111");
    const std::string shown_before = window_caption(status);

    {
        held_images_c held(host);
        dialogs.choice = windows_path(saved);
        save_dsi.execute();
        EXPECT_TRUE(app->busy());
        EXPECT_EQ(window_caption(status).rfind(LX_STATUS_SAVING_DSI, 0), 0u) << window_caption(status);
        EXPECT_EQ(disturbing_commands_enabled(), "0000000000");
        pump(100);  // the window paints and takes its messages meanwhile
        EXPECT_FALSE(fs::exists(saved));
        held.release();
        ASSERT_TRUE(pump_until([&] { return !app->busy(); }));
    }
    frame_c written;
    ASSERT_TRUE(dsi_read(written, windows_path(saved).c_str()));
    EXPECT_EQ(written.width(), host.frame()->width());
    EXPECT_EQ(window_caption(status), shown_before);
    EXPECT_EQ(disturbing_commands_enabled(), "1111111111");
    // The render log tells the save's start and end, not its figures.
    std::vector<std::string> told;
    for (const auto& row : app->page_ren->log_list.rows)
        if (row->texts[0].rfind(LX_STATUS_SAVING_DSI, 0) == 0) told.push_back(row->texts[0]);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], LX_STATUS_SAVING_DSI);
    EXPECT_EQ(told[1].rfind(std::string(LX_STATUS_SAVING_DSI) + " ended (", 0), 0u) << told[1];

    // The empty frame goes without a question; the file's takes its place.
    {
        held_images_c held(host);
        const frame_c* before = host.frame();
        dialogs.choice = windows_path(saved);
        load_dsi.execute();
        EXPECT_TRUE(app->busy());
        EXPECT_EQ(window_caption(status).rfind(LX_STATUS_LOADING_DSI, 0), 0u) << window_caption(status);
        EXPECT_EQ(host.frame(), before);

        // A close now is held: nothing is asked, the commands are off, the
        // status bar says what a close again would do, and the program goes
        // on until the load has ended.
        app->on_end(OZMSDK_DLG_CANCEL);
        EXPECT_FALSE(IsWindowEnabled(app->toolbar.hwnd));
        EXPECT_EQ(window_caption(app->statusbar->texts[lx_statusbar_c::TEXT_TITLE].hwnd), LX_STATUS_CLOSE_CANCELS);
        EXPECT_TRUE(IsWindow(app->hwnd));
        MSG quit;
        EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
        held.release();
        EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
    }
    EXPECT_FALSE(app->busy());
}

// Holds a save of the scene at its first step until the test lets it go;
// a save on the window's thread (the test's) is only told, not held. The
// save shares the gate: a test that ends early leaves it to the save.
struct save_gate_t {
    static std::function<void()> first_step(const std::shared_ptr<save_gate_t>& gate) {
        return [gate] {
            if (gate->steps++) return;
            if (std::this_thread::get_id() == gate->window_thread) {
                gate->on_window_thread = true;
                return;
            }
            gate->reached.set_value();
            gate->opened.wait_for(hang_guard_left());
        };
    }
    bool wait_reached() { return reached.get_future().wait_for(hang_guard_left()) == std::future_status::ready; }

    std::promise<void> reached, open;
    std::shared_future<void> opened = open.get_future().share();
    std::atomic<int32_t> steps{0};
    const std::thread::id window_thread = std::this_thread::get_id();
    bool on_window_thread = false;
};

// The frame buffer's and the tonemapping's file dialogs open in the scene's
// folder, where its outputs are, until a file is chosen in a dialog of that
// kind (Load and Save .DSI share one, so do the three image saves, and the
// tonemapping's import and export); from then on where that file was. A
// scene from another folder starts again in its own.
TEST_F(FullProgramWindow, the_file_dialogs_open_in_the_scenes_folder_until_a_file_is_chosen_elsewhere) {
    load_small_scene("dialog_folder");
    fake_dialog_host_c dialogs;
    cmd_ui_c& load_dsi = lx_context_command(LX_CMD_LOAD_DSI);
    cmd_ui_c& save_dsi = lx_context_command(LX_CMD_SAVE_DSI);
    cmd_ui_c& save_rgb8 = lx_context_command(LX_CMD_SAVE_RGB8);
    cmd_ui_c& save_rgb16 = lx_context_command(LX_CMD_SAVE_RGB16);
    cmd_ui_c& save_rgb32f = lx_context_command(LX_CMD_SAVE_RGB32F);
    cmd_ui_c& import_tonemap = lx_blending_command(LX_CMD_IMPORT_TONEMAP);
    cmd_ui_c& export_tonemap = lx_blending_command(LX_CMD_EXPORT_TONEMAP);
    cmd_ui_c* commands[] = {&load_dsi, &save_dsi, &save_rgb8, &save_rgb16, &save_rgb32f, &import_tonemap,
                            &export_tonemap};
    // The folder the command's dialog opened in; with a file chosen, once
    // the command's work has ended.
    const auto opens_in = [&](cmd_ui_c& command, const fs::path& chosen = {}) {
        EXPECT_TRUE(pump_until([&] { return command.is_enabled(); })) << command.tooltip.c_str();
        const int calls = dialogs.calls;
        dialogs.choice = chosen.empty() ? std::string() : windows_path(chosen);
        command.execute();
        EXPECT_EQ(dialogs.calls, calls + 1) << command.tooltip.c_str();
        EXPECT_TRUE(pump_until([&] { return !app->busy(); }));
        return dialogs.last.initial_folder;
    };
    const auto folder_of = [](const fs::path& folder) { return windows_path(folder) + "\\"; };
    const auto open_scene_pages = [&] {
        ASSERT_TRUE(app->host().create_frame(64, 48, nullptr));
        app->page_tab->select(1);
    };
    open_scene_pages();
    const std::string here = folder_of(scene_folder);
    for (cmd_ui_c* command : commands) EXPECT_EQ(opens_in(*command), here) << command->tooltip.c_str();

    // A file chosen elsewhere moves that kind there, and no other.
    const fs::path elsewhere = scene_folder / "elsewhere";
    for (const char* kind : {"dsi", "images", "tonemap"}) fs::create_directories(elsewhere / kind);
    EXPECT_EQ(opens_in(save_dsi, elsewhere / "dsi" / "kept.dsi"), here);
    EXPECT_EQ(opens_in(load_dsi), folder_of(elsewhere / "dsi"));
    EXPECT_EQ(opens_in(save_rgb16), here);
    EXPECT_EQ(opens_in(import_tonemap), here);
    EXPECT_EQ(opens_in(save_rgb8, elsewhere / "images" / "kept.tga"), here);
    EXPECT_EQ(opens_in(save_rgb32f), folder_of(elsewhere / "images"));
    EXPECT_EQ(opens_in(export_tonemap, elsewhere / "tonemap" / "kept.ini"), here);
    EXPECT_EQ(opens_in(import_tonemap), folder_of(elsewhere / "tonemap"));
    EXPECT_EQ(opens_in(save_dsi), folder_of(elsewhere / "dsi"));
    for (const char* file : {"dsi/kept.dsi", "images/kept.tga", "tonemap/kept.ini"})
        EXPECT_TRUE(fs::exists(elsewhere / file)) << file;

    load_small_scene("dialog_folder_other");
    open_scene_pages();
    const std::string there = folder_of(scene_folder);
    for (cmd_ui_c* command : commands) EXPECT_EQ(opens_in(*command), there) << command->tooltip.c_str();
}

// Save writes the scene's files in the background. Held at its first step,
// the command has returned and the window goes on: the status bar says what
// is under way and the commands that would disturb it are off. A close
// meanwhile waits for the save and then asks about what the save did not
// take (a change made while it ran); a close after a save that took
// everything ends the program without a question.
TEST_F(FullProgramWindow, saving_the_scene_runs_in_the_background_and_a_close_comes_after_it) {
    load_small_scene("scene_save_background");
    lvx_scene_c& scene = app->doc()->engine()->scene();
    cmd_ui_c& save = lx_main_command(LX_CMD_SAVE);
    const HWND status = app->statusbar->texts[lx_statusbar_c::TEXT_TIME].hwnd;
    const auto disturbing_commands_enabled = [&] {
        std::string shown;
        for (cmd_ui_c* command :
             {&save, &lx_main_command(LX_CMD_ARCHIVE), &lx_context_command(LX_CMD_LOAD_DSI),
              static_cast<cmd_ui_c*>(&lx_ui_render()), static_cast<cmd_ui_c*>(&lx_ui_render_plus())})
            shown += command->is_enabled() ? "1" : "0";
        return shown;
    };
    ASSERT_TRUE(pump_until([&] { return save.is_enabled(); }));
    const fs::path text = scene_folder / "scene.lvx";
    const std::string companion = read_file_bytes(scene_folder / "frames" / "frame_000_00.bin");
    const auto saved_threads = [&] {
        const std::string bytes = read_file_bytes(text);
        const size_t at = bytes.find("cpu_threads ");
        return at == std::string::npos ? std::string() : bytes.substr(at + 12, 1);
    };
    const auto change = [&](int32_t threads) {
        scene.render_block.set_int(RENDER_CPU_THREADS, threads);
        app->doc()->mark_modified();
    };

    const auto first = std::make_shared<save_gate_t>();
    app->doc()->after_save_step = save_gate_t::first_step(first);
    change(3);
    save.execute();
    ASSERT_FALSE(first->on_window_thread);
    EXPECT_TRUE(app->busy());
    EXPECT_EQ(window_caption(status).rfind(LX_STATUS_SAVING_SCENE, 0), 0u) << window_caption(status);
    EXPECT_EQ(disturbing_commands_enabled(), "00000");
    ASSERT_TRUE(first->wait_reached());
    pump(100);  // the window paints and takes its messages meanwhile
    change(5);
    box_probe_t::arm(IDCANCEL);
    app->on_end(OZMSDK_DLG_CANCEL);
    EXPECT_TRUE(box_probe_t::texts.empty());
    first->open.set_value();
    ASSERT_TRUE(pump_until([&] { return !box_probe_t::texts.empty(); }));
    EXPECT_EQ(box_probe_t::texts, std::vector<std::string>{"Save changes to the current document?"});
    EXPECT_TRUE(IsWindow(app->hwnd));
    EXPECT_FALSE(app->busy());
    EXPECT_EQ(saved_threads(), "3");
    EXPECT_EQ(disturbing_commands_enabled(), "11111");
    // The text alone: the scene's companion file stays.
    EXPECT_EQ(read_file_bytes(scene_folder / "frames" / "frame_000_00.bin"), companion);

    const auto second = std::make_shared<save_gate_t>();
    app->doc()->after_save_step = save_gate_t::first_step(second);
    save.execute();
    ASSERT_TRUE(second->wait_reached());
    box_probe_t::arm();
    app->on_end(OZMSDK_DLG_CANCEL);
    MSG quit;
    EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    second->open.set_value();
    EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
    EXPECT_TRUE(box_probe_t::texts.empty());
    EXPECT_EQ(saved_threads(), "5");
}

// The image saves run in the background as Save .DSI does: held at the
// image lock, the command has returned, the status bar says what is under
// way and the frame's commands wait; let go, the file is written in its
// depth. A save that fails says which file and why.
TEST_F(FullProgramWindow, image_saves_run_in_the_background) {
    load_small_scene("rgb_background");
    lx_context_c& host = app->host();
    ASSERT_TRUE(host.create_frame(64, 48, nullptr));
    cmd_ui_c& save_dsi = lx_context_command(LX_CMD_SAVE_DSI);
    ASSERT_TRUE(pump_until([&] { return save_dsi.is_enabled(); }));
    fake_dialog_host_c dialogs;
    const HWND status = app->statusbar->texts[lx_statusbar_c::TEXT_TIME].hwnd;
    const struct {
        LX_CONTEXT_COMMAND which;
        const char* name;
        int32_t format;
    } saves[] = {
        {LX_CMD_SAVE_RGB8, "held8.png", OZMSDK_IMG_FORMAT_RGB8},
        {LX_CMD_SAVE_RGB16, "held16.tif", OZMSDK_IMG_FORMAT_RGB16},
        {LX_CMD_SAVE_RGB32F, "held32.hdr", OZMSDK_IMG_FORMAT_RGB32F},
    };
    for (const auto& save : saves) {
        const fs::path saved = scene_folder / save.name;
        {
            held_images_c held(host);
            dialogs.choice = windows_path(saved);
            lx_context_command(save.which).execute();
            EXPECT_TRUE(app->busy()) << save.name;
            EXPECT_EQ(window_caption(status).rfind(LX_STATUS_SAVING_IMAGE, 0), 0u) << window_caption(status);
            EXPECT_FALSE(save_dsi.is_enabled()) << save.name;
            EXPECT_FALSE(lx_context_command(save.which).is_enabled()) << save.name;
            pump(50);
            EXPECT_FALSE(fs::exists(saved)) << save.name;
            held.release();
            ASSERT_TRUE(pump_until([&] { return !app->busy(); }));
        }
        img_c back;
        ASSERT_TRUE(back.load(windows_path(saved).c_str())) << save.name;
        EXPECT_EQ(back.format, save.format) << save.name;
        EXPECT_EQ(back.w(), 64) << save.name;
        EXPECT_EQ(back.h(), 48) << save.name;
        EXPECT_TRUE(save_dsi.is_enabled()) << save.name;
    }

    const fs::path nowhere = scene_folder / "missing" / "rgb16.png";
    dialogs.choice = windows_path(nowhere);
    box_probe_t::arm();
    lx_context_command(LX_CMD_SAVE_RGB16).execute();
    ASSERT_TRUE(pump_until([&] { return !app->busy() && !box_probe_t::texts.empty(); }));
    const std::string named = std::string(LX_IMAGE_NOT_SAVED) + "\n\n" + windows_path(nowhere) + ": ";
    EXPECT_EQ(box_probe_t::text.rfind(named, 0), 0u) << box_probe_t::text;
    EXPECT_GT(box_probe_t::text.size(), named.size()) << "no reason: " << box_probe_t::text;
    EXPECT_EQ(box_probe_t::icons, std::vector<HICON>{LoadIcon(nullptr, IDI_ERROR)});
}

// A file picked for a map of the scene is read off the window thread;
// Start and Resume wait for its picture, which would replace one the render
// reads, and come back once it has arrived.
TEST_F(FullProgramWindow, start_waits_for_a_picked_map_file) {
    load_small_scene("map_read");
    const fs::path file = scene_folder / "picked.png";
    img_c pixels(4, 4, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    ASSERT_TRUE(pixels.save(windows_path(file).c_str(), 0));
    auto* map = static_cast<lvx_map_c*>(app->doc()->engine()->scene().materials[0]->layer(0)->blocks[BASIC_BLOCK_REFLECTANCE].custom_data(REFLECTANCE_MAP0));
    ASSERT_NE(map, nullptr);
    map->create_submap(SUBMAP_BITMAP);
    ASSERT_TRUE(lx_ui_render().is_enabled());

    held_map_reads_c reads;
    pblock_c& image = map->submap->blocks[SUBMAP_BLOCK_KIND];
    image.set_text(BITMAP_PATH, windows_path(file).c_str());
    map->submap->notify(&image, BITMAP_PATH);
    EXPECT_TRUE(map->submap->reading());
    EXPECT_FALSE(lx_ui_render().is_enabled());
    EXPECT_FALSE(lx_ui_render_plus().is_enabled());
    reads.let_go();
    ASSERT_TRUE(pump_until([&] { return !map->submap->reading(); }));
    EXPECT_EQ(map->submap->get_width(), 4);
    EXPECT_TRUE(lx_ui_render().is_enabled());
    EXPECT_TRUE(lx_ui_render_plus().is_enabled());
}

// A user picks the other kernel in the Render page's combo box: its list
// holds the scene's kernels, and the kernel panel shows the chosen one.
TEST_F(FullProgramWindow, choosing_a_kernel_in_its_combo_box_shows_that_kernels_panel) {
    load_small_scene("full_window");
    ASSERT_NE(app->page_ren, nullptr);
    lvx_scene_c& scene = app->doc()->engine()->scene();
    auto* combo = dynamic_cast<win32_combobox_c*>(app->page_ren->render_panel.main_controls[RENDER_KERNEL].get());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    ASSERT_EQ(scene.render_block.get_int(RENDER_KERNEL), RENDER_KERNEL_BIDIRECTIONAL);
    EXPECT_EQ(combo->selection, RENDER_KERNEL_BIDIRECTIONAL);
    EXPECT_EQ(app->page_ren->kernel_panel.block, &scene.kernels[RENDER_KERNEL_BIDIRECTIONAL]->settings);

    // A click opens the list; a click on the toon kernel's row picks it.
    SendMessageA(combo->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    win32_listbox_c* list = combo->drop_down;
    ASSERT_NE(list, nullptr);
    int32_t y = 0, column = -1;
    while (y < 200 && list->row_at(POINT{5, y}, column) != RENDER_KERNEL_TOON) ++y;
    ASSERT_LT(y, 200);
    SendMessageA(list->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, y));
    EXPECT_EQ(combo->drop_down, nullptr);
    EXPECT_EQ(combo->selection, RENDER_KERNEL_TOON);
    EXPECT_EQ(scene.render_block.get_int(RENDER_KERNEL), RENDER_KERNEL_TOON);
    const pblock_c* toon = &scene.kernels[RENDER_KERNEL_TOON]->settings;
    EXPECT_EQ(app->page_ren->kernel_panel.block, toon);
    EXPECT_EQ(app->page_ren->kernel_panel.row_count, toon->row_count());
}

// Escape closes an open drop-down list, as everywhere on Windows: the list
// goes, the selection stays, and the box holds the keys. Anywhere else the
// program's loop swallows it: it neither closes the program nor opens a
// list.
TEST_F(FullProgramWindow, escape_closes_an_open_list_and_does_nothing_elsewhere) {
    load_small_scene("escape");
    win32_automation_c& panel = app->page_ren->render_panel;
    auto* combo = dynamic_cast<win32_combobox_c*>(panel.main_controls[RENDER_KERNEL].get());
    ASSERT_NE(combo, nullptr);
    const HWND edit = GetDlgItem(panel.hwnd, panel.block->value(RENDER_D_NEAR)->companion_id);
    ASSERT_NE(edit, nullptr);
    const LRESULT selected = SendMessageA(combo->hwnd, CB_GETCURSEL, 0, 0);
    ASSERT_GE(selected, 0);
    const auto dropped = [&] { return SendMessageA(combo->hwnd, CB_GETDROPPEDSTATE, 0, 0); };
    // The key as the system posts it, to the window holding the keys,
    // through the program's own loop.
    const auto escape = [&] {
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
        PostQuitMessage(0);
        return win32_message_loop(app->hwnd);
    };

    SendMessageA(combo->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_EQ(dropped(), TRUE);
    ASSERT_EQ(GetFocus(), combo->drop_down->hwnd);
    EXPECT_EQ(escape(), 0);
    EXPECT_EQ(dropped(), FALSE);
    EXPECT_EQ(SendMessageA(combo->hwnd, CB_GETCURSEL, 0, 0), selected);
    EXPECT_EQ(GetFocus(), combo->hwnd);

    // A close would quit (nothing to ask) or wait with the toolbar disabled.
    ASSERT_FALSE(app->doc()->is_modified());
    for (const HWND focus : {combo->hwnd, edit, app->hwnd}) {
        SetFocus(focus);
        EXPECT_EQ(escape(), 0);
        EXPECT_TRUE(IsWindowEnabled(app->toolbar.hwnd));
        EXPECT_EQ(dropped(), FALSE);
        EXPECT_EQ(SendMessageA(combo->hwnd, CB_GETCURSEL, 0, 0), selected);
    }
}

namespace {

// A window's client rectangle in the main window's client coordinates.
RECT client_rect_in(HWND window, HWND main) {
    RECT r{};
    GetClientRect(window, &r);
    MapWindowPoints(window, main, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::vector<int> pixel_at(const img_c& image, int32_t x, int32_t y) {
    const uint8_t* p = image.buffer + (size_t(y) * image.width + x) * 3;
    return {p[0], p[1], p[2]};
}

// The main window shows the page just as the page draws itself: its own
// picture matches the part of the main window's that it covers.
double share_matching(const img_c& main, const img_c& page, const RECT& at) {
    int64_t same = 0, all = 0;
    for (int32_t y = 0; y < page.height; y += 3) {
        for (int32_t x = 0; x < page.width; x += 3) {
            const int32_t mx = at.left + x, my = at.top + y;
            if (mx < 0 || my < 0 || mx >= main.width || my >= main.height) continue;
            ++all;
            same += pixel_at(main, mx, my) == pixel_at(page, x, y);
        }
    }
    return all ? double(same) / double(all) : 0.0;
}

}  // namespace

// The full program after a load: the whole toolbar, the page tab with the
// Context and Blending pages (the Viewport page comes from a maker that
// the program installs and these tests do not) and the side tab with the Render page and the four scene pages. A click on each side tab shows
// its page in the main window; the pictures stay in the build folder as
// lumivexon_side_<name>.png.
TEST_F(FullProgramWindow, each_side_page_shows_in_the_main_window_when_its_tab_is_clicked) {
    // Load, Save, Archive | Background, Foreground | Dark, Light | About
    EXPECT_EQ(app->toolbar.buttons.count, 8);
    load_small_scene("side_pages");
    ASSERT_EQ(app->page_tab->count(), 2);
    EXPECT_STREQ(app->page_tab->items[0].name, " Context ");
    EXPECT_STREQ(app->page_tab->items[1].name, " Blending ");
    EXPECT_EQ(app->page_tab->items[1].id, 1);
    EXPECT_EQ(app->page_tab->blending_page, app->blending_page());
    ASSERT_EQ(app->side_tabs->count(), 5);
    const char* names[] = {"REN", "OBJ", "CAM", "ENV", "MAT"};
    const auto pages = app->side_pages();
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_NE(pages[size_t(i)], nullptr);
        EXPECT_STREQ(app->side_tabs->items[size_t(i)].name, names[i]);
        EXPECT_EQ(app->side_tabs->items[size_t(i)].id, i + 1);
    }
    lvx_scene_c& scene = app->doc()->engine()->scene();
    // The machine's thread count replaces the scene's.
    EXPECT_EQ(scene.render_block.get_int(RENDER_CPU_THREADS), app->cpu_threads);

    const HWND main = app->hwnd;
    // As tall as a screen the program is maximized on: the lists keep rows
    // above the fixed panels.
    SetWindowPos(main, nullptr, 0, 0, 1100, 1000, SWP_NOZORDER);
    RECT strip{};
    GetClientRect(app->side_tabs->hwnd, &strip);
    for (int32_t i = 0; i < 5; ++i) {
        const RECT tab = win32_tab_rect(i, 5, strip.right, strip.bottom, WIN32_TAB_TOP);
        SendMessageA(app->side_tabs->hwnd, WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
        EXPECT_EQ(app->side_tabs->current, i);
        for (int32_t j = 0; j < 5; ++j) EXPECT_EQ(IsWindowVisible(pages[size_t(j)]->hwnd) != 0, i == j) << names[j];
        pump(150);

        img_c shot, alone;
        ASSERT_TRUE(win32_capture_window(main, shot, true));
        EXPECT_TRUE(shot.save((std::string("lumivexon_side_") + names[i] + ".png").c_str(), 100)) << names[i];
        ASSERT_TRUE(win32_capture_window(pages[size_t(i)]->hwnd, alone, true));
        EXPECT_GT(share_matching(shot, alone, client_rect_in(pages[size_t(i)]->hwnd, main)), 0.99) << names[i];

        // The lists show their selected row in the selection colour.
        const std::vector<int> selection = {theme_color_r(15), theme_color_g(15), theme_color_b(15)};
        auto selected_row_colour = [&](const win32_listbox_c& list) {
            const RECT r = client_rect_in(list.hwnd, main);
            const int32_t row = list.get_cur_sel();
            return pixel_at(shot, r.left + 100, r.top + WIN32_LIST_HEADER_HEIGHT + row * list.row_height + 2);
        };
        if (i == 1) {
            EXPECT_EQ(app->page_obj->list.get_cur_sel(), 0);
            EXPECT_EQ(selected_row_colour(app->page_obj->list), selection);
            EXPECT_EQ(app->page_obj->info.nr(), 2 + 2 * app->page_obj->current->meshes.count);
        }
        if (i == 2) {
            EXPECT_EQ(app->page_cam->list.get_cur_sel(), scene.current_camera);
            EXPECT_EQ(selected_row_colour(app->page_cam->list), selection);
        }
        if (i == 4) {
            EXPECT_EQ(selected_row_colour(app->page_mat->list), selection);
            // The preview view shows the first material's preview, centred.
            const img_c& preview = scene.materials[0]->preview;
            const RECT view = client_rect_in(app->page_mat->preview.hwnd, main);
            EXPECT_EQ(pixel_at(shot, (view.left + view.right) / 2, (view.top + view.bottom) / 2),
                      pixel_at(preview, preview.width / 2, preview.height / 2));
        }
    }
}

// While a render runs the scene pages take no edits; afterwards they do.
TEST_F(FullProgramWindow, a_render_disables_the_scene_pages_until_it_ends) {
    load_small_scene("pages_during_render");
    ASSERT_NE(app->page_obj, nullptr);
    render_until_stopped();
    app->host().clear(true);
    app->side_tabs->select(1);  // the Objects page shows
    ASSERT_TRUE(app->doc()->start_render(true));
    ASSERT_TRUE(pump_until([&] { return !win32_is_enabled(app->page_obj->list.hwnd); }));
    // The pages out of sight take it as they are shown.
    const std::pair<int32_t, HWND> others[] = {
        {2, app->page_cam->list.hwnd}, {3, app->page_env->sky.hwnd}, {4, app->page_mat->list.hwnd}};
    for (const auto& [tab, control] : others) {
        app->side_tabs->select(tab);
        EXPECT_FALSE(win32_is_enabled(control)) << tab;
    }
    ASSERT_TRUE(pump_until([&] { return app->doc()->render_state() > 0; }));
    app->doc()->start_flush(false);
    ASSERT_TRUE(pump_until([&] { return app->doc()->idle(); }));
    ASSERT_TRUE(pump_until([&] { return win32_is_enabled(app->page_mat->list.hwnd); }));
    for (const auto& [tab, control] : others) {
        app->side_tabs->select(tab);
        EXPECT_TRUE(win32_is_enabled(control)) << tab;
    }
    app->side_tabs->select(1);
    EXPECT_TRUE(win32_is_enabled(app->page_obj->list.hwnd));
}

// The Context page's ISO differs from the camera's: the start gives the
// panel the camera's, and the thumbnail the render leaves is the blending
// set's as the panel shows it, not the one from before the start.
TEST_F(FullProgramWindow, the_thumbnail_a_render_leaves_follows_the_cameras_iso) {
    load_small_scene("iso_start");
    lvx_scene_c& scene = app->doc()->engine()->scene();
    lx_context_c& host = app->host();
    const int32_t camera_iso = scene.current()->cameras[scene.current_camera]->iso();
    const int32_t context_iso = camera_iso == 400 ? 100 : 400;
    pblock_c& tone = scene.tonemap.tone[TONEMAP_SET_BLENDING];
    tone.set_int(TONE_ISO_FILM, context_iso);
    tone.notify_changed(TONE_ISO_FILM);  // as the panel's slider reports it

    render_until_stopped();
    host.clear(true);
    ASSERT_TRUE(app->doc()->start_render(true));
    ASSERT_TRUE(pump_until([&] { return app->doc()->render_state() > 0; }));
    app->doc()->start_flush(false);
    ASSERT_TRUE(pump_until([&] { return app->doc()->idle(); }));
    pump(300);
    EXPECT_EQ(tone.get_int(TONE_ISO_FILM), camera_iso);
    const auto& shown = app->context_page()->tone_panel.companions[TONE_ISO_FILM];
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(window_caption(shown->hwnd), std::to_string(camera_iso));

    const auto thumbnail = [&] {
        auto lock = host.lock_images();
        const img_c& image = *host.blending_image();
        return std::vector<uint8_t>(image.buffer, image.buffer + size_t(image.width) * image.height * 3);
    };
    const std::vector<uint8_t> left = thumbnail();
    host.develop(1);
    EXPECT_TRUE(thumbnail() == left) << "the render's last sync used a stale blending set";
    // The two sensitivities give different thumbnails, so the check above
    // can tell them apart.
    tone.set_int(TONE_ISO_FILM, context_iso);
    host.develop(1);
    EXPECT_FALSE(thumbnail() == left);
}

// What the user changes in the scene is asked about before the program
// closes; a save or a load leaves nothing to ask about.
TEST_F(FullProgramWindow, closing_after_changing_the_scene_asks_to_save_it) {
    load_small_scene("unsaved");
    lx_doc_c& doc = *app->doc();
    lvx_scene_c& scene = doc.engine()->scene();
    ASSERT_NE(app->blending_page(), nullptr);
    EXPECT_FALSE(doc.is_modified()) << "loading and building the pages change nothing";
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        // A layer's panel on the Blending page, as its control reports it.
        {"blending panel",
         [&] {
             pblock_c& gain = scene.tonemap.current.master[TONEMAP_SET_BLENDING];
             gain.set_float(MASTER_POWER_GAIN, 42.0f);
             gain.notify_changed(MASTER_POWER_GAIN);
         }},
        {"blending command", [&] { lx_blending_command(LX_CMD_LB_MUTE).execute(); }},
        {"blending layers on", [&] { lx_blending_command(LX_CMD_LB_ALL).execute(); }},
        // The atmosphere editor's tools write the sky and say so.
        {"atmosphere", [&] { pchange_report(); }},
        {"material panel", [&] { scene.materials[0]->blocks[0].notify_changed(0); }},
    };
    const std::string clean_title = window_caption(app->hwnd);
    EXPECT_EQ(clean_title.back(), 'x') << clean_title;  // "... - scene.lvx"
    for (const auto& c : changes) {
        ASSERT_TRUE(doc.save_current()) << c.what;
        EXPECT_FALSE(doc.is_modified()) << c.what;
        EXPECT_EQ(window_caption(app->hwnd), clean_title) << c.what;
        c.change();
        EXPECT_TRUE(doc.is_modified()) << c.what;
        EXPECT_EQ(window_caption(app->hwnd), clean_title + "*") << c.what;
    }

    // Cancel keeps the program and the changes.
    box_probe_t::arm(IDCANCEL);
    app->on_end(OZMSDK_DLG_CANCEL);
    EXPECT_EQ(box_probe_t::text, "Save changes to the current document?");
    EXPECT_TRUE(IsWindow(app->hwnd));
    EXPECT_TRUE(doc.is_modified());

    // A load starts afresh.
    ASSERT_TRUE(doc.save_current());
    app->rebuild_ui();
    pchange_report();
    ASSERT_TRUE(doc.is_modified());
    box_probe_t::arm(IDNO);
    ASSERT_TRUE(doc.open(windows_path(scene_folder / "scene.lvx").c_str()));
    EXPECT_EQ(box_probe_t::text, "Save changes to the current document?");
    app->rebuild_ui();
    EXPECT_FALSE(doc.is_modified());
}

namespace {

// The render log's rows, one a line.
std::string log_rows(lx_c& app) {
    std::string all;
    for (const auto& row : app.page_ren->log_list.rows) all += row->texts[0] + "\n";
    return all;
}

LRESULT query_end_session(lx_c& app) { return SendMessageA(app.hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF); }

// The title bar's X: the dialog manager posts the close as Cancel, which
// asks its questions in their own loops.
void close_with_the_x(lx_c& app) {
    SendMessageA(app.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    MSG posted;
    while (PeekMessageA(&posted, app.hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        // The quit message comes whatever the filter: it is left for the
        // caller.
        if (posted.message == WM_QUIT) {
            PostQuitMessage(int(posted.wParam));
            return;
        }
        DispatchMessageA(&posted);
    }
}

// Whether the program has asked to quit (the quit message taken).
bool quit_asked() {
    MSG quit;
    return PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

}  // namespace

// Log-off and shut-down ask what a close asks, through the main window's
// WM_QUERYENDSESSION: Cancel keeps the session, No lets it end with the
// changes unsaved, Yes saves first, and a save that fails keeps it. Nothing
// stops meanwhile: a session that goes on (WM_ENDSESSION with FALSE) finds
// the program as it was. One that ends asks nothing more, and the program
// quits as after a close.
TEST_F(FullProgramWindow, the_end_of_a_session_asks_about_unsaved_changes_as_a_close_does) {
    load_small_scene("session_end");
    lx_doc_c& doc = *app->doc();
    pblock_c& output = doc.engine()->scene().output_block;
    const fs::path file = scene_folder / "scene.lvx";
    const auto file_text = [&] {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    UINT_PTR timer = box_probe_t::arm();
    EXPECT_EQ(query_end_session(*app), TRUE) << "nothing to ask";
    KillTimer(nullptr, timer);
    EXPECT_TRUE(box_probe_t::texts.empty());

    const std::string question = "Save changes to the current document?";
    // Which file, and why.
    const std::string name = doc.name();
    const std::string failed = "Could not save the document\n\nCould not create scene file " + name + ": it is a folder";
    const HICON information = LoadIcon(nullptr, IDI_INFORMATION), error = LoadIcon(nullptr, IDI_ERROR);
    const struct {
        const char* what;
        WPARAM button;
        bool save_fails;
        LRESULT ends;
        bool saved;
        std::vector<std::string> said;
        std::vector<HICON> icons;
    } cases[] = {
        {"Cancel", IDCANCEL, false, FALSE, false, {question}, {information}},
        {"No", IDNO, false, TRUE, false, {question}, {information}},
        {"Yes", IDYES, false, TRUE, true, {question}, {information}},
        {"Yes, the save failing", IDYES, true, FALSE, false, {question, failed}, {information, error}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An edit the scene file does not hold yet.
        const std::string edited = std::string("session_") + std::to_string(&c - cases) + ".tga";
        output.set_text(OUTPUT_RGB, edited.c_str());
        output.notify_changed(OUTPUT_RGB);
        ASSERT_TRUE(doc.is_modified());
        if (c.save_fails) {
            fs::remove(file);
            fs::create_directory(file);  // no file can be written there
        }
        box_probe_t::arm(c.button, c.said.size());
        EXPECT_EQ(query_end_session(*app), c.ends);
        EXPECT_EQ(box_probe_t::texts, c.said);
        EXPECT_EQ(box_probe_t::icons, c.icons);
        EXPECT_EQ(doc.is_modified(), !c.saved);
        if (!c.save_fails) {
            EXPECT_EQ(file_text().find(edited) != std::string::npos, c.saved);
        }
        // The session goes on.
        SendMessageA(app->hwnd, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
        EXPECT_TRUE(IsWindowVisible(app->hwnd));
        EXPECT_NE(app->context_page(), nullptr);
        EXPECT_EQ(doc.engine()->scene().output_block.text(OUTPUT_RGB), edited);
    }

    timer = box_probe_t::arm();
    SendMessageA(app->hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(box_probe_t::texts.empty()) << box_probe_t::text;
}

// Yes to the question and a save that fails (the scene's file cannot be
// written): the program stays, with the scene open and changed, whether the
// X, another scene or the end of the session asked. Once the file can be
// written, Save keeps every change and the X closes.
TEST_F(ProgramWindow, a_failed_save_keeps_the_scene_open_and_changed) {
    load_small_scene("failed_save");
    lx_doc_c& doc = *app->doc();
    const lvx_engine_c* engine = doc.engine();
    pblock_c& output = doc.engine()->scene().output_block;
    const fs::path file = scene_folder / "scene.lvx";
    const std::string name = windows_path(file);
    const std::string other = windows_path(fresh_scene("failed_save_other") / "scene.lvx");
    const std::vector<std::string> said{
        "Save changes to the current document?",
        "Could not save the document\n\nCould not create scene file " + name + ": it is a folder"};
    fs::remove(file);
    fs::create_directory(file);  // no file can be written there
    const struct {
        const char* what;
        std::function<void()> end;
    } ends[] = {
        {"X", [&] { close_with_the_x(*app); }},
        {"another scene", [&] { EXPECT_FALSE(doc.open(other.c_str())); }},
        {"log-off", [&] { EXPECT_EQ(query_end_session(*app), FALSE); }},
    };
    std::string edited;
    for (const auto& c : ends) {
        SCOPED_TRACE(c.what);
        edited = std::string("failed_") + std::to_string(&c - ends) + ".tga";
        output.set_text(OUTPUT_RGB, edited.c_str());
        output.notify_changed(OUTPUT_RGB);
        ASSERT_TRUE(doc.is_modified());
        const UINT_PTR timer = box_probe_t::arm(IDYES, said.size());
        c.end();
        KillTimer(nullptr, timer);
        EXPECT_EQ(box_probe_t::texts, said);
        // Gone or another scene's, the program has nothing more to show.
        ASSERT_FALSE(quit_asked());
        ASSERT_STREQ(doc.name(), name.c_str());
        EXPECT_TRUE(IsWindowVisible(app->hwnd));
        EXPECT_TRUE(doc.is_modified());
        EXPECT_EQ(doc.engine(), engine);
        EXPECT_EQ(doc.engine()->scene().output_block.text(OUTPUT_RGB), edited);
        EXPECT_EQ(window_caption(app->hwnd).back(), '*');
        EXPECT_NE(app->context_page(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(app->toolbar.hwnd));
    }

    fs::remove(file);
    ASSERT_TRUE(doc.save_current());
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(edited), std::string::npos);
    const UINT_PTR timer = box_probe_t::arm();
    close_with_the_x(*app);
    EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(box_probe_t::texts.empty()) << box_probe_t::text;
}

// A render in progress keeps the session as it keeps a close. A session
// that ends all the same stops the render, whose outputs are written before
// WM_ENDSESSION returns, and the program quits.
TEST_F(FullProgramWindow, a_session_that_ends_during_a_render_stops_it_and_quits) {
    load_small_scene("session_render");
    lvx_scene_c& scene = app->doc()->engine()->scene();
    make_quick_render(scene);
    scene.kernels[RENDER_KERNEL_TOON]->clear_limits();  // it renders until stopped
    const fs::path dsi = scene_folder / "output.dsi";
    ASSERT_FALSE(fs::exists(dsi));
    app->host().clear(true);
    ASSERT_TRUE(app->doc()->start_render(true));
    ASSERT_TRUE(pump_until([&] { return app->doc()->render_state() > 0; }));

    box_probe_t::arm();
    EXPECT_EQ(query_end_session(*app), FALSE);
    EXPECT_EQ(box_probe_t::text, "LUMIVEXON cannot be closed while a render is in progress");
    EXPECT_EQ(box_probe_t::icons, std::vector<HICON>{LoadIcon(nullptr, IDI_WARNING)}) << "a refusal";
    SendMessageA(app->hwnd, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_GT(app->doc()->render_state(), 0) << "the session goes on, and so does the render";

    SendMessageA(app->hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(app->doc()->idle());
    frame_c written;
    ASSERT_TRUE(dsi_read(written, dsi.string().c_str()));
    EXPECT_GT(written.total_samples(), 0u);
    EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
}

namespace {

// Background work that does not return until the test lets it go, whatever
// it is asked (a file on a network that hangs), and tells what it saw. With
// a host it holds the host's image lock meanwhile, as an image save or Save
// .DSI on such a file does.
struct hung_work_t {
    lx_c::work_t work(lx_context_c* holds = nullptr) {
        return [this, holds](progress_c& progress) {
            std::unique_lock<std::mutex> image;
            if (holds) image = holds->lock_images();
            std::unique_lock<std::mutex> lock(mutex);
            started = true;
            changed.notify_all();
            changed.wait_for(lock, hang_guard_left(), [this] { return let_go; });
            cancel_seen = progress.cancelled();
            if (image) image.unlock();
            returned = true;
            changed.notify_all();
            return false;
        };
    }
    bool wait_started() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, hang_guard_left(), [this] { return started; });
    }
    // The work's completion, the only holder of a token: the token goes
    // when the job lets the completion go.
    background_job_c::completion_t completion() {
        auto token = std::make_shared<int>();
        completion_token = token;
        return [this, token] { completed = true; };
    }
    // Lets the work return and waits until it has.
    bool release() {
        std::unique_lock<std::mutex> lock(mutex);
        let_go = true;
        changed.notify_all();
        return changed.wait_for(lock, hang_guard_left(), [this] { return returned; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, let_go = false, returned = false, cancel_seen = false;
    bool completed = false;  // GUI thread
    std::weak_ptr<int> completion_token;
};

// Hung work that holds nothing, and hung work that holds the image lock (a
// save on a file that hangs), by the label the program shows for it.
struct hung_kind_t {
    const char* label;
    bool holds_image;
};
constexpr hung_kind_t hung_kinds[] = {{LX_STATUS_LOADING_DSI, false}, {LX_STATUS_SAVING_IMAGE, true}};

}  // namespace

// A close while background work runs says that it waits; a close again
// cancels the work and says so, and once more, the work not ending, leaves
// it running and quits: the render log tells each step, and the work's
// completion never runs. The program then ends, as its entry ends it,
// while the work still runs, whatever the work holds: what the work uses
// stays until the process ends.
TEST_F(FullProgramWindow, a_close_cancels_background_work_and_quits_without_work_that_never_returns) {
    for (const hung_kind_t& kind : hung_kinds) {
        SCOPED_TRACE(kind.label);
        if (!app) start_program();
        load_small_scene(kind.holds_image ? "close_hung_save" : "close_hung_work");
        hung_work_t hung;
        ASSERT_TRUE(app->run_in_background(kind.label, hung.work(kind.holds_image ? &app->host() : nullptr),
                                           hung.completion()));
        ASSERT_TRUE(hung.wait_started());
        const HWND note = app->statusbar->texts[lx_statusbar_c::TEXT_TIME].hwnd;
        const HWND title = app->statusbar->texts[lx_statusbar_c::TEXT_TITLE].hwnd;

        app->on_end(OZMSDK_DLG_CANCEL);
        EXPECT_EQ(window_caption(title), LX_STATUS_CLOSE_CANCELS);
        EXPECT_TRUE(app->busy());
        EXPECT_FALSE(quit_asked());

        app->on_end(OZMSDK_DLG_CANCEL);
        EXPECT_EQ(window_caption(title), LX_STATUS_CLOSE_QUITS);
        EXPECT_EQ(window_caption(note).rfind(kind.label, 0), 0u) << "the work's figure stays";
        EXPECT_TRUE(app->busy()) << "the work has not returned";
        EXPECT_FALSE(quit_asked());
        EXPECT_FALSE(app->work_left());

        app->on_end(OZMSDK_DLG_CANCEL);
        EXPECT_FALSE(app->busy());
        EXPECT_TRUE(app->work_left()) << "the program's entry ends the process at once";
        EXPECT_TRUE(hung.completion_token.expired()) << "the left work's completion is dropped";
        EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
        const std::string log = log_rows(*app);
        for (const std::string& said :
             {std::string("Closing once ") + kind.label + " has ended; close again to cancel it",
              std::string("Cancelling ") + kind.label + "; close again to quit without waiting for it",
              std::string("warning: ") + kind.label + " did not end when asked to and was left running"})
            EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;

        app.reset();
        ASSERT_TRUE(hung.release());
        EXPECT_TRUE(hung.cancel_seen);
        EXPECT_FALSE(hung.completed);
    }
}

// Cancelled work that returns ends the close (the second X) or the
// log-off at once, its completion (here a failure it would tell of)
// dropped; the render log says it was cancelled when it gave up, and that
// it ended when the cancel came too late to stop it (its file already in
// place). A log-off finds work that never returns, cancels it and leaves
// it within its bounds, and quits; the program then ends while the work
// still runs, whatever it holds.
TEST_F(FullProgramWindow, cancelled_work_ends_the_close_and_a_log_off_does_not_wait_for_hung_work) {
    for (const bool log_off : {false, true}) {
        for (const bool gives_up : {true, false}) {
            SCOPED_TRACE(std::string(log_off ? "log-off, " : "close, ") + (gives_up ? "gives up" : "goes through"));
            start_program();
            load_small_scene("cancelled_work");
            bool completed = false;
            ASSERT_TRUE(app->run_in_background(
                LX_STATUS_SAVING_DSI,
                [gives_up](progress_c& progress) {
                    while (!progress.cancelled()) sleep_ms(1);
                    return !gives_up;
                },
                [&] { completed = true; }));
            if (log_off) {
                app->session_job_wait_ms = 0;
                app->session_cancel_wait_ms = hang_guard_left_ms();
                SendMessageA(app->hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
            } else {
                app->on_end(OZMSDK_DLG_CANCEL);
                app->on_end(OZMSDK_DLG_CANCEL);
            }
            EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
            EXPECT_FALSE(completed);
            EXPECT_FALSE(app->work_left()) << "the program ends as usual";
            const std::string log = log_rows(*app);
            const std::string said = std::string(LX_STATUS_SAVING_DSI) + (gives_up ? " cancelled (" : " ended (");
            const std::string not_said = std::string(LX_STATUS_SAVING_DSI) + (gives_up ? " ended (" : " cancelled (");
            EXPECT_NE(log.find(said), std::string::npos) << log;
            EXPECT_EQ(log.find(not_said), std::string::npos) << log;
        }
    }

    for (const hung_kind_t& kind : hung_kinds) {
        SCOPED_TRACE(kind.label);
        start_program();
        load_small_scene(kind.holds_image ? "log_off_hung_save" : "log_off_hung_work");
        hung_work_t hung;
        ASSERT_TRUE(app->run_in_background(kind.label, hung.work(kind.holds_image ? &app->host() : nullptr),
                                           hung.completion()));
        ASSERT_TRUE(hung.wait_started());
        app->session_job_wait_ms = 0;
        app->session_cancel_wait_ms = 0;
        SendMessageA(app->hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        EXPECT_FALSE(app->busy());
        EXPECT_TRUE(app->work_left());
        EXPECT_TRUE(hung.completion_token.expired()) << "the left work's completion is dropped";
        EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
        EXPECT_NE(log_rows(*app).find(std::string(kind.label) + " did not end when asked to and was left running"),
                  std::string::npos)
            << log_rows(*app);
        app.reset();
        ASSERT_TRUE(hung.release());
        EXPECT_TRUE(hung.cancel_seen);
        EXPECT_FALSE(hung.completed);
    }
}

// An image save cancelled by a close while it waits for the image (held by
// an autosave or a develop) writes nothing once it has it: the old file
// stays, the render log says the save was cancelled, no failure is told,
// and the close goes on.
TEST_F(FullProgramWindow, a_close_cancels_an_image_save_and_the_old_file_stays) {
    load_small_scene("rgb_cancelled");
    lx_context_c& host = app->host();
    ASSERT_TRUE(host.create_frame(64, 48, nullptr));
    cmd_ui_c& save = lx_context_command(LX_CMD_SAVE_RGB16);
    ASSERT_TRUE(pump_until([&] { return save.is_enabled(); }));
    const fs::path kept = scene_folder / "kept.png";
    const std::string old_bytes = "the picture the user keeps";
    std::ofstream(kept, std::ios::binary) << old_bytes;
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(scene_folder)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> before = names();
    fake_dialog_host_c dialogs;
    dialogs.choice = windows_path(kept);
    box_probe_t::arm();
    {
        held_images_c held(host);
        save.execute();
        ASSERT_TRUE(app->busy());
        app->on_end(OZMSDK_DLG_CANCEL);
        app->on_end(OZMSDK_DLG_CANCEL);
        held.release();
        EXPECT_EQ(pump_until_quit(), LX_EXIT_CLOSED);
    }
    EXPECT_EQ(read_file_bytes(kept), old_bytes);
    EXPECT_EQ(names(), before) << "nothing beside it";
    EXPECT_TRUE(box_probe_t::texts.empty()) << box_probe_t::text;
    const std::string log = log_rows(*app);
    EXPECT_NE(log.find(std::string(LX_STATUS_SAVING_IMAGE) + " cancelled"), std::string::npos) << log;
}

// The Load command (enabled while no scene is loaded) with a scene that
// cannot be read: the status bar says that the load failed, and the
// message, with the error icon, names the file and says why; a good scene
// then loads with the status ready.
TEST_F(FullProgramWindow, a_scene_the_load_command_cannot_read_is_named_with_the_reason) {
    scene_folder = fresh_scene("load_command");
    const fs::path broken = scene_folder / "broken.lvx";
    std::ofstream(broken) << "scene\n{\n\tframes = {\n";
    fake_dialog_host_c dialogs;
    cmd_ui_c& load = lx_main_command(LX_CMD_LOAD);
    ASSERT_TRUE(load.is_enabled());
    const HWND status = app->statusbar->texts[lx_statusbar_c::TEXT_TIME].hwnd;

    dialogs.choice = windows_path(broken);
    box_probe_t::arm();
    load.execute();
    ASSERT_TRUE(pump_until([&] { return !app->busy(); }));
    const std::string why = "line 4: syntax error at the end of the text";
    EXPECT_EQ(box_probe_t::text, "Could not load the document\n\n" + windows_path(broken) + "\n\n" + why);
    EXPECT_EQ(box_probe_t::icons, std::vector<HICON>{LoadIcon(nullptr, IDI_ERROR)});
    EXPECT_EQ(window_caption(status), LX_STATUS_LOAD_FAILED);
    EXPECT_EQ(app->context_page(), nullptr);
    EXPECT_TRUE(load.is_enabled());

    // Once loaded, the scene is ready (before the pages' frame shows its
    // figures there).
    dialogs.choice = windows_path(scene_folder / "scene.lvx");
    sent_log_t::sent.clear();
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, sent_log_t::record, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    load.execute();
    EXPECT_TRUE(pump_until([&] { return !app->busy(); }));
    UnhookWindowsHookEx(hook);
    EXPECT_NE(app->context_page(), nullptr);
    std::vector<std::string> notes;
    for (const auto& sent : sent_log_t::sent)
        if (sent.window == status && sent.message == WM_SETTEXT) notes.push_back(sent.text);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().rfind(LX_STATUS_LOADING, 0), 0u) << notes.front();
    EXPECT_NE(std::find(notes.begin(), notes.end(), LX_STATUS_READY), notes.end());
}

// The program's boxes over its main window: questions and notes with the
// information icon, failures with the error icon and OK alone.
TEST_F(ProgramWindow, failures_are_told_with_the_error_icon) {
    const HICON information = LoadIcon(nullptr, IDI_INFORMATION), error = LoadIcon(nullptr, IDI_ERROR);
    const struct {
        int32_t style;
        WPARAM pressed;
        HICON icon;
    } cases[] = {{OZMSDK_MSB_OK, IDOK, information}, {OZMSDK_MSB_OKCANCEL, IDCANCEL, information},
                 {LX_MSB_FAILURE, IDOK, error}};
    for (const auto& c : cases) {
        for (win32_app_c* owner : {static_cast<win32_app_c*>(app.get()), static_cast<win32_app_c*>(nullptr)}) {
            box_probe_t::arm(c.pressed);
            EXPECT_EQ(lx_message_box(owner, app->hwnd, "Text", c.style), int32_t(c.pressed)) << c.style;
            EXPECT_EQ(box_probe_t::texts, std::vector<std::string>{"Text"}) << c.style;
            EXPECT_EQ(box_probe_t::icons, std::vector<HICON>{c.icon}) << c.style;
        }
    }
}

// Resume with "Max passes" reached already adds nothing and leaves the
// frame's outputs as they were written: the render log and the status bar
// say so. With the limit raised, Resume renders on and says
// nothing of the kind.
TEST_F(FullProgramWindow, resume_at_the_pass_limit_says_that_the_limit_is_reached) {
    load_small_scene("pass_limit");
    lvx_scene_c& scene = app->doc()->engine()->scene();
    make_quick_render(scene);
    const HWND status = app->statusbar->texts[lx_statusbar_c::TEXT_TIME].hwnd;
    const std::string said = "Max passes (1) reached already";
    // The command, then the render's last line: the log starts afresh with
    // each render.
    const auto render_with = [&](cmd_ui_c& command) {
        app->log().reset();
        command.execute();
        return pump_until([&] {
            return app->doc()->idle() && log_rows(*app).find("Running time: ") != std::string::npos;
        });
    };
    const auto files = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(scene_folder)) found.push_back(entry.path());
        return found;
    };
    const std::vector<fs::path> before = files();
    ASSERT_TRUE(render_with(lx_ui_render()));
    const uint64_t one_pass = app->host().frame()->total_samples();
    EXPECT_EQ(log_rows(*app).find(said), std::string::npos);
    // The outputs the render wrote are marked: a write would replace them.
    std::vector<fs::path> outputs;
    for (const fs::path& file : files())
        if (std::find(before.begin(), before.end(), file) == before.end()) outputs.push_back(file);
    ASSERT_FALSE(outputs.empty());
    const auto marked = [&](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) == "kept";
    };
    for (const fs::path& file : outputs) std::ofstream(file, std::ios::binary) << "kept";

    ASSERT_TRUE(render_with(lx_ui_render_plus()));
    EXPECT_EQ(app->host().frame()->total_samples(), one_pass);
    EXPECT_NE(log_rows(*app).find("[B]" + said + ": the frame holds 1.0 passes; raise Max passes to render more"),
              std::string::npos)
        << log_rows(*app);
    EXPECT_EQ(window_caption(status), LX_STATUS_PASS_LIMIT);
    for (const fs::path& file : outputs) EXPECT_TRUE(marked(file)) << file << " of the finished frame written again";

    scene.kernels[RENDER_KERNEL_TOON]->limit_passes(2);
    ASSERT_TRUE(render_with(lx_ui_render_plus()));
    EXPECT_EQ(app->host().frame()->total_samples(), 2 * one_pass);
    EXPECT_EQ(log_rows(*app).find(said), std::string::npos) << log_rows(*app);
    EXPECT_NE(window_caption(status), LX_STATUS_PASS_LIMIT);
    for (const fs::path& file : outputs) EXPECT_FALSE(marked(file)) << file << " of the second pass not written";
}

// A side page shorter than its content scrolls: the bar, the wheel over
// any of its panels and the keys bring its last panel into view. The
// Cameras page shows every block of the camera, "Camera exposure" last.
TEST_F(FullProgramWindow, every_side_page_scrolls_to_its_last_panel) {
    load_small_scene("scrolled_pages");
    SetWindowPos(app->hwnd, nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
    pump(100);
    lvx_scene_c& scene = app->doc()->engine()->scene();
    auto* camera_panel = dynamic_cast<win32_wnd_c*>(scene.current()->cameras[scene.current_camera]->automation[CAMERA_BLOCK_EXPOSURE]);
    ASSERT_NE(camera_panel, nullptr);
    ASSERT_NE(app->page_obj->current, nullptr);
    auto* object_panel = dynamic_cast<win32_wnd_c*>(app->page_obj->current->automation[OBJECT_BLOCK_EXPORT]);
    ASSERT_NE(object_panel, nullptr);
    const struct {
        lx_page_c* page;
        HWND last;
    } pages[] = {
        {app->page_ren, app->page_ren->kernel_panel.hwnd},
        {app->page_obj, object_panel->hwnd},
        {app->page_cam, camera_panel->hwnd},
        {app->page_env, app->page_env->reflection.hwnd},
        {app->page_mat, app->page_mat->preview.hwnd},
    };
    // The last panel lies whole inside the page.
    const auto shown = [](const lx_page_c& page, HWND last) {
        RECT client{};
        GetClientRect(page.hwnd, &client);
        const RECT r = client_rect_in(last, page.hwnd);
        return r.top >= 0 && r.bottom <= client.bottom && r.bottom > r.top;
    };
    for (size_t i = 0; i < std::size(pages); ++i) {
        lx_page_c& page = *pages[i].page;
        app->side_tabs->select(int32_t(i));
        pump(50);
        RECT client{};
        GetClientRect(page.hwnd, &client);
        const bool taller = page.content_height() > client.bottom;
        EXPECT_EQ(IsWindowVisible(page.scroll_bar.hwnd) != 0, taller) << page.name();
        if (!taller) {
            EXPECT_TRUE(shown(page, pages[i].last)) << page.name();
            continue;
        }
        EXPECT_FALSE(shown(page, pages[i].last)) << page.name();
        // The wheel turned over the last panel reaches the page.
        for (int k = 0; k < 100; ++k)
            SendMessageA(pages[i].last, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
        EXPECT_TRUE(shown(page, pages[i].last)) << page.name();
        EXPECT_EQ(page.scroll_offset(), page.content_height() - client.bottom) << page.name();
        SendMessageA(page.hwnd, WM_KEYDOWN, VK_HOME, 0);
        EXPECT_EQ(page.scroll_offset(), 0) << page.name();
        EXPECT_EQ(client_rect_in(page.page_toolbar.hwnd, page.hwnd).top, 0) << page.name();
        SendMessageA(page.hwnd, WM_KEYDOWN, VK_END, 0);
        EXPECT_TRUE(shown(page, pages[i].last)) << page.name();
        if (&page == app->page_cam) {
            pump(50);
            EXPECT_TRUE(win32_save_window_png(app->hwnd, "lumivexon_cameras_scrolled.png"));
        }
        SendMessageA(page.hwnd, WM_KEYDOWN, VK_PRIOR, 0);
        SendMessageA(page.hwnd, WM_KEYDOWN, VK_NEXT, 0);
        EXPECT_TRUE(shown(page, pages[i].last)) << page.name();
    }
    // The camera's blocks all show: the panel window holds the stack.
    const RECT exposure = client_rect_in(camera_panel->hwnd, app->page_cam->panel_window.hwnd);
    RECT holder{};
    GetClientRect(app->page_cam->panel_window.hwnd, &holder);
    EXPECT_LE(exposure.bottom, holder.bottom);
}

// Handles what is queued for this thread now, paints every window below
// window, then handles what the paint queued (a panel laid out again
// tells its parent its height through the queue).
void settle(HWND window) {
    const auto handle_queue = [] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    };
    handle_queue();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    handle_queue();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += "\n  " + line;
    return all;
}

// Lets the window grow beyond the screen (the test desktop is smaller than
// some users' screens), for as long as it lives.
LRESULT CALLBACK any_size(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR) {
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, any_size, id);
    const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
    if (message == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(lparam)->ptMaxTrackSize = POINT{4000, 4000};
    return result;
}

// The main window cannot be made smaller than its least size, which fits
// a 1024 x 768 screen above its taskbar. There, and in a 1600 x 1000
// window, every side page taller than the window shows its scroll bar, and
// every caption, label, button, combo entry, list title and cell and each
// value of its controls shows whole as it is painted; the pages of the
// page tab hold their rows and show their texts whole (the Context page
// its readouts and channel names), and so do the main toolbar and the
// status bar.
TEST_F(FullProgramWindow, every_text_shows_whole_at_the_least_size_and_in_a_large_window) {
    load_small_scene("narrow_pages");
    ASSERT_TRUE(SetWindowSubclass(app->hwnd, any_size, 1, 0));
    EXPECT_EQ(client_after_shrinking(app->hwnd),
              std::make_pair(LONG(LX_LEAST_CLIENT_WIDTH), LONG(LX_LEAST_CLIENT_HEIGHT)));
    RECT window{};
    GetWindowRect(app->hwnd, &window);
    MINMAXINFO limits{};
    SendMessageA(app->hwnd, WM_GETMINMAXINFO, 0, LPARAM(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, window.right - window.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, window.bottom - window.top);
    EXPECT_LE(window.right - window.left, 1024);
    EXPECT_LE(window.bottom - window.top, 768 - 40);

    const struct {
        const char* what;
        SIZE window;  // none: the least size
    } sizes[] = {{"least size", {0, 0}}, {"1600 x 1000", {1600, 1000}}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.what);
        if (size.window.cx > 0) {
            SetWindowPos(app->hwnd, nullptr, 0, 0, size.window.cx, size.window.cy, SWP_NOZORDER);
            RECT now{};
            GetWindowRect(app->hwnd, &now);
            ASSERT_EQ(now.right - now.left, size.window.cx);
            ASSERT_EQ(now.bottom - now.top, size.window.cy);
        }
        const lx_page_c* pages[] = {app->page_ren, app->page_obj, app->page_cam, app->page_env, app->page_mat};
        for (size_t i = 0; i < std::size(pages); ++i) {
            const lx_page_c& page = *pages[i];
            app->side_tabs->select(int32_t(i));
            settle(app->hwnd);
            RECT bar{};
            GetWindowRect(page.scroll_bar.hwnd, &bar);
            RECT area{};
            GetClientRect(page.hwnd, &area);
            const bool scrolls = IsWindowVisible(page.scroll_bar.hwnd) != 0;
            EXPECT_EQ(scrolls, page.content_height() > area.bottom) << page.name();
            const std::vector<std::string> cut = cut_control_texts(page.hwnd, scrolls ? bar.left : LONG_MAX);
            EXPECT_TRUE(cut.empty()) << page.name() << joined(cut);
        }
        for (int32_t k = 0; k < app->page_tab->count(); ++k) {
            const lx_page_c* page = app->page_tab->pages[k];
            if (!page) continue;
            app->page_tab->select(k);
            settle(app->hwnd);
            RECT area{};
            GetClientRect(page->hwnd, &area);
            EXPECT_LE(page->content_height(), area.bottom) << page->name();
            const std::vector<std::string> cut = cut_control_texts(page->hwnd, LONG_MAX);
            EXPECT_TRUE(cut.empty()) << page->name() << joined(cut);
        }
        // The main toolbar and the status bar.
        for (HWND row : {app->toolbar.hwnd, app->statusbar->hwnd}) {
            const std::vector<std::string> cut = cut_control_texts(row, LONG_MAX);
            EXPECT_TRUE(cut.empty()) << joined(cut);
        }
    }
}

// A value longer than any room its page has, typed (Sequence) or loaded (an
// output path), at the main window's least size: every control of the
// panel ends left of the page's scroll bar and inside the page, the long
// value shows from its start (the path its end, its file name whole), and
// the rest of the walk passes.
TEST_F(FullProgramWindow, a_value_longer_than_its_page_keeps_its_box_left_of_the_scroll_bar) {
    load_small_scene("long_values");
    client_after_shrinking(app->hwnd);
    lx_page_ren_c& page = *app->page_ren;
    app->side_tabs->select(0);
    settle(app->hwnd);
    win32_automation_c& panel = page.output_panel;
    const std::string sequence = "1,3,5-12,14,16-20,24,28-36,40,44-52,60,64-72,80-96,100,104-120";
    const std::string path = "c:\\renders\\a_long_client_project_folder\\week_fifty_two\\shots\\final.tga";
    const HWND box = GetDlgItem(panel.hwnd, panel.block->value(OUTPUT_SEQUENCE)->ctrl_id);
    ASSERT_NE(box, nullptr);
    SetFocus(box);
    type_text(box, sequence.c_str());
    SetFocus(page.hwnd);
    panel.block->set_text(OUTPUT_RGB, path.c_str());
    panel.block->refresh_control(OUTPUT_RGB);
    settle(app->hwnd);
    EXPECT_EQ(panel.block->text(OUTPUT_SEQUENCE), sequence);

    RECT area{};
    GetClientRect(page.hwnd, &area);
    MapWindowPoints(page.hwnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    const bool scrolls = IsWindowVisible(page.scroll_bar.hwnd) != 0;
    RECT bar{};
    GetWindowRect(page.scroll_bar.hwnd, &bar);
    const LONG right = scrolls ? bar.left : area.right;
    for (HWND child = GetWindow(panel.hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT r{};
        GetWindowRect(child, &r);
        EXPECT_LE(r.right, right) << control_texts::text_of_control(child);
    }
    EXPECT_EQ(int16_t(LOWORD(SendMessageA(box, EM_POSFROMCHAR, 0, 0))), LOWORD(SendMessageA(box, EM_GETMARGINS, 0, 0)));
    const std::vector<std::string> cut = cut_control_texts(page.hwnd, scrolls ? bar.left : LONG_MAX);
    EXPECT_TRUE(cut.empty()) << joined(cut);
}

// Values typed into the tight rows of the Render page: each row is laid out
// again with its controls, the panel and those below it move down when a
// row needs a second line, the values show whole and every plate lies
// under its controls.
TEST_F(FullProgramWindow, a_longer_value_typed_into_a_tight_row_moves_its_controls_with_it) {
    load_small_scene("typed_values");
    lx_page_ren_c& page = *app->page_ren;
    app->side_tabs->select(0);
    settle(app->hwnd);
    win32_automation_c& panel = page.render_panel;
    const struct {
        int32_t value;
        const char* typed;
    } cases[] = {
        {RENDER_D_NEAR, "1500.25"},
        {RENDER_D_FAR, "99999.75"},
        {RENDER_VO_NEAR, "12345.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const HWND edit = GetDlgItem(panel.hwnd, panel.block->value(c.value)->companion_id);
        ASSERT_NE(edit, nullptr);
        SetFocus(edit);
        type_text(edit, c.typed);
        SetFocus(page.hwnd);  // the value is taken as the box loses the keys
        settle(app->hwnd);
        EXPECT_FLOAT_EQ(panel.block->get_float(c.value), std::stof(c.typed));
        // The widened box shows the value from its first character, not
        // scrolled as the narrower box was while the value was typed.
        EXPECT_GE(int16_t(LOWORD(SendMessageA(edit, EM_POSFROMCHAR, 0, 0))), 0);

        const std::vector<std::string> cut = cut_control_texts(panel.hwnd, LONG_MAX);
        EXPECT_TRUE(cut.empty()) << joined(cut);

        // The panel holds its controls, and the next panel starts below it.
        RECT area{};
        GetClientRect(panel.hwnd, &area);
        for (HWND child = GetWindow(panel.hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (IsWindowVisible(child)) {
                EXPECT_LE(client_rect_in(child, panel.hwnd).bottom, area.bottom);
            }
        }
        EXPECT_LE(client_rect_in(panel.hwnd, page.hwnd).bottom, client_rect_in(page.kernel_panel.hwnd, page.hwnd).top);

        // In view: the page scrolled to the panel.
        page.scroll_to(page.scroll_offset() + client_rect_in(panel.hwnd, page.hwnd).top - 40);
        settle(app->hwnd);
        // Just above and below each boxed control, and left of each value,
        // lies its plate, never the panel's bare background (the colour at
        // the panel's left edge, left of every label).
        img_c shot;
        ASSERT_TRUE(win32_capture_window(panel.hwnd, shot, true));
        for (int32_t k = 0; k < panel.value_count; ++k) {
            const PBLOCK_CTRL kind = panel.block->value(k)->ctrl;
            if (kind != PBLOCK_CTRL_SPINNER || !panel.companions[size_t(k)]) continue;
            const char* name = panel.block->value(k)->name;
            for (HWND boxed : {panel.companions[size_t(k)]->hwnd, panel.main_controls[size_t(k)]->hwnd}) {
                const RECT r = client_rect_in(boxed, panel.hwnd);
                const int32_t middle = (r.top + r.bottom) / 2;
                const int32_t centre = (r.left + r.right) / 2;
                ASSERT_TRUE(r.left >= 2 && r.top >= 1 && r.bottom < int32_t(shot.height));
                const std::vector<int> bare = pixel_at(shot, 1, middle);
                EXPECT_NE(pixel_at(shot, centre, r.top - 1), bare) << name << " above";
                EXPECT_NE(pixel_at(shot, centre, r.bottom), bare) << name << " below";
                if (boxed == panel.companions[size_t(k)]->hwnd) {
                    EXPECT_NE(pixel_at(shot, r.left - 2, middle), bare) << name << " left";
                }
            }
        }
    }
}


// A value typed and not yet taken when the user presses Enter or Tab,
// closes the program with the title bar's X or logs off, reaches the scene:
// the document has changes, and the close or the log-off asks to save them.
TEST_F(FullProgramWindow, a_typed_value_counts_on_enter_tab_close_and_log_off) {
    load_small_scene("typed_enter_close");
    app->side_tabs->select(0);
    settle(app->hwnd);
    lx_doc_c& doc = *app->doc();
    win32_automation_c& panel = app->page_ren->render_panel;
    const HWND edit = GetDlgItem(panel.hwnd, panel.block->value(RENDER_D_NEAR)->companion_id);
    ASSERT_NE(edit, nullptr);
    // The key goes through the program's own message loop.
    const auto as_the_program = [&](WPARAM key) {
        PostMessageA(edit, WM_KEYDOWN, key, 1);
        PostQuitMessage(0);
        win32_message_loop(app->hwnd);
    };
    const struct {
        const char* how;
        const char* typed;
        std::function<void()> end;
    } cases[] = {
        {"Enter", "12.5", [&] { as_the_program(VK_RETURN); }},
        {"Tab", "11.5", [&] { as_the_program(VK_TAB); }},
        {"close", "13.5", [&] {
             const UINT_PTR timer = box_probe_t::arm(IDCANCEL);
             close_with_the_x(*app);
             KillTimer(nullptr, timer);
             EXPECT_EQ(box_probe_t::text, "Save changes to the current document?");
         }},
        // Log-off asks as the X does, knowing of the typed value.
        {"log-off", "14.5", [&] {
             const UINT_PTR timer = box_probe_t::arm(IDCANCEL);
             EXPECT_EQ(query_end_session(*app), FALSE);
             KillTimer(nullptr, timer);
             EXPECT_EQ(box_probe_t::text, "Save changes to the current document?");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(doc.save_current());
        SetFocus(edit);
        type_text(edit, c.typed);
        ASSERT_EQ(GetFocus(), edit);
        c.end();
        EXPECT_FLOAT_EQ(panel.block->get_float(RENDER_D_NEAR), std::stof(c.typed));
        EXPECT_TRUE(doc.is_modified());
        EXPECT_TRUE(IsWindow(app->hwnd));
    }
}

// A longer value typed into a tight row of the selected object's and
// camera's panels: the row takes a second line, the panels below it move
// down, 12 pixels apart as ever, and the page holds the last one whole.
TEST_F(FullProgramWindow, a_longer_value_typed_into_a_stacked_panel_moves_the_panels_below) {
    load_small_scene("stacked_panels");
    lvx_scene_c& scene = app->doc()->engine()->scene();
    ASSERT_NE(app->page_obj->current, nullptr);
    const struct {
        lx_page_c* page;
        pblocky_c* shown;
        HWND holder;
    } pages[] = {
        {app->page_obj, app->page_obj->current, app->page_obj->panel_window.hwnd},
        {app->page_cam, scene.current()->cameras[scene.current_camera], app->page_cam->panel_window.hwnd},
    };
    for (size_t i = 0; i < std::size(pages); ++i) {
        SCOPED_TRACE(pages[i].page->name());
        app->side_tabs->select(int32_t(i + 1));
        settle(app->hwnd);
        std::vector<win32_automation_c*> panels;
        for (int32_t b = 0; b < std::min(pages[i].shown->block_count(), pblocky_c::max_blocks); ++b) {
            auto* panel = dynamic_cast<win32_automation_c*>(pages[i].shown->automation[b]);
            if (panel && panel->hwnd) panels.push_back(panel);
        }
        ASSERT_GE(panels.size(), 2u);
        // The first spinner of a panel above the last takes a value far
        // wider than its box, typed and not yet taken.
        win32_automation_c* typed_in = nullptr;
        HWND edit = nullptr;
        for (size_t p = 0; p + 1 < panels.size() && !edit; ++p) {
            for (int32_t k = 0; k < panels[p]->value_count && !edit; ++k) {
                const win32_wnd_c* box = panels[p]->companions[size_t(k)].get();
                if (panels[p]->block->value(k)->ctrl != PBLOCK_CTRL_SPINNER || !box) continue;
                edit = box->hwnd;
                typed_in = panels[p];
            }
        }
        ASSERT_NE(edit, nullptr);
        win32_automation_c& first = *typed_in;
        const int32_t was = first.inner_h;
        SetFocus(edit);
        type_text(edit, "123456789012345678.25");
        settle(app->hwnd);
        EXPECT_GT(first.inner_h, was) << "the row took a second line";
        int32_t last_bottom = -1;
        for (win32_automation_c* panel : panels) {
            const RECT r = client_rect_in(panel->hwnd, pages[i].holder);
            EXPECT_EQ(r.bottom - r.top, panel->inner_h);
            if (last_bottom >= 0) {
                EXPECT_EQ(r.top - last_bottom, 12);
            }
            last_bottom = r.bottom;
        }
        RECT holder{};
        GetClientRect(pages[i].holder, &holder);
        EXPECT_GE(holder.bottom, last_bottom);
        SetFocus(pages[i].page->hwnd);
    }
}

// Dragging a side page's bar with the mouse as the system delivers it: the
// content follows every move, the release lets the mouse go, and the next
// click elsewhere (a side tab) reaches its window. Each input is waited for
// until this thread has handled it, not for its effect: a press that missed
// the thumb or a move that changed nothing fails at once instead of waiting
// out the hang guard, and a busy machine only makes the waits longer.
TEST_F(FullProgramWindow, a_side_page_follows_a_dragged_thumb_and_lets_the_mouse_go) {
    load_small_scene("dragged_bar");
    SetWindowPos(app->hwnd, HWND_TOP, 0, 0, 1000, 600, 0);
    SetForegroundWindow(app->hwnd);
    app->side_tabs->select(2);
    // Laid out and painted before the press: a panel laid out again after
    // its first paint sets the bar's range anew, which ends a drag.
    settle(app->hwnd);
    lx_page_c& page = *app->page_cam;
    const win32_scrollbar_c& bar = page.scroll_bar;
    ASSERT_TRUE(IsWindowVisible(bar.hwnd));
    ASSERT_EQ(page.scroll_offset(), 0);
    const HWND toolbar = page.page_toolbar.hwnd;
    const auto send_mouse = [](POINT screen, DWORD flags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = LONG(screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
        input.mi.dy = LONG(screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
        input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        return SendInput(1, &input, sizeof input) == 1u;
    };
    // The thread's button state changes as it takes the press or the
    // release from its queue.
    const auto button_down = [] { return (GetKeyState(VK_LBUTTON) & 0x8000) != 0; };
    ASSERT_FALSE(button_down());
    // The thumb starts at the bar's top.
    POINT at{7, 5};
    ClientToScreen(bar.hwnd, &at);
    // The mouse may rest where an earlier program left it, on a button
    // whose tooltip lies over the thumb and would take the press: it closes
    // once its button has seen the mouse go, at a timer's poll.
    ASSERT_TRUE(send_mouse(at, 0));
    ASSERT_TRUE(pump_until([&] { return WindowFromPoint(at) == bar.hwnd; })) << "a window lies over the thumb";
    ASSERT_TRUE(send_mouse(at, MOUSEEVENTF_LEFTDOWN));
    ASSERT_TRUE(pump_until(button_down));
    ASSERT_EQ(GetCapture(), bar.hwnd) << "the press did not take the thumb";
    int32_t offset = 0;
    for (int32_t step = 1; step <= 4; ++step) {
        const POINT to{at.x, at.y + 15 * step};
        POINT in_bar = to;
        ScreenToClient(bar.hwnd, &in_bar);
        ASSERT_TRUE(send_mouse(to, 0));
        // The bar keeps where its drag last went.
        ASSERT_TRUE(pump_until([&] {
            return !bar.dragging || (bar.drag_point.x == in_bar.x && bar.drag_point.y == in_bar.y);
        }));
        ASSERT_TRUE(bar.dragging) << "the drag ended before move " << step << "; the mouse is held by "
                                  << GetCapture();
        EXPECT_GT(page.scroll_offset(), offset)
            << "move " << step << " on a bar of " << bar.total << " showing " << bar.page;
        offset = page.scroll_offset();
        EXPECT_EQ(client_rect_in(toolbar, page.hwnd).top, -offset) << "move " << step;
    }
    ASSERT_TRUE(send_mouse(POINT{at.x, at.y + 60}, MOUSEEVENTF_LEFTUP));
    ASSERT_TRUE(pump_until([&] { return !button_down(); }));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(page.scroll_offset(), offset);

    RECT strip{};
    GetClientRect(app->side_tabs->hwnd, &strip);
    const RECT tab = win32_tab_rect(0, 5, strip.right, strip.bottom, WIN32_TAB_TOP);
    POINT render_tab{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ClientToScreen(app->side_tabs->hwnd, &render_tab);
    ASSERT_TRUE(send_mouse(render_tab, 0));
    ASSERT_TRUE(pump_until([&] { return WindowFromPoint(render_tab) == app->side_tabs->hwnd; }))
        << "a window lies over the tab";
    ASSERT_TRUE(send_mouse(render_tab, MOUSEEVENTF_LEFTDOWN));
    ASSERT_TRUE(pump_until(button_down));
    ASSERT_TRUE(send_mouse(render_tab, MOUSEEVENTF_LEFTUP));
    ASSERT_TRUE(pump_until([&] { return !button_down(); }));
    EXPECT_EQ(app->side_tabs->current, 0);
}

// Moving to another frame with the animation bar: the Objects and Cameras
// pages list that frame's objects and cameras and show the panels of the
// one selected there.
TEST_F(FullProgramWindow, the_scene_pages_show_the_frame_the_animation_bar_moves_to) {
    load_small_scene("frames");
    lvx_scene_c& scene = app->doc()->engine()->scene();
    lvx_frame_c& first = *scene.current();
    lvx_frame_c& second = *scene.add_frame();
    sample_object(second, "Second A");
    sample_object(second, "Second B");
    const double at[3] = {0, -5, 1}, target[3] = {0, 0, 1};
    sample_camera(second, at, target);
    second.cameras[0]->blocks[CAMERA_BLOCK_POS].set_text(CAMERA_ALIAS, "Second camera");
    ASSERT_EQ(scene.current_frame, 0);
    const auto aliases = [](const win32_listbox_c& list) {
        std::vector<std::string> out;
        for (const auto& row : list.rows) out.push_back(row->texts.at(1));
        return out;
    };
    const std::vector<std::string> first_objects = aliases(app->page_obj->list);

    const struct {
        LX_FRAME_COMMAND command;
        lvx_frame_c* frame;
    } steps[] = {{LX_CMD_NEXT_FRAME, &second}, {LX_CMD_FIRST_FRAME, &first}, {LX_CMD_LAST_FRAME, &second}};
    for (const auto& step : steps) {
        lx_frame_command(step.command).execute();
        const int32_t n = step.frame == &second ? 1 : 0;
        ASSERT_EQ(scene.current_frame, n);
        const std::vector<std::string> second_objects = {"Second A", "Second B"};
        EXPECT_EQ(aliases(app->page_obj->list), n ? second_objects : first_objects);
        EXPECT_EQ(app->page_obj->current, step.frame->objects[0]) << n;
        EXPECT_EQ(app->page_cam->list.nr(), step.frame->cameras.cnt()) << n;
        EXPECT_EQ(app->page_cam->shown, step.frame->cameras[scene.current_camera]) << n;
        EXPECT_NE(step.frame->cameras[scene.current_camera]->panels[0], nullptr) << n;
        // A click on a row builds the panels of that row's object here.
        app->page_obj->list.select(app->page_obj->list.nr() - 1, true);
        EXPECT_EQ(app->page_obj->current, step.frame->objects[step.frame->objects.cnt() - 1]) << n;
    }
}

// A material edited from the Materials page: the Objects page's rows of the
// objects that wear it show its new look, the others keep theirs, and the
// selected object's lines name its new alias.
TEST_F(FullProgramWindow, the_objects_rows_follow_a_material_edit) {
    load_small_scene("objects_follow");
    lvx_scene_c& scene = app->doc()->engine()->scene();
    ASSERT_EQ(scene.materials.cnt(), 3);
    const auto icon_colour = [&](int32_t row) {
        const listbox_row_t& r = *app->page_obj->list.rows.at(size_t(row));
        const uint8_t* p = app->page_obj->list.icons.at(size_t(r.icon))->buffer;
        return std::vector<int>{p[0], p[1], p[2]};  // RGBA, red first
    };
    const std::vector<int> box_before = icon_colour(1);
    const std::vector<int> green = {40, 200, 10};
    ASSERT_NE(icon_colour(0), green);

    material_to_edit = scene.materials[0];  // Walls, which the Room wears
    SetTimer(nullptr, 0, 100, edit_material_in_editor);
    app->page_mat->list.on_dblclk(app->page_mat->list.rows[0].get());
    ASSERT_EQ(material_to_edit, nullptr) << "the editor came and went";

    EXPECT_EQ(icon_colour(0), green);
    EXPECT_EQ(icon_colour(1), box_before);
    ASSERT_EQ(app->page_obj->current, scene.current()->objects[0]);
    std::vector<std::string> lines;
    for (const auto& row : app->page_obj->info.rows) lines.push_back(row->texts[0]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MAT: Mossy"), lines.end());
}

// Where the text is drawn whole in the picture in the image font, white:
// every pixel of its glyphs white; (-1, -1) when nowhere.
POINT find_white_text(const img_c& shot, const char* text) {
    const int32_t length = int32_t(std::strlen(text));
    for (int32_t y = 0; y + 5 <= shot.height; ++y)
        for (int32_t x = 0; x + 6 * length - 1 <= shot.width; ++x) {
            bool whole = true;
            for (int32_t i = 0; i < length && whole; ++i) {
                const uint8_t* rows = img_font_glyph(uint8_t(text[i]));
                for (int32_t k = 0; k < 5 && whole; ++k)
                    for (int32_t c = 0; c < 5 && whole; ++c)
                        if (rows[k] & (1 << c)) whole = pixel_at(shot, x + 6 * i + c, y + k) == std::vector<int>{255, 255, 255};
            }
            if (whole) return POINT{x, y};
        }
    return POINT{-1, -1};
}

// The Environment page's Dome row at the main window's least size: the
// first show paints the page and asks for the sky's picture, which follows
// from the worker, made to fit the view, centred in it, and every label of
// its overlay shows whole (the sky turned so that the numbers are those of
// a report: -100, 75, 25).
TEST_F(FullProgramWindow, the_environment_page_shows_the_sky_with_its_labels_whole_at_the_least_size) {
    load_small_scene("dome_preview");
    lvx_sky_c& sky = app->doc()->engine()->scene().atmosphere;
    pblock_c& camera = sky.blocks[SKY_BLOCK_CAMERA];
    camera.set_int(SKY_PAN, 100);
    camera.set_int(SKY_TILT, 15);
    camera.set_int(SKY_ZOOM, 25);
    sky.update();
    client_after_shrinking(app->hwnd);
    auto* dome = dynamic_cast<editor_sky_c*>(app->page_env->sky.editors.at(SCENE_SKY_DOME).get());
    ASSERT_NE(dome, nullptr);
    dome->preview.pictures.worker.hold(true);
    app->side_tabs->select(3);
    settle(app->hwnd);
    EXPECT_EQ(dome->preview.image, nullptr) << "the page painted without waiting for the picture";
    EXPECT_TRUE(dome->preview.pictures.worker.busy());
    dome->preview.pictures.worker.hold(false);
    ASSERT_TRUE(pump_messages_until(
        [&] { return !dome->preview.pictures.worker.busy() && !dome->preview.pictures.pending() && dome->preview.image; }));
    settle(app->hwnd);

    // The view lies inside the page, left of its scroll bar.
    const lx_page_c& page = *app->page_env;
    const RECT view = win32_window_rect(dome->preview.hwnd), area = win32_client_rect(page.hwnd);
    EXPECT_GE(view.left, area.left);
    EXPECT_GE(view.top, area.top);
    EXPECT_LE(view.bottom, area.bottom);
    EXPECT_LE(view.right, IsWindowVisible(page.scroll_bar.hwnd) ? win32_window_rect(page.scroll_bar.hwnd).left
                                                                 : area.right);
    const int32_t side = dome->picture_side();
    ASSERT_GT(side, sky_hud_label_width) << "room for the labels";
    img_c expected(side, side, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    sky_render_picture(sky, expected, sky.blocks[SKY_BLOCK_PREVIEW].limited_int(SKY_PREVIEW_QUALITY), nullptr,
                       nullptr);
    sky_draw_hud(sky, expected);

    img_c shot;
    ASSERT_TRUE(win32_capture_window(dome->preview.hwnd, shot, true));
    const int32_t left = (shot.width - side) / 2, top = (shot.height - side) / 2;
    EXPECT_GE(left, 1);
    EXPECT_GE(top, 1);
    for (POINT p : {POINT{side / 2, 40}, POINT{side / 2, side / 2}, POINT{side / 2, side - 30}, POINT{20, side / 2}})
        EXPECT_EQ(pixel_at(shot, left + p.x, top + p.y), pixel_at(expected, p.x, p.y)) << p.x << " " << p.y;
    for (const char* label : {"SUN", "MOON", "HEADING: -100", "ALTITUDE:  75", "ZOOM:      25"}) {
        const POINT at = find_white_text(shot, label);
        EXPECT_GE(at.x, 0) << label << " at " << shot.width << " x " << shot.height;
    }
}

// Log-off during the scene's save waits for the save, then asks about what
// the save did not take (a change made while it ran): Yes saves that too. A
// save that has not ended by then is not asked about: the session may end
// (its end waits for the save or leaves it). A close meanwhile says that it
// waits for the save; once the save ends it asks, and a close kept puts the
// status bar's title back.
TEST_F(FullProgramWindow, a_log_off_during_the_scene_save_waits_for_it_before_asking) {
    load_small_scene("session_end_while_saving");
    lvx_scene_c& scene = app->doc()->engine()->scene();
    cmd_ui_c& save = lx_main_command(LX_CMD_SAVE);
    ASSERT_TRUE(pump_until([&] { return save.is_enabled(); }));
    const HWND title = app->statusbar->texts[lx_statusbar_c::TEXT_TITLE].hwnd;
    const std::string title_before = window_caption(title);
    const std::string question = "Save changes to the current document?";
    const auto saved_threads = [&] {
        const std::string bytes = read_file_bytes(scene_folder / "scene.lvx");
        const size_t at = bytes.find("cpu_threads ");
        return at == std::string::npos ? std::string() : bytes.substr(at + 12, 1);
    };
    const auto change = [&](int32_t threads) {
        scene.render_block.set_int(RENDER_CPU_THREADS, threads);
        app->doc()->mark_modified();
    };
    const auto save_held = [&] {
        auto gate = std::make_shared<save_gate_t>();
        app->doc()->after_save_step = save_gate_t::first_step(gate);
        save.execute();
        EXPECT_TRUE(gate->wait_reached());
        return gate;
    };

    app->session_job_wait_ms = hang_guard_left_ms();
    change(3);
    auto gate = save_held();
    change(5);
    gate->open.set_value();
    UINT_PTR timer = box_probe_t::arm(IDYES, 2);
    EXPECT_EQ(query_end_session(*app), TRUE);
    KillTimer(nullptr, timer);
    EXPECT_EQ(box_probe_t::texts, std::vector<std::string>{question});
    EXPECT_FALSE(app->doc()->is_modified());
    EXPECT_EQ(saved_threads(), "5");
    SendMessageA(app->hwnd, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);

    app->session_job_wait_ms = 0;
    change(7);
    gate = save_held();
    change(9);
    app->on_end(OZMSDK_DLG_CANCEL);
    EXPECT_EQ(window_caption(title), LX_STATUS_CLOSE_AFTER_SAVE);
    EXPECT_NE(log_rows(*app).find(std::string("Closing once ") + LX_STATUS_SAVING_SCENE + " has ended"),
              std::string::npos)
        << log_rows(*app);
    timer = box_probe_t::arm();
    EXPECT_EQ(query_end_session(*app), TRUE);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(box_probe_t::texts.empty()) << box_probe_t::text;
    SendMessageA(app->hwnd, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    timer = box_probe_t::arm(IDCANCEL);
    gate->open.set_value();
    ASSERT_TRUE(pump_until([&] { return !box_probe_t::texts.empty() && !app->busy(); }));
    KillTimer(nullptr, timer);
    EXPECT_EQ(box_probe_t::texts, std::vector<std::string>{question});
    EXPECT_EQ(saved_threads(), "7");
    EXPECT_TRUE(IsWindow(app->hwnd));
    EXPECT_EQ(window_caption(title), title_before);
}

// A scene's tonemapping always has a keyframe at frame 0, which no store
// has developed: once a render has ended, its thumbnail shows the blend.
TEST_F(FullProgramWindow, the_scenes_keyframe_0_shows_its_blend_once_a_render_has_ended) {
    load_small_scene("keyframe_0");
    make_quick_render(app->doc()->engine()->scene());
    const tonemap_keyframe_c* zero = app->host().tonemap().find_keyframe(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(app->blending_page()->timeline.key_at(0), zero);
    const auto lit = [&] {
        const uint8_t* p = zero->thumbnail.pixel_at(32, 32);
        return p[0] + p[1] + p[2] > 0;
    };
    EXPECT_FALSE(lit());
    lx_ui_render().execute();
    EXPECT_TRUE(pump_until([&] { return app->doc()->idle() && lit(); }));
}

#endif
