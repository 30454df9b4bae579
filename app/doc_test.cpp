#include "app/doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/document.h"
#include "app/render_control.h"
#include "foundation/background_job.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/scene/companion_files_testing.h"
#include "render/scene/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"
#include "testing/quick_render.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

namespace {

const std::filesystem::path fixture_dir = lvx_test_data_dir;

// Answers the document's questions from a script and records them.
class scripted_frame_c : public win32_doc_frame_c {
public:
    int32_t doc_message(const char* text, int32_t style) override {
        messages.push_back(text);
        styles.push_back(style);
        return answer;
    }
    bool doc_file_dialog(str_c& out, const char*, const char*, bool save) override {
        ++(save ? save_dialogs : open_dialogs);
        if (chosen.empty()) return false;
        out.set(chosen.c_str());
        return true;
    }
    void set_title(const char* path) override { titles.push_back(path ? path : "(null)"); }

    int32_t answer = DOC_ANSWER_OK;
    std::string chosen;  // empty: the dialog is cancelled
    std::vector<std::string> messages;
    std::vector<int32_t> styles;
    std::vector<std::string> titles;
    int32_t open_dialogs = 0;
    int32_t save_dialogs = 0;
};

// A document whose state is one number; snapshots count themselves.
class number_snapshot_c : public win32_snapshot_c {
public:
    number_snapshot_c(int32_t value, int32_t& alive) : value(value), alive(alive) { ++alive; }
    ~number_snapshot_c() override { --alive; }
    int32_t value;
    int32_t& alive;
};

class number_doc_c : public win32_doc_c {
public:
    explicit number_doc_c(win32_doc_frame_c* frame, int32_t capacity = undo_capacity)
        : win32_doc_c(frame, capacity) {}
    void restore(const win32_snapshot_c& s) override { value = static_cast<const number_snapshot_c&>(s).value; }
    std::unique_ptr<win32_snapshot_c> snapshot() override {
        return std::make_unique<number_snapshot_c>(value, alive);
    }
    void close() override { ++closes; }
    bool load(const char* path) override {
        loads.push_back(path);
        return load_ok;
    }
    bool save(const char* path) override {
        saves.push_back(path);
        return save_ok;
    }
    str_c save_problem() const override { return str_c("%s", save_why.c_str()); }
    const char* filter() const override { return with_dialogs ? "Numbers\0*.num\0" : nullptr; }
    const char* default_extension() const override { return with_dialogs ? "num" : nullptr; }

