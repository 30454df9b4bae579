#include "ui/hand_off.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "foundation/thread.h"

namespace {

constexpr UINT work_done = WM_APP + 1;
constexpr const char* window_class = "lvx_hand_off";

struct job_t {
    HWND window;  // the handing thread's
    std::function<void()> work, back;
    thread_handle_t thread = nullptr;  // the handing thread's
};

LRESULT CALLBACK hand_off_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != work_done) return DefWindowProcA(window, message, wparam, lparam);
    std::unique_ptr<job_t> job(reinterpret_cast<job_t*>(lparam));
    // Joined first: what the work wrote is the window thread's from here.
    join_thread(job->thread);
    close_thread(job->thread);
    if (job->back) job->back();
    return 0;
}

uintptr_t run(void* argument) {
    auto* job = static_cast<job_t*>(argument);
    job->work();
    job->work = nullptr;
    // A full queue takes the message a moment later. A window gone with its
    // thread takes none: that thread stored the handle before it ended, and
    // the job ends here, its handle left to the process's end.
    while (!PostMessageA(job->window, work_done, 0, reinterpret_cast<LPARAM>(job))) {
        if (!IsWindow(job->window)) {
            delete job;
            return 0;
        }
        sleep_ms(1);
    }
    return 0;
}

// This thread's message-only window, made at its first hand-off; it goes
// with the thread.
HWND hand_off_window() {
    thread_local HWND window = nullptr;
    if (window && IsWindow(window)) return window;
    static const ATOM registered = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = hand_off_proc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = window_class;
        return RegisterClassA(&c);
    }();
    if (!registered) return nullptr;
    window = CreateWindowExA(0, window_class, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
    return window;
}

}  // namespace

bool win32_hand_off(std::function<void()> work, std::function<void()> back) {
    const HWND window = hand_off_window();
    if (!window) return false;
    auto* job = new job_t{window, std::move(work), std::move(back)};
    // The window hears of the end only after this thread has stored the
    // handle: the message waits in this thread's queue until it returns.
    job->thread = create_thread(run, job);
    if (!job->thread) {
        delete job;
        return false;
    }
    return true;
}
