// The animation bar: label, slider and frame commands over scenes of one
// and of several frames. Windows only.
#ifdef _WIN32

#include "app/animbar.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>

#include "app/context.h"
#include "render/engine/engine.h"
#include "render/scene/scene.h"
#include "ui/cmd_ui.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

std::string text_of(const win32_wnd_c& window) {
    char text[WIN32_WINDOW_TEXT_SIZE] = {};
    win32_get_window_text(window.hwnd, text);
    return text;
}

// Which frame commands are enabled: First, Prev, Next, Last.
std::string enabled_commands() {
    std::string out;
    for (int32_t c = 0; c < LX_FRAME_COMMAND_COUNT; ++c)
        out += lx_frame_command(LX_FRAME_COMMAND(c)).is_enabled() ? '1' : '0';
    return out;
}

// A bar 800 x 34 over a scene of the given number of frames.
class AnimationBar : public ::testing::Test {
protected:
    void build(int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) scene().add_frame();
        host.attach(&engine, "scene.lvx", nullptr);
        ASSERT_NE(parent.create_window(test_instance(), nullptr, "bar", 800, 34, OZMSDK_WND_POPUP_PLAIN), nullptr);
        bar = std::make_unique<lx_animbar_c>(nullptr, &host);
        ASSERT_TRUE(bar->create_bar(parent.hwnd));
        bar->build_toolbar();
        MoveWindow(bar->hwnd, 0, 0, 800, 34, TRUE);
        win32_show(bar->hwnd, 1);
        win32_show(parent.hwnd, 1);
    }
    lvx_scene_c& scene() { return engine.scene(); }
    int32_t slider_position() { return int32_t(SendMessageA(bar->slider.hwnd, TBM_GETPOS, 0, 0)); }
    // Drags the thumb by dx pixels, checking in the middle of the drag.
    void drag(int32_t dx, const std::function<void()>& while_dragging) {
        RECT r{};
        GetClientRect(bar->slider.hwnd, &r);
        const slider_geometry_t g = slider_geometry(r.right, r.bottom, false, bar->slider.minimum,
                                                    bar->slider.maximum, bar->slider.position);
        const int32_t x = (g.knob.left + g.knob.right) / 2, y = (g.knob.top + g.knob.bottom) / 2;
        SendMessageA(bar->slider.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(bar->slider.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y));
        while_dragging();
        SendMessageA(bar->slider.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y));
    }

    lvx_engine_c engine;
    lx_context_c host;
    win32_wnd_c parent;
    std::unique_ptr<lx_animbar_c> bar;
};

TEST_F(AnimationBar, single_frame_scene_disables_slider_and_commands) {
    build(1);
    EXPECT_EQ(text_of(bar->label), "Frame 1 of 1");
    EXPECT_FALSE(IsWindowEnabled(bar->slider.hwnd));
    EXPECT_EQ(enabled_commands(), "0000");
    // The toolbar: First | Prev, Next | Last.
    EXPECT_EQ(bar->toolbar.buttons.count, 4);
    EXPECT_STREQ(lx_frame_command(LX_CMD_PREV_FRAME).tooltip.c_str(), "Go to prev frame");
    lx_frame_command(LX_CMD_NEXT_FRAME).execute();
    EXPECT_EQ(scene().current_frame, 0);
}

TEST_F(AnimationBar, commands_step_through_the_frames_and_stop_at_the_ends) {
    build(20);
    EXPECT_TRUE(IsWindowEnabled(bar->slider.hwnd));
    EXPECT_EQ(enabled_commands(), "1111");
    const struct {
        LX_FRAME_COMMAND which;
        int32_t frame;
    } steps[] = {
        {LX_CMD_PREV_FRAME, 0},  {LX_CMD_NEXT_FRAME, 1}, {LX_CMD_NEXT_FRAME, 2}, {LX_CMD_LAST_FRAME, 19},
        {LX_CMD_NEXT_FRAME, 19}, {LX_CMD_PREV_FRAME, 18}, {LX_CMD_FIRST_FRAME, 0},
    };
    for (const auto& s : steps) {
        lx_frame_command(s.which).execute();
        EXPECT_EQ(scene().current_frame, s.frame) << s.which;
        EXPECT_EQ(text_of(bar->label), "Frame " + std::to_string(s.frame + 1) + " of 20") << s.which;
        EXPECT_EQ(slider_position(), s.frame + 1) << s.which;
    }

    // During a render the frame stays.
    host.set_state(RENDER_STATE_RUNNING);
    EXPECT_EQ(enabled_commands(), "0000");
    lx_frame_command(LX_CMD_LAST_FRAME).execute();
    EXPECT_EQ(scene().current_frame, 0);
    host.set_state(RENDER_STATE_IDLE);

    // A bar that goes leaves the commands acting on none.
    bar.reset();
    EXPECT_EQ(enabled_commands(), "0000");
}

TEST_F(AnimationBar, slider_sets_the_frame_only_when_the_thumb_is_released) {
    build(5);
    drag(700, [&] {
        // The label follows the thumb; the scene has not moved yet.
        EXPECT_EQ(text_of(bar->label), "Frame 5 of 5");
        EXPECT_EQ(scene().current_frame, 0);
    });
    EXPECT_EQ(scene().current_frame, 4);
    EXPECT_EQ(text_of(bar->label), "Frame 5 of 5");

    // Released during a render: the thumb goes back to the scene's frame.
    host.set_state(RENDER_STATE_RUNNING);
    drag(-700, [&] { EXPECT_EQ(text_of(bar->label), "Frame 1 of 5"); });
    EXPECT_EQ(scene().current_frame, 4);
    EXPECT_EQ(slider_position(), 5);
    EXPECT_EQ(text_of(bar->label), "Frame 5 of 5");
    host.set_state(RENDER_STATE_IDLE);
}

TEST_F(AnimationBar, click_beside_the_thumb_moves_the_frame_without_a_drag) {
    build(100);
    lx_frame_command(LX_CMD_LAST_FRAME).execute();
    RECT r{};
    GetClientRect(bar->slider.hwnd, &r);
    SendMessageA(bar->slider.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, r.bottom / 2));
    SendMessageA(bar->slider.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(20, r.bottom / 2));
    // The thumb stepped back: the scene went with it.
    const int32_t frame = scene().current_frame;
    EXPECT_LT(frame, 99);
    EXPECT_GT(frame, 90);
    EXPECT_EQ(slider_position(), frame + 1);
    EXPECT_EQ(text_of(bar->label), "Frame " + std::to_string(frame + 1) + " of 100");
}

TEST_F(AnimationBar, refresh_shows_the_frame_an_animation_render_moved_to) {
    build(12);
    scene().set_frame(6);
    bar->refresh(-1);
    EXPECT_EQ(text_of(bar->label), "Frame 7 of 12");
    EXPECT_EQ(slider_position(), 7);
    // A frame given shows in the label alone.
    bar->refresh(2);
    EXPECT_EQ(text_of(bar->label), "Frame 3 of 12");
    EXPECT_EQ(slider_position(), 7);
}

}  // namespace

#endif
