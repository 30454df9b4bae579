/*
 * Exercises win32_listbox_c and its log view win32_output_c through real child windows of a test
 * popup. Mouse messages go straight to a list's window procedure with SendMessageA, and the on_*
 * slots are recorded in a log whose order the tests compare. Painting goes into a memory bitmap
 * whose pixels are searched for colours band by band. The list geometry follows from a 20 px
 * header and 18 px rows, so row r spans y 20 + 18r up to 37 + 18r in client coordinates.
 */
#include "ui/listbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/gdi.h"
#include "ui/output.h"
#include "ui/theme.h"
#include "ui/theme_testing.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// Logs the notification slots with the row index (-1 for null).
class logging_list_c : public win32_listbox_c {
public:
    void on_selchanged(listbox_row_t* row) override { log.push_back(log_line("selchanged %d", index(row))); }
    void on_click(listbox_row_t* row) override { log.push_back(log_line("click %d", index(row))); }
    void on_rclick(listbox_row_t* row) override { log.push_back(log_line("rclick %d", index(row))); }
    void on_dblclk(listbox_row_t* row) override { log.push_back(log_line("dblclk %d", index(row))); }
    // A null row logs as -1, which is what a click on a list without selection reports.
    static int index(listbox_row_t* row) { return row ? row->index : -1; }
    call_log_t log;
};

class listbox_test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(make_test_popup(parent), nullptr); }

    // 300 x 150 at the parent's origin, columns Name 100, On (check) 40,
    // Size 60, and five rows.
    void make(win32_listbox_c& list, int32_t flags) {
        ASSERT_TRUE(list.create(test_instance(), parent.hwnd, flags));
        win32_move(list.hwnd, 0, 0, 300, 150);
        list.add_column("Name", 100);
        // The check column's icon is the list's first icon, so its index is 0 and later icons
        // count from 1.
        list.add_checkbox("On", 40, list.add_icon(1));
        list.add_column("Size", 60);
        for (int i = 0; i < 5; ++i) {
            std::string name = "row " + std::to_string(i);
            // Column 1 is the check column, so its text stays empty; the rows get indexes 0 to 4
            // in the order they are added.
            list.add(true, -1, 100 + i, {name.c_str(), "", "12 KB"});
        }
    }
    // Packs client coordinates into a mouse message's lParam, x in the low word.
    static LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

    call_log_t log;
    recording_wnd_c parent{log};
};

// Only a mark at the very start counts: "error:" and "warning:" colour the line but stay visible,
// and an upper-case bracket mark colours it and hides its three characters. A lower-case letter, a
// capital E, a mark later in the line, an unclosed bracket or an empty text give no colour.
TEST(listbox_line_style, marks_colour_lines_and_bracket_marks_are_hidden) {
    struct case_t {
        const char* text;
        uint32_t color;
        int32_t skip;
    } cases[] = {
        {"error: no scene", GDI_TEXT_RED, 0},  {"warning: slow", GDI_TEXT_ORANGE, 0}, {"[R]red", GDI_TEXT_RED, 3},
        {"[G]green", GDI_TEXT_GREEN, 3},       {"[B]blue", GDI_TEXT_BLUE, 3},         {"[O]orange", GDI_TEXT_ORANGE, 3},
        {"[Y]yellow", GDI_TEXT_YELLOW, 3},     {"[g]green", 0, 0},                    {"Error: x", 0, 0},
        {"an error: x", 0, 0},                 {"[G", 0, 0},                          {"", 0, 0},
    };
    for (const case_t& c : cases) {
        listbox_line_style_t style = listbox_line_style(c.text);
        EXPECT_EQ(style.color, c.color) << c.text;
        EXPECT_EQ(style.skip, c.skip) << c.text;
    }
}

