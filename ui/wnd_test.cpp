/*
 * Tests the toolkit window by sending it messages directly and comparing a shared call log against
 * the expected order of window, tool, block-binding and layout calls. Each fixture test starts
 * from a hidden 300 x 200 popup whose creation calls are cleared from the log. The recording tool,
 * binding and layout all push into that same log, so one list shows who saw a message and in what
 * order. Tests that install a stack tool remove it with set_tool(nullptr) before the tool goes out
 * of scope.
 */
#include "ui/wnd.h"

#include <gtest/gtest.h>

#include <atomic>

#include "ui/block_binding.h"
#include "ui/layout.h"
#include "ui/pblock/pblock.h"
#include "ui/theme.h"
#include "ui/tool.h"
#include "ui/wnd_testing.h"

namespace {

// Logs into the window's log; maps points by a fixed offset so a mapped
// position is told apart from a client one.
class recording_tool_c : public win32_tool_c {
public:
    // Keeps a reference to the log, so the log must outlive the tool.
    explicit recording_tool_c(call_log_t& shared) : log(shared) {}

    // Starts checked; with checked false the window hands this tool no events, as
    // unchecked_tool_takes_nothing shows.
    bool is_checked() override { return checked; }
    void on_attach() override { log.push_back("tool attach"); }
    void on_detach() override { log.push_back("tool detach"); }
    void paint(HDC) override { log.push_back("tool paint"); }
    void lbutton_down(int32_t keys, POINT p) override { mouse("lbuttondown", keys, p); }
    void lbutton_up(int32_t keys, POINT p) override { mouse("lbuttonup", keys, p); }
    void lbutton_dblclk(int32_t keys, POINT p) override { mouse("lbuttondblclk", keys, p); }
    void mbutton_down(int32_t keys, POINT p) override { mouse("mbuttondown", keys, p); }
    void mbutton_up(int32_t keys, POINT p) override { mouse("mbuttonup", keys, p); }
    void mbutton_dblclk(int32_t keys, POINT p) override { mouse("mbuttondblclk", keys, p); }
    void rbutton_down(int32_t keys, POINT p) override { mouse("rbuttondown", keys, p); }
    void rbutton_up(int32_t keys, POINT p) override { mouse("rbuttonup", keys, p); }
    void rbutton_dblclk(int32_t keys, POINT p) override { mouse("rbuttondblclk", keys, p); }
    void mouse_move(int32_t keys, POINT p) override { mouse("mousemove", keys, p); }
    void mouse_wheel(int32_t keys, POINT p, int32_t delta) override {
        log.push_back(log_line("tool wheel %d %ld,%ld %d", keys, p.x, p.y, delta));
    }
    void key_down(LPARAM, int32_t key) override { log.push_back(log_line("tool keydown %d", key)); }
    void key_up(LPARAM, int32_t key) override { log.push_back(log_line("tool keyup %d", key)); }
    void timer(uintptr_t id) override { log.push_back(log_line("tool timer %d", int(id))); }
    HCURSOR cursor() override { return cross_cursor; }
    // Offsets by 1000 and 2000 so a logged point shows it went through mapping: client 7,9 reaches
    // the handlers as 1007,2009.
    void map_point(POINT& out, POINT client) override { out = POINT{client.x + 1000, client.y + 2000}; }

    bool checked = true;
    call_log_t& log;

private:
    void mouse(const char* what, int32_t keys, POINT p) {
        log.push_back(log_line("tool %s %d %ld,%ld", what, keys, p.x, p.y));
    }
};

class recording_binding_c : public win32_block_binding_c {
public:
    // Installs itself as the binding for the whole toolkit and uninstalls in the destructor, so
    // recording lasts only while this object is in scope.
    recording_binding_c(call_log_t& shared, const pblock_c* first) : log(shared), first_block(first) {
        win32_block_binding_install(this);
    }
    ~recording_binding_c() override { win32_block_binding_install(nullptr); }