    int32_t value = 0;
    int32_t alive = 0;
    int32_t closes = 0;
    bool load_ok = true;
    bool save_ok = true;
    bool with_dialogs = true;
    std::string save_why;
    std::vector<std::string> loads;
    std::vector<std::string> saves;
};

// Edits: the state becomes v after storing the one before.
void edit(number_doc_c& doc, int32_t v) {
    doc.push_undo();
    doc.value = v;
}

TEST(Undo, full_stack_drops_its_oldest_snapshot) {
    number_doc_c doc(nullptr);
    for (int32_t v = 1; v <= 17; ++v) edit(doc, v);  // stores 0 .. 16
    win32_undo_c& u = doc.undo_state();
    EXPECT_EQ(u.get_position(), 16);
    EXPECT_EQ(doc.alive, 16);
    EXPECT_EQ(static_cast<const number_snapshot_c*>(u.at(0))->value, 1);
    EXPECT_EQ(static_cast<const number_snapshot_c*>(u.at(15))->value, 16);

    // Undo from a full stack stores the present state in place of the
    // oldest and goes back one step; every step back to the oldest kept.
    ASSERT_TRUE(u.can_undo());
    doc.undo();
    EXPECT_EQ(doc.value, 16);
    int32_t steps = 1;
    while (u.can_undo()) {
        doc.undo();
        ++steps;
    }
    EXPECT_EQ(doc.value, 2);
    EXPECT_EQ(steps, 15);
    while (u.can_redo()) doc.redo();
    EXPECT_EQ(doc.value, 17);
    EXPECT_TRUE(doc.is_modified());
}

TEST(Undo, push_after_undo_drops_what_redo_could_reach) {
    number_doc_c doc(nullptr);
    edit(doc, 1);
    edit(doc, 2);
    edit(doc, 3);
    win32_undo_c& u = doc.undo_state();
    doc.undo();  // stores 3
    doc.undo();
    EXPECT_EQ(doc.value, 1);
    EXPECT_EQ(doc.closes, 2);
    EXPECT_EQ(u.get_top(), 4);
    ASSERT_TRUE(u.can_redo());
    doc.redo();
    EXPECT_EQ(doc.value, 2);

    edit(doc, 20);  // stores 2 at position 2; 3 is gone
    EXPECT_EQ(u.get_position(), 3);
    EXPECT_EQ(u.get_top(), 3);
    EXPECT_FALSE(u.can_redo());
    EXPECT_EQ(doc.alive, 3);  // 0, 1, 2
    doc.undo();
    EXPECT_EQ(doc.value, 2);
    doc.redo();
    EXPECT_EQ(doc.value, 20);

    // Nothing to undo or redo: nothing happens.
    number_doc_c fresh(nullptr);
    EXPECT_FALSE(fresh.undo_state().can_undo());
    fresh.undo();
    fresh.redo();
    EXPECT_EQ(fresh.closes, 0);
    EXPECT_FALSE(fresh.is_modified());
}

TEST(Undo, single_entry_stack_has_no_undo_once_full) {
    number_doc_c doc(nullptr, 1);
    edit(doc, 1);
    // Storing the present state would drop the only snapshot.
    EXPECT_FALSE(doc.undo_state().can_undo());
}

TEST(Document, open_names_the_document_and_clears_the_undo_stack) {
    scripted_frame_c frame;
    number_doc_c doc(&frame);
    EXPECT_TRUE(doc.unnamed());
    edit(doc, 1);
    frame.answer = DOC_ANSWER_NO;
    ASSERT_TRUE(doc.open("c:\\scenes\\a.num"));
    EXPECT_EQ(frame.messages, std::vector<std::string>{"Save changes to the current document?"});
    EXPECT_STREQ(doc.name(), "c:\\scenes\\a.num");
    EXPECT_FALSE(doc.is_modified());
    EXPECT_EQ(doc.alive, 0);
    EXPECT_EQ(doc.closes, 1);
    EXPECT_EQ(frame.titles.back(), "c:\\scenes\\a.num");

    // A changed document whose changes the user drops (No), then a load
    // that fails part way: the failure names the file and leaves no
    // document, neither changed nor named, so that a later Save asks for a
    // path instead of writing what was read in part over the old file.
    edit(doc, 2);
    doc.load_ok = false;
    frame.messages.clear();
    frame.styles.clear();
    frame.titles.clear();
    EXPECT_FALSE(doc.open("c:\\scenes\\b.num"));
    EXPECT_EQ(frame.messages, (std::vector<std::string>{"Save changes to the current document?",
                                                        "Could not load the document\n\nc:\\scenes\\b.num"}));
    EXPECT_EQ(frame.styles, (std::vector<int32_t>{DOC_MSB_YESNOCANCEL, DOC_MSB_FAILURE}));
    EXPECT_EQ(doc.closes, 2);
    EXPECT_FALSE(doc.is_modified());
    EXPECT_TRUE(doc.unnamed());
    EXPECT_EQ(frame.titles, std::vector<std::string>{"(null)"});
    EXPECT_TRUE(doc.query_close());
    const size_t dialogs = size_t(frame.save_dialogs);
    EXPECT_FALSE(doc.save_current());  // the save dialog, cancelled
    EXPECT_EQ(size_t(frame.save_dialogs), dialogs + 1);
    EXPECT_TRUE(doc.saves.empty());

    // No path and a cancelled dialog: nothing happens, nothing is said.
    frame.messages.clear();
    EXPECT_FALSE(doc.open(nullptr));
    EXPECT_EQ(frame.open_dialogs, 1);
    EXPECT_TRUE(frame.messages.empty());
    EXPECT_EQ(doc.closes, 2);
}

TEST(Document, unsaved_changes_question) {
    struct case_t {
        int32_t answer;
        bool save_ok;
        bool goes;  // the question lets the document go
        size_t saves;
    };
    const case_t cases[] = {
        {DOC_ANSWER_CANCEL, true, false, 0},
        {DOC_ANSWER_NO, true, true, 0},
        {DOC_ANSWER_YES, true, true, 1},
        // A failed save keeps the document open with its changes, for a
        // close as for another document: they may still be saved elsewhere.
        {DOC_ANSWER_YES, false, false, 1},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << (c.save_ok ? "" : ", the save failing"));
        scripted_frame_c frame;
        frame.answer = c.answer;
        // A named document with an unsaved edit.
        auto edited = [&] {
            auto doc = std::make_unique<number_doc_c>(&frame);
            EXPECT_TRUE(doc->open("old.num"));
            edit(*doc, 1);
            doc->save_ok = c.save_ok;
            frame.messages.clear();
            frame.styles.clear();
            return doc;
        };
        // A close, and another document.
        const struct {
            bool opens;
            std::function<bool(number_doc_c&)> run;
        } ends[] = {
            {false, [](number_doc_c& doc) { return doc.query_close(); }},
            {true, [](number_doc_c& doc) { return doc.open("new.num"); }},
        };
        for (const auto& end : ends) {
            SCOPED_TRACE(end.opens ? "open" : "close");
            auto doc = edited();
            EXPECT_EQ(end.run(*doc), c.goes);
            EXPECT_EQ(doc->saves, std::vector<std::string>(c.saves, "old.num"));
            std::vector<std::string> said{"Save changes to the current document?"};
            if (!c.save_ok) said.push_back("Could not save the document\n\nold.num");
            EXPECT_EQ(frame.messages, said);
            if (!c.save_ok) {
                EXPECT_EQ(frame.styles.back(), DOC_MSB_FAILURE);
            }
            if (c.goes) {
                EXPECT_STREQ(doc->name(), end.opens ? "new.num" : "old.num");
                EXPECT_EQ(doc->is_modified(), !end.opens && !c.saves);
                continue;
            }
            // Open and changed: the edit, its undo step and the name.
            EXPECT_TRUE(doc->is_modified());
            EXPECT_EQ(doc->closes, 1);  // the first open's
            EXPECT_EQ(doc->value, 1);
            EXPECT_TRUE(doc->undo_state().can_undo());
            EXPECT_STREQ(doc->name(), "old.num");
            EXPECT_EQ(doc->loads, std::vector<std::string>{"old.num"});
            if (c.save_ok) continue;
            // Saved elsewhere, the changes are safe.
            doc->save_ok = true;
            frame.chosen = "elsewhere.num";
            EXPECT_TRUE(doc->save_as());
            EXPECT_EQ(doc->saves.back(), "elsewhere.num");
            EXPECT_FALSE(doc->is_modified());
            EXPECT_TRUE(doc->query_close());
        }
    }
}

TEST(Document, save_and_save_as) {
    scripted_frame_c frame;
    number_doc_c doc(&frame);
    edit(doc, 1);
    // Unnamed: save-as, whose dialog is cancelled without a message.
    EXPECT_FALSE(doc.save_current());
    EXPECT_EQ(frame.save_dialogs, 1);
    EXPECT_TRUE(frame.messages.empty());
    EXPECT_TRUE(doc.is_modified());

    frame.chosen = "d:\\out\\b.num";
    EXPECT_TRUE(doc.save_current());
    EXPECT_STREQ(doc.name(), "d:\\out\\b.num");
    EXPECT_FALSE(doc.is_modified());
    EXPECT_EQ(frame.titles.back(), "d:\\out\\b.num");

    edit(doc, 2);
    doc.save_ok = false;
    doc.save_why = "the disk is full";
    // Which file, and why.
    EXPECT_FALSE(doc.save_current());
    EXPECT_EQ(frame.messages, std::vector<std::string>{"Could not save the document\n\nd:\\out\\b.num\n\nthe disk is full"});
    EXPECT_TRUE(doc.is_modified());
    // A reason that names the file names it once.
    frame.messages.clear();
    doc.save_why = "Could not create scene file d:\\out\\b.num: it is a folder";
    EXPECT_FALSE(doc.save_current());
    EXPECT_EQ(frame.messages, std::vector<std::string>{"Could not save the document\n\nCould not create scene file "
                                                       "d:\\out\\b.num: it is a folder"});

    // Without a filter the document's own browse is asked, which refuses.
    doc.with_dialogs = false;
    EXPECT_FALSE(doc.save_as());
    EXPECT_EQ(frame.save_dialogs, 2);

    // "unnamed.document" in any case counts as unnamed.
    number_doc_c other(&frame);
    ASSERT_TRUE(other.open("UnNamed.Document"));
    EXPECT_TRUE(other.unnamed());
}

