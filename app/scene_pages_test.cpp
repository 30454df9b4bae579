// The scene pages on scenes built in memory. Windows only.
#ifdef _WIN32

#include "app/scene_pages.h"
#include "render/editors/material_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "render/editors/editor_lens.h"
#include "render/editors/editors.h"
#include "render/editors/material_preview_render.h"
#include "render/material/material.h"
#include "render/scene/camera.h"
#include "render/scene/colour_layer_testing.h"
#include "render/scene/frame.h"
#include "render/scene/lens.h"
#include "render/scene/object.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"
#include "testing/material_edit_driving.h"
#include "testing/trace_lines.h"
#include "ui/gdi.h"
#include "ui/pblock_binding.h"
#include "ui/pblocky_panel.h"
#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

class ScenePages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(parent.create_window(test_instance(), nullptr, "scene", 260, 900, OZMSDK_WND_POPUP_PLAIN), nullptr);
        build_room_scene(scene);  // objects Room, Box, Lamp; materials Walls, Box, Lamp; one camera
    }
    // The page as the side tab places it: window, toolbar, layout.
    void place(lx_page_c& page) {
        ASSERT_TRUE(page.create(test_instance(), parent.hwnd, page.name(), OZMSDK_WND_CHILD));
        page.create_layout();
    }
    static std::vector<std::string> texts(const win32_listbox_c& list, size_t column = 0) {
        std::vector<std::string> out;
        for (const auto& row : list.rows) out.push_back(column < row->texts.size() ? row->texts[column] : "?");
        return out;
    }
    static RECT placed(HWND child, HWND in) {
        RECT r = win32_window_rect(child);
        MapWindowPoints(HWND_DESKTOP, in, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    lvx_object_c* object(int32_t i) { return scene.current()->objects[i]; }

    win32_wnd_c parent;
    lvx_scene_c scene;
};

TEST_F(ScenePages, objects_are_listed_and_the_first_is_selected_with_its_panels_and_lines) {
    object(1)->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, "Crate");
    lx_page_obj_c page(nullptr, &scene);
    place(page);
    EXPECT_STREQ(page.name(), "OBJ");
    EXPECT_EQ(page.page_toolbar.buttons.count, 0);
    page.reload();

    EXPECT_EQ(texts(page.list), (std::vector<std::string>{" [0000]", " [0001]", " [0002]"}));
    EXPECT_EQ(texts(page.list, 1), (std::vector<std::string>{"Room", "Crate", "Lamp"}));
    // Each row wears a 16 x 16 copy of its first mesh's material preview.
    ASSERT_EQ(page.list.icons.size(), 3u);
    for (const auto& row : page.list.rows) EXPECT_EQ(row->icon, row->index);
    EXPECT_EQ(page.list.icons[0]->width, 16);

    EXPECT_EQ(page.list.get_cur_sel(), 0);
    EXPECT_EQ(page.current, object(0));
    EXPECT_NE(object(0)->panels[0], nullptr);
    // The room: 6 quads of 2 triangles, 3 unshared corners each.
    EXPECT_EQ(texts(page.info),
              (std::vector<std::string>{"nm: 1  nt: 12  nv: 36", "OBJ: Room", "MAT: Walls", "     Walls"}));
    // Toolbar 40, caption 20, ..., the info list 64 and the panel window
    // at the bottom: 310, or as tall as the object's stacked blocks.
    const auto* stack = dynamic_cast<const pblocky_panel_c*>(object(0)->panels[0]);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(placed(page.objects_caption.hwnd, page.hwnd).top, 40);
    EXPECT_EQ(placed(page.panel_window.hwnd, page.hwnd).bottom, 900);
    EXPECT_EQ(placed(page.panel_window.hwnd, page.hwnd).top, 900 - std::max(310, stack->content_height));
    EXPECT_EQ(placed(page.info.hwnd, page.hwnd).bottom - placed(page.info.hwnd, page.hwnd).top, 64);

    // A click on the third row selects the lamp: the room's panels go.
    page.list.select(2, true);
    EXPECT_EQ(page.current, object(2));
    EXPECT_EQ(object(0)->panels[0], nullptr);
    EXPECT_NE(object(2)->panels[0], nullptr);
    EXPECT_EQ(texts(page.info)[1], "OBJ: Lamp");

    // The same object again, or one the frame lacks, writes nothing.
    page.info.append("kept");
    page.select_object(2);
    page.select_object(3);
    page.select_object(-1);
    EXPECT_EQ(texts(page.info).back(), "kept");
    EXPECT_EQ(page.current, object(2));
    EXPECT_EQ(page.list.get_cur_sel(), 2);
}

