// The render log: lines from any thread reach the GUI thread's list whole.
#ifdef _WIN32

#include "app/trace_win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ui/output.h"
#include "ui/progress.h"
#include "ui/wnd_testing.h"

namespace {

// An application-range message number that the log posts to the host window; the host recognises
// it and drains the log on the GUI thread.
constexpr UINT log_message = WM_APP + 7;

// Drains the log when its message arrives, counting the messages.
class log_host_c : public win32_wnd_c {
public:
    // Only the log's own message drains, and only once a log is attached. Each drain is counted,
    // so the tests can check that a batch of lines costs one post.
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override {
        if (message == log_message && log) {
            ++notices;
            log->drain();
            return 0;
        }
        return win32_wnd_c::on_message(message, wparam, lparam);
    }
    trace_win32_c* log = nullptr;
    int notices = 0;
};

class TraceWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        // The host window must exist first: the list and the bar are created as its children, and
        // the log posts to its handle.
        ASSERT_NE(make_test_popup(host), nullptr);
        ASSERT_TRUE(list.create(test_instance(), host.hwnd));
        ASSERT_TRUE(bar.create(test_instance(), host.hwnd, 100));
        // The log is attached before it learns where to post, so any notice that arrives already
        // finds a log to drain.
        host.log = &log;
        log.set_notify(host.hwnd, log_message);
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& row : list.rows) out.push_back(row->texts.at(0));
        return out;
    }

    trace_win32_c log;
    log_host_c host;
    win32_output_c list;
    win32_progress_c bar;
};

TEST_F(TraceWin32, lines_from_four_threads_arrive_whole_after_one_notice) {
    log.bind(&list, &bar);
    constexpr int threads = 4, lines = 250;
    const std::string payload(200, 'x');
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        // The thread index is captured by value because the loop variable changes under the
        // running threads.
        writers.emplace_back([&, t] {
            for (int i = 0; i < lines; ++i) log.printf("thread %d line %03d %s", t, i, payload.c_str());
        });
    }
    for (std::thread& w : writers) w.join();
    // The writers have finished, but their 1000 lines wait in the log until the GUI thread handles
    // the notice.
    EXPECT_EQ(list.nr(), 0);  // nothing touches the list off the GUI thread
    pump_messages(50);
    EXPECT_EQ(host.notices, 1);  // posted once until drained

    // Lines from different threads may interleave freely. next[t] holds the index each thread must
    // show next, so any gap or swap within one thread fails.
    std::vector<int> next(threads, 0);
    ASSERT_EQ(list.nr(), threads * lines);
    for (const std::string& text : shown()) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(text.c_str(), "thread %d line %d", &t, &i), 2) << text;
        ASSERT_TRUE(t >= 0 && t < threads) << text;
        EXPECT_EQ(i, next[t]++) << "each thread's lines keep their order";
        // This rebuilds the %03d padding: i = 7 gives "007", i = 42 gives "042", and i = 142 gives
        // "142".
        EXPECT_EQ(text, "thread " + std::to_string(t) + " line " + (i < 10 ? "00" : i < 100 ? "0" : "") +
                            std::to_string(i) + " " + payload);
    }

    // Drained: the next line from another thread posts again.
    std::thread([&] { log.printf("later"); }).join();
    // Draining re-arms the post, so a single later line from another thread raises a second
    // notice.
    pump_messages(50);
    EXPECT_EQ(host.notices, 2);
    EXPECT_EQ(shown().back(), "later");
}

TEST_F(TraceWin32, lines_written_while_unbound_appear_once_bound) {
    log.printf("first");
    std::thread([&] { log.printf("second"); }).join();
    // The notice is handled here, but with nothing bound the drain has nowhere to put "first" and
    // "second", so they stay queued.
    pump_messages(50);  // the notice comes, but there is no list yet
    log.printf("third");
    EXPECT_EQ(list.nr(), 0);
    // Binding flushes everything queued, in the order it was written.
    log.bind(&list, &bar);
    EXPECT_EQ(shown(), (std::vector<std::string>{"first", "second", "third"}));

    // Unbinding makes even GUI-thread lines queue again.
    log.bind(nullptr, nullptr);
    log.printf("fourth");
    EXPECT_EQ(list.nr(), 3);
    log.bind(&list, &bar);
    EXPECT_EQ(shown().back(), "fourth");

    // A GUI-thread line shows at once, after what was queued before it.
    std::thread([&] { log.printf("fifth"); }).join();
    // "fifth" is still queued with no notice handled. The GUI-thread line first flushes it, then
    // shows itself.
    log.printf("sixth");
    EXPECT_EQ(shown(), (std::vector<std::string>{"first", "second", "third", "fourth", "fifth", "sixth"}));
}

