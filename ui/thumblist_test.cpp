/*
 * Tests for the thumbnail grid: the free geometry helpers, hit testing at cell edges, the order of
 * selection and click callbacks, a click that survives an OLE drag, the framing, marking and
 * dimming done when an item is added, and the colours that reach the screen. logging_thumbs_c
 * records each callback into a call log and names a null item "none". The fixture gives every list
 * a test popup as parent, then places the list at the origin with a chosen size, so the client
 * width decides the column count.
 */
#include "ui/thumblist.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// Thumbnails of 40 x 40 with spacing 5 make every cell 50 x 50, the size all the expected
// coordinates below are built on.
class logging_thumbs_c : public win32_thumblist_c {
public:
    logging_thumbs_c() : win32_thumblist_c(40, 40, 5) {}
    void on_selchanged(thumblist_item_t* item) override { log.push_back(log_line("selchanged %s", name(item))); }
    void on_click(thumblist_item_t* item) override { log.push_back(log_line("click %s", name(item))); }
    void on_dblclk(thumblist_item_t* item) override { log.push_back(log_line("dblclk %s", name(item))); }
    static const char* name(thumblist_item_t* item) { return item ? item->text.c_str() : "none"; }
    call_log_t log;
};

// A thumbnail of one colour, laid out in drawing order (blue first).
img_c swatch(rgb8_t color) {
    img_c image;
    image.create(40, 40, OZMSDK_IMG_FORMAT_RGB8);
    // The channels are stored reversed so that the first byte holds blue, the layout add accepts.
    const rgb8_t blue_first{color.b, color.g, color.r};
    image.fill(&blue_first);
    return image;
}

class thumblist_test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(make_test_popup(parent), nullptr); }
    void make(win32_thumblist_c& thumbs, int32_t flags, int32_t width, int32_t height) {
        ASSERT_TRUE(thumbs.create(test_instance(), parent.hwnd, flags));
        // At 0,0 the list's client width is the given width, which sets the columns.
        win32_move(thumbs.hwnd, 0, 0, width, height);
    }

    call_log_t log;
    recording_wnd_c parent{log};
};

TEST(thumblist_geometry, columns_fill_the_width_and_the_grid_is_centred) {
    // 190 / 50 gives 3 columns, and a width under one cell, even 0, still yields 1. The grid left
    // is half the spare width: (190 - 150) / 2 = 20, (100 - 150) / 2 = -25, and (101 - 150) / 2 =
    // -24.5 floors to -25 rather than truncating to -24.
    EXPECT_EQ(thumblist_columns(190, 50), 3);
    EXPECT_EQ(thumblist_columns(49, 50), 1);
    EXPECT_EQ(thumblist_columns(0, 50), 1);
    EXPECT_EQ(thumblist_grid_left(190, 3, 50), 20);
    EXPECT_EQ(thumblist_grid_left(100, 3, 50), -25);
    EXPECT_EQ(thumblist_grid_left(101, 3, 50), -25);  // halves round down
}

TEST_F(thumblist_test, a_190_pixel_list_of_50_pixel_cells_shows_3_columns_from_x_20) {
    logging_thumbs_c thumbs;
    make(thumbs, WIN32_THUMBS_NO_SCROLLBARS, 190, 120);
    const char* names[] = {"a", "b", "c", "d", "e"};
    // The fifth item, e, is added inactive, so it is laid out but never hit.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(thumbs.add(false, names[i], swatch(img_grey), i, 0, i != 4));
    EXPECT_EQ(thumbs.columns(), 3);
    // Three 50-pixel columns give 150 wide; five items in three columns take two rows, 100 high.
    EXPECT_EQ(thumbs.content_width(), 150);
    EXPECT_EQ(thumbs.content_height(), 100);
    RECT visible{0, 0, 190, 120};
    POINT first = thumbs.cell_origin(0, visible);
    POINT fifth = thumbs.cell_origin(4, visible);
    EXPECT_EQ(first.x, 20);
    EXPECT_EQ(first.y, 0);
    // Item 4 sits in row 1, column 1: x = 20 + 50 = 70, y = 50.
    EXPECT_EQ(fifth.x, 70);
    EXPECT_EQ(fifth.y, 50);
    struct case_t {
        POINT point;
        const char* item;
    } cases[] = {{{19, 10}, "none"}, {{20, 10}, "a"}, {{70, 10}, "a"},  // both ends belong to a cell
                 {{71, 10}, "b"},    {{170, 49}, "c"}, {{171, 10}, "none"},
                 {{30, 60}, "d"},    {{80, 60}, "none"},  // inactive
                 {{130, 60}, "none"}};
    // x 70 is b's origin yet hits a, so each cell's span includes both its edges and the next cell
    // is hit from one pixel later; (170, 49) is the last pixel of c in row 0, and (130, 60) is row
    // 1, column 2, where there is no sixth item.
    for (const case_t& c : cases)
        EXPECT_STREQ(logging_thumbs_c::name(thumbs.item_at(c.point)), c.item) << c.point.x << "," << c.point.y;
}

