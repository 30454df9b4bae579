// The Blending page on a host of its own with two keyframes: the timeline's
// marks, thumbnails and current frame in a picture (blending_page.png in the
// current folder), clicks that move and evaluate, and keyframes made and
// removed through the commands, layers muted and switched on. Windows only.
#ifdef _WIN32

#include "app/blending_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/context.h"
#include "app/context_view_win32.h"
#include "app/held_images_testing.h"
#include "app/tonemap_file.h"
#include "foundation/image/img.h"
#include "render/frame/frame.h"
#include "render/frame/tonemap.h"
#include "testing/hang_guard.h"
#include "testing/temp_folder.h"
#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/pblock_binding.h"
#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

struct rgb_t {
    int r, g, b;
    bool operator==(const rgb_t&) const = default;
};
rgb_t pixel(const img_c& capture, int32_t x, int32_t y) {
    const uint8_t* p = capture.pixel_at(x, y);
    return {p[0], p[1], p[2]};
}
rgb_t theme_rgb(int32_t n) { return {theme_color_r(n), theme_color_g(n), theme_color_b(n)}; }
std::ostream& operator<<(std::ostream& out, const rgb_t& c) { return out << c.r << "," << c.g << "," << c.b; }

// Questions are answered OK and counted.
std::vector<std::string> asked;
int32_t answer_ok(lx_blending_page_c&, const char* text, int32_t) {
    asked.emplace_back(text);
    return OZMSDK_DLG_OK;
}

class BlendingPage : public ::testing::Test {
protected:
    void SetUp() override {
        lx_blending_prompt().ask = answer_ok;
        asked.clear();
        tonemap_c& t = host.tonemap();
        // Keys at 10 (a red thumbnail, the master gain at 20) and 40 (blue,
        // gain 100); thumbnails are stored blue, green, red, as the host's
        // images are.
        const rgb8_t stored_red{0, 0, 255}, stored_blue{255, 0, 0};
        // Both as developed: no develop of their own is due.
        tonemap_keyframe_c* ten = t.find_or_create_keyframe(10);
        ten->thumbnail.fill(&stored_red);
        ten->thumbnail_due = false;
        ten->master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, 20.0f);
        tonemap_keyframe_c* forty = t.find_or_create_keyframe(40);
        forty->thumbnail.fill(&stored_blue);
        forty->thumbnail_due = false;
        forty->master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, 100.0f);

        ASSERT_NE(parent.create_window(test_instance(), nullptr, "page", 1000, 740, OZMSDK_WND_POPUP_PLAIN), nullptr)
            << GetLastError();
        ASSERT_TRUE(host.create_frame(320, 240, nullptr));
        page = std::make_unique<lx_blending_page_c>(nullptr, &host);
        ASSERT_TRUE(page->create(test_instance(), parent.hwnd, "", 0));
        page->create_layout();
        page->preview.show_source(&adapter.blending);
        win32_show(page->hwnd, 1);
        win32_show(parent.hwnd, 1);
        pump_messages(50);
    }
    void TearDown() override {
        page.reset();
        lx_blending_prompt().ask = nullptr;
    }

    img_c timeline_shot() {
        img_c shot;
        EXPECT_TRUE(win32_capture_window(page->timeline.hwnd, shot, true));
        return shot;
    }
    // The content's top in the timeline's client area (scrolled to 0).
    int32_t content_top() const {
        const int32_t visible = int32_t(win32_client_size(page->timeline.hwnd) >> 32) - WIN32_SCROLLBAR_SIZE;
        return visible > win32_timeline_c::height ? (visible - win32_timeline_c::height) / 2 : 0;
    }
    // An even grey light in every pixel, the blend developed from it.
    void light_the_frame() {
        frame_c& f = *host.frame();
        for (int32_t y = 0; y < f.height(); ++y)
            for (int32_t x = 0; x < f.width(); ++x) {
                f.channel(FRAME_CHANNEL_LAYER0)->add(x, y, color3_t{{0.5f, 0.5f, 0.5f}});
                f.count_sample(x, y);
            }
        host.sync();
    }
    void click_frame(int32_t frame) {
        SendMessageA(page->timeline.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4 + 7 * frame + 3, content_top() + 10));
        SendMessageA(page->timeline.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(4 + 7 * frame + 3, content_top() + 10));
    }

    win32_wnd_c parent;
    lx_context_view_win32_c adapter{nullptr};
    lx_context_c host{&adapter, true};
    std::unique_ptr<lx_blending_page_c> page;
};

