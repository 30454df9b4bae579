// The tab control: where tabs and pages go, what a click changes, and a
// picture of a strip of five pages (tab_control.png in the current folder).

#include "ui/tab.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "ui/gdi.h"
#include "ui/static.h"
#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string text(const RECT& r) { return log_line("%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom); }

TEST(TabGeometry, tabs_are_90_px_until_they_no_longer_fit_then_share_evenly) {
    struct case_t {
        int32_t count, width, height, orientation, index;
        RECT expected;
    };
    const case_t cases[] = {
        {5, 451, 300, WIN32_TAB_TOP, 0, {0, 0, 90, 20}},
        {5, 451, 300, WIN32_TAB_TOP, 4, {360, 0, 450, 20}},
        // 5 x 90 is not less than 450: even shares, the last ending at the edge.
        {5, 450, 300, WIN32_TAB_TOP, 4, {360, 0, 450, 20}},
        {5, 256, 300, WIN32_TAB_TOP, 0, {0, 0, 51, 20}},
        {5, 256, 300, WIN32_TAB_TOP, 1, {51, 0, 102, 20}},
        {5, 256, 300, WIN32_TAB_TOP, 4, {204, 0, 256, 20}},
        {3, 700, 200, WIN32_TAB_LEFT, 2, {0, 133, 20, 200}},
        {2, 100, 700, WIN32_TAB_LEFT, 1, {0, 90, 20, 180}},
    };
    for (const case_t& c : cases) {
        const RECT r = win32_tab_rect(c.index, c.count, c.width, c.height, c.orientation);
        EXPECT_TRUE(same(r, c.expected)) << c.count << " tabs in " << c.width << " x " << c.height << ", tab "
                                         << c.index << ": " << text(r);
    }
}

TEST(TabGeometry, hits_and_page_area) {
    struct case_t {
        POINT point;
        int32_t orientation, expected;
    };
    // Three tabs in 600 x 400: 90 px each, the rest of the strip is no tab.
    const case_t cases[] = {
        {{0, 0}, WIN32_TAB_TOP, 0},    {{89, 19}, WIN32_TAB_TOP, 0}, {{90, 5}, WIN32_TAB_TOP, 1},
        {{269, 5}, WIN32_TAB_TOP, 2},  {{270, 5}, WIN32_TAB_TOP, -1}, {{10, 20}, WIN32_TAB_TOP, -1},
        {{5, 185}, WIN32_TAB_LEFT, 2}, {{20, 5}, WIN32_TAB_LEFT, -1}, {{5, 300}, WIN32_TAB_LEFT, -1},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(win32_tab_hit(c.point, 3, 600, 400, c.orientation), c.expected)
            << c.point.x << "," << c.point.y << " orientation " << c.orientation;
    }
    EXPECT_EQ(win32_tab_hit(POINT{1, 1}, 0, 600, 400, WIN32_TAB_TOP), -1);

    EXPECT_TRUE(same(win32_tab_page_rect(600, 400, WIN32_TAB_TOP), RECT{4, 24, 596, 396}));
    EXPECT_TRUE(same(win32_tab_page_rect(600, 400, WIN32_TAB_LEFT), RECT{24, 4, 596, 396}));
    // Too small for a page: an empty area, never a negative one.
    EXPECT_TRUE(same(win32_tab_page_rect(10, 10, WIN32_TAB_TOP), RECT{4, 24, 6, 24}));
}

TEST(TabGeometry, skin_ends_are_copied_and_the_ninth_column_stretched) {
    // A 90 px tab from a 32-column half: columns 0..8, then 8, then the
    // half's last 8 columns for the tab's last 8.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {7, 7}, {8, 8}, {40, 8}, {81, 8}, {82, 24}, {89, 31}};
    for (const auto& [x, column] : cases) EXPECT_EQ(win32_tab_skin_column(x, 90, 32), column) << x;
    // A tab shorter than both ends together stays inside the half.
    for (int32_t x = 0; x < 6; ++x) {
        const int32_t c = win32_tab_skin_column(x, 6, 32);
        EXPECT_GE(c, 0);
        EXPECT_LT(c, 32);
    }
}

// A page that counts how often it is shown and deleted.
class counted_page_c : public win32_static_c {
public:
    explicit counted_page_c(int32_t& deleted) : deleted(deleted) {}
    ~counted_page_c() override { ++deleted; }
    int32_t& deleted;
};

class TabControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(parent.create_window(test_instance(), nullptr, "tabs", 600, 300, OZMSDK_WND_POPUP_PLAIN), nullptr);
    }
    counted_page_c* add(win32_tab_c& tabs, const char* name, bool owned = true) {
        auto* page = new counted_page_c(deleted);
        page->create(test_instance(), tabs.hwnd, name, WIN32_STATIC_PLAIN);
        if (!owned) unowned.reset(page);
        tabs.add_page(owned, name, page, tabs.count() + 100);
        return page;
    }
    // Shown itself, whether or not the hidden test window lets it show.
    static bool visible(const win32_wnd_c* page) { return (GetWindowLongA(page->hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

    win32_wnd_c parent;
    int32_t deleted = 0;
    std::unique_ptr<counted_page_c> unowned;
};

TEST_F(TabControl, pages_fill_the_page_area_and_follow_the_size) {
    win32_tab_c tabs;
    ASSERT_TRUE(tabs.create_tabs(test_instance(), parent.hwnd, WIN32_TAB_TOP));
    win32_move(tabs.hwnd, 0, 0, 500, 250);
    counted_page_c* page = add(tabs, "Render");
    EXPECT_EQ(tabs.current, -1);
    EXPECT_FALSE(visible(page));  // added, neither shown nor selected

    auto placed = [&] {
        RECT r = win32_window_rect(page->hwnd);
        POINT origin{0, 0};
        ClientToScreen(tabs.hwnd, &origin);
        OffsetRect(&r, -origin.x, -origin.y);
        return r;
    };
    EXPECT_TRUE(same(placed(), RECT{4, 24, 496, 246})) << text(placed());
    win32_move(tabs.hwnd, 0, 0, 300, 200);
    EXPECT_TRUE(same(placed(), RECT{4, 24, 296, 196})) << text(placed());
}

TEST_F(TabControl, a_click_on_another_tab_switches_pages_and_on_the_current_one_changes_nothing) {
    win32_tab_c tabs;
    ASSERT_TRUE(tabs.create_tabs(test_instance(), parent.hwnd, WIN32_TAB_TOP));
    win32_move(tabs.hwnd, 0, 0, 500, 250);
    win32_show(tabs.hwnd, 1);
    counted_page_c* first = add(tabs, "First");
    counted_page_c* second = add(tabs, "Second");
    EXPECT_EQ(tabs.items[1].id, 101);
    tabs.select(0);
    EXPECT_TRUE(visible(first));
    EXPECT_FALSE(visible(second));

    tabs.wm_lbuttondown(0, POINT{100, 10});
    EXPECT_EQ(tabs.current, 1);
    EXPECT_FALSE(visible(first));
    EXPECT_TRUE(visible(second));

    // The current tab again: no re-show and no repaint.
    win32_show(second->hwnd, 0);
    ValidateRect(tabs.hwnd, nullptr);
    tabs.wm_lbuttondown(0, POINT{100, 10});
    EXPECT_EQ(tabs.current, 1);
    EXPECT_FALSE(visible(second));
    RECT dirty{};
    EXPECT_FALSE(GetUpdateRect(tabs.hwnd, &dirty, FALSE));

    // Beside the tabs and below the strip: nothing either.
    tabs.wm_lbuttondown(0, POINT{300, 10});
    tabs.wm_lbuttondown(0, POINT{10, 100});
    EXPECT_EQ(tabs.current, 1);
}

// A control that counts its erases and paints.
class counted_control_c : public win32_wnd_c {
public:
    bool wm_erasebkgnd(HDC dc) override {
        ++erased;
        return win32_wnd_c::wm_erasebkgnd(dc);
    }
    void wm_paint(HDC) override { ++painted; }
    int32_t erased = 0, painted = 0;
};

// A page of many controls: the switch erases none of them while the window
// waits; each is drawn once afterwards, at its own paint, and a control
// kept hidden stays so.
TEST_F(TabControl, a_shown_page_draws_its_controls_later_each_once) {
    win32_show(parent.hwnd, 1);
    win32_tab_c tabs;
    ASSERT_TRUE(tabs.create_tabs(test_instance(), parent.hwnd, WIN32_TAB_TOP));
    win32_move(tabs.hwnd, 0, 0, 500, 250);
    win32_show(tabs.hwnd, 1);
    add(tabs, "First");
    counted_page_c* second = add(tabs, "Second");
    constexpr int32_t count = 24;
    std::vector<std::unique_ptr<counted_control_c>> controls;
    for (int32_t i = 0; i <= count; ++i) {
        auto& control = controls.emplace_back(std::make_unique<counted_control_c>());
        ASSERT_TRUE(control->create(test_instance(), second->hwnd, "", OZMSDK_WND_CHILD));
        win32_move(control->hwnd, (i % 6) * 60, (i / 6) * 30, 50, 20);
        if (i < count) win32_show(control->hwnd, 1);  // the last one stays hidden
    }
    tabs.select(0);
    pump_messages(50);

    tabs.select(1);
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(controls[size_t(i)]->erased, 0) << i;
    const auto drawn = [&] {
        for (int32_t i = 0; i < count; ++i)
            if (controls[size_t(i)]->painted == 0) return false;
        return true;
    };
    ASSERT_TRUE(pump_messages_until(drawn));
    pump_messages(50);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_TRUE(IsWindowVisible(controls[size_t(i)]->hwnd)) << i;
        EXPECT_EQ(controls[size_t(i)]->erased, 1) << i;
        EXPECT_EQ(controls[size_t(i)]->painted, 1) << i;
    }
    const counted_control_c& hidden = *controls.back();
    EXPECT_FALSE(GetWindowLongA(hidden.hwnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(hidden.erased + hidden.painted, 0);
}

TEST_F(TabControl, names_are_cut_to_255_characters_and_owned_pages_go_with_the_tabs) {
    const std::string long_name(300, 'x');
    {
        win32_tab_c tabs;
        ASSERT_TRUE(tabs.create_tabs(test_instance(), parent.hwnd, WIN32_TAB_LEFT));
        add(tabs, long_name.c_str());
        add(tabs, "kept", false);
        EXPECT_EQ(std::string(tabs.items[0].name), long_name.substr(0, 255));
        EXPECT_EQ(tabs.items[1].owned, 0);
    }
    EXPECT_EQ(deleted, 1);  // the page the test owns is still there
    ASSERT_NE(unowned, nullptr);
}

TEST(TabCaption, a_long_name_is_shortened_with_dots_to_fit_the_tab) {
    char shown[GDI_FIT_TEXT_SIZE];
    gdi_fit_text("Environment and reflections", WIN32_TAB_LENGTH - 16, shown);
    const std::string s = shown;
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s.substr(s.size() - 3), "...");
    EXPECT_LT(gdi_text_extent(shown).cx, WIN32_TAB_LENGTH);
    gdi_fit_text("REN", WIN32_TAB_LENGTH - 16, shown);
    EXPECT_STREQ(shown, "REN");
}

TEST_F(TabControl, picture_of_five_pages) {
    win32_wnd_c window;
    ASSERT_NE(window.create_window(test_instance(), nullptr, "Tab control", 640, 240, OZMSDK_WND_POPUP_FIXED), nullptr);
    win32_tab_c top, left;
    ASSERT_TRUE(top.create_tabs(test_instance(), window.hwnd, WIN32_TAB_TOP));
    ASSERT_TRUE(left.create_tabs(test_instance(), window.hwnd, WIN32_TAB_LEFT));
    win32_move(top.hwnd, 0, 0, 500, 240);
    win32_move(left.hwnd, 500, 0, 140, 240);
    for (const char* name : {"REN", "OBJ", "CAM", "ENV", "Materials of the scene"}) add(top, name);
    for (const char* name : {"One", "Two", "Three"}) add(left, name);
    top.select(1);
    left.select(0);
    win32_show(top.hwnd, 1);
    win32_show(left.hwnd, 1);
    win32_show(window.hwnd, 1);
    pump_messages(50);

    img_c picture;
    ASSERT_TRUE(win32_capture_window(top.hwnd, picture, true));
    // The page area's fill, and beyond the five tabs (450 px) the plain strip.
    const uint8_t* inside = picture.pixel_at(250, 120);
    const uint8_t* strip = picture.pixel_at(480, 5);
    EXPECT_EQ(inside[0], theme_color_r(1));
    EXPECT_EQ(strip[0], theme_color_r(0));
    EXPECT_EQ(strip[1], theme_color_g(0));
    EXPECT_TRUE(win32_save_window_png(window.hwnd, "tab_control.png"));
}

}  // namespace
