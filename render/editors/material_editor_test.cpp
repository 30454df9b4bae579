// The editor's preview tests start render threads (the engine's workers and
// the preview's start and stop threads).
#include "render/editors/material_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "render/editors/editor_testing.h"
#include "render/editors/layers_tree_model.h"
#include "render/editors/material_editor_commands.h"
#include "render/editors/material_popup.h"
#include "render/material/bitmap_read_testing.h"
#include "render/material/layer_basic.h"
#include "render/material/material.h"
#include "render/scene/colour_layer_testing.h"
#include "render/scene/test_rooms_testing.h"
#include "testing/hang_guard.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"
#include "testing/zip_entries.h"
#include "render/material/submap_bitmap.h"
#include "foundation/os.h"
#include "render/editors/material_preview_threads.h"
#include "ui/control_texts_testing.h"
#include "ui/file_dialog_testing.h"
#include "ui/trace_modal.h"
#include "ui/window_capture.h"
#include "ui/wnd.h"

namespace {

// Presses OK on the next message box of this thread and keeps its text and
// icon.
struct box_probe_t {
    static inline std::string text, caption;
    static inline HICON icon = nullptr;
    static inline HWND skipped = nullptr;
    static BOOL CALLBACK find_text(HWND window, LPARAM) {
        char name[64], caption[512];
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) != "Static") return TRUE;
        if ((GetWindowLongA(window, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            icon = reinterpret_cast<HICON>(SendMessageA(window, STM_GETICON, 0, 0));
        else if (GetWindowTextA(window, caption, sizeof caption) > 0)
            text = caption;
        return TRUE;
    }
    static BOOL CALLBACK press(HWND window, LPARAM) {
        char name[64];
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
        char title[256] = {};
        GetWindowTextA(window, title, sizeof title);
        if (window == skipped) return TRUE;  // a dialog of ours, not the box
        caption = title;
        EnumChildWindows(window, find_text, 0);
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return FALSE;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR timer, DWORD) {
        EnumThreadWindows(GetCurrentThreadId(), press, 0);
        if (!text.empty()) KillTimer(nullptr, timer);
    }
    static inline UINT_PTR armed = 0;
    static void arm(HWND skip = nullptr) {
        skipped = skip;
        text.clear();
        caption.clear();
        icon = nullptr;
        armed = SetTimer(nullptr, 0, 50, tick);
    }
    // Where no box came: the timer must not press a later test's window.
    static void disarm() { KillTimer(nullptr, armed); }
};

// Holds a preview render, once it runs, on the thread that started it until
// the test lets it go (at the latest when the gate goes, or the test's hang
// guard passes): a render of one pass cannot end before the test has seen
// it running.
class running_gate_c {
public:
    explicit running_gate_c(material_preview_host_c& host) {
        host.state_changed = [gate = opened.get_future().share()](int32_t state) {
            if (state == RENDER_STATE_RUNNING) gate.wait_for(hang_guard_left());
        };
    }
    ~running_gate_c() { let_go(); }
    running_gate_c(const running_gate_c&) = delete;
    running_gate_c& operator=(const running_gate_c&) = delete;
    void let_go() {
        if (open) return;
        open = true;
        opened.set_value();
    }

private:
    std::promise<void> opened;
    bool open = false;
};

class material_editor_test : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        win32_pblock_binding_install();
        editors_install();
        // As the program sets it after counting the processors; a count no
        // test machine is assumed to have, so that it shows where it went.
        set_material_preview_threads(preview_threads);
        add_colour_layer(material, 0x20C020);  // green
        material.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_PASSES, 1);
    }
    void write_room(int32_t room) {
        lvx_scene_c scene;
        build_test_room(scene, room);
        trace_lines_c log;
        const std::string path = at("rooms/testroom0" + std::to_string(room + 1) + "/scene.lvx");
        ASSERT_TRUE(scene.save(path.c_str(), &log, SAVE_GEOMETRY_ALL)) << log.text();
    }
    // A render that runs until it is stopped, in the quick toon room.
    void ask_for_a_long_render(int32_t threads) {
        write_room(5);
        material.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_ROOM, 5);
        material.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_THREADS, threads);
        material.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_PASSES, 5000);
    }
    // The editor as the program runs it, but modeless.
    void open_modal_layout(material_editor_c& editor) {
        editor.rooms_folder.set(at("rooms").c_str());
        editor.library_folder.set(at("library").c_str());
        std::filesystem::create_directories(root / "library");
        editor.instance = test_instance();
        editor.layout = LAYOUT_MODAL;
        ASSERT_TRUE(editor.create_dialog(test_instance(), nullptr, MATERIAL_EDITOR_TITLE, MATERIAL_EDITOR_WIDTH,
                                         MATERIAL_EDITOR_HEIGHT, OZMSDK_DLG_STYLE_FIXED));
    }
    // Pumps messages until the preview is idle again after a start.
    bool render_to_the_end(material_editor_c& editor) {
        const DWORD give_up = GetTickCount() + DWORD(hang_guard_left_ms());
        while (editor.render_state() == RENDER_STATE_IDLE && editor.preview.host.samples() == 0 &&
               GetTickCount() < give_up)
            pump_messages(10);
        while (editor.render_state() != RENDER_STATE_IDLE && GetTickCount() < give_up) pump_messages(20);
        editor.preview.wait_threads();
        pump_messages(250);
        return editor.render_state() == RENDER_STATE_IDLE;
    }

    static constexpr int32_t preview_threads = 3;
    material_c material;
};