TEST_F(BlendingPage, picture_of_the_timeline_with_two_keyframes) {
    EXPECT_EQ(page->timeline.frame_count, 1000);
    EXPECT_NE(page->timeline.key_at(10), nullptr);
    EXPECT_NE(page->timeline.key_at(40), nullptr);
    EXPECT_EQ(page->timeline.key_at(20), nullptr);
    EXPECT_TRUE(win32_save_window_png(parent.hwnd, "blending_page.png"));

    const img_c shot = timeline_shot();
    const int32_t top = content_top();
    // Inside the ruler (1 px frame): key blocks at 1 + 7 i, 11 px high.
    const auto in_ruler = [&](int32_t frame, int32_t dx, int32_t dy) {
        return pixel(shot, 1 + 1 + 7 * frame + dx, top + 1 + dy);
    };
    EXPECT_EQ(in_ruler(10, 3, 8), theme_rgb(6));
    EXPECT_EQ(in_ruler(40, 3, 8), theme_rgb(6));
    EXPECT_EQ(in_ruler(20, 1, 8), theme_rgb(11));
    // Frame 0 is current: a black outline.
    EXPECT_EQ(in_ruler(0, 0, 0), (rgb_t{0, 0, 0}));
    EXPECT_EQ(in_ruler(0, 6, 20), (rgb_t{0, 0, 0}));
    // Stems and thumbnails hang below the keys: red at 10, blue at 40,
    // the background between them.
    EXPECT_EQ(pixel(shot, 6 + 70, top + 40), theme_rgb(6));
    const rgb_t red = pixel(shot, 6 + 70 + 8, top + 60 + 32);
    const rgb_t blue = pixel(shot, 6 + 280 + 32, top + 60 + 32);
    EXPECT_GT(red.r, 200) << red;
    EXPECT_LT(red.b, 50) << red;
    EXPECT_GT(blue.b, 200) << blue;
    EXPECT_LT(blue.r, 50) << blue;
    EXPECT_EQ(pixel(shot, 6 + 175, top + 60 + 32), theme_rgb(1));
}

