/*
 * Builds and runs column stacks of block panels for a pblocky_c object. pblocky_create_panel puts
 * a pblocky_column_c, and optionally a scroll bar, in a horizontal list inside a pblocky_panel_c.
 * It then makes one win32_automation_c per block in a vertical list inside the column. When the
 * column is resized, it sums its fixed item heights and passes the total to take_content_height,
 * which sets the scroll range and the column's height; wm_vscroll then shifts the column. The
 * object holds stacks in its panel slots and block panels in its automation slots, and the other
 * functions delete, move or enable them.
 */
#include "ui/pblocky_panel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/layout_list.h"
#include "ui/pblock/pblocky.h"
#include "ui/pblock_panel.h"
#include "ui/scrollbar.h"
#include "ui/wnd_calls.h"

// Only the column and scroll bar are deleted here; the block panels stay in the object's
// automation slots.
pblocky_panel_c::~pblocky_panel_c() {
    delete inner;
    delete scroll_bar;
}

void pblocky_panel_c::wm_vscroll(HWND, int32_t) {
    // The column is moved up by the scroll position, so position 40 puts its top at -40.
    if (scroll_bar && inner) win32_set_pos(inner->hwnd, 0, -scroll_bar->position);
}

void pblocky_panel_c::take_content_height(int32_t height) {
    content_height = height;
    if (!scroll_bar || !inner) return;
    // The upper half of the client size is used as the page, the stack's visible height.
    scroll_bar->set_range(height, int32_t(win32_client_size(hwnd) >> 32), false);
    // The column keeps its width and takes the full content height, which can exceed the stack.
    win32_resize(inner->hwnd, int32_t(win32_client_size(inner->hwnd) & 0xFFFFFFFF), height);
}

void pblocky_column_c::wm_size(int32_t type, int32_t width, int32_t height) {
    win32_wnd_c::wm_size(type, width, height);
    if (!layout) return;
    int32_t needed = 0;
    // Both block panels and gaps are added with the fixed-height flag, so their sum is the whole
    // content height.
    for (list_node_t* node = layout->items.first; node; node = node->next) {
        const auto* item = static_cast<const win32_layout_item_t*>(node->data);
        if (item->flags & WIN32_LAYOUT_FIXED_HEIGHT) needed += item->height;
    }
    // content_height is set before take_content_height resizes the column, so a wm_size caused by
    // that resize ends here.
    if (needed == owner->content_height) return;
    owner->take_content_height(needed);
    if (owner->height_changed) owner->height_changed(needed);
}

namespace {

// The block's panel is going: a stack of another slot that shows it keeps
// an empty place instead of its handle.
void leave_stacks(pblocky_c* object, int32_t block) {
    // Only a win32_automation_c that has a window can be in a layout.
    auto* automation = dynamic_cast<win32_automation_c*>(object->automation[block]);
    if (!automation || !automation->hwnd) return;
    for (ppanel_c* slot : object->panels) {
        auto* stack = dynamic_cast<pblocky_panel_c*>(slot);
        if (stack && stack->inner && stack->inner->layout) stack->inner->layout->forget(automation->hwnd);
    }
}

}  // namespace

