#pragma once
// The atmosphere editor: a modal dialog on one physical sky with the
// panels of its earth, sun, animation, preview and gas blocks, a world map
// and a compass-and-clock strip that place the sun with the mouse, and a
// 204 x 204 preview of the sky that the mouse turns and zooms. Reset, Load
// and Save act on the whole sky. Every change goes to the sky at once.

#include <cstdint>

#include "foundation/image/img.h"
#include "render/editors/editor_panel.h"
#include "render/editors/editor_tool.h"
#include "render/scene/sky.h"
#include "ui/bitmap_view.h"
#include "ui/dialog.h"
#include "ui/pblock_panel.h"
#include "ui/progress.h"
#include "ui/static.h"
#include "ui/toolbar.h"

constexpr const char* SKY_EDITOR_TITLE = "LUMIVEXON Physical Atmosphere Editor";
// The dialog's least client size in pixels: the preview page and the
// narrowest location page in which every panel row stays on its line, with
// gaps (8 + 255 + 8 + 224 + 8); the body and the button strip (8 + 510 +
// 32).
constexpr int32_t SKY_EDITOR_LEAST_WIDTH = 503, SKY_EDITOR_LEAST_HEIGHT = 550;
constexpr const char* SKY_EDITOR_LOAD_FAILED = "The atmosphere file could not be loaded";

class sky_editor_c;

// The location tool of the world map (panel false) or of the compass and
// clock (panel true).
class sky_editor_tool_c : public lvx_editor_tool_c {
public:
    sky_editor_tool_c(sky_editor_c* owner, bool on_panel) : editor(owner), panel(on_panel) {}
    bool is_enabled() override { return true; }
    bool is_checked() override { return true; }
    void on_attach() override;
    void lbutton_down(int32_t keys, POINT position) override;
    void lbutton_up(int32_t keys, POINT position) override;
    void mouse_move(int32_t keys, POINT position) override;
    HCURSOR cursor() override { return hover_zone < 0 ? arrow_cursor : cross_cursor; }
    void map_point(POINT& out, POINT client) override;
    // Writes the sky from the point for the active zone and redraws.
    void apply(POINT position);

    int32_t active_zone = -1;
    sky_editor_c* editor;
    bool panel;
    int32_t hover_zone = -1;
};

// The preview's tool: a drag with either button turns the camera, the
// wheel zooms.
class sky_editor_pan_c : public lvx_editor_tool_c {
public:
    explicit sky_editor_pan_c(sky_editor_c* owner);
    bool is_enabled() override { return true; }
    bool is_checked() override { return true; }
    void on_attach() override { dragging = -1; }
    void lbutton_down(int32_t keys, POINT position) override;
    void lbutton_up(int32_t keys, POINT position) override;
    void rbutton_down(int32_t keys, POINT position) override { lbutton_down(keys, position); }
    void rbutton_up(int32_t keys, POINT position) override { lbutton_up(keys, position); }
    void mouse_move(int32_t keys, POINT position) override;
    void mouse_wheel(int32_t keys, POINT position, int32_t delta) override;
    HCURSOR cursor() override { return hand_cursor; }
    void map_point(POINT& out, POINT client) override;

    int32_t dragging = -1;
    POINT press{};
    int32_t start_heading = 0, start_tilt = 0;
    sky_editor_c* editor;
    HCURSOR hand_cursor;  // the system's, shared

private:
    void turn(POINT position, bool fast);
};

class sky_editor_c : public pnotifier_c, public win32_common_c {
public:
    explicit sky_editor_c(lvx_sky_c* edited);
    // The sky no longer reports here and the commands no longer point here.
    ~sky_editor_c() override;

    // Builds the pages, shows the sky and renders its preview in full.
    int32_t wm_initdialog() override;
    // The dialog keeps its least size.
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
    void notify(pblock_c* block, int32_t value_id) override;
    // Panels rebound, the sky at frame 0, map, panel and preview shown.
    void reload();
    // 0 the world map, 1 the compass and clock, 2 the sky's preview image.
    void refresh_view(int32_t which);
    // Level 0..5: blocks of 6..1 pixels; below 0 the preview quality, with
    // the progress bar running.
    void update_preview(int32_t level);
    void set_view(int32_t heading, int32_t tilt, bool fast);
    void zoom_step(int32_t wheel_delta, bool fast);
    // The blocks at their defaults, shown, the preview rendered in full.
    void reset();
    // Reads an atmosphere file into the sky; a file that cannot be read
    // changes nothing and is reported in a message box.
    bool load_file(const char* path);
    // Writes the sky to the file; a failure is shown in a message box.
    bool save_file(const char* path);

    lvx_sky_c* sky;  // not owned
    editor_plain_c frame, body, location_page, preview_page;
    win32_progress_c progress;
    win32_bitmap_c preview;
    win32_static_c title;
    win32_toolbar_c toolbar{40, 40, false};
    sky_editor_tool_c map_tool{this, false};
    sky_editor_tool_c panel_tool{this, true};
    sky_editor_pan_c pan_tool{this};
    win32_bitmap_c map_view, panel_view;
    win32_automation_c earth_panel, sun_panel, animation_panel, preview_panel, gas_panel;
    img_c map_canvas, panel_canvas;

private:
    void build_location_page();
    void build_preview_page();
};

// The compass (64 x 64) and the clock (111 x 109), RGB8, decoded once.
const img_c& sky_compass_picture();
const img_c& sky_clock_picture();

// Runs the editor for the scene's sky: what the render scene calls when
// the sky row's "Configure atmosphere..." is pressed.
void sky_editor_install();