TEST_F(BlendingPage, clicks_evaluate_the_keyframes_and_commands_follow_the_frame) {
    tonemap_c& t = host.tonemap();
    cmd_ui_c& create = lx_blending_command(LX_CMD_NEW_KEYFRAME);
    cmd_ui_c& remove = lx_blending_command(LX_CMD_DEL_KEYFRAME);
    cmd_ui_c& clear = lx_blending_command(LX_CMD_DEL_KEYFRAMES);

    click_frame(40);
    EXPECT_EQ(page->current_frame(), 40);
    EXPECT_FLOAT_EQ(t.current.master[TONEMAP_SET_BLENDING].get_float(MASTER_POWER_GAIN), 100.0f);
    EXPECT_FALSE(create.is_enabled());
    EXPECT_TRUE(remove.is_enabled());
    // Mute at a keyframe's frame switches the layers off there too; All on.
    const auto active = [](const tonemap_keyframe_c& k, int32_t layer) {
        return k.layer(TONEMAP_SET_BLENDING, layer).get_int(LAYER_ACTIVE);
    };
    lx_blending_command(LX_CMD_LB_MUTE).execute();
    for (int32_t l : {0, 9}) {
        EXPECT_EQ(active(t.current, l), 0);
        EXPECT_EQ(active(*t.find_keyframe(40), l), 0);
        EXPECT_EQ(active(*t.find_keyframe(10), l), 1);
    }
    lx_blending_command(LX_CMD_LB_ALL).execute();
    EXPECT_EQ(active(*t.find_keyframe(40), 5), 1);
    // Only the gain differs between the keys: the panels keep their
    // controls and only the gain's is written.
    win32_pblock_binding_install();  // the program's: values reach their controls
    const HWND gain_box = page->master_panel.box_of(MASTER_POWER_GAIN);
    const HWND power_box = page->layer_panels[3].box_of(LAYER_POWER);
    ASSERT_NE(gain_box, nullptr);
    ASSERT_NE(power_box, nullptr);
    const auto text = [](HWND box) {
        char shown[WIN32_WINDOW_TEXT_SIZE] = {};
        win32_get_window_text(box, shown);
        return std::string(shown);
    };
    const std::string gain_at_40 = text(gain_box);
    SetWindowTextA(power_box, "kept");
    click_frame(25);  // halfway: ease-in-out gives the middle
    EXPECT_FLOAT_EQ(t.current.master[TONEMAP_SET_BLENDING].get_float(MASTER_POWER_GAIN), 60.0f);
    EXPECT_EQ(page->master_panel.box_of(MASTER_POWER_GAIN), gain_box) << "the panel was built again";
    EXPECT_NE(text(gain_box), gain_at_40);
    EXPECT_EQ(text(power_box), "kept") << "a control whose value the keys share was written";
    t.current.layer(TONEMAP_SET_BLENDING, 3).refresh_control(LAYER_POWER);
    EXPECT_TRUE(create.is_enabled());
    EXPECT_FALSE(remove.is_enabled());

    create.execute();
    ASSERT_NE(t.find_keyframe(25), nullptr);
    EXPECT_EQ(page->timeline.key_at(25), t.find_keyframe(25));
    EXPECT_FLOAT_EQ(t.find_keyframe(25)->master[TONEMAP_SET_BLENDING].get_float(MASTER_POWER_GAIN), 60.0f);
    // A change at a keyframe's frame goes into it.
    pblock_c& gain = t.current.master[TONEMAP_SET_BLENDING];
    gain.set_float(MASTER_POWER_GAIN, 75.0f);
    gain.notify_changed(MASTER_POWER_GAIN);
    EXPECT_FLOAT_EQ(t.find_keyframe(25)->master[TONEMAP_SET_BLENDING].get_float(MASTER_POWER_GAIN), 75.0f);

    remove.execute();
    EXPECT_EQ(t.find_keyframe(25), nullptr);
    EXPECT_EQ(page->timeline.key_at(25), nullptr);
    clear.execute();
    EXPECT_EQ(t.keyframes.count, 0);
    EXPECT_EQ(page->timeline.key_at(10), nullptr);
    EXPECT_FALSE(clear.is_enabled());
    EXPECT_EQ(asked, (std::vector<std::string>{LX_ASK_REMOVE_KEYFRAME, LX_ASK_REMOVE_KEYFRAMES}));
    // Clicks by their x with no scrolling: the frame is (x - 4) / 7,
    // truncated toward zero, so the first pixels select frame 0.
    const struct {
        int32_t x, frame;
    } clicks[] = {{2, 0}, {30, 3}, {0, 0}, {11, 1}, {3, 0}, {10, 0}, {4 + 7 * 1000, 1000}};
    for (const auto& c : clicks) {
        SendMessageA(page->timeline.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, content_top() + 10));
        EXPECT_EQ(page->current_frame(), c.frame) << c.x;
    }
    click_frame(25);
    // A click past the last frame does nothing.
    SendMessageA(page->timeline.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4 + 7 * 1001 + 3, 10));
    EXPECT_EQ(page->current_frame(), 25);
}

// What the save's progress dialog shows, seen from the window thread's own
// timer while the dialog runs: OK, pressed at every tick, closes it once
// the save is done.
struct save_watch_t {
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), press_ok, 0); }
    static BOOL CALLBACK press_ok(HWND window, LPARAM) {
        if (win32_window_text(window) != "Save layer blending frames") return TRUE;
        ++ticks;
        gain_meanwhile = gain->get_float(MASTER_POWER_GAIN);
        SendMessageA(window, WM_COMMAND, OZMSDK_DLG_OK, 0);
        return FALSE;
    }
    static inline int32_t ticks = 0;
    static inline const pblock_c* gain = nullptr;
    static inline float gain_meanwhile = 0;
};

