/*
 * Drives a real panel through Win32 messages to check the binding end to end. The fixture builds a
 * block with one value for each control kind, creates a panel for it on a test popup, and zeroes
 * the listener counts. Helpers type into a box and send EN_KILLFOCUS, send UDN_DELTAPOS records,
 * and move the slider before sending WM_HSCROLL. Each test then compares stored values, control
 * texts or positions, and listener counts. Modal boxes and file dialogs are answered by
 * box_probe_t and fake_dialog_host_c.
 */
#include "ui/pblock_binding.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/combobox.h"
#include "ui/explorer.h"
#include "ui/file_dialog_testing.h"
#include "ui/messagebox_testing.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pchange.h"
#include "ui/pblock/pexplorer.h"
#include "ui/pblock/pblock_testing.h"
#include "ui/pblock_panel.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// These serve both as the ids in the block definition and as indices for block.value(), which
// works because the definition lists them in this same order, from 0.
enum : int32_t { REFINE, HEIGHT, COUNT, MIDPOINT, DETAILS, USE, PRESS, PICK, SCALE, NAME };

class binding_test : public ::testing::Test {
protected:
    void SetUp() override {
        // Another test of this process may have swapped the window binding.
        win32_pblock_binding_install();
        // REFINE links to USE. DETAILS has three entries. PICK has a null explorer and caption, so
        // pressing it does nothing. SCALE is a ranged float with no spinner, and NAME is a plain
        // text edit.
        block.create("binding", "Binding", nullptr,
                     {PBLOCK_TAG_BEGIN,
                      REFINE, "Refine", "", PDATA_INT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                          PBLOCK_TAG_DEFAULT, 256, PBLOCK_TAG_RANGE, 32, 4096, PBLOCK_TAG_STEP, 32,
                          PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_LINK, USE, PBLOCK_TAG_END,
                      HEIGHT, "Height", "", PDATA_FLOAT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                          PBLOCK_TAG_DEFAULT, 20.0, PBLOCK_TAG_RANGE, 0.01, 2500.0, PBLOCK_TAG_STEP, 1.0,
                          PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_END,
                      COUNT, "Count", "", PDATA_INT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_TEXT, -1,
                          PBLOCK_TAG_DEFAULT, 10, PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_END,
                      MIDPOINT, "Midpoint", "", PDATA_INT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                          PBLOCK_TAG_DEFAULT, 10, PBLOCK_TAG_RANGE, 10, 110, PBLOCK_TAG_STEP, 5,
                          PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_END,
                      DETAILS, "Details", "", PDATA_INT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "Raw", "Smooth", "Enhanced",
                          PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_END,
                      USE, "Use", "", PDATA_INT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
                          PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, &use_listener, PBLOCK_TAG_END,
                      PRESS, "Press", "", PDATA_INT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_BUTTON, -1,
                          PBLOCK_TAG_DEFAULT, 7, PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_END,
                      PICK, "Pick", "", PDATA_STRING,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_OPEN, -1, PBLOCK_CTRL_TEXT, -1, nullptr, nullptr,
                          PBLOCK_TAG_DEFAULT, "a.lxm", PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_END,
                      SCALE, "Scale", "", PDATA_FLOAT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
                          PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_RANGE, 0.0, 10.0,
                          PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_END,
                      NAME, "Name", "", PDATA_STRING,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
                          PBLOCK_TAG_DEFAULT, "", PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_END,
                      PBLOCK_TAG_END});
        ASSERT_NE(make_test_popup(host), nullptr);
        ASSERT_TRUE(panel.create(test_instance(), host.hwnd, &block, 0));
        // Zeroed after the panel is created, so each test counts only its own reports.
        listener.calls = use_listener.calls = 0;
    }

