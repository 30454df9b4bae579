// The Context page's frame-buffer commands end to end, and a picture of the
// full program's page with its panels after a short render
// (context_page_full.png in the current folder). Windows only.
#ifdef _WIN32

#include "app/context_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/context_page.h"
#include "app/context_placement.h"
#include "app/context_view_win32.h"
#include "app/held_images_testing.h"
#include "app/lx.h"
#include "app/render_control.h"
#include "foundation/image/img.h"
#include "render/engine/engine.h"
#include "render/frame/tonemap.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"
#include "testing/quick_render.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"
#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/file_dialog_testing.h"
#include "ui/pblock_binding.h"
#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// What the commands asked or told, and the answer the next question gets.
struct prompts_t {
    std::vector<std::string> texts;
    std::vector<int32_t> styles;
    int32_t answer = OZMSDK_DLG_OK;
};
prompts_t prompts;

int32_t record_prompt(lx_context_page_c&, const char* text, int32_t style) {
    prompts.texts.push_back(text);
    prompts.styles.push_back(style);
    return prompts.answer;
}

cmd_ui_c& command(LX_CONTEXT_COMMAND which) { return lx_context_command(which); }

// Which of the ten commands are enabled, as a string of 0 and 1 in their
// order: Load, Save, RGB8, RGB16, RGB32F, Clear, Sync, Tag, Histo, Reset.
std::string enabled_context_commands() {
    std::string out;
    for (int32_t c = 0; c < LX_CONTEXT_COMMAND_COUNT; ++c)
        out += command(LX_CONTEXT_COMMAND(c)).is_enabled() ? '1' : '0';
    return out;
}

struct context_rgb_t {
    int r, g, b;
    bool operator==(const context_rgb_t&) const = default;
};
context_rgb_t context_pixel(const img_c& capture, int32_t x, int32_t y) {
    const uint8_t* p = capture.pixel_at(x, y);
    return {p[0], p[1], p[2]};
}

// A full-program page in a 1000 x 740 window, on a host rendering the
// outdoor sample scene at the smallest resolution in one pass.
class ContextCommands : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        saved_prompt = lx_context_prompt();
        lx_context_prompt().ask = record_prompt;
        prompts = prompts_t{};

        host.set_tick_source([this] { return ++ticks; });
        host.attach(&engine, at("scene.lvx").c_str(), &trace);
        const std::filesystem::path sample = std::filesystem::path(lvx_test_data_dir) / "scenes/outdoor/outdoor.lvx";
        ASSERT_TRUE(engine.scene().load(sample.string().c_str(), &trace)) << trace.text();
        make_quick_render(engine.scene());

        ASSERT_NE(parent.create_window(test_instance(), nullptr, "page", 1000, 740, OZMSDK_WND_POPUP_PLAIN), nullptr);
        adapter.notify = parent.hwnd;
        adapter.display.try_lock = adapter.blending.try_lock = [this] { return host.try_lock_images(); };
        page = std::make_unique<lx_context_page_c>(nullptr, LX_UI_MODE_FULL, &host);
        ASSERT_TRUE(page->create(test_instance(), parent.hwnd, "", 0));
        page->create_layout();
        page->view.show_source(&adapter.display);
        page->thumbnail.show_source(&adapter.blending);
        win32_show(page->hwnd, 1);
        win32_show(parent.hwnd, 1);
    }
    void TearDown() override {
        if (page) page->stop();
        page.reset();
        lx_context_prompt() = saved_prompt;
        temp_folder_test::TearDown();
    }
    void render() {
        engine.start(at("").c_str(), &trace, &host);
        ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
        ASSERT_EQ(trace.error_count, 0) << trace.text();
        pump_messages(20);
    }
    // Runs the command with the dialog answering the file (empty: cancel).
    void run(LX_CONTEXT_COMMAND which, const std::string& file) {
        dialogs.choice = file;
        command(which).execute();
    }

    lx_context_prompt_t saved_prompt{};
    fake_dialog_host_c dialogs;
    std::atomic<int32_t> ticks{0};
    trace_lines_c trace;
    lvx_engine_c engine;
    win32_wnd_c parent;
    lx_context_view_win32_c adapter{nullptr};
    lx_context_c host{&adapter, true};
    std::unique_ptr<lx_context_page_c> page;
};

