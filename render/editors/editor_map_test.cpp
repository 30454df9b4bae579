/*
 * Tests the map row panel over a block with a Color row that has no strength and a Bump row that
 * has one, both heard by a counting listener. The cases check layout widths and control ids, that
 * a drop copies the map while the target keeps its flags and strength, and that forged, foreign or
 * short payloads are refused. They also check drag arming, and the name button running the map
 * editor, closed through timer callbacks while its modal loop runs. Further cases cover picture
 * reads that end after the editor closed, quoted names, media-pool colours and rows going away.
 */
#include "render/editors/editor_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "render/editors/editor_testing.h"
#include "render/editors/map_editor_dialog.h"
#include "render/editors/media_pool.h"
#include "render/material/submap_checker.h"
#include "render/scene/custom_map.h"
#include "render/material/submap_bitmap.h"
#include "ui/control_texts_testing.h"
#include "ui/messagebox_testing.h"
#include "ui/pblock/pblock_testing.h"

namespace {

class editor_map_test : public editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        // A colour row without a strength and a bump row with one; the
        // rows' changes are heard.
        block.create("maps", "Maps", nullptr,
                     {PBLOCK_TAG_BEGIN,
                      0, "Color", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_map, int32_t(MAP_KIND_COLOR), PBLOCK_TAG_LISTENER, &heard,
                          PBLOCK_TAG_END,
                      PBLOCK_TAG_ROW_END,
                      1, "Bump", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                          PBLOCK_TAG_CUSTOM, &custom_map, int32_t(MAP_KIND_BUMP), PBLOCK_TAG_LISTENER, &heard,
                          PBLOCK_TAG_END,
                      PBLOCK_TAG_END});
        show_block();
        color = editor<editor_map_c>(0);
        bump = editor<editor_map_c>(1);
        ASSERT_NE(color, nullptr);
        ASSERT_NE(bump, nullptr);
    }
    // A point inside the thumbnail, used as the drop position.
    POINT centre_of_view() const { return POINT{8, 8}; }

    test_listener_c heard;
    editor_map_c* color = nullptr;
    editor_map_c* bump = nullptr;
};

TEST_F(editor_map_test, rows_with_and_without_a_strength) {
    // The low 32 bits of win32_client_size hold the width and the high bits the height. 17 is the
    // colour row's toggle alone.
    EXPECT_EQ(int32_t(win32_client_size(color->row.hwnd) & 0xFFFFFFFF), 17);
    EXPECT_EQ(color->factor_edit.hwnd, nullptr);
    // The strength row: at least 69 wide, and its edit box shows either end
    // of the range (-200 to 200) whole.
    EXPECT_GE(int32_t(win32_client_size(bump->row.hwnd) & 0xFFFFFFFF), 69);
    RECT edit{};
    GetClientRect(bump->factor_edit.hwnd, &edit);
    const auto margins = DWORD(SendMessageA(bump->factor_edit.hwnd, EM_GETMARGINS, 0, 0));
    // The widest range end must fit within the edit's client width minus its left and right
    // margins.
    EXPECT_LE(control_texts::text_width(bump->factor_edit.hwnd, "-200.0", theme_font(THEME_FONT_NORMAL)),
              edit.right - LOWORD(margins) - HIWORD(margins));
    EXPECT_EQ(GetDlgItem(bump->row.hwnd, 125), bump->factor_edit.hwnd);
    EXPECT_EQ(GetDlgItem(bump->row.hwnd, 124), bump->factor_spin.hwnd);
    EXPECT_EQ(GetDlgItem(color->hwnd, 126), color->name.hwnd);
    // A new map starts with a bitmap submap, whose display name is shown on the button.
    EXPECT_EQ(window_text(color->name.hwnd), "Bitmap");
    EXPECT_EQ(int32_t(win32_client_size(color->view.hwnd) & 0xFFFFFFFF), 18);
    EXPECT_EQ(int32_t(win32_client_size(color->hwnd) >> 32), 17);
    bump->enable(false);
    EXPECT_FALSE(win32_is_enabled(bump->factor_edit.hwnd));
    EXPECT_FALSE(win32_is_enabled(bump->name.hwnd));
}

