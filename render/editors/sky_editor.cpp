/*
 * Runs the atmosphere editor dialog on an lvx_sky_c owned elsewhere, and installs it as the
 * scene's way to edit the sky. Panels bound to the sky's blocks report edits through notify. The
 * map tool and the compass-and-clock tool write the sky directly, as does the preview's pan tool.
 * The three toolbar commands reach the editor through user_data, which is set when the toolbar is
 * built. Changes from tools and camera moves are reported with pchange_report, recomputed with
 * sky->update, and only then redrawn. The destructor detaches the sky and the commands, so nothing
 * is left pointing at a destroyed editor.
 */
#include "render/editors/sky_editor.h"

#include <initializer_list>

#include "foundation/image/img_format.h"
#include "foundation/vfile.h"
#include "render/editors/explorers.h"
#include "render/editors/save_failure.h"
#include "render/editors/sky_dials.h"
#include "render/scene/scene_ui.h"
#include "render/scene/sky_drawing.h"
#include "render/scene/sky_placing.h"
#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/layout_list.h"
#include "ui/least_size.h"
#include "ui/pblock/pchange.h"
#include "ui/wnd_calls.h"

namespace {

// The commands act on the editor that built its toolbar last.
class ui_sky_reset_c : public cmd_ui_c {
public:
    // user_data is null until an editor builds its toolbar, and null again once that editor is
    // destroyed, so a command run at those times does nothing.
    void execute() override {
        if (user_data) static_cast<sky_editor_c*>(user_data)->reset();
    }
};

class ui_sky_load_c : public cmd_ui_c {
public:
    void execute() override {
        auto* editor = static_cast<sky_editor_c*>(user_data);
        if (!editor) return;
        explorer_sky_c type;
        // The chosen path is used only when the dialog returns true.
        if (type.open_dialog(editor->instance, editor->hwnd, "Open an atmosphere"))
            editor->load_file(type.path.c_str());
    }
};

class ui_sky_save_c : public cmd_ui_c {
public:
    void execute() override {
        auto* editor = static_cast<sky_editor_c*>(user_data);
        if (!editor) return;
        explorer_sky_c type;
        if (type.save_dialog(editor->instance, editor->hwnd, "Save the current atmosphere"))
            editor->save_file(type.path.c_str());
    }
};

// One instance of each command is shared by all editors; each call to build_preview_page points
// them at its own editor.
ui_sky_reset_c reset_command;
ui_sky_load_c load_command;
ui_sky_save_c save_command;

struct command_entry_t {
    cmd_ui_c* command;
    int32_t icon;
    const char* caption;
    const char* tooltip;
};

// The table order is the toolbar order: Reset, Load, Save, at button indices 0, 1, 2.
const command_entry_t commands[] = {
    {&reset_command, 159, "Reset", "Reset atmosphere"},
    {&load_command, 160, "Load", "Load atmosphere"},
    {&save_command, 161, "Save", "Save atmosphere"},
};

// A dial picture decoded from its embedded JPEG under its file name.
img_c decode_dial(const char* name, const uint8_t* bytes, int32_t size) {
    img_c image;
    vfile_c file;
    // The bytes belong to a static array, so the file is marked as not owning its buffer.
    file.create(name, size, const_cast<uint8_t*>(bytes), 420);
    file.owns_buffer = false;
    image.load_memory(file, 0, -1);
    return image;
}

class sky_editor_ui_c : public scene_ui_c {
public:
    int32_t edit_atmosphere(lvx_sky_c& sky, void* instance, pwindow_t parent, const char* title, int32_t width,
                            int32_t height, int32_t style) override {
        // The editor lives on the stack for the modal run only; its destructor detaches it from
        // the sky before the modal result is returned.
        sky_editor_c editor(&sky);
        return editor.modal(static_cast<HINSTANCE>(instance), static_cast<HWND>(parent), title, width, height, style);
    }
};

sky_editor_ui_c editor_ui;

}  // namespace

// Registers the editor with the scene UI, which is how scene code reaches edit_atmosphere.
void sky_editor_install() { scene_ui_install(&editor_ui); }

