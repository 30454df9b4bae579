#include "render/editors/map_editor_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "render/editors/editor_testing.h"
#include "render/material/submap_checker.h"
#include "ui/button.h"
#include "ui/cmd_ui.h"
#include "ui/pblock_panel.h"
#include "ui/window_capture.h"

namespace {

TEST(map_editor_lines, name_the_format_its_channels_and_their_bits) {
    struct case_t {
        int32_t format;
        const char* line;
    } cases[] = {
        {OZMSDK_IMG_FORMAT_RGB8, "  FORMAT_RGB8:  3 channels  x  8 bits/channel"},
        {OZMSDK_IMG_FORMAT_R8, "  FORMAT_R8:  1 channel   x  8 bits/channel"},
        {OZMSDK_IMG_FORMAT_RGBA16, "  FORMAT_RGBA16:  4 channels  x  16 bits/channel"},
        {OZMSDK_IMG_FORMAT_RG16F, "  FORMAT_RG16F:  2 channels  x  16 bits/channel"},
        {OZMSDK_IMG_FORMAT_RGB32F, "  FORMAT_RGB32F:  3 channels  x  32 bits/channel"},
        {OZMSDK_IMG_FORMAT_RGBE8, "  FORMAT_RGBE8:  3 channels  x  32 bits/channel"},
    };
    for (const case_t& c : cases) EXPECT_STREQ(map_editor_format_line(c.format).c_str(), c.line);
    EXPECT_STREQ(map_editor_range_line(1.0f).c_str(), "  Dynamic Range:  MaxLum = 1.0");
    EXPECT_STREQ(map_editor_range_line(12.34f).c_str(), "  Dynamic Range:  MaxLum = 12.3");
}

class map_editor_dialog_test : public ::testing::Test {
protected:
    void SetUp() override {
        win32_pblock_binding_install();
        map.create_submap(SUBMAP_CHECKER);
    }
    // A modeless run of the dialog.
    void open(map_editor_dialog_c& dialog) {
        dialog.instance = test_instance();
        ASSERT_TRUE(dialog.create_dialog(test_instance(), nullptr, MAP_EDITOR_TITLE, MAP_EDITOR_WIDTH,
                                         MAP_EDITOR_HEIGHT, OZMSDK_DLG_STYLE_FIXED));
    }
    lvx_map_c map{MAP_KIND_COLOR};
};

// Until the dialog's worker is done and its last preview is in the view.
bool preview_settled(map_editor_dialog_c& dialog) {
    return pump_messages_until(
        [&] { return !dialog.preview.pictures.worker.busy() && !dialog.preview.pictures.pending() && dialog.preview.image; });
}

// The submap's preview as this thread draws it, as the view holds it.
img_c preview_here(const lvx_submap_c& submap) {
    img_c expected;
    expected.create(MAP_EDITOR_PREVIEW_SIZE, MAP_EDITOR_PREVIEW_SIZE, OZMSDK_IMG_FORMAT_RGB8);
    render_submap_preview(submap, expected);
    return swapped(expected);
}

TEST_F(map_editor_dialog_test, shows_a_procedural_map_with_its_lines_and_panels) {
    map_editor_dialog_c dialog(&map);
    open(dialog);
    EXPECT_EQ(window_text(dialog.range_line.hwnd), "  Dynamic Range:  MaxLum = 1.0");
    EXPECT_EQ(window_text(dialog.format_line.hwnd), "  FORMAT_RGB32F:  3 channels  x  32 bits/channel");
    EXPECT_EQ(window_text(dialog.heading.hwnd), "Submap preview");
    ASSERT_TRUE(preview_settled(dialog));
    EXPECT_TRUE(same_pixels(*dialog.preview.image, preview_here(*map.submap)));
    EXPECT_EQ(map.submap->editor, &dialog);
    EXPECT_NE(map.submap->panels[0], nullptr) << "uvw and rgb";
    EXPECT_NE(map.submap->panels[1], nullptr) << "the checker's own blocks";
    // Seven kinds and a separator; the strip's one button ends with 1.
    EXPECT_EQ(dialog.kinds.buttons.count, 7);
    EXPECT_EQ(window_text(dialog.strip.ok->hwnd), "&Accept");
    EXPECT_EQ(dialog.strip.cancel, nullptr);
}

TEST_F(map_editor_dialog_test, turning_into_a_kind_resets_everything_to_its_defaults) {
    map_editor_dialog_c dialog(&map);
    open(dialog);
    map.submap->blocks[2].set_float(CHECKER_WIDTH, 0.3f);
    map.submap->blocks[0].set_int(UVW_FLIP_U, 1);
    map.factor_block.set_int(MAP_ACTIVE, 1);
    cmd_ui_c* checker = toolbar_command(dialog.kinds, 1);
    ASSERT_NE(checker, nullptr);
    EXPECT_STREQ(checker->caption.c_str(), "Checker");
    EXPECT_STREQ(checker->tooltip.c_str(), "Turn into checker map");
    checker->execute();
    EXPECT_EQ(map.submap->type_id(), SUBMAP_CHECKER);
    EXPECT_TRUE(map.submap->blocks[2].value(CHECKER_WIDTH)->is_default());
    EXPECT_EQ(map.submap->blocks[0].get_int(UVW_FLIP_U), 0);
    EXPECT_EQ(map.factor_block.get_int(MAP_ACTIVE), 1) << "the row's own values stay";
    EXPECT_EQ(map.submap->editor, &dialog);

    // Into noise and back to a bitmap: an empty bitmap, nothing remembered.
    toolbar_command(dialog.kinds, 2)->execute();
    EXPECT_EQ(map.submap->type_id(), SUBMAP_NOISE);
    EXPECT_NE(map.submap->panels[1], nullptr);
    toolbar_command(dialog.kinds, 0)->execute();
    EXPECT_EQ(map.submap->type_id(), SUBMAP_BITMAP);
    EXPECT_TRUE(map.submap->blocks[2].value(0)->is_default());

    // Reloading a procedural map changes nothing.
    toolbar_command(dialog.kinds, 1)->execute();
    ASSERT_TRUE(preview_settled(dialog));
    const img_c before = *dialog.preview.image;
    toolbar_command(dialog.resources, 0)->execute();
    ASSERT_TRUE(preview_settled(dialog));
    EXPECT_TRUE(same_pixels(*dialog.preview.image, before));
}

TEST_F(map_editor_dialog_test, every_turn_into_command_makes_its_kind) {
    map_editor_dialog_c dialog(&map);
    open(dialog);
    const int32_t kinds[] = {SUBMAP_BITMAP,   SUBMAP_CHECKER, SUBMAP_NOISE,   SUBMAP_GRADIENT,
                             SUBMAP_ROTATION, SUBMAP_DIRT,    SUBMAP_COLORGEN};
    for (int32_t k = 0; k < int32_t(std::size(kinds)); ++k) {
        toolbar_command(dialog.kinds, k)->execute();
        EXPECT_EQ(map.submap->type_id(), kinds[k]) << k;
        EXPECT_EQ(map.submap->editor, &dialog) << k;
    }
}

// The text and icon of the message box the thread shows next; presses OK.
std::string box_text;
HICON box_icon = nullptr;
BOOL CALLBACK read_box_text(HWND child, LPARAM) {
    char kind[64], words[1024];
    GetClassNameA(child, kind, sizeof kind);
    if (_stricmp(kind, "Static") != 0) return TRUE;
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        box_icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    else if (GetWindowTextA(child, words, sizeof words) > 0)
        box_text = words;
    return TRUE;
}
BOOL CALLBACK read_and_press_ok(HWND window, LPARAM) {
    char name[64];
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
    char title[128] = {};
    GetWindowTextA(window, title, sizeof title);
    if (std::string(title) != "LUMIVEXON Map Editor") return TRUE;
    EnumChildWindows(window, read_box_text, 0);
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return FALSE;
}
void CALLBACK read_and_close_box(HWND, UINT, UINT_PTR timer, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), read_and_press_ok, 0);
    if (!box_text.empty()) KillTimer(nullptr, timer);
}