bool enabled(int32_t which) { return material_command(which)->is_enabled(); }

// A basic layer that keeps, as it goes, who still listened to it then.
class watched_layer_c : public layer_basic_c {
public:
    explicit watched_layer_c(pnotifier_c** heard) : heard_at_end(heard) {}
    ~watched_layer_c() override { *heard_at_end = listener; }
    pnotifier_c** heard_at_end;
};

// The archive's worker moves the maps' paths, which a picked file arriving
// would set: the archive waits for every read.
TEST_F(material_editor_test, archive_waits_for_picked_files_being_read) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    pending_bitmap_read_c read;
    EXPECT_FALSE(enabled(MAT_CMD_ARCHIVE));
    EXPECT_TRUE(enabled(MAT_CMD_SAVE));
    read.arrive();
    EXPECT_TRUE(enabled(MAT_CMD_ARCHIVE));
}

TEST_F(material_editor_test, reset_lets_go_of_the_shown_layer_before_it_goes) {
    pnotifier_c* heard_at_end = nullptr;
    material.layers[0] = std::make_unique<watched_layer_c>(&heard_at_end);
    material.add_layer(LAYER_GROUP);
    material_editor_c editor(&material);
    open_modal_layout(editor);
    material.layer(0)->blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, 70);
    ASSERT_EQ(material.layer(0)->listener, &editor) << "the first layer is shown";

    box_probe_t::arm(editor.hwnd);
    material_command(MAT_CMD_RESET)->execute();
    EXPECT_EQ(box_probe_t::text, "The current material will be reset. Do you want to proceed?");
    EXPECT_EQ(heard_at_end, nullptr) << "the editor let go of the layer before it was deleted";
    ASSERT_EQ(material.layer_count(), 1);
    EXPECT_EQ(material.layer(0)->type_id(), LAYER_BASIC);
    EXPECT_TRUE(material.layer(0)->blocks[LAYER_BLOCK_BLENDING].value(BLENDING_WEIGHT)->is_default());
    EXPECT_EQ(material.layer(0)->listener, &editor) << "the new layer is shown";
    EXPECT_NE(material.layer(0)->panels[0], nullptr);
    EXPECT_EQ(editor.tree.selected_index, 0);
    EXPECT_EQ(editor.tree.selected_section, 1);
}

// Load, Save as and Archive through their file dialogs.
// Closes the archive's progress window once it shows.
void CALLBACK close_archive_progress(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND progress = FindWindowA(nullptr, "Archive Material"))
        PostMessageA(progress, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST_F(material_editor_test, load_save_as_and_archive_go_through_their_dialogs) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    fake_dialog_host_c dialogs;
    material.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, "Kept");
    material.layer(0)->blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, 70);

    dialogs.choice = at("kept.lxm");
    material_command(MAT_CMD_SAVE_AS)->execute();
    EXPECT_EQ(dialogs.last.kind, "save");
    EXPECT_EQ(dialogs.last.title, "Save the current material");
    material_c saved;
    ASSERT_EQ(saved.load(dialogs.choice.c_str()), 1);
    EXPECT_EQ(saved.layer(0)->blocks[LAYER_BLOCK_BLENDING].get_int(BLENDING_WEIGHT), 70);

    material.layer(0)->blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, 30);
    material_command(MAT_CMD_LOAD)->execute();
    EXPECT_EQ(dialogs.last.kind, "open");
    EXPECT_EQ(dialogs.last.title, "Open a material");
    EXPECT_EQ(material.layer(0)->blocks[LAYER_BLOCK_BLENDING].get_int(BLENDING_WEIGHT), 70);
    EXPECT_EQ(material.layer(0)->listener, &editor) << "the loaded layer is shown";

    // The archive's progress window closes once its job is done.
    dialogs.choice = at("kept.zip");
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, close_archive_progress);
    material_command(MAT_CMD_ARCHIVE)->execute();
    KillTimer(nullptr, timer);  // it would close a later test's window
    EXPECT_EQ(dialogs.last.kind, "save");
    std::vector<std::string> names;
    for (const zip_entry_t& entry : read_zip_entries(dialogs.choice)) names.push_back(entry.name);
    EXPECT_EQ(names, std::vector<std::string>{"kept.lxm"});
}