// save_current in two halves around a save whose files are written
// elsewhere: the path is the document's name, or the one chosen for an
// unnamed document; a change made in between, with or without an undo
// step, is not in the file and keeps the document modified.
TEST(Document, a_change_made_while_a_save_runs_keeps_the_document_modified) {
    scripted_frame_c frame;
    number_doc_c doc(&frame);
    edit(doc, 1);
    frame.chosen = "d:\\b.num";
    const struct {
        const char* what;
        std::function<void()> change;
        bool modified;  // after the save
    } betweens[] = {
        {"nothing", [] {}, false},
        {"a change without snapshot", [&] { doc.mark_modified(); }, true},
        {"an edit", [&] { edit(doc, 2); }, true},
    };
    for (const auto& between : betweens) {
        SCOPED_TRACE(between.what);
        doc.mark_modified();
        str_c path;
        ASSERT_TRUE(doc.save_begin(path));
        EXPECT_STREQ(path.c_str(), "d:\\b.num");
        between.change();
        EXPECT_TRUE(doc.save_end(path.c_str(), doc.save(path.c_str())));
        EXPECT_STREQ(doc.name(), "d:\\b.num");
        EXPECT_EQ(doc.is_modified(), between.modified);
    }
    EXPECT_EQ(frame.save_dialogs, 1);  // the unnamed document's first save alone
}

// A change made without a snapshot (the program's document keeps none):
// the question comes before closing and opening until a save or a load.
TEST(Document, changes_without_snapshots_ask_before_closing_until_saved_or_loaded) {
    scripted_frame_c frame;
    frame.answer = DOC_ANSWER_CANCEL;
    number_doc_c doc(&frame);
    ASSERT_TRUE(doc.open("d:\\a.num"));
    EXPECT_TRUE(doc.query_close());
    EXPECT_TRUE(frame.messages.empty());

    frame.titles.clear();
    doc.mark_modified();
    doc.mark_modified();
    EXPECT_TRUE(doc.is_modified());
    EXPECT_EQ(doc.undo_state().get_position(), 0);  // no snapshot taken
    EXPECT_EQ(frame.titles, std::vector<std::string>{"d:\\a.num"}) << "the title is set once, with the mark";
    EXPECT_FALSE(doc.query_close());
    EXPECT_FALSE(doc.open("d:\\b.num"));
    EXPECT_EQ(frame.messages, std::vector<std::string>(2, "Save changes to the current document?"));

    EXPECT_TRUE(doc.save_current());
    EXPECT_FALSE(doc.is_modified());
    EXPECT_EQ(frame.titles.back(), "d:\\a.num");
    EXPECT_TRUE(doc.query_close());

    doc.mark_modified();
    frame.answer = DOC_ANSWER_NO;
    ASSERT_TRUE(doc.open("d:\\b.num"));
    EXPECT_FALSE(doc.is_modified());
    frame.messages.clear();
    EXPECT_TRUE(doc.query_close());
    EXPECT_TRUE(frame.messages.empty());
}

// Counts its runs and its deletion.
class counting_action_c : public lx_action_c {
public:
    counting_action_c(int32_t id, std::vector<int32_t>& ran, int32_t& deleted) : id(id), ran(ran), deleted(deleted) {}
    ~counting_action_c() override { ++deleted; }
    void get_name(char* out, int32_t size) const override { std::snprintf(out, size, "action %d", id); }
    void execute() override { ran.push_back(id); }
    int32_t id;
    std::vector<int32_t>& ran;
    int32_t& deleted;
};

TEST(DocumentActions, run_in_order_or_are_dropped_unrun) {
    std::vector<int32_t> ran;
    int32_t deleted = 0;
    lx_doc_c doc(nullptr, nullptr, nullptr);
    for (int32_t i = 1; i <= 3; ++i) doc.queue_action(std::make_unique<counting_action_c>(i, ran, deleted));
    doc.run_actions(true);
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(doc.queued_actions(), 0);

    doc.queue_action(std::make_unique<counting_action_c>(4, ran, deleted));
    doc.run_actions(false);
    EXPECT_EQ(deleted, 4);

    doc.queue_action(std::make_unique<counting_action_c>(5, ran, deleted));
    doc.queue_action(std::make_unique<counting_action_c>(6, ran, deleted));
    doc.close();
    EXPECT_EQ(deleted, 6);
    EXPECT_EQ(doc.queued_actions(), 0);

    {
        lx_doc_c dying(nullptr, nullptr, nullptr);
        dying.queue_action(std::make_unique<counting_action_c>(7, ran, deleted));
    }
    EXPECT_EQ(deleted, 7);
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 2, 3}));
}

TEST(DocumentActions, queue_from_another_thread_while_draining) {
    std::vector<int32_t> ran;
    int32_t deleted = 0;
    lx_doc_c doc(nullptr, nullptr, nullptr);
    std::atomic<bool> go{false};
    std::thread producer([&] {
        while (!go) std::this_thread::yield();
        for (int32_t i = 0; i < 200; ++i) doc.queue_action(std::make_unique<counting_action_c>(i, ran, deleted));
    });
    go = true;
    int32_t drains = 0;
    while (deleted < 200 && drains < 1000000) {
        doc.run_actions(true);
        ++drains;
    }
    producer.join();
    doc.run_actions(true);
    ASSERT_EQ(ran.size(), 200u);
    for (int32_t i = 0; i < 200; ++i) EXPECT_EQ(ran[i], i);
}

// Records the render states as the host reports them.
class state_view_c : public lx_context_view_c {
public:
    void update_commands() override {
        const int32_t s = host->render_state();
        {
            // Commands are redrawn at other times too (a start asked for,
            // before its state changes): changes from idle only.
            std::lock_guard<std::mutex> lock(mutex);
            if ((states.empty() ? RENDER_STATE_IDLE : states.back()) == s) return;
            states.push_back(s);
        }
        if (on_state) on_state(s);
    }
    void refresh_animation_bar() override { ++animation_refreshes; }

    lx_context_c* host = nullptr;
    std::mutex mutex;
    std::vector<int32_t> states;
    std::function<void(int32_t)> on_state;
    std::atomic<int32_t> animation_refreshes{0};
};

