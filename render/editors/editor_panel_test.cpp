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

class drawing_scene_ui_c : public scene_ui_c {
public:
    int32_t edit_atmosphere(lvx_sky_c& sky, void*, pwindow_t, const char* shown, int32_t, int32_t, int32_t) override {
        title = shown;
        const rgb8_t orange{250, 120, 10};
        sky.preview.fill(&orange);
        return 2;  // closed without changes
    }
    std::string title;
};

TEST_F(editor_panel_test, sky_row_shows_the_preview_after_the_atmosphere_editor) {
    lvx_scene_c scene;
    create_custom_row(block, &custom_sky, reinterpret_cast<intptr_t>(&scene));
    show_block();
    auto* sky = editor<editor_sky_c>();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(window_text(sky->configure.hwnd), "Configure atmosphere...");
    EXPECT_EQ(GetDlgCtrlID(sky->configure.hwnd), 8);
    EXPECT_EQ(sky->preview.image, nullptr) << "nothing before the row is shown";
    // The button 24 high at the bottom, the view above it less one pixel.
    EXPECT_EQ(int32_t(win32_client_size(sky->configure.hwnd) >> 32), 24);
    EXPECT_EQ(int32_t(win32_client_size(sky->preview.hwnd) >> 32), 235 - 25);

    drawing_scene_ui_c ui;
    scene_ui_install(&ui);
    click(sky->configure.hwnd);
    scene_ui_install(nullptr);
    EXPECT_EQ(ui.title, "LUMIVEXON Physical Atmosphere Editor");
    ASSERT_NE(sky->preview.image, nullptr);
    ASSERT_EQ(sky->preview.image->w(), 204);
    const uint8_t* pixel = sky->preview.image->pixel_at(100, 100);
    EXPECT_EQ(pixel[0], 10) << "red and blue exchanged for the view";
    EXPECT_EQ(pixel[1], 120);
    EXPECT_EQ(pixel[2], 250);

    // Other commands do nothing; disabling touches the button only.
    SendMessageA(sky->hwnd, WM_COMMAND, MAKEWPARAM(9, BN_CLICKED), 0);
    sky->enable(false);
    EXPECT_FALSE(win32_is_enabled(sky->configure.hwnd));
    EXPECT_TRUE(win32_is_enabled(sky->preview.hwnd));
    sky->enable(true);
    EXPECT_TRUE(win32_is_enabled(sky->configure.hwnd));
}

// Shown, the row draws the sky's preview once, as the atmosphere editor
// draws it, before the editor has ever been opened.
TEST_F(editor_panel_test, sky_row_draws_the_skys_preview_when_first_shown) {
    lvx_scene_c scene;
    const rgb8_t marker{1, 2, 3};
    scene.atmosphere.preview.fill(&marker);
    create_custom_row(block, &custom_sky, reinterpret_cast<intptr_t>(&scene));
    show_block();
    auto* sky = editor<editor_sky_c>();
    ASSERT_NE(sky, nullptr);
    win32_show(panel.hwnd, 1);
    ShowWindow(window.hwnd, SW_SHOWNOACTIVATE);
    RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_NE(sky->preview.image, nullptr);

    // The sky's own preview, drawn over the marker.
    const img_c expected(scene.atmosphere.preview);
    const img_c& shown = *sky->preview.image;
    ASSERT_EQ(shown.w(), 204);
    ASSERT_EQ(shown.h(), 204);
    int64_t differing = 0, varied = 0;
    for (int32_t y = 0; y < 204; ++y) {
        for (int32_t x = 0; x < 204; ++x) {
            const uint8_t* a = shown.pixel_at(x, y);  // red and blue exchanged for the view
            const uint8_t* b = expected.pixel_at(x, y);
            differing += a[0] != b[2] || a[1] != b[1] || a[2] != b[0];
            varied += std::memcmp(b, &marker, 3) != 0 && std::memcmp(b, expected.pixel_at(0, 102), 3) != 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(varied, 204 * 204 / 4) << "a sky, not a flat fill";

    // Drawn once: later paints keep what the view shows.
    scene.atmosphere.preview.fill(&marker);
    RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(sky->preview.image->pixel_at(100, 100)[1], expected.pixel_at(100, 100)[1]);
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
