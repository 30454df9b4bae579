#include "ui/pblock_panel.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "ui/editbox.h"
#include "ui/layout.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pblock_testing.h"
#include "ui/pblock/pblocky.h"
#include "ui/pblock_binding.h"
#include "ui/pblocky_panel.h"
#include "ui/scrollbar.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// A custom value whose editor row is as high as the value says.
class tall_custom_c : public pcustom_c {
public:
    peditor_c* create_editor(pblock_c*, pvalue_c*) const override { return nullptr; }
    void* new_value(intptr_t argument) const override { return new int32_t(int32_t(argument)); }
    void* clone_value(void* data) const override { return new int32_t(*static_cast<int32_t*>(data)); }
    void delete_value(void* data) const override { delete static_cast<int32_t*>(data); }
    int32_t packed_size() const override { return 4; }
    void* pack(void* data) const override { return data; }
    void unpack(void*, const void*) const override {}
    void read_text(void*, const char*, const inic_group_c*) const override {}
    void write_text(void*, const char*, std::FILE*, const char*) const override {}
    int32_t editor_height(void* data) const override { return *static_cast<int32_t*>(data); }
};
const tall_custom_c tall_custom;

void create_tall(pblock_c& block, int32_t editor_height) {
    block.create("tall", "Tall", nullptr,
                 {PBLOCK_TAG_BEGIN, 0, "Editor", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                  PBLOCK_TAG_CUSTOM, &tall_custom, editor_height, PBLOCK_TAG_END, PBLOCK_TAG_END});
}

int32_t units_of_12(const pvalue_c&) { return 12; }

TEST(automation_layout, a_spinner_with_units_fills_the_width) {
    pblock_c block;
    block.create("one", "One", nullptr,
                 {PBLOCK_TAG_BEGIN, 0, "Size", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1,
                  PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_UNITS, "px", PBLOCK_TAG_END, PBLOCK_TAG_END});
    automation_layout_t placed = automation_layout(block, 300, 60, true, units_of_12);
    EXPECT_EQ(placed.widths[0], 230);
    EXPECT_EQ(placed.mains[0], (automation_box_t{284, 23, 11, 15})) << "arrows";
    EXPECT_EQ(placed.units[0], (automation_box_t{272, 23, 12, 15}));
    EXPECT_EQ(placed.companions[0], (automation_box_t{69, 23, 203, 15})) << "edit box";
    EXPECT_EQ(placed.labels[0], (automation_box_t{4, 22, 56, 15}));
    EXPECT_EQ(placed.frames[0], (automation_box_t{65, 22, 235, 17}));
    EXPECT_EQ(placed.inner_height, 22 + 15 + 4);

    // Units 10 wide take 12 as well: rounded up to a multiple of 4.
    placed = automation_layout(block, 300, 60, false, [](const pvalue_c&) { return 10; });
    EXPECT_EQ(placed.units[0], (automation_box_t{272, 2, 12, 15}));
    EXPECT_EQ(placed.title, automation_box_t{});
}

