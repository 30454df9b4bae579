#pragma once
// A tab control: a strip of tabs along the top or the left edge, one page
// window per tab below or beside it. Only the current tab's page shows.
// The tabs are 90 pixels long, or share the strip evenly when they do not
// fit; the pages fill the rest of the client area inset by 4 pixels.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "ui/wnd.h"

enum WIN32_TAB_ORIENTATION : int32_t {
    WIN32_TAB_TOP = 0,
    WIN32_TAB_LEFT = 1,  // bit 0: tabs down the left edge, one under the other
};

constexpr int32_t WIN32_TAB_THICKNESS = 20;
constexpr int32_t WIN32_TAB_LENGTH = 90;
constexpr int32_t WIN32_TAB_NAME_SIZE = 256;  // the terminator included

struct win32_tab_item_t {
    char name[WIN32_TAB_NAME_SIZE];
    int32_t owned;  // the tab deletes the page when it goes
    win32_wnd_c* page;
    int64_t id;     // the caller's
};

// Geometry for a client area of width x height: tab index of count, the
// tab under a point (-1 beside the tabs) and the area every page fills.
RECT win32_tab_rect(int32_t index, int32_t count, int32_t width, int32_t height, int32_t orientation);
int32_t win32_tab_hit(POINT point, int32_t count, int32_t width, int32_t height, int32_t orientation);
RECT win32_tab_page_rect(int32_t width, int32_t height, int32_t orientation);

// The skin column that column x of a tab length columns long takes from a
// tab picture half_width columns wide: both 8-column ends are copied and
// the ninth column is stretched over the middle.
int32_t win32_tab_skin_column(int32_t x, int32_t length, int32_t half_width);

class win32_tab_c : public win32_wnd_c {
public:
    win32_tab_c() = default;
    // Deletes the owned pages, first item first.
    ~win32_tab_c() override;

    // A child window of the parent (empty caption); orientation is a
    // WIN32_TAB_ORIENTATION.
    bool create_tabs(HINSTANCE instance, HWND parent, int32_t new_orientation);
    // Appends a tab (the name cut to 255 characters) and moves the page
    // into the page area; neither shows nor selects it. Returns its index.
    int32_t add_page(bool owned, const char* name, win32_wnd_c* page, int64_t id);
    // Shows the item's page and hides every other.
    void show_page(int32_t index);
    // Makes the item current, shows its page and redraws the tabs.
    void select(int32_t index);

    int32_t count() const { return int32_t(items.size()); }

    void wm_lbuttondown(int32_t keys, POINT position) override;
    void wm_size(int32_t type, int32_t width, int32_t height) override;
    void wm_paint(HDC dc) override;
    bool wm_erasebkgnd(HDC) override { return true; }  // the paint covers everything

    std::vector<win32_tab_item_t> items;
    int32_t orientation = WIN32_TAB_TOP;
    int32_t current = -1;  // none until the owner selects one

private:
    SIZE client_size() const;
    void place_page(win32_wnd_c* page, int32_t width, int32_t height) const;
};