void pblocky_create_panel(pblocky_c* object, HINSTANCE instance, HWND parent, bool scrollable, int32_t slot,
                          int32_t first, int32_t last) {
    // An out-of-range or occupied slot leaves the object unchanged.
    if (slot < 0 || slot >= pblocky_c::panel_slots || object->panels[slot]) return;
    int32_t count = std::clamp(object->block_count(), 0, pblocky_c::max_blocks);
    // For example, with 5 blocks, last -1 or 9 becomes 4; with none, last is -1 and no block is
    // added.
    if (last < 0 || last >= count) last = count - 1;
    first = std::max(first, 0);

    auto* panel = new pblocky_panel_c;
    // The stack is stored before create, so pblocky_destroy_panels deletes it even if create
    // fails.
    object->panels[slot] = panel;
    if (!panel->create(instance, parent, "", OZMSDK_WND_CHILD)) return;
    panel->inner = new pblocky_column_c(panel);
    panel->inner->create(instance, panel->hwnd, "", OZMSDK_WND_CHILD);
    auto* row = new win32_hlist_c;
    row->add(panel->inner->hwnd, 0, 4, 100, 100, 50, 0, 0);
    if (scrollable) {
        panel->scroll_bar = new win32_scrollbar_c;
        panel->scroll_bar->create(instance, panel->hwnd, 1);
        // The windowless fixed-width item leaves a gap before the scroll bar.
        row->add(nullptr, WIN32_LAYOUT_FIXED_WIDTH, 3, 4, 100, 50, 0, 0);
        row->add(panel->scroll_bar->hwnd, WIN32_LAYOUT_FIXED_WIDTH, 3, 8, 100, 50, 0, 0);
    }
    panel->attach(row);
    win32_show(panel->inner->hwnd, 1);
    if (panel->scroll_bar) win32_show(panel->scroll_bar->hwnd, 1);

    auto* column = new win32_vlist_c;
    std::vector<win32_automation_c*> stacked;
    int32_t height = 0;
    for (int32_t b = first; b <= last; b++) {
        // A block shows in one panel at a time.
        leave_stacks(object, b);
        delete object->automation[b];
        auto* automation = new win32_automation_c;
        object->automation[b] = automation;
        stacked.push_back(automation);
        automation->create(instance, panel->inner->hwnd, &object->blocks[b], 0);
        // Every block except the first is preceded by a gap: heights 100, 80 and 60 give
        // 100+12+80+12+60 = 264.
        if (b > first) {
            column->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 1, 100, PBLOCKY_PANEL_GAP, 50, 0, 0);
            height += PBLOCKY_PANEL_GAP;
        }
        column->add(automation->hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 1, 100, automation->inner_h, 50, 0, 0);
        height += automation->inner_h;
    }
    // With the total set before attach, a wm_size the column gets before take_content_height finds
    // no change.
    panel->content_height = height;
    panel->inner->attach(column);
    for (win32_automation_c* automation : stacked) win32_show(automation->hwnd, 1);
    panel->take_content_height(height);
    win32_show(panel->hwnd, 1);
}

void pblocky_destroy_panels(pblocky_c* object) {
    for (ppanel_c*& panel : object->panels) {
        delete panel;
        panel = nullptr;
    }
    // Every slot is nulled, so a later create or move finds it empty.
    for (ppanel_c*& panel : object->automation) {
        delete panel;
        panel = nullptr;
    }
}

bool pblocky_move_panels(pblocky_c* from, pblocky_c* to) {
    // Blocks are only moved between two distinct objects with equal clamped block counts, and only
    // into an object with no panels.
    if (!from || !to || from == to) return false;
    const int32_t count = std::clamp(from->block_count(), 0, pblocky_c::max_blocks);
    if (count != std::clamp(to->block_count(), 0, pblocky_c::max_blocks)) return false;
    for (const ppanel_c* panel : to->panels)
        if (panel) return false;
    for (const ppanel_c* panel : to->automation)
        if (panel) return false;
    // All or nothing: every block panel must be able to show its new block.
    for (int32_t b = 0; b < pblocky_c::max_blocks; b++) {
        // All checks finish before anything moves, so a false result leaves both objects
        // untouched.
        if (!from->automation[b]) continue;
        const auto* automation = dynamic_cast<const win32_automation_c*>(from->automation[b]);
        if (b >= count || !automation || automation->block != &from->blocks[b] ||
            !automation->can_show(to->blocks[b]))
            return false;
    }
    for (int32_t b = 0; b < pblocky_c::max_blocks; b++) {
        // After the check loop, every non-null slot is a win32_automation_c, and each one is
        // pointed at its new block.
        if (auto* automation = dynamic_cast<win32_automation_c*>(from->automation[b]))
            automation->show_block(&to->blocks[b]);
        to->automation[b] = std::exchange(from->automation[b], nullptr);
    }
    // The stacks move unchanged and still hold the same block panel windows.
    for (int32_t slot = 0; slot < pblocky_c::panel_slots; slot++)
        to->panels[slot] = std::exchange(from->panels[slot], nullptr);
    return true;
}

void pblocky_enable_panels(pblocky_c* object, bool all, int32_t mask) {
    int32_t count = std::clamp(object->block_count(), 0, pblocky_c::max_blocks);
    // Blocks past the clamped count are skipped, and so are slots that are empty or hold another
    // kind of panel.
    for (int32_t b = 0; b < count; b++) {
        if (auto* automation = dynamic_cast<win32_automation_c*>(object->automation[b])) automation->enable(all, mask);
    }
}