TEST_F(ScenePages, disabled_objects_page_keeps_its_controls_from_edits) {
    lx_page_obj_c page(nullptr, &scene);
    place(page);
    page.reload();
    auto* panel = dynamic_cast<win32_automation_c*>(object(0)->automation[OBJECT_BLOCK_OBJECT]);
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->main_controls.empty());
    HWND alias = panel->main_controls[OBJECT_ALIAS]->hwnd;
    page.enable(false);
    EXPECT_FALSE(win32_is_enabled(page.list.hwnd));
    EXPECT_FALSE(win32_is_enabled(alias));
    page.enable(true);
    EXPECT_TRUE(win32_is_enabled(page.list.hwnd));
    EXPECT_TRUE(win32_is_enabled(alias));
}

TEST_F(ScenePages, a_new_page_on_the_same_scene_builds_the_panels_again) {
    {
        lx_page_obj_c first(nullptr, &scene);
        place(first);
        first.reload();
        ASSERT_NE(object(0)->panels[0], nullptr);
    }
    EXPECT_EQ(object(0)->panels[0], nullptr);  // went with the page
    lx_page_obj_c second(nullptr, &scene);
    place(second);
    second.reload();
    ASSERT_NE(object(0)->panels[0], nullptr);
    EXPECT_EQ(GetParent(static_cast<win32_wnd_c*>(static_cast<pblocky_panel_c*>(object(0)->panels[0]))->hwnd),
              second.panel_window.hwnd);
}

TEST_F(ScenePages, the_active_camera_is_selected_and_kept_to_the_list) {
    lvx_frame_c& frame = *scene.current();
    for (const char* alias : {"Left", "Right"}) {
        lvx_camera_c* camera = frame.add_camera("photographic");
        camera->blocks[CAMERA_BLOCK_POS].set_text(CAMERA_ALIAS, alias);
    }
    const struct {
        int32_t active;  // as a scene file may hold it
        int32_t selected;
    } cases[] = {{2, 2}, {1, 1}, {7, 2}, {-3, 0}};
    for (const auto& c : cases) {
        scene.current_camera = c.active;
        lx_page_cam_c page(nullptr, &scene);
        place(page);
        EXPECT_STREQ(page.name(), "CAM");
        page.reload();
        EXPECT_EQ(texts(page.list), (std::vector<std::string>{" [000]", " [001]", " [002]"}));
        EXPECT_EQ(texts(page.list, 1), (std::vector<std::string>{"Camera", "Left", "Right"}));
        EXPECT_EQ(texts(page.list, 2)[0], "photographic");
        EXPECT_GE(page.camera_icon, 0);
        EXPECT_EQ(page.list.rows[0]->icon, page.camera_icon);
        EXPECT_EQ(page.list.get_cur_sel(), c.selected) << c.active;
        EXPECT_EQ(page.current, c.selected);
        EXPECT_EQ(scene.current_camera, c.selected);
        EXPECT_NE(frame.cameras[c.selected]->panels[0], nullptr);
    }

    // Choosing a row makes that camera render.
    lx_page_cam_c page(nullptr, &scene);
    place(page);
    page.reload();
    page.list.select(1, true);
    EXPECT_EQ(scene.current_camera, 1);
    EXPECT_NE(frame.cameras[1]->panels[0], nullptr);
    EXPECT_EQ(frame.cameras[0]->panels[0], nullptr);
    page.select_camera(3);  // no such camera
    EXPECT_EQ(scene.current_camera, 1);
    EXPECT_EQ(page.current, 1);
}

