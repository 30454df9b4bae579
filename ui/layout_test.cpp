/*
 * Checks the list and docking layouts by placing hidden STATIC children of a test popup and
 * reading their rectangles back in the parent's client coordinates. Each test builds a layout with
 * add, then arranges or attaches it, and compares positions worked out from weights, fixed sizes
 * and margins. One test hooks the messages sent during an arrange to check that moves neither
 * paint nor copy pixels and that the holder is then invalidated whole.
 */
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ui/layout_docking.h"
#include "ui/layout_list.h"
#include "ui/wnd_testing.h"

namespace {

// A hidden parent with plain child windows whose placement is read back.
class layout_test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(make_test_popup(parent), nullptr); }

    // No WS_VISIBLE: the child is hidden unless a test shows it, and starts at 1 by 1.
    HWND child() {
        HWND made = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, parent.hwnd, nullptr, test_instance(),
                                    nullptr);
        EXPECT_NE(made, nullptr);
        return made;
    }

    static RECT placed(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        // GetWindowRect gives screen coordinates; mapping both corners to the parent makes them
        // comparable with the positions a layout passes to place.
        MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    static void expect_at(HWND window, LONG x, LONG y, LONG width, LONG height) {
        RECT rect = placed(window);
        EXPECT_EQ(rect.left, x);
        EXPECT_EQ(rect.top, y);
        EXPECT_EQ(rect.right - rect.left, width);
        EXPECT_EQ(rect.bottom - rect.top, height);
    }

    win32_wnd_c parent;
};

// 300 less the fixed 80 leaves 220; each weight of 50 out of 100 takes 110, so b starts at 110 and
// c at 190.
TEST_F(layout_test, hlist_shares_the_free_room_by_weight) {
    win32_hlist_c list;
    HWND a = child(), b = child(), c = child();
    list.add(a, 0, 0, 0, 0, 50, 0, 0);
    list.add(b, WIN32_LAYOUT_FIXED_WIDTH, 0, 80, 0, 0, 0, 0);
    list.add(c, 0, 0, 0, 0, 50, 0, 0);
    list.arrange(300, 20);
    expect_at(a, 0, 0, 110, 20);
    expect_at(b, 110, 0, 80, 20);
    expect_at(c, 190, 0, 110, 20);
}

// 101 less the fixed 1 leaves 100 for three weights of 1: 33 each, the spacer holding 33 to 66, d
// at 99, and pixel 100 left empty.
TEST_F(layout_test, hlist_rounding_leaves_the_last_pixels_empty_and_spacers_take_room) {
    win32_hlist_c list;
    HWND a = child(), c = child(), d = child();
    list.add(a, 0, 0, 0, 0, 1, 0, 0);
    list.add(nullptr, 0, 0, 0, 0, 1, 0, 0);
    list.add(c, 0, 0, 0, 0, 1, 0, 0);
    list.add(d, WIN32_LAYOUT_FIXED_WIDTH, 0, 1, 0, 0, 0, 0);
    list.arrange(101, 10);
    expect_at(a, 0, 0, 33, 10);
    expect_at(c, 66, 0, 33, 10);
    expect_at(d, 99, 0, 1, 10);
}

// 300 less 400 fixed clamps to 0 free room, so b is 0 wide and c runs past the right edge.
TEST_F(layout_test, fixed_items_wider_than_the_window_leave_nothing_to_stretch) {
    win32_hlist_c list;
    HWND a = child(), b = child(), c = child();
    list.add(a, WIN32_LAYOUT_FIXED_WIDTH, 0, 200, 0, 0, 0, 0);
    list.add(b, 0, 0, 0, 0, 1, 0, 0);
    list.add(c, WIN32_LAYOUT_FIXED_WIDTH, 0, 200, 0, 0, 0, 0);
    list.arrange(300, 10);
    expect_at(a, 0, 0, 200, 10);
    expect_at(b, 200, 0, 0, 10);
    expect_at(c, 200, 0, 200, 10);
}