TEST_F(listbox_test, content_size_and_hit_testing_follow_the_header_and_columns) {
    logging_list_c list;
    make(list, 0);
    // The width is the columns' 100 + 40 + 60; the height is five 18 px rows under the 20 px
    // header.
    EXPECT_EQ(list.content_width(), 200);
    EXPECT_EQ(list.content_height(), 5 * 18 + 20);
    struct case_t {
        POINT point;
        int32_t row;
        int32_t column;
    } cases[] = {{{5, 19}, -1, -1},  {{5, 20}, 0, 0},   {{99, 37}, 0, 0},   {{100, 38}, 1, 1},
                 {{199, 92}, 4, 2}, {{200, 92}, 4, -1}, {{5, 110}, -1, -1}};
    // Columns meet at x 100, 140 and 200: (100, 38) is row 1 in column 1, y 19 is still header, x
    // 200 lies past the last column, and y 110 lies below row 4.
    for (const case_t& c : cases) {
        // The 99 shows whether row_at wrote the column; the column is checked only for hits.
        int32_t column = 99;
        EXPECT_EQ(list.row_at(c.point, column), c.row) << c.point.x << "," << c.point.y;
        if (c.row >= 0) {
            EXPECT_EQ(column, c.column) << c.point.x << "," << c.point.y;
        }
    }
    logging_list_c bare;
    make(bare, WIN32_LIST_NO_HEADER);
    int32_t column = 0;
    // Without a header, row 0 starts at y 0 and the height loses the 20 px.
    EXPECT_EQ(bare.row_at(POINT{5, 0}, column), 0);
    EXPECT_EQ(bare.content_height(), 5 * 18);
}

TEST_F(listbox_test, clicking_a_ticked_check_cell_clears_it_and_selects_the_row) {
    logging_list_c list;
    make(list, 0);
    // Bit 1 ticks row 3's cell in column 1, the check column at x 100 to 140; the click at (120,
    // 83) lands mid-cell.
    list.rows[3]->checks = 0x2;
    SendMessageA(list.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(120, 20 + 3 * 18 + 9));
    EXPECT_FALSE(list.is_checked(3, 1));
    EXPECT_EQ(list.get_cur_sel(), 3);
    // The selection changes before the click slot runs, and the same click also flips the tick.
    EXPECT_EQ(list.log, (call_log_t{"selchanged 3", "click 3"}));
    // The same row again: no change of selection, the box ticks again.
    SendMessageA(list.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(120, 20 + 3 * 18 + 9));
    EXPECT_TRUE(list.is_checked(3, 1));
    EXPECT_EQ(list.log.back(), "click 3");
    EXPECT_EQ(count_of(list.log, "selchanged 3"), 1);
    // Rows outside 0 to 4 read as unticked.
    EXPECT_FALSE(list.is_checked(7, 1));
    EXPECT_FALSE(list.is_checked(-1, 1));
    // Outside every row nothing happens.
    list.log.clear();
    // y 140 is below the last row, which ends at 110, so neither button reaches any slot.
    SendMessageA(list.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 140));
    SendMessageA(list.hwnd, WM_RBUTTONDOWN, MK_RBUTTON, at(20, 140));
    EXPECT_TRUE(list.log.empty());
    // A right click and a double click select their row first, then notify: (20, 25) is row 0 and
    // (20, 45) is row 1.
    SendMessageA(list.hwnd, WM_RBUTTONDOWN, MK_RBUTTON, at(20, 25));
    SendMessageA(list.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at(20, 45));
    EXPECT_EQ(list.log, (call_log_t{"selchanged 0", "rclick 0", "selchanged 1", "dblclk 1"}));
}