TEST_F(ContextCommands, placeholder_enables_only_load_and_reset_and_a_render_runs_without_file_commands) {
    EXPECT_EQ(enabled_context_commands(), "1000000001");
    EXPECT_STREQ(command(LX_CMD_SAVE_RGB32F).caption.c_str(), "RGB32F");
    EXPECT_STREQ(command(LX_CMD_SAVE_RGB32F).tooltip.c_str(), "Save raw HDR image");
    EXPECT_STREQ(command(LX_CMD_INFO_HST).tooltip.c_str(), "Overlap histogram");
    // Page toolbar: Load, Save | RGB8, RGB16, RGB32F | Clear; toolbar one
    // Reset, Sync, Tag; toolbar two Histo, Sampler, Pan & Zoom.
    EXPECT_EQ(page->page_toolbar.buttons.count, 6);
    EXPECT_EQ(page->toolbar_one.buttons.count, 3);
    EXPECT_EQ(page->toolbar_two.buttons.count, 3);

    render();
    if (HasFatalFailure()) return;
    EXPECT_EQ(enabled_context_commands(), "1111111111");
    // While a render runs the frame buffer's files and its clearing wait;
    // the tonemapping commands stay.
    host.set_state(RENDER_STATE_RUNNING);
    EXPECT_EQ(enabled_context_commands(), "0000001111");
    host.set_state(RENDER_STATE_IDLE);

    // Tag and Histo show the scene's switches and flip them.
    tonemap_c& t = engine.scene().tonemap;
    EXPECT_FALSE(command(LX_CMD_INFO_TAG).is_checked());
    command(LX_CMD_INFO_TAG).execute();
    EXPECT_TRUE(t.infotag);
    EXPECT_TRUE(command(LX_CMD_INFO_TAG).is_checked());
    command(LX_CMD_INFO_HST).execute();
    EXPECT_TRUE(t.histogram);
    EXPECT_TRUE(command(LX_CMD_INFO_HST).is_checked());

    // Reset puts the preview settings back; Sync makes them the main ones.
    t.tone[TONEMAP_SET_BLENDING].set_int(TONE_ISO_FILM, 800);
    command(LX_CMD_SYNC_DSI).execute();
    EXPECT_EQ(t.tone[TONEMAP_SET_MAIN].get_int(TONE_ISO_FILM), 800);
    command(LX_CMD_RESET_TMAP).execute();
    EXPECT_NE(t.tone[TONEMAP_SET_BLENDING].get_int(TONE_ISO_FILM), 800);
    EXPECT_EQ(t.tone[TONEMAP_SET_MAIN].get_int(TONE_ISO_FILM), 800);

    // A page that goes takes its commands with it.
    page->stop();
    page.reset();
    EXPECT_EQ(enabled_context_commands(), "0000000000");
}

// Reset writes the defaults into the controls of the values it changed;
// the panels keep their controls, and those of values already at their
// defaults are not written (under Wine each write is a round trip, and
// whole panels built again kept the window for seconds).
TEST_F(ContextCommands, reset_writes_only_the_controls_of_the_values_it_changes) {
    win32_pblock_binding_install();  // the program's: values reach their controls
    pblock_c& tone = engine.scene().tonemap.tone[TONEMAP_SET_BLENDING];
    ASSERT_EQ(page->tone_panel.block, &tone);
    const HWND gamma = page->tone_panel.box_of(TONE_GAMMA), burn = page->tone_panel.box_of(TONE_BURN);
    ASSERT_NE(gamma, nullptr);
    ASSERT_NE(burn, nullptr);
    const auto text = [](HWND box) {
        char shown[WIN32_WINDOW_TEXT_SIZE] = {};
        win32_get_window_text(box, shown);
        return std::string(shown);
    };
    for (const int32_t v : {TONE_GAMMA, TONE_BURN}) {
        tone.value(v)->reset();
        tone.refresh_control(v);
    }
    const std::string gamma_default = text(gamma);
    tone.set_int(TONE_GAMMA, 150);
    tone.refresh_control(TONE_GAMMA);
    ASSERT_NE(text(gamma), gamma_default);
    SetWindowTextA(burn, "kept");

    command(LX_CMD_RESET_TMAP).execute();
    EXPECT_EQ(page->tone_panel.box_of(TONE_GAMMA), gamma) << "the panel was built again";
    EXPECT_EQ(text(gamma), gamma_default);
    EXPECT_EQ(text(burn), "kept") << "a control whose value the reset left was written";
}