// x 95 lies in the second column, so the mouse is on second; both items carry user data 7, and the
// selection lands on the first item, which on_selchanged receives, while on_click and on_dblclk
// name the item under the mouse and hot stays on it.
TEST_F(thumblist_test, clicking_a_second_item_with_equal_data_selects_the_first) {
    logging_thumbs_c thumbs;
    make(thumbs, WIN32_THUMBS_NO_SCROLLBARS, 190, 120);
    thumbs.add(false, "first", swatch(img_red), 7, 0, true);
    thumbs.add(false, "second", swatch(img_red), 7, 0, true);
    SendMessageA(thumbs.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(95, 20));
    SendMessageA(thumbs.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(95, 20));
    EXPECT_EQ(thumbs.get_cur_sel(), 7);
    EXPECT_EQ(thumbs.selected, thumbs.items[0].get());
    EXPECT_EQ(thumbs.hot, thumbs.items[1].get());
    EXPECT_EQ(thumbs.log, (call_log_t{"selchanged first", "click second"}));
    SendMessageA(thumbs.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(95, 20));
    EXPECT_EQ(thumbs.log.back(), "dblclk second");
    SendMessageA(thumbs.hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(thumbs.hot, nullptr);
    // With the items gone the selection is null, so get_cur_sel falls back to 0.
    thumbs.remove_all(true);
    EXPECT_EQ(thumbs.get_cur_sel(), 0);
}

TEST_F(thumblist_test, releasing_after_a_drag_still_clicks) {
    // The drag uses OLE, which needs initialising on this thread; the inner block destroys the
    // list before OleUninitialize.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        logging_thumbs_c thumbs;
        make(thumbs, WIN32_THUMBS_NO_SCROLLBARS, 190, 120);
        // Kind 165 makes the item draggable; its cell spans x 20 to 70, so the press at 40 hits
        // it.
        thumbs.add(false, "map", swatch(img_blue), 42, 165, true);
        SendMessageA(thumbs.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
        ASSERT_TRUE(thumbs.pressed);
        // No button is really down, so the drag ends at once.
        SendMessageA(thumbs.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(48, 24));
        // Once the drag has returned the press is cleared, and the selection change and the click
        // have both been reported.
        EXPECT_FALSE(thumbs.pressed);
        EXPECT_EQ(thumbs.log, (call_log_t{"selchanged map", "click map"}));
    }
    OleUninitialize();
}

TEST_F(thumblist_test, thumbnails_are_framed_marked_and_dimmed_when_added) {
    logging_thumbs_c thumbs;
    make(thumbs, WIN32_THUMBS_BLACK_FRAME, 190, 120);
    // With a black frame the border pixels (0,0) and (39,20) are black while the inside stays
    // white.
    ASSERT_TRUE(thumbs.add(false, "plain", swatch(img_white), 1, 0, true));
    ASSERT_TRUE(thumbs.add(false, "drag", swatch(img_white), 2, 90, true));
    img_c grey;
    grey.create(4, 4, OZMSDK_IMG_FORMAT_RGBA8);
    // An RGBA8 image is refused and nothing is appended.
    EXPECT_FALSE(thumbs.add(false, "rgba", grey, 3, 0, true));
    ASSERT_EQ(thumbs.items.size(), 2u);

    const thumblist_item_t& plain = *thumbs.items[0];
    // Reads the three bytes at x, y and reverses them into a COLORREF so they compare with RGB(r,
    // g, b).
    auto bgr = [](const img_c& image, int32_t x, int32_t y) {
        const uint8_t* p = image.buffer + (size_t(y) * image.width + x) * 3;
        return RGB(p[2], p[1], p[0]);  // kept blue first
    };
    EXPECT_EQ(bgr(plain.thumbnail, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(bgr(plain.thumbnail, 39, 20), RGB(0, 0, 0));
    EXPECT_EQ(bgr(plain.thumbnail, 20, 20), RGB(255, 255, 255));
    EXPECT_EQ(bgr(plain.thumbnail, 35, 35), RGB(255, 255, 255));
    // Each dimmed channel is seven parts theme colour 1 to one part pixel: (7 * theme + 255) / 8.
    auto dim = [](uint8_t theme, uint8_t pixel) { return uint8_t((7 * theme + pixel) / 8); };
    EXPECT_EQ(bgr(plain.dimmed, 20, 20),
              RGB(dim(theme_color_r(1), 255), dim(theme_color_g(1), 255), dim(theme_color_b(1), 255)));

    // The mark covers the 12 x 12 square ending 2 pixels in from the corner.
    const thumblist_item_t& marked = *thumbs.items[1];
    int32_t changed = 0;
    // Columns and rows 26 to 37: 40 - 2 = 38 is the first pixel past the square, and 38 - 12 = 26
    // its first.
    for (int32_t y = 26; y < 38; ++y)
        for (int32_t x = 26; x < 38; ++x) changed += bgr(marked.thumbnail, x, y) != RGB(255, 255, 255);
    EXPECT_GT(changed, 0);
    // The diagonal from 1 to 25 stays white, so the mark keeps to its square, and 38,38 confirms
    // the 2-pixel margin.
    for (int32_t i = 1; i < 26; ++i) EXPECT_EQ(bgr(marked.thumbnail, i, i), RGB(255, 255, 255));
    EXPECT_EQ(bgr(marked.thumbnail, 38, 38), RGB(255, 255, 255));
}

TEST_F(thumblist_test, picture_of_a_thumbnail_grid) {
    SetWindowPos(parent.hwnd, HWND_TOP, 40, 40, 300, 200, SWP_SHOWWINDOW);
    logging_thumbs_c thumbs;
    make(thumbs, WIN32_THUMBS_BLACK_FRAME, 300, 200);
    const rgb8_t colors[] = {img_red, img_green, img_blue, img_yellow, img_magenta, img_cyan, img_grey};
    const char* names[] = {"red", "green", "blue", "yellow", "magenta glass", "cyan", "grey (off)"};
    // Odd items get kind 90 and so carry the drag mark; the seventh is inactive.
    for (int i = 0; i < 7; ++i) thumbs.add(false, names[i], swatch(colors[i]), i, i % 2 ? 90 : 0, i != 6);
    thumbs.update_scrollbars();
    SendMessageA(thumbs.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(thumbs.cell_origin(1, RECT{0, 0, 285, 185}).x + 10, 20));
    SendMessageA(thumbs.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    win32_show(thumbs.hwnd, 1);
    pump_messages(50);
    EXPECT_TRUE(win32_save_window_png(thumbs.hwnd, "thumblist_view.png"));

    // Each colour shows as itself, red as red: the middle of each active
    // plain thumbnail on the screen.
    img_c shot;
    ASSERT_TRUE(win32_capture_window(thumbs.hwnd, shot, true));
    const RECT visible{0, 0, thumbs.visible_width(), thumbs.visible_height()};
    // Indices 0, 2 and 4 are the active items of kind 0, each sampled near the middle of its cell.
    for (int i = 0; i < 6; i += 2) {
        const POINT cell = thumbs.cell_origin(i, visible);
        const int32_t x = cell.x + thumbs.cell_width() / 2, y = cell.y + thumbs.cell_height() / 2 - 6 - 8;
        const uint8_t* p = shot.buffer + (size_t(y) * shot.width + x) * 3;
        // The capture is read red first, so matching each colour's r, g and b shows the blue-first
        // thumbnail reaching the screen in its true colours.
        EXPECT_EQ(p[0], colors[i].r) << names[i];
        EXPECT_EQ(p[1], colors[i].g) << names[i];
        EXPECT_EQ(p[2], colors[i].b) << names[i];
    }
}

}  // namespace
