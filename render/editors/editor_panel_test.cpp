// The contract between the block panel and the renderer's editor panels:
// each custom row is as tall as its editor, the editor's window fills its
// cell, and an editor that goes leaves nothing pointing at it.

#include "render/editors/editor_panel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/editors/editor_diaphragm.h"
#include "render/editors/editor_lens.h"
#include "render/editors/editor_nd.h"
#include "render/editors/editor_resolution.h"
#include "render/editors/editor_sky.h"
#include "render/editors/editor_testing.h"
#include "render/editors/editor_tool.h"
#include "render/scene/custom_diaphragm.h"
#include "render/scene/custom_lens.h"
#include "render/material/map.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_nd.h"
#include "render/scene/custom_resolution.h"
#include "render/scene/custom_sky.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/scene.h"
#include "render/scene/scene_ui.h"
#include "render/scene/sky.h"
#include "render/scene/sky_drawing.h"
#include "testing/hang_guard.h"
#include "ui/pblock_panel_layout.h"

namespace {

using editor_panel_test = editor_test;

TEST_F(editor_panel_test, a_row_holding_one_custom_value_is_its_editor_tall) {
    lvx_scene_c scene;
    struct case_t {
        const pcustom_c* type;
        int32_t height;
        bool has_editor;
    } cases[] = {
        {&custom_nd, 49, true},       {&custom_map, 17, true},        {&custom_sky, 235, true},
        {&custom_lens, 141, true},    {&custom_spectrum, 16, true},   {&custom_diaphragm, 58, true},
        {&custom_resolution, 84, true},
    };
    for (const case_t& c : cases) {
        pblock_c one;
        create_custom_row(one, c.type, c.type == &custom_sky ? reinterpret_cast<intptr_t>(&scene) : 0);
        win32_automation_c shown;
        ASSERT_TRUE(shown.create(test_instance(), window.hwnd, &one, WIN32_AUTOMATION_NO_TITLE)) << c.height;
        const automation_box_t cell = shown.placed.mains[0];
        EXPECT_EQ(cell.h, c.height);
        // The next row would start after the editor and the gap between rows.
        EXPECT_EQ(shown.inner_h, 1 + (c.height - 2) + 4) << c.height;
        auto* editor = dynamic_cast<editor_panel_c*>(shown.editors[0].get());
        ASSERT_EQ(editor != nullptr, c.has_editor) << c.height;
        if (!editor) continue;
        EXPECT_EQ(int32_t(win32_client_size(editor->hwnd) >> 32), c.height);
        EXPECT_EQ(int32_t(win32_client_size(editor->hwnd) & 0xFFFFFFFF), cell.w);
        EXPECT_EQ(GetParent(editor->hwnd), shown.main_controls[0]->hwnd) << "inside its host";
        EXPECT_TRUE(IsWindowVisible(editor->hwnd) || !IsWindowVisible(window.hwnd));
    }
}

// Each listening panel takes its value object's one listener slot and
// gives it back when its block panel lets go of it; the value's blocks
// forget the panel's rows.
TEST_F(editor_panel_test, editors_leave_no_listener_or_window_behind) {
    struct case_t {
        const pcustom_c* type;
        pnotifier_c** (*slot)(void* data);
        pblock_c* (*first_block)(void* data);
    } cases[] = {
        {&custom_nd, [](void* d) { return &static_cast<lvx_nd_c*>(d)->listener; },
         [](void* d) { return &static_cast<lvx_nd_c*>(d)->ior_block; }},
        {&custom_lens, [](void* d) { return &static_cast<lvx_lens_c*>(d)->listener; },
         [](void* d) { return &static_cast<lvx_lens_c*>(d)->block; }},
        {&custom_diaphragm, [](void* d) { return &static_cast<lvx_diaphragm_c*>(d)->listener; },
         [](void* d) { return &static_cast<lvx_diaphragm_c*>(d)->angle_block; }},
        {&custom_resolution, [](void* d) { return &static_cast<lvx_resolution_c*>(d)->listener; },
         [](void* d) { return &static_cast<lvx_resolution_c*>(d)->res_block; }},
        {&custom_map, [](void* d) { return &static_cast<lvx_map_c*>(d)->listener; },
         [](void* d) { return &static_cast<lvx_map_c*>(d)->resource_block; }},
    };
    for (const case_t& c : cases) {
        pblock_c one;
        create_custom_row(one, c.type);
        void* value = one.custom_data(0);
        win32_automation_c shown;
        ASSERT_TRUE(shown.create(test_instance(), window.hwnd, &one, WIN32_AUTOMATION_NO_TITLE));
        auto* editor = dynamic_cast<pnotifier_c*>(shown.editors[0].get());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(*c.slot(value), editor);
        EXPECT_NE(c.first_block(value)->window, nullptr);
        shown.change_pblock(nullptr);
        EXPECT_EQ(*c.slot(value), nullptr);
        EXPECT_EQ(c.first_block(value)->window, nullptr);
        // A change after the editor has gone reaches nobody.
        c.first_block(value)->notify_changed(0);
    }

    // A listener set by someone else after the panel is not taken away.
    pblock_c one;
    create_custom_row(one, &custom_nd);
    auto* nd = static_cast<lvx_nd_c*>(one.custom_data(0));
    auto* shown = new win32_automation_c;
    ASSERT_TRUE(shown->create(test_instance(), window.hwnd, &one, WIN32_AUTOMATION_NO_TITLE));
    struct other_c : pnotifier_c {
        void notify(pblock_c*, int32_t) override {}
    } other;
    nd->listener = &other;
    delete shown;
    EXPECT_EQ(nd->listener, &other);
}

// The atmosphere editor as a stand-in that turns the sky's camera.
class turning_scene_ui_c : public scene_ui_c {
public:
    int32_t edit_atmosphere(lvx_sky_c& sky, void*, pwindow_t, const char* shown, int32_t, int32_t, int32_t) override {
        title = shown;
        sky.blocks[SKY_BLOCK_CAMERA].set_int(SKY_PAN, 200);
        sky.update();
        return 2;  // closed, changes kept
    }
    std::string title;
};

// The sky's picture as this thread draws it, at the quality the sky asks
// for, with red and blue exchanged as the view holds it.
img_c sky_picture_here(const lvx_sky_c& sky, int32_t side) {
    img_c picture;
    picture.create(side, side, OZMSDK_IMG_FORMAT_RGB8);
    sky_render_picture(sky, picture, sky.blocks[SKY_BLOCK_PREVIEW].limited_int(SKY_PREVIEW_QUALITY), nullptr,
                       nullptr);
    sky_draw_hud(sky, picture);
    return swapped(picture);
}

// Until the worker is done and its last picture is in the view.
bool sky_picture_settled(editor_sky_c& sky) {
    return pump_messages_until(
        [&] { return !sky.preview.pictures.worker.busy() && !sky.preview.pictures.pending() && sky.preview.image; });
}

class sky_row_test : public editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        scene.atmosphere.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, 16);
        scene.atmosphere.update();
        create_custom_row(block, &custom_sky, reinterpret_cast<intptr_t>(&scene));
        show_block();
        sky = editor<editor_sky_c>();
        ASSERT_NE(sky, nullptr);
    }
    void paint() {
        win32_show(panel.hwnd, 1);
        ShowWindow(window.hwnd, SW_SHOWNOACTIVATE);
        RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    lvx_scene_c scene;
    editor_sky_c* sky = nullptr;
};