// While the image is held the page's edits, Reset, Clear and the question
// before Start return at once and the page paints; the frame's commands
// wait while the frame is being emptied. What was asked for follows once
// the image is free.
TEST_F(ContextCommands, the_page_answers_while_the_image_is_held) {
    render();
    if (HasFatalFailure()) return;
    const uint64_t samples = host.frame()->total_samples();
    ASSERT_GT(samples, 0u);
    {
        held_images_c save(host);
        pblock_c& tone = engine.scene().tonemap.tone[TONEMAP_SET_BLENDING];
        tone.set_int(TONE_ISO_FILM, 400);
        tone.value(TONE_ISO_FILM)->listener->notify(&tone, TONE_ISO_FILM);
        command(LX_CMD_RESET_TMAP).execute();
        EXPECT_NE(tone.get_int(TONE_ISO_FILM), 400);
        // Sync, Tag and Histo change the scene's settings at once and leave
        // their develops to the host's develop thread.
        tonemap_c& t = engine.scene().tonemap;
        tone.set_int(TONE_ISO_FILM, 800);
        for (const LX_CONTEXT_COMMAND which : {LX_CMD_SYNC_DSI, LX_CMD_INFO_TAG, LX_CMD_INFO_HST})
            command(which).execute();
        EXPECT_EQ(t.tone[TONEMAP_SET_MAIN].get_int(TONE_ISO_FILM), 800);
        EXPECT_TRUE(command(LX_CMD_INFO_TAG).is_checked());
        EXPECT_TRUE(command(LX_CMD_INFO_HST).is_checked());
        run(LX_CMD_CLEAR_DSI, "");
        EXPECT_TRUE(host.making_frame());
        EXPECT_EQ(enabled_context_commands(), "0000000000");
        EXPECT_TRUE(lx_render_start_asks(host));
        InvalidateRect(page->view.hwnd, nullptr, TRUE);
        InvalidateRect(page->thumbnail.hwnd, nullptr, TRUE);
        UpdateWindow(parent.hwnd);
        pump_messages(20);
        EXPECT_FALSE(GetUpdateRect(page->view.hwnd, nullptr, FALSE)) << "painted";
        EXPECT_EQ(host.frame()->total_samples(), samples) << "the clear waits for the image";
    }
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms()));
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    EXPECT_EQ(host.frame()->total_samples(), 0u);
    EXPECT_FALSE(host.making_frame());
    EXPECT_EQ(enabled_context_commands(), "1111111111");
}

