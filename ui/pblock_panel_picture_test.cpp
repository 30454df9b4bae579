// The panels of a basic material layer's blocks, stacked and scrollable,
// saved into the build folder (pblock_panel.png) for a person to look at; a
// few of its pixels are checked where the layout fixes them. The custom
// rows get small stand-in editors: the real ones belong to the renderer's
// editors.

#include <gtest/gtest.h>

#include <memory>

#include "foundation/image/img.h"
#include "render/material/layer_basic.h"
#include "render/material/map.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_nd.h"
#include "render/scene/custom_spectrum.h"
#include "ui/pblock/peditor.h"
#include "ui/pblock_binding.h"
#include "ui/pblock_panel.h"
#include "ui/pblocky_panel.h"
#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// A colour row: the packed colour as a swatch.
class swatch_wnd_c : public win32_wnd_c {
public:
    void wm_paint(HDC dc) override {
        RECT area{};
        GetClientRect(hwnd, &area);
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }
    bool wm_erasebkgnd(HDC) override { return true; }
    COLORREF color = 0;
};

class swatch_editor_c : public peditor_c {
public:
    explicit swatch_editor_c(COLORREF c) { swatch.color = c; }
    void create(void* instance, pwindow_t host) override {
        swatch.create(static_cast<HINSTANCE>(instance), static_cast<HWND>(host), "", OZMSDK_WND_CHILD);
    }
    void resize(int32_t width, int32_t height) override { win32_resize(swatch.hwnd, width, height); }
    void show() override { win32_show(swatch.hwnd, 1); }
    void enable(bool on) override { win32_enable(swatch.hwnd, on); }
    swatch_wnd_c swatch;
};

// A map row: its path in a value field.
class map_editor_c : public peditor_c {
public:
    explicit map_editor_c(const lvx_map_c* map) : path(map->path()[0] ? map->path() : "no map") {}
    void create(void* instance, pwindow_t host) override {
        label.create(static_cast<HINSTANCE>(instance), static_cast<HWND>(host), path.c_str(), WIN32_STATIC_VALUE);
    }
    void resize(int32_t width, int32_t height) override { win32_resize(label.hwnd, width, height); }
    void show() override { win32_show(label.hwnd, 1); }
    void enable(bool on) override { win32_enable(label.hwnd, on); }
    std::string path;
    win32_static_c label;
};

// A refractive-index row: a panel of its own "IoR" block.
class nd_editor_c : public peditor_c {
public:
    explicit nd_editor_c(lvx_nd_c* value) : nd(value) {}
    void create(void* instance, pwindow_t host) override {
        ior.create(static_cast<HINSTANCE>(instance), static_cast<HWND>(host), &nd->ior_block, WIN32_AUTOMATION_NO_TITLE);
    }
    void resize(int32_t width, int32_t height) override { win32_resize(ior.hwnd, width, height); }
    void show() override { win32_show(ior.hwnd, 1); }
    void enable(bool on) override { ior.enable(on, 0); }
    lvx_nd_c* nd;
    win32_automation_c ior;
};

peditor_c* make_swatch(pblock_c*, pvalue_c* value) {
    return new swatch_editor_c(COLORREF(static_cast<spectrum_value_t*>(value->custom_data)->rgb & 0xFFFFFF));
}
peditor_c* make_map(pblock_c*, pvalue_c* value) {
    return new map_editor_c(static_cast<lvx_map_c*>(value->custom_data));
}
peditor_c* make_nd(pblock_c*, pvalue_c* value) { return new nd_editor_c(static_cast<lvx_nd_c*>(value->custom_data)); }

class layer_panel_picture_test : public ::testing::Test {
protected:
    void SetUp() override {
        win32_pblock_binding_install();
        win32_register_editor(&custom_spectrum, make_swatch);
        win32_register_editor(&custom_map, make_map);
        win32_register_editor(&custom_nd, make_nd);
        ASSERT_NE(window.create_window(test_instance(), nullptr, "Basic layer", 340, 640, OZMSDK_WND_POPUP_FIXED),
                  nullptr);
        pblocky_create_panel(&layer, test_instance(), window.hwnd, true, 0, BASIC_BLOCK_REFLECTANCE, -1);
        SetWindowPos(window.hwnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        pump_messages(300);
    }
    void TearDown() override {
        pblocky_destroy_panels(&layer);
        for (const pcustom_c* type : {static_cast<const pcustom_c*>(&custom_spectrum),
                                      static_cast<const pcustom_c*>(&custom_map),
                                      static_cast<const pcustom_c*>(&custom_nd)})
            win32_register_editor(type, nullptr);
    }

    win32_automation_c* panel_of(int32_t block) { return dynamic_cast<win32_automation_c*>(layer.automation[block]); }
    // The shot's colour at a point of a panel.
    COLORREF at(const img_c& shot, win32_automation_c* panel, int32_t x, int32_t y) {
        POINT point{x, y};
        MapWindowPoints(panel->hwnd, window.hwnd, &point, 1);
        const uint8_t* pixel = shot.pixel_at(point.x, point.y);
        return RGB(pixel[0], pixel[1], pixel[2]);
    }

    layer_basic_c layer;
    win32_wnd_c window;
};

TEST_F(layer_panel_picture_test, picture_of_a_basic_layer_panel) {
    img_c shot;
    ASSERT_TRUE(win32_capture_window(window.hwnd, shot, true));
    EXPECT_TRUE(win32_save_window_png(window.hwnd, "pblock_panel.png"));

    // The grey colour at 0 degrees and the white at 90 fill their hosts.
    win32_automation_c* reflectance = panel_of(BASIC_BLOCK_REFLECTANCE);
    ASSERT_NE(reflectance, nullptr);
    const automation_box_t& grey = reflectance->placed.mains[REFLECTANCE_COLOR0];
    EXPECT_EQ(at(shot, reflectance, grey.x + grey.w / 2, grey.y + grey.h / 2), RGB(128, 128, 128));
    const automation_box_t& white = reflectance->placed.mains[REFLECTANCE_COLOR1];
    EXPECT_EQ(at(shot, reflectance, white.x + white.w / 2, white.y + white.h / 2), RGB(255, 255, 255));
    // Row labels on the panel's background, which shows between the rows.
    EXPECT_EQ(at(shot, reflectance, 1, reflectance->placed.labels[1].y - 2), theme_color(1));

    // The roughness row's frame: the plate's outline, not the background.
    win32_automation_c* roughness = panel_of(BASIC_BLOCK_ROUGHNESS);
    ASSERT_NE(roughness, nullptr);
    const automation_box_t& frame = roughness->placed.frames[0];
    ASSERT_GT(frame.w, 0);
    EXPECT_NE(at(shot, roughness, frame.x + frame.w / 2, frame.y), theme_color(1));
    EXPECT_EQ(at(shot, roughness, frame.x - 2, frame.y + frame.h / 2), theme_color(1));
}

}  // namespace