TEST_F(material_editor_test, modal_layout_has_its_title_tree_and_commands) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    EXPECT_EQ(window_text(editor.hwnd), MATERIAL_EDITOR_TITLE);
    EXPECT_EQ(window_text(editor.tree_caption.hwnd), "Material tree");
    EXPECT_EQ(window_text(editor.pool_caption.hwnd), "Media pool");
    EXPECT_EQ(editor.tree.content_height(), 52);
    EXPECT_EQ(editor.tree.selected_index, 0);
    EXPECT_EQ(editor.tree.selected_section, 1);
    EXPECT_NE(material.layer(0)->panels[0], nullptr) << "reflectance, fresnel and roughness";
    EXPECT_EQ(material.layer(0)->listener, &editor);
    EXPECT_EQ(editor.main_bar.buttons.count, 5);
    EXPECT_EQ(editor.preview_bar.buttons.count, 3);
    EXPECT_EQ(material.blocks[MATERIAL_BLOCK_PREVIEW].get_int(PREVIEW_THREADS), preview_threads);
    EXPECT_STREQ(material_command(MAT_CMD_SAVE)->caption.c_str(), "Save");

    // One layer: no Delete; a second one allows it, and deleting the last of
    // several selects the new last.
    EXPECT_FALSE(enabled(MAT_CMD_DELETE));
    material_command(MAT_CMD_ADD)->execute();
    EXPECT_EQ(editor.tree.content_height(), 78);
    EXPECT_EQ(editor.tree.selected_index, 1);
    EXPECT_TRUE(enabled(MAT_CMD_DELETE));
    material_command(MAT_CMD_DELETE)->execute();
    EXPECT_EQ(material.layer_count(), 1);
    EXPECT_EQ(editor.tree.selected_index, 0);
    // The material row: no layer commands.
    ASSERT_TRUE(editor.tree.select(-1, 2));
    EXPECT_FALSE(enabled(MAT_CMD_CLONE));
    EXPECT_FALSE(enabled(MAT_CMD_BASIC));
    EXPECT_TRUE(enabled(MAT_CMD_ADD));
}

// The editor cannot be made smaller than its least size. There, as at the
// size it opens with, every section of the material and of a basic layer
// shows each caption, label, button and combo entry and each value whole
// in the control's own font, the library path its end.
TEST_F(material_editor_test, every_text_of_each_section_shows_whole) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    ShowWindow(editor.hwnd, SW_SHOWNOACTIVATE);
    int32_t shown = 0;
    for (const bool least : {false, true}) {
        if (least) {
            EXPECT_EQ(client_after_shrinking(editor.hwnd),
                      std::make_pair(LONG(MATERIAL_EDITOR_LEAST_WIDTH), LONG(MATERIAL_EDITOR_LEAST_HEIGHT)));
        }
        for (int32_t index : {-1, 0}) {
            for (int32_t section = 0; section < 10; ++section) {
                if (!editor.tree.select(index, section)) continue;
                ++shown;
                pump_messages(0);
                RedrawWindow(editor.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                const std::vector<std::string> cut = cut_control_texts(editor.hwnd, LONG_MAX);
                EXPECT_TRUE(cut.empty()) << (least ? "least size, " : "") << "row " << index << ", section "
                                         << section << joined_cuts(cut);
            }
        }
    }
    EXPECT_GE(shown, 8);
}

TEST_F(material_editor_test, turning_into_a_type_resets_and_cloning_a_group_keeps_the_selection) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    material.layer(0)->blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, 70);
    material_command(MAT_CMD_BASIC)->execute();
    EXPECT_TRUE(material.layer(0)->blocks[LAYER_BLOCK_BLENDING].value(BLENDING_WEIGHT)->is_default());
    EXPECT_EQ(material.layer(0)->listener, &editor) << "the new layer reports here";
    EXPECT_NE(material.layer(0)->panels[0], nullptr);

    material.add_layer(LAYER_GROUP);
    ASSERT_TRUE(editor.tree.select(1, 0));
    material_command(MAT_CMD_CLONE)->execute();
    EXPECT_EQ(material.layer_count(), 3);
    EXPECT_EQ(material.layer(2)->type_id(), LAYER_GROUP);
    EXPECT_EQ(editor.tree.selected_index, 1) << "a group has no section 1";
    EXPECT_EQ(editor.tree.selected_section, 0);

    material_command(MAT_CMD_EMITTER)->execute();
    EXPECT_EQ(material.layer(1)->type_id(), LAYER_EMITTER);
    EXPECT_EQ(editor.tree.selected_section, 1);
    EXPECT_STREQ(layers_tree_label(*material.layer(1)).c_str(), "--");
}

TEST(material_commands, only_stop_is_enabled_while_the_preview_runs) {
    for (int32_t k = 0; k < MAT_CMD_COUNT; ++k) {
        EXPECT_EQ(material_command_enabled(k, RENDER_STATE_RUNNING, 3, 1), k == MAT_CMD_STOP) << k;
        for (int32_t state : {RENDER_STATE_STARTING, RENDER_STATE_ABORTED})
            EXPECT_FALSE(material_command_enabled(k, state, 3, 1)) << k;
        EXPECT_EQ(material_command_enabled(k, RENDER_STATE_IDLE, 3, 1), k != MAT_CMD_STOP) << k;
    }
    EXPECT_FALSE(material_command_enabled(MAT_CMD_DELETE, RENDER_STATE_IDLE, 1, 0));
    EXPECT_FALSE(material_command_enabled(MAT_CMD_DELETE, RENDER_STATE_IDLE, 2, -1));
}