TEST_F(ContextCommands, frame_buffer_saved_cleared_and_loaded_back_and_the_images_exported) {
    render();
    if (HasFatalFailure()) return;
    const uint64_t samples = host.frame()->total_samples();

    run(LX_CMD_SAVE_DSI, at("render.dsi"));
    EXPECT_EQ(dialogs.last.kind, "save");
    EXPECT_EQ(dialogs.last.title, "Save the current frame buffer");
    EXPECT_EQ(dialogs.last.extension, "dsi");
    const std::string saved = read("render.dsi");
    ASSERT_FALSE(saved.empty());

    // Clear asks first; Cancel keeps the samples.
    prompts.answer = OZMSDK_DLG_CANCEL;
    run(LX_CMD_CLEAR_DSI, "");
    EXPECT_EQ(host.frame()->total_samples(), samples);
    prompts.answer = OZMSDK_DLG_OK;
    run(LX_CMD_CLEAR_DSI, "");
    // Emptied on a thread of the host's: the window goes on meanwhile.
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms()));
    EXPECT_EQ(host.frame()->total_samples(), 0u);
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{LX_ASK_CLEAR_FRAME_BUFFER, LX_ASK_CLEAR_FRAME_BUFFER}));

    // Load replaces the empty frame without asking; the file comes back
    // byte for byte.
    prompts.texts.clear();
    run(LX_CMD_LOAD_DSI, at("render.dsi"));
    EXPECT_EQ(dialogs.last.kind, "open");
    EXPECT_EQ(dialogs.last.title, "Open a .DSI file");
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_EQ(host.frame()->total_samples(), samples);
    run(LX_CMD_SAVE_DSI, at("again.dsi"));
    EXPECT_EQ(read("again.dsi"), saved);

    // The three depths, each from its own dialog; the 32-bit one proposes
    // ".tif", its first format.
    const struct {
        LX_CONTEXT_COMMAND which;
        const char* name;
        const char* extension;
        int32_t format;
    } exports[] = {
        {LX_CMD_SAVE_RGB8, "rgb8.png", "png", OZMSDK_IMG_FORMAT_RGB8},
        {LX_CMD_SAVE_RGB16, "rgb16.png", "png", OZMSDK_IMG_FORMAT_RGB16},
        {LX_CMD_SAVE_RGB32F, "rgb32f.tif", "tif", OZMSDK_IMG_FORMAT_RGB32F},
    };
    for (const auto& e : exports) {
        run(e.which, at(e.name));
        EXPECT_EQ(dialogs.last.title, "Save the current frame buffer") << e.name;
        EXPECT_EQ(dialogs.last.extension, e.extension) << e.name;
        img_c back;
        ASSERT_TRUE(back.load(at(e.name).c_str())) << e.name;
        EXPECT_EQ(back.format, e.format) << e.name;
        EXPECT_EQ(back.w(), host.display_image()->w()) << e.name;
        EXPECT_EQ(back.h(), host.display_image()->h()) << e.name;
    }
    // The 32-bit dialog lists TIFF and Radiance HDR only.
    EXPECT_NE(dialogs.last.filter.find("*.tif"), std::string::npos);
    EXPECT_NE(dialogs.last.filter.find("*.hdr"), std::string::npos);
    EXPECT_EQ(dialogs.last.filter.find("*.png"), std::string::npos);
    // Nothing failed: nothing was told.
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(ContextCommands, failures_keep_the_render_and_say_so_and_cancels_change_nothing) {
    render();
    if (HasFatalFailure()) return;
    const frame_c* frame = host.frame();
    const uint64_t samples = frame->total_samples();
    write("bad.dsi", std::string(400, 'x'));

    // A cancelled dialog asks nothing; a cancelled question loads nothing.
    run(LX_CMD_LOAD_DSI, "");
    EXPECT_TRUE(prompts.texts.empty());
    prompts.answer = OZMSDK_DLG_CANCEL;
    run(LX_CMD_LOAD_DSI, at("bad.dsi"));
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{LX_ASK_OVERWRITE_FRAME_BUFFER}));

    // The message names the file and why it could not be read.
    const struct {
        const char* name;
        const char* why;
    } unreadable[] = {{"bad.dsi", "it is not a frame-buffer file"}, {"missing.dsi", "it cannot be opened"}};
    for (const auto& file : unreadable) {
        prompts = prompts_t{};
        run(LX_CMD_LOAD_DSI, at(file.name));
        EXPECT_EQ(host.frame(), frame) << file.name;
        EXPECT_EQ(host.frame()->total_samples(), samples) << file.name;
        EXPECT_EQ(prompts.texts, (std::vector<std::string>{LX_ASK_OVERWRITE_FRAME_BUFFER,
                                                           std::string(LX_FRAME_BUFFER_NOT_LOADED) + "\n\n" +
                                                               at(file.name) + ": " + file.why}));
        // The question as a question, the failure as a failure.
        EXPECT_EQ(prompts.styles, (std::vector<int32_t>{OZMSDK_MSB_OKCANCEL, LX_MSB_FAILURE}));
    }

    prompts = prompts_t{};
    run(LX_CMD_SAVE_DSI, at("missing/render.dsi"));
    run(LX_CMD_SAVE_RGB8, at("missing/rgb8.png"));
    run(LX_CMD_SAVE_RGB16, at("missing/rgb16.png"));
    run(LX_CMD_SAVE_RGB32F, at("missing/rgb32f.tif"));
    run(LX_CMD_SAVE_RGB32F, "");
    // Each failure names its file and why.
    const std::string failed[] = {std::string(LX_FRAME_BUFFER_NOT_SAVED) + "\n\n" + at("missing/render.dsi") + ": ",
                                  std::string(LX_IMAGE_NOT_SAVED) + "\n\n" + at("missing/rgb8.png") + ": ",
                                  std::string(LX_IMAGE_NOT_SAVED) + "\n\n" + at("missing/rgb16.png") + ": ",
                                  std::string(LX_IMAGE_NOT_SAVED) + "\n\n" + at("missing/rgb32f.tif") + ": "};
    ASSERT_EQ(prompts.texts.size(), std::size(failed));
    for (size_t i = 0; i < std::size(failed); ++i) {
        EXPECT_EQ(prompts.texts[i].compare(0, failed[i].size(), failed[i]), 0) << prompts.texts[i];
        EXPECT_GT(prompts.texts[i].size(), failed[i].size()) << "no reason: " << prompts.texts[i];
    }
    EXPECT_EQ(prompts.styles, std::vector<int32_t>(4, LX_MSB_FAILURE));
    EXPECT_FALSE(std::filesystem::exists(root / "missing"));
}

