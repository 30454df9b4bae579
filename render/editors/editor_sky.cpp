/*
 * Builds the sky row's panel: a framed preview that fills a column above a one-pixel gap and a
 * 24-pixel configure button. It keeps the preview's picture in step with the view. Every request
 * goes through request_picture, which stores the side it asked for in requested_side. A paint asks
 * only while that is still zero, and a resize asks again only when the fitting side has changed. A
 * configure click cancels any pending picture, runs the atmosphere editor and then asks anew.
 */
#include "render/editors/editor_sky.h"

#include <algorithm>

#include "render/scene/custom_sky.h"
#include "render/scene/scene.h"
#include "render/scene/sky_picture_job.h"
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

int32_t editor_sky_c::picture_side() const {
    const uint64_t size = win32_client_size(preview.hwnd);
    // The client size packs the width into the low 32 bits and the height into the high 32. For
    // example, 200 wide by 150 high gives min 150, less 2 for the frame, so the side is 148.
    const int32_t width = int32_t(size & 0xFFFFFFFF), height = int32_t(size >> 32);
    return std::max(0, std::min(width, height) - 2);  // inside the 1-pixel frame
}

void editor_sky_c::request_picture() {
    lvx_scene_c* shown = scene();
    const int32_t side = picture_side();
    // Without a scene, or in a view too small for any picture, requested_side stays as it was, so
    // a later paint still asks.
    if (!shown || side <= 0) return;
    requested_side = side;
    preview.pictures.request(sky_picture_job(shown->atmosphere, side));
}

void editor_sky_c::wm_command(int32_t, int32_t id) {
    lvx_scene_c* shown = scene();
    if (id != EDITOR_SKY_CONFIGURE_ID || !shown) return;
    // Whatever the dialog answers, the sky may have changed: a picture
    // made before it is stale.
    preview.pictures.cancel();
    shown->edit_atmosphere(instance, hwnd);
    request_picture();
}

void editor_sky_c::wm_paint(HDC dc) {
    editor_panel_c::wm_paint(dc);
    if (requested_side == 0) request_picture();
}

void editor_sky_c::wm_size(int32_t type, int32_t width, int32_t height) {
    editor_panel_c::wm_size(type, width, height);
    if (requested_side != 0 && picture_side() != requested_side) request_picture();
}