// Lines from any thread, as the program's render log takes them: closing
// may log while a stop still does.
class locked_trace_c : public trace_lines_c {
public:
    void reset() override {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        trace_lines_c::reset();
    }
    LVX_PRINTF_FORMAT(2, 3) void error(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        str_c text;
        text.vprintf(format, args);
        va_end(args);
        std::lock_guard<std::recursive_mutex> lock(mutex);
        trace_lines_c::error("%s", text.c_str());
    }
    LVX_PRINTF_FORMAT(2, 3) void warning(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        str_c text;
        text.vprintf(format, args);
        va_end(args);
        std::lock_guard<std::recursive_mutex> lock(mutex);
        trace_lines_c::warning("%s", text.c_str());
    }

protected:
    void line(const char* text) override {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        trace_lines_c::line(text);
    }

private:
    std::recursive_mutex mutex;
};

// Knows when the close has said that its wait for the stop ran out.
class close_log_c : public locked_trace_c {
public:
    std::atomic<bool> warned{false};
    // Holds the calling thread (a stop under way) until the close has
    // warned, or the test's hang guard has passed.
    void wait_for_the_warning() const {
        while (!warned && hang_guard_left_ms() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

protected:
    void line(const char* text) override {
        locked_trace_c::line(text);
        if (std::strstr(text, "the render has not ended")) warned = true;
    }
};

// The program's host with a hook after each sample it has taken in, on the
// worker's thread: where a test places a stop inside a frame.
class hooked_host_c : public lx_context_c {
public:
    using lx_context_c::lx_context_c;
    void sample_done(int32_t worker, int32_t x, int32_t y) override {
        lx_context_c::sample_done(worker, x, y);
        if (after_sample) after_sample();
    }
    // Set while no render runs.
    std::function<void()> after_sample;
};

// Opens once; a wait ends when it has, or when the hang guard has passed.
class gate_c {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            opened = true;
        }
        signal.notify_all();
    }
    bool wait() {
        std::unique_lock<std::mutex> lock(mutex);
        return signal.wait_for(lock, hang_guard_left(), [this] { return opened; });
    }

private:
    std::mutex mutex;
    std::condition_variable signal;
    bool opened = false;
};

// The sample scene copied into a scratch folder, whose outputs land there.
class DocumentScene : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        const std::filesystem::path from = fixture_dir / "scenes" / "outdoor";
        // File by file: a directory copy into an existing folder fails on
        // some runtimes.
        std::filesystem::create_directories(root / "frames");
        for (const char* file : {"outdoor.lvx", "frames/frame_000_00.bin"})
            std::filesystem::copy_file(from / file, root / file);
        scene_path = at("outdoor.lvx");
        view.host = &host;
        // Worker 0's every sample is a millisecond, so the finish test runs.
        host.set_tick_source([this] { return ++ticks; });
    }

    std::vector<int32_t> states() {
        std::lock_guard<std::mutex> lock(view.mutex);
        return view.states;
    }

    // Appends frames like the scene's one, each with a companion file of
    // its own; a frame's camera looks along the given direction, or as the
    // first one's does for an empty one.
    void add_frames(const std::vector<std::array<double, 3>>& looks) {
        std::string text = read("outdoor.lvx");
        const size_t frame = text.find("frameDef");
        const size_t material = text.find("// Material 0");
        ASSERT_NE(frame, std::string::npos);
        ASSERT_NE(material, std::string::npos);
        const std::string first = text.substr(frame, material - frame);
        const std::string forward = "wfwdx 0.59809\n\t\t\twfwdy 0.79745\n\t\t\twfwdz -0.07975";
        ASSERT_NE(first.find(forward), std::string::npos);
        std::string added;
        for (size_t i = 0; i < looks.size(); ++i) {
            std::string copy = first;
            const auto& [x, y, z] = looks[i];
            if (x || y || z) {
                char way[96];
                std::snprintf(way, sizeof way, "wfwdx %.5f\n\t\t\twfwdy %.5f\n\t\t\twfwdz %.5f", x, y, z);
                copy.replace(copy.find(forward), forward.size(), way);
            }
            added += copy;
            char companion[32];
            std::snprintf(companion, sizeof companion, "frame_%03d_00.bin", int(i + 1));
            std::filesystem::copy_file(root / "frames" / "frame_000_00.bin", root / "frames" / companion);
        }
        text.insert(material, added);
        write("outdoor.lvx", text);
    }

    std::string scene_path;
    trace_lines_c trace;
    std::atomic<int32_t> ticks{1000};
    state_view_c view;
    hooked_host_c host{&view};
};

TEST_F(DocumentScene, load_save_round_trip) {
    lx_doc_c doc(nullptr, &host, &trace);
    ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
    ASSERT_TRUE(doc.scene_loaded());
    lvx_scene_c& scene = doc.engine()->scene();
    const int32_t frames = scene.frames.cnt();
    const int32_t materials = scene.materials.cnt();
    EXPECT_GT(frames, 0);

    // Saved elsewhere, read back and saved again: the same text.
    std::filesystem::create_directories(root / "a");
    std::filesystem::create_directories(root / "b");
    ASSERT_TRUE(doc.save(at("a/copy.lvx").c_str()));
    ASSERT_TRUE(doc.open(at("a/copy.lvx").c_str())) << trace.text();
    EXPECT_EQ(doc.engine()->scene().frames.cnt(), frames);
    EXPECT_EQ(doc.engine()->scene().materials.cnt(), materials);
    ASSERT_TRUE(doc.save(at("b/copy.lvx").c_str()));
    EXPECT_EQ(without_text_stamp(read("a/copy.lvx")), without_text_stamp(read("b/copy.lvx")));
    EXPECT_TRUE(std::filesystem::exists(root / "b" / "frames" / "frame_000_00.bin"));

    // A file that is not there: the message with the file and why, no
    // scene, the name kept.
    scripted_frame_c frame;
    lx_doc_c other(&frame, &host, &trace);
    const std::string missing = at("missing.lvx");
    EXPECT_FALSE(other.open(missing.c_str()));
    const std::string why = "cannot read \"" + missing + "\": the file does not exist";
    EXPECT_EQ(frame.messages, std::vector<std::string>{"Could not load the document\n\n" + why});
    EXPECT_FALSE(other.scene_loaded());
    EXPECT_TRUE(other.unnamed());
    EXPECT_FALSE(other.start_render(true));  // a partly read scene is not rendered
    EXPECT_FALSE(other.save(at("partial.lvx").c_str()));  // nor written
    EXPECT_FALSE(std::filesystem::exists(root / "partial.lvx"));
}

