#pragma once
// The owner-drawn push button, check box and icon button. A button bound
// to a command shows the command's caption, icon and state and runs it when
// clicked; otherwise a click sends WM_COMMAND with the control id to the
// parent. Hovering over a command's button shows its tooltip.

#include "ui/wnd.h"

class cmd_ui_c;
class win32_app_c;

enum WIN32_BUTTON_FLAG : uint32_t {
    WIN32_BUTTON_FLAT = 0x01,        // no plate, small caption
    WIN32_BUTTON_FRAME = 0x02,       // 1-pixel frame in theme brush 1
    WIN32_BUTTON_CHECK = 0x04,       // check box: every click toggles
    WIN32_BUTTON_NO_CAPTION = 0x08,  // icon alone, centred
    WIN32_BUTTON_JOIN_LEFT = 0x10,
    WIN32_BUTTON_JOIN_RIGHT = 0x20,
    WIN32_BUTTON_JOIN_TOP = 0x40,
    WIN32_BUTTON_JOIN_BOTTOM = 0x80,
};

// A pop-up showing a command's tooltip text near the cursor.
class win32_tooltip_c : public win32_wnd_c {
public:
    explicit win32_tooltip_c(const char* tooltip) { text.set(tooltip); }

    // Top-most at the screen point, sized to the text, not activated.
    void show_at(int32_t x, int32_t y);

    void wm_paint(HDC dc) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    str_c text;
};

// The width a check box needs to show the caption whole beside its box.
int32_t win32_check_width(const char* caption);
// The width a push button (without icon) needs to show the caption whole.
int32_t win32_button_width(const char* caption);
// The width a flat button of that height needs to show the caption whole
// right of its square icon (the square alone without a caption).
int32_t win32_flat_button_width(const char* caption, int32_t height);

class win32_button_c : public win32_wnd_c {
public:
    // With a command the button lists itself with it, with an application
    // it registers the command there.
    explicit win32_button_c(win32_app_c* app = nullptr, cmd_ui_c* cmd = nullptr);
    ~win32_button_c() override;

    // A plain child window with the caption; flags are WIN32_BUTTON_FLAG bits.
    bool create(HINSTANCE instance, HWND parent, const char* caption, int32_t new_flags) override;

    void wm_paint(HDC dc) override;
    void wm_lbuttondown(int32_t keys, POINT point) override;
    void wm_lbuttonup(int32_t keys, POINT point) override;
    void wm_mouseleave() override;
    void wm_mousehover() override;
    void wm_enable(bool enabled) override;
    bool wm_erasebkgnd(HDC) override { return true; }
    // BM_GETCHECK and BM_SETCHECK.
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

    bool is_check() const { return (flags & WIN32_BUTTON_CHECK) != 0; }

    uint32_t flags = 0;
    win32_app_c* application = nullptr;
    cmd_ui_c* command = nullptr;
    win32_tooltip_c* tooltip = nullptr;  // owned
    uint8_t pressed = 0;

private:
    void close_tooltip();
    void paint_caption(HDC dc, const RECT& rect, bool has_icon, bool disabled, bool highlighted, int32_t offset,
                       const RECT& box);
};