const img_c& sky_compass_picture() {
    // Decoded on the first call and kept for the life of the program; a function-local static is
    // initialised only once, even when callers arrive concurrently.
    static const img_c picture = decode_dial("compass.jpg", compass_jpg, compass_jpg_size);
    return picture;
}

const img_c& sky_clock_picture() {
    static const img_c picture = decode_dial("clock.jpg", clock_jpg, clock_jpg_size);
    return picture;
}

// Location tool.

void sky_editor_tool_c::on_attach() {
    // Attaching clears any drag or hover left from an earlier attach, so the cursor starts as the
    // arrow.
    active_zone = -1;
    hover_zone = -1;
}

void sky_editor_tool_c::map_point(POINT& out, POINT client) {
    // Client points are converted through the view the tool sits on: the compass-and-clock view
    // for the panel tool, the map view otherwise. With no editor, the point passes through
    // unchanged.
    out = editor ? (panel ? editor->panel_view : editor->map_view).to_content(client) : client;
}

void sky_editor_tool_c::lbutton_down(int32_t, POINT p) {
    // A press during a drag is ignored, and the drag keeps its zone.
    if (active_zone >= 0) return;
    float u = 0, v = 0;
    // The map tool tests only SKY_ZONE_MAP, while the panel tool passes -1 instead of a single
    // zone; through it, a press can land on either the clock or the compass.
    hover_zone = sky_hit_test(p.x, p.y, u, v, panel ? -1 : SKY_ZONE_MAP);
    if (hover_zone < 0) return;
    active_zone = hover_zone;
    // The press itself writes the sky, so a click without any movement still places the value.
    apply(p);
    set_capture(true);
}

void sky_editor_tool_c::mouse_move(int32_t, POINT p) {
    if (active_zone >= 0) {
        apply(p);
        return;
    }
    float u = 0, v = 0;
    // Without a drag only hover_zone changes, and hover_zone is what picks the cursor.
    hover_zone = sky_hit_test(p.x, p.y, u, v, panel ? -1 : SKY_ZONE_MAP);
}

void sky_editor_tool_c::lbutton_up(int32_t, POINT p) {
    if (active_zone < 0) return;
    apply(p);
    set_capture(false);
    active_zone = -1;
    float u = 0, v = 0;
    // The hover is tested again where the button came up, so the cursor is correct without waiting
    // for another move.
    hover_zone = sky_hit_test(p.x, p.y, u, v, -1);
}

void sky_editor_tool_c::apply(POINT p) {
    if (!editor || active_zone < 0) return;
    float u = 0, v = 0;
    // The hit test is held to the active zone, so a drag that leaves the zone's square still
    // yields u and v for that zone.
    sky_hit_test(p.x, p.y, u, v, active_zone);
    sky_apply_zone(*editor->sky, active_zone, u, v);
    // The change is reported first, then the sky recomputes from its blocks, and only then are the
    // map, the dials and a level-3 preview (blocks of 3 pixels) drawn from the updated sky.
    pchange_report();
    editor->sky->update();
    editor->refresh_view(0);
    editor->refresh_view(1);
    editor->update_preview(3);
}

// Pan tool.

sky_editor_pan_c::sky_editor_pan_c(sky_editor_c* owner) : editor(owner), hand_cursor(LoadCursor(nullptr, IDC_HAND)) {}

void sky_editor_pan_c::map_point(POINT& out, POINT client) {
    out = editor ? editor->preview.to_content(client) : client;
}

void sky_editor_pan_c::turn(POINT p, bool fast) {
    // The turn is half a pixel per pixel of drag, measured from the press: from x = 100, moving to
    // 102 gives (100 - 102) >> 1 = -1 on the heading, and moving to 99 gives (100 - 99) >> 1 = 0.
    editor->set_view(start_heading + ((press.x - p.x) >> 1), start_tilt + ((press.y - p.y) >> 1), fast);
}

