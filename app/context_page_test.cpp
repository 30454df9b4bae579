// The frame-buffer view, the Context page with its tools, and the host's
// view in the program; a picture of the page showing a 640 x 480 render
// (context_page.png in the current folder). Windows only.
#ifdef _WIN32

#include "app/context_page.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/context.h"
#include "app/context_view_win32.h"
#include "app/doc.h"
#include "app/held_images_testing.h"
#include "app/lx.h"
#include "render/engine/engine.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"
#include "testing/test_data_dir.h"
#include "foundation/image/img.h"
#include "ui/gdi.h"
#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// A 640 x 480 image stored blue, green, red: red rises to the right, green
// downwards, blue is 40; the first pixel is white.
img_c test_image(int32_t w = 640, int32_t h = 480) {
    img_c image;
    image.create(w, h, OZMSDK_IMG_FORMAT_RGB8);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = image.buffer + (size_t(y) * w + x) * 3;
            p[0] = 40;
            p[1] = uint8_t(y * 255 / (h - 1));
            p[2] = uint8_t(x * 255 / (w - 1));
        }
    std::memset(image.buffer, 255, 3);
    return image;
}

std::string view_text_of(const win32_wnd_c& window) {
    char text[WIN32_WINDOW_TEXT_SIZE] = {};
    win32_get_window_text(window.hwnd, text);
    return text;
}

// The client pixel of a capture as r, g, b.
struct view_rgb_t {
    int r, g, b;
    bool operator==(const view_rgb_t&) const = default;
};
view_rgb_t view_pixel(const img_c& capture, int32_t x, int32_t y) {
    const uint8_t* p = capture.pixel_at(x, y);
    return {p[0], p[1], p[2]};
}
view_rgb_t view_theme_rgb(int32_t n) { return {theme_color_r(n), theme_color_g(n), theme_color_b(n)}; }

LPARAM at(int32_t x, int32_t y) { return MAKELPARAM(x, y); }

// A view of 1000 x 700 in a plain window of that size.
class ContextView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(parent.create_window(test_instance(), nullptr, "view", 1000, 700, OZMSDK_WND_POPUP_PLAIN), nullptr);
        ASSERT_TRUE(view.create(test_instance(), parent.hwnd, "", 0));
        ASSERT_EQ(win32_client_size(view.hwnd), (uint64_t(700) << 32) | 1000);
        win32_show(view.hwnd, 1);
        win32_show(parent.hwnd, 1);
    }
    img_c capture() {
        img_c out;
        EXPECT_TRUE(win32_capture_window(view.hwnd, out, true));
        return out;
    }

    win32_wnd_c parent;
    lx_context_bmp_c view;
    img_c image = test_image();
};

TEST_F(ContextView, one_to_one_centres_the_image_in_a_frame_and_zoom_steps_rescale_it) {
    view.set_image(&image, true);
    view.pan_x = 300;  // reset by the centring
    img_c shot = capture();
    EXPECT_EQ(view_pixel(shot, 180, 110), (view_rgb_t{255, 255, 255}));
    EXPECT_EQ(view_pixel(shot, 819, 589), (view_rgb_t{255, 255, 40}));
    EXPECT_EQ(view_pixel(shot, 500, 110), (view_rgb_t{int(320 * 255 / 639), 0, 40}));
    EXPECT_EQ(view.pan_x, 0);
    EXPECT_EQ(view_pixel(shot, 176, 300), view_theme_rgb(6));  // the 1:1 frame
    EXPECT_EQ(view_pixel(shot, 500, 593), view_theme_rgb(6));
    EXPECT_EQ(view_pixel(shot, 100, 300), view_theme_rgb(0));  // background
    EXPECT_EQ(view_pixel(shot, 0, 0), view_theme_rgb(2));      // raised frame

    // 7/8: 560 x 420 at (220, 140), without the frame.
    view.zoom_step(-1);
    EXPECT_EQ(view.zoom, 7);
    shot = capture();
    EXPECT_EQ(view_pixel(shot, 220, 140), (view_rgb_t{255, 255, 255}));
    EXPECT_EQ(view_pixel(shot, 215, 300), view_theme_rgb(0));
    EXPECT_EQ(view_pixel(shot, 176, 300), view_theme_rgb(0));

    // Up two steps: 8, then 12/8 = 960 x 720, taller than the view: its
    // top hangs 10 px above and a pan cannot move it further than the margin.
    view.zoom_step(1);
    view.zoom_step(1);
    EXPECT_EQ(view.zoom, 12);
    view.pan_y = 5000;
    shot = capture();
    EXPECT_EQ(view.pan_y, 42);  // top at 32
    EXPECT_EQ(view_pixel(shot, 20, 32), (view_rgb_t{255, 255, 255}));
    EXPECT_EQ(view_pixel(shot, 500, 20), view_theme_rgb(0));

    POINT p{20 + 3, 32 + 3};  // 3 px at 12/8 is pixel 2
    rgb8_t colour{};
    ASSERT_TRUE(view.map_point(p, colour));
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(colour.b, 40);
    p = POINT{19, 40};
    EXPECT_FALSE(view.map_point(p, colour));
    EXPECT_EQ(p.x, -1);
}

