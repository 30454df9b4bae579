/*
 * Drives the atmosphere editor through its window, tools, commands and files, checking that each
 * way of editing writes the sky, redraws the right views and reports the change. Most tests open
 * the dialog modelessly with open() on the fixture's sky, and destroy it before the sky goes away.
 * Message boxes and the modal run block the calling thread, so thread timers enumerate the
 * thread's windows from inside the blocked call, read what is shown, and press OK or Accept.
 */
#include "render/editors/sky_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "render/editors/editor_testing.h"
#include "render/scene/scene.h"
#include "render/scene/sky_drawing.h"
#include "render/scene/sky_placing.h"
#include "ui/button.h"
#include "ui/cmd_ui.h"
#include "ui/control_texts_testing.h"
#include "ui/file_dialog_testing.h"
#include "ui/pblock/pchange.h"
#include "ui/window_capture.h"

namespace {

// The text, caption and icon of the message box the thread shows; presses
// OK.
struct sky_box_probe_t {
    // seen counts the boxes found; text, caption and icon keep the last box's contents for
    // comparison.
    static int32_t seen;
    static std::string text, caption;
    static inline HICON icon = nullptr;
    // Among a box's static controls, the one with SS_ICON style gives the icon, and any other
    // static with text gives the message.
    static BOOL CALLBACK read_static(HWND child, LPARAM) {
        char kind[64], words[1024];
        GetClassNameA(child, kind, sizeof kind);
        if (_stricmp(kind, "Static") != 0) return TRUE;
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        else if (GetWindowTextA(child, words, sizeof words) > 0)
            text = words;
        return TRUE;
    }
    static BOOL CALLBACK close_box(HWND window, LPARAM) {
        char name[64], title[256];
        GetClassNameA(window, name, sizeof name);
        // #32770 is the standard dialog class that message boxes use; hidden windows are skipped,
        // so only a box on screen counts.
        if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
        GetWindowTextA(window, title, sizeof title);
        caption = title;
        EnumChildWindows(window, read_static, 0);
        ++seen;
        // The OK press is posted rather than sent, so the box closes after the timer callback
        // returns to the box's message loop.
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(window, IDOK)));
        // Returning FALSE stops the enumeration after the first box.
        return FALSE;
    }
    // Runs as a thread timer, dispatched by the box's own modal message loop while load_file or
    // save_file is blocked in it.
    static void CALLBACK press(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), close_box, 0); }
};
int32_t sky_box_probe_t::seen = 0;
std::string sky_box_probe_t::text, sky_box_probe_t::caption;

class sky_editor_test : public ::testing::Test {
protected:
    void SetUp() override {
        // Both installs run before each test; each test then builds its own dialog.
        win32_pblock_binding_install();
        editors_install();
    }
    // A modeless run of the dialog at its size.
    void open(sky_editor_c& editor) {
        // instance is set first because wm_initdialog creates every child window with it.
        editor.instance = test_instance();
        ASSERT_TRUE(editor.create_dialog(test_instance(), nullptr, SKY_EDITOR_TITLE, 370, 370, OZMSDK_DLG_STYLE_FIXED));
    }
    // Helpers that read one integer from a block, to keep the expectations short.
    int32_t earth(int32_t id) { return sky.blocks[SKY_BLOCK_EARTH].get_int(id); }
    int32_t sun(int32_t id) { return sky.blocks[SKY_BLOCK_SUN].get_int(id); }
    int32_t camera(int32_t id) { return sky.blocks[SKY_BLOCK_CAMERA].get_int(id); }

    lvx_sky_c sky;
};