    void set_window(pblock_c* block, HWND window) override {
        log.push_back(log_line("%s bound", name(block)));
        // Calls the base after logging, so recording only adds a log line to what the base does.
        win32_block_binding_c::set_window(block, window);
    }
    void on_command(pblock_c* block, HWND, WPARAM wparam, LPARAM) override {
        // LOWORD of wparam is the control id: MAKEWPARAM(300, EN_KILLFOCUS) logs 300.
        log.push_back(log_line("%s command %d", name(block), int(LOWORD(wparam))));
    }
    void on_notify(pblock_c* block, HWND, int32_t id, NMHDR*) override {
        log.push_back(log_line("%s notify %d", name(block), id));
    }
    void on_scroll(pblock_c* block, HWND, HWND, WPARAM request) override {
        log.push_back(log_line("%s scroll %d", name(block), int(request)));
    }

private:
    // Any block but the first is named block2, which holds for tests with at most two blocks.
    const char* name(const pblock_c* block) const { return block == first_block ? "block1" : "block2"; }

    call_log_t& log;
    const pblock_c* first_block;
};

class recording_layout_c : public win32_layout_c {
public:
    // The flag may be null; otherwise the destructor sets it, so a test can see when the window
    // deleted the layout.
    recording_layout_c(call_log_t& shared, bool* deleted_flag) : log(shared), deleted(deleted_flag) {}
    ~recording_layout_c() override {
        if (deleted) *deleted = true;
    }
    void arrange(int32_t width, int32_t height) override { log.push_back(log_line("layout %d %d", width, height)); }

    call_log_t& log;
    bool* deleted;
};

class wnd_test : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test if the popup cannot be made; the clear then drops calls logged during
        // creation.
        ASSERT_NE(make_test_popup(window), nullptr);
        log.clear();
    }

    // SendMessageA returns only after the handlers ran, so the log is complete when it is checked.
    LRESULT send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
        return SendMessageA(window.hwnd, message, wparam, lparam);
    }

    call_log_t log;
    // Declared after log, so log is built first and destroyed last, as the window holds a
    // reference to it.
    recording_wnd_c window{log};
};

TEST_F(wnd_test, double_click_without_override_is_a_second_button_down) {
    struct button_t {
        UINT down, up, dblclk;
        const char* name;
    };
    for (button_t b : {button_t{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, "l"},
                       button_t{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, "r"},
                       button_t{WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, "m"}}) {
        log.clear();
        LPARAM at = MAKELPARAM(5, 6);
        // recording_wnd_c keeps the base double-click handlers, so down, up, double click, up logs
        // down, up, down, up; MK_SHIFT is logged as 4 and MAKELPARAM(5, 6) as 5,6.
        for (UINT message : {b.down, b.up, b.dblclk, b.up}) send(message, MK_SHIFT, at);
        std::string down = log_line("window %sbuttondown 4 5,6", b.name);
        std::string up = log_line("window %sbuttonup 4 5,6", b.name);
        EXPECT_EQ(log, (call_log_t{down, up, down, up})) << b.name;
    }
}

TEST_F(wnd_test, mouse_positions_are_signed_client_coordinates) {
    // MAKELPARAM stores each coordinate in 16 bits, so the window must sign-extend them to log
    // -3,-40 rather than large positive values.
    send(WM_MOUSEMOVE, 0, MAKELPARAM(-3, -40));
    EXPECT_EQ(log, call_log_t{"window mousemove 0 -3,-40"});
}