TEST_F(listbox_test, select_takes_indexes_in_range_and_nothing_without_selection) {
    logging_list_c list;
    make(list, 0);
    list.select(2, true);
    EXPECT_EQ(list.get_cur_sel(), 2);
    // Selecting the row that is already selected notifies nothing, and index 5, past the last row,
    // deselects and reports -1.
    list.select(2, true);
    list.select(5, true);
    EXPECT_EQ(list.get_cur_sel(), -1);
    // With redraw false the repaint is skipped, but on_selchanged still runs.
    list.select(1, false);
    list.select(-1, false);
    EXPECT_EQ(list.log, (call_log_t{"selchanged 2", "selchanged -1", "selchanged 1", "selchanged -1"}));

    logging_list_c plain;
    make(plain, WIN32_LIST_NO_SELECTION);
    // With WIN32_LIST_NO_SELECTION, select is ignored and a click reports a null row.
    plain.select(1, true);
    EXPECT_EQ(plain.get_cur_sel(), -1);
    SendMessageA(plain.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 25));
    EXPECT_EQ(plain.log, (call_log_t{"click -1"}));
    EXPECT_EQ(plain.get_cur_sel(), -1);

    list.select(3, true);
    // remove_all also clears the selected and hovered pointers, so neither is left pointing into a
    // destroyed row.
    list.remove_all(true);
    EXPECT_EQ(list.nr(), 0);
    EXPECT_EQ(list.get_cur_sel(), -1);
    EXPECT_EQ(list.hovered, nullptr);
}