TEST_F(ScenePages, a_frame_without_cameras_gives_an_empty_list_and_no_panel) {
    lvx_scene_c bare;
    bare.add_frame();
    lx_page_cam_c page(nullptr, &bare);
    place(page);
    page.reload();
    EXPECT_EQ(page.list.nr(), 0);
    EXPECT_EQ(page.current, -1);
    EXPECT_EQ(page.shown, nullptr);

    lx_page_obj_c objects(nullptr, &bare);
    place(objects);
    objects.reload();
    EXPECT_EQ(objects.list.nr(), 0);
    EXPECT_EQ(objects.current, nullptr);
    EXPECT_EQ(objects.info.nr(), 0);
}

// After a render that ended on another frame, the pages follow it: a
// camera or object of the same kind there takes the panels shown, no
// control made or destroyed, and only the controls whose values differ are
// written, the lens editor's too.
TEST_F(ScenePages, another_frames_camera_and_object_of_the_same_kind_take_the_panels_shown) {
    win32_pblock_binding_install();  // the program's: values reach their controls
    editors_install();
    lvx_frame_c& next = *scene.add_frame();
    lvx_camera_c* first = scene.current()->cameras[0];
    lvx_camera_c* second = next.add_camera(first->type_name(first->type_id()));
    second->copy_values(*first);
    second->blocks[CAMERA_BLOCK_POS].set_text(CAMERA_ALIAS, "Next");
    second->blocks[CAMERA_BLOCK_POS].set_float(CAMERA_CAMX, 2.5f);
    static_cast<lvx_lens_c*>(second->blocks[CAMERA_BLOCK_OPTICS].custom_data(CAMERA_LENS))
        ->block.set_float(LENS_DIAMETER, 85.0f);
    lvx_object_c* room = object(0);
    auto* copy = new lvx_object_c;
    next.add_object(copy);
    copy->copy_values(*room);
    copy->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, "Room 2");

    lx_page_cam_c cameras(nullptr, &scene);
    place(cameras);
    cameras.reload();
    lx_page_obj_c objects(nullptr, &scene);
    place(objects);
    objects.reload();
    auto* pos = dynamic_cast<win32_automation_c*>(first->automation[CAMERA_BLOCK_POS]);
    auto* optics = dynamic_cast<win32_automation_c*>(first->automation[CAMERA_BLOCK_OPTICS]);
    auto* object_panel = dynamic_cast<win32_automation_c*>(room->automation[OBJECT_BLOCK_OBJECT]);
    ASSERT_NE(pos, nullptr);
    ASSERT_NE(optics, nullptr);
    ASSERT_NE(object_panel, nullptr);
    auto* lens = dynamic_cast<editor_lens_c*>(optics->editors[CAMERA_LENS].get());
    ASSERT_NE(lens, nullptr);
    const HWND alias = pos->box_of(CAMERA_ALIAS), camx = pos->box_of(CAMERA_CAMX), camy = pos->box_of(CAMERA_CAMY);
    ASSERT_NE(object_panel->main_controls[OBJECT_ALIAS], nullptr);
    const HWND object_alias = object_panel->main_controls[OBJECT_ALIAS]->hwnd;
    const float first_camx = first->blocks[CAMERA_BLOCK_POS].get_float(CAMERA_CAMX);
    SetWindowTextA(camy, "kept");
    const std::vector<HWND> camera_windows = descendants(cameras.panel_window.hwnd);
    const std::vector<HWND> object_windows = descendants(objects.panel_window.hwnd);

    scene.current_frame = 1;
    cameras.follow_frame();
    objects.follow_frame();
    EXPECT_EQ(cameras.shown, second);
    EXPECT_EQ(first->panels[0], nullptr);
    EXPECT_EQ(second->automation[CAMERA_BLOCK_POS], pos);
    EXPECT_EQ(pos->block, &second->blocks[CAMERA_BLOCK_POS]);
    EXPECT_EQ(descendants(cameras.panel_window.hwnd), camera_windows) << "camera controls were destroyed or made";
    EXPECT_EQ(win32_window_text(alias), "Next");
    EXPECT_EQ(win32_window_text(camx), "2.5");
    EXPECT_EQ(win32_window_text(camy), "kept") << "a control whose value the cameras share was written";
    EXPECT_EQ(win32_window_text(lens->focal_edit.hwnd), "85.0");
    EXPECT_EQ(objects.current, copy);
    EXPECT_EQ(descendants(objects.panel_window.hwnd), object_windows) << "object controls were destroyed or made";
    EXPECT_EQ(win32_window_text(object_alias), "Room 2");
    EXPECT_EQ(texts(objects.info)[1], "OBJ: Room 2");
    // Edits reach the camera shown now, not the first frame's.
    win32_show(parent.hwnd, 1);
    SetFocus(camx);
    type_text(camx, "4.0");
    SetFocus(cameras.list.hwnd);
    EXPECT_FLOAT_EQ(second->blocks[CAMERA_BLOCK_POS].get_float(CAMERA_CAMX), 4.0f);
    EXPECT_FLOAT_EQ(first->blocks[CAMERA_BLOCK_POS].get_float(CAMERA_CAMX), first_camx);
}