TEST_F(ContextView, zoom_keys_need_an_image_larger_than_the_placeholder_and_no_thumbnail) {
    img_c placeholder;
    placeholder.create(24, 24, OZMSDK_IMG_FORMAT_RGB8);
    view.set_image(&placeholder, true);
    SendMessageA(view.hwnd, WM_CHAR, '+', 0);
    EXPECT_EQ(view.zoom, 8);
    POINT p{500, 350};
    rgb8_t colour{};
    EXPECT_FALSE(view.map_point(p, colour));

    lx_context_bmp_c thumbnail(nullptr, true);
    ASSERT_TRUE(thumbnail.create(test_instance(), parent.hwnd, "", 0));
    thumbnail.set_image(&image, true);
    SendMessageA(thumbnail.hwnd, WM_CHAR, '+', 0);
    thumbnail.zoom_step(-1);
    EXPECT_EQ(thumbnail.zoom, 8);

    view.set_image(&image, true);
    SendMessageA(view.hwnd, WM_CHAR, '+', 0);
    EXPECT_EQ(view.zoom, 12);
    SendMessageA(view.hwnd, WM_CHAR, '-', 0);
    SendMessageA(view.hwnd, WM_CHAR, '-', 0);
    EXPECT_EQ(view.zoom, 7);
    SendMessageA(view.hwnd, WM_CHAR, 'x', 0);
    EXPECT_EQ(view.zoom, 7);
    // An image not to be shown paints the background alone.
    view.set_image(&image, false);
    EXPECT_EQ(view_pixel(capture(), 500, 350), view_theme_rgb(0));
}

// A page on a host of its own, with the blending thumbnail, in a
// 1000 x 740 window.
class ContextPage : public ::testing::Test {
protected:
    void build(int32_t mode) {
        ASSERT_NE(parent.create_window(test_instance(), nullptr, "page", 1000, 740, OZMSDK_WND_POPUP_PLAIN), nullptr);
        adapter.notify = parent.hwnd;
        adapter.display.try_lock = adapter.blending.try_lock = [this] { return host.try_lock_images(); };
        page = std::make_unique<lx_context_page_c>(nullptr, mode, &host);
        ASSERT_TRUE(page->create(test_instance(), parent.hwnd, "", 0));
        page->create_layout();
        // The program's view hands the host's images to the page itself.
        page->view.show_source(&adapter.display);
        page->thumbnail.show_source(&adapter.blending);
        win32_show(page->hwnd, 1);
        win32_show(parent.hwnd, 1);
    }
    void TearDown() override {
        if (page) page->stop();
        page.reset();
    }
    // A 640 x 480 frame with a gradient, developed.
    void render_gradient() {
        ASSERT_TRUE(host.create_frame(640, 480, nullptr));
        add_gradient();
        host.sync();
    }
    // Red rising to the right, green downwards, into the frame.
    void add_gradient() {
        frame_c& f = *host.frame();
        for (int32_t y = 0; y < f.height(); ++y)
            for (int32_t x = 0; x < f.width(); ++x)
                f.channel(FRAME_CHANNEL_LAYER0)->add(x, y, color3_t{{0.02f * x / 640, 0.02f * y / 480, 0.005f}});
        f.count_sample();
    }
    // What the view shows once it has lost its pixels (covered, its page
    // switched away) and painted again.
    img_c repainted(lx_context_bmp_c& view) {
        RECT client{};
        GetClientRect(view.hwnd, &client);
        HDC dc = GetDC(view.hwnd);
        gdi_fill_rgb(dc, client, RGB(0, 0, 0));
        ReleaseDC(view.hwnd, dc);
        img_c shot;
        EXPECT_TRUE(win32_capture_window(view.hwnd, shot, true));
        return shot;
    }