// The dialog cannot be made smaller than its least size; there, as at the
// size it opens with, every text of its panels shows whole.
TEST_F(sky_editor_test, every_text_shows_whole_down_to_its_least_size) {
    sky_editor_c editor(&sky);
    open(editor);
    ShowWindow(editor.hwnd, SW_SHOWNOACTIVATE);
    // The same check for cut-off text runs first at the opened size and then after shrinking.
    for (const bool least : {false, true}) {
        SCOPED_TRACE(least ? "least size" : "opened");
        if (least) {
            // Shrinking must stop exactly at the least size the header declares.
            EXPECT_EQ(client_after_shrinking(editor.hwnd),
                      std::make_pair(LONG(SKY_EDITOR_LEAST_WIDTH), LONG(SKY_EDITOR_LEAST_HEIGHT)));
        }
        // Pending messages are handled and every window is repainted, so the texts measured are
        // the laid-out ones.
        pump_messages(0);
        RedrawWindow(editor.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const std::vector<std::string> cut = cut_control_texts(editor.hwnd, LONG_MAX);
        EXPECT_TRUE(cut.empty()) << joined_cuts(cut);
    }
}

TEST_F(sky_editor_test, opens_on_the_sky_and_lets_it_go_when_destroyed) {
    {
        sky_editor_c editor(&sky);
        open(editor);
        // Opening makes the editor the sky's listener and binds each panel to its own block.
        EXPECT_EQ(sky.listener, &editor);
        EXPECT_EQ(editor.earth_panel.block, &sky.blocks[SKY_BLOCK_EARTH]);
        EXPECT_EQ(editor.sun_panel.block, &sky.blocks[SKY_BLOCK_SUN]);
        EXPECT_EQ(editor.animation_panel.block, &sky.blocks[SKY_BLOCK_ANIMATION]);
        EXPECT_EQ(editor.preview_panel.block, &sky.blocks[SKY_BLOCK_PREVIEW]);
        EXPECT_EQ(editor.gas_panel.block, &sky.blocks[SKY_BLOCK_GAS]);
        ASSERT_NE(editor.map_view.image, nullptr);
        // The views show the editor's canvases, which are 264 and 260 pixels wide.
        EXPECT_EQ(editor.map_view.image->w(), 264);
        ASSERT_NE(editor.panel_view.image, nullptr);
        EXPECT_EQ(editor.panel_view.image->w(), 260);
        EXPECT_EQ(window_text(editor.title.hwnd), "Stereographic preview");
        // The preview is drawn on opening: the view shows the sky, not black.
        ASSERT_NE(editor.preview.image, nullptr);
        // Sums every channel of the preview; an average above 8 per channel means the preview was
        // rendered when the dialog opened rather than left black.
        int64_t sum = 0;
        for (int32_t y = 0; y < editor.preview.image->h(); ++y)
            for (int32_t x = 0; x < editor.preview.image->w(); ++x)
                for (int32_t c = 0; c < 3; ++c) sum += editor.preview.image->pixel_at(x, y)[c];
        EXPECT_GT(sum, int64_t(editor.preview.image->w()) * editor.preview.image->h() * 3 * 8);
        // The progress bar at 100 shows that the full render ran to its end.
        EXPECT_EQ(editor.progress.position, 100);
        EXPECT_EQ(window_text(editor.strip.ok->hwnd), "&Accept");
        // The strip has only an Accept button, because create_buttons was given no cancel caption.
        EXPECT_EQ(editor.strip.cancel, nullptr);
        ASSERT_EQ(editor.toolbar.buttons.count, 3);
        const char* captions[] = {"Reset", "Load", "Save"};
        const char* tooltips[] = {"Reset atmosphere", "Load atmosphere", "Save atmosphere"};
        list_node_t* node = editor.toolbar.buttons.first;
        // The buttons appear in the commands table's order, and each command points back at this
        // editor.
        for (int k = 0; k < 3 && node; ++k, node = node->next) {
            cmd_ui_c* command = (*static_cast<win32_button_c**>(node->data))->command;
            EXPECT_STREQ(command->caption.c_str(), captions[k]);
            EXPECT_STREQ(command->tooltip.c_str(), tooltips[k]);
            EXPECT_EQ(command->user_data, &editor);
        }
        // destroy_window runs inside the scope; the destructor runs when the scope ends.
        editor.destroy_window();
    }
    // Once the destructor has run, a notification from the sky must find no listener; otherwise
    // the call below would reach the destroyed editor.
    EXPECT_EQ(sky.listener, nullptr);  // later changes reach no destroyed editor
    sky.notify(&sky.blocks[SKY_BLOCK_GAS], SKY_TURBIDITY);
}

TEST_F(sky_editor_test, map_compass_and_clock_write_the_sky) {
    sky_editor_c editor(&sky);
    open(editor);
    // (2, 2) is near the map's top-left corner, which gives the far west and the far south.
    editor.map_tool.lbutton_down(0, POINT{2, 2});
    EXPECT_EQ(editor.map_tool.active_zone, SKY_ZONE_MAP);
    editor.map_tool.lbutton_up(0, POINT{2, 2});
    EXPECT_EQ(earth(SKY_LNGDEG), -179);
    EXPECT_EQ(earth(SKY_LNGMIN), 18);
    EXPECT_EQ(earth(SKY_LATDEG), -89);
    EXPECT_EQ(earth(SKY_LATMIN), 19);
    EXPECT_EQ(editor.map_tool.active_zone, -1);

    // Outside both squares nothing starts and the arrow stays.
    editor.panel_tool.lbutton_down(0, POINT{100, 40});
    EXPECT_EQ(editor.panel_tool.active_zone, -1);
    EXPECT_EQ(editor.panel_tool.cursor(), editor.panel_tool.arrow_cursor);

    // The clock's 6 o'clock mark, reached by a drag from inside the dial.
    sky.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, 15);
    // The press inside the clock fixes the active zone; the move and the release that follow are
    // applied to that zone and land on 18:00.
    editor.panel_tool.lbutton_down(0, POINT{224, 60});
    EXPECT_EQ(editor.panel_tool.active_zone, SKY_ZONE_CLOCK);
    editor.panel_tool.mouse_move(0, POINT{224, 73});
    editor.panel_tool.lbutton_up(0, POINT{224, 73});
    EXPECT_EQ(sun(SKY_HOUR), 18);
    EXPECT_EQ(sun(SKY_MINUTE), 0);

    // The compass, dragged out of its square, still turns.
    editor.panel_tool.lbutton_down(0, POINT{154, 30});
    // x = 300 is outside the compass square, but the active zone still decides, so the heading
    // becomes 90.
    editor.panel_tool.mouse_move(0, POINT{300, 41});
    editor.panel_tool.lbutton_up(0, POINT{300, 41});
    EXPECT_EQ(earth(SKY_HEADING), 90);
    editor.destroy_window();
}

