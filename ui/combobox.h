#pragma once
// A drop-down selector answering CB_ADDSTRING, CB_SETCURSEL, CB_GETCURSEL,
// CB_SHOWDROPDOWN and CB_GETDROPPEDSTATE. A click opens a pop-up list of the
// entries below the box (or above it when more of the list fits there);
// choosing an entry selects it and tells the parent with CBN_SELCHANGE.
// Escape closes the list, the selection kept, the box holding the keys. A
// click that closes the open list by taking its focus does not reopen it.

#include "foundation/vector.h"
#include "ui/listbox.h"

class win32_combobox_c;

// Whether a click on the box at `now` (os_tick_ms) opens the list last
// closed at close_time (-1: never): not within 100 ms of the closing, which
// that click may have caused by taking the list's focus. A clock gone back
// opens it.
bool combobox_click_opens(int32_t now, int32_t close_time);

// The pop-up list of a combo box; every way it ends goes through the
// owner's CB_SETCURSEL.
class win32_combobox_listbox_c : public win32_listbox_c {
public:
    explicit win32_combobox_listbox_c(win32_combobox_c* combo) : owner(combo) {}

    void on_click(listbox_row_t* row) override;
    void wm_killfocus(HWND gets) override;
    // Asks the message loop for Escape (WM_GETDLGCODE), which closes it.
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
    void wm_keydown(LPARAM lparam, int32_t key) override;

    win32_combobox_c* owner;  // not owned
};

class win32_combobox_c : public win32_wnd_c {
public:
    win32_combobox_c() : entries(int32_t(sizeof(str_c*)), 32) {}
    // Closes an open list and frees the entries.
    ~win32_combobox_c() override;

    // Entries arrive with CB_ADDSTRING; an index beyond them (CB_SETCURSEL)
    // leaves no entry selected.
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
    void wm_paint(HDC dc) override;
    void wm_lbuttondown(int32_t keys, POINT point) override;
    void wm_enable(bool enabled) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    int32_t count() const { return entries.cnt(); }
    // The width at which every entry shows whole (0 without entries).
    int32_t least_width() const;
    const char* entry(int32_t index) const;  // null outside the entries

    int32_t selection = -1;
    int32_t close_time = -1;  // os_tick_ms when the list last closed
    vector_c entries;         // str_c*, owned
    win32_combobox_listbox_c* drop_down = nullptr;  // owned, open while set

private:
    void open_list();
    void close_list();
    // CB_SHOWDROPDOWN with FALSE: the box takes the keys back from the list
    // it closes, as nothing else would hold them.
    void roll_up();
    // The selection change of CB_SETCURSEL; answers like the message.
    LRESULT set_cur_sel(int32_t index);
};
