// A block panel holding one row of every kind the renderer's editors draw
// (refractive index, lens, diaphragm, resolution, sky, texture map,
// colour), saved into the build folder (editor_panel.png) for a person to
// look at; the pictures inside it are checked where their drawing fixes
// the pixels.

#include <gtest/gtest.h>

#include "foundation/image/img.h"
#include "render/editors/editor_diaphragm.h"
#include "render/editors/editor_lens.h"
#include "render/editors/editor_map.h"
#include "render/editors/editor_nd.h"
#include "render/editors/editor_resolution.h"
#include "render/editors/editor_sky.h"
#include "render/editors/editor_spectrum.h"
#include "render/editors/editor_testing.h"
#include "render/scene/custom_diaphragm.h"
#include "render/scene/custom_lens.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_nd.h"
#include "render/scene/custom_resolution.h"
#include "render/scene/custom_sky.h"
#include "render/scene/sky.h"
#include "render/scene/sky_drawing.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/scene.h"
#include "ui/theme.h"
#include "ui/window_capture.h"

namespace {

class editors_picture_test : public ::testing::Test {
protected:
    void SetUp() override {
        win32_pblock_binding_install();
        editors_install();
        block.create("camera", "Every editor", nullptr,
                     {PBLOCK_TAG_BEGIN,
                      0, "Index", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_nd, 0, PBLOCK_TAG_END,
                      PBLOCK_TAG_ROW_END,
                      1, "Lens", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_lens, 0, PBLOCK_TAG_END,
                      PBLOCK_TAG_ROW_END,
                      2, "Diaphragm", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_diaphragm, 0, PBLOCK_TAG_END,
                      PBLOCK_TAG_ROW_END,
                      3, "Resolution", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_resolution, 0, PBLOCK_TAG_END,
                      PBLOCK_TAG_ROW_END,
                      4, "Dome", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_sky, reinterpret_cast<intptr_t>(&scene), PBLOCK_TAG_END,
                      PBLOCK_TAG_ROW_END,
                      5, "Bump", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_map, int32_t(MAP_KIND_BUMP), PBLOCK_TAG_END,
                      PBLOCK_TAG_ROW_END,
                      6, "Colour", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_spectrum, int32_t(SPECTRUM_KIND_GREY), PBLOCK_TAG_END,
                      PBLOCK_TAG_END});
        static_cast<lvx_map_c*>(block.custom_data(5))->create_submap(SUBMAP_CHECKER);
        ASSERT_NE(window.create_window(test_instance(), nullptr, "Editors", 360, 700, OZMSDK_WND_POPUP_FIXED),
                  nullptr);
        ASSERT_TRUE(panel.create(test_instance(), window.hwnd, &block, 0));
        win32_show(panel.hwnd, 1);
        SetWindowPos(window.hwnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        pump_messages(300);
        // The sky's picture comes from a worker.
        auto* sky = editor<editor_sky_c>(4);
        ASSERT_NE(sky, nullptr);
        ASSERT_TRUE(pump_messages_until(
            [&] { return !sky->preview.pictures.worker.busy() && !sky->preview.pictures.pending() && sky->preview.image; }));
        RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ASSERT_TRUE(win32_capture_window(window.hwnd, shot, true));
    }

    template <class E>
    E* editor(int32_t k) {
        return dynamic_cast<E*>(panel.editors[size_t(k)].get());
    }
    // The shot's pixel at a point of a view's image (centred in the view).
    const uint8_t* at(const win32_bitmap_c& view, int32_t image_w, int32_t image_h, int32_t x, int32_t y) {
        const uint64_t size = win32_client_size(view.hwnd);
        POINT point{int32_t(size & 0xFFFFFFFF) / 2 - image_w / 2 + x, int32_t(size >> 32) / 2 - image_h / 2 + y};
        MapWindowPoints(view.hwnd, window.hwnd, &point, 1);
        return shot.pixel_at(point.x, point.y);
    }

    lvx_scene_c scene;
    pblock_c block;
    win32_wnd_c window;
    win32_automation_c panel;
    img_c shot;
};

TEST_F(editors_picture_test, picture_of_a_panel_with_every_editor_row) {
    EXPECT_TRUE(win32_save_window_png(window.hwnd, "editor_panel.png"));
    ASSERT_NE(editor<editor_nd_c>(0), nullptr);
    ASSERT_NE(editor<editor_lens_c>(1), nullptr);
    ASSERT_NE(editor<editor_diaphragm_c>(2), nullptr);
    ASSERT_NE(editor<editor_resolution_c>(3), nullptr);
    ASSERT_NE(editor<editor_sky_c>(4), nullptr);

    // The strip runs from black at normal incidence to white at grazing.
    const win32_bitmap_c& strip = editor<editor_nd_c>(0)->strip_view;
    EXPECT_LT(at(strip, 188, 11, 1, 5)[0], 4);
    EXPECT_GT(at(strip, 188, 11, 186, 5)[0], 250);
    // The plot: the dark ground above a glass curve at the left, the
    // quarter-bright accent below it.
    const win32_bitmap_c& plot = editor<editor_nd_c>(0)->plot_view;
    const uint8_t* ground = at(plot, 44, 46, 2, 2);
    EXPECT_EQ(ground[0], 16);
    EXPECT_EQ(ground[2], 16);
    const uint8_t* fill = at(plot, 44, 46, 4, 45);
    EXPECT_EQ(fill[0], theme_color_r(13) >> 2);
    EXPECT_EQ(fill[1], theme_color_g(13) >> 2);
    EXPECT_EQ(fill[2], theme_color_b(13) >> 2);
    // The iris opening is white in its middle.
    const uint8_t* opening = at(editor<editor_diaphragm_c>(2)->iris_view, 40, 37, 20, 18);
    EXPECT_EQ(opening[0], 255);
    EXPECT_EQ(opening[1], 255);
    // The sky row's view shows the sky's picture at its size, centred,
    // once the worker has made it after the first paint.
    const int32_t side = editor<editor_sky_c>(4)->picture_side();
    img_c sky_picture(side, side, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    const lvx_sky_c& atmosphere = scene.atmosphere;
    sky_render_picture(atmosphere, sky_picture, atmosphere.blocks[SKY_BLOCK_PREVIEW].limited_int(SKY_PREVIEW_QUALITY),
                       nullptr, nullptr);
    sky_draw_hud(atmosphere, sky_picture);
    for (POINT p : {POINT{side / 2, 20}, POINT{side / 2, side - 50}, POINT{20, side / 2}}) {
        const uint8_t* sky = at(editor<editor_sky_c>(4)->preview, side, side, p.x, p.y);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(sky[c], sky_picture.pixel_at(p.x, p.y)[c]) << p.x << " " << p.y;
    }
    // The rows stack: the sky editor's bottom is the panel's last row.
    RECT sky_rect = win32_window_rect(editor<editor_sky_c>(4)->hwnd);
    RECT nd_rect = win32_window_rect(editor<editor_nd_c>(0)->hwnd);
    // The map row: its name and a thumbnail of the checker.
    auto* map = editor<editor_map_c>(5);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(window_text(map->name.hwnd), "Checker");
    img_c thumbnail;
    thumbnail.create(16, 15, OZMSDK_IMG_FORMAT_RGB8);
    map->map()->render_thumbnail(thumbnail);
    for (POINT p : {POINT{1, 1}, POINT{8, 7}, POINT{14, 13}}) {
        const uint8_t* pixel = at(map->view, 16, 15, p.x, p.y);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(pixel[c], thumbnail.pixel_at(p.x, p.y)[c]) << p.x << " " << c;
    }
    // The colour row's swatch shows its grey inside the frame.
    auto* colour = editor<editor_spectrum_c>(6);
    ASSERT_NE(colour, nullptr);
    POINT middle{9, 8};
    MapWindowPoints(colour->swatch.hwnd, window.hwnd, &middle, 1);
    EXPECT_EQ(shot.pixel_at(middle.x, middle.y)[0], 128);
    EXPECT_EQ(shot.pixel_at(middle.x, middle.y)[2], 128);
    // Each row is its editor's height, with 2 pixels between rows.
    EXPECT_EQ(sky_rect.bottom - nd_rect.top, (49 + 2) + (141 + 2) + (58 + 2) + (84 + 2) + 235);
}

}  // namespace
