#include "app/page.h"

#include "app/context_page.h"
#include "app/lx.h"

lx_tool_c::lx_tool_c(lx_c* app, int32_t kind) : application(app), page_kind(kind) {}

bool lx_tool_c::is_enabled() {
    // No 3D viewport is built in this program: its tools stay off.
    return page_kind != LX_TOOL_VIEWPORT;
}

bool lx_tool_c::is_checked() {
    if (page_kind == LX_TOOL_VIEWPORT) return false;
    return window && window->tool == this;
}

void lx_tool_c::execute() {
    if (page_kind == LX_TOOL_VIEWPORT || !application) return;
    if (lx_context_page_c* page = application->context_page()) page->set_tool(this);
}
