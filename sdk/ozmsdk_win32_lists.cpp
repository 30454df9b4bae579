/*
 * Wraps the toolkit's list box and thumbnail list behind SDK handles. Each handle owns its wrapped
 * object, built with a pointer back to the handle, so selection and click events reach the
 * handle's virtual handlers, whose defaults here do nothing. Every method unwraps first and
 * returns a neutral value (-1, 0 or false) when no object exists. Calls that may throw run under
 * sdk_guarded. List rows take one text per column, and thumbnails are copied as RGB8 with red and
 * blue exchanged.
 */
#include <cstdarg>

#include "foundation/image/img.h"
#include "ozmsdk_img.h"
#include "ozmsdk_widgets.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_module.h"
#include "sdk/sdk_unwrap.h"
#include "sdk/wrapped_lists.h"

namespace {

// The most columns a row can have, and the number of text slots passed to the list.
constexpr int max_columns = 8;

wrapped_win32_listbox_c* listbox_of(ozmsdk_win32_listbox_c* handle) {
    // Null when the constructor failed to make the list.
    return static_cast<wrapped_win32_listbox_c*>(sdk_unwrap<win32_wnd_c>(handle));
}

wrapped_win32_thumblist_c* thumblist_of(ozmsdk_win32_thumblist_c* handle) {
    return static_cast<wrapped_win32_thumblist_c*>(sdk_unwrap<win32_wnd_c>(handle));
}

}  // namespace

ozmsdk_win32_listbox_c::ozmsdk_win32_listbox_c() {
    internal = sdk_guarded<void*>(nullptr, [this] { return static_cast<win32_wnd_c*>(new wrapped_win32_listbox_c(this)); });
}

ozmsdk_win32_listbox_c::~ozmsdk_win32_listbox_c() { delete static_cast<win32_wnd_c*>(internal); }

// The default handlers ignore their events; a client overrides the ones it needs.
void ozmsdk_win32_listbox_c::on_selchanged(int64_t) {}
void ozmsdk_win32_listbox_c::on_click(int64_t) {}
void ozmsdk_win32_listbox_c::on_rclick(int64_t) {}
void ozmsdk_win32_listbox_c::on_dblclk(int64_t) {}

bool ozmsdk_win32_listbox_c::create(HWND parent) {
    auto* list = listbox_of(this);
    return list && sdk_guarded(false, [&] { return list->create(sdk_instance(), parent, 0); });
}

void ozmsdk_win32_listbox_c::add_column(const char* title, int width) {
    if (auto* list = listbox_of(this)) sdk_guarded([&] { list->add_column(title ? title : "", width); });
}

void ozmsdk_win32_listbox_c::add_checkbox(const char* title, int width, int icon) {
    if (auto* list = listbox_of(this)) sdk_guarded([&] { list->add_checkbox(title ? title : "", width, icon); });
}

int ozmsdk_win32_listbox_c::add_icon(ozmsdk_cmd_ui_c::ICON_ID icon) {
    auto* list = listbox_of(this);
    // -1 when there is no list or the call throws.
    return list ? sdk_guarded(-1, [&] { return list->add_icon(icon); }) : -1;
}

void ozmsdk_win32_listbox_c::add(bool redraw, int icon, int64_t data, const char* text, ...) {
    auto* list = listbox_of(this);
    if (!list) return;
    // The number of texts read follows the current column count. The caller must pass exactly one
    // text per column, text included.
    const int columns = list->nc();
    // With no columns, or more than 8, the row is dropped before any variadic argument is read.
    if (columns < 1 || columns > max_columns) return;
    // Slots beyond the column count stay null.
    const char* texts[max_columns] = {text};
    va_list more;
    va_start(more, text);
    for (int c = 1; c < columns; ++c) texts[c] = va_arg(more, const char*);
    va_end(more);
    // An icon index the list does not hold shows no icon.
    const int shown = icon >= 0 && icon < int(list->icons.size()) ? icon : -1;
    sdk_guarded([&] {
        // All eight slots are passed, and unused ones are null.
        list->add(redraw, shown, data, {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7]});
    });
}

void ozmsdk_win32_listbox_c::select(int row, bool redraw) {
    if (auto* list = listbox_of(this)) list->select(row, redraw);
}

int ozmsdk_win32_listbox_c::get_cur_sel() {
    auto* list = listbox_of(this);
    // -1 when there is no list.
    return list ? list->get_cur_sel() : -1;
}

int ozmsdk_win32_listbox_c::nr() {
    auto* list = listbox_of(this);
    return list ? list->nr() : 0;
}

int ozmsdk_win32_listbox_c::nc() {
    auto* list = listbox_of(this);
    return list ? list->nc() : 0;
}

void ozmsdk_win32_listbox_c::remove_all(bool redraw) {
    if (auto* list = listbox_of(this)) list->remove_all(redraw);
}

bool ozmsdk_win32_listbox_c::is_checked(int row, int column) {
    auto* list = listbox_of(this);
    // False when there is no list.
    return list && list->is_checked(row, column);
}

ozmsdk_win32_thumblist_c::ozmsdk_win32_thumblist_c(int width, int height, int margin) {
    internal = sdk_guarded<void*>(nullptr, [&] {
        return static_cast<win32_wnd_c*>(new wrapped_win32_thumblist_c(this, width, height, margin));
    });
}

ozmsdk_win32_thumblist_c::~ozmsdk_win32_thumblist_c() { delete static_cast<win32_wnd_c*>(internal); }

void ozmsdk_win32_thumblist_c::on_selchanged(int64_t) {}
void ozmsdk_win32_thumblist_c::on_click(int64_t) {}
void ozmsdk_win32_thumblist_c::on_rclick(int64_t) {}
void ozmsdk_win32_thumblist_c::on_dblclk(int64_t) {}
void ozmsdk_win32_thumblist_c::on_rdblclk(int64_t) {}

bool ozmsdk_win32_thumblist_c::create(HWND parent) {
    auto* list = thumblist_of(this);
    return list && sdk_guarded(false, [&] { return list->create(sdk_instance(), parent, 0); });
}

void ozmsdk_win32_thumblist_c::add(bool redraw, const char* text, ozmsdk_img_c& image, int64_t data, int kind,
                                   bool draggable) {
    auto* list = thumblist_of(this);
    const img_c* source = sdk_unwrap<img_c>(&image);
    if (!list || !source) return;
    sdk_guarded([&] {
        img_c copy;
        // Works on a copy of the client's image, converted to RGB8 if needed. If the copy or the
        // conversion fails, the item is not added.
        if (!copy.copy(*source) || (copy.format != OZMSDK_IMG_FORMAT_RGB8 && !copy.convert(OZMSDK_IMG_FORMAT_RGB8)))
            return;
        copy.swap(0, 2);  // a client's image is red first; the list draws blue first
        // The toolkit drags items of a non-zero kind.
        list->add(redraw, text ? text : "", copy, data, draggable ? kind : 0, true);
    });
}

void ozmsdk_win32_thumblist_c::remove_all(bool redraw) {
    if (auto* list = thumblist_of(this)) list->remove_all(redraw);
}

int64_t ozmsdk_win32_thumblist_c::get_cur_sel() {
    auto* list = thumblist_of(this);
    // 0 when there is no list, the same value an empty list reports.
    return list ? list->get_cur_sel() : 0;
}
