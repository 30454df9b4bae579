/*
 * Tests the panel of a custom nd row. The fixture builds a block holding one such row, shows it
 * and fetches its editor. Each test then drives the panel's controls through the testing helpers
 * and checks the value object and the two pictures. The checks cover control ids and row bindings,
 * pixel comparisons with stored reference images, redraws after spinner and typed edits, and which
 * controls enable(false) reaches.
 */
#include "render/editors/editor_nd.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "render/editors/editor_testing.h"
#include "render/scene/custom_nd.h"
#include "testing/image_difference.h"
#include "testing/test_data_dir.h"

namespace {

class editor_nd_test : public editor_test {
protected:
    // The row must be in block before show_block builds the panel, so that editor<editor_nd_c>()
    // has an editor to return; ASSERT_NE ends the test here rather than letting later code use a
    // null nd.
    void SetUp() override {
        editor_test::SetUp();
        create_custom_row(block, &custom_nd);
        show_block();
        nd = editor<editor_nd_c>();
        ASSERT_NE(nd, nullptr);
    }
    // What a view shows, in drawing order again.
    static img_c shown(const win32_bitmap_c& view) { return view.image ? swapped(*view.image) : img_c(); }

    editor_nd_c* nd = nullptr;
};

// The views against the reference pictures kept in testdata/images, on
// 2 x 2 block means: the largest block component difference.
double difference_from_reference(const img_c& image, const char* name) {
    img_c reference;
    const std::string path = (std::filesystem::path(lvx_test_data_dir) / "images" / name).string();
    // A failed load, a failed conversion or a size mismatch returns 255, the largest possible
    // 8-bit component difference, so the caller's 2.0 bound fails instead of comparing images of
    // different shapes.
    if (!reference.load(path.c_str()) || !reference.convert(OZMSDK_IMG_FORMAT_RGB8) || reference.w() != image.w() ||
        reference.h() != image.h())
        return 255;
    return block_mean_difference(image, reference, 2).largest;
}

// Ids 123 to 127 are looked up inside each row window, so the same id (123) can appear in both
// rows; index_row holds one edit/spinner pair and fresnel_row holds two.
TEST_F(editor_nd_test, controls_carry_the_ids_of_the_blocks_and_the_row_splits_49_pixels) {
    auto* value = data<lvx_nd_c>();
    EXPECT_EQ(GetDlgItem(nd->index_row.hwnd, 123), nd->index_spin.hwnd);
    EXPECT_EQ(GetDlgItem(nd->index_row.hwnd, 124), nd->index_edit.hwnd);
    EXPECT_EQ(GetDlgItem(nd->fresnel_row.hwnd, 123), nd->custom.hwnd);
    EXPECT_EQ(GetDlgItem(nd->fresnel_row.hwnd, 125), nd->cutoff_edit.hwnd);
    EXPECT_EQ(GetDlgItem(nd->fresnel_row.hwnd, 127), nd->bending_edit.hwnd);
    // Each block's window must be the row bound to it; this is the link that editor_panel_c's
    // destructor clears.
    EXPECT_EQ(value->ior_block.window, nd->index_row.hwnd);
    EXPECT_EQ(value->mod_block.window, nd->fresnel_row.hwnd);
    EXPECT_EQ(window_text(nd->custom.hwnd), "custom");
    // std::stof parses the edit's text, so the check holds however many decimals the edit shows.
    EXPECT_EQ(std::stof(window_text(nd->index_edit.hwnd)), 1.51f);
    EXPECT_EQ(std::stof(window_text(nd->cutoff_edit.hwnd)), 46.5f);
    // 17 + 2 + strip + 2 + 17 = 49: the strip view is the strip's height.
    EXPECT_EQ(int32_t(win32_client_size(nd->strip_view.hwnd) >> 32), EDITOR_ND_STRIP_HEIGHT);
    // win32_client_size packs the height into the upper 32 bits and the width into the lower 32,
    // as the shift and the mask read them.
    EXPECT_EQ(int32_t(win32_client_size(nd->plot_view.hwnd) & 0xFFFFFFFF), EDITOR_ND_PLOT_WIDTH);
    EXPECT_EQ(nd->index_row.pairs.cnt(), 1);
    EXPECT_EQ(nd->fresnel_row.pairs.cnt(), 2);
}

// The first two checks fix the starting state with custom off; plot_before is kept to show that
// the toggle redraws only the strip.
TEST_F(editor_nd_test, views_show_the_reference_pictures_for_custom_off_and_on) {
    EXPECT_LE(difference_from_reference(shown(nd->strip_view), "nd_strip_off.png"), 2.0);
    EXPECT_LE(difference_from_reference(shown(nd->plot_view), "nd_plot.png"), 2.0);
    const img_c plot_before = shown(nd->plot_view);

    // The user turns the custom curve on: the strip follows, the plot not.
    SendMessageA(nd->custom.hwnd, BM_SETCHECK, BST_CHECKED, 0);
    // BM_SETCHECK alone sends no click notification, so the click is what makes the panel write
    // ND_CUSTOM and redraw the strip.
    click(nd->custom.hwnd);
    EXPECT_EQ(data<lvx_nd_c>()->mod_block.get_int(ND_CUSTOM), 1);
    EXPECT_LE(difference_from_reference(shown(nd->strip_view), "nd_strip_on.png"), 2.0);
    EXPECT_TRUE(same_pixels(shown(nd->plot_view), plot_before));
    // The first component of a pixel in row 5 must be 0 at x 40 and 255 at x 187.
    EXPECT_EQ(shown(nd->strip_view).pixel_at(40, 5)[0], 0) << "below the cut-off";
    EXPECT_EQ(shown(nd->strip_view).pixel_at(187, 5)[0], 255) << "grazing";
}

TEST_F(editor_nd_test, pictures_follow_every_change_of_either_block) {
    lvx_nd_c& value = *data<lvx_nd_c>();
    const img_c strip_before = shown(nd->strip_view);

    // One step up of the index spinner: 1.61, a higher curve over the left.
    spin(nd->index_spin.hwnd, -1);
    // A spinner delta of -1 is one step up, taking ND_INDEX from the starting 1.51 to 1.61.
    EXPECT_NEAR(value.ior_block.get_float(ND_INDEX), 1.61f, 1e-5f);
    // The expected plot is drawn by the value itself onto a copy of the panel's plot image with a
    // fixed colour; the view must match it pixel for pixel, while the strip stays unchanged.
    img_c expected = nd->plot;
    value.draw_reflectance_plot(expected, rgb8_t{243, 151, 28});
    EXPECT_TRUE(same_pixels(shown(nd->plot_view), expected));
    EXPECT_TRUE(same_pixels(shown(nd->strip_view), strip_before));

    // A typed cut-off with the curve on moves the black part of the strip.
    value.mod_block.set_int(ND_CUSTOM, 1);
    // ND_CUSTOM is already 1 here, so the typed 80 must move the black part of the strip.
    type_into(nd->cutoff_edit.hwnd, "80");
    EXPECT_EQ(value.mod_block.get_float(ND_CUTOFF), 80.0f);
    const img_c strip = shown(nd->strip_view);
    // x = int32_t(187 * 79.0 / 90) = int32_t(164.1) = 164, the column for 79 on a 0 to 90 scale
    // across 187 pixels and one unit below the cut-off, so it must still be black, while x 187
    // stays white.
    EXPECT_EQ(strip.pixel_at(int32_t(187 * 79.0 / 90), 5)[0], 0);
    EXPECT_EQ(strip.pixel_at(187, 5)[0], 255);
}

// enable(false) must reach the rows, every edit and every spinner but leave custom enabled;
// enable(true) is then spot-checked on index_edit.
TEST_F(editor_nd_test, disabling_leaves_the_toggle_its_own_state) {
    nd->enable(false);
    for (win32_wnd_c* control : std::initializer_list<win32_wnd_c*>{
             &nd->rows, &nd->index_row, &nd->fresnel_row, &nd->index_edit, &nd->cutoff_edit, &nd->bending_edit,
             &nd->index_spin, &nd->cutoff_spin, &nd->bending_spin})
        EXPECT_FALSE(win32_is_enabled(control->hwnd));
    EXPECT_TRUE(win32_is_enabled(nd->custom.hwnd));
    nd->enable(true);
    EXPECT_TRUE(win32_is_enabled(nd->index_edit.hwnd));
}

}  // namespace