// a's slot 0, 0, 50 by 20 shrinks by 2 and 1 on each side to 46 by 18; b takes 200 - 20 - 30 =
// 150; c's fixed width 999 is ignored.
TEST_F(layout_test, vlist_stacks_by_height_and_margins_shrink_the_slot) {
    win32_vlist_c list;
    HWND a = child(), b = child(), c = child();
    list.add(a, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 20, 0, 2, 1);
    list.add(b, 0, 0, 0, 0, 3, 0, 0);
    list.add(c, WIN32_LAYOUT_FIXED_HEIGHT | WIN32_LAYOUT_FIXED_WIDTH, 0, 999, 30, 0, 0, 0);
    list.arrange(50, 200);
    expect_at(a, 2, 1, 46, 18);
    expect_at(b, 0, 20, 50, 150);
    expect_at(c, 0, 170, 50, 30);  // a list gives every item its full breadth
}

// Only column 1 is fixed, so cell 0 grows to 200 - 64 = 136 and both cells stretch to the full
// height.
TEST_F(layout_test, docking_grows_the_stretching_cell_into_the_free_room) {
    win32_docking_c grid;
    HWND a = child(), b = child();
    grid.add(a, 0, 0, 0, 0, 0, 0, 0);
    grid.add(b, WIN32_LAYOUT_FIXED_WIDTH, 1, 64, 0, 0, 0, 0);
    grid.arrange(200, 20);
    expect_at(a, 0, 0, 136, 20);
    expect_at(b, 136, 0, 64, 20);
}

// Labels fix column 0 at 60 and rows 0 and 1 at 18; the three cells of column 1 grow together to
// 240, row 2 to 100 - 36 = 64, and value2's margins of 1 shrink it to 238 by 16.
TEST_F(layout_test, docking_places_rows_and_columns) {
    // Label column of 60 pixels, value column stretching, fixed rows of 18
    // and a stretching last row.
    win32_docking_c grid;
    HWND label1 = child(), value1 = child(), label2 = child(), value2 = child(), rest = child();
    grid.add(label1, WIN32_LAYOUT_FIXED_WIDTH | WIN32_LAYOUT_FIXED_HEIGHT, 0, 60, 18, 0, 0, 0);
    grid.add(value1, WIN32_LAYOUT_FIXED_HEIGHT, 1, 0, 18, 0, 0, 0);
    grid.add(label2, WIN32_LAYOUT_FIXED_WIDTH | WIN32_LAYOUT_FIXED_HEIGHT, 3, 60, 18, 0, 0, 0);
    grid.add(value2, WIN32_LAYOUT_FIXED_HEIGHT, 4, 0, 18, 0, 1, 1);
    grid.add(rest, 0, 7, 0, 0, 0, 0, 0);
    grid.arrange(300, 100);
    expect_at(label1, 0, 0, 60, 18);
    expect_at(value1, 60, 0, 240, 18);
    expect_at(label2, 0, 18, 60, 18);
    expect_at(value2, 61, 19, 238, 16);
    expect_at(rest, 60, 36, 240, 64);
}

// Fixed sizes settle in the first pass and the next changes nothing, so the loop ends with 430 by
// 370 left empty.
TEST_F(layout_test, docking_without_a_stretching_cell_ends_and_leaves_the_room_empty) {
    win32_docking_c grid;
    HWND a = child(), b = child();
    grid.add(a, WIN32_LAYOUT_FIXED_WIDTH | WIN32_LAYOUT_FIXED_HEIGHT, 0, 40, 10, 0, 0, 0);
    grid.add(b, WIN32_LAYOUT_FIXED_WIDTH | WIN32_LAYOUT_FIXED_HEIGHT, 8, 30, 20, 0, 0, 0);
    grid.arrange(500, 400);
    expect_at(a, 0, 0, 40, 10);
    expect_at(b, 40, 10, 30, 20);

    // Stretching in one direction only: that one fills, the other stays short.
    win32_docking_c wide;
    HWND c = child();
    wide.add(c, WIN32_LAYOUT_FIXED_HEIGHT, 4, 0, 15, 0, 0, 0);
    // Width stretches to 90 while the height stays 15; empty row 0 and column 0 put the cell at 0,
    // 0.
    wide.arrange(90, 400);
    expect_at(c, 0, 0, 90, 15);
}