TEST_F(listbox_test, hover_stays_below_the_last_row_until_the_mouse_leaves) {
    logging_list_c list;
    make(list, WIN32_LIST_HOVER);
    // y 43 lies in row 1, which spans 38 to 55.
    SendMessageA(list.hwnd, WM_MOUSEMOVE, 0, at(20, 20 + 18 + 5));
    ASSERT_NE(list.hovered, nullptr);
    EXPECT_EQ(list.hovered->index, 1);
    SendMessageA(list.hwnd, WM_MOUSEMOVE, 0, at(20, 20 + 4 * 18 + 5));
    // A move below the last row leaves the hover on row 4; only WM_MOUSELEAVE clears it.
    SendMessageA(list.hwnd, WM_MOUSEMOVE, 0, at(20, 140));
    ASSERT_NE(list.hovered, nullptr);
    EXPECT_EQ(list.hovered->index, 4);
    SendMessageA(list.hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(list.hovered, nullptr);

    logging_list_c still;
    make(still, 0);
    // Without WIN32_LIST_HOVER, moves never set a hovered row.
    SendMessageA(still.hwnd, WM_MOUSEMOVE, 0, at(20, 25));
    EXPECT_EQ(still.hovered, nullptr);
}

TEST_F(listbox_test, rows_keep_one_text_per_column) {
    logging_list_c list;
    make(list, 0);
    // A fourth text has no column and is dropped; the new row's index follows the five from make.
    listbox_row_t* row = list.add(false, -1, 7, {"a", "b", "c", "d"});
    EXPECT_EQ(row->texts, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(row->index, 5);
    EXPECT_EQ(row->user_data, 7);
    win32_listbox_c bare;
    // A list with no columns keeps just the first text.
    EXPECT_EQ(bare.add(false, -1, 0, {"only", "more"})->texts, (std::vector<std::string>{"only"}));
}

// Paints the list's visible part into a memory bitmap.
std::unique_ptr<memory_dc_c> paint(win32_listbox_c& list) {
    auto dc = std::make_unique<memory_dc_c>(list.visible_width(), list.visible_height());
    // The bitmap is only the visible size, so anything scrolled out of view is not in it.
    list.paint_content(dc->dc, RECT{0, 0, list.visible_width(), list.visible_height()});
    return dc;
}

// Whether a band of rows holds a pixel of the colour.
bool band_has(const memory_dc_c& dc, int32_t top, int32_t bottom, COLORREF color) {
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = 0; x < dc.width; ++x)
            if (dc.at(x, y) == color) return true;
    return false;
}

// A picture becomes a 16 x 16 row icon of its colours; the row shows it.
TEST_F(listbox_test, an_image_icon_is_a_small_copy_drawn_in_its_row) {
    win32_listbox_c list;
    make(list, 0);
    img_c picture;
    // One flat colour, so every pixel of the 16 x 16 copy keeps that colour however it is scaled.
    ASSERT_TRUE(picture.create(152, 152, OZMSDK_IMG_FORMAT_RGB8));
    const rgb8_t green{10, 200, 40};
    picture.fill(&green);
    const int32_t icon = list.add_image_icon(picture);
    ASSERT_EQ(icon, 1);  // after the check column's
    const img_c& kept = *list.icons[1];
    EXPECT_EQ(kept.width, 16);
    EXPECT_EQ(kept.height, 16);
    EXPECT_EQ(picture.width, 152) << "the picture itself stays";
    list.add(false, icon, 0, {"pictured"});
    auto dc = paint(list);
    const int32_t row = 5;  // below the five rows of make()
    // Row 5 spans y 110 to 127, under the header; the green shows there and in no row above, so
    // the icon appears only in the row that names it.
    EXPECT_TRUE(band_has(*dc, 20 + row * 18, 20 + (row + 1) * 18, RGB(10, 200, 40)));
    EXPECT_FALSE(band_has(*dc, 20, 20 + row * 18, RGB(10, 200, 40)));

    // An empty image gives -1 and adds no icon.
    EXPECT_EQ(list.add_image_icon(img_c()), -1);  // nothing to copy
    EXPECT_EQ(list.icons.size(), 2u);
}

// Check bits exist for the first 32 columns only: a check column further
// right ticks neither its own cell nor a cell 32 columns to its left.
TEST_F(listbox_test, check_columns_past_the_32nd_tick_nothing) {
    logging_list_c list;
    // Without selection, a click changes nothing but ticks, and each click logs click -1.
    ASSERT_TRUE(list.create(test_instance(), parent.hwnd, WIN32_LIST_NO_SELECTION));
    win32_move(list.hwnd, 0, 0, 300, 150);
    const int32_t icon = list.add_icon(1);
    list.add_column("Name", 40);
    list.add_checkbox("On", 20, icon);  // column 1 at x 40..60
    // Thirty-one 1 px text columns fill x 60 to 91, so the next check column becomes column 33.
    for (int32_t c = 2; c < 33; ++c) list.add_column("", 1);
    list.add_checkbox("Far", 20, icon);  // column 33 at x 91..111
    ASSERT_EQ(list.nc(), 34);
    // The texts are set afterwards, one empty string for each of the 34 columns.
    for (int32_t r = 0; r < 2; ++r) list.add(false, -1, r, {})->texts.assign(34, "");

    // (100, 29) is the middle of row 0 in column 33; it must leave every bit clear, column 1's
    // included.
    SendMessageA(list.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(100, 20 + 9));
    EXPECT_EQ(list.rows[0]->checks, 0u);
    EXPECT_FALSE(list.is_checked(0, 1));
    EXPECT_FALSE(list.is_checked(0, 33));
    EXPECT_EQ(list.log, (call_log_t{"click -1"}));

    // Ticked in column 1, row 0 shows the tick there and nowhere else.
    SendMessageA(list.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(50, 20 + 9));
    ASSERT_TRUE(list.is_checked(0, 1));
    auto dc = paint(list);
    // Compares row 0 (y 20 to 37) with the unticked row 1 (y 38 to 55) pixel by pixel over a range
    // of x.
    auto same_cells = [&](int32_t left, int32_t right) {
        for (int32_t y = 0; y < 18; ++y)
            for (int32_t x = left; x < right; ++x)
                if (dc->at(x, 20 + y) != dc->at(x, 38 + y)) return false;
        return true;
    };
    // Column 1 differs because row 0 is ticked there; column 33, compared from one pixel inside
    // its left edge, draws the same as the unticked row.
    EXPECT_FALSE(same_cells(41, 60));
    EXPECT_TRUE(same_cells(92, 111));
}

TEST_F(listbox_test, output_lines_take_the_colour_of_their_mark) {
    win32_output_c output;
    ASSERT_TRUE(output.create(test_instance(), parent.hwnd));
    win32_move(output.hwnd, 0, 0, 300, 100);
    output.append("error: the scene has no camera");
    output.append("[G]render finished");
    output.append("[g]lower-case mark");
    output.append("");
    // The empty text adds no row, so three lines remain.
    ASSERT_EQ(output.nr(), 3);
    // The stored text keeps its mark; only drawing leaves the three characters out.
    EXPECT_EQ(output.rows[1]->texts[0], "[G]render finished");
    auto dc = paint(output);
    // Rows are h pixels high from y = 0.
    const int32_t h = output.row_height;
    // By row band: the error line has theme colour 18, the [G] line has 19 but not 18, and the [g]
    // line has the plain colour 10 and none of 18 to 22; below the rows the background is colour
    // 4.
    EXPECT_TRUE(band_has(*dc, 0, h, theme_color(18)));
    EXPECT_TRUE(band_has(*dc, h, 2 * h, theme_color(19)));
    EXPECT_FALSE(band_has(*dc, h, 2 * h, theme_color(18)));
    EXPECT_TRUE(band_has(*dc, 2 * h, 3 * h, theme_color(10)));
    for (int32_t n = 18; n <= 22; ++n) EXPECT_FALSE(band_has(*dc, 2 * h, 3 * h, theme_color(n))) << n;
    EXPECT_EQ(dc->at(5, 3 * h + 5), theme_color(4));  // empty bands below
    // reset empties the rows and narrows the column back to its 100 px start.
    output.reset();
    EXPECT_EQ(output.nr(), 0);
}

TEST_F(listbox_test, the_output_view_follows_its_last_line) {
    win32_output_c output;
    ASSERT_TRUE(output.create(test_instance(), parent.hwnd));
    win32_move(output.hwnd, 0, 0, 300, 100);
    for (int i = 0; i < 40; ++i) output.append(log_line("line %d", i).c_str());
    // There is no header, so the height is just the rows.
    EXPECT_EQ(output.content_height(), 40 * output.row_height);
    // Appending keeps the vertical bar at its largest position, the content height minus the
    // visible height.
    EXPECT_EQ(output.vertical_bar.position, 40 * output.row_height - output.visible_height());
}

// A row holds the whole fixed font: two lines that differ only in blanks
// and underscores look different, and so do the glyphs' lowest pixels of
// every row.
TEST_F(listbox_test, log_rows_show_underscores_and_descenders) {
    const TEXTMETRICA font = gdi_text_metrics(GDI_TEXT_FIXED);
    const auto painted = [&](const char* line) {
        win32_output_c output;
        EXPECT_TRUE(output.create(test_instance(), parent.hwnd));
        win32_move(output.hwnd, 0, 0, 300, 100);
        for (int i = 0; i < 3; ++i) output.append(line);
        EXPECT_GE(output.row_height, font.tmAscent + font.tmDescent);
        auto dc = paint(output);
        std::vector<COLORREF> pixels;
        // Collects the three rows across the width less one scrollbar.
        for (int32_t y = 0; y < 3 * output.row_height; ++y)
            for (int32_t x = 0; x < 300 - WIN32_SCROLLBAR_SIZE; ++x) pixels.push_back(dc->at(x, y));
        return pixels;
    };
    // Underscores in place of blanks must change some pixels, so they are not clipped at the row's
    // bottom; the same goes for letters with descenders against letters without.
    EXPECT_NE(painted("cornell_001_color.png"), painted("cornell 001 color.png"));
    EXPECT_NE(painted("gjpqy"), painted("acemn"));
}

// A line longer than the view is kept whole: the column grows to it and
// the horizontal bar scrolls to its end.
TEST_F(listbox_test, long_log_lines_can_be_scrolled_to_their_end) {
    const std::string start(300, 'x');
    const auto end_painted = [&](const std::string& line) {
        win32_output_c output;
        EXPECT_TRUE(output.create(test_instance(), parent.hwnd));
        win32_move(output.hwnd, 0, 0, 300, 100);
        output.append("short");
        output.append(("[B]" + line).c_str());
        // append sets the column to the line's extent without the [B] mark plus 9 px (8 of margins
        // and 1), so it is wider than the extent.
        EXPECT_GT(output.content_width(), gdi_text_extent(line.c_str(), GDI_TEXT_FIXED).cx);
        // Scrolls fully to the right so that only the line's end is in view.
        output.horizontal_bar.position = output.content_width() - output.visible_width();
        auto dc = paint(output);
        std::vector<COLORREF> pixels;
        for (int32_t y = output.row_height; y < 2 * output.row_height; ++y)
            for (int32_t x = 0; x < output.visible_width(); ++x) pixels.push_back(dc->at(x, y));
        return pixels;
    };
    // END and FIN views differ, so the last characters are visible; 100 more leading characters
    // leave the end view unchanged, so the column grows with the line and its end lands in the
    // same place.
    EXPECT_NE(end_painted(start + "END"), end_painted(start + "FIN"));
    EXPECT_EQ(end_painted(start + "END"), end_painted(std::string(100, 'y') + start + "END"));
}

TEST_F(listbox_test, a_selectable_list_draws_marked_lines_in_its_row_colours) {
    logging_list_c list;
    make(list, 0);
    // In a list with selection the error mark colours nothing: row 0 shows colour 6 and not 18.
    list.rows[0]->texts[0] = "error: red only in logs";
    list.rows[1]->texts[0] = "error: selected";
    list.select(1, false);
    auto dc = paint(list);
    // The bands start one pixel below each row's top; the selected row 1 has background 15 and
    // text colour 13, and the plain row 2 at y 60 has background 5.
    EXPECT_TRUE(band_has(*dc, 21, 38, theme_color(6)));
    EXPECT_FALSE(band_has(*dc, 21, 38, theme_color(18)));
    EXPECT_EQ(dc->at(50, 40), theme_color(15));  // the selected row's background
    EXPECT_TRUE(band_has(*dc, 39, 56, theme_color(13)));
    EXPECT_FALSE(band_has(*dc, 39, 56, theme_color(18)));
    EXPECT_EQ(dc->at(50, 60), theme_color(5));
}

// Pictures for a person to look at, in the build folder.
TEST_F(listbox_test, pictures_of_a_list_and_a_log_view) {
    HWND window = parent.hwnd;
    // Places and shows the parent so that both views are on screen for the captures.
    SetWindowPos(window, HWND_TOP, 40, 40, 320, 330, SWP_SHOWWINDOW);
    logging_list_c list;
    make(list, 0);
    win32_move(list.hwnd, 10, 10, 300, 150);
    int32_t folder = list.add_icon(86);
    list.rows[0]->icon = folder;
    list.rows[2]->icon = folder;
    list.rows[1]->checks = 0x2;
    list.rows[3]->checks = 0x2;
    list.select(2, false);
    // Nine rows overflow the 150 px height; update_scrollbars then sizes the bars for rows added
    // without redraw.
    for (int i = 5; i < 9; ++i) list.add(false, -1, 0, {log_line("long row name number %d", i).c_str(), "", "1 MB"});
    list.update_scrollbars();

    win32_output_c output;
    ASSERT_TRUE(output.create(test_instance(), window));
    win32_move(output.hwnd, 10, 170, 300, 150);
    const char* lines[] = {"Loading scene.lxs",       "warning: texture wood.jpg is 8192 pixels wide",
                           "error: material glass not found", "[G]Render started",
                           "[B]Pass 1 of 64",         "[O]Denoiser off",
                           "[Y]Time left 00:04:10",   "[R]Stopped by the user",
                           "[g]lower-case marks show", "Done."};
    for (const char* line : lines) output.append(line);
    win32_show(list.hwnd, 1);
    win32_show(output.hwnd, 1);
    // Pumping lets both windows paint before the captures read them.
    pump_messages(50);
    EXPECT_TRUE(win32_save_window_png(list.hwnd, "listbox_view.png"));
    EXPECT_TRUE(win32_save_window_png(output.hwnd, "output_view.png"));
}

}  // namespace