TEST_F(material_editor_test, child_and_compact_layouts_leave_out_what_they_do_not_show) {
    win32_wnd_c parent;
    ASSERT_NE(parent.create_window(test_instance(), nullptr, "Host", 800, 900, OZMSDK_WND_POPUP_PLAIN), nullptr);
    material.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_THREADS, 1);
    {
        material_editor_c compact(&material);
        ASSERT_TRUE(compact.create_window(test_instance(), parent.hwnd, true));
        EXPECT_EQ(compact.layout, LAYOUT_COMPACT);
        EXPECT_EQ(compact.browser.hwnd, nullptr);
        EXPECT_EQ(compact.preview_view.hwnd, nullptr);
        EXPECT_EQ(compact.progress.hwnd, nullptr);
        EXPECT_EQ(compact.settings.hwnd, nullptr);
        EXPECT_EQ(compact.preview_bar.buttons.count, 0);
        EXPECT_NE(compact.tree.hwnd, nullptr);
        EXPECT_EQ(material.blocks[MATERIAL_BLOCK_PREVIEW].get_int(PREVIEW_THREADS), 1) << "never overwritten";
    }
    EXPECT_EQ(material.layer(0)->listener, nullptr) << "the editor's destructor clears what it set";
    EXPECT_EQ(material_command(MAT_CMD_ADD)->user_data, nullptr);
    material_editor_c child(&material);
    child.library_folder.set(at("").c_str());
    ASSERT_TRUE(child.create_window(test_instance(), parent.hwnd, false));
    EXPECT_NE(child.browser.hwnd, nullptr);
    EXPECT_EQ(child.preview_view.hwnd, nullptr);
    EXPECT_EQ(material.blocks[MATERIAL_BLOCK_PREVIEW].get_int(PREVIEW_THREADS), preview_threads);
}

TEST_F(material_editor_test, library_path_bad_file_and_save_that_loads_back_equal) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    material.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, "My Mat-1.x");
    str_c name;
    const str_c path = editor.library_path(&name);
    EXPECT_EQ(std::string(path.c_str()),
              std::string(editor.browser.block.text(BROWSE_VALUE_CURRENT)) + "\\my_mat_1_x.lxm");

    // Save into the library: the file with its thumbnail, listed at once.
    material.layer(0)->blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, 70);
    std::filesystem::create_directories(editor.browser.block.text(BROWSE_VALUE_CURRENT));
    material_command(MAT_CMD_SAVE)->execute();
    ASSERT_TRUE(std::filesystem::exists(path.c_str()));
    img_c thumbnail;
    EXPECT_EQ(read_material_thumbnail(path.c_str(), &thumbnail), 1);
    material_c back;
    ASSERT_EQ(back.load(path.c_str()), 1);
    const std::string copy = at("copy.lxm");
    ASSERT_EQ(back.save(copy.c_str()), 1);
    EXPECT_EQ(read_file_bytes(copy), read_file_bytes(path.c_str())) << "loads back equal";

    // A bad file: the message, false, and the material as it was.
    const std::string bad = write("bad.lxm", "this is no material");
    box_probe_t::arm(editor.hwnd);
    EXPECT_FALSE(editor.load_material(bad.c_str()));
    EXPECT_EQ(box_probe_t::text, MATERIAL_EDITOR_BAD_FILE);
    EXPECT_EQ(box_probe_t::icon, LoadIcon(nullptr, IDI_ERROR));
    EXPECT_EQ(material.layer(0)->blocks[LAYER_BLOCK_BLENDING].get_int(BLENDING_WEIGHT), 70);
    EXPECT_EQ(editor.tree.selected_index, 0);
}

// Save into a library folder that does not exist yet makes it; what stands
// in the way of the folder or of the file is said, with the path.
TEST_F(material_editor_test, save_makes_the_library_folder_or_says_why_it_cannot_save) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    material.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, "Lib");
    const std::filesystem::path folder = editor.browser.block.text(BROWSE_VALUE_CURRENT);
    const std::filesystem::path file = folder / "lib.lxm";

    std::filesystem::remove_all(folder);
    box_probe_t::arm(editor.hwnd);
    material_command(MAT_CMD_SAVE)->execute();
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    material_c back;
    EXPECT_EQ(back.load(file.string().c_str()), 1);
    pump_messages(120);  // no box came up to take the probe's press
    EXPECT_EQ(box_probe_t::text, "");
    box_probe_t::disarm();

    const struct {
        const char* what;
        std::function<void()> block;
        std::string said;  // the text's start before the system's reason
    } cases[] = {
        {"a file where the folder goes",
         [&] {
             std::filesystem::remove_all(folder);
             write(std::filesystem::relative(folder, root).string(), "in the way");
         },
         "The material could not be saved: the library folder '" + folder.string() +
             "\\' could not be created ("},
        {"a folder where the file goes",
         [&] {
             std::filesystem::remove_all(folder);
             std::filesystem::create_directories(file);
         },
         "The material could not be saved to '" + file.string() + "': "},
    };
    for (const auto& c : cases) {
        c.block();
        box_probe_t::arm(editor.hwnd);
        material_command(MAT_CMD_SAVE)->execute();
        EXPECT_EQ(box_probe_t::text.substr(0, c.said.size()), c.said) << c.what;
        EXPECT_GT(box_probe_t::text.size(), c.said.size() + 1) << c.what << ": a reason follows";
        EXPECT_EQ(box_probe_t::icon, LoadIcon(nullptr, IDI_ERROR)) << c.what;
        EXPECT_FALSE(std::filesystem::is_regular_file(file)) << c.what;
    }
}

