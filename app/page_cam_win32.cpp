// The Cameras page: the current frame's cameras and the panels of the one
// that renders.

#include "app/scene_pages.h"
#include "app/fixed_layout_win32.h"
#include "app/scene_rows.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"
#include "ui/gdi.h"
#include "ui/pblocky_panel.h"
#include "ui/wnd_calls.h"

namespace {

// The panel window's height, or the panel's when that is taller.
constexpr int32_t min_camera_panel_height = 481;

constexpr int32_t camera_icon_id = 86;

// A column title starts 5 px into its column; as much is left after it.
constexpr int32_t title_margins = 10;

const lvx_frame_c* frame_of(const lvx_scene_c* scene) { return scene ? scene->current() : nullptr; }

lvx_camera_c* camera_at(const lvx_scene_c* scene, int32_t index) {
    const lvx_frame_c* frame = frame_of(scene);
    return frame && index >= 0 && index < frame->cameras.cnt() ? frame->cameras[index] : nullptr;
}

}  // namespace

lx_page_cam_c::lx_page_cam_c(lx_c* app, lvx_scene_c* shown) : lx_scene_page_c(app, shown) {
    camera_icon = list.add_icon(camera_icon_id);
}

lx_page_cam_c::~lx_page_cam_c() {
    if (shown) pblocky_destroy_panels(shown);
}

void lx_page_cam_c::layout(win32_layout_c& vertical) {
    list.create(instance(), hwnd, 0);
    list.add_column("Name", 58);
    list.add_column("Alias", 94);
    list.add_column("Type", 64);
    caption.create(instance(), hwnd, "Scene cameras", 0);
    panel_window.create(instance(), hwnd, "", OZMSDK_WND_CHILD);

    lx_add_fixed_height(vertical, caption.hwnd, 20);
    lx_add_fixed_height(vertical, nullptr, 4);
    vertical.add(list.hwnd, 0, 0, 0, 0, 50, 0, 0);
    lx_add_fixed_height(vertical, nullptr, 4);
    lx_add_fixed_height(vertical, panel_window.hwnd, min_camera_panel_height);
    for (HWND window : {caption.hwnd, list.hwnd, panel_window.hwnd}) win32_show(window, 1);
}

void lx_page_cam_c::drop_selection() {
    if (shown) {
        panel_window.attach(nullptr);
        pblocky_destroy_panels(shown);
    }
    shown = nullptr;
    current = -1;
}

void lx_page_cam_c::reload() {
    // The camera shown may belong to another frame: the selection below
    // hands its panels on, or, with no camera to select, they go.
    current = -1;
    list.remove_all(false);
    listed_frame = scene ? scene->current_frame : -1;
    const lvx_frame_c* frame = frame_of(scene);
    if (!frame) {
        drop_selection();
        return;
    }
    for (int32_t i = 0; i < frame->cameras.cnt(); ++i) {
        const lvx_camera_c* camera = frame->cameras[i];
        const std::string alias = lx_value_text(camera->blocks[CAMERA_BLOCK_POS], CAMERA_ALIAS);
        const char* type = camera->type_name(camera->type_id());
        list.add(false, camera_icon, i, {lx_row_label(i, 3).c_str(), alias.c_str(), type});
    }
    // Row numbers, aliases and type names show whole; the aliases' column
    // is only as wide as they and its title need, so that the type shows
    // beside them in the side page's width. The list scrolls sideways when
    // the texts outgrow it.
    list.columns[1].width = int32_t(gdi_text_extent(list.columns[1].title.c_str()).cx) + title_margins;
    for (int32_t column = 0; column < list.nc(); ++column) list.fit_column(column);
    // The active camera comes from the scene file: kept to the list.
    scene->set_active_camera(scene->current_camera);
    list.select(scene->current_camera, true);
    if (current < 0) drop_selection();
}

void lx_page_cam_c::select_camera(int32_t index) {
    if (index == current) return;
    lvx_camera_c* camera = camera_at(scene, index);
    if (!camera) return;
    // The panels shown stay for a camera of the same kind (the same camera
    // of another frame, as after an animation) and show it writing only
    // the values that differ: building them anew keeps the window busy for
    // a good part of a second under Wine.
    const bool kept = shown && (camera == shown ? camera->panels[0] != nullptr : pblocky_move_panels(shown, camera));
    if (!kept) build_panels(camera);
    shown = camera;
    current = index;
    scene->set_active_camera(index);
}

void lx_page_cam_c::build_panels(lvx_camera_c* camera) {
    drop_selection();
    fill_with_panels(camera, panel_window, min_camera_panel_height);
}

void lx_page_cam_c::enable(bool enabled) {
    win32_enable(list.hwnd, enabled);
    win32_enable(caption.hwnd, enabled);
    if (shown) pblocky_enable_panels(shown, enabled, 0);
}
