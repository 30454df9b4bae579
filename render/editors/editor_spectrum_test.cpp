/*
 * Tests the colour row panel in a hidden pop-up that shows two colour rows sharing one listener.
 * The pickers run modally, so execute would block. Each test therefore arms a thread timer through
 * answer_with before running a command. The timer callback finds the open dialog by its title,
 * sets its controls and posts the button that ends it. The cases cover mode changes on each pick,
 * change reporting, greying, acceptance and refusal of drops, media-pool lifetimes, and the row's
 * layout and swatch press.
 */
#include "render/editors/editor_spectrum.h"
#include "render/editors/media_pool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/editors/editor_testing.h"
#include "render/editors/picker_blackbody.h"
#include "render/editors/picker_rgb.h"
#include "ui/pblock/pblock_testing.h"

namespace {

class editor_spectrum_test : public editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        // Both rows report to the same listener, so heard.calls counts notifications from either
        // row, and last_id tells which row reported.
        block.create("colours", "Colours", nullptr,
                     {PBLOCK_TAG_BEGIN,
                      0, "Diffuse", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_spectrum, int32_t(SPECTRUM_KIND_GREY),
                          PBLOCK_TAG_LISTENER, &heard, PBLOCK_TAG_END,
                      PBLOCK_TAG_ROW_END,
                      1, "Glow", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_spectrum, 99, PBLOCK_TAG_LISTENER, &heard, PBLOCK_TAG_END,
                      PBLOCK_TAG_END});
        show_block();
        // editor returns null for an index out of range or an editor of another type, hence the
        // two asserts.
        grey = editor<editor_spectrum_c>(0);
        glow = editor<editor_spectrum_c>(1);
        ASSERT_NE(grey, nullptr);
        ASSERT_NE(glow, nullptr);
    }

    test_listener_c heard;
    editor_spectrum_c* grey = nullptr;  // rgbsl 128, 128, 128
    editor_spectrum_c* glow = nullptr;  // a 6500 K blackbody
};

// What the pickers' users do once the dialog shows: set the colour or
// the temperature, then end with the button id held here.
int32_t end_with = 0;
rgb_t chosen_rgb{0, 0, 0};
int32_t chosen_kelvin = 0;

// The timer has no window, so it fires from inside whichever picker's modal loop is running, and
// it keeps firing until a picker dialog of the expected type exists.
void CALLBACK answer_picker(HWND, UINT, UINT_PTR timer, DWORD) {
    if (HWND dialog = FindWindowA(nullptr, PICKER_RGB_TITLE)) {
        auto* picker = dynamic_cast<picker_rgb_c*>(win32_wnd_from_handle(dialog));
        if (!picker) return;
        // The timer is killed before the answer is posted, so a later tick cannot answer the next
        // test's dialog too.
        KillTimer(nullptr, timer);
        picker->rgb.set_int(0, chosen_rgb.r);
        picker->rgb.set_int(1, chosen_rgb.g);
        picker->rgb.set_int(2, chosen_rgb.b);
        // Posting rather than sending lets the dialog finish its current message before it closes
        // with end_with.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(end_with, BN_CLICKED), 0);
    } else if (HWND dialog = FindWindowA(nullptr, PICKER_BLACKBODY_TITLE)) {
        auto* picker = dynamic_cast<picker_blackbody_c*>(win32_wnd_from_handle(dialog));
        if (!picker) return;
        KillTimer(nullptr, timer);
        picker->tool.temperature = chosen_kelvin;
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(end_with, BN_CLICKED), 0);
    }
}

void answer_with(int32_t button) {
    end_with = button;
    // A timer with no window ignores the given id; the callback receives the id that SetTimer
    // assigns, which is the one it kills.
    SetTimer(nullptr, 0, 20, answer_picker);
}

TEST_F(editor_spectrum_test, accepting_an_rgb_pick_makes_an_rgbsl_row_but_plain_rgb_stays) {
    struct case_t {
        // Each case pairs a starting mode with the mode expected after the pick is accepted.
        int32_t mode, after;
    } cases[] = {{SPECTRUM_MODE_SPECTRUM, SPECTRUM_MODE_RGBSL},
                 {SPECTRUM_MODE_BLACKBODY, SPECTRUM_MODE_RGBSL},
                 {SPECTRUM_MODE_RGBSL, SPECTRUM_MODE_RGBSL},
                 {SPECTRUM_MODE_PLAIN_RGB, SPECTRUM_MODE_PLAIN_RGB}};
    spectrum_value_t& c = *grey->color();
    for (const case_t& k : cases) {
        c.mode = k.mode;
        chosen_rgb = {10, 200, 30};
        // Button 1 accepts the picker.
        answer_with(1);
        grey->rgb.execute();
        EXPECT_EQ(c.mode, k.after) << k.mode;
        EXPECT_EQ(c.rgb, 10u | 200u << 8 | 30u << 16) << k.mode;
        EXPECT_EQ(grey->swatch.green, 200);
        // The packed grey is restored so the next case starts from the same colour.
        c.rgb = 0x808080;
    }
    // Plain RGB: the spectrum's storage holds the three floats.
    EXPECT_NEAR(c.plain_rgb()[1], 200 / 255.0f, 1e-6f);
}