    win32_wnd_c parent;
    lx_context_view_win32_c adapter{nullptr};
    lx_context_c host{&adapter, true};
    std::unique_ptr<lx_context_page_c> page;
};

TEST_F(ContextPage, render_only_page_holds_the_view_with_the_pan_tool_and_a_placeholder) {
    build(LX_UI_MODE_RENDER);
    EXPECT_STREQ(page->name(), " Context ");
    EXPECT_EQ(page->position_label.hwnd, nullptr);
    EXPECT_EQ(page->zoom_label.hwnd, nullptr);
    page->show_sample("x", "y", "z");  // no labels: nothing
    page->show_zoom(8, 8);
    page->show_sync_time(100);

    // The layout gave the host its placeholder: not shown, tools off.
    ASSERT_NE(host.display_image(), nullptr);
    EXPECT_EQ(host.display_image()->w(), 24);
    EXPECT_EQ(adapter.display.image.load(), host.display_image());
    EXPECT_FALSE(adapter.display.shown.load());
    EXPECT_EQ(page->view.tool, &page->panzoom);
    EXPECT_TRUE(page->panzoom.is_checked());
    EXPECT_FALSE(page->panzoom.is_enabled());
    EXPECT_FALSE(page->sampler.is_enabled());
    // The view sits below the 40 px page toolbar and takes the rest.
    RECT r{};
    GetWindowRect(page->view.hwnd, &r);
    MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.bottom, 740);

    render_gradient();
    EXPECT_TRUE(page->panzoom.is_enabled());
    page->set_tool(&page->sampler);
    EXPECT_EQ(page->view.tool, &page->sampler);
    EXPECT_TRUE(page->sampler.is_checked());
    EXPECT_FALSE(page->panzoom.is_checked());

    // Stopping lets go of the frame; the view shows nothing and no stale image.
    page->stop();
    EXPECT_EQ(host.frame(), nullptr);
    EXPECT_EQ(adapter.display.image.load(), nullptr);
    EXPECT_FALSE(page->sampler.is_enabled());
    UpdateWindow(page->view.hwnd);
}

TEST_F(ContextPage, pan_tool_drags_within_the_margin_and_the_wheel_zooms) {
    build(LX_UI_MODE_RENDER);
    img_c big = test_image(2000, 1500);
    page->view.set_image(&big, true);
    // 2000 x 1500 at 1:1 in the 1000 x 700 view: centred at x -500.
    SendMessageA(page->view.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(500, 300));
    EXPECT_TRUE(page->panzoom.dragging);
    SendMessageA(page->view.hwnd, WM_MOUSEMOVE, MK_LBUTTON, at(700, 300));
    EXPECT_EQ(page->view.pan_x, 200);
    SendMessageA(page->view.hwnd, WM_MOUSEMOVE, MK_LBUTTON, at(1500, 300));
    UpdateWindow(page->view.hwnd);
    EXPECT_EQ(page->view.pan_x, 532);  // left edge at 32
    SendMessageA(page->view.hwnd, WM_LBUTTONUP, 0, at(1500, 300));
    EXPECT_FALSE(page->panzoom.dragging);
    SendMessageA(page->view.hwnd, WM_MOUSEMOVE, 0, at(0, 300));
    EXPECT_EQ(page->view.pan_x, 532);  // no button: no drag

    SendMessageA(page->view.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), at(500, 300));
    EXPECT_EQ(page->view.zoom, 7);
    SendMessageA(page->view.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), at(500, 300));
    EXPECT_EQ(page->view.zoom, 8);
}

