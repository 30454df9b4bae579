#include "app/context_page.h"

#include "app/context.h"
#include "app/context_placement.h"
#include "app/lx.h"
#include "foundation/image/img.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t readout_flags = WIN32_STATIC_PLAIN | WIN32_STATIC_VALUE;

void add_fixed_height(win32_layout_c& layout, HWND window, int32_t height) {
    layout.add(window, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, height, 0, 0, 0);
}

void add_fixed_width(win32_layout_c& layout, HWND window, int32_t width) {
    layout.add(window, WIN32_LAYOUT_FIXED_WIDTH, 0, width, 0, 0, 0, 0);
}

void set_label(win32_static_c& label, const char* text) {
    if (label.hwnd) win32_set_window_text(label.hwnd, text);
}

}  // namespace

lx_context_page_c::lx_context_page_c(lx_c* app)
    : lx_context_page_c(app, app ? app->ui_mode : LX_UI_MODE_RENDER, app ? &app->host() : nullptr) {}

lx_context_page_c::lx_context_page_c(lx_c* app, int32_t mode, lx_context_c* render_host)
    : lx_page_c(app, true), panzoom(app, this), sampler(app, this), view(app, false), ui_mode(mode),
      host(render_host) {}

lx_context_page_c::~lx_context_page_c() = default;

bool lx_context_page_c::full() const { return ui_mode == LX_UI_MODE_FULL; }

void lx_context_page_c::layout(win32_layout_c& vertical) {
    HINSTANCE instance = application ? application->instance : GetModuleHandleA(nullptr);
    if (full()) {
        // The readout row; the channel selector, the tonemapping panels and
        // the blending thumbnail above it are not part of this program yet.
        info_row.create(instance, hwnd, "", 0);
        position_label.create(instance, info_row.hwnd, "", readout_flags);
        colour_label.create(instance, info_row.hwnd, "", readout_flags);
        luminance_label.create(instance, info_row.hwnd, "", readout_flags);
        sync_time_label.create(instance, info_row.hwnd, "", readout_flags);
        zoom_label.create(instance, info_row.hwnd, lx_zoom_text(view.zoom, LX_ZOOM_ONE).text, readout_flags);
        auto* row = new win32_hlist_c;
        add_fixed_width(*row, position_label.hwnd, 130);
        add_fixed_width(*row, nullptr, 5);
        row->add(colour_label.hwnd, 0, 0, 0, 0, 1, 0, 0);
        add_fixed_width(*row, nullptr, 5);
        add_fixed_width(*row, luminance_label.hwnd, 102);
        add_fixed_width(*row, nullptr, 5);
        add_fixed_width(*row, sync_time_label.hwnd, 122);
        add_fixed_width(*row, nullptr, 5);
        add_fixed_width(*row, zoom_label.hwnd, 48);
        info_row.attach(row);
        add_fixed_height(vertical, info_row.hwnd, 16);
        add_fixed_height(vertical, nullptr, 1);
        for (win32_static_c* label :
             {&position_label, &colour_label, &luminance_label, &sync_time_label, &zoom_label})
            win32_show(label->hwnd, 1);
        win32_show(info_row.hwnd, 1);
    }

    view.create(instance, hwnd, "", 0);
    // Nothing to show before a render or a load; a render that runs keeps
    // its frame.
    if (host && host->render_state() == RENDER_STATE_IDLE) host->create_frame(-1, -1, nullptr);
    vertical.add(view.hwnd, 0, 0, 0, 0, 1, 0, 0);

    panzoom.create(178, "Pan", "Pan & Zoom");
    sampler.create(261, "Sampler", "Frame buffer sampler");

    set_tool(&panzoom);
    win32_show(view.hwnd, 1);
}

void lx_context_page_c::stop() {
    if (view.hwnd) SetFocus(view.hwnd);
    if (host) host->release_frame();
}

void lx_context_page_c::set_tool(win32_tool_c* tool) {
    if (view.tool == tool) return;
    view.set_tool(tool);
    if (application) application->update_cmd_ui();
}

void lx_context_page_c::show_sync_time(int32_t milliseconds) {
    set_label(sync_time_label, lx_sync_time_text(milliseconds).text);
}

void lx_context_page_c::show_zoom(int32_t zoom, int32_t one) { set_label(zoom_label, lx_zoom_text(zoom, one).text); }

void lx_context_page_c::show_sample(const char* position, const char* colour, const char* luminance) {
    set_label(position_label, position);
    set_label(colour_label, colour);
    set_label(luminance_label, luminance);
}

// The tools.

lx_tool_panzoom_c::lx_tool_panzoom_c(lx_c* app, lx_context_page_c* owner)
    : lx_tool_c(app, LX_TOOL_CONTEXT), page(owner) {}

bool lx_tool_panzoom_c::is_enabled() {
    int32_t w = 0, h = 0;
    return page->view.image_size(w, h);
}

void lx_tool_panzoom_c::on_attach() {
    dragging = false;
    // So that "+" and "-" reach the view.
    if (page->view.hwnd) SetFocus(page->view.hwnd);
}

void lx_tool_panzoom_c::on_detach() {
    if (dragging && GetCapture() == page->view.hwnd) ReleaseCapture();
    dragging = false;
}

void lx_tool_panzoom_c::lbutton_down(int32_t, POINT position) {
    if (dragging) return;
    pan_at_down = POINT{page->view.pan_x, page->view.pan_y};
    pointer_at_down = position;
    dragging = true;
    SetCapture(page->view.hwnd);
}

void lx_tool_panzoom_c::lbutton_up(int32_t, POINT) {
    if (!dragging) return;
    dragging = false;
    ReleaseCapture();
}

void lx_tool_panzoom_c::mouse_move(int32_t, POINT position) {
    if (!dragging) return;
    // Pointer travel can be no larger than the screen: no overflow.
    const int32_t x = pan_at_down.x + (position.x - pointer_at_down.x);
    const int32_t y = pan_at_down.y + (position.y - pointer_at_down.y);
    lx_context_bmp_c& view = page->view;
    if (x == view.pan_x && y == view.pan_y) return;
    view.pan_x = x;
    view.pan_y = y;
    // Painting clamps the pan.
    view.invalidate();
}

void lx_tool_panzoom_c::mouse_wheel(int32_t, POINT, int32_t delta) { page->view.zoom_step(delta / WHEEL_DELTA); }

lx_tool_sampler_c::lx_tool_sampler_c(lx_c* app, lx_context_page_c* owner)
    : lx_tool_c(app, LX_TOOL_CONTEXT), page(owner) {}

bool lx_tool_sampler_c::is_enabled() {
    int32_t w = 0, h = 0;
    return page->view.image_size(w, h);
}

void lx_tool_sampler_c::mouse_move(int32_t, POINT position) {
    // The point read lies 2 px up and left of the pointer.
    POINT p{position.x - 2, position.y - 2};
    rgb8_t colour{};
    if (!page->view.map_point(p, colour)) {
        page->show_sample("", "", "");
        return;
    }
    const lx_sample_texts_t texts = lx_sample_texts(p.x, p.y, colour.r, colour.g, colour.b);
    page->show_sample(texts.position, texts.colour, texts.luminance);
}
