#pragma once
// A strip of icon buttons, one per command, optionally followed by the
// maker's logo. Buttons are placed once, in the order added; each run of
// buttons between separators is drawn as one segmented bar.

#include "foundation/list.h"
#include "ui/corpbutton.h"
#include "ui/wnd.h"

class cmd_ui_c;
class win32_app_c;
class win32_button_c;

enum WIN32_TOOLBAR_FLAG : int32_t {
    WIN32_TOOLBAR_HORIZONTAL = 0x03,  // either bit: left to right, else top to bottom
    WIN32_TOOLBAR_ICONS_ONLY = 0x10,
};

// The child on which the buttons sit: background and grips.
class win32_toolbar_pool_c : public win32_wnd_c {
public:
    void wm_paint(HDC dc) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    int32_t orientation = 1;
    int32_t grips = 1;
};

class win32_toolbar_c : public win32_wnd_c {
public:
    win32_toolbar_c(int32_t width, int32_t height, bool logo_shown);
    // Deletes the buttons (each leaves its command and application), then
    // the pool, the logo and the window go.
    ~win32_toolbar_c() override;

    using win32_wnd_c::create;
    bool create(HINSTANCE new_instance, HWND parent, int32_t new_orientation);
    bool create_for_app(win32_app_c* app, HWND parent, int32_t new_orientation);
    // A button showing the command; false when its window cannot be made.
    // Along a horizontal strip with captions a button is widened to show
    // its command's caption whole.
    bool add(cmd_ui_c* command);
    void add_separator();
    void update_buttons();

    bool horizontal() const { return (orientation & WIN32_TOOLBAR_HORIZONTAL) != 0; }

    win32_app_c* application = nullptr;
    int32_t orientation = 0;
    HINSTANCE instance = nullptr;
    win32_corpbutton_c logo;
    win32_toolbar_pool_c pool;
    list_c buttons;  // win32_button_c*, owned, in the order added
    int32_t button_width;
    int32_t button_height;
    int32_t start_offset = 14;
    int32_t next_position = 14;
    int32_t separator_size = 8;
    bool with_logo;
    uint8_t group_start = 1;
};