TEST_F(layout_test, a_second_item_in_a_cell_replaces_the_first) {
    win32_docking_c grid;
    HWND first = child(), second = child();
    // Moved beforehand so that any placing of it would show: it must stay at 7, 7, 3 by 3.
    MoveWindow(first, 7, 7, 3, 3, FALSE);
    grid.add(first, 0, 2, 0, 0, 0, 0, 0);
    win32_layout_item_t* item = grid.add(second, 0, 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(grid.items.count, 2) << "the first stays listed";
    EXPECT_EQ(grid.cells[2], item);
    grid.arrange(40, 30);
    expect_at(second, 0, 0, 40, 30);
    expect_at(first, 7, 7, 3, 3);
}

// What this thread sends to windows while a hook is set: moves with their
// flags, and paints.
struct sent_t {
    static inline std::vector<std::pair<HWND, UINT>> moves;  // window, SWP_ flags
    static inline int paints = 0;
    static LRESULT CALLBACK record(int code, WPARAM wparam, LPARAM lparam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
        if (code == HC_ACTION && call->message == WM_WINDOWPOSCHANGING)
            moves.emplace_back(call->hwnd, reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags);
        if (code == HC_ACTION &&
            (call->message == WM_PAINT || call->message == WM_NCPAINT || call->message == WM_ERASEBKGND))
            ++paints;
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
};

// A layout's moves paint nothing and copy no pixels along (a paint between
// two moves, or a window's old pixels copied to its new place, could show a
// row twice); the window holding the items then repaints whole, each child
// with it. Placing them where they are already moves and repaints nothing.
TEST_F(layout_test, items_move_unpainted_and_their_holder_then_repaints_whole) {
    // The parent and children are shown so that moves and invalidation reach real update regions.
    ShowWindow(parent.hwnd, SW_SHOWNOACTIVATE);
    win32_vlist_c list;
    HWND a = child(), b = child();
    ShowWindow(a, SW_SHOWNOACTIVATE);
    ShowWindow(b, SW_SHOWNOACTIVATE);
    win32_layout_item_t* first = list.add(a, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 20, 0, 0, 0);
    list.add(b, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 30, 0, 0, 0);
    const auto painted_all = [&] { RedrawWindow(parent.hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); };
    list.arrange(100, 200);
    painted_all();
    // After the first arrange and a full paint nothing is left to paint, so any update region
    // later comes from the second arrange.
    ASSERT_FALSE(GetUpdateRect(parent.hwnd, nullptr, FALSE));

    // Raising a's height from 20 to 40 resizes a and moves b from y 20 to 40: two moves.
    first->height = 40;
    sent_t::moves.clear();
    sent_t::paints = 0;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, sent_t::record, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    list.arrange(100, 200);
    UnhookWindowsHookEx(hook);
    expect_at(b, 0, 40, 100, 30);
    ASSERT_EQ(sent_t::moves.size(), 2u);
    for (const auto& [window, flags] : sent_t::moves) {
        EXPECT_TRUE(window == a || window == b);
        EXPECT_EQ(flags & (SWP_NOREDRAW | SWP_NOCOPYBITS), UINT(SWP_NOREDRAW | SWP_NOCOPYBITS));
    }
    EXPECT_EQ(sent_t::paints, 0);
    RECT holder{}, whole{};
    GetClientRect(parent.hwnd, &whole);
    // The whole client and each child are invalid, so the next paint redraws everything at once.
    ASSERT_TRUE(GetUpdateRect(parent.hwnd, &holder, FALSE));
    EXPECT_TRUE(EqualRect(&holder, &whole));
    EXPECT_TRUE(GetUpdateRect(a, nullptr, FALSE));
    EXPECT_TRUE(GetUpdateRect(b, nullptr, FALSE));

    painted_all();
    sent_t::moves.clear();
    hook = SetWindowsHookExA(WH_CALLWNDPROC, sent_t::record, nullptr, GetCurrentThreadId());
    // Nothing changed, so positions match and no move or invalidation follows.
    list.arrange(100, 200);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(sent_t::moves.empty());
    EXPECT_FALSE(GetUpdateRect(parent.hwnd, nullptr, FALSE));
}

TEST_F(layout_test, attached_layout_follows_the_window_size) {
    auto* list = new win32_hlist_c;
    HWND a = child(), b = child();
    list->add(a, WIN32_LAYOUT_FIXED_WIDTH, 0, 100, 0, 0, 0, 0);
    list->add(b, 0, 0, 0, 0, 1, 0, 0);
    parent.attach(list);
    // The expectations take the popup's client as 300 by 200 with b beside a's fixed 100; after
    // resizing to 400 by 50 b is 300 by 50, so the client fills the window.
    expect_at(b, 100, 0, 200, 200);
    SetWindowPos(parent.hwnd, nullptr, 0, 0, 400, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    expect_at(b, 100, 0, 300, 50);
}

}  // namespace