TEST(automation_layout, rows_of_checks_combos_and_pickers) {
    pblock_c block;
    block.create("rows", "Rows", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  PBLOCK_TAG_LABEL, "Water",
                  0, "Use", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
                  1, "Level", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  2, "Mode", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 2, "a", "b", PBLOCK_TAG_END,
                  3, "File", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_FOLDER, -1, PBLOCK_CTRL_TEXT, -1,
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    automation_layout_t placed = automation_layout(block, 300, 60, true, units_of_12);
    // The check gets its 18-pixel column, the box centred at g + 5.
    EXPECT_EQ(placed.mains[0], (automation_box_t{66, 23, 15, 15}));
    EXPECT_EQ(placed.widths[1], 300 - (61 + 19 + 4) - 5);
    EXPECT_EQ(placed.companions[1], (automation_box_t{80 + 9, 23, 211 - 15, 15}));
    // The frame starts at the spinner: the check is not boxed.
    EXPECT_EQ(placed.frames[0].x, 61 + 19 + 4);
    EXPECT_EQ(placed.frames[0].x + placed.frames[0].w, 300);
    // A combo row is 22 pixels high, an ordinary one 19.
    EXPECT_EQ(placed.labels[1].y, 22 + 19 + ((18 - 15) >> 1));
    EXPECT_EQ(placed.mains[2], (automation_box_t{65, 41, 235, 20}));
    EXPECT_EQ(placed.frames[1], automation_box_t{}) << "a combo gets no frame";
    EXPECT_EQ(placed.labels[2].y, 22 + 19 + 22);
    // The picker's "..." button at the right, its text left of it, the frame stopping before the button.
    EXPECT_EQ(placed.mains[3], (automation_box_t{61 + 235 - 26, 64, 30, 15}));
    EXPECT_EQ(placed.companions[3], (automation_box_t{69, 64, 235 - 42, 15}));
    EXPECT_EQ(placed.frames[2], (automation_box_t{65, 63, 61 + 235 - 29 - 65, 17}));
    EXPECT_EQ(placed.inner_height, 22 + 19 + 22 + 19);
}

// Two checks with units on one row, the first 102 wide: texts that need
// more room take it from the other column, then go to a line of their own.
TEST(automation_layout, short_texts_take_room_from_their_neighbour_then_wrap) {
    pblock_c block;
    block.create("flags", "Flags", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  PBLOCK_TAG_LABEL, "Flags",
                  0, "A", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_UNITS, "a",
                      PBLOCK_TAG_WIDTH, 102, PBLOCK_TAG_END,
                  1, "B", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_UNITS, "b", PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_END});
    // As drawn: A 102, B (248 - (49 + 103 + 4)) = 92.
    struct least_t {
        int32_t a, b;
        std::vector<int32_t> widths;
        int32_t b_x, b_y;  // B's check box
        size_t lines;
    };
    const least_t cases[] = {
        {98, 92, {102, 92}, 152 + 5, 23, 1},    // both fit: as drawn
        {98, 95, {99, 95}, 149 + 5, 23, 1},     // B takes 3 of A's 4 spare pixels
        {98, 99, {102, 195}, 49 + 5, 42, 2},    // 4 are not enough: B goes below, the whole width its own
        {103, 20, {103, 91}, 153 + 5, 23, 1},   // A takes 1 of B's spare pixels
    };
    for (const least_t& c : cases) {
        automation_layout_t placed = automation_layout(block, 248, 48, true, units_of_12,
                                                       [&](int32_t k) { return k == 0 ? c.a : c.b; });
        SCOPED_TRACE(c.b);
        EXPECT_EQ(placed.widths, c.widths);
        EXPECT_EQ(placed.mains[1], (automation_box_t{c.b_x, c.b_y, 15, 15}));
        EXPECT_EQ(placed.units[1], (automation_box_t{c.b_x + 19, c.b_y, 12, 15}));
        EXPECT_EQ(placed.labels.size(), 1u);
        EXPECT_EQ(placed.frames.size(), c.lines);
        EXPECT_EQ(placed.inner_height, 22 + 19 * int32_t(c.lines));
    }
}

// A row of one value: its own width is a least one that grows into the
// line's free room; a value wider than the room beside the labels goes
// below its label and takes the label column too. Widths 248, labels 48:
// a combo alone gets 248 - 53 = 195, a spinner up to 248 - 53 - 5 = 190.
TEST(automation_layout, a_value_alone_grows_then_goes_below_its_label) {
    pblock_c block;
    block.create("alone", "Alone", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Kind", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 2, "a", "b", PBLOCK_TAG_END,
                  1, "Near", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_WIDTH, 61, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    struct alone_t {
        int32_t combo_least, near_least;
        automation_box_t combo, arrows, edit;
        int32_t near_label_y, inner_height;
        std::vector<bool> short_of_room;
    };
    const alone_t cases[] = {
        // Both fit: as drawn, the spinner 61 wide.
        {100, 20, {53, 22, 195, 20}, {103, 45, 11, 15}, {57, 45, 34, 15}, 44, 63, {false, false}},
        // The spinner grows to 100.
        {100, 100, {53, 22, 195, 20}, {142, 45, 11, 15}, {57, 45, 73, 15}, 44, 63, {false, false}},
        // The combo needs 220: below "Kind", 248 - 5 wide.
        {220, 20, {5, 41, 243, 20}, {103, 64, 11, 15}, {57, 64, 34, 15}, 63, 82, {false, false}},
        // Still short there: as wide as the panel allows.
        {300, 20, {5, 41, 243, 20}, {103, 64, 11, 15}, {57, 64, 34, 15}, 63, 82, {true, false}},
        // The spinner needs 250: below "Near", 248 - 10 wide, still short.
        {100, 250, {53, 22, 195, 20}, {232, 64, 11, 15}, {9, 64, 211, 15}, 44, 82, {false, true}},
        // The spinner needs exactly the 238 it gets there.
        {100, 238, {53, 22, 195, 20}, {232, 64, 11, 15}, {9, 64, 211, 15}, 44, 82, {false, false}},
    };
    for (const alone_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.combo_least << ", " << c.near_least);
        const auto least = [&](int32_t k) { return k == 0 ? c.combo_least : c.near_least; };
        automation_layout_t placed = automation_layout(block, 248, 48, true, units_of_12, least);
        EXPECT_EQ(placed.mains[0], c.combo);
        EXPECT_EQ(placed.mains[1], c.arrows);
        EXPECT_EQ(placed.companions[1], c.edit);
        EXPECT_EQ(placed.units[1].x + placed.units[1].w, c.arrows.x) << "units beside the arrows";
        ASSERT_EQ(placed.labels.size(), 2u);
        EXPECT_EQ(placed.labels[1].y, c.near_label_y);
        EXPECT_EQ(placed.inner_height, c.inner_height);
        EXPECT_EQ(placed.short_of_room, c.short_of_room);
    }
}

