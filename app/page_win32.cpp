/*
 * Lays out a page as a vertical list, with the toolbar on top and the page's own items below, and
 * for scrolling pages moves that list up under a scroll bar on the right. arrange sizes the bar
 * from content_height and the client height and clamps the offset, then place_content shifts the
 * layout's origin and sizes it to the content. The wheel, the keys and scroll_to all go through
 * arrange, while a drag of the bar goes straight to place_content. allow_edits only records the
 * wanted state for a hidden page, and WM_SHOWWINDOW applies it.
 */
#include "app/page.h"

#include <algorithm>

#include "app/lx.h"
#include "ui/layout_list.h"
#include "ui/scrollable.h"
#include "ui/wnd_calls.h"

namespace {

// Left to right; the narrow buttons show their icons without captions.
constexpr int32_t wide_toolbar = 1;
// Narrow pages use the wide flags plus icons-only.
constexpr int32_t narrow_toolbar = wide_toolbar | WIN32_TOOLBAR_ICONS_ONLY;
constexpr int32_t toolbar_height = 40;

}  // namespace

lx_page_c::lx_page_c(lx_c* app, bool wide)
    : application(app), wide_buttons(wide), page_toolbar(wide ? 80 : 36, 36, false) {}

lx_page_c::~lx_page_c() = default;

void lx_page_c::create_layout() {
    // Handed to attach below and owned from then on; the toolbar goes in before layout adds the
    // page's items, so it always comes first.
    auto* vertical = new win32_vlist_c;
    const int32_t flags = wide_buttons ? wide_toolbar : narrow_toolbar;
    // A page without the application (tests) still gets working buttons.
    if (application)
        page_toolbar.create_for_app(application, hwnd, flags);
    else
        page_toolbar.create(GetModuleHandleA(nullptr), hwnd, flags);
    vertical->add(page_toolbar.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, toolbar_height, 0, 0, 0);
    layout(*vertical);
    attach(vertical);
    // Only scrolling pages get a bar; without one, arrange places the content at offset 0 and
    // scroll_to does nothing.
    if (scrolls) scroll_bar.create(GetModuleHandleA(nullptr), hwnd, 1);
    arrange();
    build_toolbar();
    win32_show(page_toolbar.hwnd, 1);
}

int32_t lx_page_c::content_height() const {
    const win32_layout_c* content = win32_wnd_c::layout;
    if (!content) return 0;
    int32_t height = 0;
    for (list_node_t* node = content->items.first; node; node = node->next) {
        const auto* item = static_cast<const win32_layout_item_t*>(node->data);
        // Example: toolbar 40, caption 20, gap 4 and one stretching list give 40 + 20 + 4 + 120 =
        // 184.
        height += (item->flags & WIN32_LAYOUT_FIXED_HEIGHT) ? item->height : min_stretch;
    }
    return height;
}

void lx_page_c::arrange() {
    if (!win32_wnd_c::layout || !hwnd) return;
    if (scroll_bar.hwnd) {
        const uint64_t size = win32_client_size(hwnd);
        const int32_t width = int32_t(size & 0xFFFFFFFF);
        const int32_t height = int32_t(size >> 32);
        const int32_t needed = scrolls ? content_height() : 0;
        // Example: 600 px of content in a 400 px page shows the bar and clamps the offset to
        // 0..200; with 300 px of content the bar hides and the offset returns to 0.
        const bool bar = needed > height;
        win32_move(scroll_bar.hwnd, width - WIN32_SCROLLBAR_SIZE, 0, WIN32_SCROLLBAR_SIZE, height);
        win32_show(scroll_bar.hwnd, bar);
        const int32_t offset = bar ? std::clamp(scroll_bar.position, 0, needed - height) : 0;
        scroll_bar.set_range(std::max(needed, height), height, false);
        scroll_bar.position = offset;
    }
    place_content(scroll_bar.hwnd ? scroll_bar.position : 0);
}

void lx_page_c::place_content(int32_t offset) {
    win32_layout_c* content = win32_wnd_c::layout;
    if (!content || !hwnd) return;
    const uint64_t size = win32_client_size(hwnd);
    const int32_t width = int32_t(size & 0xFFFFFFFF);
    const int32_t height = int32_t(size >> 32);
    const int32_t needed = scrolls ? content_height() : 0;
    const bool bar = needed > height;
    content->origin = POINT{0, -offset};
    // The negative origin moves the content up; it is laid out at least as tall as it needs and,
    // with the bar, that much narrower.
    content->arrange(bar ? width - WIN32_SCROLLBAR_SIZE : width, std::max(height, needed));
}

void lx_page_c::set_item_height(HWND window, int32_t height) {
    const win32_layout_c* content = win32_wnd_c::layout;
    if (!content) return;
    for (list_node_t* node = content->items.first; node; node = node->next) {
        auto* item = static_cast<win32_layout_item_t*>(node->data);
        // Every item of that window takes the height; with no match, nothing changes but the
        // content is still placed again.
        if (item->window == window) item->height = height;
    }
    arrange();
}

void lx_page_c::scroll_to(int32_t offset) {
    if (!scroll_bar.hwnd) return;
    // Only the lower bound is applied here; arrange clamps the upper one, so VK_END can pass the
    // whole content height.
    scroll_bar.position = std::max(offset, 0);
    arrange();
}

void lx_page_c::wm_size(int32_t type, int32_t width, int32_t height) {
    lx_page_c::arrange();
    win32_wnd_c::wm_size(type, width, height);
}

void lx_page_c::wm_vscroll(HWND control, int32_t) {
    // The bar is being dragged: setting its range again would end the drag.
    if (control == scroll_bar.hwnd) place_content(scroll_bar.position);
}

void lx_page_c::wm_mousewheel(int32_t, POINT, int32_t delta) {
    // Example: one notch away from the user (delta 120, one WHEEL_DELTA) gives offset - 48.
    scroll_to(scroll_offset() - delta * wheel_step / WHEEL_DELTA);
}

void lx_page_c::wm_keydown(LPARAM, int32_t key) {
    const int32_t page = int32_t(win32_client_size(hwnd) >> 32);
    switch (key) {
    case VK_UP: scroll_to(scroll_offset() - key_step); break;
    case VK_DOWN: scroll_to(scroll_offset() + key_step); break;
    // Page Up and Page Down move by the client height.
    case VK_PRIOR: scroll_to(scroll_offset() - page); break;
    case VK_NEXT: scroll_to(scroll_offset() + page); break;
    case VK_HOME: scroll_to(0); break;
    case VK_END: scroll_to(content_height()); break;
    default: break;
    }
}

void lx_page_c::wm_lbuttondown(int32_t, POINT) { SetFocus(hwnd); }

void lx_page_c::allow_edits(bool on) {
    edits_wanted = on;
    // The style, not IsWindowVisible: the current page of a minimised
    // window is the one shown when it comes back.
    if (hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE)) apply_edits();
}

void lx_page_c::apply_edits() {
    // Repeated requests for the state already applied skip the walk over the controls.
    if (edits_applied == edits_wanted) return;
    edits_applied = edits_wanted;
    enable(edits_wanted);
}

LRESULT lx_page_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    // Sent before the page shows: it is drawn in the state asked for.
    if (message == WM_SHOWWINDOW && wparam) apply_edits();
    return win32_wnd_c::on_message(message, wparam, lparam);
}