// A save of the keyframes evaluates them into a copy of its own: the
// scene's state keeps its values while the worker saves, and no control of
// the panels is destroyed or made. Afterwards the state is the last image's
// blend in both sets, and only the controls whose values that changed are
// written.
TEST_F(BlendingPage, a_save_of_the_keyframes_keeps_the_panels_and_writes_only_what_changed) {
    win32_pblock_binding_install();  // the program's: values reach their controls
    light_the_frame();
    tonemap_c& t = host.tonemap();
    t.find_keyframe(40)->master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, 70.0f);
    pblock_c& gain = t.current.master[TONEMAP_SET_BLENDING];
    const float gain_before = gain.get_float(MASTER_POWER_GAIN);
    ASSERT_NE(gain_before, 70.0f);
    const HWND gain_box = page->master_panel.box_of(MASTER_POWER_GAIN);
    const HWND power_box = page->layer_panels[3].box_of(LAYER_POWER);
    ASSERT_NE(gain_box, nullptr);
    ASSERT_NE(power_box, nullptr);
    SetWindowTextA(power_box, "kept");
    const std::vector<HWND> windows = descendants(page->hwnd);

    save_watch_t::ticks = 0;
    save_watch_t::gain = &gain;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, save_watch_t::tick);
    cmd_ui_c& save = lx_blending_command(LX_CMD_SAVE_KEYFRAMES);
    ASSERT_TRUE(save.is_enabled());
    save.execute();
    KillTimer(nullptr, timer);
    EXPECT_EQ(asked, (std::vector<std::string>{LX_ASK_LONG_PROCESS}));
    ASSERT_GT(save_watch_t::ticks, 0) << "no progress dialog";
    EXPECT_EQ(save_watch_t::gain_meanwhile, gain_before) << "the worker changed the scene's state";

    EXPECT_EQ(descendants(page->hwnd), windows) << "controls were destroyed or made";
    EXPECT_FLOAT_EQ(gain.get_float(MASTER_POWER_GAIN), 70.0f);
    EXPECT_FLOAT_EQ(t.current.master[TONEMAP_SET_MAIN].get_float(MASTER_POWER_GAIN), 70.0f);
    EXPECT_EQ(win32_window_text(gain_box), "70.0");
    EXPECT_EQ(win32_window_text(power_box), "kept") << "a control whose value the save left was written";
}

// A change at a keyframe's frame goes into the keyframe at once; its
// thumbnail, the blend developed on the host's thread, follows.
TEST_F(BlendingPage, a_keyframes_thumbnail_follows_the_develop_of_its_change) {
    light_the_frame();
    tonemap_c& t = host.tonemap();
    click_frame(10);
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    pblock_c& gain = t.current.master[TONEMAP_SET_BLENDING];
    gain.set_float(MASTER_POWER_GAIN, 30.0f);
    gain.notify_changed(MASTER_POWER_GAIN);
    tonemap_keyframe_c& ten = *t.find_keyframe(10);
    EXPECT_FLOAT_EQ(ten.master[TONEMAP_SET_BLENDING].get_float(MASTER_POWER_GAIN), 30.0f);
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    page->take_thumbnails();
    // The stored red gave way to the grey light's blend.
    const uint8_t* p = ten.thumbnail.pixel_at(32, 32);
    EXPECT_GT(p[2], 0);
    EXPECT_EQ(p[0], p[2]);
    EXPECT_EQ(p[1], p[2]);
}

