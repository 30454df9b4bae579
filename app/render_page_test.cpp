// The Render page's window parts: Windows only.
#ifdef _WIN32

#include "app/render_page.h"

#include <gtest/gtest.h>

#include "app/lx.h"
#include "render/engine/kernel.h"
#include "render/scene/scene.h"
#include "ui/layout_list.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// Each test gets a popup parent 260 wide and 1200 high and a scene of its own; the pages are built
// with no application, so their panels show this scene.
class RenderPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(parent.create_window(test_instance(), nullptr, "render", 260, 1200, OZMSDK_WND_POPUP_PLAIN), nullptr);
    }
    // The page as the side tab places it: window, toolbar, layout.
    void place(lx_page_ren_c& page) {
        ASSERT_TRUE(page.create(test_instance(), parent.hwnd, page.name(), OZMSDK_WND_CHILD));
        page.create_layout();
    }
    // Turns the child's screen rectangle into the client coordinates of in: with in's client
    // origin at screen (100, 200), a child whose top is at screen 240 is placed at 40.
    static RECT placed(const win32_wnd_c& child, const win32_wnd_c& in) {
        RECT r = win32_window_rect(child.hwnd);
        POINT origin{0, 0};
        ClientToScreen(in.hwnd, &origin);
        OffsetRect(&r, -origin.x, -origin.y);
        return r;
    }

    win32_wnd_c parent;
    lvx_scene_c scene;
};

// In the render station mode the toolbar keeps only Force and Stop, no panel window is made, and
// the page does not become the scene's kernel listener.
TEST_F(RenderPage, the_render_station_shows_the_log_alone_with_force_and_stop) {
    lx_page_ren_c page(nullptr, LX_UI_MODE_RENDER, &scene);
    place(page);
    EXPECT_STREQ(page.name(), "REN");
    EXPECT_EQ(page.page_toolbar.buttons.count, 2);
    EXPECT_STREQ(lx_ui_autosave().caption.c_str(), "Force");
    EXPECT_STREQ(lx_ui_stop().tooltip.c_str(), "Stop render");
    EXPECT_EQ(page.output_panel.hwnd, nullptr);
    EXPECT_EQ(scene.kernel_listener, nullptr);
    page.enable(false);  // nothing to disable

    char caption[WIN32_WINDOW_TEXT_SIZE];
    win32_get_window_text(page.caption.hwnd, caption);
    EXPECT_STREQ(caption, "Render log");
    // Toolbar 40, caption 20, gap 4, then the log to the bottom.
    EXPECT_EQ(placed(page.caption, page).top, 40);
    const RECT log = placed(page.log_list, page);
    EXPECT_EQ(log.top, 64);
    EXPECT_EQ(log.bottom, 1200);
}

// In the full program all four commands are on the toolbar, the page listens to the scene's
// kernels, and the kernel panel starts on the bidirectional settings.
TEST_F(RenderPage, the_kernel_panel_follows_the_kernel_row) {
    lx_page_ren_c page(nullptr, LX_UI_MODE_FULL, &scene);
    place(page);
    EXPECT_EQ(page.page_toolbar.buttons.count, 4);
    EXPECT_EQ(scene.kernel_listener, static_cast<pnotifier_c*>(&page));
    EXPECT_EQ(page.output_panel.block, &scene.output_block);
    EXPECT_EQ(page.render_panel.block, &scene.render_block);
    pblock_c* unbiased = &scene.kernels[RENDER_KERNEL_BIDIRECTIONAL]->settings;
    pblock_c* toon = &scene.kernels[RENDER_KERNEL_TOON]->settings;
    ASSERT_EQ(page.kernel_panel.block, unbiased);
    EXPECT_EQ(placed(page.kernel_panel, page).bottom - placed(page.kernel_panel, page).top, 116);

    // Other rows of the render block and any row of the output block leave it.
    scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON);
    // The Kernel row already holds the toon kernel here, yet notify switches the panel only for
    // the render block's Kernel row, so neither call moves it.
    page.notify(&scene.render_block, RENDER_ALPHA);
    page.notify(&scene.output_block, RENDER_KERNEL);
    EXPECT_EQ(page.kernel_panel.block, unbiased);

    // The row's change reaches the page through the scene.
    scene.render_block.value(RENDER_KERNEL)->notify_changed(&scene.render_block);
    // The row count is checked as well, so the panel is rebuilt over the toon block's rows and
    // does not merely point at it.
    EXPECT_EQ(page.kernel_panel.block, toon);
    EXPECT_EQ(page.kernel_panel.row_count, toon->row_count());

    // A damaged value shows a kernel the scene has.
    scene.render_block.set_int(RENDER_KERNEL, -4);
    // The page goes through lx_kernel_index, which clamps -4 up to 0, so the panel returns to the
    // kernel it first showed.
    page.notify(&scene.render_block, RENDER_KERNEL);
    EXPECT_EQ(page.kernel_panel.block, unbiased);
}

TEST_F(RenderPage, enable_switches_the_panels_and_leaves_the_log) {
    lx_page_ren_c page(nullptr, LX_UI_MODE_FULL, &scene);
    place(page);
    ASSERT_FALSE(page.render_panel.main_controls.empty());
    // The Kernel row's control stands for the panels, and the log stands for what enable must
    // leave alone.
    HWND control = page.render_panel.main_controls[RENDER_KERNEL]->hwnd;
    page.enable(false);
    EXPECT_FALSE(win32_is_enabled(control));
    EXPECT_TRUE(win32_is_enabled(page.log_list.hwnd));
    page.enable(true);
    EXPECT_TRUE(win32_is_enabled(control));
}

TEST_F(RenderPage, picture_of_the_full_page) {
    lx_page_ren_c page(nullptr, LX_UI_MODE_FULL, &scene);
    place(page);
    page.log_list.append("[B]Render log");
    page.log_list.append("warning: a line of the log");
    // Both windows are shown and their messages pumped so that they paint before the capture is
    // saved.
    win32_show(page.hwnd, 1);
    win32_show(parent.hwnd, 1);
    pump_messages(50);
    EXPECT_TRUE(win32_save_window_png(parent.hwnd, "render_page.png"));
}

TEST(RenderCommands, without_a_document_nothing_may_run) {
    for (cmd_ui_c* command : std::initializer_list<cmd_ui_c*>{&lx_ui_render(), &lx_ui_render_plus(),
                                                              &lx_ui_autosave(), &lx_ui_stop()}) {
        // The commands live for the whole program and are shared between tests, so app is cleared
        // first; with no document the state reads as idle, but can_start also needs a loaded
        // scene, so all four stay disabled.
        static_cast<lx_render_cmd_c*>(command)->app = nullptr;
        EXPECT_FALSE(command->is_enabled());
        command->execute();  // does nothing
    }
}

}  // namespace

#endif
