/*
 * Runs the splash as a modal popup and ends it from its timer or from a click. The static
 * closing_allowed and closed guard close, so the dialog ends once and not before the picture is
 * painted or the time is up. run prepares the picture and both flags, wm_initdialog sizes and
 * centres the window and starts the timer, and line feeds the status line.
 */
#include "ui/splash.h"

#include <cstdio>

#include "foundation/vfile.h"
#include "ui/app.h"
#include "ui/gdi.h"
#include "ui/wnd_calls.h"

bool win32_splash_c::closing_allowed = false;
bool win32_splash_c::closed = false;

int32_t win32_splash_c::run(HINSTANCE splash_instance, const char* title, int32_t image_size,
                            const uint8_t* image_data, HICON splash_icon) {
    vfile_c file;
    // The caller's bytes are wrapped, not copied; owns_buffer is cleared so the file is not marked
    // as owning them.
    file.create("splash.tga", image_size, const_cast<uint8_t*>(image_data), 0);
    file.owns_buffer = false;
    if (!image_data || !image.load_memory(file, 0, -1)) return 0;
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 && !image.convert(OZMSDK_IMG_FORMAT_RGB8)) return 0;
    // Swaps channels 0 and 2 into the blue-first order the picture is drawn in.
    image.swap(0, 2);
    shows_text = image.height == 400;
    instance = splash_instance;
    icon = splash_icon;
    closing_allowed = false;
    // Reset here because a splash run earlier leaves closed set, which would block this one's
    // close.
    closed = false;
    return modal(instance, nullptr, title, 480, 360, OZMSDK_DLG_STYLE_POPUP);
}

void win32_splash_c::close() {
    if (!closing_allowed || closed) return;
    closed = true;
    // The timer is stopped so it cannot fire after the dialog has ended.
    win32_kill_timer(hwnd);
    win32_end_dialog(hwnd, 1);
}

int32_t win32_splash_c::wm_initdialog() {
    RECT screen = win32_screen_rect();
    // On a 1920 by 1080 screen a 480 by 400 picture lands at 720, 340; this replaces the 480 by
    // 360 size run asked for.
    win32_move(hwnd, (screen.right - image.width) / 2, (screen.bottom - image.height) / 2, image.width,
               image.height);
    if (shows_text) {
        const int32_t flags = WIN32_STATIC_PLAIN | WIN32_STATIC_ALERT;
        if (status_line.create(instance, hwnd, "", flags)) {
            win32_move(status_line.hwnd, 15, 95, 330, 16);
            win32_show(status_line.hwnd, 1);
        }
        caption[sizeof caption - 1] = 0;
        // The caption's right edge sits 15 pixels inside the picture: with width 480 it spans
        // 245..465.
        if (caption_line.create(instance, hwnd, caption, flags | WIN32_STATIC_RIGHT)) {
            win32_move(caption_line.hwnd, image.width - 235, 15, 220, 16);
            win32_show(caption_line.hwnd, 1);
        }
    }
    set_icon(icon);
    // A lifetime of zero or less still sets a 1 ms timer, so the splash still ends by itself.
    win32_set_timer(hwnd, uint32_t(lifetime_ms > 0 ? lifetime_ms : 1));
    return 0;
}

void win32_splash_c::wm_paint(HDC dc) {
    gdi_draw_image(dc, image, 0, 0);
    // Closing is allowed only after the first paint, so an earlier click is ignored.
    closing_allowed = true;
}

void win32_splash_c::line(const char* text) {
    if (!shows_text || !status_line.hwnd) return;
    char shown[512];
    // Text longer than 511 characters is cut to fit the buffer.
    std::snprintf(shown, sizeof shown, "%s", text);
    win32_set_window_text(status_line.hwnd, shown);
}

void win32_splash_c::wm_lbuttondown(int32_t keys, POINT position) { close(); }

void win32_splash_c::wm_timer(uintptr_t id) {
    if (id != WIN32_WND_TIMER_ID) return;
    // Set here too, so the timer ends the splash even if the picture never painted.
    closing_allowed = true;
    close();
}
