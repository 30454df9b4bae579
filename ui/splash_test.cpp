/*
 * Runs real splash dialogs on the embedded picture and checks how they end: by the timer, by the
 * first click after painting, not at all for undecodable data, and with both text lines for a
 * 400-pixel picture. probe_splash_c records the flags right after wm_initdialog and the window's
 * rectangle at the first paint, and can post clicks then. text_splash_c prints, reads back its
 * lines and ends itself during wm_initdialog.
 */
#include "ui/splash.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ui/assets.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

class probe_splash_c : public win32_splash_c {
public:
    void wm_paint(HDC dc) override {
        win32_splash_c::wm_paint(dc);
        // Only the first paint records the window and posts clicks; two clicks are posted so the
        // second meets an already closed splash.
        if (paints++ == 0) {
            window = win32_window_rect(hwnd);
            if (click_after_paint) {
                PostMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
                PostMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
            }
        }
    }
    int32_t wm_initdialog() override {
        int32_t result = win32_splash_c::wm_initdialog();
        // No paint has happened yet, so this close must leave both flags false; the fields start
        // true so the test can see them cleared.
        close();  // before the picture shows: not allowed yet
        allowed_at_start = closing_allowed;
        closed_at_start = closed;
        return result;
    }

    bool click_after_paint = false;
    int32_t paints = 0;
    RECT window = {};
    bool allowed_at_start = true;
    bool closed_at_start = true;
};

// Prints to itself while it starts and keeps what its lines showed.
class text_splash_c : public win32_splash_c {
public:
    int32_t wm_initdialog() override {
        int32_t result = win32_splash_c::wm_initdialog();
        // Expected to reach the status line as "Loading textures", which the test compares.
        printf("Loading %s", "textures");
        if (status_line.hwnd) {
            win32_get_window_text(status_line.hwnd, status);
            status_place = win32_window_rect(status_line.hwnd);
            // Shifting by the splash's client origin gives the place to compare with the 15, 95
            // and 330-pixel width wm_initdialog set.
            OffsetRect(&status_place, -win32_client_rect(hwnd).left, -win32_client_rect(hwnd).top);
        }
        if (caption_line.hwnd) win32_get_window_text(caption_line.hwnd, shown_caption);
        closing_allowed = true;
        // Allowing and closing here ends the run at once instead of waiting out the 5000 ms
        // lifetime.
        close();
        return result;
    }
    char status[WIN32_WINDOW_TEXT_SIZE] = {};
    char shown_caption[WIN32_WINDOW_TEXT_SIZE] = {};
    RECT status_place = {};
};

}  // namespace

TEST(splash, is_centred_on_the_screen_sized_to_its_picture_and_ends_by_itself) {
    probe_splash_c splash;
    splash.lifetime_ms = 300;
    DWORD start = GetTickCount();
    EXPECT_EQ(splash.run(test_instance(), "splash", embedded_splash.size, embedded_splash.data, nullptr), 1);
    // 250 rather than 300 leaves room for GetTickCount's coarse resolution.
    EXPECT_GE(GetTickCount() - start, 250u);
    EXPECT_FALSE(splash.allowed_at_start);
    EXPECT_FALSE(splash.closed_at_start);
    EXPECT_TRUE(win32_splash_c::closed);
    RECT screen = win32_screen_rect();
    EXPECT_EQ(splash.window.right - splash.window.left, 480);
    // The window takes the embedded picture's 480 by 400, not the 480 by 360 run passes to modal.
    EXPECT_EQ(splash.window.bottom - splash.window.top, 400);
    EXPECT_EQ(splash.window.left, (screen.right - 480) / 2);
    EXPECT_EQ(splash.window.top, (screen.bottom - 400) / 2);
    EXPECT_FALSE(win32_is_window(splash.hwnd));
}

TEST(splash, the_first_click_after_the_picture_shows_ends_it) {
    probe_splash_c splash;
    // A lifetime no click takes: ended before it, the splash ended by the click.
    splash.lifetime_ms = hang_guard_left_ms();
    splash.click_after_paint = true;
    DWORD start = GetTickCount();
    EXPECT_EQ(splash.run(test_instance(), "splash", embedded_splash.size, embedded_splash.data, nullptr), 1);
    // Ending well before the lifetime shows the click, not the timer, ended it.
    EXPECT_LT(GetTickCount() - start, DWORD(splash.lifetime_ms));
    EXPECT_FALSE(splash.closed_at_start);
    // Ended once; further closing does nothing.
    splash.close();
    EXPECT_TRUE(win32_splash_c::closed);
}

TEST(splash, a_picture_that_cannot_be_decoded_shows_nothing) {
    const uint8_t junk[20] = {1, 2, 3};
    win32_splash_c splash;
    // Three bytes followed by zeros do not decode, so run returns 0 before any window exists.
    EXPECT_EQ(splash.run(test_instance(), "splash", sizeof junk, junk, nullptr), 0);
    EXPECT_EQ(splash.hwnd, nullptr);
}

TEST(splash, a_400_pixel_picture_shows_the_caption_and_the_printed_status) {
    text_splash_c splash;
    std::snprintf(splash.caption, sizeof splash.caption, "%s", "Lumivexon 1.0");
    EXPECT_EQ(splash.run(test_instance(), "splash", embedded_splash.size, embedded_splash.data, nullptr), 1);
    EXPECT_TRUE(splash.shows_text);
    EXPECT_STREQ(splash.status, "Loading textures");
    EXPECT_STREQ(splash.shown_caption, "Lumivexon 1.0");
    EXPECT_EQ(splash.status_place.left, 15);
    EXPECT_EQ(splash.status_place.top, 95);
    EXPECT_EQ(splash.status_place.right - splash.status_place.left, 330);
}
