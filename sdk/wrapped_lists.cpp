/*
 * Each selection and click slot of the toolkit listbox and thumbnail list calls the client's
 * handler with the entry's user data, inside sdk_guarded so client exceptions end here. A null row
 * or item, such as one from a cleared selection, reaches the client as 0. A client that stores 0
 * as real user data therefore gets the same value as for no entry.
 */
#include "sdk/wrapped_lists.h"

#include "ozmsdk_widgets.h"
#include "sdk/sdk_guard.h"

namespace {

// The user data of a row or item; a selection that was cleared has none.
template <typename T>
int64_t data_of(const T* entry) {
    return entry ? entry->user_data : 0;
}

}  // namespace

void wrapped_win32_listbox_c::on_selchanged(listbox_row_t* row) {
    // The row is read only during this call, so capturing by reference is enough.
    sdk_guarded([&] { client->on_selchanged(data_of(row)); });
}

void wrapped_win32_listbox_c::on_click(listbox_row_t* row) {
    sdk_guarded([&] { client->on_click(data_of(row)); });
}

void wrapped_win32_listbox_c::on_rclick(listbox_row_t* row) {
    sdk_guarded([&] { client->on_rclick(data_of(row)); });
}

void wrapped_win32_listbox_c::on_dblclk(listbox_row_t* row) {
    sdk_guarded([&] { client->on_dblclk(data_of(row)); });
}

void wrapped_win32_thumblist_c::on_selchanged(thumblist_item_t* item) {
    sdk_guarded([&] { client->on_selchanged(data_of(item)); });
}

void wrapped_win32_thumblist_c::on_click(thumblist_item_t* item) {
    sdk_guarded([&] { client->on_click(data_of(item)); });
}

void wrapped_win32_thumblist_c::on_rclick(thumblist_item_t* item) {
    sdk_guarded([&] { client->on_rclick(data_of(item)); });
}

void wrapped_win32_thumblist_c::on_dblclk(thumblist_item_t* item) {
    sdk_guarded([&] { client->on_dblclk(data_of(item)); });
}

void wrapped_win32_thumblist_c::on_rdblclk(thumblist_item_t* item) {
    sdk_guarded([&] { client->on_rdblclk(data_of(item)); });
}
