#include "render/editors/editor_sky.h"

#include "render/scene/custom_sky.h"
#include "render/scene/scene.h"
#include "render/scene/sky_drawing.h"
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

lvx_scene_c* editor_sky_c::scene() const {
    return value && value->custom_data ? static_cast<sky_value_t*>(value->custom_data)->scene : nullptr;
}

void editor_sky_c::wm_command(int32_t, int32_t id) {
    lvx_scene_c* shown = scene();
    if (id != EDITOR_SKY_CONFIGURE_ID || !shown) return;
    // Whatever the dialog answers, its last preview is the sky's own now.
    shown->edit_atmosphere(instance, hwnd);
    preview.set_image(shown->atmosphere.preview, true);
    preview_shown = true;
}

void editor_sky_c::wm_paint(HDC dc) {
    editor_panel_c::wm_paint(dc);
    if (preview_shown) return;
    preview_shown = true;
    lvx_scene_c* shown = scene();
    if (!shown) return;
    sky_render_preview(shown->atmosphere, -1, nullptr);
    preview.set_image(shown->atmosphere.preview, true);
}