TEST_F(wnd_test, active_tool_takes_the_mouse_instead_of_the_window) {
    recording_tool_c tool(log);
    window.set_tool(&tool);
    // set_tool points the tool back at its window.
    EXPECT_EQ(tool.window, &window);
    log.clear();

    struct mouse_t {
        UINT message;
        const char* tool_call;
    };
    for (mouse_t m : {mouse_t{WM_LBUTTONDOWN, "lbuttondown"}, mouse_t{WM_LBUTTONUP, "lbuttonup"},
                      mouse_t{WM_LBUTTONDBLCLK, "lbuttondblclk"}, mouse_t{WM_RBUTTONDOWN, "rbuttondown"},
                      mouse_t{WM_RBUTTONUP, "rbuttonup"}, mouse_t{WM_RBUTTONDBLCLK, "rbuttondblclk"},
                      mouse_t{WM_MBUTTONDOWN, "mbuttondown"}, mouse_t{WM_MBUTTONUP, "mbuttonup"},
                      mouse_t{WM_MBUTTONDBLCLK, "mbuttondblclk"}, mouse_t{WM_MOUSEMOVE, "mousemove"}}) {
        log.clear();
        // MK_CONTROL is logged as 8; the point 7,9 arrives mapped as 1007,2009, and no window line
        // appears.
        send(m.message, MK_CONTROL, MAKELPARAM(7, 9));
        EXPECT_EQ(log, call_log_t{log_line("tool %s 8 1007,2009", m.tool_call)}) << m.tool_call;
    }
    log.clear();
    // Keys travel in the low word and the delta -120 in the high word as a WORD; the tool gets it
    // back signed and the point 300,400 mapped to 1300,2400.
    send(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(-120)), MAKELPARAM(300, 400));
    EXPECT_EQ(log, call_log_t{"tool wheel 4 1300,2400 -120"});
    window.set_tool(nullptr);
}

TEST_F(wnd_test, active_tool_window_takes_the_focus_on_button_down_only) {
    recording_wnd_c other(log);
    ASSERT_NE(make_test_popup(other), nullptr);
    recording_tool_c tool(log);
    window.set_tool(&tool);

    SetFocus(other.hwnd);
    // With a tool active, button-up leaves the focus where it is, but a double click and a
    // button-down move it to the window.
    send(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetFocus(), other.hwnd) << "button-up leaves the focus alone";
    send(WM_RBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(GetFocus(), window.hwnd);
    SetFocus(other.hwnd);
    send(WM_MBUTTONDOWN, 0, 0);
    EXPECT_EQ(GetFocus(), window.hwnd);
    window.set_tool(nullptr);
}

TEST_F(wnd_test, keys_paint_and_timer_go_to_the_window_then_the_active_tool) {
    recording_tool_c tool(log);
    window.set_tool(&tool);
    log.clear();
    send(WM_KEYDOWN, 'A', 1);
    send(WM_KEYUP, 'A', 1);
    send(WM_TIMER, 77, 0);
    // Invalidating first gives the sent WM_PAINT a region to paint.
    InvalidateRect(window.hwnd, nullptr, FALSE);
    send(WM_PAINT);
    // For each message the window's handler runs before the tool's; 'A' is logged as 65.
    EXPECT_EQ(log, (call_log_t{"window keydown 65", "tool keydown 65", "window keyup 65", "tool keyup 65",
                               "window timer 77", "tool timer 77", "window paint", "tool paint"}));
    window.set_tool(nullptr);
}

TEST_F(wnd_test, unchecked_tool_takes_nothing) {
    recording_tool_c tool(log);
    tool.checked = false;
    window.set_tool(&tool);
    log.clear();
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2));
    send(WM_KEYDOWN, 'B', 0);
    // HTCLIENT is logged as 1; the unchecked tool sets no cursor, so the window's wm_setcursor is
    // asked.
    send(WM_SETCURSOR, WPARAM(window.hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(log, (call_log_t{"window lbuttondown 0 1,2", "window keydown 66", "window setcursor 1"}));
    window.set_tool(nullptr);
}

TEST_F(wnd_test, plain_tool_is_not_checked_so_takes_no_events) {
    // A base tool is not checked, so the window alone gets the click, and its cursor is the arrow.
    win32_tool_c tool;
    window.set_tool(&tool);
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2));
    EXPECT_EQ(log, call_log_t{"window lbuttondown 0 1,2"});
    EXPECT_EQ(tool.cursor(), tool.arrow_cursor);
    window.set_tool(nullptr);
}

