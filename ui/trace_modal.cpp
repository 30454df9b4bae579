/*
 * Runs a job on a worker thread while a modal dialog shows its progress. Each logger call from the
 * worker only takes the lock and appends an event to queue, touching no window. The dialog's timer
 * takes the same lock on the GUI thread, applies the events in order to the log view, bar and
 * status text, then empties the queue. OK stays disabled until a done event has been drained, and
 * run joins the worker once the dialog has ended.
 */
#include "ui/trace_modal.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/clock.h"
#include "ui/app.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

struct hms_t {
    int32_t hours, minutes, seconds;
};

// Hours are capped at 99 to stay two digits, but minutes and seconds still come from the full
// count: 2,000,000 s shows as 99:33:20.
hms_t split(int64_t seconds) {
    int64_t hours = seconds / 3600;
    return {int32_t(hours > 99 ? 99 : hours), int32_t((seconds / 60) % 60), int32_t(seconds % 60)};
}

str_c format_text(const char* format, va_list args) {
    str_c text;
    text.vprintf(format, args);
    return text;
}

}  // namespace

std::string trace_modal_status(int32_t step_count, int32_t total, int32_t elapsed_ms) {
    // p is the whole percent done, or 0 when total is 0. Remaining time scales elapsed by the
    // undone share over the done share, and the divisor is kept at 1 or more. For 50 of 200 steps
    // after 10,999 ms: p 25, elapsed 10, remaining 75*10/25 = 30. For 0 done after 5 s: 99*5 = 495
    // s, shown as 00:08:15. Past 100% the result turns negative and is clamped to 0.
    int64_t p = total ? int64_t(step_count) * 100 / total : 0;
    int64_t elapsed = elapsed_ms / 1000;
    int64_t d = p > 1 ? p : 1;
    int64_t remaining = (100 - d) * elapsed / d;
    if (remaining < 0) remaining = 0;
    hms_t e = split(elapsed), r = split(remaining);
    char text[128];
    std::snprintf(text, sizeof text, "%d%%  -  Elapsed %02d:%02d:%02d  -  Remaining %02d:%02d:%02d", int(p),
                  e.hours, e.minutes, e.seconds, r.hours, r.minutes, r.seconds);
    return text;
}

trace_modal_c::~trace_modal_c() {
    if (timer_running && hwnd) win32_kill_timer(hwnd);
}

int32_t trace_modal_c::run(HINSTANCE new_instance, HWND parent, const char* title, int32_t width, int32_t height,
                           thread_entry_t job, void* argument) {
    // When the worker cannot start, -1 comes back and the dialog is never shown.
    thread_handle_t worker = create_thread(job, argument);
    if (!worker) return -1;
    int32_t result = modal(new_instance, parent, title, width, height, OZMSDK_DLG_STYLE_CAPTION);
    // The worker may still be on its last call into the logger.
    join_thread(worker);
    return result;
}

void trace_modal_c::push(int32_t kind, int32_t value, const char* text) {
    // has_text keeps a null text apart from an empty one. step and done pass null and add no log
    // row. start and end always pass a string, so they add a row even when it is empty.
    queue.push_back({kind, value, text ? text : "", text != nullptr});
}

void trace_modal_c::reset() {
    lock.wait();
    trace_c::reset();
    lock.release();
}

void trace_modal_c::line(const char* text) {
    lock.wait();
    push(EVENT_LINE, 0, text);
    lock.release();
}

void trace_modal_c::start(int32_t steps, const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    lock.wait();
    push(EVENT_START, steps, text.c_str());
    lock.release();
}

void trace_modal_c::step() {
    lock.wait();
    push(EVENT_STEP, 0, nullptr);
    lock.release();
}

void trace_modal_c::end(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    lock.wait();
    push(EVENT_END, 0, text.c_str());
    lock.release();
}

void trace_modal_c::done() {
    lock.wait();
    printf("Done! - %d error(s), %d warning(s)", int(error_count), int(warning_count));
    error_count = warning_count = 0;
    push(EVENT_DONE, 0, nullptr);
    lock.release();
}

int32_t trace_modal_c::wm_initdialog() {
    panel.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    output.create(instance, panel.hwnd);
    status.create(instance, panel.hwnd, "", WIN32_STATIC_PLAIN | WIN32_STATIC_CENTER);
    bar.create(instance, panel.hwnd, 100);
    strip.create(instance, panel.hwnd, "", OZMSDK_WND_CHILD);

    // Only the panel in row and the log in column are added without a fixed flag, so they take
    // whatever space the fixed gaps and fixed heights leave.
    auto* row = new win32_hlist_c;
    row->add(nullptr, WIN32_LAYOUT_FIXED_WIDTH, 0, 8, 0, 0, 0, 0);
    row->add(panel.hwnd, 0, 0, 0, 0, 50, 0, 0);
    row->add(nullptr, WIN32_LAYOUT_FIXED_WIDTH, 0, 8, 0, 0, 0, 0);
    attach(row);
    auto* column = new win32_vlist_c;
    column->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 8, 0, 0, 0);
    column->add(output.hwnd, 0, 0, 0, 0, 50, 0, 0);
    column->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 8, 0, 0, 0);
    column->add(status.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 14, 0, 0, 0);
    column->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 8, 0, 0, 0);
    column->add(bar.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 8, 0, 0, 0);
    column->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 12, 0, 0, 0);
    column->add(strip.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 32, 0, 0, 0);
    column->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 12, 0, 0, 0);
    panel.attach(column);

    strip.create_buttons(instance, "&Ok", nullptr, 32);
    if (strip.ok) win32_enable(strip.ok->hwnd, false);
    for (HWND shown : {output.hwnd, bar.hwnd, status.hwnd, strip.hwnd, panel.hwnd}) win32_show(shown, 1);
    win32_set_timer(hwnd, TRACE_MODAL_TICK_MS);
    timer_running = true;
    return 0;
}

void trace_modal_c::wm_timer(uintptr_t) {
    lock.wait();
    // The whole drain runs under the lock, so worker calls wait while the windows update. Each
    // event's text is appended after its state change.
    for (event_t& event : queue) {
        switch (event.kind) {
        case EVENT_START:
            total = event.value;
            bar.set_range(total);
            step_count = 0;
            start_tick = get_tick_count();
            break;
        case EVENT_STEP:
            bar.step();
            step_count++;
            break;
        case EVENT_END:
            total = 0;
            step_count = 0;
            win32_set_window_text(status.hwnd, "");
            break;
        case EVENT_DONE:
            finished = true;
            if (strip.ok) win32_enable(strip.ok->hwnd, true);
            win32_set_window_text(status.hwnd, "");
            break;
        default: break;
        }
        if (event.has_text) output.append(event.text.c_str());
    }
    queue.clear();
    if (!finished) {
        tick_counter++;
        // The status is rewritten on every fourth tick, about once a second, and only while a run
        // with a nonzero total is open; END and DONE blank it.
        if (total != 0 && tick_counter % 4 == 0) {
            std::string text = trace_modal_status(step_count, total, get_tick_count() - start_tick);
            win32_set_window_text(status.hwnd, text.c_str());
        }
    }
    lock.release();
}

void trace_modal_c::wm_command(int32_t, int32_t id) {
    // Any other id, and OK before EVENT_DONE has been drained, is ignored.
    if (id == OZMSDK_DLG_OK && finished) win32_end_dialog(hwnd, OZMSDK_DLG_OK);
}