// Two materials of one alias share a library file: the question names the
// material whose entry the save would replace.
TEST_F(material_editor_test, the_overwrite_question_names_the_material_whose_entry_goes) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    const std::filesystem::path file =
        std::filesystem::path(editor.browser.block.text(BROWSE_VALUE_CURRENT)) / "material.lxm";
    const auto held_name = [&] {  // the file's own words
        const std::string text = read_file_bytes(file.string());
        const size_t at = text.find("\tname \"");
        return at == std::string::npos ? std::string("?") : text.substr(at + 7, text.find('"', at + 7) - at - 7);
    };
    const struct {
        const char* saved;  // the material's name; its alias stays "Material"
        const char* asked;  // "" when no question comes
    } steps[] = {
        {"Box", ""},
        {"Box", "Do you want to overwrite the existing material 'material.lxm'? It holds an earlier save of 'Box'."},
        {"Walls",
         "Do you want to overwrite the existing material 'material.lxm'? It holds the material 'Box', which would "
         "be lost; 'Walls' takes its place."},
    };
    for (const auto& step : steps) {
        material.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, step.saved);
        box_probe_t::arm(editor.hwnd);
        material_command(MAT_CMD_SAVE)->execute();
        pump_messages(120);  // a box that came has been pressed
        box_probe_t::disarm();
        EXPECT_EQ(box_probe_t::text, step.asked) << step.saved;
        EXPECT_EQ(held_name(), step.saved) << "OK lets the save go on";
    }
}

TEST_F(material_editor_test, preview_renders_refuses_to_close_and_stops_by_itself) {
    write_room(0);
    material_editor_c editor(&material);
    open_modal_layout(editor);
    material.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_THREADS, 2);
    running_gate_c gate(editor.preview.host);
    material_command(MAT_CMD_START)->execute();
    // While it runs the editor refuses to close.
    ASSERT_TRUE(pump_messages_until([&] { return editor.render_state() == RENDER_STATE_RUNNING; }));
    box_probe_t::arm(editor.hwnd);
    SendMessageA(editor.hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    EXPECT_EQ(box_probe_t::text, MATERIAL_EDITOR_BUSY);
    EXPECT_EQ(box_probe_t::caption, MATERIAL_EDITOR_TITLE);
    EXPECT_EQ(box_probe_t::icon, LoadIcon(nullptr, IDI_WARNING)) << "a refusal";
    EXPECT_TRUE(IsWindow(editor.hwnd));
    gate.let_go();
    ASSERT_TRUE(render_to_the_end(editor));
    EXPECT_GT(editor.preview.host.samples(), uint64_t(material_preview_size) * material_preview_size);
    EXPECT_EQ(editor.progress.position, 0);
    EXPECT_TRUE(enabled(MAT_CMD_START));
    EXPECT_FALSE(enabled(MAT_CMD_STOP));

    // The window shows the developed preview: not black.
    SetWindowPos(editor.hwnd, HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    pump_messages(300);
    img_c shot;
    ASSERT_TRUE(win32_capture_window(editor.preview_view.hwnd, shot, true));
    EXPECT_TRUE(win32_save_window_png(editor.hwnd, "material_editor_modal.png"));
    int64_t sum = 0;
    for (int32_t y = shot.h() / 4; y < 3 * shot.h() / 4; ++y)
        for (int32_t x = shot.w() / 4; x < 3 * shot.w() / 4; ++x)
            sum += shot.pixel_at(x, y)[0] + shot.pixel_at(x, y)[1] + shot.pixel_at(x, y)[2];
    EXPECT_GT(sum, int64_t(shot.w()) * shot.h() / 4 * 3 * 8) << "the preview is not black";
}

// From the press of Start the editor is busy: its commands and its close
// guard do not wait for the render's thread to get going. Stop ends it.
TEST_F(material_editor_test, start_is_busy_at_once_and_stop_ends_the_render) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    ask_for_a_long_render(1);  // after the editor set its own threads
    static DWORD starting_thread = 0;
    starting_thread = 0;
    editor.preview.host.state_changed = [](int32_t state) {
        if (state == RENDER_STATE_STARTING && !starting_thread) starting_thread = GetCurrentThreadId();
    };
    material_command(MAT_CMD_START)->execute();
    EXPECT_EQ(starting_thread, GetCurrentThreadId()) << "starting before Start returns";
    EXPECT_NE(editor.render_state(), RENDER_STATE_IDLE);
    EXPECT_FALSE(enabled(MAT_CMD_ADD));
    EXPECT_FALSE(enabled(MAT_CMD_START));

    const DWORD give_up = GetTickCount() + DWORD(hang_guard_left_ms());
    while (editor.render_state() != RENDER_STATE_RUNNING && GetTickCount() < give_up) pump_messages(1);
    ASSERT_EQ(editor.render_state(), RENDER_STATE_RUNNING);
    ASSERT_TRUE(enabled(MAT_CMD_STOP));
    material_command(MAT_CMD_STOP)->execute();
    ASSERT_TRUE(render_to_the_end(editor));
    EXPECT_LT(editor.preview.host.samples(), uint64_t(5000) * material_preview_size * material_preview_size);
    EXPECT_TRUE(enabled(MAT_CMD_START));
}