TEST_F(ContextPage, sampler_readout_in_the_full_program) {
    build(LX_UI_MODE_FULL);
    ASSERT_NE(page->position_label.hwnd, nullptr);
    EXPECT_EQ(view_text_of(page->zoom_label), "100%");
    img_c image = test_image();
    page->view.set_image(&image, true);
    page->set_tool(&page->sampler);

    // The view lies below the toolbar and the readout row; the point read
    // is 2 px up and left of the pointer.
    RECT r{};
    GetClientRect(page->view.hwnd, &r);
    const int32_t top = (r.bottom - 480) / 2;
    SendMessageA(page->view.hwnd, WM_MOUSEMOVE, 0, at(182, top + 2));
    EXPECT_EQ(view_text_of(page->position_label), "x:  0   y:  0");
    EXPECT_EQ(view_text_of(page->colour_label), "r:  255   g:  255   b:  255");
    EXPECT_EQ(view_text_of(page->luminance_label), "Y:  255");
    SendMessageA(page->view.hwnd, WM_MOUSEMOVE, 0, at(182 + 639, top + 2 + 479));
    EXPECT_EQ(view_text_of(page->position_label), "x:  639   y:  479");
    EXPECT_EQ(view_text_of(page->colour_label), "r:  255   g:  255   b:   40");
    // Off the image the readout empties.
    SendMessageA(page->view.hwnd, WM_MOUSEMOVE, 0, at(181, top + 2));
    EXPECT_EQ(view_text_of(page->position_label), "");
    EXPECT_EQ(view_text_of(page->luminance_label), "");

    page->show_zoom(1, 8);
    EXPECT_EQ(view_text_of(page->zoom_label), "12%");
    page->show_sync_time(2345);
    EXPECT_EQ(view_text_of(page->sync_time_label), "Sync time:  2.3s");
}

TEST_F(ContextPage, picture_of_a_640_x_480_render) {
    build(LX_UI_MODE_RENDER);
    render_gradient();
    EXPECT_TRUE(adapter.display.shown.load());
    EXPECT_EQ(adapter.display.image.load(), host.display_image());
    pump_messages(50);
    img_c shot;
    ASSERT_TRUE(win32_capture_window(page->view.hwnd, shot, true));
    // Left dark, right red: the gradient came through the host's develop.
    EXPECT_GT(view_pixel(shot, 810, 400).r, view_pixel(shot, 190, 400).r + 100);
    EXPECT_EQ(view_pixel(shot, 176, 350), view_theme_rgb(6));
    EXPECT_TRUE(win32_save_window_png(parent.hwnd, "context_page.png"));
}