void sky_editor_pan_c::lbutton_down(int32_t, POINT p) {
    // dragging is -1 when idle and 1 during a drag; both buttons come here, so a press of the
    // other button during a drag is ignored.
    if (dragging >= 0 || !editor) return;
    dragging = 1;
    press = p;
    // The start heading and tilt are read once, so each move is applied relative to the press
    // instead of piling up.
    const pblock_c& camera = editor->sky->blocks[SKY_BLOCK_CAMERA];
    start_heading = camera.limited_int(SKY_PAN);
    start_tilt = camera.limited_int(SKY_TILT);
    set_capture(true);
    // The press and every move render fast; only the release renders the preview in full.
    turn(p, true);
}

void sky_editor_pan_c::mouse_move(int32_t, POINT p) {
    if (dragging >= 0 && editor) turn(p, true);
}

void sky_editor_pan_c::lbutton_up(int32_t, POINT p) {
    if (dragging < 0 || !editor) return;
    dragging = -1;
    // The release renders at level -1, the full preview quality with the progress bar, replacing
    // the coarse level-0 frames drawn during the drag.
    turn(p, false);
    set_capture(false);
}

void sky_editor_pan_c::mouse_wheel(int32_t, POINT, int32_t delta) {
    // Wheel steps always render the preview in full, never fast.
    if (editor) editor->zoom_step(delta, false);
}

// The editor.

sky_editor_c::sky_editor_c(lvx_sky_c* edited) : sky(edited) {
    // The canvases exist before the dialog is built, so reload can draw into them through
    // refresh_view.
    map_canvas.create(SKY_MAP_CANVAS_WIDTH, SKY_MAP_CANVAS_HEIGHT, OZMSDK_IMG_FORMAT_RGB8);
    panel_canvas.create(SKY_PANEL_CANVAS_WIDTH, SKY_PANEL_CANVAS_HEIGHT, OZMSDK_IMG_FORMAT_RGB8);
}

sky_editor_c::~sky_editor_c() {
    // Only what still points at this editor is cleared, so another editor that has since taken
    // over the sky or the commands keeps them.
    if (sky->listener == this) sky->listener = nullptr;
    for (const command_entry_t& entry : commands)
        if (entry.command->user_data == this) entry.command->user_data = nullptr;
}

LRESULT sky_editor_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    // A message the least-size helper handles is answered with 0 and goes no further.
    if (win32_keep_least_size(hwnd, message, lparam, SKY_EDITOR_LEAST_WIDTH, SKY_EDITOR_LEAST_HEIGHT)) return 0;
    return win32_common_c::on_message(message, wparam, lparam);
}

int32_t sky_editor_c::wm_initdialog() {
    frame.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    // Layouts are given to attach; each entry is either a fixed size or a fill, and a nullptr
    // entry is an empty spacer.
    auto* whole = new win32_hlist_c;
    layout_fill(whole, frame.hwnd);
    attach(whole);

    body.create(instance, frame.hwnd, "", OZMSDK_WND_CHILD);
    strip.create(instance, frame.hwnd, "", OZMSDK_WND_CHILD);
    auto* column = new win32_vlist_c;
    // The column is 8 pixels, the 510-pixel body, flexible space, the 32-pixel button strip, then
    // flexible space; 8 + 510 + 32 = 550 is SKY_EDITOR_LEAST_HEIGHT.
    layout_fixed(column, nullptr, 8);
    layout_fixed(column, body.hwnd, 510);
    layout_fill(column, nullptr);
    layout_fixed(column, strip.hwnd, 32);
    layout_fill(column, nullptr);
    frame.attach(column);

    preview_page.create(instance, body.hwnd, "", OZMSDK_WND_CHILD);
    location_page.create(instance, body.hwnd, "", OZMSDK_WND_CHILD);
    auto* across = new win32_hlist_c;
    layout_fixed(across, nullptr, 8);
    // The preview page is 255 pixels wide between 8-pixel gaps, and the location page fills the
    // rest.
    layout_fixed(across, preview_page.hwnd, 255);
    layout_fixed(across, nullptr, 8);
    layout_fill(across, location_page.hwnd);
    layout_fixed(across, nullptr, 8);
    body.attach(across);

    // The pages are built before reload runs, because reload skips any panel that has no window
    // yet.
    build_location_page();
    build_preview_page();
    strip.create_buttons(instance, "&Accept", nullptr, 32);

    // From here on the sky reports edits to notify; the destructor undoes this.
    sky->listener = this;
    reload();
    // The sky's preview image may never have been rendered: draw it now, not
    // at the first drag.
    update_preview(-1);
    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{&frame, &body, &strip}) win32_show(window->hwnd, 1);
    return 0;
}