TEST_F(sky_editor_test, preview_drag_and_wheel_turn_and_zoom_the_camera) {
    sky_editor_c editor(&sky);
    open(editor);
    sky.blocks[SKY_BLOCK_CAMERA].set_int(SKY_PAN, 0);
    sky.blocks[SKY_BLOCK_CAMERA].set_int(SKY_TILT, 45);
    // Press at (100, 100); every move turns by half the pixels moved, counted from this press.
    editor.pan_tool.lbutton_down(0, POINT{100, 100});
    editor.pan_tool.mouse_move(0, POINT{99, 100});
    EXPECT_EQ(camera(SKY_PAN), 0);  // a pixel left: half of it rounds to 0
    editor.pan_tool.mouse_move(0, POINT{102, 100});
    EXPECT_EQ(camera(SKY_PAN), 359);  // heading -1 wraps
    // 200 pixels down gives (100 - 300) >> 1 = -100 from a start tilt of 45, which comes out as a
    // tilt of 1.
    editor.pan_tool.mouse_move(0, POINT{102, 300});
    EXPECT_EQ(camera(SKY_TILT), 1);
    editor.pan_tool.lbutton_up(0, POINT{102, 300});
    // The release returns the tool to idle.
    EXPECT_EQ(editor.pan_tool.dragging, -1);

    sky.blocks[SKY_BLOCK_CAMERA].set_int(SKY_ZOOM, 10);
    // One wheel notch of 120 from zoom 10 gives zoom 0.
    editor.pan_tool.mouse_wheel(0, POINT{0, 0}, 120);
    EXPECT_EQ(camera(SKY_ZOOM), 0);
    editor.destroy_window();
}

