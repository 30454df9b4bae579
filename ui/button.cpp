/*
 * Draws and drives the owner-drawn buttons. Clicks go through wm_lbuttondown and wm_lbuttonup,
 * which track pressed and then run the bound command or notify the parent. wm_paint derives
 * checked, disabled, highlighted and a one-pixel press offset from that state and the command,
 * then draws the plate or check cell, an icon canvas and the caption. The width helpers add the
 * same margins paint_caption subtracts, plus one pixel.
 */
#include "ui/button.h"

#include <string>

#include "ui/app.h"
#include "ui/button_canvas.h"
#include "ui/cmd_ui.h"
#include "ui/gdi.h"
#include "ui/plate_cell.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t check_size = 15;
// A check box's caption starts this far right of the box.
constexpr int32_t check_caption_gap = 7;
// A push button's caption has its width less this.
constexpr int32_t push_caption_room = 7;
// A flat button's caption has its width less its height (the icon's
// square) and this.
constexpr int32_t flat_caption_margin = 4;

}  // namespace

int32_t win32_check_width(const char* caption) {
    // For example, a caption 40 pixels wide needs 15 + 7 + 40 + 1 = 63.
    return check_size + check_caption_gap + int32_t(gdi_text_extent(caption).cx) + 1;
}

int32_t win32_button_width(const char* caption) {
    // The paint keeps 7 pixels of the edges and shortens a caption that
    // fills the rest.
    return int32_t(gdi_text_extent(caption).cx) + push_caption_room + 1;
}

int32_t win32_flat_button_width(const char* caption, int32_t height) {
    std::string text = caption ? caption : "";
    // Ampersands are dropped before measuring, as paint_caption drops them before drawing.
    std::erase(text, '&');
    // With nothing left to show, the button is just its square icon.
    if (text.empty()) return height;
    // The text is measured in the small font the flat caption is drawn in, e.g. text 30 wide at
    // height 20 gives 30 + 20 + 4 + 1 = 55.
    return int32_t(gdi_text_extent(text.c_str(), GDI_TEXT_SMALL).cx) + height + flat_caption_margin + 1;
}

