/*
 * The toolbar window holds a pool child, on which the buttons sit, and an optional logo, arranged
 * by a horizontal layout list. Each add creates a button at next_position, advances it by the
 * button's size, and joins the button to the previous one unless a separator came between. A
 * separator only advances the position and starts a new group. The destructor deletes the buttons
 * through the pointers kept in the list, and the pool paints the background and two grips.
 */
#include "ui/toolbar.h"

#include <algorithm>

#include "ui/app.h"
#include "ui/button.h"
#include "ui/gdi.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

// Each node's data holds a button pointer, as add stores it.
win32_button_c* button_of(const list_node_t* node) { return *static_cast<win32_button_c**>(node->data); }

}  // namespace

void win32_toolbar_pool_c::wm_paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    int32_t w = client.right;
    int32_t h = client.bottom;
    gdi_fill(dc, client, 1);
    if (!grips) return;
    if (orientation & WIN32_TOOLBAR_HORIZONTAL) {
        // Grips at both ends: with h = 44 there are (44 - 10) / 3 = 11 rows starting at y = (34 %
        // 3 + 10) / 2 = 5, at x 3 and w - 9.
        int32_t rows = (h - 10) / 3;
        int32_t y = ((h - 10) % 3 + 10) / 2;
        gdi_draw_grip(dc, 3, y, 2, rows);
        gdi_draw_grip(dc, w - 9, y, 2, rows);
    } else {
        int32_t columns = (w - 10) / 3;
        int32_t x = ((w - 10) % 3 + 10) / 2;
        gdi_draw_grip(dc, x, 3, columns, 2);
        gdi_draw_grip(dc, x, h - 9, columns, 2);
    }
}

win32_toolbar_c::win32_toolbar_c(int32_t width, int32_t height, bool logo_shown)
    : buttons(int32_t(sizeof(win32_button_c*))), button_width(width), button_height(height), with_logo(logo_shown) {}

win32_toolbar_c::~win32_toolbar_c() {
    for (list_node_t* node = buttons.first; node; node = node->next) delete button_of(node);
    buttons.clear();
}

bool win32_toolbar_c::create_for_app(win32_app_c* app, HWND parent, int32_t new_orientation) {
    application = app;
    return create(app ? app->instance : nullptr, parent, new_orientation);
}

bool win32_toolbar_c::create(HINSTANCE new_instance, HWND parent, int32_t new_orientation) {
    instance = new_instance;
    orientation = new_orientation;
    pool.orientation = new_orientation;
    if (!win32_wnd_c::create(instance, parent, "", OZMSDK_WND_CHILD)) return false;
    if (!pool.create(instance, hwnd, "", OZMSDK_WND_CHILD) ||
        (with_logo && !logo.create(instance, hwnd, "", OZMSDK_WND_CHILD))) {
        // The toolbar window made a step earlier is destroyed before returning false.
        destroy_window();
        return false;
    }
    win32_hlist_c* row = new win32_hlist_c;
    row->add(pool.hwnd, 0, 0, 0, 0, 50, 0, 0);
    if (with_logo) row->add(logo.hwnd, WIN32_LAYOUT_FIXED_WIDTH, 0, logo.logo->w() + 2, 0, 0, 0, 0);
    attach(row);
    if (with_logo) win32_show(logo.hwnd, 1);
    win32_show(pool.hwnd, 1);
    return true;
}

bool win32_toolbar_c::add(cmd_ui_c* command) {
    uint32_t flags = (orientation & WIN32_TOOLBAR_ICONS_ONLY) ? 9u : 1u;
    win32_button_c* previous = buttons.last ? button_of(buttons.last) : nullptr;
    // The new button joins the previous one only if no separator came between. It gets 0x10 or
    // 0x40 by orientation, and the previous button gets 0x20 or 0x80 and a repaint, so a middle
    // button carries both bits.
    bool joined = !group_start && previous;
    if (joined) flags |= horizontal() ? 0x10u : 0x40u;
    win32_button_c* button = new win32_button_c(application, command);
    if (!button->create(instance, pool.hwnd, "button", int32_t(flags))) {
        delete button;
        return false;
    }
    if (joined) {
        previous->flags |= horizontal() ? 0x20u : 0x80u;
        win32_invalidate(previous->hwnd);
    }
    // The packed client size holds the width in the low 32 bits and the height in the high 32.
    uint64_t size = win32_client_size(hwnd);
    int32_t width = int32_t(size & 0xFFFFFFFF);
    int32_t height = int32_t(size >> 32);
    if (horizontal()) {
        const bool captioned = command && !(flags & WIN32_BUTTON_NO_CAPTION);
        const int32_t wide = captioned ? std::max(button_width, win32_flat_button_width(command->caption.c_str(),
                                                                                         button_height))
                                       : button_width;
        win32_move(button->hwnd, next_position, (height - button_height) / 2, wide, button_height);
        next_position += wide;
    } else {
        win32_move(button->hwnd, (width - button_width) / 2, next_position, button_width, button_height);
        next_position += button_height;
    }
    win32_show(button->hwnd, 1);
    buttons.add(&button);
    // Cleared so the next add joins this button.
    group_start = 0;
    return true;
}

void win32_toolbar_c::add_separator() {
    // Consecutive separators each add 8 pixels but start only one group.
    next_position += separator_size;
    group_start = 1;
}

void win32_toolbar_c::update_buttons() {
    for (list_node_t* node = buttons.first; node; node = node->next) win32_invalidate(button_of(node)->hwnd);
}