    // Every definition gives -1 as its control ids, so the real ids are read back from the values
    // once the panel exists.
    HWND main_of(int32_t i) { return GetDlgItem(panel.hwnd, block.value(i)->ctrl_id); }
    HWND companion_of(int32_t i) { return GetDlgItem(panel.hwnd, block.value(i)->companion_id); }
    std::string text_of(HWND control) {
        char text[WIN32_WINDOW_TEXT_SIZE];
        win32_get_window_text(control, text);
        return text;
    }
    // The user types into a box and leaves it.
    void type_and_leave(int32_t i, bool companion, const char* text) {
        // The box must count as typed into (EM_GETMODIFY) for the binding to take its text.
        // EN_KILLFOCUS is sent straight to the panel, without moving the focus.
        HWND box = companion ? companion_of(i) : main_of(i);
        type_text(box, text);
        int32_t id = companion ? block.value(i)->companion_id : block.value(i)->ctrl_id;
        SendMessageA(panel.hwnd, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), LPARAM(box));
    }
    void spin(int32_t i, int32_t delta) {
        // Builds the record an up-down control sends and delivers it to the panel as WM_NOTIFY.
        NMUPDOWN record{};
        record.hdr.hwndFrom = main_of(i);
        record.hdr.idFrom = UINT_PTR(block.value(i)->ctrl_id);
        record.hdr.code = UINT(UDN_DELTAPOS);
        record.iDelta = delta;
        SendMessageA(panel.hwnd, WM_NOTIFY, WPARAM(block.value(i)->ctrl_id), LPARAM(&record));
    }
    void scroll(int32_t code, int32_t position) {
        HWND slider = main_of(MIDPOINT);
        // The position is set without a redraw; the binding then reads it back with TBM_GETPOS
        // when the WM_HSCROLL arrives.
        SendMessageA(slider, TBM_SETPOS, FALSE, position);  // its echo is ignored too
        SendMessageA(panel.hwnd, WM_HSCROLL, MAKEWPARAM(code, 0), LPARAM(slider));
    }

    test_listener_c listener, use_listener;
    pblock_c block;
    win32_wnd_c host;
    win32_automation_c panel;
};

