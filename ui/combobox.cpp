/*
 * Implements a combo box drawn by the toolkit, its entries owned str_c copies in a vector. A click
 * creates a win32_combobox_listbox_c pop-up. Every way the list ends leads to close_list, which
 * deletes it and stamps close_time: a chosen row, a lost focus (CB_SETCURSEL with -1), or Escape
 * posting CB_SHOWDROPDOWN FALSE. combobox_click_opens reads that stamp so the click that took the
 * list's focus does not reopen it. set_cur_sel is the one place the selection changes and the
 * parent is told with CBN_SELCHANGE.
 */
#include "ui/combobox.h"

#include <algorithm>

#include "foundation/os.h"
#include "ui/gdi.h"
#include "ui/plate_cell.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t reopen_delay_ms = 100;
constexpr int32_t list_flags = WIN32_LIST_NO_HEADER | WIN32_LIST_NO_ICONS | WIN32_LIST_HOVER |
                               WIN32_LIST_ALT_BACKGROUND;

}  // namespace

// Closed at 1000, a click at 1050 or at 1100 does not open the list, since only more than 100 ms
// opens; 1101 does. A tick below close_time opens it at once.
bool combobox_click_opens(int32_t now, int32_t close_time) {
    return close_time == -1 || now < close_time || now - close_time > reopen_delay_ms;
}

void win32_combobox_listbox_c::on_click(listbox_row_t* row) {
    // The owner deletes this list before it returns.
    if (row) win32_send_message(owner->hwnd, CB_SETCURSEL, WPARAM(row->user_data), 0);
}

void win32_combobox_listbox_c::wm_killfocus(HWND) {
    // -1 ends the list without touching the selection, since set_cur_sel returns after closing for
    // any negative index.
    win32_send_message(owner->hwnd, CB_SETCURSEL, WPARAM(-1), 0);
}

LRESULT win32_combobox_listbox_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    // For WM_GETDLGCODE, lparam is the message being asked about and may be null, so it is read
    // only after that check.
    const auto* asked = reinterpret_cast<const MSG*>(lparam);
    if (message == WM_GETDLGCODE && asked && asked->message == WM_KEYDOWN && asked->wParam == VK_ESCAPE)
        return DLGC_WANTMESSAGE;
    return win32_listbox_c::on_message(message, wparam, lparam);
}

void win32_combobox_listbox_c::wm_keydown(LPARAM, int32_t key) {
    // Posted: closing deletes this list, which is still handling the key.
    if (key == VK_ESCAPE) PostMessageA(owner->hwnd, CB_SHOWDROPDOWN, FALSE, 0);
}

win32_combobox_c::~win32_combobox_c() {
    close_list();
    // The list is closed first because it points back to this box; each entry was allocated by
    // CB_ADDSTRING.
    for (int32_t i = 0; i < entries.cnt(); ++i) delete *static_cast<str_c**>(entries.buf(i));
}

const char* win32_combobox_c::entry(int32_t index) const {
    if (index < 0 || index >= entries.cnt()) return nullptr;
    return (*static_cast<str_c* const*>(entries.buf(index)))->c_str();
}

void win32_combobox_c::close_list() {
    if (!drop_down) return;
    close_time = os_tick_ms();
    // Cleared first: destroying the focused list may report its focus loss.
    win32_combobox_listbox_c* list = drop_down;
    drop_down = nullptr;
    delete list;
    win32_invalidate(hwnd);
}

// The list is closed before any answer. Negative indices change nothing, indices past the entries
// clear the selection and answer CB_ERR, and the current index is ignored. The selection is stored
// before the parent is told, so a parent asking CB_GETCURSEL in reply sees the new value.
LRESULT win32_combobox_c::set_cur_sel(int32_t index) {
    close_list();
    if (index < 0) return 0;
    if (index >= entries.cnt()) {
        // A stored index that no longer names an entry.
        if (selection != -1) win32_invalidate(hwnd);
        selection = -1;
        return CB_ERR;
    }
    if (index == selection) return 0;
    selection = index;
    if (!hwnd) return 0;
    // The control id is cut to 16 bits as the low word of the command's wparam.
    win32_send_message(win32_get_parent(hwnd), WM_COMMAND,
                       MAKEWPARAM(uint16_t(win32_get_ctrl_id(hwnd)), CBN_SELCHANGE), LPARAM(index));
    win32_invalidate(hwnd);
    return 0;
}