// A picked file that is no image: the bitmap keeps its path and image, and
// a message over the map editor says why.
TEST_F(map_editor_dialog_test, a_picked_file_that_is_no_image_is_refused_with_a_reason) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lvx_map_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::string good = (folder / "good.png").string(), bad = (folder / "bad.png").string();
    img_c pixels(2, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    ASSERT_TRUE(pixels.save(good.c_str(), 0));
    std::ofstream(bad) << "no pixels here";

    map_editor_dialog_c dialog(&map);
    open(dialog);
    toolbar_command(dialog.kinds, 0)->execute();  // a bitmap
    pblock_c& image = map.submap->blocks[2];
    image.set_text(0, good.c_str());
    map.submap->notify(&image, 0);
    box_text.clear();
    SetTimer(nullptr, 0, 50, read_and_close_box);
    image.set_text(0, bad.c_str());
    map.submap->notify(&image, 0);  // as the path row reports a pick
    EXPECT_EQ(box_text.find(MAP_EDITOR_REFUSED), 0u) << box_text;
    EXPECT_EQ(box_icon, LoadIcon(nullptr, IDI_ERROR));
    EXPECT_NE(box_text.find(bad), std::string::npos) << box_text;
    EXPECT_STREQ(image.text(0), good.c_str());
    EXPECT_EQ(map.submap->get_width(), 2);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The dialog paints while its worker is held; the preview follows.
TEST_F(map_editor_dialog_test, paints_at_once_and_the_preview_follows) {
    map_editor_dialog_c dialog(&map);
    dialog.preview.pictures.worker.hold(true);
    open(dialog);
    SetWindowPos(dialog.hwnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    RedrawWindow(dialog.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(dialog.preview.image, nullptr) << "painted without waiting for the preview";
    EXPECT_TRUE(dialog.preview.pictures.worker.busy()) << "asked for, held";
    EXPECT_EQ(window_text(dialog.range_line.hwnd), "  Dynamic Range:  MaxLum = 1.0") << "the lines at once";
    // Two changes while held: the preview shows the last.
    map.submap->blocks[3].set_int(CHECKER_SWAP, 1);
    map.submap->blocks[3].notify_changed(CHECKER_SWAP);
    dialog.preview.pictures.worker.hold(false);
    ASSERT_TRUE(preview_settled(dialog));
    EXPECT_TRUE(same_pixels(*dialog.preview.image, preview_here(*map.submap)));
}

// A path typed into the bitmap's box shows in the preview as soon as the
// box is left, and when Enter confirms it.
TEST_F(map_editor_dialog_test, a_typed_path_shows_in_the_preview_at_once) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lvx_map_typed_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const rgb8_t colours[2] = {{200, 30, 60}, {20, 180, 90}};
    std::string paths[2];
    for (int32_t k = 0; k < 2; ++k) {
        img_c pixels(8, 8, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        pixels.fill(&colours[k]);
        paths[k] = (folder / ("typed" + std::to_string(k) + ".png")).string();
        ASSERT_TRUE(pixels.save(paths[k].c_str(), 0));
    }

    map_editor_dialog_c dialog(&map);
    open(dialog);
    SetWindowPos(dialog.hwnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    toolbar_command(dialog.kinds, 0)->execute();  // a bitmap
    auto* rows = dynamic_cast<win32_automation_c*>(map.submap->automation[2]);
    ASSERT_NE(rows, nullptr);
    const HWND box = rows->box_of(0);
    ASSERT_NE(box, nullptr);
    // The picture's colour in the middle (within rounding), red and blue
    // exchanged in the view.
    auto shows = [&](const rgb8_t& colour) {
        if (!preview_settled(dialog)) return false;
        const uint8_t* centre = dialog.preview.image->pixel_at(96, 96);
        return std::abs(centre[0] - colour.b) <= 1 && std::abs(centre[1] - colour.g) <= 1 &&
               std::abs(centre[2] - colour.r) <= 1;
    };

    SetFocus(box);
    type_into(box, paths[0].c_str());  // and left
    EXPECT_STREQ(map.submap->blocks[2].text(0), paths[0].c_str());
    EXPECT_TRUE(shows(colours[0]));

    // Enter confirms the box as the dialog's default button does: the map
    // takes the path before the dialog ends with "&Accept".
    SetFocus(box);
    type_text(box, paths[1].c_str());
    MSG enter{box, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageA(dialog.hwnd, &enter));
    EXPECT_STREQ(map.submap->blocks[2].text(0), paths[1].c_str());
    EXPECT_EQ(map.submap->get_width(), 8);
    color3_t middle{};
    double uv[2] = {0.5, 0.5};
    map.submap->sample(nullptr, nullptr, nullptr, uv, middle, false);
    EXPECT_NEAR(middle[1], 180 / 255.0, 0.01) << "the second picture's green";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A picked file is read off the window thread: while the read is held the
// pick has returned, the dialog paints and says that the file is being
// read; the picture and its lines follow once it arrives.
TEST_F(map_editor_dialog_test, a_picked_file_is_read_while_the_dialog_answers) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lvx_map_held_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "held.png").string();
    const rgb8_t colour{30, 160, 220};
    img_c pixels(8, 8, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    pixels.fill(&colour);
    ASSERT_TRUE(pixels.save(path.c_str(), 0));

    held_map_reads_c reads;
    map_editor_dialog_c dialog(&map);
    open(dialog);
    SetWindowPos(dialog.hwnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    toolbar_command(dialog.kinds, 0)->execute();  // a bitmap
    ASSERT_TRUE(preview_settled(dialog));
    const img_c placeholder = *dialog.preview.image;
    pblock_c& image = map.submap->blocks[2];
    image.set_text(0, path.c_str());
    map.submap->notify(&image, 0);  // as the path row reports a pick

    EXPECT_TRUE(map.submap->reading());
    EXPECT_EQ(map.submap->get_width(), 64) << "the placeholder until the picture arrives";
    EXPECT_EQ(window_text(dialog.range_line.hwnd), MAP_EDITOR_READING);
    RedrawWindow(dialog.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump_messages(20);
    EXPECT_FALSE(GetUpdateRect(dialog.hwnd, nullptr, FALSE)) << "painted";
    EXPECT_TRUE(map.submap->reading());
    ASSERT_TRUE(preview_settled(dialog));
    EXPECT_TRUE(same_pixels(*dialog.preview.image, placeholder));

    reads.let_go();
    ASSERT_TRUE(pump_messages_until([&] { return !map.submap->reading(); }));
    EXPECT_EQ(map.submap->get_width(), 8);
    EXPECT_EQ(window_text(dialog.range_line.hwnd), "  Dynamic Range:  MaxLum = 1.0");
    EXPECT_EQ(window_text(dialog.format_line.hwnd), "  FORMAT_RGB8:  3 channels  x  8 bits/channel");
    ASSERT_TRUE(preview_settled(dialog));
    const uint8_t* centre = dialog.preview.image->pixel_at(96, 96);  // red and blue exchanged
    EXPECT_EQ((std::array<int, 3>{centre[2], centre[1], centre[0]}), (std::array<int, 3>{colour.r, colour.g, colour.b}));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(map_editor_dialog_test, a_closed_dialog_leaves_nothing_on_the_submap) {
    cmd_ui_c* command = nullptr;
    {
        map_editor_dialog_c first(&map);
        open(first);
        command = toolbar_command(first.kinds, 0);
    }
    EXPECT_EQ(map.submap->editor, nullptr);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->user_data, nullptr) << "the commands forget the closed editor";
    command->execute();  // acts on nobody
    EXPECT_EQ(map.submap->type_id(), SUBMAP_CHECKER);
    EXPECT_EQ(map.submap->panels[0], nullptr);
    // A second run builds its panels anew.
    map_editor_dialog_c second(&map);
    open(second);
    EXPECT_EQ(map.submap->editor, &second);
    EXPECT_NE(map.submap->panels[1], nullptr);
    // A change in a panel refreshes the preview through the submap.
    ASSERT_TRUE(preview_settled(second));
    const img_c before = *second.preview.image;
    map.submap->blocks[3].set_int(CHECKER_SWAP, 1);
    map.submap->blocks[3].notify_changed(CHECKER_SWAP);
    ASSERT_TRUE(preview_settled(second));
    EXPECT_FALSE(same_pixels(*second.preview.image, before));
    EXPECT_TRUE(same_pixels(*second.preview.image, preview_here(*map.submap)));
}

}  // namespace

namespace {

// The dialog on a checker map, saved into the build folder
// (map_editor.png) for a person to look at.
TEST_F(map_editor_dialog_test, picture_of_the_map_editor) {
    map_editor_dialog_c dialog(&map);
    open(dialog);
    SetWindowPos(dialog.hwnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ASSERT_TRUE(preview_settled(dialog));
    pump_messages(300);
    img_c shot;
    ASSERT_TRUE(win32_capture_window(dialog.hwnd, shot, true));
    EXPECT_TRUE(win32_save_window_png(dialog.hwnd, "map_editor.png"));
    // The preview shows the submap's preview, centred in its view.
    img_c expected;
    expected.create(MAP_EDITOR_PREVIEW_SIZE, MAP_EDITOR_PREVIEW_SIZE, OZMSDK_IMG_FORMAT_RGB8);
    render_submap_preview(*map.submap, expected);
    const uint64_t size = win32_client_size(dialog.preview.hwnd);
    for (POINT p : {POINT{20, 20}, POINT{96, 96}, POINT{170, 40}}) {
        POINT at{int32_t(size & 0xFFFFFFFF) / 2 - 96 + p.x, int32_t(size >> 32) / 2 - 96 + p.y};
        MapWindowPoints(dialog.preview.hwnd, dialog.hwnd, &at, 1);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(shot.pixel_at(at.x, at.y)[c], expected.pixel_at(p.x, p.y)[c]) << p.x;
    }
    // The kind buttons sit inside their 40-pixel toolbar.
    const RECT bar = win32_window_rect(dialog.kinds.hwnd);
    for (list_node_t* node = dialog.kinds.buttons.first; node; node = node->next) {
        const RECT button = win32_window_rect((*static_cast<win32_button_c**>(node->data))->hwnd);
        EXPECT_GE(button.top, bar.top);
        EXPECT_LE(button.bottom, bar.bottom);
    }
    // The panels take the left column: 488 pixels wide.
    EXPECT_EQ(int32_t(win32_client_size(dialog.left.hwnd) & 0xFFFFFFFF), 488);
}

}  // namespace