void win32_tooltip_c::show_at(int32_t x, int32_t y) {
    SIZE size = gdi_text_extent(text.c_str());
    // The 8 and 5 pixels added to the text size cover the border and the text inset that wm_paint
    // uses.
    SetWindowPos(hwnd, HWND_TOPMOST, x, y, size.cx + 8, size.cy + 5, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void win32_tooltip_c::wm_paint(HDC dc) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    // Brush 6 forms a one-pixel border and brush 17 fills the inside.
    gdi_fill(dc, rect, 6);
    InflateRect(&rect, -1, -1);
    gdi_fill(dc, rect, 17);
    gdi_text_out(dc, 4, 13, text.c_str(), GDI_TEXT_BASELINE | GDI_TEXT_BLACK);
}

win32_button_c::win32_button_c(win32_app_c* app, cmd_ui_c* cmd) : application(app), command(cmd) {
    // The destructor undoes both steps through these pointers, so the command and application must
    // outlive the button.
    if (command) command->add_button(this);
    if (application && command) application->register_cmd(command);
}

win32_button_c::~win32_button_c() {
    close_tooltip();
    if (command) command->remove_button(this);
    if (application && command) application->unregister_cmd(command);
}

bool win32_button_c::create(HINSTANCE instance, HWND parent, const char* caption, int32_t new_flags) {
    flags = uint32_t(new_flags);
    return win32_wnd_c::create(instance, parent, caption, OZMSDK_WND_CHILD);
}

void win32_button_c::close_tooltip() {
    delete tooltip;
    tooltip = nullptr;
}

void win32_button_c::wm_lbuttondown(int32_t, POINT) {
    // A check box flips on each press; a push button just becomes pressed.
    pressed = is_check() ? !pressed : 1;
    SetFocus(hwnd);
    // Capture keeps the button-up coming here even when the mouse is released outside.
    SetCapture(hwnd);
    close_tooltip();
    win32_invalidate(hwnd);
}

void win32_button_c::wm_lbuttonup(int32_t, POINT) {
    bool was_pressed = pressed != 0;
    if (!is_check()) pressed = 0;
    ReleaseCapture();
    win32_invalidate(hwnd);
    // A push button fires only when released inside while pressed; a check box fires on every
    // release.
    if (!is_check() && !(mouse_inside && was_pressed)) return;
    // An enabled command runs instead of notifying the parent. Otherwise the parent gets
    // WM_COMMAND with the control id in the low word and the button's handle.
    if (command && command->is_enabled()) {
        command->execute();
        return;
    }
    win32_send_message(win32_get_parent(hwnd), WM_COMMAND, WPARAM(uint16_t(win32_get_ctrl_id(hwnd))), LPARAM(hwnd));
}

void win32_button_c::wm_mouseleave() { close_tooltip(); }

void win32_button_c::wm_mousehover() {
    if (!command || command->tooltip.empty()) return;
    // The tooltip window is made on first hover and kept until the mouse leaves, the button is
    // pressed or it is destroyed. If creation fails it is dropped at once.
    if (!tooltip) {
        HINSTANCE instance = application ? application->instance : GetModuleHandleA(nullptr);
        tooltip = new win32_tooltip_c(command->tooltip.c_str());
        if (!tooltip->create(instance, hwnd, "", OZMSDK_WND_POPUP_PLAIN)) {
            close_tooltip();
            return;
        }
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    tooltip->show_at(cursor.x, cursor.y + 24);
}

void win32_button_c::wm_enable(bool) { win32_invalidate(hwnd); }

LRESULT win32_button_c::on_message(UINT message, WPARAM wparam, LPARAM) {
    if (message == BM_GETCHECK) return pressed ? 1 : 0;
    if (message == BM_SETCHECK) {
        // Only wparam 1 checks; any other value clears. The repaint happens only when the state
        // changes, and every message but BM_GETCHECK returns 0.
        uint8_t state = wparam == 1;
        if (state != pressed) {
            pressed = state;
            win32_invalidate(hwnd);
        }
    }
    return 0;
}

void win32_button_c::wm_paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    bool checked = command && command->is_checked();
    bool disabled = (command && !command->is_enabled()) || !win32_is_enabled(hwnd);
    // A push button looks pressed only while the mouse is still over it, whereas a check box shows
    // its state wherever the mouse is.
    bool pressed_look = pressed && (is_check() || mouse_inside);
    bool highlighted = (pressed_look || checked) && !disabled;
    // The offset shifts the icon and caption one pixel down-right while pressed, never when
    // disabled.
    int32_t offset = pressed_look && !disabled ? 1 : 0;
    RECT rect = client;
    if (flags & WIN32_BUTTON_FRAME) InflateRect(&rect, -1, -1);
    // The 15-pixel box is centred vertically at the left, e.g. a 20-pixel client gives top 2 and
    // bottom 17.
    RECT box{rect.left, rect.top + (rect.bottom - rect.top - check_size) / 2, rect.left + check_size, 0};
    box.bottom = box.top + check_size;
    if (!(flags & WIN32_BUTTON_FLAT)) {
        if (is_check()) {
            // Cell 0 is used for every clear box, disabled or not, cell 1 for ticked and cell 3
            // for ticked and disabled. A command's checked state ticks the box just as pressed
            // does.
            int32_t cell = !(pressed_look || checked) ? 0 : disabled ? 3 : 1;
            plate_draw_cell(dc, PLATE_CHECK, cell, box);
            // Brush 1 fills above, below and right of the box, and the caption is drawn over the
            // right part.
            gdi_fill(dc, RECT{rect.left, rect.top, box.right, box.top}, 1);
            gdi_fill(dc, RECT{rect.left, box.bottom, box.right, rect.bottom}, 1);
            gdi_fill(dc, RECT{box.right, rect.top, rect.right, rect.bottom}, 1);
        } else {
            plate_draw_cell(dc, PLATE_BUTTON, highlighted ? 1 : 0, rect);
        }
    }
    bool has_icon = command && command->icon;
    // The icon canvas covers the whole client area and is built from the button plate, so it
    // paints over the plate or check cell drawn above.
    if (has_icon) {
        img_c plate;
        plate.load_plate(PLATE_BUTTON);
        button_canvas_t look{client.right, client.bottom, flags, highlighted, disabled,
                             !(flags & WIN32_BUTTON_NO_CAPTION), disabled ? 0 : offset};
        img_c canvas;
        if (button_canvas(look, plate, *command->icon, canvas)) gdi_draw_image(dc, canvas, 0, 0);
    }
    if (!(flags & WIN32_BUTTON_NO_CAPTION)) paint_caption(dc, rect, has_icon, disabled, highlighted, offset, box);
    // The frame is drawn last in brush 1, over the edges of the canvas.
    if (flags & WIN32_BUTTON_FRAME) {
        gdi_draw_hline(dc, 1, 0, client.right - 1, 1);
        gdi_draw_hline(dc, 1, client.bottom - 1, client.right - 1, 1);
        gdi_draw_vline(dc, 0, 0, client.bottom, 1);
        gdi_draw_vline(dc, client.right - 1, 0, client.bottom, 1);
    }
}

void win32_button_c::paint_caption(HDC dc, const RECT& rect, bool has_icon, bool disabled, bool highlighted,
                                   int32_t offset, const RECT& box) {
    std::string text;
    // A command's caption takes precedence over the window text.
    if (command) {
        text = command->caption.c_str();
    } else {
        char window_text[WIN32_WINDOW_TEXT_SIZE];
        win32_get_window_text(hwnd, window_text);
        text = window_text;
    }
    std::erase(text, '&');
    RECT client{};
    GetClientRect(hwnd, &client);
    char fitted[GDI_FIT_TEXT_SIZE];
    bool flat = (flags & WIN32_BUTTON_FLAT) != 0;
    // A check box's caption has the room right of the box.
    const int32_t room = flat ? client.right - client.bottom - flat_caption_margin
                         : is_check() ? client.right - box.right - check_caption_gap
                                      : client.right - push_caption_room;
    // Fitted in the font it is drawn in.
    const uint32_t font = flat ? uint32_t(GDI_TEXT_SMALL) : 0u;
    // For example, a flat 100 x 20 button leaves 100 - 20 - 4 = 76 pixels, and gdi_fit_text
    // shortens any wider caption.
    gdi_fit_text(text.c_str(), room, fitted, font);
    uint32_t look = font;
    // Disabled captions are embossed; only a highlighted flat push button draws black text.
    if (disabled)
        look |= GDI_TEXT_EMBOSSED;
    else if (highlighted && flat && !is_check())
        look |= GDI_TEXT_BLACK;
    // Check captions start right of the box. Icon buttons place the caption 3 pixels past the
    // client-height square the icon occupies; others centre it on the button.
    if (is_check())
        gdi_text_out(dc, box.right + check_caption_gap, box.bottom / 2 + 4, fitted, look | GDI_TEXT_BASELINE);
    else if (has_icon)
        gdi_text_out(dc, offset + client.bottom + 3, rect.bottom / 2 + offset + 4, fitted, look | GDI_TEXT_BASELINE);
    else
        gdi_text_out(dc, offset + rect.right / 2, rect.bottom / 2 + offset + 4, fitted,
                     look | GDI_TEXT_CENTER_BASELINE);
}