TEST_F(ScenePages, the_environment_page_stacks_the_sky_and_mapping_panels) {
    lx_page_env_c page(nullptr, &scene);
    place(page);
    EXPECT_STREQ(page.name(), "ENV");
    EXPECT_EQ(page.sky.block, &scene.sky_block);
    EXPECT_EQ(page.environment.block, &scene.environment_block);
    EXPECT_EQ(page.background.block, &scene.background_block);
    EXPECT_EQ(page.reflection.block, &scene.reflection_block);
    int32_t y = 40;  // below the toolbar
    for (win32_automation_c* panel : {&page.sky, &page.environment, &page.background, &page.reflection}) {
        const RECT r = placed(panel->hwnd, page.hwnd);
        EXPECT_EQ(r.top, y);
        EXPECT_EQ(r.bottom - r.top, panel->inner_h);
        y = r.bottom + 12;
    }
    HWND use_environment = page.environment.main_controls[MAPPING_USE]->hwnd;
    page.enable(false);
    EXPECT_FALSE(win32_is_enabled(use_environment));
    page.enable(true);
    EXPECT_TRUE(win32_is_enabled(use_environment));
}

TEST_F(ScenePages, the_materials_page_shows_the_selected_preview) {
    // Plain previews, one colour each, to find them in the view; stored blue
    // first, as the preview render leaves them: the first is red, the third
    // blue.
    const rgb8_t colours[] = {{10, 40, 200}, {40, 200, 10}, {200, 10, 40}};
    for (int32_t i = 0; i < 3; ++i) scene.materials[i]->preview.fill(&colours[i]);
    scene.materials[1]->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, "Blue box");
    lx_page_mat_c page(nullptr, &scene);
    place(page);
    EXPECT_STREQ(page.name(), "MAT");
    // One button: the material editor.
    ASSERT_EQ(page.page_toolbar.buttons.count, 1);
    EXPECT_STREQ(lx_ui_mat_editor().caption.c_str(), "Mtl Ed");
    EXPECT_STREQ(lx_ui_mat_editor().tooltip.c_str(), "Open the Material Editor");
    page.reload();
    EXPECT_EQ(texts(page.list), (std::vector<std::string>{" [0000] Walls", " [0001] Box", " [0002] Lamp"}));
    EXPECT_EQ(texts(page.list, 1), (std::vector<std::string>{"Walls", "Blue box", "Lamp"}));
    ASSERT_EQ(page.list.icons.size(), 3u);
    // The icon keeps the preview's colour, opaque, in red-green-blue order.
    const uint8_t* icon = page.list.icons[1]->buffer;
    EXPECT_EQ(icon[0], 10);
    EXPECT_EQ(icon[1], 200);
    EXPECT_EQ(icon[2], 40);
    EXPECT_EQ(icon[3], 255);
    EXPECT_GT(page.list.icons[0]->buffer[0], page.list.icons[0]->buffer[2]) << "the red one";

    auto shown_centre = [&] {
        // The view keeps its copy in drawing order: blue, green, red.
        const img_c& image = *page.preview.image;
        const uint8_t* p = image.buffer + (size_t(image.height / 2) * image.width + image.width / 2) * 3;
        return std::vector<int>{p[2], p[1], p[0]};
    };
    ASSERT_EQ(page.current, scene.materials[0]);
    ASSERT_NE(page.preview.image, nullptr);
    EXPECT_EQ(shown_centre(), (std::vector<int>{200, 40, 10}));
    page.list.select(2, true);
    EXPECT_EQ(shown_centre(), (std::vector<int>{40, 10, 200}));
    page.select_material(3);  // past the list: the current one stays
    page.select_material(-1);
    EXPECT_EQ(page.current, scene.materials[2]);

    // On the screen, red first: the third is blue.
    win32_show(page.hwnd, 1);
    win32_show(parent.hwnd, 1);
    pump_messages(50);
    img_c picture;
    ASSERT_TRUE(win32_capture_window(page.preview.hwnd, picture, true));
    const uint8_t* p = picture.buffer + (size_t(picture.height / 2) * picture.width + picture.width / 2) * 3;
    EXPECT_EQ(p[0], 40);
    EXPECT_EQ(p[1], 10);
    EXPECT_EQ(p[2], 200);
}