TEST_F(TraceWin32, start_sets_the_bar_and_step_moves_it_without_base_counting) {
    log.bind(&list, &bar);
    bar.set_pos(40);
    // A total of 0 is raised to a range of 1, and the position is reset from 40 to 0.
    log.start(0, "Loading %s", "maps");
    EXPECT_EQ(bar.range, 1);  // at least one
    EXPECT_EQ(bar.position, 0);
    log.start(5, "Parsing");
    EXPECT_EQ(bar.range, 5);
    std::thread([&] {
        for (int i = 0; i < 3; ++i) log.step();
    }).join();
    pump_messages(50);
    EXPECT_EQ(bar.position, 3);
    // The 3 earlier steps plus these 4 make 7 steps, which the bar clamps to its range of 5.
    for (int i = 0; i < 4; ++i) log.step();
    EXPECT_EQ(bar.position, 5);  // clamped to the range
    EXPECT_EQ(log.total, 0);
    EXPECT_EQ(log.step_count, 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Loading maps", "Parsing"}));
}

TEST_F(TraceWin32, errors_logged_survive_done_and_reset) {
    log.bind(&list, &bar);
    log.error("missing map %s", "wood.png");
    std::thread([&] {
        log.error("output not written");
        log.warning("slow");
    }).join();
    pump_messages(50);
    EXPECT_EQ(log.error_count, 2);
    // The summary counts what was logged: 2 errors and 1 warning. It then clears both counters,
    // while errors_logged keeps its running total.
    log.done();
    EXPECT_EQ(shown(), (std::vector<std::string>{"error: missing map wood.png", "error: output not written",
                                                 "warning: slow", "Done! - 2 error(s), 1 warning(s)"}));
    EXPECT_EQ(log.error_count, 0);
    EXPECT_EQ(log.warning_count, 0);
    EXPECT_EQ(log.errors_logged(), 2);

    log.error("again");
    log.reset();
    EXPECT_EQ(list.nr(), 0);
    EXPECT_EQ(log.error_count, 1);  // reset leaves the counters
    EXPECT_EQ(log.errors_logged(), 3);
}

// The mirror (standard error of a command-line run) gets each line without
// the colour mark that only the list shows.
TEST_F(TraceWin32, long_lines_are_cut_and_every_line_is_mirrored_without_its_colour_mark) {
    HANDLE read_end = nullptr, write_end = nullptr;
    // The pipe holds the whole mirror output of about 1100 bytes, so the log's writes complete
    // before anything reads them.
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 1 << 16));
    log.set_mirror(write_end);
    log.bind(&list, &bar);
    const std::string huge(5000, 'y');
    log.printf("%s", huge.c_str());
    log.printf("ends with a break\n");
    std::thread([&] { log.printf("from a worker"); }).join();
    log.printf("[B]LUMIVEXON");
    log.printf("[Y]Written: out.tga");
    log.warning("no sky");
    // Detaching the mirror sends "not mirrored" to the list alone, making 7 rows against 6
    // mirrored lines.
    log.set_mirror(nullptr);
    log.printf("not mirrored");

    pump_messages(50);
    ASSERT_EQ(list.nr(), 7);
    EXPECT_EQ(shown()[0], huge.substr(0, trace_win32_c::max_line));
    EXPECT_EQ(shown()[1], "ends with a break");
    EXPECT_EQ(shown()[3], "[B]LUMIVEXON");

    // Closing the write end lets ReadFile report the end of the pipe once it is empty, which ends
    // the loop.
    CloseHandle(write_end);
    std::string mirrored;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) mirrored.append(chunk, got);
    CloseHandle(read_end);
    // The line's own trailing break is not doubled. The colour marks "[B]" and "[Y]" are stripped
    // from the mirror only.
    EXPECT_EQ(mirrored, huge.substr(0, 1023) +
                            "\nends with a break\nfrom a worker\nLUMIVEXON\nWritten: out.tga\nwarning: no sky\n");
}

}  // namespace

#endif  // _WIN32
