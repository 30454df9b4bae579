#pragma once
// Test support for the editor panels: a block panel in a hidden pop-up
// showing a block of custom rows, with the renderer's editors installed,
// and the user's actions on a panel's controls as the controls send them.

#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/image/img.h"
#include "render/editors/editor_map.h"
#include "render/editors/editors.h"
#include "render/material/bitmap_read.h"
#include "testing/hang_guard.h"
#include "ui/hand_off.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pcustom.h"
#include "ui/pblock_binding.h"
#include "ui/button.h"
#include "ui/pblock_panel.h"
#include "ui/toolbar.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

// A block whose one row holds one custom value made with the argument.
inline void create_custom_row(pblock_c& block, const pcustom_c* type, intptr_t argument = 0) {
    block.create("row", "Custom row", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Edited", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, type, int64_t(argument), PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

class editor_test : public ::testing::Test {
protected:
    void SetUp() override {
        win32_pblock_binding_install();
        editors_install();
        ASSERT_NE(window.create_window(test_instance(), nullptr, "Editors", 340, 300, OZMSDK_WND_POPUP_PLAIN), nullptr);
    }

    // A block panel over the whole window showing the block; the editor
    // of value k as E.
    void show_block() {
        ASSERT_TRUE(panel.create(test_instance(), window.hwnd, &block, WIN32_AUTOMATION_NO_TITLE));
    }
    template <class E>
    E* editor(int32_t k = 0) {
        return k < int32_t(panel.editors.size()) ? dynamic_cast<E*>(panel.editors[size_t(k)].get()) : nullptr;
    }
    template <class V>
    V* data(int32_t k = 0) {
        return static_cast<V*>(block.custom_data(k));
    }

    win32_wnd_c window;
    pblock_c block;
    win32_automation_c panel;  // before the block goes
};

// Picked map files read off the window thread as the program reads them,
// each read held on its thread until the test lets the reads go; the
// reader before comes back at the end.
class held_map_reads_c {
public:
    held_map_reads_c() : before(bitmap_reader()) {
        bitmap_set_reader({[gate = gate](std::function<void()> read, std::function<void()> arrive) {
                               return win32_hand_off(
                                   [gate, read] {
                                       {
                                           std::unique_lock<std::mutex> lock(gate->m);
                                           gate->opened.wait_for(lock, hang_guard_left(), [&] { return gate->open; });
                                       }
                                       read();
                                   },
                                   std::move(arrive));
                           },
                           editor_map_read_arrived});
    }
    ~held_map_reads_c() {
        let_go();
        bitmap_set_reader(before);
    }
    void let_go() {
        {
            std::lock_guard<std::mutex> lock(gate->m);
            gate->open = true;
        }
        gate->opened.notify_all();
    }

private:
    // Shared with the reads, which may outlive the test.
    struct gate_t {
        std::mutex m;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<gate_t> gate = std::make_shared<gate_t>();
    bitmap_reader_t before;
};

inline std::string window_text(HWND window) {
    char text[WIN32_WINDOW_TEXT_SIZE];
    win32_get_window_text(window, text);
    return text;
}

// Typing into an edit box and leaving it.
inline void type_into(HWND edit, const char* text) {
    type_text(edit, text);
    SendMessageA(GetParent(edit), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EN_KILLFOCUS), LPARAM(edit));
}

// A click on a button as the button reports it to its parent.
inline void click(HWND button) {
    SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), LPARAM(button));
}

// One step of a spinner: delta -1 is up.
inline void spin(HWND spinner, int32_t delta) {
    NMUPDOWN step{};
    step.hdr.hwndFrom = spinner;
    step.hdr.idFrom = UINT_PTR(GetDlgCtrlID(spinner));
    step.hdr.code = UDN_DELTAPOS;
    step.iDelta = delta;
    SendMessageA(GetParent(spinner), WM_NOTIFY, WPARAM(step.hdr.idFrom), LPARAM(&step));
}

// An image with its first and third channels exchanged, as a view shows it.
inline img_c swapped(const img_c& image) {
    img_c copy(image);
    copy.swap(0, 2);
    return copy;
}

inline bool same_pixels(const img_c& a, const img_c& b) {
    if (a.w() != b.w() || a.h() != b.h() || !a.buf() || !b.buf()) return false;
    return std::memcmp(a.buf(), b.buf(), size_t(a.w()) * size_t(a.h()) * 3) == 0;
}

// The command of a toolbar's button k, in the order they were added.
inline cmd_ui_c* toolbar_command(win32_toolbar_c& toolbar, int32_t k) {
    list_node_t* node = toolbar.buttons.first;
    for (int32_t i = 0; node && i < k; ++i) node = node->next;
    return node ? (*static_cast<win32_button_c**>(node->data))->command : nullptr;
}
