// What the four scene pages share: how they find their scene and how the
// lists pass a change of selection on.

#include <algorithm>

#include "app/doc.h"
#include "app/lx.h"
#include "app/scene_pages.h"
#include "render/engine/engine.h"
#include "render/material/material.h"
#include "render/scene/scene.h"
#include "ui/layout_list.h"
#include "ui/pblocky_panel.h"

namespace {

// Null when there is no application, no document or no engine; otherwise the address of the
// engine's scene. The constructors at the end of this file pass this result on, so a page can be
// built without a scene.
lvx_scene_c* scene_of(lx_c* app) {
    lx_doc_c* doc = app ? app->doc() : nullptr;
    return doc && doc->engine() ? &doc->engine()->scene() : nullptr;
}

// The row's index, carried as its user data; -1 for no row.
int32_t index_of(const listbox_row_t* row) { return row ? int32_t(row->user_data) : -1; }

}  // namespace

// Works on a copy of the preview and swaps its channels 0 and 2, so the material's own preview
// stays as it is. The result is whatever add_image_icon returns for the copy.
int32_t lx_material_icon(win32_listbox_c& list, const material_c& material) {
    img_c red_first(material.preview);
    red_first.swap(0, 2);
    return list.add_image_icon(red_first);
}

lx_scene_page_c::lx_scene_page_c(lx_c* app, lvx_scene_c* shown) : lx_page_c(app, false), scene(shown) {
    scrolls = true;
}

// Reloads only when a frame has been listed (a negative listed_frame skips it) and the scene has
// since moved to another frame.
void lx_scene_page_c::follow_frame() {
    if (scene && listed_frame >= 0 && listed_frame != scene->current_frame) reload();
}

// Without an application, the handle of the running executable stands in.
HINSTANCE lx_scene_page_c::instance() const {
    return application ? application->instance : GetModuleHandleA(nullptr);
}

// Builds the panels for the object inside panel_window and uses only the first one. If that one is
// not a pblocky_panel_c, the window gets no layout and no height. The lambda keeps `this` and a
// reference to panel_window, so both must outlive the panel's height callback.
void lx_scene_page_c::fill_with_panels(pblocky_c* object, win32_wnd_c& panel_window, int32_t min_height) {
    pblocky_create_panel(object, instance(), panel_window.hwnd, false, 0, 0, -1);
    auto* panel = dynamic_cast<pblocky_panel_c*>(object->panels[0]);
    if (!panel) return;
    auto* fill = new win32_vlist_c;
    fill->add(panel->hwnd, 0, 0, 0, 0, 50, 0, 0);
    panel_window.attach(fill);
    // The row is never shorter than min_height. For example, with min_height 120 and content 80,
    // the row is 120.
    set_item_height(panel_window.hwnd, std::max(min_height, panel->content_height));
    panel->height_changed = [this, &panel_window, min_height](int32_t needed) {
        set_item_height(panel_window.hwnd, std::max(min_height, needed));
    };
}

// A null row, as when the selection is cleared, selects nothing.
void lx_objs_list_c::on_selchanged(listbox_row_t* row) {
    if (row) page->select_object(index_of(row));
}

void lx_cams_list_c::on_selchanged(listbox_row_t* row) {
    if (row) page->select_camera(index_of(row));
}

void lx_mats_list_c::on_selchanged(listbox_row_t* row) {
    if (row) page->select_material(index_of(row));
}

// A double click selects the same material as a single click, with true passed as the extra
// argument.
void lx_mats_list_c::on_dblclk(listbox_row_t* row) {
    if (row) page->select_material(index_of(row), true);
}

// Each page looks its scene up once, when it is built.
lx_page_obj_c::lx_page_obj_c(lx_c* app) : lx_page_obj_c(app, scene_of(app)) {}
lx_page_cam_c::lx_page_cam_c(lx_c* app) : lx_page_cam_c(app, scene_of(app)) {}
lx_page_env_c::lx_page_env_c(lx_c* app) : lx_page_env_c(app, scene_of(app)) {}
lx_page_mat_c::lx_page_mat_c(lx_c* app) : lx_page_mat_c(app, scene_of(app)) {}
