/*
 * Routes log output from any thread to the GUI thread's log list and progress bar. Each call
 * becomes an op queued under one mutex; GUI-thread calls drain at once, and other threads post one
 * notify message until the next drain. Lines are also cut, stripped of trailing breaks and copied
 * to an optional mirror handle under a second mutex. Errors and warnings are counted under the
 * queue mutex, and errors also go into an atomic total that never resets.
 */
#include "app/trace_win32.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "ui/listbox.h"
#include "ui/output.h"
#include "ui/progress.h"

namespace {

str_c format_text(const char* format, va_list args) {
    str_c text;
    text.vprintf(format, args);
    return text;
}

}  // namespace

trace_win32_c::trace_win32_c() : gui_thread(GetCurrentThreadId()) {}

trace_win32_c::~trace_win32_c() = default;

void trace_win32_c::set_notify(HWND window, UINT message) {
    std::lock_guard<std::mutex> lock(mutex);
    notify_window = window;
    notify_message = message;
    // Clearing posted lets the next off-thread push post to the new target.
    posted = false;
}

void trace_win32_c::set_mirror(HANDLE handle) {
    std::lock_guard<std::mutex> lock(mirror_mutex);
    mirror = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

void trace_win32_c::bind(win32_output_c* new_list, win32_progress_c* new_bar) {
    list = new_list;
    bar = new_bar;
    // Draining at once shows lines queued while no list was bound; with a null list they stay
    // queued.
    drain();
}

void trace_win32_c::drain() {
    if (draining) return;  // the outer drain picks up what arrives meanwhile
    draining = true;
    // Loops until a swap finds nothing, so ops queued during apply are taken in the same drain.
    for (;;) {
        std::deque<op_t> batch;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Cleared before the swap, so a push after it posts again and nothing is left waiting
            // on a message already handled.
            posted = false;
            if (!list) break;  // kept until a list is bound
            batch.swap(queue);
        }
        if (batch.empty()) break;
        for (const op_t& op : batch) apply(op);
    }
    draining = false;
}

void trace_win32_c::apply(const op_t& op) {
    switch (op.kind) {
    case op_kind::line: list->append(op.text.c_str()); break;
    case op_kind::reset: list->reset(); break;
    case op_kind::range:
        // Without a bar, range and step ops are dropped, while lines are applied to the list.
        if (bar) bar->set_range(op.value);
        break;
    case op_kind::step:
        if (bar) bar->step();
        break;
    }
}

void trace_win32_c::push(op_t op) {
    const bool gui = on_gui_thread();
    bool post = false;
    HWND window = nullptr;
    UINT message = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(op));
        // Only off the GUI thread, only once until the next drain, and only with a target set; the
        // target is copied so PostMessageA runs outside the lock.
        if (!gui && !posted && notify_window) {
            posted = post = true;
            window = notify_window;
            message = notify_message;
        }
    }
    if (gui) {
        drain();
    } else if (post && !PostMessageA(window, message, 0, 0)) {
        // The window is gone or its queue full: let a later line try again.
        std::lock_guard<std::mutex> lock(mutex);
        posted = false;
    }
}

void trace_win32_c::mirror_line(const char* text) {
    std::lock_guard<std::mutex> lock(mirror_mutex);
    if (!mirror) return;
    // The list colours a line by its mark; a console shows it as text.
    const std::string out = std::string(text + listbox_line_style(text).skip) + "\n";
    DWORD written = 0;
    WriteFile(mirror, out.data(), DWORD(out.size()), &written, nullptr);
}

void trace_win32_c::line(const char* text) {
    // The text is cut first, then its trailing breaks are dropped: "abc\r\n" shows as "abc", and
    // text made only of breaks gives an empty line.
    size_t n = std::min(std::strlen(text), max_line);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
    std::string shown(text, n);
    mirror_line(shown.c_str());
    push({op_kind::line, 0, std::move(shown)});
}

void trace_win32_c::reset() { push({op_kind::reset, 0, {}}); }

void trace_win32_c::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    printf("error: %s", text.c_str());
    errors_total.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(mutex);
    ++error_count;
}

void trace_win32_c::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    printf("warning: %s", text.c_str());
    std::lock_guard<std::mutex> lock(mutex);
    ++warning_count;
}

void trace_win32_c::start(int32_t steps, const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    line(text.c_str());
    // Queued after the line; a step count of 0 or less becomes a range of 1.
    push({op_kind::range, std::max(steps, int32_t(1)), {}});
}

void trace_win32_c::step() { push({op_kind::step, 0, {}}); }

void trace_win32_c::end(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    line(text.c_str());
    std::lock_guard<std::mutex> lock(mutex);
    total = 0;
}

void trace_win32_c::done() {
    int32_t errors, warnings;
    {
        std::lock_guard<std::mutex> lock(mutex);
        errors = error_count;
        warnings = warning_count;
        // Read and zeroed in one locked step, so a count added meanwhile goes to the next summary;
        // errors_total is untouched.
        error_count = warning_count = 0;
    }
    printf("Done! - %d error(s), %d warning(s)", int(errors), int(warnings));
}