TEST_F(ContextCommands, channel_selector_chooses_the_developed_channel_and_panel_edits_redevelop_the_thumbnail) {
    ASSERT_EQ(page->channel_selector.count(), 10);
    EXPECT_EQ(page->channel_selector.selection, 0);
    EXPECT_STREQ(page->channel_selector.entry(6), "Depth channel");
    SendMessageA(page->channel_selector.hwnd, CB_SETCURSEL, 6, 0);
    EXPECT_EQ(host.selected_channel.load(), FRAME_CHANNEL(15));
    SendMessageA(page->channel_selector.hwnd, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(host.selected_channel.load(), FRAME_CHANNEL_LAYER0);

    // The three panels show the blending set's blocks, Tone first.
    tonemap_c& t = engine.scene().tonemap;
    EXPECT_EQ(page->tone_panel.block, &t.tone[TONEMAP_SET_BLENDING]);
    EXPECT_EQ(page->post_panel.block, &t.post[TONEMAP_SET_BLENDING]);
    EXPECT_EQ(page->lens_panel.block, &t.lens[TONEMAP_SET_BLENDING]);
    EXPECT_EQ(page->panel_tabs.count(), 3);
    EXPECT_STREQ(page->panel_tabs.items[2].name, "Lens");
    EXPECT_EQ(page->panel_tabs.current, 0);

    render();
    if (HasFatalFailure()) return;
    // An edit through a panel reaches the page as the blocks' listener,
    // which develops the thumbnail afresh (the sample scene's toon render
    // is not tonemapped: a blank thumbnail shows the develop); the full
    // image waits for Sync.
    auto sum = [](const img_c* image) {
        int64_t s = 0;
        for (int64_t i = 0; i < int64_t(image->w()) * image->h() * 3; ++i) s += image->buffer[i];
        return s;
    };
    img_c* thumbnail = const_cast<img_c*>(host.blending_image());
    img_c* display = const_cast<img_c*>(host.display_image());
    std::memset(thumbnail->buffer, 0, size_t(thumbnail->w()) * thumbnail->h() * 3);
    std::memset(display->buffer, 0, size_t(display->w()) * display->h() * 3);
    pblock_c& tone = t.tone[TONEMAP_SET_BLENDING];
    ASSERT_EQ(tone.value(TONE_ISO_FILM)->listener, page.get());
    tone.set_int(TONE_ISO_FILM, 400);
    tone.value(TONE_ISO_FILM)->listener->notify(&tone, TONE_ISO_FILM);
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    EXPECT_GT(sum(thumbnail), int64_t(thumbnail->w()) * thumbnail->h() * 3 * 16);
    EXPECT_EQ(sum(display), 0);

    // The scene's blocks outlive the page: it stops listening as it goes.
    page->stop();
    page.reset();
    EXPECT_EQ(tone.value(TONE_ISO_FILM)->listener, nullptr);
}

TEST_F(ContextCommands, picture_of_the_full_page_after_a_short_render) {
    render();
    if (HasFatalFailure()) return;
    pump_messages(50);
    img_c shot;
    ASSERT_TRUE(win32_capture_window(page->hwnd, shot, true));
    ASSERT_TRUE(win32_save_window_png(parent.hwnd, "context_page_full.png"));

    // Where the windows sit in the page.
    auto place = [&](HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const RECT strip = place(page->upper_strip.hwnd);
    const RECT info = place(page->info_row.hwnd);
    const RECT view = place(page->view.hwnd);
    const RECT bar = place(page->animbar->hwnd);
    const RECT thumb = place(page->thumbnail.hwnd);
    EXPECT_EQ(strip.top, 40);
    EXPECT_EQ(strip.bottom - strip.top, 145);
    EXPECT_EQ(info.top, strip.bottom + 1);
    EXPECT_EQ(info.bottom - info.top, 16);
    EXPECT_EQ(view.top, info.bottom + 1);
    EXPECT_EQ(view.bottom, bar.top);
    EXPECT_EQ(bar.bottom, 740);
    EXPECT_EQ(thumb.right - thumb.left, 214);
    EXPECT_EQ(1000 - thumb.right, 42);

    // The render shows in the view and, smaller, in the thumbnail: each
    // holds pixels that are neither the background nor black.
    const context_rgb_t background{theme_color_r(0), theme_color_g(0), theme_color_b(0)};
    auto lit_pixels = [&](const RECT& r) {
        int32_t n = 0;
        for (int32_t y = r.top + 2; y < r.bottom - 2; ++y)
            for (int32_t x = r.left + 2; x < r.right - 2; ++x) {
                const context_rgb_t p = context_pixel(shot, x, y);
                n += !(p == background) && p.r + p.g + p.b > 60;
            }
        return n;
    };
    const int32_t w = host.display_image()->w(), h = host.display_image()->h();
    EXPECT_GT(lit_pixels(view), w * h / 2);
    EXPECT_GT(lit_pixels(thumb), 1000);
    // The view shows the render 1:1 in its centre, pixel for pixel.
    RECT client{};
    GetClientRect(page->view.hwnd, &client);
    POINT origin{0, 0};
    MapWindowPoints(page->view.hwnd, page->hwnd, &origin, 1);
    ASSERT_EQ(page->view.zoom, LX_ZOOM_ONE);
    int32_t pan_x = page->view.pan_x, pan_y = page->view.pan_y;
    const lx_placement_t placed = lx_place_image(client.right, client.bottom, w, h, LX_ZOOM_ONE, pan_x, pan_y);
    EXPECT_EQ(placed.left, (client.right - w) / 2);
    int32_t same = 0;
    {
        const auto lock = host.lock_images();
        const img_c& rendered = *host.display_image();  // bytes in the order GDI draws: blue first
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = rendered.pixel_at(x, y);
                same += context_pixel(shot, origin.x + placed.left + x, origin.y + placed.top + y) ==
                        context_rgb_t{p[2], p[1], p[0]};
            }
    }
    EXPECT_EQ(same, w * h);
    EXPECT_EQ(context_pixel(shot, view.left + 10, (view.top + view.bottom) / 2), background);

    // The Lens tab shows its panel in place of the Tone panel.
    page->panel_tabs.select(2);
    pump_messages(20);
    EXPECT_TRUE(IsWindowVisible(page->lens_panel.hwnd));
    EXPECT_FALSE(IsWindowVisible(page->tone_panel.hwnd));
    EXPECT_GT(page->lens_panel.row_count, 0);
    ASSERT_TRUE(win32_save_window_png(parent.hwnd, "context_page_full_lens.png"));
}

}  // namespace

#endif
