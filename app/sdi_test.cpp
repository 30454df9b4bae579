// The program's window frame and process services: Windows only.
#ifdef _WIN32

#include "app/sdi.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/registry.h"
#include "ui/wnd_calls.h"

namespace {

// An application key of its own, removed again afterwards.
class SdiRegistry : public ::testing::Test {
protected:
    // The process id and tick count make the key unique to this run, so tests never read or clear
    // settings written by another run.
    void SetUp() override {
        key = "Quorvane.LVXTest." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(GetTickCount());
    }
    // Removes the whole tree under the per-user classes key, which is where win32_reg_set_int
    // writes.
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Classes\\" + key).c_str()); }
    // A nullptr value name reads the subkey's default value, which is the one win32_reg_set_int
    // writes. No decimal text equals "<missing>", so a failed read fails the comparison.
    std::string stored(const char* name) {
        char text[64] = {};
        DWORD size = sizeof(text);
        const std::string sub = "Software\\Classes\\" + key + "\\values\\" + name;
        if (RegGetValueA(HKEY_CURRENT_USER, sub.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &size) !=
            ERROR_SUCCESS)
            return "<missing>";
        return text;
    }
    std::string key;
};

TEST_F(SdiRegistry, integers_round_trip_as_decimal_text) {
    // The extremes check the sign and the full range of the text round trip. The default 12345
    // matches none of the values, so a failed read would show.
    for (int32_t v : {0, 42, -7, INT32_MAX, INT32_MIN}) {
        ASSERT_TRUE(win32_reg_set_int(key.c_str(), "number", v));
        EXPECT_EQ(stored("number"), std::to_string(v));
        EXPECT_EQ(win32_reg_get_int(key.c_str(), "number", 12345), v);
    }
    // A null key is refused before the registry is touched.
    EXPECT_FALSE(win32_reg_set_int(nullptr, "number", 1));
}

TEST_F(SdiRegistry, theme_index_outside_the_two_themes_is_stored_as_one) {
    // Indices 2 and -1 lie outside 0..1 and are stored as "1".
    const std::pair<int32_t, const char*> cases[] = {{0, "0"}, {1, "1"}, {2, "1"}, {-1, "1"}};
    for (const auto& [index, text] : cases) {
        win32_save_theme(key.c_str(), index);
        EXPECT_EQ(stored("theme"), text) << index;
    }
    win32_save_theme(nullptr, 0);  // no key: nothing
}

TEST(SdiCommandLine, values_and_switches) {
    win32_cmd_line_c line;
    // The line mixes an empty value, a quoted value containing a space, a longer switch beginning
    // with "scene", value switches, plain switches, and a word without a dash.
    line.parse("lumivexon.exe -scene: -scene:\"c:\\my scenes\\a.lvx\" -scenery -rgb:out.tga -quit scene:x -dsi");
    EXPECT_STREQ(line.value("scene"), "c:\\my scenes\\a.lvx");  // the empty one is passed over
    EXPECT_STREQ(line.value("rgb"), "out.tga");
    EXPECT_EQ(line.value("dsi"), nullptr);    // a switch without a value
    EXPECT_EQ(line.value("quit"), nullptr);
    EXPECT_EQ(line.value("scen"), nullptr);   // the colon must follow the name
    EXPECT_TRUE(line.has_switch("scene"));
    EXPECT_TRUE(line.has_switch("scen"));     // prefix match
    EXPECT_TRUE(line.has_switch("quit"));
    EXPECT_TRUE(line.has_switch("dsi"));
    EXPECT_FALSE(line.has_switch("start"));
    EXPECT_FALSE(line.has_switch("x"));

    // Only "-scene:" with nothing after it: no value, but the switch.
    line.parse("lumivexon.exe -scene:");
    EXPECT_EQ(line.value("scene"), nullptr);
    EXPECT_TRUE(line.has_switch("scene"));
    // The program path itself is never looked at.
    line.parse("-scene:c:\\a.lvx");
    EXPECT_EQ(line.value("scene"), nullptr);
    EXPECT_FALSE(line.has_switch("scene"));
}

// Records (id, code) pairs in one shared vector, so the order in which observers are called can be
// checked.
class recording_observer_c : public win32_observer_c {
public:
    recording_observer_c(int32_t id, std::vector<std::pair<int32_t, int32_t>>& seen) : id(id), seen(seen) {}
    void notify(int32_t code) override { seen.push_back({id, code}); }
    int32_t id;
    std::vector<std::pair<int32_t, int32_t>>& seen;
};

// Answers every question with one button.
class answering_frame_c : public win32_doc_frame_c {
public:
    // Counts each question and answers with the fixed button, which is Cancel unless the test
    // changes it.
    int32_t doc_message(const char*, int32_t) override {
        ++questions;
        return answer;
    }
    bool doc_file_dialog(str_c&, const char*, const char*, bool) override { return false; }
    void set_title(const char*) override {}
    int32_t answer = DOC_ANSWER_CANCEL;
    int32_t questions = 0;
};

// Its storage hooks do nothing and succeed, so only its undo state affects the frame.
class plain_doc_c : public win32_doc_c {
public:
    using win32_doc_c::win32_doc_c;
    void restore(const win32_snapshot_c&) override {}
    std::unique_ptr<win32_snapshot_c> snapshot() override { return std::make_unique<win32_snapshot_c>(); }
    void close() override {}
    bool load(const char*) override { return true; }
    bool save(const char*) override { return true; }
};

// The quit code posted to this thread, or -1.
int32_t posted_quit() {
    // Drains every WM_QUIT message on the thread and keeps the last code. Calling it before on_end
    // discards any earlier quit.
    MSG msg;
    int32_t code = -1;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) code = int32_t(msg.wParam);
    return code;
}

