#include "ui/gdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "ui/theme.h"
#include "ui/theme_testing.h"

namespace {

constexpr COLORREF magenta = RGB(255, 0, 255);

class gdi_test : public ::testing::Test {
protected:
    win32_theme_c theme{nullptr};  // dark, whatever the machine's registry holds
    memory_dc_c canvas{64, 40};
};

TEST_F(gdi_test, raised_and_sunken_frames_put_the_dark_edge_on_opposite_sides) {
    const RECT r = {2, 3, 12, 9};
    gdi_draw_raised(canvas.dc, r);
    EXPECT_EQ(canvas.at(2, 3), theme_color(2));    // top-left corner: top row
    EXPECT_EQ(canvas.at(2, 8), theme_color(2));    // bottom-left: the left column wins
    EXPECT_EQ(canvas.at(3, 8), theme_color(3));    // bottom row from left + 1
    EXPECT_EQ(canvas.at(11, 3), theme_color(2));   // top-right: the top row wins
    EXPECT_EQ(canvas.at(11, 4), theme_color(3));   // right column from top + 1
    EXPECT_EQ(canvas.at(5, 5), magenta);           // inside untouched
    EXPECT_EQ(canvas.at(12, 5), magenta);          // right and bottom are exclusive
    EXPECT_EQ(canvas.at(5, 9), magenta);

    gdi_draw_sunken(canvas.dc, r);
    EXPECT_EQ(canvas.at(2, 3), theme_color(3));
    EXPECT_EQ(canvas.at(11, 4), theme_color(2));
    EXPECT_EQ(canvas.at(3, 8), theme_color(2));
}

TEST_F(gdi_test, grip_dots_and_knob_ring) {
    gdi_draw_grip(canvas.dc, 10, 10, 2, 1);
    for (int32_t px : {10, 13}) {
        EXPECT_EQ(canvas.at(px + 1, 10), theme_color(2));
        EXPECT_EQ(canvas.at(px, 11), theme_color(2));
        EXPECT_EQ(canvas.at(px + 2, 11), theme_color(3));
        EXPECT_EQ(canvas.at(px + 1, 12), theme_color(3));
        EXPECT_EQ(canvas.at(px, 10), magenta);
        EXPECT_EQ(canvas.at(px + 1, 11), magenta);
    }

    canvas.fill(magenta);
    gdi_draw_knob(canvas.dc, 30, 20);
    int32_t dark = 0, light = 0;
    for (int32_t y = 15; y < 26; ++y) {
        for (int32_t x = 25; x < 36; ++x) {
            COLORREF c = canvas.at(x, y);
            if (c == magenta) continue;
            EXPECT_LE(std::abs(x - 30), 2);
            EXPECT_LE(std::abs(y - 20), 2);
            (c == theme_color(2) ? dark : light)++;
            if (c == theme_color(2)) {
                EXPECT_TRUE(y == 18 || x == 28) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(dark, 6);
    EXPECT_EQ(light, 6);
    EXPECT_EQ(canvas.at(30, 20), magenta);  // a ring: the centre stays
}

TEST_F(gdi_test, dotted_frame_marks_every_second_pixel) {
    gdi_draw_dotted_frame(canvas.dc, RECT{0, 0, 10, 8});
    const COLORREF black = theme_color(6);
    for (int32_t x = 0; x < 10; ++x) {
        COLORREF expected = x % 2 ? black : magenta;
        EXPECT_EQ(canvas.at(x, 1), expected) << x;
        EXPECT_EQ(canvas.at(x, 6), expected) << x;
    }
    for (int32_t y = 2; y < 6; ++y) {
        COLORREF expected = y % 2 ? black : magenta;
        EXPECT_EQ(canvas.at(1, y), expected) << y;
        EXPECT_EQ(canvas.at(9, y), expected) << y;
    }
    // Lower than 6 pixels: no side dots, even where the rows would leave room.
    canvas.fill(magenta);
    gdi_draw_dotted_frame(canvas.dc, RECT{0, 2, 10, 7});
    EXPECT_EQ(canvas.at(1, 1), black);
    EXPECT_EQ(canvas.at(1, 5), black);
    EXPECT_EQ(canvas.at(1, 3), magenta);
}

TEST_F(gdi_test, clipping_limits_drawing_until_it_ends) {
    HRGN region = gdi_clip_rect(canvas.dc, 5, 5, 10, 10);
    gdi_fill(canvas.dc, RECT{0, 0, 64, 40}, 6);
    EXPECT_EQ(canvas.at(7, 7), theme_color(6));
    EXPECT_EQ(canvas.at(4, 7), magenta);
    EXPECT_EQ(canvas.at(10, 9), magenta);
    gdi_clip_end(canvas.dc, region);
    gdi_fill(canvas.dc, RECT{0, 0, 64, 40}, 12);
    EXPECT_EQ(canvas.at(0, 0), theme_color(12));
}

TEST_F(gdi_test, text_colour_follows_the_first_matching_flag) {
    const struct {
        uint32_t flags;
        int32_t color;
    } cases[] = {
        {0, 10},          {0x04, 6},         {0x08, 12},          {0x10, 13},          {0x80, 18},
        {0x100, 19},      {0x200, 20},       {0x400, 21},         {0x800, 22},         {0x04 | 0x10, 6},
        {0x10 | 0x80, 13}, {0x1000000 | 0x08, 12},  // bits above 24 do not count
    };
    for (const auto& c : cases) {
        canvas.fill(magenta);
        gdi_text_out(canvas.dc, 2, 2, "MMMM", c.flags);
        EXPECT_TRUE(canvas.contains(theme_color(c.color))) << std::hex << c.flags;
    }
}

TEST_F(gdi_test, embossed_text_wins_over_colours_and_is_drawn_twice) {
    gdi_text_out(canvas.dc, 2, 2, "MMMM", GDI_TEXT_EMBOSSED | GDI_TEXT_BLACK);
    EXPECT_TRUE(canvas.contains(theme_color(3)));
    EXPECT_TRUE(canvas.contains(theme_color(2)));
    EXPECT_FALSE(canvas.contains(theme_color(6)));
    RECT embossed = canvas.ink(magenta);
    canvas.fill(magenta);
    gdi_text_out(canvas.dc, 2, 2, "MMMM", GDI_TEXT_BLACK);
    RECT plain = canvas.ink(magenta);
    EXPECT_EQ(embossed.left, plain.left);
    EXPECT_EQ(embossed.right, plain.right + 1);
    EXPECT_EQ(embossed.bottom, plain.bottom + 1);
}

TEST_F(gdi_test, text_anchor_follows_the_alignment_flags) {
    SIZE size = gdi_text_extent("HHHH");
    const struct {
        uint32_t flags;
        bool centred;
        bool baseline;
    } cases[] = {
        {0, false, false},
        {GDI_TEXT_CENTER, true, false},
        {GDI_TEXT_BASELINE, false, true},
        {GDI_TEXT_CENTER_BASELINE, true, true},
        {GDI_TEXT_CENTER | GDI_TEXT_BASELINE, true, false},  // the first alignment flag wins
    };
    for (const auto& c : cases) {
        canvas.fill(magenta);
        gdi_text_out(canvas.dc, 32, 20, "HHHH", c.flags);
        RECT ink = canvas.ink(magenta);
        if (c.centred) {
            EXPECT_NEAR((ink.left + ink.right) / 2.0, 32, 2.0) << std::hex << c.flags;
        } else {
            EXPECT_GE(ink.left, 32);
            EXPECT_LE(ink.left, 34);
        }
        if (c.baseline) {
            EXPECT_EQ(ink.bottom, 20) << std::hex << c.flags;  // capitals stand on the baseline
        } else {
            EXPECT_GE(ink.top, 20);
            EXPECT_LE(ink.bottom, 20 + size.cy);
        }
    }
}

TEST(gdi, text_extent_measures_in_the_normal_font) {
    win32_theme_c theme(nullptr);
    SIZE one = gdi_text_extent("M");
    SIZE four = gdi_text_extent("MMMM");
    EXPECT_GT(one.cx, 0);
    EXPECT_EQ(four.cx, 4 * one.cx);
    EXPECT_GE(one.cy, 13);
    EXPECT_EQ(gdi_text_extent("").cx, 0);
}

TEST(gdi, fit_text_keeps_texts_that_fit_and_cuts_the_others_with_dots) {
    win32_theme_c theme(nullptr);
    char out[GDI_FIT_TEXT_SIZE];

    // A 300-character text that fits keeps its first 240 characters.
    std::string long_text(300, 'i');
    gdi_fit_text(long_text.c_str(), 100000, out);
    EXPECT_EQ(std::string(out), long_text.substr(0, 240));

    // No room for one character and the dots: the dots alone.
    gdi_fit_text("Hello", 1, out);
    EXPECT_STREQ(out, "...");

    // Exactly as wide as the width is not narrower: it is cut.
    const char* text = "Spectral renderer";
    int32_t whole = gdi_text_extent(text).cx;
    gdi_fit_text(text, whole, out);
    std::string cut = out;
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    // The longest prefix with dots that does not exceed the width.
    size_t k = cut.size() - 3;
    EXPECT_LE(gdi_text_extent(cut.c_str()).cx, whole);
    std::string longer = std::string(text, k + 1) + "...";
    EXPECT_GT(gdi_text_extent(longer.c_str()).cx, whole);

    gdi_fit_text(text, whole + 1, out);
    EXPECT_STREQ(out, text);
}

// A path loses whole folders at its start for "...": given each width
// just above what a shortened form measures in the normal font, that form.
TEST(gdi, fit_path_keeps_the_end_of_a_path_that_does_not_fit) {
    win32_theme_c theme(nullptr);
    const auto measured = [](const std::string& text) {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, theme_font(THEME_FONT_NORMAL));
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return int32_t(size.cx);
    };
    const std::string path = "C:\\users\\root\\Temp\\library\\stone.lxm";
    const std::string forms[] = {path, "...\\root\\Temp\\library\\stone.lxm", "...\\Temp\\library\\stone.lxm",
                                 "...\\library\\stone.lxm", "...\\stone.lxm"};
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        EXPECT_EQ(gdi_fit_path(path.c_str(), measured(form) + 1), form);
    }
    // Not even "...\stone.lxm": that, shortened at its end.
    const std::string tight = gdi_fit_path(path.c_str(), measured("...\\stone.lxm"));
    EXPECT_EQ(tight.substr(0, 4), "...\\");
    EXPECT_EQ(tight.substr(tight.size() - 3), "...");
    EXPECT_LT(measured(tight), measured("...\\stone.lxm"));
    // A text without folders is shortened at its end.
    EXPECT_EQ(gdi_fit_path("stone.lxm", measured("stone.lxm")).substr(0, 2), "st");
}

TEST(gdi, fit_text_of_a_long_text_that_does_not_fit_ends_in_dots_within_the_buffer) {
    win32_theme_c theme(nullptr);
    std::string long_text(1000, 'i');
    int32_t width = gdi_text_extent(std::string(239, 'i').c_str()).cx;  // about 240 characters
    std::vector<char> out(GDI_FIT_TEXT_SIZE + 16, '#');
    gdi_fit_text(long_text.c_str(), width, out.data());
    std::string cut = out.data();
    EXPECT_LE(cut.size(), 243u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_EQ(out[GDI_FIT_TEXT_SIZE], '#');
}

TEST(gdi, nine_slice_source_columns) {
    // 13 wide from a 32-wide cell with border 8: the right rule wins.
    for (int32_t j = 0; j <= 5; ++j) EXPECT_EQ(gdi_frame_source(j, 13, 8, 32), j);
    for (int32_t j = 6; j <= 12; ++j) EXPECT_EQ(gdi_frame_source(j, 13, 8, 32), 25 + j - 6);
    // 40 wide: column 8 repeated in 8..32.
    for (int32_t j = 0; j < 8; ++j) EXPECT_EQ(gdi_frame_source(j, 40, 8, 32), j);
    for (int32_t j = 8; j <= 32; ++j) EXPECT_EQ(gdi_frame_source(j, 40, 8, 32), 8);
    for (int32_t j = 33; j < 40; ++j) EXPECT_EQ(gdi_frame_source(j, 40, 8, 32), 25 + j - 33);
    // A cell narrower than its borders never reaches outside itself.
    for (int32_t j = 0; j < 40; ++j) {
        int32_t s = gdi_frame_source(j, 40, 8, 5);
        EXPECT_GE(s, 0);
        EXPECT_LT(s, 5);
    }
}

namespace {

// 24-bit image in drawing order whose pixel (x, y) holds blue x, green y.
img_c coordinate_image(int32_t w, int32_t h) {
    img_c image;
    image.create(w, h, OZMSDK_IMG_FORMAT_RGB8);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = image.buffer + (size_t(y) * w + x) * 3;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 200;
        }
    }
    return image;
}

}  // namespace

TEST_F(gdi_test, image_frame_stretches_one_cell_and_pads_with_the_background) {
    img_c image = coordinate_image(96, 18);  // three cells of 32
    gdi_draw_image_frame(canvas.dc, image, 32, 8, 32, RECT{0, 0, 13, 30});
    for (int32_t i = 0; i < 30; ++i) {
        int32_t row = i > 22 ? 18 + i - 30 : i < 8 ? i : 8;
        for (int32_t j = 0; j < 13; ++j) {
            int32_t column = 32 + (j > 5 ? 32 + j - 13 : j);
            ASSERT_EQ(canvas.at(j, i), RGB(200, row, column)) << j << "," << i;
        }
        // Rounded up to 16 columns of theme colour 1.
        for (int32_t j = 13; j < 16; ++j) EXPECT_EQ(canvas.at(j, i), theme_color(1));
        EXPECT_EQ(canvas.at(16, i), magenta);
    }
    EXPECT_EQ(canvas.at(0, 30), magenta);
}

TEST_F(gdi_test, rgb_buffers_of_any_width_draw_row_by_row) {
    // 5 pixels of 3 bytes make rows that GDI would pad to 16 bytes.
    img_c image = coordinate_image(5, 3);
    gdi_draw_pixels(canvas.dc, image.buffer, 5, 3, 4, 6);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(canvas.at(4 + x, 6 + y), RGB(200, y, x)) << x << "," << y;
    }
    EXPECT_EQ(canvas.at(9, 6), magenta);
    gdi_draw_image(canvas.dc, image, 20, 20);
    EXPECT_EQ(canvas.at(24, 22), RGB(200, 2, 4));
    // Twice the size stretches.
    gdi_draw_rgb(canvas.dc, image.buffer, 10, 6, 5, 3, 40, 0);
    EXPECT_EQ(canvas.at(49, 5), RGB(200, 2, 4));
}

}  // namespace
