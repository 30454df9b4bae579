#include "app/blending_page.h"
#include "app/context_page.h"
#include "app/lx.h"
#include "app/page.h"

lx_tab_c::lx_tab_c(lx_c* app) : application(app) {}

void lx_tab_c::add_context_page() {
    auto* page = new lx_context_page_c(application);
    page->create(application->instance, hwnd, "", OZMSDK_WND_CHILD);
    page->create_layout();
    context_page = page;
    pages[0] = page;
    add_page(true, page->name(), page, 0);
}

void lx_tab_c::add_blending_page() {
    auto* page = new lx_blending_page_c(application);
    page->create(application->instance, hwnd, "", OZMSDK_WND_CHILD);
    page->create_layout();
    blending_page = page;
    pages[1] = page;
    add_page(true, page->name(), page, 1);
}