TEST_F(sky_editor_test, panel_edits_redraw_the_map_only_for_the_earth_and_the_sun) {
    sky_editor_c editor(&sky);
    open(editor);
    // A colour painted over the map and the preview before each edit, to show whether either was
    // drawn again.
    const rgb8_t marker{1, 2, 3};
    struct case_t {
        int32_t block, id;
        bool map_redrawn;
    };
    for (const case_t& c : {case_t{SKY_BLOCK_GAS, SKY_TURBIDITY, false}, case_t{SKY_BLOCK_PREVIEW, SKY_EXPOSURE, false},
                            case_t{SKY_BLOCK_EARTH, SKY_LATDEG, true}, case_t{SKY_BLOCK_SUN, SKY_HOUR, true}}) {
        editor.map_canvas.fill(&marker);
        sky.preview.fill(&marker);
        sky.notify(&sky.blocks[c.block], c.id);  // as the panel reports an edit
        const uint8_t* corner = editor.map_canvas.pixel_at(0, 0);
        // A redrawn map no longer has the marker at its corner; a map that was not redrawn still
        // does.
        EXPECT_EQ(corner[0] == 1, !c.map_redrawn) << c.block;
        EXPECT_NE(sky.preview.pixel_at(100, 60)[0] + 0, 1) << c.block;  // the preview always
    }
    editor.destroy_window();
}

TEST_F(sky_editor_test, reset_restores_every_block) {
    sky_editor_c editor(&sky);
    open(editor);
    pblock_c& earth_block = sky.blocks[SKY_BLOCK_EARTH];
    // The earth and the camera are moved off their defaults; the camera has no panel.
    earth_block.set_int(SKY_LATDEG, 10);
    earth_block.set_int(SKY_LNGDEG, 100);
    sky.blocks[SKY_BLOCK_CAMERA].set_int(SKY_PAN, 200);
    editor.reset();
    EXPECT_EQ(earth(SKY_LATDEG), -40);
    EXPECT_EQ(earth(SKY_LATMIN), 26);
    EXPECT_EQ(earth(SKY_LNGDEG), -3);
    EXPECT_EQ(earth(SKY_LNGMIN), 42);
    EXPECT_TRUE(sky.blocks[SKY_BLOCK_CAMERA].value(SKY_PAN)->is_default());  // no panel, reset all the same
    // Reset renders the preview in full, so the bar ends at 100.
    EXPECT_EQ(editor.progress.position, 100);
    editor.destroy_window();
}

TEST_F(sky_editor_test, a_file_that_cannot_be_read_is_reported_and_changes_nothing) {
    const std::string path = std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".") + "\\not_a_sky.sky";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The text starts like an atmosphere file but breaks off inside a block, so the reader fails
    // partway through.
    std::fputs("earth {\n\tLatdeg 12\n garbage", file);
    std::fclose(file);

    sky_editor_c editor(&sky);
    open(editor);
    // A value the failed load must leave in place.
    sky.blocks[SKY_BLOCK_EARTH].set_int(SKY_LATDEG, 33);
    sky_box_probe_t::seen = 0;
    // The timer fires every 100 ms while load_file waits in its box, and closes the box after
    // recording what it showed.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, sky_box_probe_t::press);
    EXPECT_FALSE(editor.load_file(path.c_str()));
    KillTimer(nullptr, timer);
    // Exactly one box is expected, carrying the load message, the editor's title and the error
    // icon.
    EXPECT_EQ(sky_box_probe_t::seen, 1);
    EXPECT_EQ(sky_box_probe_t::text, "The atmosphere file could not be loaded");
    EXPECT_EQ(sky_box_probe_t::caption, "LUMIVEXON Physical Atmosphere Editor");
    EXPECT_EQ(sky_box_probe_t::icon, LoadIcon(nullptr, IDI_ERROR));
    // Both the sky and the panels' binding are as they were before the failed load.
    EXPECT_EQ(earth(SKY_LATDEG), 33);
    EXPECT_EQ(editor.earth_panel.block, &sky.blocks[SKY_BLOCK_EARTH]);

    // A file the sky wrote comes back in whole.
    sky.blocks[SKY_BLOCK_EARTH].set_int(SKY_LATDEG, 21);
    // A file written by the sky itself must load back.
    ASSERT_TRUE(sky.save(path.c_str()));
    sky.blocks[SKY_BLOCK_EARTH].set_int(SKY_LATDEG, 0);
    EXPECT_TRUE(editor.load_file(path.c_str()));
    EXPECT_EQ(earth(SKY_LATDEG), 21);
    std::remove(path.c_str());
    editor.destroy_window();
}