// A red material rendered by the material preview shows red on the screen
// and in its row, not blue.
TEST_F(ScenePages, a_rendered_red_material_shows_red) {
    const std::filesystem::path rooms =
        std::filesystem::temp_directory_path() / ("lvx_rooms_" + std::to_string(std::random_device{}()));
    lvx_scene_c room;
    build_room_scene(room);
    trace_lines_c log;
    ASSERT_TRUE(room.save((rooms / "testroom01" / "scene.lvx").string().c_str(), &log, SAVE_GEOMETRY_ALL))
        << log.text();
    // Red alone: the walls' white under it would reflect more light than
    // comes in, which the closed room never lets die out.
    material_c& red = *scene.materials[0];
    red.reset();
    add_colour_layer(red, 0x2020E0);  // red, as 0x00BBGGRR
    red.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_PASSES, 1);
    red.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_THREADS, 2);
    {
        material_preview_render_c render(&log);
        ASSERT_TRUE(render.start(red, rooms.string().c_str(), red.preview));
        const DWORD give_up = GetTickCount() + DWORD(hang_guard_left_ms());
        while ((render.state() != RENDER_STATE_IDLE || render.host.samples() == 0) && GetTickCount() < give_up)
            pump_messages(20);
        render.wait_threads();
        ASSERT_EQ(render.state(), RENDER_STATE_IDLE);
    }
    std::error_code ignored;
    std::filesystem::remove_all(rooms, ignored);

    lx_page_mat_c page(nullptr, &scene);
    place(page);
    page.reload();
    // Red first in the row's icon and on the screen, over the whole icon and
    // the preview's middle: the room's corners are dark.
    const img_c& icon = *page.list.icons[0];
    int64_t icon_reds = 0, icon_blues = 0;
    for (int32_t i = 0; i < icon.width * icon.height; ++i) {
        icon_reds += icon.buffer[size_t(i) * 4];  // RGBA
        icon_blues += icon.buffer[size_t(i) * 4 + 2];
    }
    EXPECT_GT(icon_reds, icon_blues + icon_blues / 4 + 100) << "the row's icon, red first";
    win32_show(page.hwnd, 1);
    win32_show(parent.hwnd, 1);
    pump_messages(50);
    img_c picture;
    ASSERT_TRUE(win32_capture_window(page.preview.hwnd, picture, true));
    int64_t reds = 0, blues = 0;
    for (int32_t y = picture.height / 4; y < 3 * picture.height / 4; ++y)
        for (int32_t x = picture.width / 4; x < 3 * picture.width / 4; ++x) {
            const uint8_t* p = picture.buffer + (size_t(y) * picture.width + x) * 3;
            reds += p[0];
            blues += p[2];
        }
    EXPECT_GT(reds, blues + blues / 4) << "the screen, red first";
}

