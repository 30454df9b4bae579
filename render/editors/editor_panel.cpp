/*
 * Implements the shared base of the editor panels: a child window painted with the panel
 * background, creation under the host's window, and a record of which row window each block was
 * bound to. bind_row attaches a block to a row and records the pair. rebind_row moves an existing
 * row to another block. The destructor walks the record and clears a block's window only where it
 * still names the recorded row. Free helpers turn fixed, fill and cell items into
 * win32_layout_c::add calls, choosing height or width by whether the layout is a vertical list.
 */
#include "render/editors/editor_panel.h"

#include <algorithm>

#include "ui/gdi.h"
#include "ui/layout_list.h"
#include "ui/pblock/pblock.h"
#include "ui/wnd_calls.h"

void editor_plain_c::wm_paint(HDC dc) {
    RECT area{};
    GetClientRect(hwnd, &area);
    // wm_erasebkgnd returns true without drawing, so this fill is the only background the panel
    // gets.
    gdi_fill(dc, area, 1);
}

editor_panel_c::~editor_panel_c() {
    // The rows went with the derived panel; their handles may soon name
    // other windows.
    for (const bound_t& b : bound)
        if (b.block->window == b.row) b.block->window = nullptr;
}

void editor_panel_c::resize(int32_t width, int32_t height) {
    // SWP_NOMOVE keeps the position the host gave, so only the size changes.
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOOWNERZORDER);
}

void editor_panel_c::show() { win32_show(hwnd, 1); }

bool editor_panel_c::create_panel(void* new_instance, pwindow_t parent) {
    instance = static_cast<HINSTANCE>(new_instance);
    // The window gets an empty title and the child style; the result tells the derived create
    // whether to go on building controls.
    return editor_plain_c::create(instance, static_cast<HWND>(parent), "", OZMSDK_WND_CHILD);
}

void editor_panel_c::bind_row(win32_wnd_c& row, pblock_c& shown) {
    row.attach_pblock(&shown);
    bound.push_back({&shown, row.hwnd});
}

// Every record for this row is moved to the new block, and the old block's window is cleared only
// where it still points at the row, so a block rebound elsewhere meanwhile keeps its window.
void editor_panel_c::rebind_row(win32_wnd_c& row, pblock_c& shown) {
    for (bound_t& b : bound) {
        if (b.row != row.hwnd) continue;
        if (b.block->window == b.row) b.block->window = nullptr;
        b.block = &shown;
    }
    // Detaching first and then reattaching makes the row's controls take the new block's values.
    row.attach_pblock(nullptr);
    // Bound to the row's window already: its lists are not filled twice.
    shown.window = row.hwnd;
    row.attach_pblock(&shown);
}

void editor_panel_c::take_value(pblock_c* holder, pvalue_c* edited) {
    block = holder;
    value = edited;
}

namespace {

// Only a win32_vlist_c counts as vertical; any other layout is treated as horizontal.
bool is_vertical(const win32_layout_c* layout) { return dynamic_cast<const win32_vlist_c*>(layout) != nullptr; }

}  // namespace

void layout_fixed(win32_layout_c* layout, HWND window, int32_t size, int32_t y_margin) {
    // The size goes into the height argument for a vertical list and into the width argument
    // otherwise.
    if (is_vertical(layout))
        layout->add(window, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, size, 0, 0, y_margin);
    else
        layout->add(window, WIN32_LAYOUT_FIXED_WIDTH, 0, size, 0, 0, 0, y_margin);
}

void layout_fill(win32_layout_c* layout, HWND window, int32_t y_margin) {
    layout->add(window, 0, 0, 0, 0, 1, 0, y_margin);
}

void layout_cell(win32_layout_c* layout, HWND window, int32_t cell, int32_t fixed_width) {
    // Like layout_fill, a cell takes a share of 1; a nonzero fixed_width adds the fixed-width flag
    // and passes that width.
    layout->add(window, fixed_width ? WIN32_LAYOUT_FIXED_WIDTH : 0, cell, fixed_width, 0, 1, 0, 0);
}

int32_t editor_button_grid_width(const win32_button_c* buttons, int32_t count, int32_t columns) {
    int32_t widest = 0;
    for (int32_t k = 0; k < count; ++k) {
        char caption[WIN32_WINDOW_TEXT_SIZE];
        win32_get_window_text(buttons[k].hwnd, caption);
        widest = std::max(widest, win32_button_width(caption));
    }
    // The widest caption sets every column: 3 columns with a widest caption of 60 pixels give 180,
    // and a count of 0 gives 0.
    return columns * widest;
}