// The program's open in two halves around a read on a job's thread: the
// old scene is gone before the read, the document stays untouched while the
// scene is read (its bytes counted as they come), and the read scene
// becomes the document's on the owner's thread, named, with its lines in
// the log; a read that fails leaves neither a scene nor a name.
TEST_F(DocumentScene, a_scene_read_on_a_jobs_thread_becomes_the_documents_on_its_owners) {
    scripted_frame_c frame;
    lx_doc_c doc(&frame, &host, &trace);
    ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
    background_job_c job;
    const struct {
        std::string path;
        bool loads;
    } cases[] = {{scene_path, true}, {at("missing.lvx"), false}};
    for (const auto& c : cases) {
        str_c path;
        ASSERT_TRUE(doc.open_begin(c.path.c_str(), path));
        EXPECT_FALSE(doc.scene_loaded());
        EXPECT_EQ(doc.engine(), nullptr);
        lx_scene_read_t read;
        ASSERT_TRUE(job.start("Loading", [&](progress_c& progress) { read = lx_doc_c::read_scene(path.c_str(), &progress); },
                              [] {}));
        job.wait();
        EXPECT_FALSE(doc.scene_loaded());
        EXPECT_EQ(doc.open_end(path.c_str(), doc.take_scene(path.c_str(), std::move(read))), c.loads) << c.path;
        EXPECT_EQ(doc.scene_loaded(), c.loads);
        EXPECT_EQ(doc.engine() != nullptr, c.loads);
        EXPECT_STREQ(doc.name(), c.loads ? c.path.c_str() : "");
        if (!c.loads) continue;
        const auto bytes = int64_t(std::filesystem::file_size(root / "frames" / "frame_000_00.bin"));
        EXPECT_EQ(job.progress().total(), bytes);
        EXPECT_EQ(job.progress().done(), bytes);
        EXPECT_TRUE(doc.save(at("again.lvx").c_str()));
    }
}

// Saved under its own name the scene writes its text alone: the companion
// file it was read from stays as it is. Saved as another file, its files
// written on a job's thread as the program does it, the whole scene goes
// there, and the scene reads its geometry from there: the first folder may
// go, and the next save there is the text alone again.
TEST_F(DocumentScene, a_save_under_the_scenes_name_writes_the_text_alone_and_one_elsewhere_the_whole_scene) {
    lx_doc_c doc(nullptr, &host, &trace);
    ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
    const std::string companion = read("frames/frame_000_00.bin");
    ASSERT_TRUE(doc.save(scene_path.c_str())) << trace.text();
    EXPECT_EQ(read("frames/frame_000_00.bin"), companion);
    EXPECT_EQ(text_stamp_of(read("outdoor.lvx")), "");  // as the exporter wrote it

    const std::string moved = at("b/moved.lvx");
    lx_scene_write_t write = doc.begin_save(moved.c_str());
    ASSERT_TRUE(write);
    EXPECT_FALSE(doc.begin_save(scene_path.c_str()));  // one save at a time
    EXPECT_STREQ(doc.save_problem().c_str(), "the scene is already being saved");
    background_job_c job;
    ASSERT_TRUE(job.start("Saving", [&](progress_c& progress) { lx_doc_c::write_scene(*write, &progress); }, [] {}));
    job.wait();
    EXPECT_EQ(job.progress().total(), doc.engine()->scene().frames[0]->objects.cnt());
    EXPECT_EQ(job.progress().done(), job.progress().total());
    ASSERT_TRUE(doc.end_save(std::move(write))) << trace.text();
    const std::string stamp = text_stamp_of(read("b/moved.lvx"));
    EXPECT_EQ(companion_stamp_of(read("b/frames/frame_000_00.bin")), stamp);
    EXPECT_EQ(without_companion_stamp(read("b/frames/frame_000_00.bin")), companion);

    std::filesystem::remove_all(root / "frames");
    lvx_frame_c& frame = *doc.engine()->scene().current();
    frame.deactivate();
    ASSERT_TRUE(frame.activate()) << frame.error.c_str();
    const std::string moved_companion = read("b/frames/frame_000_00.bin");
    ASSERT_TRUE(doc.save(moved.c_str())) << trace.text();
    EXPECT_EQ(read("b/frames/frame_000_00.bin"), moved_companion);
    EXPECT_EQ(text_stamp_of(read("b/moved.lvx")), stamp);
    lvx_scene_c reread;
    EXPECT_TRUE(reread.load(moved.c_str(), &trace)) << trace.text();
}

// A scene that cannot be loaded: the message names the file once, and says
// why with the load's first error, where in the file without the file's
// name again; a good scene afterwards leaves nothing to say.
TEST_F(DocumentScene, a_failed_load_names_the_file_and_its_first_error) {
    const std::string cut = at("cut.lvx"), empty = at("empty.lvx");
    const struct {
        const char* name;
        const char* text;
        std::string why, told;
    } cases[] = {
        {"cut.lvx", "// a scene cut short\nscene\n{\n\tframes = {\n", "line 5: syntax error at the end of the text",
         "Could not load the document\n\n" + cut + "\n\nline 5: syntax error at the end of the text"},
        {"empty.lvx", "render\n{\n\tcpu_threads 2\n}\n", "Scene file " + empty + " holds no frame",
         "Could not load the document\n\nScene file " + empty + " holds no frame"},
    };
    for (const auto& c : cases) {
        const std::string path = write(c.name, c.text);
        scripted_frame_c frame;
        lx_doc_c doc(&frame, &host, &trace);
        EXPECT_FALSE(doc.open(path.c_str())) << c.name;
        EXPECT_EQ(doc.load_problem().c_str(), c.why) << c.name;
        EXPECT_EQ(frame.messages, std::vector<std::string>{c.told}) << c.name;
        EXPECT_EQ(frame.styles, std::vector<int32_t>{DOC_MSB_FAILURE}) << c.name;
        // The message is the failure's one report: the load's errors stay
        // out of the log.
        EXPECT_EQ(trace.text().find("error:"), std::string::npos) << trace.text();
        ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
        EXPECT_STREQ(doc.load_problem().c_str(), "");
    }
}

