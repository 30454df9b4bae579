/*
 * Builds the Context page around a frame-buffer view and two tools that act on it. In the full
 * program, layout also adds an upper strip with Tone, Post and Lens panels on the host's blending
 * tonemap blocks, two tool toolbars and the blending thumbnail, plus an info row of readouts and
 * an animation bar; the render-only mode has just the view. The page listens to the blending
 * values and asks the host for a new develop on any change. The pan tool drags the view's pan
 * offsets under mouse capture and the wheel steps its zoom; the sampler maps the pointer to an
 * image pixel and fills the readouts.
 */
#include "app/context_page.h"

#include <algorithm>
#include <initializer_list>

#include "app/channel_selector.h"
#include "app/context.h"
#include "app/context_commands.h"
#include "app/context_placement.h"
#include "app/fixed_layout_win32.h"
#include "app/lx.h"
#include "foundation/image/img.h"
#include "render/frame/tonemap.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t readout_flags = WIN32_STATIC_PLAIN | WIN32_STATIC_VALUE;
// The blending thumbnail's area; the host fits the blending frame into it
// less 8 px.
constexpr int32_t thumbnail_width = 210;
constexpr int32_t thumbnail_height = 141;

// The readout labels exist only in the full program; in the render-only mode their handles are
// null, so each call is a no-op there.
void set_label(win32_static_c& label, const char* text) {
    if (label.hwnd) win32_set_window_text(label.hwnd, text);
}

}  // namespace

// Without an app the page falls back to the render-only mode and has no host, so every
// host-dependent step below is skipped.
lx_context_page_c::lx_context_page_c(lx_c* app)
    : lx_context_page_c(app, app ? app->ui_mode : LX_UI_MODE_RENDER, app ? &app->host() : nullptr) {}

lx_context_page_c::lx_context_page_c(lx_c* app, int32_t mode, lx_context_c* render_host)
    : lx_page_c(app, true), panzoom(app, this), sampler(app, this), view(app, false), ui_mode(mode),
      host(render_host) {}

// Commands are unbound before the members they point at go away; the blocks outlive the page, so
// values still naming it must be cleared.
lx_context_page_c::~lx_context_page_c() {
    lx_context_commands_unbind(this);
    // The scene's blocks outlive the page.
    listen_to_blocks(nullptr);
}

bool lx_context_page_c::full() const { return ui_mode == LX_UI_MODE_FULL; }

// The index 0, 1, 2 picks tone, post, lens, the same order the panels and listen_to_blocks use;
// there is no range check, so callers pass only 0 to 2.
pblock_c* lx_context_page_c::blending_block(int32_t which) const {
    if (!host) return nullptr;
    tonemap_c& t = host->tonemap();
    pblock_c* blocks[] = {&t.tone[TONEMAP_SET_BLENDING], &t.post[TONEMAP_SET_BLENDING], &t.lens[TONEMAP_SET_BLENDING]};
    return blocks[which];
}

// A non-null listener takes every blending value, replacing any earlier listener; null clears only
// values that still name this page, leaving another listener's hold in place.
void lx_context_page_c::listen_to_blocks(pnotifier_c* listener) {
    for (int32_t which = 0; which < 3; ++which) {
        pblock_c* block = blending_block(which);
        if (!block) continue;
        for (int32_t i = 0; i < block->value_count(); ++i) {
            pvalue_c* value = block->value(i);
            if (listener || value->listener == this) value->listener = listener;
        }
    }
}

// Order matters: commands are bound and the tools created before the upper strip's toolbars add
// them, and the view's zoom is read for the info row's first text. The vertical list, top to
// bottom: strip 145 px and a 1 px gap, info row 16 px and a 1 px gap, then the view, then a 34 px
// animation bar.
void lx_context_page_c::layout(win32_layout_c& vertical) {
    HINSTANCE instance = application ? application->instance : GetModuleHandleA(nullptr);
    lx_context_commands_bind(this);
    panzoom.create(178, "Pan", "Pan & Zoom");
    sampler.create(261, "Sampler", "Frame buffer sampler");
    if (full()) {
        layout_upper_strip(vertical);
        layout_info_row(vertical);
    }

    view.create(instance, hwnd, "", 0);
    // Nothing to show before a render or a load; a render that runs keeps
    // its frame.
    if (host && host->render_state() == RENDER_STATE_IDLE) host->create_frame(-1, -1, nullptr);
    // The weight of 1 lets the view take whatever height the fixed rows leave.
    vertical.add(view.hwnd, 0, 0, 0, 0, 1, 0, 0);

    if (full()) {
        animbar = std::make_unique<lx_animbar_c>(application, host);
        animbar->create_bar(hwnd);
        lx_add_fixed_height(vertical, animbar->hwnd, 34);
        win32_show(animbar->hwnd, 1);
    }

    // The tool is set once the view exists, so its on_attach can give the view focus.
    set_tool(&panzoom);
    win32_show(view.hwnd, 1);
}