TEST(SdiApp, priority_broadcast_and_the_close_question) {
    win32_app_sdi_c app(GetModuleHandleA(nullptr), "LUMIVEXON", nullptr);
    // The idle class is checked on the real process, and normal priority is restored before the
    // test goes on.
    win32_set_priority(app, false);
    EXPECT_FALSE(app.foreground);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), DWORD(IDLE_PRIORITY_CLASS));
    win32_set_priority(app, true);
    EXPECT_TRUE(app.foreground);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), DWORD(NORMAL_PRIORITY_CLASS));

    std::vector<std::pair<int32_t, int32_t>> seen;
    recording_observer_c a(1, seen), b(2, seen);
    win32_observer_c* pa = &a;
    win32_observer_c* pb = &b;
    // The list holds pointers to observer pointers, which win32_broadcast reads as
    // win32_observer_c**. pa and pb must therefore live as long as their entries.
    app.observers.add(&pa);
    app.observers.add(&pb);
    win32_broadcast(app, 1);
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}}));

    // An unsaved document: Cancel keeps the program, No lets it quit.
    answering_frame_c frame;
    auto doc = std::make_unique<plain_doc_c>(&frame);
    // One undo step makes the document count as modified, so closing asks a question.
    doc->push_undo();
    app.document = std::move(doc);
    posted_quit();
    // The answer is Cancel, so query_close refuses and no quit is posted.
    app.on_end(OZMSDK_DLG_CANCEL);
    EXPECT_EQ(frame.questions, 1);
    EXPECT_EQ(posted_quit(), -1);
    app.on_end(OZMSDK_DLG_OK);  // other ids are ignored
    EXPECT_EQ(frame.questions, 1);
    frame.answer = DOC_ANSWER_NO;
    app.on_end(OZMSDK_DLG_CANCEL);
    // The quit code is the id given to on_end.
    EXPECT_EQ(posted_quit(), OZMSDK_DLG_CANCEL);
}

TEST(SdiApp, caption_marks_unsaved_changes) {
    win32_app_sdi_c app(GetModuleHandleA(nullptr), "LUMIVEXON", nullptr);
    // The window must exist so that set_title has a caption to write.
    ASSERT_TRUE(app.create_dialog(GetModuleHandleA(nullptr), nullptr, "LUMIVEXON", 200, 100,
                                  OZMSDK_DLG_STYLE_RESIZABLE));
    answering_frame_c frame;
    app.document = std::make_unique<plain_doc_c>(&frame);
    char text[WIN32_WINDOW_TEXT_SIZE];
    // Only the part after the last backslash reaches the caption.
    app.set_title(R"(d:\scenes\room\kitchen.lvx)");
    win32_get_window_text(app.hwnd, text);
    EXPECT_STREQ(text, "LUMIVEXON - kitchen.lvx");
    app.document->push_undo();
    app.set_title(R"(d:\scenes\room\kitchen.lvx)");
    win32_get_window_text(app.hwnd, text);
    EXPECT_STREQ(text, "LUMIVEXON - kitchen.lvx*");
    app.set_title(nullptr);
    win32_get_window_text(app.hwnd, text);
    EXPECT_STREQ(text, "LUMIVEXON");
}

TEST(SdiApp, com_ole_and_winsock_start_and_stop) {
    // The startup returns 0 whatever the three calls report.
    EXPECT_EQ(win32_com_startup(), 0);
    // WinSock answers only once started.
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    if (s != INVALID_SOCKET) closesocket(s);
    win32_com_shutdown();
}

}  // namespace

#endif  // _WIN32
