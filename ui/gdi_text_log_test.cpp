#include "ui/gdi_text_log.h"

#include <gtest/gtest.h>

#include "ui/gdi.h"
#include "ui/theme.h"
#include "ui/theme_testing.h"
#include "ui/wnd_testing.h"

namespace {

// Draws its text in the small font when it paints.
class small_text_wnd_c : public win32_wnd_c {
public:
    void wm_paint(HDC dc) override { gdi_text_out(dc, 2, 2, "painted", GDI_TEXT_SMALL); }
};

}  // namespace

// The log holds each text with the window it was painted into and the font
// that was selected for it; a memory context has no window.
TEST(gdi_text_log, a_painted_text_is_logged_with_its_window_and_font) {
    win32_theme_c theme{nullptr};
    small_text_wnd_c window;
    ASSERT_NE(make_test_popup(window), nullptr);
    ShowWindow(window.hwnd, SW_SHOWNOACTIVATE);
    memory_dc_c canvas{40, 20};

    gdi_text_log_c log;
    RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    gdi_text_out(canvas.dc, 0, 0, "fixed", GDI_TEXT_FIXED);
    ASSERT_EQ(log.drawn.size(), 2u);
    EXPECT_EQ(log.drawn[0].window, window.hwnd);
    EXPECT_EQ(log.drawn[0].text, "painted");
    EXPECT_EQ(log.drawn[0].font, theme_font(THEME_FONT_SMALL));
    EXPECT_EQ(log.drawn[1].window, nullptr);
    EXPECT_EQ(log.drawn[1].font, theme_font(THEME_FONT_FIXED));
    EXPECT_EQ(log.drawn_into(window.hwnd).size(), 1u);
    // The font is selected only while the text is drawn.
    EXPECT_NE(GetCurrentObject(canvas.dc, OBJ_FONT), theme_font(THEME_FONT_FIXED));
}

TEST(gdi_text_log, the_newest_log_takes_the_texts_until_it_goes) {
    win32_theme_c theme{nullptr};
    memory_dc_c canvas{40, 20};
    gdi_text_log_c outer;
    {
        gdi_text_log_c inner;
        gdi_text_out(canvas.dc, 0, 0, "inner", 0);
        ASSERT_EQ(inner.drawn.size(), 1u);
        EXPECT_EQ(inner.drawn[0].text, "inner");
    }
    EXPECT_TRUE(outer.drawn.empty());
    gdi_text_out(canvas.dc, 0, 0, "outer", 0);
    ASSERT_EQ(outer.drawn.size(), 1u);
    EXPECT_EQ(outer.drawn[0].text, "outer");
}