void sky_editor_c::build_location_page() {
    HWND page = location_page.hwnd;
    earth_panel.create(instance, page, &sky->blocks[SKY_BLOCK_EARTH], 0);
    sun_panel.create(instance, page, &sky->blocks[SKY_BLOCK_SUN], 0);
    animation_panel.create(instance, page, &sky->blocks[SKY_BLOCK_ANIMATION], 0);
    map_view.create(instance, page, WIN32_BITMAP_FRAMED);
    panel_view.create(instance, page, WIN32_BITMAP_FRAMED);
    map_view.background = 6;
    panel_view.background = 6;
    auto* column = new win32_vlist_c;
    // Each panel takes its own inner height; the map is 150 pixels tall and the compass-and-clock
    // strip 90.
    layout_fixed(column, earth_panel.hwnd, earth_panel.inner_h);
    layout_fixed(column, nullptr, 4);
    layout_fixed(column, map_view.hwnd, 150);
    layout_fixed(column, nullptr, 12);
    layout_fixed(column, sun_panel.hwnd, sun_panel.inner_h);
    layout_fixed(column, nullptr, 4);
    layout_fixed(column, panel_view.hwnd, 90);
    layout_fixed(column, nullptr, 12);
    layout_fixed(column, animation_panel.hwnd, animation_panel.inner_h);
    location_page.attach(column);
    map_view.set_tool(&map_tool);
    panel_view.set_tool(&panel_tool);
    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{&location_page, &earth_panel, &sun_panel,
                                                                   &animation_panel, &map_view, &panel_view})
        win32_show(window->hwnd, 1);
}

void sky_editor_c::build_preview_page() {
    HWND page = preview_page.hwnd;
    title.create(instance, page, "Stereographic preview", 0);
    preview.create(instance, page, WIN32_BITMAP_FRAMED);
    preview_panel.create(instance, page, &sky->blocks[SKY_BLOCK_PREVIEW], 0);
    gas_panel.create(instance, page, &sky->blocks[SKY_BLOCK_GAS], 0);
    // The first toolbar button starts 17 pixels in.
    toolbar.start_offset = toolbar.next_position = 17;
    toolbar.create(instance, page, WIN32_TOOLBAR_ICONS_ONLY | 1);
    progress.create(instance, page, 100);
    auto* column = new win32_vlist_c;
    layout_fixed(column, toolbar.hwnd, 40);
    layout_fixed(column, nullptr, 4);
    layout_fixed(column, title.hwnd, 20);
    layout_fixed(column, nullptr, 4);
    layout_fixed(column, preview.hwnd, 288);
    layout_fixed(column, nullptr, 4);
    layout_fixed(column, progress.hwnd, 8);
    layout_fixed(column, nullptr, 12);
    layout_fixed(column, preview_panel.hwnd, preview_panel.inner_h);
    layout_fixed(column, nullptr, 12);
    layout_fixed(column, gas_panel.hwnd, gas_panel.inner_h);
    preview_page.attach(column);
    // Each editor re-creates the shared commands and points them at itself, so the commands act on
    // whichever editor built its toolbar last.
    for (const command_entry_t& entry : commands) {
        entry.command->create(entry.icon, entry.caption, entry.tooltip);
        entry.command->user_data = this;
        toolbar.add(entry.command);
    }
    preview.set_tool(&pan_tool);
    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{&preview_page, &title, &preview, &preview_panel,
                                                                   &gas_panel, &toolbar, &progress})
        win32_show(window->hwnd, 1);
}