void lx_context_page_c::layout_upper_strip(win32_layout_c& vertical) {
    HINSTANCE instance = application ? application->instance : GetModuleHandleA(nullptr);
    upper_strip.create(instance, hwnd, "", 0);
    panel_tabs.create_tabs(instance, upper_strip.hwnd, WIN32_TAB_LEFT);
    for (win32_toolbar_c* bar : {&toolbar_one, &toolbar_two}) {
        // Top to bottom, icons only: a 40-pixel button has no room beside
        // its icon for a caption.
        if (application)
            bar->create_for_app(application, upper_strip.hwnd, WIN32_TOOLBAR_ICONS_ONLY);
        else
            bar->create(instance, upper_strip.hwnd, WIN32_TOOLBAR_ICONS_ONLY);
        bar->separator_size = 8;
    }
    thumbnail.create(instance, upper_strip.hwnd, "", 0);

    struct {
        win32_automation_c* panel;
        const char* name;
    } const panels[] = {{&tone_panel, "Tone"}, {&post_panel, "Post"}, {&lens_panel, "Lens"}};
    // Each panel is bound to the blending block of the same index, so the tab names follow
    // blending_block's order.
    for (int32_t which = 0; which < 3; ++which) {
        panels[which].panel->create(instance, panel_tabs.hwnd, blending_block(which), WIN32_AUTOMATION_NO_TITLE);
        panel_tabs.add_page(false, panels[which].name, panels[which].panel, which);
    }
    panel_tabs.select(0);
    // Listening starts only after the panels hold their blocks, so edits made in them reach
    // notify.
    listen_to_blocks(this);

    // Columns: the tabs stretch, the toolbars get 42 px each and the thumbnail 210 + 4 = 214 px.
    auto* strip = new win32_hlist_c;
    strip->add(panel_tabs.hwnd, 0, 0, 0, 0, 1, 0, 0);
    lx_add_fixed_width(*strip, toolbar_one.hwnd, 42);
    lx_add_fixed_width(*strip, thumbnail.hwnd, thumbnail_width + 4);
    lx_add_fixed_width(*strip, toolbar_two.hwnd, 42);
    upper_strip.attach(strip);
    lx_add_fixed_height(vertical, upper_strip.hwnd, thumbnail_height + 4);
    lx_add_fixed_height(vertical, nullptr, 1);

    toolbar_one.add_separator();
    toolbar_one.add(&lx_context_command(LX_CMD_RESET_TMAP));
    toolbar_one.add(&lx_context_command(LX_CMD_SYNC_DSI));
    toolbar_one.add(&lx_context_command(LX_CMD_INFO_TAG));
    toolbar_two.add_separator();
    toolbar_two.add(&lx_context_command(LX_CMD_INFO_HST));
    toolbar_two.add(&sampler);
    toolbar_two.add(&panzoom);

    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{&panel_tabs, &toolbar_one, &thumbnail,
                                                                   &toolbar_two, &upper_strip})
        win32_show(window->hwnd, 1);
}

void lx_context_page_c::layout_info_row(win32_layout_c& vertical) {
    HINSTANCE instance = application ? application->instance : GetModuleHandleA(nullptr);
    info_row.create(instance, hwnd, "", 0);
    channel_selector.create(instance, info_row.hwnd, "", 0);
    position_label.create(instance, info_row.hwnd, "", readout_flags);
    colour_label.create(instance, info_row.hwnd, "", readout_flags);
    luminance_label.create(instance, info_row.hwnd, "", readout_flags);
    sync_time_label.create(instance, info_row.hwnd, "", readout_flags);
    zoom_label.create(instance, info_row.hwnd, lx_zoom_text(view.zoom, LX_ZOOM_ONE).text, readout_flags);
    // The first entry starts selected; a later pick goes through the info row's wm_command to
    // select_channel.
    for (const char* entry : lx_channel_entries) SendMessageA(channel_selector.hwnd, CB_ADDSTRING, 0, LPARAM(entry));
    SendMessageA(channel_selector.hwnd, CB_SETCURSEL, 0, 0);
    auto* row = new win32_hlist_c;
    // Every channel's name shows whole.
    lx_add_fixed_width(*row, channel_selector.hwnd, std::max(124, channel_selector.least_width()));
    lx_add_fixed_width(*row, nullptr, 5);
    lx_add_fixed_width(*row, position_label.hwnd, 130);
    lx_add_fixed_width(*row, nullptr, 5);
    row->add(colour_label.hwnd, 0, 0, 0, 0, 1, 0, 0);
    lx_add_fixed_width(*row, nullptr, 5);
    lx_add_fixed_width(*row, luminance_label.hwnd, 102);
    lx_add_fixed_width(*row, nullptr, 5);
    lx_add_fixed_width(*row, sync_time_label.hwnd, 122);
    lx_add_fixed_width(*row, nullptr, 5);
    lx_add_fixed_width(*row, zoom_label.hwnd, 48);
    info_row.attach(row);
    lx_add_fixed_height(vertical, info_row.hwnd, 16);
    lx_add_fixed_height(vertical, nullptr, 1);

    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{
             &channel_selector, &position_label, &colour_label, &luminance_label, &sync_time_label, &zoom_label})
        win32_show(window->hwnd, 1);
    win32_show(info_row.hwnd, 1);
}

