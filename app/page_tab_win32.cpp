/*
 * Builds the page tab's pages: each add method makes its page, creates its child window inside the
 * tab, lets it lay itself out, records it in its typed pointer and in pages at the slot equal to
 * its tab id, then adds it to the tab. The Viewport page comes from a maker that
 * lx_install_viewport_maker must set first.
 */
#include "app/blending_page.h"
#include "app/context_page.h"
#include "app/lx.h"
#include "app/page.h"
#include "app/viewport_host.h"

namespace {

// Stays null until installed, and add_viewport_page then adds nothing.
lx_viewport_maker_t viewport_maker = nullptr;

}  // namespace

void lx_install_viewport_maker(lx_viewport_maker_t maker) { viewport_maker = maker; }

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

void lx_tab_c::add_viewport_page() {
    if (!viewport_maker) return;
    lx_viewport_host_c* page = viewport_maker(application);
    // A maker may return null, leaving slot 2 and viewport_page null.
    if (!page) return;
    page->create(application->instance, hwnd, "", OZMSDK_WND_CHILD);
    page->create_layout();
    viewport_page = page;
    pages[2] = page;
    add_page(true, page->name(), page, 2);
}