TEST_F(material_editor_test, an_unloadable_room_is_logged_and_shown_and_the_editor_stays_usable) {
    trace_lines_c log;
    material_editor_c editor(&material, &log);
    open_modal_layout(editor);
    material_command(MAT_CMD_START)->execute();
    EXPECT_EQ(editor.render_state(), RENDER_STATE_IDLE);
    EXPECT_STREQ(editor.preview_view.message.c_str(), "Test room 1 could not be loaded");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(enabled(MAT_CMD_ADD));
    EXPECT_TRUE(enabled(MAT_CMD_START));
}

// A Start for which no thread can be made leaves the editor idle, says so
// on the preview and in the log, and the editor closes.
TEST_F(material_editor_test, a_start_without_a_thread_leaves_the_editor_idle_and_closable) {
    write_room(0);
    trace_lines_c log;
    material_editor_c editor(&material, &log);
    open_modal_layout(editor);
    editor.preview.start_thread = [](thread_entry_t, void*) -> thread_handle_t { return nullptr; };
    material_command(MAT_CMD_START)->execute();
    pump_messages(100);
    ASSERT_EQ(editor.render_state(), RENDER_STATE_IDLE);
    EXPECT_STREQ(editor.preview_view.message.c_str(), "The preview render could not be started");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no thread"), std::string::npos) << log.lines[0];
    EXPECT_TRUE(enabled(MAT_CMD_START));

    ShowWindow(editor.hwnd, SW_SHOWNA);
    SendMessageA(editor.hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    pump_messages(50);
    EXPECT_FALSE(IsWindowVisible(editor.hwnd)) << "the dialog ends without asking";
}

BOOL CALLBACK find_ready(HWND child, LPARAM found) {
    char text[128];
    if (GetWindowTextA(child, text, sizeof text) > 0 && std::string(text) == "Ready!")
        *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

// Closes the popup by its Accept button once it shows.
void CALLBACK accept_popup(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowA(nullptr, MATERIAL_POPUP_TITLE);
    if (!popup) return;
    KillTimer(nullptr, timer);
    bool ready = false;
    EnumChildWindows(popup, find_ready, LPARAM(&ready));
    EXPECT_TRUE(ready) << "the status line starts as Ready!";
    PostMessageA(popup, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
}

TEST_F(material_editor_test, closing_the_popup_without_rendering_keeps_the_preview) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    const img_c before = material.preview;
    SetTimer(nullptr, 0, 100, accept_popup);
    material_command(MAT_CMD_POPUP)->execute();
    EXPECT_EQ(editor.popup, nullptr);
    EXPECT_TRUE(same_pixels(material.preview, before));
}

// Presses the popup's Start once the popup shows, keeps its preview's
// message and closes it.
struct failed_popup_start_t {
    static inline material_editor_c* shown = nullptr;
    static inline std::string message;
    static void CALLBACK tick(HWND, UINT, UINT_PTR timer, DWORD) {
        if (!shown->popup || !shown->popup->hwnd) return;
        KillTimer(nullptr, timer);
        toolbar_command(shown->popup->toolbar, 0)->execute();  // Start
        message = shown->popup->preview.message.c_str();
        PostMessageA(shown->popup->hwnd, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
    }
};

// A Start in the popup that cannot load its test room renders nothing, so
// closing the popup keeps the material's preview.
TEST_F(material_editor_test, a_popup_start_that_fails_keeps_the_preview) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    const img_c before = material.preview;
    failed_popup_start_t::shown = &editor;
    failed_popup_start_t::message.clear();
    SetTimer(nullptr, 0, 100, failed_popup_start_t::tick);
    material_command(MAT_CMD_POPUP)->execute();
    EXPECT_EQ(failed_popup_start_t::message, "Test room 1 could not be loaded");
    EXPECT_TRUE(same_pixels(material.preview, before)) << "not the popup's black frame";
}

// Starts a render in the popup, stops it once it has samples and closes
// the popup when the render has ended.
struct stopped_popup_render_t {
    static inline material_editor_c* shown = nullptr;
    static inline bool stopped = false;
    static void CALLBACK tick(HWND, UINT, UINT_PTR timer, DWORD) {
        material_popup_c* popup = shown->popup;
        if (!popup || !popup->hwnd) return;
        const int32_t state = shown->render_state();
        if (!stopped && state == RENDER_STATE_IDLE && shown->preview.host.samples() == 0) {
            toolbar_command(popup->toolbar, 0)->execute();  // Start
        } else if (!stopped && state == RENDER_STATE_RUNNING && shown->preview.host.samples() > 0) {
            toolbar_command(popup->toolbar, 1)->execute();  // Stop
            stopped = true;
        } else if (stopped && state == RENDER_STATE_IDLE) {
            shown->preview.wait_threads();
            KillTimer(nullptr, timer);
            PostMessageA(popup->hwnd, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
        }
    }
};

// A popup render stopped by its Stop: once the popup is closed the editor's
// polls read the material's own preview, not the popup's frame that went
// with it.
TEST_F(material_editor_test, after_the_popup_the_polls_read_the_material_preview) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    ask_for_a_long_render(2);  // after the editor set its own threads
    stopped_popup_render_t::shown = &editor;
    stopped_popup_render_t::stopped = false;
    SetTimer(nullptr, 0, 50, stopped_popup_render_t::tick);
    material_command(MAT_CMD_POPUP)->execute();
    ASSERT_TRUE(stopped_popup_render_t::stopped);
    EXPECT_LT(editor.preview.host.samples(), uint64_t(1024) * 1024 * 5000);
    // A develop the editor has not shown yet, of the material's own preview
    // (filled here so that nothing else holds these pixels).
    const rgb8_t marked{12, 34, 56};
    material.preview.fill(&marked);
    editor.preview.host.developed.fetch_add(1);
    editor.poll_preview();
    EXPECT_TRUE(same_pixels(editor.preview_view.image, material.preview));
}

// Pictures of the child and compact layouts (the modal one is taken with its
// rendered preview above), saved into the build folder for a person to see;
// the tree's icons and the toolbars are drawn.
TEST_F(material_editor_test, pictures_of_the_child_and_compact_layouts) {
    win32_wnd_c parent;
    ASSERT_NE(parent.create_window(test_instance(), nullptr, "Host", 700, 860, OZMSDK_WND_POPUP_PLAIN), nullptr);
    for (bool compact : {false, true}) {
        material_editor_c editor(&material);
        editor.library_folder.set(at("").c_str());
        ASSERT_TRUE(editor.create_window(test_instance(), parent.hwnd, compact));
        const uint64_t size = win32_client_size(parent.hwnd);
        win32_move(editor.hwnd, 0, 0, int32_t(size & 0xFFFFFFFF), int32_t(size >> 32));
        SetWindowPos(parent.hwnd, HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        pump_messages(300);
        EXPECT_TRUE(win32_save_window_png(parent.hwnd, compact ? "material_editor_compact.png" : "material_editor_child.png"));
        img_c shot;
        ASSERT_TRUE(win32_capture_window(editor.tree.hwnd, shot, true));
        // The material row's first icon: the shaded ball, orange (the capture
        // is red first), not the tree's grey.
        const uint8_t* ball = shot.pixel_at(1 + 12, 1 + 12);
        EXPECT_GT(int32_t(ball[0]), int32_t(ball[2]) + 40) << "red over blue in the ball's middle";
        // The left column is 195 pixels high in both layouts.
        EXPECT_EQ(int32_t(win32_client_size(editor.left.hwnd) >> 32), 195);
        win32_show(parent.hwnd, 0);
    }
}

}  // namespace

namespace {

// The popup renders at 512 x 512 with supersampling, shows its progress
// in its status line, and on closing hands its frame to the material.
struct popup_run_t {
    static inline material_editor_c* editor = nullptr;
    static inline running_gate_c* gate = nullptr;  // holds the render until the close was refused
    static inline int32_t step = 0;
    static inline bool tried_to_close = false;
    static inline std::string status;
    static void CALLBACK tick(HWND, UINT, UINT_PTR timer, DWORD) {
        if (!editor->popup || !editor->popup->hwnd) return;
        if (step == 0) {
            toolbar_command(editor->popup->toolbar, 0)->execute();  // Start
            step = 1;
        } else if (step == 1 && !tried_to_close && editor->render_state() == RENDER_STATE_RUNNING) {
            // Accept while the render runs: refused with a message.
            tried_to_close = true;
            box_probe_t::arm(editor->popup->hwnd);
            PostMessageA(editor->popup->hwnd, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
        } else if (step == 1 && tried_to_close && !box_probe_t::text.empty()) {
            gate->let_go();
        }
        if (step == 1 && editor->render_state() == RENDER_STATE_IDLE && editor->preview.host.samples() > 0) {
            editor->poll_preview();
            status = window_text(editor->popup->status.hwnd);
            KillTimer(nullptr, timer);
            toolbar_command(editor->popup->toolbar, 2)->execute();  // Save As
            PostMessageA(editor->popup->hwnd, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
        }
    }
};

TEST_F(material_editor_test, the_popup_renders_large_and_its_frame_becomes_the_preview) {
    // The quick toon room, where the sphere shows the material's toon
    // colour: an orange one, whose red and blue differ.
    write_room(5);
    material_editor_c editor(&material);
    open_modal_layout(editor);
    material.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_ROOM, 5);
    auto* toon = static_cast<spectrum_value_t*>(material.blocks[MATERIAL_BLOCK_TOON].custom_data(TOON_COLOR0));
    toon->mode = SPECTRUM_MODE_RGBSL;
    toon->rgb = 0x2080E0;
    toon->update_spectrum();
    material.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_THREADS, 2);
    const img_c before = material.preview;
    running_gate_c gate(editor.preview.host);
    popup_run_t::editor = &editor;
    popup_run_t::gate = &gate;
    popup_run_t::step = 0;
    popup_run_t::tried_to_close = false;
    popup_run_t::status.clear();
    fake_dialog_host_c dialogs;
    dialogs.choice = at("popup.png");
    SetTimer(nullptr, 0, 50, popup_run_t::tick);
    material_command(MAT_CMD_POPUP)->execute();
    EXPECT_EQ(editor.preview.host.supersampling(), 2);
    EXPECT_GT(editor.preview.host.samples(), uint64_t(1024) * 1024);
    EXPECT_TRUE(popup_run_t::tried_to_close);
    EXPECT_EQ(box_probe_t::text, MATERIAL_EDITOR_BUSY);
    EXPECT_EQ(box_probe_t::caption, "LUMIVEXON Material Popup");
    EXPECT_EQ(box_probe_t::icon, LoadIcon(nullptr, IDI_WARNING)) << "a refusal";
    // "Passes: %d.%d  ::  Running time: %02dh %02dm %02ds"
    const std::string& line = popup_run_t::status;
    int passes = -1, tenths = -1, h = -1, m = -1, s = -1;
    char tail = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "Passes: %d.%d  ::  Running time: %2dh %2dm %2ds%c", &passes, &tenths, &h, &m,
                          &s, &tail),
              5)
        << line;
    EXPECT_EQ(line.find("Passes: "), 0u);
    EXPECT_EQ(line.find("  ::  Running time: "), line.find(" ") + 4) << line;
    EXPECT_LE(tenths, 9);
    EXPECT_EQ(line.size(), std::string("Passes: 0.0  ::  Running time: 00h 00m 00s").size()) << line;
    EXPECT_FALSE(same_pixels(material.preview, before)) << "the popup's render is the material's preview now";
    int64_t sum = 0;
    for (int32_t y = 0; y < material.preview.h(); ++y)
        for (int32_t x = 0; x < material.preview.w(); ++x) sum += material.preview.pixel_at(x, y)[1];
    EXPECT_GT(sum, 0);

    // Save As wrote the frame red first, as image files keep it; reduced
    // like the preview and put back in drawing order it is the preview.
    img_c saved;
    ASSERT_TRUE(saved.load(dialogs.choice.c_str()));
    ASSERT_EQ(saved.w(), MATERIAL_POPUP_SIZE);
    saved.resize(material.preview.w(), material.preview.h());
    EXPECT_FALSE(same_pixels(saved, material.preview)) << "red and blue differ in this room";
    EXPECT_TRUE(same_pixels(swapped(saved), material.preview));
}

}  // namespace

