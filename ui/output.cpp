#include "ui/output.h"

#include <algorithm>

#include "ui/gdi.h"

namespace {

// The text starts 4 px into its column and may take all but 8 px of it.
constexpr int32_t text_margins = 8;
constexpr int32_t narrowest_column = 100;

}  // namespace

win32_output_c::win32_output_c() {
    add_column("Text", narrowest_column);
    row_height = 10;
}

bool win32_output_c::create(HINSTANCE instance, HWND parent) {
    // A pixel above the ascent and one below the descent; the fixed font is
    // drawn 3 px below the y it is given.
    const TEXTMETRICA font = gdi_text_metrics(GDI_TEXT_FIXED);
    row_height = std::max<int32_t>(row_height, font.tmAscent + font.tmDescent + 2);
    text_y = 1 + font.tmAscent - 3;
    return win32_listbox_c::create(instance, parent,
                                   WIN32_LIST_NO_HEADER | WIN32_LIST_NO_ICONS | WIN32_LIST_NO_SELECTION |
                                       WIN32_LIST_FOLLOW_END | WIN32_LIST_FIXED_FONT);
}

void win32_output_c::append(const char* text) {
    if (!text || !*text) return;
    const SIZE shown = gdi_text_extent(text + listbox_line_style(text).skip, GDI_TEXT_FIXED);
    columns[0].width = std::max<int32_t>(columns[0].width, shown.cx + text_margins + 1);
    add(true, -1, 0, {text});
}

void win32_output_c::reset() {
    remove_all(true);
    columns[0].width = narrowest_column;
}