// While another thread holds the host's image lock (a sync's develop, a
// save), the GUI thread goes on without it: the tools and commands have
// the image's size, the readout empties, a paint draws the last picture
// developed, and the view shows the new one once the develop is done.
TEST_F(ContextPage, the_view_never_waits_for_a_develop_or_a_save) {
    build(LX_UI_MODE_FULL);
    render_gradient();
    if (HasFatalFailure()) return;
    page->set_tool(&page->sampler);
    pump_messages(50);
    img_c before;
    ASSERT_TRUE(win32_capture_window(page->view.hwnd, before, true));
    RECT client{};
    GetClientRect(page->view.hwnd, &client);
    const int32_t cx = client.right / 2, cy = client.bottom / 2;  // within the image

    std::promise<void> taken, gui_done;
    std::atomic<bool> gui_came_back{false};
    const std::chrono::milliseconds guard = hang_guard_left();
    std::thread develop([&] {
        auto lock = host.lock_images();
        // What a develop does meanwhile: the display turns green, the view
        // asked to repaint.
        const img_c& display = *host.display_image();
        for (int32_t y = 0; y < display.h(); ++y)
            for (int32_t x = 0; x < display.w(); ++x) {
                uint8_t* p = display.pixel_at(x, y);
                p[0] = 0, p[1] = 255, p[2] = 0;
            }
        page->view.invalidate();
        taken.set_value();
        // A GUI thread that waited for the lock would still be waiting.
        gui_came_back = gui_done.get_future().wait_for(guard) == std::future_status::ready;
        // The develop is done: the host tells its view, and the program's
        // view the page.
        adapter.invalidate_image();
        page->view.invalidate();
    });
    taken.get_future().wait();
    int32_t w = 0, h = 0;
    EXPECT_TRUE(page->view.image_size(w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_TRUE(page->sampler.is_enabled());
    EXPECT_TRUE(page->panzoom.is_enabled());
    page->show_sample("x", "y", "z");
    SendMessageA(page->view.hwnd, WM_MOUSEMOVE, 0, at(cx, cy));
    EXPECT_EQ(view_text_of(page->position_label), "");
    // The window loses what it showed (covered, its page switched away):
    // its repaint, while the lock is held, draws the last picture again.
    HDC dc = GetDC(page->view.hwnd);
    gdi_fill_rgb(dc, client, RGB(0, 0, 0));
    ReleaseDC(page->view.hwnd, dc);
    img_c held;
    ASSERT_TRUE(win32_capture_window(page->view.hwnd, held, true));
    gui_done.set_value();
    develop.join();
    EXPECT_TRUE(gui_came_back.load());
    EXPECT_NE(view_pixel(before, cx, cy), (view_rgb_t{0, 255, 0}));
    EXPECT_EQ(view_pixel(held, cx, cy), view_pixel(before, cx, cy));
    EXPECT_EQ(view_pixel(held, cx + 300, cy), view_pixel(before, cx + 300, cy));

    EXPECT_TRUE(pump_messages_until([&] {
        img_c shot;
        return win32_capture_window(page->view.hwnd, shot, true) && view_pixel(shot, cx, cy) == view_rgb_t{0, 255, 0};
    }));
}

// A develop given up part way (a sync a Stop ended) leaves the display half
// developed and tells the view nothing: the view keeps drawing the last
// whole picture, whatever asks it to repaint meanwhile (a zoom, the late
// word of the develop before), and takes the next whole one.
TEST_F(ContextPage, the_view_never_shows_a_picture_given_up_part_way) {
    build(LX_UI_MODE_FULL);
    render_gradient();
    if (HasFatalFailure()) return;
    pump_messages(50);
    img_c before;
    ASSERT_TRUE(win32_capture_window(page->view.hwnd, before, true));
    RECT client{};
    GetClientRect(page->view.hwnd, &client);
    const int32_t cx = client.right / 2, cy = client.bottom / 2;
    const auto develop = [&](bool given_up) {
        auto lock = host.lock_images();
        const img_c& display = *host.display_image();
        for (int32_t y = 0; y < display.h(); ++y)
            for (int32_t x = 0; x < display.w(); ++x) {
                uint8_t* p = display.pixel_at(x, y);
                p[0] = 0, p[1] = given_up ? 255 : 0, p[2] = given_up ? 0 : 255;
            }
        // As the host's develop tells its view of a whole picture only.
        if (!given_up) adapter.invalidate_image();
    };
    const auto shown = [&] { return view_pixel(repainted(page->view), cx, cy); };

    develop(true);
    page->view.invalidate();
    EXPECT_EQ(shown(), view_pixel(before, cx, cy));
    page->view.zoom_step(1);
    page->view.zoom_step(-1);
    EXPECT_EQ(shown(), view_pixel(before, cx, cy));

    develop(false);
    page->view.invalidate();
    EXPECT_EQ(shown(), (view_rgb_t{255, 0, 0}));
}

// A sync hands its pictures to the window before it lets the image go: an
// autosave that takes the image right after it (the forced autosave after
// an auto-sync, Force autosave near a sync) leaves the view and the
// blending thumbnail showing what the sync made, not the black of the frame
// the render began with, while it saves.
TEST_F(ContextPage, a_sync_shows_its_pictures_while_an_autosave_holds_the_image) {
    build(LX_UI_MODE_FULL);
    ASSERT_TRUE(host.create_frame(640, 480, nullptr));
    pump_messages(50);
    const auto centre = [&](lx_context_bmp_c& view) {
        RECT client{};
        GetClientRect(view.hwnd, &client);
        return view_pixel(repainted(view), client.right / 2, client.bottom / 2);
    };
    ASSERT_EQ(centre(page->view), (view_rgb_t{0, 0, 0})) << "a new frame shows black";
    ASSERT_EQ(centre(page->thumbnail), (view_rgb_t{0, 0, 0}));

    add_gradient();
    host.sync();
    held_images_c autosave(host);
    const img_c shot = repainted(page->view);
    EXPECT_GT(view_pixel(shot, 810, 400).r, view_pixel(shot, 190, 400).r + 100) << "the gradient the sync made";
    const view_rgb_t blend = centre(page->thumbnail);
    EXPECT_GT(blend.r + blend.g + blend.b, 0) << "the blend the sync made";
}

// Messages LX_WM_VIEW waiting for the window.
int32_t queued_view_messages(HWND window) {
    int32_t n = 0;
    MSG message;
    while (PeekMessageA(&message, window, LX_WM_VIEW, LX_WM_VIEW, PM_REMOVE)) ++n;
    return n;
}

TEST(ContextViewAdapter, calls_from_a_render_thread_never_wait_for_the_gui_thread) {
    win32_wnd_c window;
    ASSERT_NE(window.create_window(test_instance(), nullptr, "main", 200, 100, OZMSDK_WND_POPUP_PLAIN), nullptr);
    lx_context_view_win32_c adapter(nullptr);
    adapter.notify = window.hwnd;
    lx_context_c host(&adapter);
    adapter.display.try_lock = [&] { return host.try_lock_images(); };
    lx_context_bmp_c view;
    ASSERT_TRUE(view.create(test_instance(), window.hwnd, "", 0));
    view.show_source(&adapter.display);
    win32_show(view.hwnd, 1);
    win32_show(window.hwnd, 1);
    ASSERT_TRUE(host.create_frame(64, 64, nullptr));
    queued_view_messages(window.hwnd);
    adapter.on_posted();

    // The GUI thread holds the image lock (as a paint does) while a render
    // thread calls the view, some calls under the same lock in the host.
    auto gui_lock = host.lock_images();
    auto calls = std::async(std::launch::async, [&] {
        bool quits = false;
        render_stats_t stats{};
        for (int32_t i = 0; i < 200; ++i) {
            adapter.show_image(host.display_image(), true);
            adapter.invalidate_image();
            adapter.show_stats(stats, uint64_t(i), 10, 20);
            adapter.show_sync_time(i);
            adapter.update_commands();
            adapter.enable_pages(i % 2 == 0);
            quits |= adapter.quit_when_idle();
        }
        adapter.close_program();
        return quits;
    });
    ASSERT_EQ(calls.wait_for(hang_guard_left()), std::future_status::ready);
    EXPECT_FALSE(calls.get());
    // Painting waits for the lock, not the other way round.
    std::thread painter([&] {
        auto lock = host.lock_images();
        adapter.show_image(host.display_image(), true);
    });
    gui_lock.unlock();
    painter.join();
    UpdateWindow(view.hwnd);

    // One message for the lot; another once it has been handled.
    EXPECT_EQ(queued_view_messages(window.hwnd), 1);
    adapter.on_posted();
    EXPECT_EQ(queued_view_messages(window.hwnd), 0);
    adapter.update_commands();
    adapter.update_commands();
    EXPECT_EQ(queued_view_messages(window.hwnd), 1);
    adapter.on_posted();

    // Freeing the host's images names none first: the view never keeps a
    // freed one.
    ASSERT_TRUE(host.release_frame(false));
    EXPECT_EQ(adapter.display.image.load(), nullptr);
    UpdateWindow(view.hwnd);
}

// In the program the host's view hands the blending image to the page's
// thumbnail and shows the scene's frame on the animation bar whenever the
// render state changes.
TEST(ContextViewAdapter, full_program_thumbnail_and_animation_bar_follow_the_host) {
    win32_theme_c theme{nullptr};
    lx_c app(GetModuleHandleA(nullptr), nullptr, LX_UI_MODE_FULL);
    app.command_line.parse("lumivexon.exe -minimized");
    ASSERT_TRUE(app.create_dialog(GetModuleHandleA(nullptr), nullptr, app.title.c_str(), 700, 500,
                                  OZMSDK_DLG_STYLE_RESIZABLE));
    std::string path = std::filesystem::absolute(std::filesystem::path(lvx_test_data_dir) / "scenes/outdoor/outdoor.lvx")
                           .generic_string();
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    ASSERT_TRUE(app.document->open(path.c_str()));
    lvx_scene_c& scene = app.doc()->engine()->scene();
    while (scene.frames.cnt() < 4) scene.add_frame();
    app.rebuild_ui();
    lx_context_page_c* page = app.context_page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->animbar, nullptr);
    EXPECT_EQ(view_text_of(page->animbar->label), "Frame 1 of 4");

    ASSERT_TRUE(app.host().create_frame(256, 192, nullptr));
    pump_messages(50);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(page->thumbnail.image_size(w, h));
    EXPECT_EQ(w, 180);  // 256 x 192 fitted into 202 x 133, raised to a multiple of 4
    EXPECT_EQ(h, 136);

    scene.set_frame(2);
    app.host().set_state(RENDER_STATE_IDLE);
    pump_messages(50);
    EXPECT_EQ(view_text_of(page->animbar->label), "Frame 3 of 4");
    EXPECT_EQ(page->animbar->slider.position, 3);
    app.stop_pages();
}

}  // namespace

#endif
