/*
 * Tests the lens row's panel: each preset button stores its focal length in the block, the focal
 * edit box follows, and three labels show the horizontal, vertical and diagonal fields of view.
 * Each test starts from a custom row built on custom_lens and shown, with its editor fetched in
 * SetUp. A focal length typed into the box recomputes the three angles, and disabling greys every
 * control.
 */
#include "render/editors/editor_lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "render/editors/editor_testing.h"
#include "render/scene/custom_lens.h"

namespace {

class editor_lens_test : public editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        create_custom_row(block, &custom_lens);
        show_block();
        lens = editor<editor_lens_c>();
        ASSERT_NE(lens, nullptr);
    }
    // The text of field-of-view row r: 0 horizontal, 1 vertical, 2 diagonal.
    std::string fov(int32_t r) const { return window_text(lens->fov_values[r].hwnd); }

    editor_lens_c* lens = nullptr;
};

TEST_F(editor_lens_test, presets_set_the_focal_length_and_show_its_fields_of_view) {
    struct case_t {
        int32_t preset;
        float length;
        const char* h;
        const char* v;
        const char* d;
    } cases[] = {
        {0, 18, "90.0 deg ", "73.7 deg ", "102.7 deg "},
        {4, 35, "54.4 deg ", "42.2 deg ", "65.5 deg "},
        {8, 200, "10.3 deg ", "7.7 deg ", "12.8 deg "},
    };
    for (const case_t& c : cases) {
        click(lens->presets[c.preset].hwnd);
        // The chosen length is stored in the LENS_DIAMETER field, and the check compares it
        // exactly because preset lengths are whole numbers.
        EXPECT_EQ(data<lvx_lens_c>()->block.get_float(LENS_DIAMETER), c.length);
        EXPECT_EQ(std::stof(window_text(lens->focal_edit.hwnd)), c.length) << "the edit box follows";
        // Worked case for preset 0: 2 * atan(18 / 18) is 90 degrees, printed with one decimal and
        // a trailing space.
        EXPECT_EQ(fov(0), c.h);
        EXPECT_EQ(fov(1), c.v);
        EXPECT_EQ(fov(2), c.d);
    }
}

TEST_F(editor_lens_test, nine_presets_with_their_captions_and_ids) {
    const char* captions[9] = {"18 mm", "20 mm", "24 mm", "28 mm", "35 mm", "50 mm", "85 mm", "135 mm", "200 mm"};
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(window_text(lens->presets[k].hwnd), captions[k]);
        // The presets take control ids 8 to 16 in caption order.
        EXPECT_EQ(GetDlgCtrlID(lens->presets[k].hwnd), 8 + k);
    }
    // The default 35 mm lens is shown at once.
    EXPECT_EQ(fov(0), "54.4 deg ");
    EXPECT_EQ(window_text(lens->fov_names[1].hwnd), " V-FOV (at 4:3)");
    // Ids outside the presets do nothing.
    SendMessageA(lens->hwnd, WM_COMMAND, MAKEWPARAM(17, BN_CLICKED), 0);
    SendMessageA(lens->hwnd, WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), 0);
    EXPECT_EQ(data<lvx_lens_c>()->block.get_float(LENS_DIAMETER), 35.0f);
}

TEST_F(editor_lens_test, a_typed_focal_length_updates_the_fields_of_view) {
    for (float f : {50.0f, 12.0f, 1000.0f}) {
        char text[16];
        // %g prints the lengths as "50", "12" and "1000", the same text a user would type.
        std::snprintf(text, sizeof text, "%g", double(f));
        type_into(lens->focal_edit.hwnd, text);
        const char* half_names[3] = {"width", "height", "diagonal"};
        // Half of a 36 by 27 frame (4:3) and half of its 45 diagonal. For f = 12 the width gives 2
        // * atan(18 / 12) = 112.6 degrees, and for f = 1000 it gives 2.1 degrees.
        const double halves[3] = {18, 13.5, 22.5};
        for (int32_t r = 0; r < 3; ++r) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%.1f deg ", 2 * std::atan(halves[r] / f) * 180 / std::numbers::pi);
            EXPECT_EQ(fov(r), expected) << f << " " << half_names[r];
        }
    }
}

// Samples the edit, spinner, unit label, the last preset, the last angle and the preset grid, so
// the ends of both arrays are covered.
TEST_F(editor_lens_test, disabling_covers_every_control) {
    lens->enable(false);
    EXPECT_FALSE(win32_is_enabled(lens->focal_edit.hwnd));
    EXPECT_FALSE(win32_is_enabled(lens->focal_spin.hwnd));
    EXPECT_FALSE(win32_is_enabled(lens->mm_label.hwnd));
    EXPECT_FALSE(win32_is_enabled(lens->presets[8].hwnd));
    EXPECT_FALSE(win32_is_enabled(lens->fov_values[2].hwnd));
    EXPECT_FALSE(win32_is_enabled(lens->preset_grid.hwnd));
}

}  // namespace