// The render-only page gets the save commands only; the full program adds load, clear and the
// animation bar's buttons.
void lx_context_page_c::build_toolbar() {
    if (full()) page_toolbar.add(&lx_context_command(LX_CMD_LOAD_DSI));
    page_toolbar.add(&lx_context_command(LX_CMD_SAVE_DSI));
    page_toolbar.add_separator();
    page_toolbar.add(&lx_context_command(LX_CMD_SAVE_RGB8));
    page_toolbar.add(&lx_context_command(LX_CMD_SAVE_RGB16));
    page_toolbar.add(&lx_context_command(LX_CMD_SAVE_RGB32F));
    if (!full()) return;
    page_toolbar.add_separator();
    page_toolbar.add(&lx_context_command(LX_CMD_CLEAR_DSI));
    if (animbar) animbar->build_toolbar();
}

// Which block and value changed is not used: any blending edit asks for one develop.
void lx_context_page_c::notify(pblock_c*, int32_t) {
    if (host) host->request_develop();
}

// Panels never created (the render-only page) are skipped.
void lx_context_page_c::refresh_panels() {
    win32_automation_c* panels[] = {&tone_panel, &post_panel, &lens_panel};
    for (int32_t which = 0; which < 3; ++which) {
        win32_automation_c& panel = *panels[which];
        pblock_c* block = blending_block(which);
        if (!panel.hwnd) continue;
        // The controls stay; only a panel that lost its block is built again.
        if (panel.block != block) {
            panel.change_pblock(block);
            continue;
        }
        for (int32_t i = 0; i < block->value_count(); ++i) block->refresh_control(i);
    }
}

void lx_context_page_c::select_channel(int32_t entry) {
    // The combo box index is turned into a channel and stored atomically in the host.
    if (host) host->selected_channel.store(lx_channel_of_entry(entry));
}

void lx_context_info_row_c::wm_command(int32_t code, int32_t id) {
    // Only the channel selector's selection change is handled here; every other command goes to
    // the base window.
    if (code == CBN_SELCHANGE && page) {
        page->select_channel(int32_t(SendMessageA(page->channel_selector.hwnd, CB_GETCURSEL, 0, 0)));
        return;
    }
    win32_wnd_c::wm_command(code, id);
}

// Focus goes to the view first; release_frame is told whether the app still has work left.
// Afterwards the host has no frame and the view's source image is null, as the test checks.
void lx_context_page_c::stop() {
    if (view.hwnd) SetFocus(view.hwnd);
    if (host) host->release_frame(application && application->work_left());
}

// The page holds a close back only while the host is making a frame.
bool lx_context_page_c::hold_close() { return host && host->making_frame(); }

void lx_context_page_c::set_tool(win32_tool_c* tool) {
    // Setting the same tool again does nothing; a change updates the command UI so the toolbar's
    // checked states follow.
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

// Enabled exactly while the view reports an image size.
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
    // Capture is released only if the view holds it, so another window's capture is left alone.
    if (dragging && GetCapture() == page->view.hwnd) ReleaseCapture();
    dragging = false;
}

void lx_tool_panzoom_c::lbutton_down(int32_t, POINT position) {
    // A second press during a drag is ignored. The pan and pointer at the press are kept so each
    // move sets the pan from the total travel, not from step-by-step deltas; capture keeps moves
    // coming once the pointer leaves the view.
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
    // An unchanged pan skips the repaint.
    if (x == view.pan_x && y == view.pan_y) return;
    view.pan_x = x;
    view.pan_y = y;
    // Painting clamps the pan.
    view.invalidate();
}

// Integer division: -120 steps once down, 240 twice up, and a delta below 120 gives no step.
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
    // Off the image the three readouts are emptied rather than left stale.
    if (!page->view.map_point(p, colour)) {
        page->show_sample("", "", "");
        return;
    }
    // p now holds the image pixel map_point found, e.g. the pointer at (182, top + 2) over an
    // image whose left edge is at 180 reads pixel (0, 0).
    const lx_sample_texts_t texts = lx_sample_texts(p.x, p.y, colour.r, colour.g, colour.b);
    page->show_sample(texts.position, texts.colour, texts.luminance);
}