TEST(automation_layout, a_block_without_values_has_only_its_title) {
    pblock_c block;
    block.create("empty", "Empty", nullptr, {PBLOCK_TAG_BEGIN, PBLOCK_TAG_END});
    EXPECT_EQ(automation_layout(block, 300, 4, true, units_of_12).inner_height, 22);
}

class automation_test : public ::testing::Test {
protected:
    void SetUp() override {
        win32_pblock_binding_install();
        ASSERT_NE(make_test_popup(host), nullptr);
    }

    // The block's panel on the popup, both shown; resized when a width is given.
    void show_panel(win32_automation_c& panel, pblock_c& block, int32_t width = 0, int32_t height = 0) {
        ASSERT_TRUE(panel.create(test_instance(), host.hwnd, &block, 0));
        win32_show(host.hwnd, 1);
        win32_show(panel.hwnd, 1);
        if (width > 0) win32_resize(panel.hwnd, width, height);
    }

    win32_wnd_c host;
};

TEST_F(automation_test, the_displacement_block_gets_ids_123_to_134) {
    pblock_c block;
    create_displacement(block);
    win32_automation_c panel;
    ASSERT_TRUE(panel.create(test_instance(), host.hwnd, &block, 0));
    const int32_t mains[8] = {123, 124, 126, 128, 130, 131, 133, 134};
    const int32_t companions[8] = {-1, 125, 127, 129, -1, 132, -1, -1};
    for (int32_t i = 0; i < 8; i++) {
        const pvalue_c* value = block.value(i);
        EXPECT_EQ(value->ctrl_id, mains[i]) << i;
        EXPECT_NE(GetDlgItem(panel.hwnd, mains[i]), nullptr) << i;
        if (companions[i] < 0) continue;
        EXPECT_EQ(value->companion_id, companions[i]) << i;
        EXPECT_EQ(value->companion, PBLOCK_CTRL_EDIT) << i;
        EXPECT_NE(GetDlgItem(panel.hwnd, companions[i]), nullptr) << i;
    }
    EXPECT_EQ(GetDlgItem(panel.hwnd, 135), nullptr);
    EXPECT_EQ(block.window, panel.hwnd);
    EXPECT_EQ(panel.inner_h, panel.placed.inner_height);
    EXPECT_EQ(panel.row_labels.size(), 6u);
    EXPECT_NE(panel.units_labels[1], nullptr) << "px";
    EXPECT_EQ(panel.units_labels[4], nullptr) << "a check without units";

    // Showing another block first lets go of this one.
    pblock_c other;
    other.create("empty", "Empty", nullptr, {PBLOCK_TAG_BEGIN, PBLOCK_TAG_END});
    panel.change_pblock(&other);
    EXPECT_EQ(block.window, nullptr);
    EXPECT_EQ(GetDlgItem(panel.hwnd, 123), nullptr);
    EXPECT_EQ(panel.inner_h, 22);
}