TEST_F(ScenePages, a_scene_without_materials_leaves_the_preview_empty) {
    lvx_scene_c bare;
    lx_page_mat_c page(nullptr, &bare);
    place(page);
    page.reload();
    EXPECT_EQ(page.list.nr(), 0);
    EXPECT_EQ(page.current, nullptr);
    EXPECT_EQ(page.preview.image, nullptr);
    lx_ui_mat_editor().execute();  // opens nothing
    EXPECT_EQ(FindWindowA(nullptr, MATERIAL_EDITOR_TITLE), nullptr);
    EXPECT_EQ(page.preview.image, nullptr);
}

bool editor_shown = false;

// Accepts the material editor once it shows.
void CALLBACK close_material_editor(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND editor = FindWindowA(nullptr, MATERIAL_EDITOR_TITLE);
    if (!editor) return;
    KillTimer(nullptr, timer);
    editor_shown = true;
    PostMessageA(editor, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
}

// A double click on a row opens the modal material editor on that
// material; the material keeps it once it is closed, and the page shows
// the preview again.
TEST_F(ScenePages, a_double_click_opens_the_material_editor) {
    lx_page_mat_c page(nullptr, &scene);
    place(page);
    page.reload();
    editor_shown = false;
    SetTimer(nullptr, 0, 100, close_material_editor);
    listbox_row_t* row = page.list.rows.size() > 1 ? page.list.rows[1].get() : nullptr;
    ASSERT_NE(row, nullptr);
    page.list.on_dblclk(row);
    EXPECT_TRUE(editor_shown);
    EXPECT_EQ(page.current, scene.materials[1]);
    EXPECT_NE(scene.materials[1]->editor, nullptr);
    EXPECT_EQ(scene.materials[0]->editor, nullptr);
}

// Each row shows its material's name whole, on the screen, and the row of a
// material edited in the editor shows its new look and alias at once.
TEST_F(ScenePages, material_rows_show_whole_names_and_follow_the_editor) {
    scene.materials[1]->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Box of a long name");
    lx_page_mat_c page(nullptr, &scene);
    place(page);
    page.reload();
    EXPECT_EQ(texts(page.list), (std::vector<std::string>{" [0000] Walls", " [0001] Box of a long name", " [0002] Lamp"}));

    // The ink of row 1's first text reaches as far right as the whole text
    // measures after the icon: nothing was cut off.
    SetWindowPos(parent.hwnd, nullptr, 0, 0, 600, 900, SWP_NOZORDER | SWP_NOMOVE);
    MoveWindow(page.hwnd, 0, 0, 600, 900, TRUE);
    win32_show(page.hwnd, 1);
    win32_show(parent.hwnd, 1);
    pump_messages(50);
    img_c shot;
    ASSERT_TRUE(win32_capture_window(page.list.hwnd, shot, true));
    const int32_t top = WIN32_LIST_HEADER_HEIGHT + page.list.row_height;
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = shot.buffer + (size_t(y) * shot.width + x) * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> background = at(2, top + 2);
    int32_t last_ink = 0;
    for (int32_t y = top + 1; y < top + page.list.row_height - 1; ++y)
        for (int32_t x = 24; x < page.list.columns[0].width - 1 && x < shot.width; ++x)
            if (at(x, y) != background) last_ink = std::max(last_ink, x);
    const int32_t whole = gdi_text_extent(page.list.rows[1]->texts[0].c_str()).cx;
    EXPECT_GE(last_ink, 24 + whole - 3) << "text " << whole << " pixels wide";

    material_to_edit = scene.materials[1];
    SetTimer(nullptr, 0, 100, edit_material_in_editor);
    page.list.on_dblclk(page.list.rows[1].get());
    ASSERT_EQ(material_to_edit, nullptr) << "the editor came and went";
    EXPECT_EQ(texts(page.list, 1), (std::vector<std::string>{"Walls", "Mossy", "Lamp"}));
    ASSERT_EQ(page.list.get_cur_sel(), 1);
    ASSERT_EQ(page.list.icons.size(), 3u) << "the old icons go";
    const uint8_t* icon = page.list.icons[size_t(page.list.rows[1]->icon)]->buffer;
    EXPECT_EQ((std::vector<int>{icon[0], icon[1], icon[2]}), (std::vector<int>{40, 200, 10})) << "green, red first";
    EXPECT_EQ(page.current, scene.materials[1]);
}

}  // namespace

#endif
