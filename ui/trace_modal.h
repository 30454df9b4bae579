#pragma once
// A log shown as a modal progress dialog. A worker thread does a long job
// and reports through the logger; its calls only queue events, which a
// 250 ms timer of the dialog drains on the GUI thread into a log view, a
// progress bar and a status text with elapsed and remaining time. OK closes
// the dialog, and only after the job has reported done.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/thread.h"
#include "foundation/trace.h"
#include "ui/dialog.h"
#include "ui/output.h"
#include "ui/progress.h"
#include "ui/static.h"

constexpr uint32_t TRACE_MODAL_TICK_MS = 250;

// "%d%%  -  Elapsed %02d:%02d:%02d  -  Remaining %02d:%02d:%02d" for a run
// of total steps, hours capped at 99.
std::string trace_modal_status(int32_t step_count, int32_t total, int32_t elapsed_ms);

class trace_modal_c : public trace_c, public win32_common_c {
public:
    enum event_kind_e : int32_t { EVENT_LINE = 0, EVENT_START = 1, EVENT_STEP = 2, EVENT_END = 3, EVENT_DONE = 4 };
    struct event_t {
        int32_t kind;
        int32_t value;
        std::string text;
        bool has_text;
    };

    trace_modal_c() = default;
    ~trace_modal_c() override;

    // Starts job(argument) on a worker thread, shows the dialog until OK
    // closes it and waits for the worker to end before returning the
    // dialog's result; -1 when the worker cannot start. The job reports
    // through this logger and ends with done.
    int32_t run(HINSTANCE instance, HWND parent, const char* title, int32_t width, int32_t height,
                thread_entry_t job, void* argument);

    // The base's, under the lock: the timer writes the same fields.
    void reset() override;
    // Worker side: each queues an event.
    void start(int32_t steps, const char* format, ...) override;
    void step() override;
    void end(const char* format, ...) override;
    // The summary line, then the end of the job, so OK never comes first.
    void done() override;

    int32_t wm_initdialog() override;
    void wm_timer(uintptr_t id) override;
    void wm_command(int32_t code, int32_t id) override;

    win32_wnd_c panel;
    win32_output_c output;
    win32_static_c status;
    win32_progress_c bar;
    mutex_c lock;
    std::vector<event_t> queue;  // guarded by lock
    bool timer_running = false;
    bool finished = false;
    int32_t tick_counter = 0;

protected:
    void line(const char* text) override;

private:
    void push(int32_t kind, int32_t value, const char* text);
};
