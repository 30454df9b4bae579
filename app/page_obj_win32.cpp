// The Objects page: the current frame's objects, the selected one's
// parameter panels and a few lines about its meshes and materials.

#include <memory>

#include "app/scene_pages.h"
#include "app/fixed_layout_win32.h"
#include "app/scene_rows.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "ui/pblocky_panel.h"
#include "ui/wnd_calls.h"

namespace {

// The panel window's height, or the panel's when that is taller.
constexpr int32_t min_object_panel_height = 310;

const lvx_frame_c* current_frame(const lvx_scene_c* scene) { return scene ? scene->current() : nullptr; }

// The row icon of the material of the object's first mesh; -1 without one.
int32_t object_icon(win32_listbox_c& list, const lvx_object_c& object) {
    const lvx_mesh_c* first = object.mesh(0);
    return first && first->material ? lx_material_icon(list, *first->material) : -1;
}

}  // namespace

lx_page_obj_c::lx_page_obj_c(lx_c* app, lvx_scene_c* shown) : lx_scene_page_c(app, shown) {}

// The object keeps its panels until told: they go with the window that
// holds them, so the next page can build them again.
lx_page_obj_c::~lx_page_obj_c() {
    if (current) pblocky_destroy_panels(current);
}

void lx_page_obj_c::layout(win32_layout_c& vertical) {
    list.create(instance(), hwnd, 0);
    list.add_column("Name", 64);
    list.add_column("Alias", 152);
    info.create(instance(), hwnd);
    objects_caption.create(instance(), hwnd, "Scene objects", 0);
    selected_caption.create(instance(), hwnd, "Selected object", 0);
    panel_window.create(instance(), hwnd, "", OZMSDK_WND_CHILD);

    lx_add_fixed_height(vertical, objects_caption.hwnd, 20);
    lx_add_fixed_height(vertical, nullptr, 4);
    vertical.add(list.hwnd, 0, 0, 0, 0, 50, 0, 0);
    lx_add_fixed_height(vertical, nullptr, 4);
    lx_add_fixed_height(vertical, selected_caption.hwnd, 20);
    lx_add_fixed_height(vertical, nullptr, 4);
    lx_add_fixed_height(vertical, info.hwnd, 64);
    lx_add_fixed_height(vertical, nullptr, 4);
    lx_add_fixed_height(vertical, panel_window.hwnd, min_object_panel_height);
    for (HWND window : {objects_caption.hwnd, list.hwnd, selected_caption.hwnd, info.hwnd, panel_window.hwnd})
        win32_show(window, 1);
}

void lx_page_obj_c::drop_selection() {
    if (current) {
        panel_window.attach(nullptr);
        pblocky_destroy_panels(current);
        current = nullptr;
    }
    info.reset();
}

void lx_page_obj_c::reload() {
    // The object shown may belong to another frame: the selection of the
    // first row below hands its panels on, or, with no object, they go.
    list.remove_all(false);
    listed_frame = scene ? scene->current_frame : -1;
    if (const lvx_frame_c* frame = current_frame(scene)) {
        for (int32_t i = 0; i < frame->objects.cnt(); ++i) {
            const lvx_object_c* object = frame->objects[i];
            const int32_t icon = object_icon(list, *object);
            const std::string alias = lx_value_text(object->blocks[OBJECT_BLOCK_OBJECT], OBJECT_ALIAS);
            list.add(false, icon, i, {lx_row_label(i, 4).c_str(), alias.c_str()});
        }
    }
    // Row numbers and aliases show whole; the list scrolls sideways when
    // they outgrow it.
    for (int32_t column = 0; column < list.nc(); ++column) list.fit_column(column);
    list.select(0, true);
    if (list.nr() == 0) drop_selection();
}

void lx_page_obj_c::select_object(int32_t index) {
    const lvx_frame_c* frame = current_frame(scene);
    if (!frame || index < 0 || index >= frame->objects.cnt()) return;
    lvx_object_c* object = frame->objects[index];
    if (object == current) return;
    // The panels shown stay for an object of the same kind (one of another
    // frame, as after an animation) and show it writing only the values
    // that differ.
    if (current && pblocky_move_panels(current, object)) {
        current = object;
        info.reset();
    } else {
        build_panels(object);
    }
    for (const std::string& line : lx_object_info(*object)) info.append(line.c_str());
    list.select(index, true);
}

void lx_page_obj_c::build_panels(lvx_object_c* object) {
    drop_selection();
    current = object;
    fill_with_panels(object, panel_window, min_object_panel_height);
}

void lx_page_obj_c::show_material_changes() {
    list.icons.clear();  // made afresh, as the previews are now
    const lvx_frame_c* frame = current_frame(scene);
    for (const std::unique_ptr<listbox_row_t>& row : list.rows) {
        const bool listed = frame && row->user_data >= 0 && row->user_data < frame->objects.cnt();
        row->icon = listed ? object_icon(list, *frame->objects[int32_t(row->user_data)]) : -1;
    }
    win32_invalidate(list.hwnd);
    if (!current) return;
    info.reset();
    for (const std::string& line : lx_object_info(*current)) info.append(line.c_str());
}

void lx_page_obj_c::enable(bool enabled) {
    for (HWND window : {list.hwnd, objects_caption.hwnd, selected_caption.hwnd}) win32_enable(window, enabled);
    if (current) pblocky_enable_panels(current, enabled, 0);
}
