/*
 * Keeps copies of layout items in a list and moves their windows; a placing_c spans a round of
 * place calls and repaints once, the parent of the last window that moved.
 */
#include "ui/layout.h"

#include "ui/wnd_calls.h"

win32_layout_c::win32_layout_c() : items(int32_t(sizeof(win32_layout_item_t))) {}

void win32_layout_c::item_added(win32_layout_item_t*) {}

win32_layout_item_t* win32_layout_c::add(HWND window, int32_t flags, int32_t cell, int32_t width, int32_t height,
                                         int32_t weight, int32_t x_margin, int32_t y_margin) {
    win32_layout_item_t item{window, width, height, x_margin, y_margin, weight, cell, flags};
    // The list stores a copy, so the pointer returned and given to item_added is that copy, not
    // the local.
    items.add(&item);
    auto* stored = static_cast<win32_layout_item_t*>(items.last->data);
    item_added(stored);
    return stored;
}

void win32_layout_c::forget(HWND window) {
    if (!window) return;
    for (list_node_t* node = items.first; node; node = node->next) {
        auto* item = static_cast<win32_layout_item_t*>(node->data);
        // The entry stays in the list; only its window is cleared.
        if (item->window == window) item->window = nullptr;
    }
}

void win32_layout_c::place(const win32_layout_item_t* item, int32_t x, int32_t y, int32_t width,
                           int32_t height) const {
    // Margins come off both sides: width 100 with x_margin 4 puts the window 4 pixels in at width
    // 92.
    if (win32_move_unpainted(item->window, origin.x + x + item->x_margin, origin.y + y + item->y_margin,
                             width - 2 * item->x_margin, height - 2 * item->y_margin))
        moved_in = GetParent(item->window);
}

win32_layout_c::placing_c::placing_c(const win32_layout_c& placed) : layout(placed) {}

win32_layout_c::placing_c::~placing_c() {
    if (layout.moved_in) win32_repaint_with_children(layout.moved_in);
    layout.moved_in = nullptr;
}