// Whatever else reads the scene lets go of it before another scene is
// opened: the hook runs while the old scene and the queue are still there.
TEST_F(DocumentScene, opening_another_scene_runs_the_close_hook_while_the_old_scene_lives) {
    std::vector<int32_t> ran;
    int32_t deleted = 0;
    int32_t calls = 0;
    const lvx_engine_c* first = nullptr;
    lx_doc_c doc(nullptr, &host, &trace);
    ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
    first = doc.engine();
    doc.queue_action(std::make_unique<counting_action_c>(1, ran, deleted));
    doc.before_close = [&] {
        ++calls;
        EXPECT_EQ(doc.engine(), first);
        EXPECT_EQ(doc.queued_actions(), 1);
    };
    ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(ran.empty());
    doc.before_close = nullptr;
}

TEST_F(DocumentScene, render_runs_through_the_host_to_its_outputs) {
    lx_doc_c doc(nullptr, &host, &trace);
    EXPECT_FALSE(doc.start_render(true));  // no scene yet, and the log says so
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"error: The render cannot start: no scene is loaded"}));
    trace.lines.clear();
    ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
    make_quick_render(doc.engine()->scene());
    ASSERT_TRUE(doc.start_render(true));
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_EQ(doc.render_state(), 0);
    EXPECT_TRUE(doc.idle());
    EXPECT_TRUE(host.finished());
    EXPECT_EQ(trace.error_count, 0) << trace.text();
    EXPECT_EQ(states(), (std::vector<int32_t>{-1, 1, -3, 0}));
    EXPECT_TRUE(std::filesystem::exists(root / "output_001_color.tga"));
    EXPECT_TRUE(std::filesystem::exists(root / "output.dsi"));
    const std::string log = trace.text();
    EXPECT_NE(log.find("[B]Flushing output..."), std::string::npos) << log;
    EXPECT_NE(log.find("Running time: "), std::string::npos) << log;
}

TEST_F(DocumentScene, finished_frame_of_a_sequence_starts_the_next_frame) {
    add_frames({{}});
    lx_doc_c doc(nullptr, &host, &trace);
    ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
    lvx_scene_c& scene = doc.engine()->scene();
    make_quick_render(scene);
    // The sequence "1, 2", already at its first entry: restart false keeps
    // that position, so two renders follow.
    scene.output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SEQUENCE);
    scene.sequence.numbers.resize(0);
    scene.sequence.numbers.add(1);
    scene.sequence.numbers.add(2);
    scene.sequence.cursor = 1;
    ASSERT_TRUE(doc.start_render(false));
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_EQ(states(), (std::vector<int32_t>{-1, 1, -3, -1, 1, -3, 0}));
    EXPECT_EQ(view.animation_refreshes, 1);
    EXPECT_EQ(scene.current_frame, 1);
}

TEST_F(DocumentScene, frame_whose_companion_file_is_missing_or_damaged_is_an_error_and_not_rendered) {
    // A second frame like the first, read from frames/frame_001_00.bin.
    std::string text = read("outdoor.lvx");
    const size_t frame = text.find("frameDef");
    const size_t material = text.find("// Material 0");
    ASSERT_NE(frame, std::string::npos);
    ASSERT_NE(material, std::string::npos);
    text.insert(material, text.substr(frame, material - frame));
    write("outdoor.lvx", text);
    const std::string good = read("frames/frame_000_00.bin");

    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        std::filesystem::remove(root / "frames" / "frame_001_00.bin");
        // Cut inside the first object's vertices.
        if (damaged) write("frames/frame_001_00.bin", good.substr(0, 100));
        for (const char* name : {"output_001_color.tga", "output.dsi"}) std::filesystem::remove(root / name);
        trace.reset();
        trace.lines.clear();
        {
            std::lock_guard<std::mutex> lock(view.mutex);
            view.states.clear();
        }

        // The full range: the first frame renders and is written, the
        // second ends the animation with an error.
        lx_doc_c doc(nullptr, &host, &trace);
        ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
        ASSERT_EQ(doc.engine()->scene().frames.cnt(), 2);
        make_quick_render(doc.engine()->scene());
        doc.engine()->scene().output_block.set_int(OUTPUT_ANIMATION, ANIMATION_FULL_RANGE);
        ASSERT_TRUE(doc.start_render(true));
        ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
        EXPECT_EQ(states(), (std::vector<int32_t>{-1, 1, -3, 0}));
        EXPECT_EQ(view.animation_refreshes, 0);
        EXPECT_EQ(trace.error_count, 1) << trace.text();
        const std::string log = trace.text();
        EXPECT_NE(log.find(std::string("error: frame 2 cannot be rendered: ") +
                           (damaged ? "Damaged companion file " : "Could not open companion file ")),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("frame_001_00.bin"), std::string::npos) << log;
        EXPECT_TRUE(std::filesystem::exists(root / "output_001_color.tga"));
        for (const auto& entry : std::filesystem::directory_iterator(root))
            EXPECT_EQ(entry.path().filename().string().find("output_002"), std::string::npos) << entry.path();

        // A render that begins on that frame is not started.
        ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
        lvx_scene_c& scene = doc.engine()->scene();
        make_quick_render(scene);
        scene.output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SEQUENCE);
        scene.output_block.set_text(OUTPUT_SEQUENCE, "2");
        std::filesystem::remove(root / "output.dsi");
        EXPECT_FALSE(doc.start_render(true));
        EXPECT_TRUE(host.wait_until_idle(hang_guard_left_ms()));
        EXPECT_EQ(trace.error_count, 2) << trace.text();
        EXPECT_FALSE(std::filesystem::exists(root / "output.dsi"));
        EXPECT_FALSE(std::filesystem::exists(root / "output_002_color.tga"));
    }
}

TEST_F(DocumentScene, stop_during_a_sequence_ends_idle_without_another_frame) {
    add_frames({{}, {}});
    lx_doc_c doc(nullptr, &host, &trace);
    ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
    lvx_scene_c& scene = doc.engine()->scene();
    make_quick_render(scene);
    scene.kernels[RENDER_KERNEL_TOON]->clear_limits();  // only Stop ends it
    scene.output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SEQUENCE);
    scene.sequence.numbers.resize(0);
    for (int32_t i = 1; i <= 3; ++i) scene.sequence.numbers.add(i);
    scene.sequence.cursor = 1;
    view.on_state = [&](int32_t s) {
        if (s == RENDER_STATE_RUNNING) doc.start_flush(true);
    };
    ASSERT_TRUE(doc.start_render(false));
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    view.on_state = nullptr;
    EXPECT_EQ(states(), (std::vector<int32_t>{-1, 1, -2, 0}));
    EXPECT_EQ(view.animation_refreshes, 0);
    EXPECT_FALSE(host.finished());
}

