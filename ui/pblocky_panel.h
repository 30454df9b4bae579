#pragma once
// The panels of several blocks of one pblocky_c object stacked in a column,
// optionally with a scroll bar beside it. The object owns the panels: the
// stack in one of its panel slots, each block's panel in its automation slot.

#include <cstdint>
#include <functional>

#include "ui/pblock/pblock_ui.h"
#include "ui/wnd.h"

class pblocky_c;
class win32_scrollbar_c;

constexpr int32_t PBLOCKY_PANEL_GAP = 12;  // pixels between stacked panels

class pblocky_panel_c : public win32_wnd_c, public ppanel_c {
public:
    ~pblocky_panel_c() override;

    // Moves the column under the panel.
    void wm_vscroll(HWND control, int32_t request) override;
    // The column's content is this high: the scroll bar's range and the
    // column's height follow.
    void take_content_height(int32_t height);

    win32_wnd_c* inner = nullptr;             // owned: holds the block panels
    win32_scrollbar_c* scroll_bar = nullptr;  // owned, or null
    int32_t content_height = 0;
    // Told the new content height when a block panel's height changed
    // (its rows laid out again for the width or for a longer text).
    std::function<void(int32_t)> height_changed;
};

// The column inside a stack holding the block panels; the stack's content
// height follows the heights its layout gives them.
class pblocky_column_c : public win32_wnd_c {
public:
    explicit pblocky_column_c(pblocky_panel_c* stack) : owner(stack) {}

    void wm_size(int32_t type, int32_t width, int32_t height) override;

    pblocky_panel_c* owner;  // the stack that owns this column
};

// Stacks the panels of blocks first..last (last < 0: the object's last
// block) in the panel slot (0..3); nothing when that slot is already taken.
void pblocky_create_panel(pblocky_c* object, HINSTANCE instance, HWND parent, bool scrollable, int32_t slot,
                          int32_t first, int32_t last);
// Deletes every panel of the object, leaving the slots empty.
void pblocky_destroy_panels(pblocky_c* object);
// The panels of `from` go over to `to`, an object of the same kind without
// panels of its own (the same camera of another frame), and show its
// blocks in the controls they have: only the controls whose values differ
// are written. False, moving nothing, when a panel cannot show `to`'s block
// (another kind of object) or `to` has panels.
bool pblocky_move_panels(pblocky_c* from, pblocky_c* to);
// win32_automation_c::enable on each block panel that exists.
void pblocky_enable_panels(pblocky_c* object, bool all, int32_t mask);