namespace {

// The Archive command with a bitmap that is gone: its progress window names
// the file, where it was and why, and ends with one summary that counts it.
// Reads the archive's progress lines once its job is done and its last
// lines are in, then closes it.
struct archive_lines_t {
    static inline std::vector<std::string> shown;
    static inline int32_t ticks_done = 0;
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        HWND window = FindWindowA(nullptr, "Archive Material");
        auto* progress = dynamic_cast<trace_modal_c*>(win32_wnd_from_handle(window));
        if (!progress || !progress->finished || ++ticks_done < 4) return;
        shown.clear();
        for (const auto& row : progress->output.rows) shown.push_back(row->texts[0]);
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
};

TEST_F(material_editor_test, archive_progress_names_a_missing_bitmap_and_sums_up_once) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    fake_dialog_host_c dialogs;
    auto* map = static_cast<lvx_map_c*>(material.layer(0)->blocks[BASIC_BLOCK_REFLECTANCE].custom_data(REFLECTANCE_MAP0));
    ASSERT_NE(map, nullptr);
    map->factor_block.set_int(MAP_ACTIVE, 1);
    const std::string gone = at("my_tex_01.png");
    map->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, gone.c_str());

    // The window's lines once the job is done and its last lines are in.
    archive_lines_t::shown.clear();
    archive_lines_t::ticks_done = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, archive_lines_t::tick);
    dialogs.choice = at("tex.zip");
    material_command(MAT_CMD_ARCHIVE)->execute();
    KillTimer(nullptr, timer);
    const std::vector<std::string>& shown = archive_lines_t::shown;

    // The archive names the bitmap by its path as written.
    const std::string warning = "warning: Could not add my_tex_01.png (" + gone +
                                ") to the .ZIP file: the file does not exist";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), warning), 1) << testing::PrintToString(shown);
    const auto summaries = std::count_if(shown.begin(), shown.end(), [](const std::string& line) {
        return line.rfind("Done!", 0) == 0;
    });
    EXPECT_EQ(summaries, 1) << testing::PrintToString(shown);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Done! - 0 error(s), 1 warning(s)");
}

TEST_F(material_editor_test, archive_holds_the_material_and_its_maps) {
    material_editor_c editor(&material);
    open_modal_layout(editor);
    material.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, "Oak Wood");
    // A bitmap on the reflectance map.
    img_c bitmap;
    bitmap.create(4, 4, OZMSDK_IMG_FORMAT_RGB8);
    ASSERT_TRUE(bitmap.save(at("grain.png").c_str(), 85));
    auto* map = static_cast<lvx_map_c*>(material.layer(0)->blocks[BASIC_BLOCK_REFLECTANCE].custom_data(REFLECTANCE_MAP0));
    ASSERT_NE(map, nullptr);
    map->factor_block.set_int(MAP_ACTIVE, 1);
    map->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, at("grain.png").c_str());
    trace_lines_c log;
    const std::string zip = at("oak.zip");
    material_editor_archive(editor, zip.c_str(), &log);
    std::vector<std::string> names;
    for (const zip_entry_t& entry : read_zip_entries(zip)) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u) << log.text();
    EXPECT_EQ(names[0], "maps/grain.png");
    EXPECT_EQ(names[1], "oak_wood.lxm");
}

}  // namespace