TEST_F(sky_editor_test, a_file_that_cannot_be_written_is_reported) {
    sky_editor_c editor(&sky);
    open(editor);
    const std::string folder = std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".");
    struct case_t {
        std::string path;
        bool saved;
    };
    // A missing folder and a path that names a folder both fail; a path in an existing folder
    // saves.
    const case_t cases[] = {
        {folder + "\\no_such_folder_for_skies\\a.sky", false},
        {folder + "\\saved_sky.sky", true},
        {folder, false},  // a folder, not a file
    };
    for (const case_t& c : cases) {
        // Each case starts with no box seen and no text, so nothing left over from the previous
        // case can make it pass.
        sky_box_probe_t::seen = 0;
        sky_box_probe_t::text.clear();
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, sky_box_probe_t::press);
        EXPECT_EQ(editor.save_file(c.path.c_str()), c.saved) << c.path;
        KillTimer(nullptr, timer);
        EXPECT_EQ(sky_box_probe_t::seen, c.saved ? 0 : 1) << c.path;
        if (!c.saved) {
            // The path, then the system's reason.
            const std::string start = "The atmosphere could not be saved to '" + c.path + "': ";
            EXPECT_EQ(sky_box_probe_t::text.substr(0, start.size()), start) << c.path;
            // A text longer than the start plus one character means a non-empty reason follows.
            EXPECT_GT(sky_box_probe_t::text.size(), start.size() + 1) << c.path << ": a reason follows";
            EXPECT_EQ(sky_box_probe_t::caption, "LUMIVEXON Physical Atmosphere Editor");
            EXPECT_EQ(sky_box_probe_t::icon, LoadIcon(nullptr, IDI_ERROR));
        }
    }
    lvx_sky_c read;
    // The one file that was saved must load as an atmosphere.
    EXPECT_TRUE(read.load((folder + "\\saved_sky.sky").c_str()));
    std::remove((folder + "\\saved_sky.sky").c_str());
    editor.destroy_window();
}

// Every way the editor changes the sky counts as the user's change; saving
// it to a file does not.
TEST_F(sky_editor_test, changes_by_tools_and_commands_are_reported_as_the_users) {
    sky_editor_c editor(&sky);
    open(editor);
    int32_t reports = 0;
    // The hook counts reports; the previous hook is kept so it can be restored after the cases.
    const pchange_hook_t before = pchange_set_hook([&] { ++reports; });
    const std::string path = std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".") + "\\reported.sky";
    const struct {
        const char* what;
        std::function<void()> act;
        bool reported;
    } cases[] = {
        {"map click",
         [&] {
             editor.map_tool.lbutton_down(0, POINT{2, 2});
             editor.map_tool.lbutton_up(0, POINT{2, 2});
         },
         true},
        {"preview turned", [&] { editor.set_view(30, 40, true); }, true},
        {"preview zoomed", [&] { editor.zoom_step(120, true); }, true},
        {"reset", [&] { editor.reset(); }, true},
        {"saved", [&] { ASSERT_TRUE(editor.save_file(path.c_str())); }, false},
        {"loaded", [&] { ASSERT_TRUE(editor.load_file(path.c_str())); }, true},
        {"panel value", [&] { sky.blocks[SKY_BLOCK_GAS].notify_changed(0); }, true},
    };
    // Each case restarts the count at 0 and checks only whether any report came.
    for (const auto& c : cases) {
        reports = 0;
        c.act();
        EXPECT_EQ(reports > 0, c.reported) << c.what;
    }
    // The previous hook is restored before the test ends, so the counting lambda, which refers to
    // this test's local counter, is no longer called.
    pchange_set_hook(before);
    std::remove(path.c_str());
    editor.destroy_window();
}

