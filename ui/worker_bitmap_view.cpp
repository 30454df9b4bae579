/*
 * Stops the worker before the base destroy runs, and on each ready message takes a finished
 * picture and shows it.
 */
#include "ui/worker_bitmap_view.h"

void win32_worker_bitmap_c::wm_destroy() {
    pictures.stop();
    win32_bitmap_c::wm_destroy();
}

LRESULT win32_worker_bitmap_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WIN32_WORKER_BITMAP_READY) return win32_bitmap_c::on_message(message, wparam, lparam);
    img_c picture;
    if (pictures.take(picture)) set_image(picture, true);
    return 1;
}
