#pragma once
// A bitmap view whose pictures are made on a worker thread: a request hands
// the worker a job (foundation/picture_worker.h), the worker posts the view
// a message for each picture it finishes, and the view shows the newest on
// the window thread, red and blue exchanged. The view paints meanwhile.

#include "foundation/picture_worker.h"
#include "ui/bitmap_view.h"

// Posted to the view by its worker: a picture is ready to take.
constexpr UINT WIN32_WORKER_BITMAP_READY = WM_APP + 40;

class win32_worker_bitmap_c : public win32_bitmap_c {
public:
    // The worker stops: nothing is posted to a window that has gone.
    void wm_destroy() override;
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

    // Posts to the view's window, whose handle is set before the first
    // request and cleared only after wm_destroy has stopped the worker. The
    // last member: the worker stops before anything else of the view goes.
    picture_worker_c pictures{[this] { PostMessageA(hwnd, WIN32_WORKER_BITMAP_READY, 0, 0); }};
};