// Save, Load and Reset as the toolbar runs them.
TEST_F(sky_editor_test, the_toolbar_saves_loads_and_resets) {
    sky_editor_c editor(&sky);
    open(editor);
    // The fake host answers the file dialogs with choice and records the title of the last dialog.
    fake_dialog_host_c dialogs;
    const std::string path = std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".") + "\\toolbar.sky";
    dialogs.choice = path;
    sky.blocks[SKY_BLOCK_EARTH].set_int(SKY_LATDEG, 21);
    // Commands are fetched by toolbar index, which follows the commands table's order.
    toolbar_command(editor.toolbar, 2)->execute();  // Save
    EXPECT_EQ(dialogs.last.title, "Save the current atmosphere");
    sky.blocks[SKY_BLOCK_EARTH].set_int(SKY_LATDEG, 0);
    toolbar_command(editor.toolbar, 1)->execute();  // Load
    EXPECT_EQ(dialogs.last.title, "Open an atmosphere");
    // The latitude saved as 21 comes back after being set to 0.
    EXPECT_EQ(earth(SKY_LATDEG), 21);
    toolbar_command(editor.toolbar, 0)->execute();  // Reset
    // Reset returns the latitude to the earth block's default of -40.
    EXPECT_EQ(earth(SKY_LATDEG), -40);
    std::remove(path.c_str());
    editor.destroy_window();
}

// The dialog on the screen: the map, the compass-and-clock strip and the
// preview show the editor's canvases and the sky's preview.
TEST_F(sky_editor_test, picture_shows_map_panel_and_preview) {
    sky_editor_c editor(&sky);
    open(editor);
    // The preview is rendered in full first, so the view shows a finished image.
    editor.update_preview(-1);
    win32_show(editor.hwnd, 1);
    struct shown_t {
        win32_bitmap_c* view;
        const img_c* canvas;
    };
    for (const shown_t& s :
         {shown_t{&editor.map_view, &editor.map_canvas}, shown_t{&editor.panel_view, &editor.panel_canvas},
          shown_t{&editor.preview, &sky.preview}}) {
        img_c screen;
        // Captures each view's window and compares every third pixel of its canvas with the pixel
        // the view shows for it.
        ASSERT_TRUE(win32_capture_window(s.view->hwnd, screen, true));
        // With to_content a shift, content point (x, y) appears at (x - origin.x, y - origin.y) in
        // the capture.
        const POINT origin = s.view->to_content(POINT{0, 0});
        int32_t compared = 0, differing = 0;
        for (int32_t y = 0; y < s.canvas->h(); y += 3)
            for (int32_t x = 0; x < s.canvas->w(); x += 3) {
                const int32_t sx = x - origin.x, sy = y - origin.y;
                // Points outside the captured area are skipped; more than 1000 must still be
                // compared.
                if (sx < 0 || sy < 0 || sx >= screen.w() || sy >= screen.h()) continue;
                const uint8_t* a = screen.pixel_at(sx, sy);
                const uint8_t* b = s.canvas->pixel_at(x, y);
                ++compared;
                // A channel that differs by more than 8 counts as a mismatch, which allows for
                // small differences in drawing.
                if (std::abs(a[0] - b[0]) > 8 || std::abs(a[1] - b[1]) > 8 || std::abs(a[2] - b[2]) > 8) ++differing;
            }
        EXPECT_GT(compared, 1000);
        EXPECT_EQ(differing, 0);
    }
    editor.destroy_window();
}