void sky_editor_c::notify(pblock_c* block, int32_t) {
    sky->update();
    // Only earth and sun edits can move what the map and dials show, so only those edits redraw
    // views 0 and 1; every edit re-renders the preview at level 3.
    if (block == &sky->blocks[SKY_BLOCK_EARTH] || block == &sky->blocks[SKY_BLOCK_SUN]) {
        refresh_view(0);
        refresh_view(1);
    }
    update_preview(3);
}

void sky_editor_c::reload() {
    const int32_t order[] = {SKY_BLOCK_EARTH, SKY_BLOCK_SUN, SKY_BLOCK_ANIMATION, SKY_BLOCK_PREVIEW, SKY_BLOCK_GAS};
    win32_automation_c* panels[] = {&earth_panel, &sun_panel, &animation_panel, &preview_panel, &gas_panel};
    // panels and order pair up by index; a panel with no window is skipped.
    for (int32_t k = 0; k < 5; ++k) {
        if (!panels[k]->hwnd) continue;
        panels[k]->change_pblock(&sky->blocks[order[k]]);
        panels[k]->enable(true, 0);
    }
    // The sky is set to frame 0 before the views are drawn, so they show it at that frame.
    sky->set_frame(0);
    refresh_view(0);
    refresh_view(1);
    // View 2 only shows sky->preview as it stands and does not render it, which is why the callers
    // that need a fresh image call update_preview.
    refresh_view(2);
}

void sky_editor_c::refresh_view(int32_t which) {
    switch (which) {
    case 0:
        sky_draw_world_map(*sky, map_canvas);
        map_view.set_image(map_canvas, true);
        break;
    case 1:
        sky_draw_location_panel(*sky, panel_canvas, sky_compass_picture(), sky_clock_picture());
        panel_view.set_image(panel_canvas, true);
        break;
    case 2:
        preview.set_image(sky->preview, true);
        break;
    default:
        break;
    }
}

void sky_editor_c::update_preview(int32_t level) {
    // Progress reaches the bar through the callback while the render runs; the view is refreshed
    // only once the render returns.
    sky_render_preview(*sky, level, [this](int32_t percent) { progress.set_pos(percent); });
    refresh_view(2);
}

void sky_editor_c::set_view(int32_t heading, int32_t tilt, bool fast) {
    sky_set_camera(*sky, heading, tilt);
    pchange_report();
    sky->update();
    // fast picks level 0, the coarsest blocks of 6 pixels, for drags; otherwise the preview
    // renders at full quality.
    update_preview(fast ? 0 : -1);
}

void sky_editor_c::zoom_step(int32_t wheel_delta, bool fast) {
    sky_step_zoom(*sky, wheel_delta);
    pchange_report();
    sky->update();
    update_preview(fast ? 0 : -1);
}

void sky_editor_c::reset() {
    // sky->reset also covers blocks with no panel, such as the camera. reload rebinds the panels
    // and redraws the map and dials, but it does not render the preview, so the preview is
    // rendered here.
    sky->reset();
    pchange_report();
    reload();
    update_preview(-1);
}

bool sky_editor_c::load_file(const char* path) {
    // Read aside first, so a file the reader refuses halfway leaves the sky
    // as it was.
    lvx_sky_c read;
    if (!read.load(path)) {
        win32_failure_box(hwnd, SKY_EDITOR_LOAD_FAILED, SKY_EDITOR_TITLE);
        return false;
    }
    // Values and the preview image come across from read while the sky object stays the same, so
    // the panels keep pointing at valid blocks.
    sky->copy_values(read);
    sky->preview = read.preview;
    pchange_report();
    reload();
    return true;
}

bool sky_editor_c::save_file(const char* path) {
    str_c why;
    // Saving changes nothing in the sky, so it is not reported as a change.
    if (sky->save(path, &why)) return true;
    // why holds the sky's own reason; when it is empty, save_failure_text falls back to its
    // generic reason.
    win32_failure_box(hwnd, save_failure_text("atmosphere", path, why.c_str()).c_str(), SKY_EDITOR_TITLE);
    return false;
}
