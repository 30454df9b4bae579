/*
 * Tool commands that act on a page. Viewport tools are enabled only while the viewport page has a
 * 3D window, count as checked when that window's tool is this one, and are set on it. Other tools
 * are always enabled, checked against their own window and set on the context page.
 */
#include "app/page.h"

#include "app/context_page.h"
#include "app/lx.h"
#include "app/viewport_host.h"

namespace {

lx_viewport_host_c* viewport_page(lx_c* app) { return app && app->page_tab ? app->page_tab->viewport_page : nullptr; }

}  // namespace

lx_tool_c::lx_tool_c(lx_c* app, int32_t kind) : application(app), page_kind(kind) {}

bool lx_tool_c::is_enabled() {
    if (page_kind != LX_TOOL_VIEWPORT) return true;
    lx_viewport_host_c* page = viewport_page(application);
    return page && page->window_3d();
}

bool lx_tool_c::is_checked() {
    if (page_kind == LX_TOOL_VIEWPORT) {
        lx_viewport_host_c* page = viewport_page(application);
        win32_wnd_c* window_3d = page ? page->window_3d() : nullptr;
        return window_3d && window_3d->tool == this;
    }
    return window && window->tool == this;
}

void lx_tool_c::execute() {
    if (!application) return;
    if (page_kind == LX_TOOL_VIEWPORT) {
        lx_viewport_host_c* page = viewport_page(application);
        if (page && page->window_3d()) page->set_tool(this);
        return;
    }
    if (lx_context_page_c* page = application->context_page()) page->set_tool(this);
}