TEST_F(binding_test, controls_show_the_values_when_bound) {
    EXPECT_EQ(text_of(companion_of(REFINE)), "256");
    // Floats are shown with at least one decimal, so 20 appears as "20.0".
    EXPECT_EQ(text_of(companion_of(HEIGHT)), "20.0");
    EXPECT_EQ(text_of(companion_of(COUNT)), "10");
    EXPECT_EQ(SendMessageA(main_of(MIDPOINT), TBM_GETPOS, 0, 0), 0) << "position = value - min";
    EXPECT_EQ(SendMessageA(main_of(DETAILS), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(text_of(companion_of(PICK)), "a.lxm");
    EXPECT_EQ(listener.calls, 0);
}

TEST_F(binding_test, an_edit_box_value_is_clamped_and_written_back) {
    // REFINE's range is 32..4096, so 5000 is stored and shown as 4096.
    type_and_leave(REFINE, true, "5000");
    EXPECT_EQ(block.get_int(REFINE), 4096);
    EXPECT_EQ(text_of(companion_of(REFINE)), "4096");
    EXPECT_EQ(listener.calls, 1);

    // Unclamped, the box keeps what was typed.
    type_and_leave(SCALE, false, "1.50");
    EXPECT_FLOAT_EQ(block.get_float(SCALE), 1.5f);
    EXPECT_EQ(text_of(main_of(SCALE)), "1.50");

    type_and_leave(REFINE, true, "abc");
    EXPECT_EQ(block.get_int(REFINE), 32) << "0, then clamped";
    type_and_leave(SCALE, false, "abc");
    EXPECT_FLOAT_EQ(block.get_float(SCALE), 0.0f);
    // NaN clamps to the minimum, 0.0.
    type_and_leave(SCALE, false, "nan");
    EXPECT_FLOAT_EQ(block.get_float(SCALE), 0.0f) << "kept inside the range";

    type_and_leave(NAME, false, "say \"hi\"");
    // The stored text has its double quotes replaced with underscores.
    EXPECT_STREQ(block.text(NAME), "say _hi_");

    listener.calls = 0;
    // SCALE is already 0 after the "nan" case, yet typing "0.0" still counts as an edit.
    type_and_leave(SCALE, false, "0.0");
    EXPECT_EQ(listener.calls, 1) << "leaving unchanged still reports";
}

// A typed text is taken whole, however much longer than a window text of
// the toolkit; one longer than a text value holds is refused in a box that
// says so, and the value and its box keep what they had.
TEST_F(binding_test, a_typed_text_is_taken_whole_and_one_longer_than_the_value_holds_is_refused) {
    const std::string taken(700, 'a'), refused(1101, 'b');
    type_and_leave(NAME, false, taken.c_str());
    EXPECT_EQ(block.text(NAME), taken);
    EXPECT_EQ(listener.calls, 1);

    box_probe_t::buttons.clear();
    box_probe_t::text.clear();
    // The refusal box is modal and blocks type_and_leave, so a timer presses its button; the timer
    // is killed once the box has closed.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, box_probe_t::press);
    type_and_leave(NAME, false, refused.c_str());
    KillTimer(nullptr, timer);
    EXPECT_EQ(block.text(NAME), taken);
    EXPECT_EQ(win32_window_text(main_of(NAME)), taken);
    // Still one report: a refused text reports nothing.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_NE(box_probe_t::text.find("1101 characters"), std::string::npos) << box_probe_t::text;
    EXPECT_NE(box_probe_t::text.find("1023"), std::string::npos) << box_probe_t::text;
    EXPECT_EQ(box_probe_t::icon, LoadIcon(nullptr, IDI_ERROR));
}

// The focus passes through boxes as the user tabs or clicks along: only a
// box typed into takes its text. An untouched float keeps all its digits,
// though its box shows them rounded.
TEST_F(binding_test, the_focus_passing_through_a_box_changes_nothing_until_the_user_types) {
    int32_t reports = 0;
    // Counts change reports through the pchange hook; the previous hook is put back at the end.
    const pchange_hook_t before = pchange_set_hook([&] { ++reports; });
    block.set_float(SCALE, 0.123456f);
    block.refresh_control(SCALE);
    // The box shows five decimals, 0.12346, while the value keeps 0.123456.
    ASSERT_EQ(text_of(main_of(SCALE)), "0.12346");
    win32_show(host.hwnd, 1);
    const HWND boxes[] = {main_of(SCALE), companion_of(REFINE), main_of(NAME), main_of(SCALE)};
    // Focus moves through the boxes without any typing, so nothing may be stored or reported.
    for (HWND box : boxes) SetFocus(box);
    SetFocus(host.hwnd);
    EXPECT_EQ(block.get_float(SCALE), 0.123456f);
    EXPECT_EQ(block.get_int(REFINE), 256);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(reports, 0);

    SetFocus(main_of(SCALE));
    type_text(main_of(SCALE), "2.5");
    SetFocus(companion_of(REFINE));  // leaves the typed box, enters another
    SetFocus(host.hwnd);
    EXPECT_FLOAT_EQ(block.get_float(SCALE), 2.5f);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(reports, 1);

    // Typed once, taken once: passing through again is no second edit.
    SetFocus(main_of(SCALE));
    SetFocus(host.hwnd);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(reports, 1);
    pchange_set_hook(before);
}

// A box holding text its value could not take whole shows the value once
// the focus leaves it: nothing else writes a value that did not change. A
// text that is the value stays as typed.
TEST_F(binding_test, a_box_left_with_text_its_value_refused_shows_the_value) {
    win32_show(host.hwnd, 1);
    const struct {
        int32_t value;
        bool companion;
        const char* typed;
        const char* shown;
    } cases[] = {
        {SCALE, false, "abc", "0.0"},      {SCALE, false, "2.5x", "2.5"}, {SCALE, false, "", "0.0"},
        {SCALE, false, "1.50", "1.50"},    {REFINE, true, "64.5", "64"},  {REFINE, true, " 96 ", " 96 "},
        {MIDPOINT, true, "50%", "50"},     {NAME, false, "say \"hi\"", "say _hi_"},
    };
    for (const auto& c : cases) {
        const HWND box = c.companion ? companion_of(c.value) : main_of(c.value);
        SetFocus(box);
        type_text(box, c.typed);
        SetFocus(host.hwnd);
        EXPECT_EQ(text_of(box), c.shown) << c.typed;
    }
    // "50%" stored 50, so the slider sits at 50 - 10 = 40.
    EXPECT_EQ(SendMessageA(main_of(MIDPOINT), TBM_GETPOS, 0, 0), 40) << "the slider follows its box";
}

TEST_F(binding_test, a_change_reports_to_the_listener_and_switches_the_link_on) {
    // Changing REFINE switches on its link, USE, and the check box shows that, but USE's own
    // listener is not told.
    type_and_leave(REFINE, true, "64");
    EXPECT_EQ(listener.last_id, REFINE);
    EXPECT_EQ(listener.last_block, &block);
    EXPECT_EQ(block.get_int(USE), 1);
    EXPECT_EQ(SendMessageA(main_of(USE), BM_GETCHECK, 0, 0), BST_CHECKED) << "the linked check box shows it";
    EXPECT_EQ(use_listener.calls, 0) << "the linked value's listener is not told";
}

TEST_F(binding_test, spinners_step_against_the_delta) {
    // A delta of -1 raises HEIGHT from 20 to 21. A delta of 3 with no step lowers COUNT from 10 to
    // 7. REFINE goes 256 + 32 = 288, then clamps to 4096.
    spin(HEIGHT, -1);
    EXPECT_FLOAT_EQ(block.get_float(HEIGHT), 21.0f);
    EXPECT_EQ(text_of(companion_of(HEIGHT)), "21.0");
    spin(COUNT, 3);
    EXPECT_EQ(block.get_int(COUNT), 7) << "no step: steps of 1";
    EXPECT_EQ(text_of(companion_of(COUNT)), "7");
    spin(REFINE, -1);
    EXPECT_EQ(block.get_int(REFINE), 288);
    spin(REFINE, -1000);
    EXPECT_EQ(block.get_int(REFINE), 4096) << "clamped";
    EXPECT_EQ(listener.calls, 4);
}

TEST_F(binding_test, slider_drags_report_and_closing_codes_are_ignored) {
    // Position 40 plus minimum 10 gives 50.
    scroll(TB_THUMBTRACK, 40);
    EXPECT_EQ(block.get_int(MIDPOINT), 50) << "position + min";
    EXPECT_EQ(text_of(companion_of(MIDPOINT)), "50");
    EXPECT_EQ(listener.calls, 1);
    // The closing codes are ignored even when they carry different positions.
    scroll(TB_THUMBPOSITION, 60);
    scroll(TB_ENDTRACK, 70);
    EXPECT_EQ(block.get_int(MIDPOINT), 50);
    EXPECT_EQ(listener.calls, 1);

    // The companion box moves the slider.
    type_and_leave(MIDPOINT, true, "100");
    // 100 minus the minimum of 10 puts the slider at 90, and its TBM_SETPOS echo adds no report.
    EXPECT_EQ(SendMessageA(main_of(MIDPOINT), TBM_GETPOS, 0, 0), 90);
    EXPECT_EQ(listener.calls, 2) << "the slider's echo is not a second report";
}

TEST_F(binding_test, combo_check_and_button_changes) {
    SendMessageA(main_of(DETAILS), CB_SETCURSEL, 2, 0);  // what a pick in the list does
    EXPECT_EQ(block.get_int(DETAILS), 2);
    SendMessageA(main_of(USE), BM_SETCHECK, 1, 0);
    // The check state is set first; BN_CLICKED then makes the binding read it.
    SendMessageA(panel.hwnd, WM_COMMAND, MAKEWPARAM(block.value(USE)->ctrl_id, BN_CLICKED), LPARAM(main_of(USE)));
    EXPECT_EQ(block.get_int(USE), 1);
    EXPECT_EQ(use_listener.calls, 1);

    listener.calls = 0;
    for (int press = 0; press < 2; press++)
        SendMessageA(panel.hwnd, WM_COMMAND, MAKEWPARAM(block.value(PRESS)->ctrl_id, BN_CLICKED), 0);
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(block.get_int(PRESS), 7);

    // PICK has no explorer, so the press returns before any dialog opens.
    SendMessageA(panel.hwnd, WM_COMMAND, MAKEWPARAM(block.value(PICK)->ctrl_id, BN_CLICKED), 0);
    EXPECT_EQ(listener.calls, 2) << "a picker without explorer does nothing";
    EXPECT_STREQ(block.text(PICK), "a.lxm");
}

TEST_F(binding_test, a_loaded_combo_index_beyond_the_entries_shows_an_entry_that_exists) {
    // With three entries, 7 is shown as the last one, index 2, and -5 ends as 0.
    block.set_int(DETAILS, 7);  // as a file may hold it
    block.refresh_control(DETAILS);
    EXPECT_EQ(SendMessageA(main_of(DETAILS), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(block.get_int(DETAILS), 2) << "taken back like a choice";
    block.set_int(DETAILS, -5);
    block.refresh_control(DETAILS);
    EXPECT_EQ(block.get_int(DETAILS), 0);
}

TEST_F(binding_test, binding_again_to_the_same_window_does_not_fill_the_lists_twice) {
    // Attaching to the same window skips the list fill, so the combo keeps its three entries.
    panel.attach_pblock(&block);
    auto* combo = dynamic_cast<win32_combobox_c*>(win32_wnd_from_handle(main_of(DETAILS)));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
}

// A file type whose dialogs remember their folders under a key of the test's own.
class counted_explorer_c : public win32_explorer_c {
public:
    counted_explorer_c() {
        // The dialogs store what they remember under this key, and live counts the instances still
        // alive.
        registry_key.set(key);
        ++live;
    }
    ~counted_explorer_c() override { --live; }
    static constexpr const char* key = "Quorvane.LVXTest.PanelBinding";
    static inline int live = 0;
};

class texture_type_c : public pexplorer_c {
public:
    win32_explorer_c* create_explorer() const override {
        // made counts the explorers created, one for each press.
        ++made;
        return new counted_explorer_c;
    }
    mutable int made = 0;
};

TEST_F(binding_test, a_file_picker_takes_the_file_chosen_in_its_dialog) {
    texture_type_c texture_type;
    pblock_c files;
    files.create("files", "Files", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Output", "", PDATA_STRING,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_SAVE, -1, PBLOCK_CTRL_TEXT, -1, &texture_type, L"Save texture",
                      PBLOCK_TAG_DEFAULT, "old.png", PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    win32_automation_c file_panel;
    ASSERT_TRUE(file_panel.create(test_instance(), host.hwnd, &files, 0));
    fake_dialog_host_c dialogs;
    auto press = [&] {
        SendMessageA(file_panel.hwnd, WM_COMMAND, MAKEWPARAM(files.value(0)->ctrl_id, BN_CLICKED), 0);
    };

    // choice is the dialog's answer; an empty choice means the dialog was cancelled.
    dialogs.choice = "c:\\maps\\out.png";
    press();
    EXPECT_EQ(dialogs.last.kind, "save");
    EXPECT_EQ(dialogs.last.title, "Save texture");
    // The dialog starts from the value's current text.
    EXPECT_EQ(dialogs.last.initial_file, "old.png");
    EXPECT_EQ(dialogs.last.owner, file_panel.hwnd);
    EXPECT_STREQ(files.text(0), "c:\\maps\\out.png");
    EXPECT_EQ(text_of(GetDlgItem(file_panel.hwnd, files.value(0)->companion_id)), "c:\\maps\\out.png");
    EXPECT_EQ(listener.calls, 1);

    dialogs.choice.clear();  // cancelled
    press();
    EXPECT_STREQ(files.text(0), "c:\\maps\\out.png");
    EXPECT_EQ(listener.calls, 1);
    // Two presses made two explorers, and the binding deleted both.
    EXPECT_EQ(texture_type.made, 2);
    EXPECT_EQ(counted_explorer_c::live, 0) << "each dialog's explorer is deleted";
    // Removes what the dialogs stored under the test's key.
    RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\Classes\\") + counted_explorer_c::key).c_str());
}

}  // namespace