// A keyframe whose thumbnail is due (frame 0's, which a scene's tonemapping
// always has, never developed) gets its blend of the frame once the frame
// holds samples, once: a picture that is black stays. A key read anew
// (its thumbnail, not black, made from another frame) is developed again,
// the same picture as a store of its state makes; keys with thumbnails
// keep them.
TEST_F(BlendingPage, a_due_keyframe_thumbnail_is_developed_once_the_frame_holds_samples) {
    tonemap_c& t = host.tonemap();
    tonemap_keyframe_c& zero = *t.find_or_create_keyframe(0);
    page->refill_timeline();
    const auto develop_due = [&] {
        page->develop_due_thumbnails();
        EXPECT_TRUE(host.wait_develops(hang_guard_left_ms()));
    };
    const auto at_centre = [](const tonemap_keyframe_c& key) {
        const uint8_t* p = key.thumbnail.pixel_at(32, 32);
        return rgb_t{p[0], p[1], p[2]};
    };
    // No samples yet: what comes back is still due.
    develop_due();
    page->take_thumbnails();
    EXPECT_TRUE(zero.thumbnail_due);

    // Samples without light: a black picture, developed once.
    frame_c& f = *host.frame();
    for (int32_t y = 0; y < f.height(); ++y)
        for (int32_t x = 0; x < f.width(); ++x) f.count_sample(x, y);
    host.sync();
    develop_due();
    page->take_thumbnails();
    EXPECT_FALSE(zero.thumbnail_due);
    EXPECT_EQ(at_centre(zero), (rgb_t{0, 0, 0}));
    develop_due();
    EXPECT_TRUE(host.take_thumbnails().empty()) << "a developed thumbnail was asked for again";

    // Keys 0 and 10 as read anew, frame 40's kept.
    light_the_frame();
    zero.thumbnail_due = true;
    tonemap_keyframe_c& ten = *t.find_keyframe(10);
    ten.thumbnail_due = true;
    develop_due();
    page->take_thumbnails();
    const img_c developed = zero.thumbnail;
    const rgb_t grey = at_centre(zero);
    EXPECT_GT(grey.r, 0);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.r, grey.b);
    EXPECT_EQ(at_centre(ten), grey) << "the read key's thumbnail was not developed";
    EXPECT_EQ(at_centre(*t.find_keyframe(40)), (rgb_t{255, 0, 0}));

    click_frame(0);
    page->store_keyframe();
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    page->take_thumbnails();
    ASSERT_EQ(zero.thumbnail.w(), developed.w());
    ASSERT_EQ(zero.thumbnail.h(), developed.h());
    EXPECT_TRUE(std::equal(developed.buffer, developed.buffer + size_t(developed.w()) * developed.h() * 3,
                           zero.thumbnail.buffer))
        << "not the picture a store of the keyframe's state makes";
}

// A thumbnail is the keyframe's it was developed for: an import that
// replaces the keys while the develop waits (a save holding the image)
// leaves the imported key of the same frame with its own thumbnail. While a
// frame is being made the saves of the blend and the import are off.
TEST_F(BlendingPage, a_thumbnail_goes_to_its_own_keyframe_and_frame_work_turns_the_saves_off) {
    light_the_frame();
    tonemap_c& t = host.tonemap();
    scratch_file_c exported;
    std::fclose(std::exchange(exported.file, nullptr));
    ASSERT_TRUE(lx_export_tonemap(t, exported.path.string().c_str()));
    click_frame(10);
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    {
        held_images_c save(host);
        pblock_c& gain = t.current.master[TONEMAP_SET_BLENDING];
        gain.set_float(MASTER_POWER_GAIN, 30.0f);
        gain.notify_changed(MASTER_POWER_GAIN);  // the old key 10's develop waits
        ASSERT_TRUE(lx_import_tonemap(t, exported.path.string().c_str()));
        page->refill_timeline();
    }
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    page->take_thumbnails();
    const uint8_t* p = t.find_keyframe(10)->thumbnail.pixel_at(32, 32);
    EXPECT_EQ((rgb_t{p[0], p[1], p[2]}), (rgb_t{0, 0, 255})) << "the imported key keeps its red";

    cmd_ui_c* frame_work_off[] = {&lx_blending_command(LX_CMD_SAVE_KEYFRAMES),
                                  &lx_blending_command(LX_CMD_SAVE_ANIMATION),
                                  &lx_blending_command(LX_CMD_IMPORT_TONEMAP)};
    for (cmd_ui_c* command : frame_work_off) EXPECT_TRUE(command->is_enabled());
    {
        held_images_c save(host);
        host.clear_later();  // a frame emptied on the host's thread, waiting for the image
        EXPECT_TRUE(host.making_frame());
        for (cmd_ui_c* command : frame_work_off) EXPECT_FALSE(command->is_enabled());
    }
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms()));
    for (cmd_ui_c* command : frame_work_off) EXPECT_TRUE(command->is_enabled());
}

}  // namespace

#endif