// Only a pick that changes the row reports it: a cancelled one, or one
// that accepts what the row held, leaves its document unchanged.
TEST_F(editor_spectrum_test, only_a_pick_that_changes_the_colour_reports_a_change) {
    spectrum_value_t before;
    // The snapshot is never refreshed. Only the last pick actually changes the record, so each
    // earlier pick compares against the original grey.
    std::memcpy(&before, grey->color(), sizeof before);
    const struct {
        const char* what;
        cmd_ui_c* picker;
        int32_t button;
        rgb_t rgb;
        int32_t kelvin;
        bool changes;
    } picks[] = {
        {"rgb cancelled", &grey->rgb, 2, {1, 2, 3}, 0, false},
        {"kelvin cancelled", &grey->body, 2, {}, 3000, false},
        {"rgb accepted as it was", &grey->rgb, 1, {128, 128, 128}, 0, false},
        {"rgb accepted", &grey->rgb, 1, {1, 2, 3}, 0, true},
    };
    for (const auto& pick : picks) {
        // Calls are counted per pick, so each pick is expected to add at most one notification.
        const int32_t calls = heard.calls;
        chosen_rgb = pick.rgb;
        chosen_kelvin = pick.kelvin;
        answer_with(pick.button);
        pick.picker->execute();
        EXPECT_EQ(std::memcmp(&before, grey->color(), sizeof before) != 0, pick.changes) << pick.what;
        EXPECT_EQ(heard.calls, calls + (pick.changes ? 1 : 0)) << pick.what;
    }
    // An id of 0 shows that the one reported change came from the grey row.
    EXPECT_EQ(heard.last_id, 0);
}

TEST_F(editor_spectrum_test, accepting_a_temperature_makes_a_blackbody_row) {
    spectrum_value_t& c = *grey->color();
    chosen_kelvin = 2500;
    answer_with(1);
    grey->body.execute();
    EXPECT_EQ(c.mode, SPECTRUM_MODE_BLACKBODY);
    EXPECT_EQ(c.kelvin, 2500);
    EXPECT_TRUE(grey->body.is_checked());
    EXPECT_FALSE(grey->rgb.is_checked());
    // At 2500 K the blackbody swatch shows more red than blue.
    EXPECT_GT(grey->swatch.red, grey->swatch.blue) << "a warm swatch";
}

TEST_F(editor_spectrum_test, kelvin_is_greyed_for_plain_rgb_rows) {
    // Modes 0 to 3 run through every mode. The kelvin command greys only at 3, and the rgb command
    // checks above 1.
    for (int32_t mode = 0; mode < 4; ++mode) {
        grey->color()->mode = mode;
        EXPECT_EQ(grey->body.is_enabled(), mode < 3) << mode;
        EXPECT_TRUE(grey->rgb.is_enabled()) << mode;
        EXPECT_EQ(grey->rgb.is_checked(), mode > 1) << mode;
    }
}

