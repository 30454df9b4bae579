#include "ui/trace_modal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "foundation/thread.h"
#include "testing/poll_until.h"
#include "ui/app.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

TEST(trace_modal_status, percent_elapsed_and_remaining) {
    struct case_t {
        int32_t steps, total, elapsed_ms;
        const char* expected;
    } cases[] = {
        {50, 200, 10'999, "25%  -  Elapsed 00:00:10  -  Remaining 00:00:30"},
        {0, 200, 5'000, "0%  -  Elapsed 00:00:05  -  Remaining 00:08:15"},  // d = 1
        {250, 200, 3'723'000, "125%  -  Elapsed 01:02:03  -  Remaining 00:00:00"},
        {1, 2, 360'000'000, "50%  -  Elapsed 99:00:00  -  Remaining 99:00:00"},
        {1, 3, 2'000'000'000, "33%  -  Elapsed 99:33:20  -  Remaining 99:56:46"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(trace_modal_status(c.steps, c.total, c.elapsed_ms), c.expected) << c.steps << "/" << c.total;
}

// Records what the dialog shows at each tick and drives it like a user.
class watched_trace_c : public trace_modal_c {
public:
    void wm_timer(uintptr_t id) override {
        trace_modal_c::wm_timer(id);
        bool ok_enabled = strip.ok && win32_is_enabled(strip.ok->hwnd);
        char text[WIN32_WINDOW_TEXT_SIZE];
        win32_get_window_text(status.hwnd, text);
        if (!finished) {
            lines_before_done = output.nr();
            ok_before_done = ok_before_done || ok_enabled;
            if (text[0]) status_text = text;
            if (!status_text.empty() && !release) {
                // Neither OK nor the close box ends it yet.
                win32_send_message(hwnd, WM_COMMAND, OZMSDK_DLG_OK, 0);
                win32_send_message(hwnd, WM_CLOSE, 0, 0);
                win32_send_message(hwnd, WM_COMMAND, OZMSDK_DLG_CANCEL, 0);
                alive_after_early_ok = win32_is_window(hwnd);
                release = true;
            }
            return;
        }
        ok_at_done = ok_enabled;
        last_line = output.rows.back()->texts[0];
        status_after_done = text;
        win32_send_message(hwnd, WM_COMMAND, OZMSDK_DLG_OK, 0);
    }

    std::atomic<bool> release{false};
    int32_t lines_before_done = 0;
    bool ok_before_done = false;
    bool alive_after_early_ok = false;
    bool ok_at_done = false;
    std::string status_text, last_line, status_after_done;
};

uintptr_t archive_job(void* argument) {
    auto* log = static_cast<watched_trace_c*>(argument);
    log->printf("first line");
    log->warning("a map is missing");
    log->start(200, "Packing %d files", 200);
    for (int i = 0; i < 50; i++) log->step();
    poll_until([log] { return log->release.load(); });
    log->end("Packed");
    log->done();
    return 0;
}

TEST(trace_modal, ok_closes_the_dialog_only_after_done) {
    watched_trace_c log;
    // Lines queued before the dialog opens come first.
    log.printf("queued early");
    int32_t result = log.run(test_instance(), nullptr, "Archive", 240, 240, archive_job, &log);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(log.alive_after_early_ok);
    EXPECT_FALSE(log.ok_before_done);
    EXPECT_TRUE(log.ok_at_done);
    EXPECT_EQ(log.status_text.rfind("25%  -  Elapsed 00:00:0", 0), 0u) << log.status_text;
    EXPECT_EQ(log.status_after_done, "");
    // The summary is shown in the tick that enables OK.
    EXPECT_EQ(log.last_line, "Done! - 0 error(s), 1 warning(s)");
    ASSERT_GE(log.output.nr(), 5);
    EXPECT_EQ(log.output.rows[0]->texts[0], "queued early");
    EXPECT_EQ(log.output.rows[1]->texts[0], "first line");
    EXPECT_EQ(log.output.rows[2]->texts[0], "warning: a map is missing");
    EXPECT_EQ(log.output.rows[3]->texts[0], "Packing 200 files");
    EXPECT_EQ(log.output.rows[4]->texts[0], "Packed");
    EXPECT_EQ(log.warning_count, 0) << "counts zeroed by done";
    EXPECT_EQ(log.bar.position, 50);
}

// reset writes the fields the timer writes while it drains the queue: a
// worker's reset waits for the timer's lock like its other calls. The lock
// is let go only once the worker is in reset; a reset that did not wait for
// it would have returned before (short of the worker being held up between
// its first line and its writes).
TEST(trace_modal, reset_waits_for_the_lock_the_timer_holds) {
    struct run_t : trace_modal_c {
        void reset() override {
            entered = true;
            trace_modal_c::reset();
            returned_after_release = released.load();
            returned = true;
        }
        std::atomic<bool> entered{false}, released{false}, returned{false}, returned_after_release{false};
    } run;
    run.total = 200;
    run.step_count = 50;
    run.lock.wait();  // the timer is draining
    thread_handle_t worker = create_thread(
        [](void* argument) -> uintptr_t {
            static_cast<run_t*>(argument)->reset();
            return 0;
        },
        &run);
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(poll_until([&] { return run.entered.load(); }));
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.total, 200);
    run.released = true;
    run.lock.release();
    join_thread(worker);
    EXPECT_TRUE(run.returned_after_release) << "reset returned while the timer held the lock";
    EXPECT_EQ(run.total, 0);
    EXPECT_EQ(run.step_count, 0);
}

}  // namespace
