#pragma once
// The render log: the lines the engine, the document and the program write
// go into the Render page's log list, and the progress of long steps into
// the status bar's first bar. Any thread may write; only the GUI thread
// touches the windows. Windows only.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "foundation/trace.h"

class win32_output_c;
class win32_progress_c;

class trace_win32_c : public trace_c {
public:
    // Longest line shown; longer text is cut.
    static constexpr size_t max_line = 1023;

    // The constructing thread is the GUI thread.
    trace_win32_c();
    ~trace_win32_c() override;

    // Where other threads post a message (once until drained) when they
    // queue work for the GUI thread; the receiver calls drain().
    void set_notify(HWND window, UINT message);
    // Every line and "\n" also goes to this handle (the console or a pipe
    // of a command-line run); null for none. Not owned.
    void set_mirror(HANDLE handle);
    // The text to the mirror alone, as a line: a running figure that a
    // console follows but the log list does not keep.
    void mirror_line(const char* text);
    // GUI thread. Null unbinds (before the list or bar goes); lines
    // written meanwhile wait and appear once a list is bound again. Not
    // owned.
    void bind(win32_output_c* list, win32_progress_c* bar);
    // GUI thread: applies what other threads queued.
    void drain();

    // Every error counted since construction, from any thread; done() and
    // reset() leave it alone, so the program's exit code can rely on it.
    int32_t errors_logged() const { return errors_total.load(std::memory_order_relaxed); }

    // Empties the log list; the counters keep their values.
    void reset() override;
    LVX_PRINTF_FORMAT(2, 3) void error(const char* format, ...) override;
    LVX_PRINTF_FORMAT(2, 3) void warning(const char* format, ...) override;
    // The line, then the bar's range (at least 1) from position 0. The
    // base's step counter and total stay as they are.
    LVX_PRINTF_FORMAT(3, 4) void start(int32_t total, const char* format, ...) override;
    // One more on the bar.
    void step() override;
    LVX_PRINTF_FORMAT(2, 3) void end(const char* format, ...) override;
    void done() override;

protected:
    void line(const char* text) override;

private:
    enum class op_kind : uint8_t { line, reset, range, step };
    struct op_t {
        op_kind kind;
        int32_t value;
        std::string text;
    };

    void push(op_t op);
    bool on_gui_thread() const { return GetCurrentThreadId() == gui_thread; }
    void apply(const op_t& op);

    const DWORD gui_thread;
    std::atomic<int32_t> errors_total{0};

    // Guards the queue, the post flag, the notify target and the base's
    // counters, which several threads change.
    std::mutex mutex;
    std::deque<op_t> queue;
    bool posted = false;
    HWND notify_window = nullptr;
    UINT notify_message = 0;

    std::mutex mirror_mutex;  // keeps mirrored lines whole
    HANDLE mirror = nullptr;

    // GUI thread only.
    win32_output_c* list = nullptr;
    win32_progress_c* bar = nullptr;
    bool draining = false;
};