TEST_F(automation_test, enabling_by_mask) {
    pblock_c block;
    block.create("masked", "Masked", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "A", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_UNITS, "px", PBLOCK_TAG_MASK, 1, PBLOCK_TAG_END,
                  1, "B", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_MASK, 2, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    win32_automation_c panel;
    ASSERT_TRUE(panel.create(test_instance(), host.hwnd, &block, 0));
    panel.enable(false, 1);
    EXPECT_TRUE(win32_is_enabled(panel.main_controls[0]->hwnd));
    EXPECT_TRUE(win32_is_enabled(panel.companions[0]->hwnd));
    EXPECT_TRUE(win32_is_enabled(panel.units_labels[0]->hwnd));
    EXPECT_TRUE(win32_is_enabled(panel.row_labels[0]->hwnd));
    EXPECT_FALSE(win32_is_enabled(panel.main_controls[1]->hwnd));
    EXPECT_FALSE(win32_is_enabled(panel.row_labels[1]->hwnd));
    EXPECT_TRUE(win32_is_enabled(panel.title->hwnd));
    EXPECT_TRUE(win32_is_enabled(panel.hwnd));

    panel.enable(false, 4);
    EXPECT_FALSE(win32_is_enabled(panel.main_controls[0]->hwnd));
    EXPECT_FALSE(win32_is_enabled(panel.title->hwnd));
    EXPECT_FALSE(win32_is_enabled(panel.hwnd));
    panel.enable(true, 0);
    EXPECT_TRUE(win32_is_enabled(panel.main_controls[1]->hwnd));
    EXPECT_TRUE(win32_is_enabled(panel.hwnd));
}

// An edit box keeps its scroll when the panel places it again: once the
// panel is wide enough, a value shows from its first character and a path
// whole, though both were scrolled to their ends in a narrow panel.
TEST_F(automation_test, after_a_relayout_a_value_shows_its_start_and_a_path_its_end) {
    pblock_c block;
    block.create("fields", "Fields", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Near", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  1, "Output", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_FOLDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, "c:\\renders\\output\\output.dsi", PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    win32_automation_c panel;
    ASSERT_NO_FATAL_FAILURE(show_panel(panel, block));
    const HWND value = panel.companions[0]->hwnd, path = panel.companions[1]->hwnd;
    const auto first_char_x = [](HWND box) { return int16_t(LOWORD(SendMessageA(box, EM_POSFROMCHAR, 0, 0))); };

    win32_resize(panel.hwnd, 110, 200);
    SetFocus(value);
    type_text(value, "123456789.25");
    SetFocus(host.hwnd);
    SendMessageA(value, EM_SETSEL, 12, 12);
    SendMessageA(value, EM_SCROLLCARET, 0, 0);
    ASSERT_LT(first_char_x(value), 0) << "the narrow box shows the value's end";
    ASSERT_LT(first_char_x(path), 0) << "the narrow field shows the path's end";

    win32_resize(panel.hwnd, 600, 200);
    for (const HWND box : {value, path}) {
        RECT client{};
        GetClientRect(box, &client);
        char text_buffer[256] = "";
        GetWindowTextA(box, text_buffer, sizeof text_buffer);
        const std::string text = text_buffer;
        const auto last = DWORD(SendMessageA(box, EM_POSFROMCHAR, WPARAM(text.size() - 1), 0));
        EXPECT_GE(first_char_x(box), 0) << text;
        EXPECT_LT(int16_t(LOWORD(last)), client.right) << text;
    }
}

// A box shows its value from the start once it loses the keys, though it
// showed the end of what was typed into it; a path field shows its end
// (where the file name is) once left, wherever its caret was.
TEST_F(automation_test, a_box_left_shows_its_value_from_the_start_and_a_path_its_end) {
    pblock_c block;
    block.create("left", "Left", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Sequence", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  1, "Near", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  2, "Output", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_FOLDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, "c:\\renders\\a_long_client_project_folder\\output\\output.dsi",
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    win32_automation_c panel;
    ASSERT_NO_FATAL_FAILURE(show_panel(panel, block, 200, 200));
    const HWND sequence = panel.main_controls[0]->hwnd, near_box = panel.companions[1]->hwnd;
    const HWND path = panel.companions[2]->hwnd;
    const auto first_char_x = [](HWND box) { return int16_t(LOWORD(SendMessageA(box, EM_POSFROMCHAR, 0, 0))); };
    const auto left_margin = [](HWND box) { return int16_t(LOWORD(SendMessageA(box, EM_GETMARGINS, 0, 0))); };

    for (const HWND typed : {sequence, near_box}) {
        SetFocus(typed);
        type_text(typed,
                  typed == sequence ? "12,14,16-20,24,28-36,40,44-52,60-72" : "123456789012345678901234567890.25");
        ASSERT_LT(first_char_x(typed), 0) << "the caret at the end stays in view while typing";
        SetFocus(path);  // as Tab or a click moves the keys on
        EXPECT_EQ(first_char_x(typed), left_margin(typed));
    }
    RECT client{};
    GetClientRect(path, &client);
    const int32_t length = GetWindowTextLengthA(path);
    const auto last_char_x = [&] { return int16_t(LOWORD(SendMessageA(path, EM_POSFROMCHAR, WPARAM(length - 1), 0))); };
    SendMessageA(path, EM_SETSEL, 0, 0);
    SendMessageA(path, EM_SCROLLCARET, 0, 0);
    ASSERT_GE(last_char_x(), client.right) << "the caret at the start: the end is out of view";
    SetFocus(sequence);
    EXPECT_LT(first_char_x(path), 0);
    EXPECT_LT(last_char_x(), client.right);
}

// A path typed into a picker's box is taken, as an edit box's value, when
// the box is left, if its row asks for an edit box; a row that asks for a
// text keeps its value and tells nobody.
TEST_F(automation_test, a_picker_asking_for_an_edit_box_takes_a_typed_path) {
    struct heard_c : pnotifier_c {
        void notify(pblock_c*, int32_t id) override { ids.push_back(id); }
        std::vector<int32_t> ids;
    } heard;
    pnotifier_c* listener = &heard;
    pblock_c block;
    block.create("paths", "Paths", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Image", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_OPEN, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, "c:\\maps\\old.png", PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  1, "Folder", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_FOLDER, -1, PBLOCK_CTRL_TEXT, -1,
                      PBLOCK_TAG_DEFAULT, "c:\\shown", PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    win32_automation_c panel;
    ASSERT_NO_FATAL_FAILURE(show_panel(panel, block));
    const struct {
        int32_t value;
        const char* typed;
        const char* kept;
        std::vector<int32_t> heard;
    } cases[] = {{0, "c:\\maps\\typed.png", "c:\\maps\\typed.png", {0}},
                 {1, "c:\\elsewhere", "c:\\shown", {0}}};
    for (const auto& c : cases) {
        const HWND box = panel.companions[size_t(c.value)]->hwnd;
        EXPECT_EQ(panel.box_of(c.value), c.value == 0 ? box : nullptr);
        SetFocus(box);
        type_text(box, c.typed);
        SetFocus(host.hwnd);  // as Tab or a click moves the keys on
        EXPECT_STREQ(block.text(c.value), c.kept);
        EXPECT_EQ(heard.ids, c.heard);
    }
}

// A click on a row's label or on a value's units gives the keys to that
// row's or value's box (a check has none: the next box of its row, or the
// panel when the row has no box), so that what is typed next goes there
// and not into the box typed into before.
TEST_F(automation_test, a_click_on_a_label_or_units_gives_the_keys_to_its_box) {
    pblock_c block;
    block.create("clicks", "Clicks", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Near", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Channels",
                  1, "Mask", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_UNITS, "Msk",
                      PBLOCK_TAG_END,
                  2, "Far", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  3, "Name", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  4, "Lit", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    win32_automation_c panel;
    ASSERT_NO_FATAL_FAILURE(show_panel(panel, block, 300, 200));
    const HWND near_box = panel.companions[0]->hwnd, far_box = panel.companions[2]->hwnd;
    const HWND name_box = panel.main_controls[3]->hwnd;
    const struct {
        const char* what;
        HWND clicked;
        HWND focus;
    } cases[] = {
        {"Near's units", panel.units_labels[0]->hwnd, near_box},
        {"Far's units", panel.units_labels[2]->hwnd, far_box},
        {"the Channels label", panel.row_labels[1]->hwnd, far_box},
        {"the Name label", panel.row_labels[2]->hwnd, name_box},
        {"the check's units", panel.units_labels[1]->hwnd, panel.hwnd},
        {"the Lit label", panel.row_labels[3]->hwnd, panel.hwnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND before = c.focus == near_box ? name_box : near_box;
        SetFocus(before);
        type_text(before, "7");
        SendMessageA(c.clicked, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        SendMessageA(c.clicked, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(GetFocus(), c.focus);
        SendMessageA(GetFocus(), WM_CHAR, '9', 0);
        char kept[32] = "";
        GetWindowTextA(before, kept, sizeof kept);
        EXPECT_STREQ(kept, "7") << "the box typed into before keeps its text";
    }
    // The value left behind was taken as the keys moved on.
    EXPECT_FLOAT_EQ(block.get_float(0), 7.0f);
}

// The moves the thread sends to a panel's controls while the panel paints.
struct moves_in_paint_t {
    static inline HWND panel = nullptr;
    static inline bool painting = false;
    static inline int moves = 0;
    static LRESULT CALLBACK before(int code, WPARAM wparam, LPARAM lparam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
        if (code == HC_ACTION && call->hwnd == panel && call->message == WM_PAINT) painting = true;
        if (code == HC_ACTION && painting && call->message == WM_WINDOWPOSCHANGING && GetParent(call->hwnd) == panel)
            ++moves;
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
    static LRESULT CALLBACK after(int code, WPARAM wparam, LPARAM lparam) {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
        if (code == HC_ACTION && call->hwnd == panel && call->message == WM_PAINT) painting = false;
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
};

// A row of two spinners: the first with its value in a text, the second
// with an edit box.
void create_pair(pblock_c& block) {
    block.create("grown", "Grown", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  PBLOCK_TAG_LABEL, "Pair",
                  0, "Samples", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_TEXT, -1,
                      PBLOCK_TAG_END,
                  1, "Far", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_END});
}

// A value shown in a text beside its spinner, which tells nobody when its
// text changes, grows too long for its place: the panel's paint moves no
// control (it would paint over controls moving under it); the layout that
// gives the text its room follows the paint.
TEST_F(automation_test, a_paint_moves_no_control_and_a_grown_text_gets_its_room_after_it) {
    pblock_c block;
    create_pair(block);
    win32_automation_c panel;
    ASSERT_NO_FATAL_FAILURE(show_panel(panel, block, 200, 200));
    const HWND shown = panel.companions[0]->hwnd;
    const auto handle_queue = [] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    };
    handle_queue();
    block.set_float(0, 1.0e12f);
    block.refresh_control(0);
    char text[64] = "";
    GetWindowTextA(shown, text, sizeof text);
    RECT before{};
    GetClientRect(shown, &before);
    ASSERT_LT(before.right, win32_text_room(shown)) << text << " is cut where it is";

    moves_in_paint_t::panel = panel.hwnd;
    moves_in_paint_t::moves = 0;
    HHOOK hooks[] = {SetWindowsHookExA(WH_CALLWNDPROC, moves_in_paint_t::before, nullptr, GetCurrentThreadId()),
                     SetWindowsHookExA(WH_CALLWNDPROCRET, moves_in_paint_t::after, nullptr, GetCurrentThreadId())};
    RedrawWindow(panel.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    for (HHOOK hook : hooks) UnhookWindowsHookEx(hook);
    EXPECT_EQ(moves_in_paint_t::moves, 0);

    handle_queue();
    RECT after{};
    GetClientRect(shown, &after);
    EXPECT_GE(after.right, win32_text_room(shown)) << text;
}

// A new panel is laid out once its controls have their values; a text
// typed into one of its boxes afterwards still gets its room.
TEST_F(automation_test, a_text_typed_into_a_new_panel_gets_its_room) {
    pblock_c block;
    create_pair(block);
    win32_automation_c panel;
    ASSERT_NO_FATAL_FAILURE(show_panel(panel, block, 200, 200));
    const HWND box = panel.companions[1]->hwnd;
    const char typed[] = "123456789012345";
    RECT room{};
    GetClientRect(box, &room);
    ASSERT_LT(room.right, win32_text_room(box, typed)) << "a box that must grow";

    SetWindowTextA(box, typed);
    GetClientRect(box, &room);
    EXPECT_GE(room.right, win32_text_room(box)) << typed;
}

class stacked_c : public pblocky_c {
public:
    stacked_c() {
        create_tall(blocks[0], 76);
        create_tall(blocks[1], 36);
        create_tall(blocks[2], 16);
    }
    int32_t block_count() const override { return 3; }
    const char* type_name(int32_t) const override { return "stacked"; }
    int32_t type_id() const override { return 0; }
    void update() override {}
};

TEST_F(automation_test, a_scrollable_stack_of_three_panels) {
    stacked_c object;
    pblocky_create_panel(&object, test_instance(), host.hwnd, true, 0, 0, -1);
    auto* stack = dynamic_cast<pblocky_panel_c*>(object.panels[0]);
    ASSERT_NE(stack, nullptr);
    int32_t heights[3];
    for (int32_t b = 0; b < 3; b++) heights[b] = dynamic_cast<win32_automation_c*>(object.automation[b])->inner_h;
    EXPECT_EQ(heights[0], 100);
    EXPECT_EQ(heights[1], 60);
    EXPECT_EQ(heights[2], 40);
    EXPECT_EQ(stack->content_height, 224);
    ASSERT_NE(stack->scroll_bar, nullptr);
    EXPECT_EQ(stack->scroll_bar->total, 224);
    EXPECT_EQ(stack->scroll_bar->page, 200);
    EXPECT_EQ(win32_client_size(stack->inner->hwnd) >> 32, 224u);
    // The third panel sits below two panels and two gaps.
    RECT third = win32_window_rect(dynamic_cast<win32_automation_c*>(object.automation[2])->hwnd);
    RECT inner = win32_window_rect(stack->inner->hwnd);
    EXPECT_EQ(third.top - inner.top, 100 + 12 + 60 + 12);

    // Scrolling moves the column up under the panel.
    stack->scroll_bar->position = 24;
    SendMessageA(stack->hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 24), LPARAM(stack->scroll_bar->hwnd));
    POINT origin{0, 0};
    MapWindowPoints(stack->inner->hwnd, stack->hwnd, &origin, 1);
    EXPECT_EQ(origin.y, -24);

    // A taken slot is left alone.
    pblocky_create_panel(&object, test_instance(), host.hwnd, true, 0, 0, -1);
    EXPECT_EQ(object.panels[0], stack);

    pblocky_enable_panels(&object, false, 0);
    EXPECT_FALSE(win32_is_enabled(static_cast<HWND>(object.blocks[0].window)));
    pblocky_destroy_panels(&object);
    for (ppanel_c* panel : object.automation) EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(object.panels[0], nullptr);
    EXPECT_EQ(object.blocks[0].window, nullptr) << "no dead handle is kept";
}

// A block shows in one stack at a time: the stack of another slot that
// takes it leaves an empty place where its panel was, and no handle.
TEST_F(automation_test, a_stack_of_another_slot_takes_a_block_away) {
    stacked_c object;
    pblocky_create_panel(&object, test_instance(), host.hwnd, true, 0, 0, -1);
    auto* first = dynamic_cast<pblocky_panel_c*>(object.panels[0]);
    ASSERT_NE(first, nullptr);
    const HWND taken = dynamic_cast<win32_automation_c*>(object.automation[1])->hwnd;
    ASSERT_TRUE(IsWindow(taken));

    pblocky_create_panel(&object, test_instance(), host.hwnd, false, 1, 1, 1);
    auto* second = dynamic_cast<pblocky_panel_c*>(object.panels[1]);
    ASSERT_NE(second, nullptr);
    auto* moved = dynamic_cast<win32_automation_c*>(object.automation[1]);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(GetParent(moved->hwnd), second->inner->hwnd);
    EXPECT_FALSE(IsWindow(taken));

    ASSERT_NE(first->inner->layout, nullptr);
    std::vector<HWND> placed;
    for (list_node_t* node = first->inner->layout->items.first; node; node = node->next)
        placed.push_back(static_cast<win32_layout_item_t*>(node->data)->window);
    const HWND kept[] = {dynamic_cast<win32_automation_c*>(object.automation[0])->hwnd, nullptr, nullptr, nullptr,
                         dynamic_cast<win32_automation_c*>(object.automation[2])->hwnd};
    EXPECT_EQ(placed, std::vector<HWND>(std::begin(kept), std::end(kept)));
    // Arranged again, the last panel keeps its place below the empty one.
    win32_resize(first->inner->hwnd, 123, 224);
    RECT third = win32_window_rect(kept[4]);
    RECT inner = win32_window_rect(first->inner->hwnd);
    EXPECT_EQ(third.top - inner.top, 100 + 12 + 60 + 12);
    pblocky_destroy_panels(&object);
}

}  // namespace
