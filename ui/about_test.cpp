// Runs the about box, saves its picture into the build folder
// (about_box.png) and presses its OK button.

#include "ui/about.h"

#include <gtest/gtest.h>

#include "ui/assets.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// The five lines shared by both tests.
const char* const texts[WIN32_ABOUT_LINES] = {"LUMIVEXON 1.0", "Spectral renderer", "(c) Quorvane",
                                              "All rights reserved", "www.example.com"};

// Shows itself, takes its picture, then presses OK.
class probe_about_c : public win32_about_c {
public:
    using win32_about_c::win32_about_c;
    int32_t wm_initdialog() override {
        int32_t result = win32_about_c::wm_initdialog();
        // The picture is taken 300 ms later, once the built box has had time to show.
        win32_set_timer(hwnd, 300);
        return result;
    }
    void wm_timer(uintptr_t) override {
        win32_kill_timer(hwnd);
        if (save_picture) saved = win32_save_window_png(hwnd, "about_box.png");
        // The width is taken from the low 32 bits of the value win32_client_size returns.
        ok_width = int32_t(win32_client_size(strip.ok->hwnd) & 0xFFFFFFFF);
        image_shown = image_view.image != nullptr;
        // The button is marked as under the mouse so that the press and release that follow count
        // as a click on it.
        strip.ok->mouse_inside = 1;
        // A click on OK ends the modal run, which the test expects to return 1.
        SendMessageA(strip.ok->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageA(strip.ok->hwnd, WM_LBUTTONUP, 0, 0);
    }
    bool save_picture = false;
    bool saved = false;
    bool image_shown = false;
    int32_t ok_width = 0;
};

TEST(about, shows_its_picture_and_credits_and_ok_ends_it_with_1) {
    // Two pairs ended by a null, so four pair labels are expected.
    const char* const pairs[] = {"Design", "A. Person", "Code", "B. Person", nullptr};
    probe_about_c about(embedded_about.size, embedded_about.data, texts, pairs);
    about.save_picture = true;
    EXPECT_EQ(about.pair_count(), 2);
    EXPECT_EQ(about.modal(test_instance(), nullptr, "About LUMIVEXON"), 1);
    EXPECT_TRUE(about.saved);
    EXPECT_TRUE(about.image_shown);
    EXPECT_EQ(about.ok_width, 80);
    EXPECT_EQ(about.pair_labels.size(), 4u);
}

TEST(about, at_most_five_pairs_count_and_a_missing_text_ends_the_list) {
    // many has six complete pairs, of which five count; odd's third label has no text, so only one
    // pair counts.
    const char* const many[] = {"a", "1", "b", "2", "c", "3", "d", "4", "e", "5", "f", "6", nullptr};
    const char* const odd[] = {"a", "1", "b", nullptr};
    EXPECT_EQ(win32_about_c(0, nullptr, texts, many).pair_count(), 5);
    EXPECT_EQ(win32_about_c(0, nullptr, texts, odd).pair_count(), 1);
    EXPECT_EQ(win32_about_c(0, nullptr, texts, nullptr).pair_count(), 0);
}

}  // namespace