LRESULT win32_combobox_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case CB_ADDSTRING: {
        str_c* text = new str_c;
        text->set(reinterpret_cast<const char*>(lparam));
        entries.add(&text);
        return 0;
    }
    case CB_SETCURSEL: return set_cur_sel(int32_t(wparam));
    case CB_GETCURSEL: return selection;
    case CB_SHOWDROPDOWN:
        // FALSE closes; any other value opens unless the list is already open; TRUE is answered
        // either way.
        if (!wparam)
            roll_up();
        else if (!drop_down)
            open_list();
        return TRUE;
    case CB_GETDROPPEDSTATE: return drop_down != nullptr;
    default: return 0;
    }
}

void win32_combobox_c::wm_lbuttondown(int32_t, POINT) {
    if (!drop_down && combobox_click_opens(os_tick_ms(), close_time)) open_list();
    win32_invalidate(hwnd);
}

void win32_combobox_c::open_list() {
    drop_down = new win32_combobox_listbox_c(this);
    drop_down->list_flags = list_flags;
    // On a failed create the list is deleted and drop_down cleared, so the box reports itself
    // closed.
    if (!drop_down->create_popup(GetModuleHandleA(nullptr), hwnd, 0)) {
        delete drop_down;
        drop_down = nullptr;
        return;
    }
    drop_down->add_column("combobox", 100);
    for (int32_t i = 0; i < entries.cnt(); ++i) drop_down->add(false, -1, i, {entry(i)});
    drop_down->select(selection, false);
    int32_t h = drop_down->content_height();
    RECT box = win32_window_rect(hwnd);
    // The list takes the side with more room, ties going below. With the screen bottom at 768, the
    // box at 700 to 720 and a 200-pixel list: below is 48 and above is 200, so it opens upward
    // from 500 to 700.
    int32_t below = std::min(int32_t(win32_screen_rect().bottom - box.bottom), h);
    int32_t above = std::min(h, int32_t(box.top));
    int32_t width = box.right - box.left;
    if (below < above)
        win32_move(drop_down->hwnd, box.left, box.top - above, width, above);
    else
        win32_move(drop_down->hwnd, box.left, box.bottom, width, below);
    drop_down->update_scrollbars();
    win32_show(drop_down->hwnd, 1);
    // The focus goes to the list so that its focus loss ends it.
    SetFocus(drop_down->hwnd);
}

void win32_combobox_c::roll_up() {
    // The list's focus loss closes it.
    if (drop_down && GetFocus() == drop_down->hwnd) SetFocus(hwnd);
    close_list();
}

void win32_combobox_c::wm_enable(bool) { win32_invalidate(hwnd); }

int32_t win32_combobox_c::least_width() const {
    int32_t widest = 0;
    for (int32_t i = 0; i < count(); ++i) widest = std::max(widest, int32_t(gdi_text_extent(entry(i)).cx));
    // The paint below keeps 24 pixels beside the text (9 before it, the
    // drop arrow after it) and shortens a text that fills the rest.
    return widest > 0 ? widest + 25 : 0;
}

void win32_combobox_c::wm_paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    bool open = drop_down != nullptr;
    bool enabled = win32_is_enabled(hwnd);
    plate_draw_cell(dc, PLATE_BUTTON, open ? 1 : 0, client);
    // c is 1 while closed and 0 while open, so the text and arrow shift one pixel as the plate
    // changes.
    int32_t c = open ? 0 : 1;
    int32_t w = client.right;
    int32_t h = client.bottom;
    if (const char* text = entry(selection)) {
        char fitted[GDI_FIT_TEXT_SIZE];
        gdi_fit_text(text, w - 24, fitted);
        uint32_t look = open ? uint32_t(GDI_TEXT_BLACK) : enabled ? 0u : uint32_t(GDI_TEXT_EMBOSSED);
        gdi_text_out(dc, 9 - c, h / 2 + 5 - c, fitted, look | GDI_TEXT_BASELINE);
    }
    int32_t color = !enabled ? 2 : open ? 6 : 10;
    // Four lines each 2 pixels shorter at either end (8, 6, 4 and 2 between start and end) draw
    // the downward arrow.
    for (int32_t i = 0; i < 4; ++i) gdi_draw_hline(dc, w - 12 - c + i, h / 2 - c + i, w - 5 - c - i + 1, color);
}