// Stop is on from the Start click, while the start still waits for the
// image that an autosave or a save holds, the state still idle; pressed
// there, once, it keeps the render from running.
TEST_F(DocumentScene, a_stop_while_the_start_waits_keeps_the_render_from_running) {
    lx_doc_c doc(nullptr, &host, &trace);
    ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
    make_quick_render(doc.engine()->scene());
    EXPECT_FALSE(lx_render_can_stop(host)) << "nothing to stop";
    {
        const std::unique_lock<std::mutex> held = host.lock_images();
        ASSERT_TRUE(doc.start_render(true));
        EXPECT_EQ(doc.render_state(), RENDER_STATE_IDLE);
        EXPECT_TRUE(lx_render_can_stop(host));
        doc.start_flush(true);
        EXPECT_FALSE(lx_render_can_stop(host)) << "pressed once";
    }
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    const std::vector<int32_t> seen = states();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), RENDER_STATE_RUNNING), 0) << "the render ran";
    EXPECT_FALSE(lx_render_can_stop(host));
    EXPECT_EQ(trace.error_count, 0) << trace.text();
}

// The mean of each colour channel of an uncompressed 24-bit TGA, read
// here byte by byte.
std::vector<double> tga_channel_means(const std::string& bytes) {
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 24) return {};
    const size_t first = 18 + uint8_t(bytes[0]);
    std::vector<double> sums(3, 0.0);
    for (size_t i = first; i < bytes.size(); ++i) sums[(i - first) % 3] += uint8_t(bytes[i]);
    const double pixels = double(bytes.size() - first) / 3;
    for (double& sum : sums) sum /= pixels;
    return sums;
}

double largest_difference(const std::vector<double>& a, const std::vector<double>& b) {
    double largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

std::string color_output(int32_t frame_number) {
    char name[32];
    std::snprintf(name, sizeof name, "output_%03d_color.tga", int(frame_number));
    return name;
}

// A Stop in a sequence, wherever it lands, leaves Resume going on with the
// frame it stopped in, adding to that frame's own samples, then with the
// frames after it, whichever frame the animation bar shows meanwhile: the
// earlier frames' outputs are not written again, and each later frame's
// output holds that frame alone. The test places each stop: inside the
// second frame once it holds samples (its workers wait after their first
// sample until the stop has them), or between the first and the second
// frame (asked for with the Stop button while the first frame's finish is
// under way, it lands once the animation has moved on, before the second
// frame starts). The
// stopped frame comes back as the stop left it, or from its frame-buffer
// file loaded in the scene opened again (the bar on the first frame),
// which says which frame it holds; a file of an earlier writer does not
// say, and Resume asks before it adds the samples to the frame the bar
// shows.
TEST_F(DocumentScene, resume_goes_on_with_the_stopped_frame_and_the_rest_of_the_sequence) {
    // Three frames: the scene seen the way it is, straight up and straight
    // down.
    add_frames({{0, 0, 1}, {0, 0, -1}});
    lx_doc_c doc(nullptr, &host, &trace);
    lvx_scene_c* scene = nullptr;
    const auto open = [&] {
        ASSERT_TRUE(doc.open(scene_path.c_str())) << trace.text();
        scene = &doc.engine()->scene();
        ASSERT_EQ(scene->frames.cnt(), 3);
        make_quick_render(*scene);
        scene->output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SEQUENCE);
    };
    const auto start = [&](const std::string& sequence) {
        scene->output_block.set_text(OUTPUT_SEQUENCE, sequence.c_str());
        ASSERT_EQ(lx_render_start(doc, host, [] { return true; }), LX_START_STARTED);
        ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    };
    open();

    // Each frame alone, from an empty frame buffer.
    std::vector<std::vector<double>> alone;
    for (int32_t n = 1; n <= 3; ++n) {
        start(std::to_string(n));
        alone.push_back(tga_channel_means(read(color_output(n))));
        ASSERT_EQ(alone.back().size(), 3u);
    }
    // The frames differ by far more than two renders of one frame may (the
    // toon kernel's pixels hardly depend on the samples' order).
    const double noise = 0.5;
    EXPECT_GT(largest_difference(alone[0], alone[1]), 10 * noise);
    EXPECT_GT(largest_difference(alone[2], alone[1]), 10 * noise);

    enum COMES_BACK { AS_STOPPED, FROM_ITS_FILE, FROM_AN_EARLIER_FILE };
    const struct {
        const char* name;
        bool between;  // else inside the second frame
        COMES_BACK back;
    } ways[] = {
        {"a stop inside the second frame", false, AS_STOPPED},
        {"a stop between the first and the second frame", true, AS_STOPPED},
        {"a stop inside the second frame, its file loaded", false, FROM_ITS_FILE},
        {"a stop inside the second frame, its file as an earlier writer wrote it loaded", false,
         FROM_AN_EARLIER_FILE},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        for (int32_t n = 1; n <= 3; ++n) std::filesystem::remove(root / color_output(n));
        std::atomic<bool> stopped{false};
        gate_c stop_holds;
        if (way.between) {
            // A click lands only while the button is on.
            view.on_state = [&](int32_t s) {
                if (s == RENDER_STATE_FINISHED && scene->current_frame == 0 &&
                    lx_render_can_stop(host) && !stopped.exchange(true))
                    doc.start_flush(true);
            };
        } else {
            view.on_state = [&](int32_t s) {
                if (s == RENDER_STATE_ABORTED) stop_holds.open();
            };
            host.after_sample = [&] {
                if (scene->current_frame != 1) return;
                if (!stopped.exchange(true)) doc.start_flush(true);
                stop_holds.wait();
            };
        }
        start("1-3");
        view.on_state = nullptr;
        host.after_sample = nullptr;
        ASSERT_TRUE(stopped);
        EXPECT_EQ(std::filesystem::exists(root / color_output(2)), !way.between) << "the stopped frame's output";
        EXPECT_FALSE(std::filesystem::exists(root / color_output(3)));
        // The first frame's output as the user keeps it: marked here, any
        // later write shows.
        write(color_output(1), "finished");

        int32_t questions = 0;
        const auto resume = [&](bool answer) {
            return lx_render_resume(doc, host, [&questions, answer](const char*) { return ++questions, answer; });
        };
        if (way.back != AS_STOPPED) {
            std::string file = read("output.dsi");
            if (way.back == FROM_AN_EARLIER_FILE) {
                // Without the part that says its frame, the file's last.
                ASSERT_GT(file.size(), 16u);
                ASSERT_EQ(file.substr(file.size() - 16, 8), "LVXFRAME");
                file.resize(file.size() - 16);
            }
            write("stopped.dsi", file);
            open();
            ASSERT_TRUE(host.load_dsi(at("stopped.dsi").c_str())) << trace.text();
        }
        if (way.back == FROM_AN_EARLIER_FILE) {
            // Asked with the bar on the first frame: kept. Then with the bar
            // on the stopped frame.
            const uint64_t held = host.frame()->total_samples();
            const std::string stopped_output = read(color_output(2));
            EXPECT_EQ(resume(false), LX_START_KEPT);
            EXPECT_EQ(questions, 1);
            EXPECT_EQ(host.frame()->total_samples(), held);
            EXPECT_TRUE(read(color_output(2)) == stopped_output);
            scene->set_frame(1);
            EXPECT_EQ(resume(true), LX_START_STARTED);
            EXPECT_EQ(questions, 2);
        } else {
            // Another frame shown meanwhile changes nothing.
            scene->set_frame(0);
            EXPECT_EQ(resume(false), LX_START_STARTED);
            EXPECT_EQ(questions, 0);
        }
        ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
        EXPECT_EQ(trace.error_count, 0) << trace.text();
        EXPECT_EQ(scene->current_frame, 2);
        EXPECT_TRUE(read(color_output(1)) == "finished") << "the first frame's output was written again";
        for (int32_t n = 2; n <= 3; ++n) {
            const std::vector<double> means = tga_channel_means(read(color_output(n)));
            ASSERT_EQ(means.size(), 3u) << "frame " << n;
            EXPECT_LT(largest_difference(means, alone[size_t(n - 1)]), noise)
                << "frame " << n << ": " << means[0] << " " << means[1] << " " << means[2] << ", alone "
                << alone[size_t(n - 1)][0] << " " << alone[size_t(n - 1)][1] << " " << alone[size_t(n - 1)][2];
        }
    }
}

