/*
 * Declares listbox and thumbnail-list subclasses that keep a pointer back to their client handle
 * and override the toolkit's selection and click slots. Neither class deletes the client, which
 * must stay alive while the list can still call it.
 */
#pragma once
// The toolkit lists behind ozmsdk_win32_listbox_c and
// ozmsdk_win32_thumblist_c: their selection and click slots call the
// client's with the row's or item's user data.

#include "ui/listbox.h"
#include "ui/thumblist.h"

class ozmsdk_win32_listbox_c;
class ozmsdk_win32_thumblist_c;

class wrapped_win32_listbox_c : public win32_listbox_c {
public:
    explicit wrapped_win32_listbox_c(ozmsdk_win32_listbox_c* owner) : client(owner) {}

    void on_selchanged(listbox_row_t* row) override;
    void on_click(listbox_row_t* row) override;
    void on_rclick(listbox_row_t* row) override;
    void on_dblclk(listbox_row_t* row) override;

    // Set once by the constructor; each override dereferences it without a null check.
    ozmsdk_win32_listbox_c* client;
};

class wrapped_win32_thumblist_c : public win32_thumblist_c {
public:
    // Width, height and margin pass unchanged to the toolkit thumbnail list.
    wrapped_win32_thumblist_c(ozmsdk_win32_thumblist_c* owner, int32_t width, int32_t height, int32_t margin)
        : win32_thumblist_c(width, height, margin), client(owner) {}

    void on_selchanged(thumblist_item_t* item) override;
    void on_click(thumblist_item_t* item) override;
    void on_rclick(thumblist_item_t* item) override;
    void on_dblclk(thumblist_item_t* item) override;
    // Only the thumbnail list forwards a right double click.
    void on_rdblclk(thumblist_item_t* item) override;

    ozmsdk_win32_thumblist_c* client;
};