TEST_F(editor_spectrum_test, drops_copy_the_whole_colour_and_forged_ones_are_refused) {
    spectrum_value_t& target = *grey->color();
    const spectrum_value_t& source = *glow->color();
    const int32_t calls = heard.calls;
    struct case_t {
        HWND from;
        int32_t kind;
        const void* address;
    } refused[] = {
        {glow->swatch.hwnd, COLOR_DRAG_ROW, reinterpret_cast<const void*>(uintptr_t(0x12345678))},
        {glow->swatch.hwnd, COLOR_DRAG_VALUE, reinterpret_cast<const void*>(uintptr_t(0x12345678))},
        {glow->swatch.hwnd, COLOR_DRAG_ROW, grey},
        {glow->swatch.hwnd, 165, glow},
        {GetDesktopWindow(), COLOR_DRAG_ROW, glow},
    };
    // The refused drops are made-up addresses, the target row itself, an unknown kind and a drag
    // from a window of another process; the target must stay rgbsl after each.
    for (const case_t& c : refused) {
        grey->swatch.on_drop(c.from, c.kind, const_cast<void**>(&c.address), int32_t(sizeof c.address), POINT{});
        EXPECT_EQ(target.mode, SPECTRUM_MODE_RGBSL) << c.kind;
    }
    EXPECT_EQ(heard.calls, calls + 5) << "still reported";

    // A blackbody row dropped on an rgbsl row: the target becomes it.
    const void* row = glow;
    // A row drop copies the glow row's whole record, bytes and all.
    grey->swatch.on_drop(glow->swatch.hwnd, COLOR_DRAG_ROW, &row, int32_t(sizeof row), POINT{});
    EXPECT_EQ(target.mode, SPECTRUM_MODE_BLACKBODY);
    EXPECT_EQ(target.kelvin, source.kelvin);
    EXPECT_EQ(std::memcmp(&target, &source, sizeof target), 0);
    // A live row's colour dropped as a value.
    glow->color()->mode = SPECTRUM_MODE_PLAIN_RGB;
    const void* value = glow->color();
    grey->swatch.on_drop(glow->swatch.hwnd, COLOR_DRAG_VALUE, &value, int32_t(sizeof value), POINT{});
    EXPECT_EQ(target.mode, SPECTRUM_MODE_PLAIN_RGB);
}

// A colour kept in a material editor's media pool is taken while the pool
// lives, and refused once it is gone.
TEST_F(editor_spectrum_test, a_media_pool_colour_is_taken_while_its_pool_lives) {
    spectrum_value_t& target = *grey->color();
    const void* value = nullptr;
    {
        // The pool lives only inside this scope, while its colour's address outlives it.
        lvx_media_pool_c pool;
        pool.add_color(*glow->color(), glow->color()->rgb);
        value = pool.colors[0].get();
        grey->swatch.on_drop(glow->swatch.hwnd, COLOR_DRAG_VALUE, &value, int32_t(sizeof value), POINT{});
        EXPECT_EQ(target.mode, SPECTRUM_MODE_BLACKBODY);
        // The mode is reset so that refusing the second drop shows as an unchanged rgbsl row.
        target.mode = SPECTRUM_MODE_RGBSL;
    }
    // The pool is gone now, so the same address must no longer be taken.
    grey->swatch.on_drop(glow->swatch.hwnd, COLOR_DRAG_VALUE, &value, int32_t(sizeof value), POINT{});
    EXPECT_EQ(target.mode, SPECTRUM_MODE_RGBSL);
}

// A pool keeps maps too: the address of one is no colour, whatever kind
// the drag claims.
TEST_F(editor_spectrum_test, a_media_pool_map_is_no_colour) {
    spectrum_value_t& target = *grey->color();
    const spectrum_value_t before = target;
    lvx_media_pool_c pool;
    pool.add_map(lvx_map_c(MAP_KIND_COLOR));
    // The map's address sits in a live pool but is not among its colours, so the record must not
    // change by a single byte.
    const void* value = pool.maps[0].get();
    grey->swatch.on_drop(glow->swatch.hwnd, COLOR_DRAG_VALUE, &value, int32_t(sizeof value), POINT{});
    EXPECT_EQ(std::memcmp(&target, &before, sizeof target), 0);
}

TEST_F(editor_spectrum_test, layout_and_the_swatch_press) {
    // The low 32 bits give the widths that layout_fixed assigned: 18 for the swatch and 20 for the
    // kelvin button.
    EXPECT_EQ(int32_t(win32_client_size(grey->swatch.hwnd) & 0xFFFFFFFF), 18);
    EXPECT_EQ(int32_t(win32_client_size(grey->kelvin_button->hwnd) & 0xFFFFFFFF), 20);
    EXPECT_EQ(grey->swatch.red, 128) << "rgbsl rows show the packed colour";
    // A press and release at (5, 5) must clear the pressed state and leave no window holding the
    // mouse capture.
    SendMessageA(grey->swatch.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(grey->swatch.pressed);
    SendMessageA(grey->swatch.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(grey->swatch.pressed);
    EXPECT_EQ(GetCapture(), nullptr);
    // Disabling the row greys the swatch and both buttons.
    grey->enable(false);
    EXPECT_FALSE(win32_is_enabled(grey->swatch.hwnd));
    EXPECT_FALSE(win32_is_enabled(grey->rgb_button->hwnd));
}

}  // namespace
