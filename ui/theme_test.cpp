/*
 * Tests theme selection and lookup through themes built from registry values with
 * registry_theme_c, which writes a value under a key of the test's own, builds a theme that
 * becomes current and removes both at scope end. Covered are clamping of stored values, the chain
 * handing back the earlier theme, colours and brushes matching the table, text drawn on the
 * background, and the attributes of every font.
 */
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ui/gdi.h"
#include "ui/theme_testing.h"

TEST(theme, registry_value_chooses_the_theme_and_is_clamped_into_the_two_that_exist) {
    const struct {
        const char* stored;
        int32_t index;
    } cases[] = {
        {nullptr, 0}, {"0", 0}, {"1", 1}, {"2", 1}, {"77", 1}, {"-1", 0}, {"abc", 0}, {"1xyz", 1},
    };
    for (const auto& c : cases) {
        // Each case's theme is destroyed at the end of its iteration, so theme_index() always
        // reflects only that case.
        registry_theme_c theme("LvxTest.ThemeClamp", c.stored);
        EXPECT_EQ(theme.theme->index, c.index) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(theme_index(), c.index);
    }
    win32_theme_c no_key(nullptr);
    EXPECT_EQ(no_key.index, 0);
}

TEST(theme, the_newest_living_theme_is_in_force_and_the_previous_one_returns) {
    // Whatever theme was current before the test, it must be current again once both inner themes
    // are gone.
    int32_t before = theme_index();
    {
        registry_theme_c light("LvxTest.ThemeStack", "1");
        EXPECT_EQ(theme_index(), 1);
        {
            // A null-key theme pushed above the light one is in force at index 0 until its scope
            // ends.
            win32_theme_c dark(nullptr);
            EXPECT_EQ(theme_index(), 0);
        }
        EXPECT_EQ(theme_index(), 1);
    }
    EXPECT_EQ(theme_index(), before);
}

TEST(theme, colours_and_brushes_follow_the_table_of_the_current_theme) {
    for (const char* value : {"0", "1"}) {
        registry_theme_c theme("LvxTest.ThemeBrushes", value);
        int32_t t = theme_index();
        for (int32_t n = 0; n < THEME_COLOR_COUNT; ++n) {
            COLORREF c = win32_theme_colors[t][n];
            EXPECT_EQ(theme_color(n), c);
            EXPECT_EQ(RGB(theme_color_r(n), theme_color_g(n), theme_color_b(n)), c);
            LOGBRUSH brush = {};
            // The size check shows the handle really is a brush; its colour must then equal the
            // table entry.
            ASSERT_EQ(GetObject(theme_brush(n), sizeof brush, &brush), int(sizeof brush));
            EXPECT_EQ(brush.lbColor, c) << "theme " << t << " brush " << n;
        }
        // Indexes past the table stay inside it.
        EXPECT_EQ(theme_color(99), win32_theme_colors[t][22]);
        // 99 clamps to the last column, 22, and -4 to the first.
        EXPECT_EQ(theme_color(-4), win32_theme_colors[t][0]);
    }
}

TEST(theme, both_themes_keep_their_text_and_background_contrast) {
    const struct {
        const char* value;
        COLORREF text;
        COLORREF background;
        COLORREF accent;
    } cases[] = {
        {"0", RGB(205, 205, 222), RGB(72, 72, 72), RGB(243, 151, 28)},
        {"1", RGB(16, 16, 16), RGB(153, 153, 153), RGB(128, 80, 24)},
    };
    for (const auto& c : cases) {
        registry_theme_c theme("LvxTest.ThemeText", c.value);
        EXPECT_EQ(theme_color(10), c.text);
        EXPECT_EQ(theme_color(1), c.background);
        EXPECT_EQ(theme_color(13), c.accent);
        // Default text drawn on the window background shows in the text colour.
        memory_dc_c canvas(80, 24);
        gdi_fill(canvas.dc, RECT{0, 0, 80, 24}, 1);
        gdi_text_out(canvas.dc, 2, 2, "MMMM", 0);
        EXPECT_TRUE(canvas.contains(c.text)) << "theme " << c.value;
    }
}

TEST(theme, fonts_are_the_four_kinds_upright_and_turned) {
    // Built with a null key, this theme is current for the test, so theme_font reads its fonts.
    win32_theme_c theme(nullptr);
    const struct {
        int32_t kind;
        const char* face;
        int32_t height;
        int32_t weight;
    } kinds[] = {
        {THEME_FONT_NORMAL, "Tahoma", 13, 400},
        {THEME_FONT_SMALL, "Tahoma", 11, 400},
        {THEME_FONT_BOLD, "Tahoma", 13, 700},
        {THEME_FONT_FIXED, "Courier New", 13, 400},
    };
    for (const auto& k : kinds) {
        for (bool rotated : {false, true}) {
            LOGFONTA font = {};
            ASSERT_EQ(GetObjectA(theme_font(k.kind, rotated), sizeof font, &font), int(sizeof font));
            EXPECT_STREQ(font.lfFaceName, k.face);
            EXPECT_EQ(font.lfHeight, k.height);
            EXPECT_EQ(font.lfWeight, k.weight);
            // Weights 400 and 700 in the cases are FW_NORMAL and FW_BOLD; escapement 900 marks the
            // turned variant.
            EXPECT_EQ(font.lfEscapement, rotated ? 900 : 0);
            EXPECT_EQ(font.lfQuality, CLEARTYPE_QUALITY);
            EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
            EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
        }
    }
}
