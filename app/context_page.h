#pragma once
// The Context page: the frame-buffer host's display image in a zoomable,
// pannable view, with the pan-zoom and sampler tools, and the frame-buffer
// commands on its toolbar. The full program adds above the view the
// tonemapping panels (Tone, Post, Lens) with the blending thumbnail that
// previews them and two toolbars of tonemapping commands and tools, then a
// row with the channel selector and the readout (pixel position, colour,
// luminance, sync time, zoom); below the view the animation bar. Windows
// only, GUI thread.

#include <cstdint>
#include <memory>

#include "app/animbar.h"
#include "app/context_bmp.h"
#include "app/page.h"
#include "ui/combobox.h"
#include "ui/pblock/pnotifier.h"
#include "ui/pblock_panel.h"
#include "ui/static.h"
#include "ui/tab.h"
#include "ui/toolbar.h"

class lx_context_c;
class lx_context_page_c;

// Drag to pan, wheel (or "+" and "-") to zoom.
class lx_tool_panzoom_c : public lx_tool_c {
public:
    lx_tool_panzoom_c(lx_c* app, lx_context_page_c* page);

    bool is_enabled() override;  // the view shows an image
    void on_attach() override;
    void on_detach() override;
    void lbutton_down(int32_t keys, POINT position) override;
    void lbutton_up(int32_t keys, POINT position) override;
    void mouse_move(int32_t keys, POINT position) override;
    void mouse_wheel(int32_t keys, POINT position, int32_t delta) override;
    HCURSOR cursor() override { return move_cursor; }

    bool dragging = false;

private:
    lx_context_page_c* page;
    POINT pan_at_down{};
    POINT pointer_at_down{};
};

// Reads the pixel under the pointer into the page's readout.
class lx_tool_sampler_c : public lx_tool_c {
public:
    lx_tool_sampler_c(lx_c* app, lx_context_page_c* page);

    bool is_enabled() override;  // the view shows an image
    void mouse_move(int32_t keys, POINT position) override;
    HCURSOR cursor() override { return cross_cursor; }

private:
    lx_context_page_c* page;
};

// The row of the channel selector and the readout; a choice of channel
// goes to the page.
class lx_context_info_row_c : public win32_wnd_c {
public:
    explicit lx_context_info_row_c(lx_context_page_c* owner) : page(owner) {}
    void wm_command(int32_t code, int32_t id) override;

private:
    lx_context_page_c* page;
};

class lx_context_page_c : public lx_page_c, public pnotifier_c {
public:
    // The UI mode and the host are the application's.
    explicit lx_context_page_c(lx_c* app);
    // A page on a host of the caller's, without the application (null).
    lx_context_page_c(lx_c* app, int32_t ui_mode, lx_context_c* host);
    // The commands, the frame commands and the tonemapping blocks let go
    // of the page.
    ~lx_context_page_c() override;

    const char* name() const override { return " Context "; }
    // The frame-buffer commands; in the full program also the animation
    // bar's frame commands.
    void build_toolbar() override;
    // The full program's panels, thumbnail, toolbars and readout row, then
    // the view taking the rest, then (full program) the animation bar; the
    // host gets its placeholder frame and the pan-zoom tool is current.
    void layout(win32_layout_c& vertical) override;
    // The focus goes to the view; the host lets go of its frame and images.
    void stop() override;
    // A close waits while the host makes or empties a frame, then lets
    // go of it (the host's view resumes the close).
    bool hold_close() override;

    // Makes the tool the view's current tool unless it is already.
    void set_tool(win32_tool_c* tool);

    // The readout labels; without them (the render-only program) nothing.
    void show_sync_time(int32_t milliseconds);
    void show_zoom(int32_t zoom, int32_t one);
    void show_sample(const char* position, const char* colour, const char* luminance);

    bool full() const;
    lx_context_c* render_host() const { return host; }

    // A change of a Tone, Post or Lens value re-develops the blending
    // thumbnail.
    using lx_page_c::notify;
    void notify(pblock_c* block, int32_t id) override;
    // The three panels show the blending set's tone, post and lens blocks'
    // values again (after an import replaced them).
    void refresh_panels();
    // The channel selector's entry becomes the channel the host develops
    // from its next develop on.
    void select_channel(int32_t entry);

    lx_tool_panzoom_c panzoom;
    lx_tool_sampler_c sampler;
    // Declared after the tools: its window closes while they still exist.
    lx_context_bmp_c view;

    // The full program's windows, each declared after its parent so that
    // it goes first. The upper strip: the panels' tabs, toolbar one, the
    // blending thumbnail, toolbar two.
    win32_wnd_c upper_strip;
    win32_tab_c panel_tabs;
    win32_automation_c tone_panel;
    win32_automation_c post_panel;
    win32_automation_c lens_panel;
    win32_toolbar_c toolbar_one{40, 40, false};
    win32_toolbar_c toolbar_two{40, 40, false};
    lx_context_bmp_c thumbnail{nullptr, true};

    // The row of the channel selector and the readout.
    lx_context_info_row_c info_row{this};
    win32_combobox_c channel_selector;
    win32_static_c position_label;
    win32_static_c colour_label;
    win32_static_c luminance_label;
    win32_static_c sync_time_label;
    win32_static_c zoom_label;

    std::unique_ptr<lx_animbar_c> animbar;

private:
    void layout_upper_strip(win32_layout_c& vertical);
    void layout_info_row(win32_layout_c& vertical);
    // The blending set's tone, post and lens blocks of the host's
    // tonemapping; null without a host.
    pblock_c* blending_block(int32_t which) const;
    // Makes the page the listener of every value of the three blocks, or
    // (null) takes it away where it is the listener.
    void listen_to_blocks(pnotifier_c* listener);

    int32_t ui_mode;
    lx_context_c* host;
};
