#pragma once
// Loggers. Library operations that report progress, errors and warnings
// take an ozmsdk_trace_c; a client derives from it and receives finished
// texts, never formats: a "%" in a file name arrives as it stands. The
// library adds no "error: " or "warning: " prefix and no summary line, and
// never calls reset. ozmsdk_trace_modal_c is a ready-made logger showing a
// modal progress window.

#include <windows.h>

#include "ozmsdk_wrapper.h"

class OZMSDK_API ozmsdk_trace_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_trace_c();
    ~ozmsdk_trace_c() override;
    ozmsdk_trace_c(const ozmsdk_trace_c&) = delete;
    ozmsdk_trace_c& operator=(const ozmsdk_trace_c&) = delete;

    // The texts belong to the library and live only during the call. The
    // defaults drop them.
    virtual void reset();
    virtual void printf(const char* text);
    virtual void warning(const char* text);
    virtual void error(const char* text);
    virtual void start(int total_steps, const char* text);
    virtual void step();
    virtual void end(const char* text);
    virtual void done();
};

// A modal window with the logged lines, a status line with the elapsed and
// remaining time, a progress bar and an Ok button. Made for two threads:
// construct it on the GUI thread, start a worker (ozmsdk_misc_c) that logs
// through it and ends with done, run modal_in on the GUI thread, join the
// worker, destroy the logger. The logging calls only queue; the window
// shows them every 250 ms.
class OZMSDK_API ozmsdk_trace_modal_c : public ozmsdk_trace_c {
public:
    ozmsdk_trace_modal_c();
    ~ozmsdk_trace_modal_c() override;

    // Shows the window with the caption and size (dialog units) over the
    // parent and returns the identifier that closed it: 1 (Ok), which the
    // user can press only after done; -1 when the window cannot be made.
    int modal_in(HINSTANCE instance, HWND parent, const char* title, int width, int height);

    // reset clears the counts; warning and error add their prefix and are
    // counted; done enables Ok and appends "Done! - %d error(s), %d
    // warning(s)" with the counts, which then return to 0.
    void reset() override;
    void printf(const char* text) override;
    void warning(const char* text) override;
    void error(const char* text) override;
    void start(int total_steps, const char* text) override;
    void step() override;
    void end(const char* text) override;
    void done() override;

private:
    void* modal;  // the window's logger, owned
};