TEST_F(editor_map_test, a_drop_copies_the_map_and_keeps_the_rows_own_flags_and_strength) {
    lvx_map_c& source = *data<lvx_map_c>(0);
    lvx_map_c& target = *data<lvx_map_c>(1);
    source.create_submap(SUBMAP_CHECKER);
    source.submap->blocks[2].set_int(CHECKER_TYPE_VALUE, CHECKER_GRID);
    source.factor_block.set_int(MAP_ACTIVE, 1);
    target.factor_block.set_float(MAP_FACTOR, 30.0f);

    const editor_map_c* payload = color;
    // The payload is the address of a local pointer to the colour row, with the size of that
    // pointer, as wm_mousemove sends it.
    bump->view.on_drop(color->view.hwnd, MAP_DRAG_ROW, &payload, int32_t(sizeof payload), centre_of_view());
    EXPECT_EQ(target.submap->type_id(), SUBMAP_CHECKER);
    EXPECT_EQ(target.submap->blocks[2].get_int(CHECKER_TYPE_VALUE), CHECKER_GRID);
    // The toggle comes from the source, which was switched on, while the strength of 30 and the
    // bump kind stay the target's.
    EXPECT_TRUE(target.active());
    EXPECT_EQ(target.factor(), 30.0f);
    EXPECT_EQ(target.kind, MAP_KIND_BUMP);
    EXPECT_EQ(window_text(bump->name.hwnd), "Checker");
    EXPECT_STREQ(target.path(), "Checker");
    EXPECT_EQ(std::stof(window_text(bump->factor_edit.hwnd)), 30.0f);
    // Id 1 is the Bump row, the one that received the drop.
    EXPECT_EQ(heard.last_id, 1) << "the row reports its value changed";
}

TEST_F(editor_map_test, forged_and_foreign_payloads_are_refused) {
    lvx_map_c& target = *data<lvx_map_c>(0);
    data<lvx_map_c>(1)->create_submap(SUBMAP_NOISE);
    const int32_t before = heard.calls;
    struct case_t {
        HWND source;
        int32_t kind;
        const void* address;
    } cases[] = {
        {bump->view.hwnd, MAP_DRAG_ROW, reinterpret_cast<const void*>(uintptr_t(0x12345678))},  // no live row
        {bump->view.hwnd, MAP_DRAG_VALUE, reinterpret_cast<const void*>(uintptr_t(0x12345678))},
        {bump->view.hwnd, MAP_DRAG_ROW, color},                    // onto itself
        {bump->view.hwnd, 90, bump},                               // not a map kind
        {GetDesktopWindow(), MAP_DRAG_ROW, bump},                  // from another process
    };
    for (const case_t& c : cases) {
        color->view.on_drop(c.source, c.kind, const_cast<void**>(&c.address), int32_t(sizeof c.address),
                            centre_of_view());
        EXPECT_EQ(target.submap->type_id(), SUBMAP_BITMAP) << c.kind;
    }
    // Each of the five refused drops still calls notify_changed.
    EXPECT_EQ(heard.calls, before + 5) << "every drop is still reported";
    // A short payload is not read.
    color->view.on_drop(bump->view.hwnd, MAP_DRAG_ROW, &heard, 4, centre_of_view());
    EXPECT_EQ(target.submap->type_id(), SUBMAP_BITMAP);

    // A live row's map dragged as a value is taken.
    const void* value = data<lvx_map_c>(1);
    // Bump's map address is accepted as a value because it matches a live row's map pointer, so
    // the noise submap is copied.
    color->view.on_drop(bump->view.hwnd, MAP_DRAG_VALUE, &value, int32_t(sizeof value), centre_of_view());
    EXPECT_EQ(target.submap->type_id(), SUBMAP_NOISE);
}