TEST_F(sky_row_test, lays_out_its_view_and_button) {
    EXPECT_EQ(window_text(sky->configure.hwnd), "Configure atmosphere...");
    EXPECT_EQ(GetDlgCtrlID(sky->configure.hwnd), 8);
    EXPECT_EQ(sky->preview.image, nullptr) << "nothing before the row is shown";
    // The button 24 high at the bottom, the view above it less one pixel.
    EXPECT_EQ(int32_t(win32_client_size(sky->configure.hwnd) >> 32), 24);
    EXPECT_EQ(int32_t(win32_client_size(sky->preview.hwnd) >> 32), 235 - 25);

    // Other commands do nothing; disabling touches the button only.
    SendMessageA(sky->hwnd, WM_COMMAND, MAKEWPARAM(9, BN_CLICKED), 0);
    EXPECT_FALSE(sky->preview.pictures.worker.busy());
    sky->enable(false);
    EXPECT_FALSE(win32_is_enabled(sky->configure.hwnd));
    EXPECT_TRUE(win32_is_enabled(sky->preview.hwnd));
    sky->enable(true);
    EXPECT_TRUE(win32_is_enabled(sky->configure.hwnd));
}

// The first paint asks for the picture and returns while the worker is
// held; the picture, made at the view's size inside its frame, follows.
TEST_F(sky_row_test, paints_at_once_and_shows_the_sky_when_it_is_made) {
    sky->preview.pictures.worker.hold(true);
    paint();
    EXPECT_EQ(sky->preview.image, nullptr) << "painted without waiting for the picture";
    const int32_t side = sky->picture_side();
    EXPECT_EQ(sky->requested_side, side);
    EXPECT_TRUE(sky->preview.pictures.worker.busy()) << "asked for, held";
    sky->preview.pictures.worker.hold(false);
    ASSERT_TRUE(sky_picture_settled(*sky));

    const img_c expected = sky_picture_here(scene.atmosphere, side);
    ASSERT_TRUE(same_pixels(*sky->preview.image, expected));
    int64_t varied = 0;
    for (int32_t y = 40; y < side - 30; ++y)
        for (int32_t x = 0; x < side; ++x)
            varied += std::memcmp(expected.pixel_at(x, y), expected.pixel_at(0, side / 2), 3) != 0;
    EXPECT_GT(varied, int64_t(side) * side / 4) << "a sky, not a flat fill";

    // Asked for once: later paints keep the picture.
    RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_FALSE(sky->preview.pictures.worker.busy());
}

