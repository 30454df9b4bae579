/*
 * Forwards the exported application window to a library-side wrapped window that the constructor
 * creates and the handle owns and deletes. Each method first unwraps the handle, and a handle
 * holding no window makes the calls do nothing or return null, false, -1 or zero. create must come
 * before run and exit, and before hwnd() gives a window; until then hwnd() is null and file
 * dialogs get no owner. Splash screens and about boxes are built for one call and destroyed when
 * it returns.
 */
#include "ozmsdk_app_wnd.h"

#include <cstdio>
#include <memory>

#include "sdk/sdk_guard.h"
#include "sdk/sdk_layout.h"
#include "sdk/sdk_unwrap.h"
#include "sdk/wrapped_app_wnd.h"
#include "ui/about.h"
#include "ui/file_dialog.h"
#include "ui/splash.h"
#include "ui/theme.h"

namespace {

// What follows the title and " - " in the main window's caption.
const char caption_notice[] = "Lumivexon SDK";

// Gives the wrapped window behind a handle; every caller treats null as a handle whose window
// could not be made.
wrapped_win32_app_wnd_c* app_of(ozmsdk_app_wnd_c* handle) { return sdk_unwrap<wrapped_win32_app_wnd_c>(handle); }

}  // namespace

ozmsdk_app_wnd_c::ozmsdk_app_wnd_c(HINSTANCE instance, const char* title, HICON icon) {
    // The wrapped window is given this handle as its last argument; with the null fallback, a
    // failed construction leaves internal null, and every later call takes its no-window branch.
    internal = sdk_guarded<void*>(nullptr, [&] { return new wrapped_win32_app_wnd_c(instance, title, icon, this); });
}

// Deleting null does nothing, so a handle whose construction failed is still destroyed cleanly.
ozmsdk_app_wnd_c::~ozmsdk_app_wnd_c() { delete static_cast<wrapped_win32_app_wnd_c*>(internal); }

bool ozmsdk_app_wnd_c::create(int width, int height, bool fixed) {
    wrapped_win32_app_wnd_c* app = app_of(this);
    if (!app) return false;
    // A fixed window gets no resizing frame; the tests check WS_THICKFRAME is absent for true and
    // present for false.
    const int32_t style = fixed ? OZMSDK_DLG_STYLE_FIXED : OZMSDK_DLG_STYLE_RESIZABLE;
    // The client's on_init runs inside this call with the window already existing; on failure
    // neither caption nor icon is set.
    if (!app->create_dialog(app->instance, nullptr, app->title.c_str(), width, height, style)) return false;
    // The caption becomes the title, " - " and the notice, so the title "SDK client" gives "SDK
    // client - " followed by the notice.
    sdk_guarded([app] { app->set_title(caption_notice); });
    app->set_icon(app->icon);
    return true;
}

int ozmsdk_app_wnd_c::run() {
    wrapped_win32_app_wnd_c* app = app_of(this);
    // -1 marks a handle without a window; otherwise the code given to exit comes back, e.g.
    // exit(7) makes run return 7.
    return app ? app->run() : -1;
}

void ozmsdk_app_wnd_c::exit(OZMSDK_DLG_ID code) {
    if (wrapped_win32_app_wnd_c* app = app_of(this)) app->quit(code);
}

HWND ozmsdk_app_wnd_c::hwnd() {
    wrapped_win32_app_wnd_c* app = app_of(this);
    return app ? app->hwnd : nullptr;
}

HINSTANCE ozmsdk_app_wnd_c::hinstance() {
    wrapped_win32_app_wnd_c* app = app_of(this);
    return app ? app->instance : nullptr;
}

void ozmsdk_app_wnd_c::minimize() { ShowWindow(hwnd(), SW_MINIMIZE); }

void ozmsdk_app_wnd_c::maximize() { ShowWindow(hwnd(), SW_MAXIMIZE); }

void ozmsdk_app_wnd_c::attach(ozmsdk_layout_c* layout) { sdk_attach_layout(app_of(this), layout); }

void ozmsdk_app_wnd_c::update_cmd_ui() {
    if (wrapped_win32_app_wnd_c* app = app_of(this)) app->update_cmd_ui();
}

OZMSDK_DLG_ID ozmsdk_app_wnd_c::messagebox(const char* text, OZMSDK_MSB_STYLE style) {
    wrapped_win32_app_wnd_c* app = app_of(this);
    // With no window there is no box, and zero is returned.
    if (!app) return OZMSDK_DLG_ID(0);
    return OZMSDK_DLG_ID(app->messagebox(text, style));
}

bool ozmsdk_app_wnd_c::open_file_dialog(char* out, const char* filter, const char* extension, const char* folder) {
    // A null buffer gives false with no dialog; a cancelled dialog returns false and leaves out
    // untouched.
    return out && win32_open_file_dialog(hwnd(), out, filter, extension, folder);
}

bool ozmsdk_app_wnd_c::save_file_dialog(char* out, const char* filter, const char* extension, const char* folder) {
    return out && win32_save_file_dialog(hwnd(), out, filter, extension, folder);
}

void ozmsdk_app_wnd_c::splash(void* image, int size, const char* text) {
    wrapped_win32_app_wnd_c* app = app_of(this);
    if (!app) return;
    sdk_guarded([&] {
        auto window = std::make_unique<win32_splash_c>();
        // Copying through "%s" keeps any % in the text literal, truncates to the caption buffer
        // and terminates it; a null text gives an empty caption.
        std::snprintf(window->caption, sizeof window->caption, "%s", text ? text : "");
        window->lifetime_ms = app->splash_ms();
        // The unique_ptr deletes the splash once run returns or throws.
        window->run(app->instance, app->title.c_str(), size, static_cast<const uint8_t*>(image), app->icon);
    });
}

void ozmsdk_app_wnd_c::about(void* image, int size, const char* line1, const char* line2, const char* line3,
                             const char* line4, const char* line5, const char** pairs, const char* title) {
    wrapped_win32_app_wnd_c* app = app_of(this);
    if (!app) return;
    // Null lines are passed on as they are.
    const char* const lines[WIN32_ABOUT_LINES] = {line1, line2, line3, line4, line5};
    sdk_guarded([&] {
        auto box = std::make_unique<win32_about_c>(size, static_cast<const uint8_t*>(image), lines, pairs);
        // Modal to the main window; a null title falls back to the application's title.
        box->modal(app->instance, app->hwnd, title ? title : app->title.c_str());
    });
}

// Both colours are static reads of the theme's first two entries and need no window.
COLORREF ozmsdk_app_wnd_c::rgb_frg() { return theme_color(0); }

COLORREF ozmsdk_app_wnd_c::rgb_bkg() { return theme_color(1); }
