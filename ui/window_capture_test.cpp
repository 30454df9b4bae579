/*
 * Checks captures against a 120 by 80 popup painted one solid colour, with a 40 by 30 child of
 * another colour at its client origin. The tests cover pixels inside and outside the child, the
 * frame being included in the saved PNG, and refusal of handles that are no window.
 */
#include "ui/window_capture.h"

#include <gtest/gtest.h>

#include "foundation/image/img.h"
#include "testing/temp_folder.h"
#include "ui/wnd_testing.h"

namespace {

// Red, with a blue child window in its top-left quarter.
class painted_wnd_c : public win32_wnd_c {
public:
    explicit painted_wnd_c(COLORREF fill_color) : color(fill_color) {}
    // Fills the whole client area with one brush, so any pixel of the window tells which window it
    // belongs to.
    void wm_paint(HDC dc) override {
        RECT rect{};
        GetClientRect(hwnd, &rect);
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
    COLORREF color;
};

class window_capture_test : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        ASSERT_NE(window.create_window(test_instance(), nullptr, "capture", 120, 80, OZMSDK_WND_POPUP_FIXED), nullptr);
        ASSERT_TRUE(child.create(test_instance(), window.hwnd, "", OZMSDK_WND_CHILD));
        MoveWindow(child.hwnd, 0, 0, 40, 30, FALSE);
        // The popup is made topmost and shown without activation. Messages are then pumped so both
        // windows have painted before a test reads them.
        SetWindowPos(window.hwnd, HWND_TOPMOST, 700, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        ShowWindow(child.hwnd, SW_SHOWNOACTIVATE);
        pump_messages(100);
    }

    static void expect_rgb(const img_c& picture, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
        // RGB8 rows are read as w*3 bytes with no padding, which matches how the capture packs
        // them.
        const uint8_t* pixel = picture.buf() + (size_t(y) * picture.w() + x) * 3;
        EXPECT_EQ(pixel[0], r) << x << "," << y;
        EXPECT_EQ(pixel[1], g) << x << "," << y;
        EXPECT_EQ(pixel[2], b) << x << "," << y;
    }

    painted_wnd_c window{RGB(200, 30, 20)};
    painted_wnd_c child{RGB(10, 20, 220)};
};

TEST_F(window_capture_test, client_area_with_its_children) {
    img_c picture;
    ASSERT_TRUE(win32_capture_window(window.hwnd, picture, true));
    RECT client{};
    GetClientRect(window.hwnd, &client);
    ASSERT_EQ(picture.w(), client.right);
    ASSERT_EQ(picture.h(), client.bottom);
    ASSERT_EQ(picture.format, OZMSDK_IMG_FORMAT_RGB8);
    expect_rgb(picture, client.right - 5, client.bottom - 5, 200, 30, 20);
    expect_rgb(picture, 5, 5, 10, 20, 220);
    // (39, 29) is the child's last pixel and (41, 31) lies just past it, which pins the child's
    // edge at 40 by 30.
    expect_rgb(picture, 39, 29, 10, 20, 220);
    expect_rgb(picture, 41, 31, 200, 30, 20);
}

TEST_F(window_capture_test, whole_window_is_saved_as_png) {
    RECT rect{};
    GetWindowRect(window.hwnd, &rect);
    std::string path = at("window.png");
    ASSERT_TRUE(win32_save_window_png(window.hwnd, path.c_str()));
    img_c loaded;
    ASSERT_TRUE(loaded.load(path.c_str()));
    EXPECT_EQ(loaded.w(), rect.right - rect.left) << "the frame is included";
    EXPECT_EQ(loaded.h(), rect.bottom - rect.top);
}

TEST(window_capture, refuses_what_is_no_window) {
    img_c picture;
    EXPECT_FALSE(win32_capture_window(nullptr, picture));
    // Both calls stop at the IsWindow check, so no file is written.
    EXPECT_FALSE(win32_save_window_png(HWND(uintptr_t(0x1234)), "never.png"));
}

}  // namespace
