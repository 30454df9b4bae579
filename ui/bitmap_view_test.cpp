/*
 * Checks the bitmap view in a 100 x 80 window with both scroll bars. It covers bar placement,
 * image copying and buffer reuse, the scroll bar ranges, the mapping of view points to image
 * points, and that only a view with bars scrolls on the wheel.
 */
#include "ui/bitmap_view.h"

#include <gtest/gtest.h>

#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

class bitmap_view_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(make_test_popup(parent), nullptr);
        ASSERT_TRUE(view.create(test_instance(), parent.hwnd, WIN32_BITMAP_SCROLL));
        win32_move(view.hwnd, 0, 0, 100, 80);
    }
    // A RECT is two POINTs, so mapping two points turns the screen rectangle into the parent's
    // client coordinates.
    static RECT place_in(HWND window, HWND parent_window) {
        RECT r = win32_window_rect(window);
        MapWindowPoints(nullptr, parent_window, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    win32_wnd_c parent;
    win32_bitmap_c view;
};

TEST_F(bitmap_view_test, the_bars_frame_the_visible_area_and_follow_the_image) {
    // Each bar takes 15 pixels, which leaves 85 x 65 of the 100 x 80 window.
    EXPECT_EQ(view.visible_width(), 85);
    EXPECT_EQ(view.visible_height(), 65);
    RECT h = place_in(view.horizontal_bar.hwnd, view.hwnd), v = place_in(view.vertical_bar.hwnd, view.hwnd);
    EXPECT_EQ(h.left, 0);
    EXPECT_EQ(h.top, 65);
    EXPECT_EQ(h.right, 85);
    EXPECT_EQ(h.bottom, 80);
    EXPECT_EQ(v.left, 85);
    EXPECT_EQ(v.bottom, 65);

    img_c image(300, 200, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    image.buf()[0] = 7;
    // With swap set, byte 0 of the first pixel lands in byte 2.
    ASSERT_TRUE(view.set_image(image, true));
    EXPECT_EQ(view.image->buf()[2], 7) << "channels exchanged";
    img_c* held = view.image;
    ASSERT_TRUE(view.set_image(image, false));
    EXPECT_EQ(view.image, held) << "same size: reused";
    // The bar totals follow the image size and the pages follow the visible area.
    EXPECT_EQ(view.horizontal_bar.total, 300);
    EXPECT_EQ(view.horizontal_bar.page, 85);
    EXPECT_EQ(view.vertical_bar.total, 200);
    EXPECT_EQ(view.vertical_bar.page, 65);

    view.vertical_bar.position = 40;
    // A vertical position of 40 adds 40 to y, so (10, 10) maps to (10, 50).
    POINT p = view.to_content(POINT{10, 10});
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 50);

    img_c small(40, 20, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    ASSERT_TRUE(view.set_image(small, false));
    EXPECT_NE(view.image, held);
    p = view.to_content(POINT{30, 30});
    // The small image fits and is centred: (100 - 40) / 2 = 30 across and (80 - 20) / 2 = 30 down.
    // That puts view point (30, 30) on the image's corner.
    EXPECT_EQ(p.x, 30 - 30);  // centred in the 100-pixel client area
    EXPECT_EQ(p.y, 30 - 30);

    img_c grey(8, 8, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    // An R8 image is refused and the held 40-pixel image stays.
    EXPECT_FALSE(view.set_image(grey, false));
    EXPECT_EQ(view.image->w(), 40);
}

TEST_F(bitmap_view_test, the_wheel_scrolls_only_with_a_vertical_bar) {
    img_c image(300, 200, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    ASSERT_TRUE(view.set_image(image, false));
    // A negative wheel delta scrolls down.
    SendMessageA(view.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_GT(view.y_offset(), 0);

    win32_bitmap_c plain;
    // Created with no flags there are no bars, so the same wheel message leaves the offset at 0.
    ASSERT_TRUE(plain.create(test_instance(), parent.hwnd, 0));
    win32_move(plain.hwnd, 0, 0, 100, 80);
    ASSERT_TRUE(plain.set_image(image, false));
    SendMessageA(plain.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(plain.y_offset(), 0);
}

}  // namespace