TEST_F(wnd_test, active_tool_sets_its_cursor) {
    recording_tool_c tool(log);
    window.set_tool(&tool);
    log.clear();
    // A return of 1 means the cursor was set, here to the tool's cross, without calling the
    // window's handler.
    EXPECT_EQ(send(WM_SETCURSOR, WPARAM(window.hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(GetCursor(), tool.cross_cursor);
    EXPECT_TRUE(log.empty()) << "the window is not asked";
    window.set_tool(nullptr);
}

TEST_F(wnd_test, set_tool_detaches_the_previous_tool_and_attaches_the_new_one) {
    recording_tool_c first(log);
    recording_tool_c second(log);
    window.set_tool(&first);
    window.set_tool(&second);
    window.set_tool(nullptr);
    // Each set_tool detaches the current tool before attaching the new one; null only detaches.
    EXPECT_EQ(log, (call_log_t{"tool attach", "tool detach", "tool attach", "tool detach"}));
    EXPECT_EQ(first.window, &window) << "the window field is never cleared";
    EXPECT_EQ(window.tool, nullptr);
}

TEST_F(wnd_test, command_notify_and_scroll_reach_the_blocks_first) {
    pblock_c first_block, second_block;
    recording_binding_c binding(log, &first_block);
    window.attach_pblock(&first_block);
    window.attach_pblock(&second_block);
    EXPECT_EQ(log, (call_log_t{"block1 bound", "block2 bound"}));
    log.clear();

    send(WM_COMMAND, MAKEWPARAM(300, EN_KILLFOCUS), 0);
    // The window logs UDN_DELTAPOS as its signed value -722.
    NMHDR header{window.hwnd, 301, UINT(UDN_DELTAPOS)};
    send(WM_NOTIFY, 301, LPARAM(&header));
    // SB_LINEUP is logged as 0 and SB_LINEDOWN as 1.
    send(WM_HSCROLL, SB_LINEUP, 0);
    send(WM_VSCROLL, SB_LINEDOWN, 0);
    // Each message goes to the blocks in attach order, then to the window; EN_KILLFOCUS shows as
    // code 512.
    EXPECT_EQ(log, (call_log_t{"block1 command 300", "block2 command 300", "window command 512 300",
                               "block1 notify 301", "block2 notify 301", "window notify 301 -722",
                               "block1 scroll 0", "block2 scroll 0", "window hscroll 0", "block1 scroll 1",
                               "block2 scroll 1", "window vscroll 1"}));
}

TEST_F(wnd_test, owner_takes_commands_and_notifications_but_not_scrolling) {
    call_log_t owner_log;
    recording_wnd_c owner(owner_log);
    // With an owner set, commands and notifications reach the owner's handlers instead of the
    // window's, while scrolling stays with the window; SB_PAGEDOWN is logged as 3.
    window.owner = &owner;
    send(WM_COMMAND, MAKEWPARAM(5, 0), 0);
    NMHDR header{window.hwnd, 6, 0};
    send(WM_NOTIFY, 6, LPARAM(&header));
    send(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(owner_log, (call_log_t{"window command 0 5", "window notify 6 0"}));
    EXPECT_EQ(log, call_log_t{"window vscroll 3"});
}

TEST_F(wnd_test, attach_pblock_binds_and_null_empties_the_list_without_unbinding) {
    pblock_c block;
    window.attach_pblock(&block);
    EXPECT_EQ(block.window, window.hwnd);
    EXPECT_EQ(window.listeners.count, 1);
    // Null empties the listener list but leaves each block's window as it was.
    window.attach_pblock(nullptr);
    EXPECT_EQ(window.listeners.count, 0);
    EXPECT_EQ(block.window, window.hwnd);
}

TEST_F(wnd_test, close_leaves_a_plain_window_open) {
    // The overridden wm_close only logs, and the window stays open, so WM_CLOSE does not reach the
    // default procedure, which would destroy it.
    send(WM_CLOSE);
    EXPECT_EQ(log, call_log_t{"window close"});
    EXPECT_TRUE(IsWindow(window.hwnd));
}

TEST_F(wnd_test, settext_reaches_the_handler_and_still_changes_the_text) {
    // SetWindowTextA sends WM_SETTEXT, so the handler sees the new text before the default
    // procedure stores it.
    SetWindowTextA(window.hwnd, "new title");
    EXPECT_EQ(log, call_log_t{"window settext new title"});
    char text[64] = {};
    GetWindowTextA(window.hwnd, text, sizeof text);
    EXPECT_STREQ(text, "new title");
}

TEST_F(wnd_test, layout_is_arranged_on_attach_and_before_wm_size) {
    bool first_deleted = false;
    // attach takes ownership of the layout and arranges it at once with the 300 x 200 client size.
    window.attach(new recording_layout_c(log, &first_deleted));
    EXPECT_EQ(log, call_log_t{"layout 300 200"});
    log.clear();
    // The plain popup has no frame, so a 120 x 80 window is a 120 x 80 client; the layout is
    // arranged before wm_size runs.
    SetWindowPos(window.hwnd, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(log, (call_log_t{"layout 120 80", "window size 120 80"}));

    bool second_deleted = false;
    window.attach(new recording_layout_c(log, &second_deleted));
    // Replacing a layout deletes the old one, and attaching null deletes the current one and
    // leaves the field null.
    EXPECT_TRUE(first_deleted) << "replacing deletes the old layout";
    window.attach(nullptr);
    EXPECT_TRUE(second_deleted);
    EXPECT_EQ(window.layout, nullptr);
}

TEST_F(wnd_test, control_colours_come_from_the_theme) {
    HDC dc = GetDC(window.hwnd);
    // Edits take brush and background from theme entry 9 and text from entry 10; statics and
    // dialogs take entry 1.
    EXPECT_EQ(HBRUSH(send(WM_CTLCOLOREDIT, WPARAM(dc), 0)), theme_brush(9));
    EXPECT_EQ(GetTextColor(dc), theme_color(10));
    EXPECT_EQ(GetBkColor(dc), theme_color(9));
    EXPECT_EQ(HBRUSH(send(WM_CTLCOLORSTATIC, WPARAM(dc), 0)), theme_brush(1));
    EXPECT_EQ(GetBkColor(dc), theme_color(1));
    EXPECT_EQ(HBRUSH(send(WM_CTLCOLORDLG, WPARAM(dc), 0)), theme_brush(1));
    ReleaseDC(window.hwnd, dc);
}

TEST_F(wnd_test, other_messages_reach_on_message_before_the_default) {
    class answering_wnd_c : public win32_wnd_c {
    public:
        // Answers 42 only to WM_USER + 5, so any other answer comes from the default procedure.
        LRESULT on_message(UINT message, WPARAM, LPARAM) override { return message == WM_USER + 5 ? 42 : 0; }
    } answering;
    ASSERT_NE(make_test_popup(answering), nullptr);
    EXPECT_EQ(SendMessageA(answering.hwnd, WM_USER + 5, 0, 0), 42);
    // 4 is the length of the caption "test" that make_test_popup gives.
    EXPECT_EQ(SendMessageA(answering.hwnd, WM_GETTEXTLENGTH, 0, 0), 4) << "the default still answers";
}

TEST(wnd, create_sizes_children_to_the_parent_and_edits_get_the_theme_font) {
    call_log_t log;
    recording_wnd_c parent(log);
    ASSERT_NE(make_test_popup(parent), nullptr);

    win32_wnd_c child;
    // A child with a parent takes the parent's 300 x 200 client size and gets WS_EX_CONTROLPARENT,
    // and its handle leads back to the object.
    ASSERT_TRUE(child.create(test_instance(), parent.hwnd, "", OZMSDK_WND_CHILD_BORDER));
    RECT rect{};
    GetWindowRect(child.hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    EXPECT_EQ(win32_wnd_from_handle(child.hwnd), &child);
    EXPECT_TRUE(GetWindowLongA(child.hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);

    win32_wnd_c edit;
    // The edit style makes a system Edit control with the theme's normal font and right-aligned
    // text.
    ASSERT_TRUE(edit.create(test_instance(), parent.hwnd, "12", OZMSDK_WND_EDIT));
    char class_name[16] = {};
    GetClassNameA(edit.hwnd, class_name, sizeof class_name);
    EXPECT_STREQ(class_name, "Edit");
    EXPECT_EQ(HFONT(SendMessageA(edit.hwnd, WM_GETFONT, 0, 0)), theme_font(THEME_FONT_NORMAL));
    EXPECT_TRUE(GetWindowLongA(edit.hwnd, GWL_STYLE) & ES_RIGHT);

    win32_wnd_c orphan;
    // A child style without a parent fails and leaves hwnd null.
    EXPECT_FALSE(orphan.create(test_instance(), nullptr, "", OZMSDK_WND_CHILD)) << "a child needs a parent";
    EXPECT_EQ(orphan.hwnd, nullptr);
}

TEST(wnd, destroy_window_keeps_the_object_usable) {
    call_log_t log;
    recording_wnd_c window(log);
    ASSERT_NE(make_test_popup(window), nullptr);
    HWND first = window.hwnd;
    bool layout_deleted = false;
    window.attach(new recording_layout_c(log, &layout_deleted));
    // destroy_window destroys the handle, deletes the layout and nulls hwnd, so the same object
    // can make a new window.
    window.destroy_window();
    EXPECT_EQ(window.hwnd, nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(layout_deleted);
    ASSERT_NE(make_test_popup(window), nullptr);
    EXPECT_TRUE(IsWindow(window.hwnd));
}

// A window whose worker reports the thread it ran on; its stop joins it.
class worker_wnd_c : public win32_wnd_c {
public:
    // Written on the worker and read on the test thread, so ran_on is atomic.
    void thread_body() override { ran_on = GetCurrentThreadId(); }
    void stop_thread() override {
        ++stops;
        // Joins before closing the handle and clears it so start_thread can run again; stops
        // counts each call.
        join_thread(thread);
        close_thread(thread);
        thread = nullptr;
    }
    std::atomic<DWORD> ran_on{0};
    int32_t stops = 0;
};

TEST(wnd, start_thread_runs_the_body_on_a_thread_that_destroy_window_stops) {
    worker_wnd_c window;
    ASSERT_TRUE(window.start_thread());
    ASSERT_NE(window.thread, nullptr);
    // Fails while a thread handle is set.
    EXPECT_FALSE(window.start_thread());  // one thread at a time
    // The window was never created, yet destroy_window still stops the thread.
    window.destroy_window();
    EXPECT_EQ(window.stops, 1);
    EXPECT_EQ(window.thread, nullptr);
    EXPECT_NE(window.ran_on.load(), 0u);
    // After the join the body has run, and not on the test thread.
    EXPECT_NE(window.ran_on.load(), GetCurrentThreadId());
    // Stopped, it can start again.
    ASSERT_TRUE(window.start_thread());
    window.destroy_window();
    EXPECT_EQ(window.stops, 2);
}

TEST(wnd, a_window_destroyed_with_its_parent_forgets_its_handle) {
    // The system edit control runs the system's procedure, not the toolkit's.
    for (int32_t style : {OZMSDK_WND_CHILD, OZMSDK_WND_EDIT}) {
        win32_wnd_c parent;
        ASSERT_NE(make_test_popup(parent), nullptr);
        win32_wnd_c child;
        ASSERT_TRUE(child.create(test_instance(), parent.hwnd, "", style));
        parent.destroy_window();
        EXPECT_EQ(child.hwnd, nullptr) << "a reused handle must never be destroyed by mistake; style " << style;
    }
    // The edit control still works as the system's while it lives.
    win32_wnd_c parent;
    ASSERT_NE(make_test_popup(parent), nullptr);
    win32_wnd_c edit;
    ASSERT_TRUE(edit.create(test_instance(), parent.hwnd, "12", OZMSDK_WND_EDIT));
    // The edit still keeps text as a system control: "345" has length 3.
    SetWindowTextA(edit.hwnd, "345");
    char text[8] = {};
    EXPECT_EQ(GetWindowTextA(edit.hwnd, text, sizeof text), 3);
    EXPECT_STREQ(text, "345");
    HWND handle = edit.hwnd;
    edit.destroy_window();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(edit.hwnd, nullptr);
}

TEST(wnd, a_window_of_the_class_without_an_object_gets_the_default_processing) {
    win32_wnd_c registrar;
    ASSERT_NE(make_test_popup(registrar), nullptr);
    // The class name was registered by making registrar; a window made with no object falls back
    // to default processing, and 4 is the length of "bare".
    HWND bare = CreateWindowExA(0, "win32_wnd_c", "bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, test_instance(),
                                nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(SendMessageA(bare, WM_GETTEXTLENGTH, 0, 0), 4);
    SendMessageA(bare, WM_LBUTTONDOWN, 0, 0);
    DestroyWindow(bare);
}

class recording_dialog_c : public recording_wnd_c {
public:
    using recording_wnd_c::recording_wnd_c;
    // Returning 1 lets the system set the focus; posting WM_CLOSE makes a modal dialog close once
    // its loop runs.
    int32_t wm_initdialog() override {
        log.push_back("dialog init");
        if (close_at_once) PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 1;
    }
    void wm_command(int32_t code, int32_t id) override {
        recording_wnd_c::wm_command(code, id);
        // Ends the dialog only for IDCANCEL and only when close_at_once is set, so the modeless
        // test keeps its window.
        if (id == IDCANCEL && close_at_once) EndDialog(hwnd, IDCANCEL);
    }
    bool close_at_once = false;
};

TEST(wnd_dialog, close_on_a_dialog_becomes_command_id_2) {
    call_log_t log;
    recording_dialog_c dialog(log);
    ASSERT_TRUE(dialog.create_dialog(test_instance(), nullptr, "dialog", 100, 60, OZMSDK_DLG_STYLE_FIXED));
    EXPECT_EQ(win32_wnd_from_handle(dialog.hwnd), &dialog);
    // On a dialog, WM_CLOSE reaches wm_close and also arrives as command id 2 with code 0.
    SendMessageA(dialog.hwnd, WM_CLOSE, 0, 0);
    pump_messages(100);
    // Painting and mouse calls of the shown dialog may come in between.
    call_log_t closing;
    for (const std::string& line : log)
        if (line == "window close" || line.rfind("window command", 0) == 0) closing.push_back(line);
    EXPECT_EQ(closing, (call_log_t{"window close", "window command 0 2"}));
    EXPECT_TRUE(IsWindow(dialog.hwnd)) << "a modeless dialog ends only when its handler says so";
    dialog.destroy_window();
}

TEST(wnd_dialog, modal_returns_the_value_the_dialog_ended_with) {
    call_log_t log;
    recording_dialog_c dialog(log);
    dialog.close_at_once = true;
    // The chain runs init, posted close, command IDCANCEL, then EndDialog(IDCANCEL), whose value
    // modal returns.
    EXPECT_EQ(dialog.modal(test_instance(), nullptr, "modal", 100, 60, OZMSDK_DLG_STYLE_CAPTION), IDCANCEL);
    EXPECT_EQ(dialog.hwnd, nullptr) << "the dialog is gone when modal returns";
    EXPECT_EQ(log.front(), "dialog init");
    // The close must lead to exactly one command 2.
    EXPECT_EQ(count_of(log, "window command 0 2"), 1);
}

}  // namespace
