#include "render/editors/editor_sky.h"

#include "render/scene/custom_sky.h"
#include "render/scene/scene.h"
#include "ui/layout_list.h"
#include "ui/pblock/pvalue.h"
#include "ui/wnd_calls.h"

void editor_sky_c::create(void* new_instance, pwindow_t parent) {
    if (!create_panel(new_instance, parent)) return;
    preview.create(instance, hwnd, WIN32_BITMAP_FRAMED);
    configure.create(instance, hwnd, "Configure atmosphere...", 0);
    win32_set_ctrl_id(configure.hwnd, EDITOR_SKY_CONFIGURE_ID);
    auto* column = new win32_vlist_c;
    layout_fill(column, preview.hwnd);
    layout_fixed(column, nullptr, 1);
    layout_fixed(column, configure.hwnd, 24);
    attach(column);
    win32_show(preview.hwnd, 1);
    win32_show(configure.hwnd, 1);
}

void editor_sky_c::enable(bool on) { win32_enable(configure.hwnd, on); }

void editor_sky_c::wm_command(int32_t, int32_t id) {
    if (id != EDITOR_SKY_CONFIGURE_ID || !value || !value->custom_data) return;
    lvx_scene_c* scene = static_cast<sky_value_t*>(value->custom_data)->scene;
    if (!scene) return;
    // Whatever the dialog answers, its last preview is the sky's own now.
    scene->edit_atmosphere(instance, hwnd);
    preview.set_image(scene->atmosphere.preview, true);
}
