#pragma once
// A layout places the child windows of one window. It is not a window: the
// window keeps one attached layout and arranges it to its client size when
// it is attached and on every WM_SIZE, before the window's own wm_size.

#include <windows.h>

#include <cstdint>

#include "foundation/list.h"

enum WIN32_LAYOUT_FLAG : int32_t {
    WIN32_LAYOUT_FIXED_WIDTH = 1,
    WIN32_LAYOUT_FIXED_HEIGHT = 2,
};

struct win32_layout_item_t {
    HWND window;       // null for a spacer, which takes room but places nothing
    int32_t width;     // used only with WIN32_LAYOUT_FIXED_WIDTH
    int32_t height;    // used only with WIN32_LAYOUT_FIXED_HEIGHT
    int32_t x_margin;  // the placed window shrinks by the margins on both sides
    int32_t y_margin;
    int32_t weight;    // share of the free room of a stretching item
    int32_t cell;      // 0..8 in a docking grid (row = cell / 3, column = cell % 3)
    int32_t flags;     // WIN32_LAYOUT_FLAG bits
};

class win32_layout_c {
public:
    win32_layout_c();
    win32_layout_c(const win32_layout_c&) = delete;
    win32_layout_c& operator=(const win32_layout_c&) = delete;
    virtual ~win32_layout_c() = default;  // the windows are left alone

    // Places the items into a client area of this size.
    virtual void arrange(int32_t width, int32_t height) = 0;
    // Called with the stored record of each new item.
    virtual void item_added(win32_layout_item_t* item);

    // Appends an item; nothing is re-arranged until the next arrange.
    // Returns the stored record.
    win32_layout_item_t* add(HWND window, int32_t flags, int32_t cell, int32_t width, int32_t height, int32_t weight,
                             int32_t x_margin, int32_t y_margin);
    // The window's items become spacers of the same size: the window is
    // going, and its handle may soon name another window.
    void forget(HWND window);
    // Moves the item's window into the slot less its margins, shifted by
    // the origin, without painting; see placing_c.
    void place(const win32_layout_item_t* item, int32_t x, int32_t y, int32_t width, int32_t height) const;

    list_c items;  // win32_layout_item_t records in the order added
    // Added to every position placed: a content scrolled by its window
    // starts above or left of the client area.
    POINT origin{0, 0};

protected:
    // Held by an arrange while it places the items: when any moved, the
    // window holding them repaints with all its children as it ends, so
    // that no paint shows the items half placed.
    class placing_c {
    public:
        explicit placing_c(const win32_layout_c& layout);
        ~placing_c();
        placing_c(const placing_c&) = delete;
        placing_c& operator=(const placing_c&) = delete;

    private:
        const win32_layout_c& layout;
    };

private:
    mutable HWND moved_in = nullptr;  // the holder of an item placed anew
};
