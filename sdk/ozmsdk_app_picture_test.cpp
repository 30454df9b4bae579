// An application window made through the exported classes alone: a toolbar
// of commands, a title, a list, an image view, a painted panel and an
// output list placed by layouts. The picture is saved into the build folder
// (sdk_app_window.png) for a person to look at; pixels are checked where
// the layout arithmetic and the image fix them.

#include <gtest/gtest.h>

#include "foundation/image/img.h"
#include "ozmsdk_app_wnd.h"
#include "ozmsdk_img.h"
#include "ozmsdk_widgets.h"
#include "sdk/sdk_module.h"
#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd.h"
#include "ui/wnd_testing.h"

namespace {

constexpr COLORREF panel_colour = RGB(30, 160, 90);
constexpr int toolbar_height = 40;
constexpr int title_height = 20;
constexpr int list_width = 180;
constexpr int gap = 8;
constexpr int image_width = 64;
constexpr int image_height = 48;

class command_c : public ozmsdk_cmd_ui_c {
public:
    command_c(bool is_on, bool checked) : on(is_on), check(checked) {}
    bool is_enabled() override { return on; }
    bool is_checked() override { return check; }
    void execute() override { ++runs; }

    bool on;
    bool check;
    int runs = 0;
};

// Fills its client area with one colour.
class swatch_c : public ozmsdk_win32_panel_c {
public:
    void wm_paint(HDC dc) override {
        RECT area = client_rect();
        HBRUSH brush = CreateSolidBrush(panel_colour);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }
    bool wm_erasebkgnd(HDC) override { return true; }
};

class picture_app_c : public ozmsdk_app_wnd_c {
public:
    picture_app_c() : ozmsdk_app_wnd_c(test_instance(), "SDK picture", nullptr), picture(image_width, image_height, OZMSDK_IMG_FORMAT_RGB8) {
        // Red on the left half, blue on the right: the view must not mix them up.
        unsigned char* pixels = picture.buf();
        for (int y = 0; y < image_height; ++y) {
            for (int x = 0; x < image_width; ++x) {
                unsigned char* p = pixels + (y * image_width + x) * 3;
                p[0] = x < image_width / 2 ? 220 : 20;
                p[1] = 40;
                p[2] = x < image_width / 2 ? 30 : 200;
            }
        }
        render.create(ozmsdk_cmd_ui_c::ICON_ID(160), "Render", nullptr);
        stop.create(ozmsdk_cmd_ui_c::ICON_ID(161), "Stop", "Stop rendering");
        save.create(ozmsdk_cmd_ui_c::ICON_ID(162), "Save", nullptr);
    }

    int on_init() override {
        // Below the toolbar and the title a row: the list, a column of the
        // image view over the swatch, and the output. Windows are made
        // inside the holders that their layouts arrange.
        const bool made = toolbar.create(this, hwnd(), true) && title.create(hwnd(), "Scene objects") &&
                          row_holder.create(hwnd()) && list.create(row_holder.hwnd()) &&
                          column_holder.create(row_holder.hwnd()) && output.create(row_holder.hwnd()) &&
                          view.create(column_holder.hwnd(), false) && swatch.create(column_holder.hwnd());
        if (!made) return 0;
        ozmsdk_layout_vlist_c* page = ozmsdk_layout_vlist_c::create();
        page->add(toolbar.hwnd(), toolbar_height);
        page->add(title.hwnd(), title_height);
        page->add(row_holder.hwnd(), -1);
        attach(page);
        ozmsdk_layout_hlist_c* row = ozmsdk_layout_hlist_c::create();
        row->add(list.hwnd(), list_width);
        row->add_separator(gap);
        row->add(column_holder.hwnd(), -1);
        row->add_separator(gap);
        row->add(output.hwnd(), -1);
        row_holder.attach(row);
        ozmsdk_layout_vlist_c* middle = ozmsdk_layout_vlist_c::create();
        middle->add(view.hwnd(), image_height + 2);
        middle->add_separator(gap);
        middle->add(swatch.hwnd(), -1);
        column_holder.attach(middle);

        // Buttons are centred across the bar as it is when they are added.
        toolbar.add(&render);
        toolbar.add(&stop);
        toolbar.add_separator();
        toolbar.add(&save);
        list.add_column("Object", 120);
        list.add_column("Kind", 60);
        list.add(true, -1, 1, "Box", "model");
        list.add(true, -1, 2, "100% sky", "light");
        view.set_image(picture);
        output.append("Loading \"a %s %d.obj\" ...");
        output.append("error: nothing to render");
        for (ozmsdk_win32_wnd_c* w : std::initializer_list<ozmsdk_win32_wnd_c*>{
                 &toolbar, &title, &list, &view, &swatch, &output, &column_holder, &row_holder})
            w->show(true);
        return 1;
    }
    void on_command(int id) override {
        if (id == OZMSDK_DLG_CANCEL) exit(OZMSDK_DLG_CANCEL);
    }