// While the scene's modal run shows the dialog: its picture, then
// "&Accept".
struct accept_probe_t {
    static img_c picture;
    // Finds the shown editor by its title, captures its picture, then posts IDOK, the Accept
    // press.
    static BOOL CALLBACK accept(HWND window, LPARAM) {
        char title[256];
        GetWindowTextA(window, title, sizeof title);
        if (std::string(title) != SKY_EDITOR_TITLE || !IsWindowVisible(window)) return TRUE;
        win32_capture_window(window, picture, true);
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return FALSE;
    }
    static void CALLBACK press(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), accept, 0); }
};
img_c accept_probe_t::picture;

TEST_F(sky_editor_test, the_scene_runs_the_editor_modally_on_its_sky) {
    lvx_scene_c scene;
    accept_probe_t::picture = img_c();
    // The modal run blocks this call; the timer captures the dialog and accepts it from inside the
    // run's loop.
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, accept_probe_t::press);
    // edit_atmosphere returns 1 when the dialog is accepted.
    EXPECT_EQ(scene.edit_atmosphere(test_instance(), nullptr), 1);
    KillTimer(nullptr, timer);
    // The modal editor is destroyed with the run, which leaves the scene's sky without a listener.
    EXPECT_EQ(scene.atmosphere.listener, nullptr);
    // The dialog showed the sky's map: its canvas drawn anew appears in the
    // picture (found by its yellow cross hair rows and the black border).
    ASSERT_GT(accept_probe_t::picture.w(), 400);
    img_c map;
    map.create(SKY_MAP_CANVAS_WIDTH, SKY_MAP_CANVAS_HEIGHT, OZMSDK_IMG_FORMAT_RGB8);
    // The map is drawn again from the scene's sky, apart from the dialog, so it can be searched
    // for in the captured picture.
    sky_draw_world_map(scene.atmosphere, map);
    const img_c& shot = accept_probe_t::picture;
    int32_t best = 0, sampled = 0;
    // Counts the sample points: every 20 pixels from 10 onward, in both directions.
    for (int32_t y = 10; y < map.h(); y += 20)
        for (int32_t x = 10; x < map.w(); x += 20) ++sampled;
    // Every offset at which the map fits inside the capture is tried, and the best count of
    // matching samples is kept.
    for (int32_t oy = 0; oy + map.h() <= shot.h(); oy += 1)
        for (int32_t ox = 0; ox + map.w() <= shot.w(); ox += 1) {
            int32_t same = 0;
            for (int32_t y = 10; y < map.h(); y += 20)
                for (int32_t x = 10; x < map.w(); x += 20) {
                    const uint8_t* a = shot.pixel_at(ox + x, oy + y);
                    const uint8_t* b = map.pixel_at(x, y);
                    // A sample matches when its three channel differences add up to less than 12.
                    if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 12) ++same;
                }
            best = std::max(best, same);
        }
    EXPECT_GE(best, sampled - 2);  // every sampled pixel of the map, give or take the cross hair's
}

}  // namespace

namespace {

// Both dials decode at their pixel sizes in RGB8, with a dark corner and a bright face.
TEST(sky_dials, decode_at_their_sizes_with_a_light_face_on_black) {
    struct case_t {
        const img_c* picture;
        int32_t w, h;
    };
    for (const case_t& c : {case_t{&sky_compass_picture(), 64, 64}, case_t{&sky_clock_picture(), 111, 109}}) {
        ASSERT_EQ(c.picture->w(), c.w);
        ASSERT_EQ(c.picture->h(), c.h);
        ASSERT_EQ(c.picture->format, OZMSDK_IMG_FORMAT_RGB8);
        const uint8_t* corner = c.picture->pixel_at(0, 0);
        // A corner whose channels add up to less than 30 is close to black.
        EXPECT_LT(corner[0] + corner[1] + corner[2], 30);
        const uint8_t* face = c.picture->pixel_at(c.w / 2 - 8, c.h / 2 + 14);  // off the needle and the hands
        // A face sum above 450 means the channels average more than 150 each.
        EXPECT_GT(face[0] + face[1] + face[2], 450);
    }
}

}  // namespace