TEST_F(DocumentScene, closing_waits_for_a_stop_that_outlasts_the_limit_and_says_so) {
    close_log_c log;
    auto doc = std::make_unique<lx_doc_c>(nullptr, &host, &log);
    ASSERT_TRUE(doc->open(scene_path.c_str())) << log.text();
    make_quick_render(doc->engine()->scene());
    doc->engine()->scene().kernels[RENDER_KERNEL_TOON]->clear_limits();
    doc->close_wait_ms = 20;
    // The stop dawdles inside the engine, before it joins the workers, until
    // the close has warned.
    std::atomic<bool> running{false}, ended{false};
    view.on_state = [&](int32_t s) {
        if (s == RENDER_STATE_RUNNING) running = true;
        if (s == RENDER_STATE_ABORTED) log.wait_for_the_warning();
        if (s == RENDER_STATE_IDLE) ended = true;
    };
    ASSERT_TRUE(doc->start_render(true));
    // A start begins the render log afresh (its counts too): close only once
    // it has, so the close's warning is counted in this render's log.
    while (!running && hang_guard_left_ms() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(running) << log.text();
    doc->close();
    EXPECT_TRUE(ended);
    view.on_state = nullptr;
    EXPECT_EQ(doc->engine(), nullptr);
    EXPECT_EQ(states(), (std::vector<int32_t>{-1, 1, -2, 0}));  // stopped once
    EXPECT_EQ(log.error_count, 0) << log.text();
    EXPECT_EQ(log.warning_count, 1) << log.text();
    EXPECT_NE(log.text().find("warning: the render has not ended 20 ms after the stop; waiting for it"),
              std::string::npos)
        << log.text();
}

TEST_F(DocumentScene, closing_while_an_animation_frame_is_flushed_ends_the_animation) {
    // The close says when its wait for its own stop runs out: that stop has
    // been asked for by then.
    close_log_c log;
    add_frames({{}});
    auto doc = std::make_unique<lx_doc_c>(nullptr, &host, &log);
    ASSERT_TRUE(doc->open(scene_path.c_str())) << log.text();
    lvx_scene_c& scene = doc->engine()->scene();
    make_quick_render(scene);
    // The sequence "1, 2" at its first entry, as above.
    scene.output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SEQUENCE);
    scene.sequence.numbers.resize(0);
    scene.sequence.numbers.add(1);
    scene.sequence.numbers.add(2);
    scene.sequence.cursor = 1;
    // The first frame's stop holds on until the close has asked for its own.
    doc->close_wait_ms = 20;
    std::atomic<bool> finishing{false};
    view.on_state = [&](int32_t s) {
        if (s != RENDER_STATE_FINISHED || finishing) return;
        finishing = true;
        log.wait_for_the_warning();
    };
    ASSERT_TRUE(doc->start_render(false));
    while (!finishing && hang_guard_left_ms() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(finishing);
    doc->close();
    view.on_state = nullptr;
    EXPECT_TRUE(log.warned);
    EXPECT_EQ(states(), (std::vector<int32_t>{-1, 1, -3, 0}));
    EXPECT_EQ(log.error_count, 0) << log.text();
    EXPECT_EQ(view.animation_refreshes, 1);  // the next frame was asked for, and never started
    EXPECT_TRUE(std::filesystem::exists(root / "output_001_color.tga"));
}

TEST_F(DocumentScene, closing_during_a_render_stops_it_first) {
    auto doc = std::make_unique<lx_doc_c>(nullptr, &host, &trace);
    ASSERT_TRUE(doc->open(scene_path.c_str())) << trace.text();
    make_quick_render(doc->engine()->scene());
    doc->engine()->scene().kernels[RENDER_KERNEL_TOON]->clear_limits();
    ASSERT_TRUE(doc->start_render(true));
    EXPECT_FALSE(doc->start_render(true));  // busy
    doc.reset();  // must not free the engine under the workers
    EXPECT_EQ(host.render_state(), 0);
    EXPECT_EQ(states().back(), 0);
}

}  // namespace