    ozmsdk_img_c picture;
    command_c render{true, true}, stop{false, false}, save{true, false};
    ozmsdk_win32_toolbar_c toolbar{40, 40, false};
    ozmsdk_win32_static_c title;
    ozmsdk_win32_listbox_c list;
    ozmsdk_win32_bitmap_c view;
    swatch_c swatch;
    ozmsdk_win32_output_c output;
    ozmsdk_win32_panel_c column_holder, row_holder;
};

COLORREF at(const img_c& shot, int x, int y) {
    const uint8_t* p = shot.pixel_at(x, y);
    return RGB(p[0], p[1], p[2]);
}

TEST(SdkAppWindowPicture, WidgetsSitWhereTheLayoutsPutThem) {
    sdk_attach(test_instance());
    picture_app_c app;
    ASSERT_TRUE(app.create(400, 220, true));
    SetWindowPos(app.hwnd(), HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    pump_messages(300);
    img_c shot;
    ASSERT_TRUE(win32_capture_window(app.hwnd(), shot, true));
    EXPECT_TRUE(win32_save_window_png(app.hwnd(), "sdk_app_window.png"));

    RECT client;
    GetClientRect(app.hwnd(), &client);
    const int width = client.right;
    const int height = client.bottom;
    ASSERT_EQ(shot.w(), width);
    // The row shares width - 180 - 16 between the middle column and the output.
    const int flexible = (width - list_width - 2 * gap) / 2;
    const int middle_x = list_width + gap;
    const int top = toolbar_height + title_height;

    // The image view at the top-left of the middle column, inside its
    // one-pixel frame, red and blue the right way round.
    EXPECT_EQ(at(shot, middle_x + 1 + 5, top + 1 + 5), RGB(220, 40, 30));
    EXPECT_EQ(at(shot, middle_x + 1 + image_width - 5, top + 1 + 5), RGB(20, 40, 200));
    // The view's background beyond the image, in the view's width.
    EXPECT_EQ(at(shot, middle_x + 1 + image_width + 10, top + 10), theme_color(2));

    // The swatch fills the rest of the middle column below an 8-pixel gap.
    const int swatch_top = top + image_height + 2 + gap;
    EXPECT_EQ(at(shot, middle_x, swatch_top), panel_colour);
    EXPECT_EQ(at(shot, middle_x + flexible - 1, height - 1), panel_colour);
    EXPECT_NE(at(shot, middle_x + flexible, height - 1), panel_colour) << "the gap before the output";
    EXPECT_NE(at(shot, middle_x - 1, swatch_top + 5), panel_colour) << "the gap after the list";
    EXPECT_NE(at(shot, middle_x + 5, swatch_top - 1), panel_colour) << "the gap below the view";
    int swatch_pixels = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) swatch_pixels += at(shot, x, y) == panel_colour;
    EXPECT_EQ(swatch_pixels, flexible * (height - swatch_top));

    // Only the enabled commands run when their buttons are clicked.
    for (HWND button = GetWindow(app.toolbar.hwnd(), GW_CHILD); button; button = GetWindow(button, GW_HWNDNEXT)) {
        for (HWND inner = GetWindow(button, GW_CHILD); inner; inner = GetWindow(inner, GW_HWNDNEXT)) {
            SendMessageA(inner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            win32_wnd_from_handle(inner)->mouse_inside = 1;  // released over the button
            SendMessageA(inner, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        }
    }
    EXPECT_EQ(app.render.runs, 1);
    EXPECT_EQ(app.stop.runs, 0) << "disabled";
    EXPECT_EQ(app.save.runs, 1);
}

}  // namespace