TEST_F(editor_map_test, no_drag_starts_without_mouse_movement) {
    // A press arms the view and captures the mouse, and a release with no move in between disarms
    // it, so no drag starts.
    SendMessageA(color->view.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    EXPECT_TRUE(color->view.armed);
    EXPECT_EQ(GetCapture(), color->view.hwnd);
    SendMessageA(color->view.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
    EXPECT_FALSE(color->view.armed);
    EXPECT_EQ(GetCapture(), nullptr);
}

// Closes the map editor once it shows, after turning its map into a
// checker map, with the button id held in close_with.
int32_t close_with = 0;
// Fires every 20 ms until the dialog exists, because the timer is killed only once the window is
// found and is a map editor. The click is posted, since the modal loop of click() is still
// running.
void CALLBACK close_map_editor(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowA(nullptr, MAP_EDITOR_TITLE);
    auto* editor = dynamic_cast<map_editor_dialog_c*>(win32_wnd_from_handle(dialog));
    if (!editor) return;
    KillTimer(nullptr, timer);
    editor->turn_into(SUBMAP_CHECKER);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(close_with, BN_CLICKED), 0);
}

TEST_F(editor_map_test, the_name_button_runs_the_map_editor) {
    lvx_map_c& map = *data<lvx_map_c>(0);
    // Button 2 closes the editor without accepting and button 1 accepts. Each pass starts from a
    // fresh bitmap submap, so the change to checker shows every time.
    for (int32_t button : {2, 1}) {
        map.create_submap(SUBMAP_BITMAP);
        close_with = button;
        SetTimer(nullptr, 0, 20, close_map_editor);
        const int32_t before = heard.calls;
        click(color->name.hwnd);
        // Closed otherwise, the map stays off; accepted, it is switched on.
        EXPECT_EQ(map.active(), button == 1);
        EXPECT_EQ(map.factor_block.get_int(MAP_ACTIVE), button == 1 ? 1 : 0);
        EXPECT_EQ(window_text(color->name.hwnd), "Checker") << "the name follows either way";
        EXPECT_STREQ(map.path(), "Checker");
        EXPECT_EQ(map.submap->editor, nullptr);
        EXPECT_GT(heard.calls, before);
    }
}

// A picked file whose read ends after its map editor closed: the row shows
// the picture when it arrives, and a refused file is told over the row.
TEST_F(editor_map_test, a_picture_read_after_the_map_editor_closed_shows_in_the_row) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lvx_map_row_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::string good = (folder / "green.png").string(), bad = (folder / "bad.png").string();
    const rgb8_t green{20, 200, 40};
    img_c pixels(4, 4, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    pixels.fill(&green);
    ASSERT_TRUE(pixels.save(good.c_str(), 0));
    std::ofstream(bad) << "no pixels here";

    held_map_reads_c reads;
    lvx_map_c& map = *data<lvx_map_c>(0);
    pblock_c& image = map.submap->blocks[SUBMAP_BLOCK_KIND];
    image.set_text(BITMAP_PATH, good.c_str());
    map.submap->notify(&image, BITMAP_PATH);
    // The read is held by reads until let_go, so it can be seen in progress before the picture
    // arrives.
    ASSERT_TRUE(map.submap->reading());
    reads.let_go();
    ASSERT_TRUE(pump_messages_until([&] { return !map.submap->reading(); }));
    // The 16 by 15 thumbnail's middle pixel. Resampling allows an error of one per channel.
    const uint8_t* middle = color->thumbnail.pixel_at(8, 7);  // within rounding
    EXPECT_NEAR(middle[0], green.r, 1);
    EXPECT_NEAR(middle[1], green.g, 1);
    EXPECT_NEAR(middle[2], green.b, 1);
    EXPECT_EQ(window_text(color->name.hwnd), "green.png");

    box_probe_t::icon = nullptr;
    box_probe_t::buttons.clear();
    // box_probe_t::press answers the failure box that the refused read raises, recording its icon
    // and buttons.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, box_probe_t::press);
    image.set_text(BITMAP_PATH, bad.c_str());
    map.submap->notify(&image, BITMAP_PATH);
    ASSERT_TRUE(pump_messages_until([&] { return !map.submap->reading() && !box_probe_t::buttons.empty(); }));
    KillTimer(nullptr, timer);
    EXPECT_EQ(box_probe_t::icon, LoadIcon(nullptr, IDI_ERROR));
    // After the refusal the block's path goes back to the good file and the name keeps it.
    EXPECT_STREQ(image.text(BITMAP_PATH), good.c_str());
    EXPECT_EQ(window_text(color->name.hwnd), "green.png");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A checker whose name holds double quotes.
class quoted_checker_c : public lvx_submap_checker_c {
public:
    str_c get_display_name() const override { return str_c("%s", "Say \"cheese\""); }
};

// Posts a cancel (id 2) to the map editor once it is open, retrying each 20 ms until then.
void CALLBACK cancel_map_editor(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowA(nullptr, MAP_EDITOR_TITLE);
    if (!dialog) return;
    KillTimer(nullptr, timer);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0);
}

TEST_F(editor_map_test, quotes_of_a_name_are_stored_as_underscores) {
    lvx_map_c& map = *data<lvx_map_c>(0);
    map.submap = std::make_unique<quoted_checker_c>();
    SetTimer(nullptr, 0, 20, cancel_map_editor);
    // Even a cancelled editor runs show_submap, which stores the path with underscores.
    click(color->name.hwnd);
    EXPECT_STREQ(map.path(), "Say _cheese_");
    EXPECT_EQ(window_text(color->name.hwnd), "Say \"cheese\"");
}

// A pool keeps colours too: the address of one is no map, whatever kind
// the drag claims.
TEST_F(editor_map_test, a_media_pool_colour_is_no_map) {
    lvx_map_c& target = *data<lvx_map_c>(0);
    lvx_media_pool_c pool;
    spectrum_value_t colour{};
    pool.add_color(colour, 0x0000FF);
    const void* value = pool.colors[0].get();
    // The colour's address matches neither a live row's map nor a pool map, so the target keeps
    // its bitmap and stays off.
    color->view.on_drop(bump->view.hwnd, MAP_DRAG_VALUE, &value, int32_t(sizeof value), centre_of_view());
    EXPECT_EQ(target.submap->type_id(), SUBMAP_BITMAP);
    EXPECT_FALSE(target.active());
}

TEST_F(editor_map_test, a_row_that_goes_is_no_drop_source) {
    const void* address = color;
    EXPECT_EQ(editor_map_live(address), color);
    // Dropping the block destroys the row panels, and their destructors take them out of the
    // registry.
    panel.change_pblock(nullptr);
    EXPECT_EQ(editor_map_live(address), nullptr);
}

}  // namespace