// A narrower view asks for a picture of its size, which supersedes the one
// being made; the atmosphere editor's changes show when it closes.
TEST_F(sky_row_test, a_new_size_or_an_edited_sky_supersedes_the_picture) {
    sky->preview.pictures.worker.hold(true);
    paint();
    const int32_t before = sky->picture_side();
    SetWindowPos(panel.hwnd, nullptr, 0, 0, 240, 300, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    const int32_t after = sky->picture_side();
    ASSERT_LT(after, before);
    EXPECT_EQ(sky->requested_side, after);
    sky->preview.pictures.worker.hold(false);
    ASSERT_TRUE(sky_picture_settled(*sky));
    EXPECT_TRUE(same_pixels(*sky->preview.image, sky_picture_here(scene.atmosphere, after)));

    turning_scene_ui_c ui;
    scene_ui_install(&ui);
    click(sky->configure.hwnd);
    scene_ui_install(nullptr);
    EXPECT_EQ(ui.title, "LUMIVEXON Physical Atmosphere Editor");
    ASSERT_TRUE(sky_picture_settled(*sky));
    EXPECT_EQ(scene.atmosphere.blocks[SKY_BLOCK_CAMERA].get_int(SKY_PAN), 200);
    EXPECT_TRUE(same_pixels(*sky->preview.image, sky_picture_here(scene.atmosphere, after)));
}

// The row goes while its picture waits and while it is being made.
TEST_F(sky_row_test, goes_cleanly_while_its_picture_is_made) {
    sky->preview.pictures.worker.hold(true);
    paint();
    ASSERT_TRUE(sky->preview.pictures.worker.busy());
    panel.change_pblock(nullptr);

    win32_automation_c again;
    ASSERT_TRUE(again.create(test_instance(), window.hwnd, &block, WIN32_AUTOMATION_NO_TITLE));
    RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    auto* second = dynamic_cast<editor_sky_c*>(again.editors[0].get());
    ASSERT_NE(second, nullptr);
    win32_show(again.hwnd, 1);
    RedrawWindow(again.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_NE(second->requested_side, 0);
    again.change_pblock(nullptr);  // most likely while the worker renders
    pump_messages(50);              // its last message, if any, finds no window
}

TEST_F(editor_panel_test, editor_tool_captures_the_mouse_for_its_window) {
    lvx_editor_tool_c tool;
    tool.set_capture(true);
    EXPECT_EQ(GetCapture(), nullptr) << "attached to no window";
    window.set_tool(&tool);
    tool.set_capture(true);
    EXPECT_EQ(GetCapture(), window.hwnd);
    tool.set_capture(false);
    EXPECT_EQ(GetCapture(), nullptr);
    window.set_tool(nullptr);
}

}  // namespace
