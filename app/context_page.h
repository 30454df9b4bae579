#pragma once
// The Context page: the frame-buffer host's display image in a zoomable,
// pannable view, with the pan-zoom and sampler tools. The full program adds
// a readout row (pixel position, colour, luminance, sync time, zoom) above
// the view. Windows only, GUI thread.

#include <cstdint>

#include "app/context_bmp.h"
#include "app/page.h"
#include "ui/static.h"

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

class lx_context_page_c : public lx_page_c {
public:
    // The UI mode and the host are the application's.
    explicit lx_context_page_c(lx_c* app);
    // A page on a host of the caller's, without the application (null).
    lx_context_page_c(lx_c* app, int32_t ui_mode, lx_context_c* host);
    ~lx_context_page_c() override;

    const char* name() const override { return " Context "; }
    // The frame-buffer commands are not part of this program yet.
    void build_toolbar() override {}
    // The readout row (full program), then the view taking the rest; the
    // host gets its placeholder frame and the pan-zoom tool is current.
    void layout(win32_layout_c& vertical) override;
    // The focus goes to the view; the host lets go of its frame and images.
    void stop() override;

    // Makes the tool the view's current tool unless it is already.
    void set_tool(win32_tool_c* tool);

    // The readout labels; without them (the render-only program) nothing.
    void show_sync_time(int32_t milliseconds);
    void show_zoom(int32_t zoom, int32_t one);
    void show_sample(const char* position, const char* colour, const char* luminance);

    bool full() const;

    lx_tool_panzoom_c panzoom;
    lx_tool_sampler_c sampler;
    // Declared after the tools: its window closes while they still exist.
    lx_context_bmp_c view;

    // The readout row; its windows exist only in the full program.
    win32_wnd_c info_row;
    win32_static_c position_label;
    win32_static_c colour_label;
    win32_static_c luminance_label;
    win32_static_c sync_time_label;
    win32_static_c zoom_label;

private:
    int32_t ui_mode;
    lx_context_c* host;
};
