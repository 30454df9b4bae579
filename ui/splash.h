#pragma once
// The start-up splash: a modal picture without frame, centred on the
// primary screen. It ends itself (result 1) when its time has run out; a
// click ends it earlier once closing is allowed, which it is as soon as the
// picture has been shown. Both flags are process-wide and cleared when a
// splash runs. A picture exactly 400 pixels high has room for two text
// lines: the caption at the top right and the status line, which shows
// what is printed to the splash as a trace.

#include <windows.h>

#include <cstdint>

#include "foundation/image/img.h"
#include "foundation/trace.h"
#include "ui/static.h"
#include "ui/wnd.h"

class win32_splash_c : public win32_wnd_c, public trace_c {
public:
    // Decodes the picture (a TGA, "splash.tga") and runs the splash;
    // returns when it has ended, with its result (0 when the picture
    // cannot be decoded and nothing was shown).
    virtual int32_t run(HINSTANCE instance, const char* title, int32_t image_size, const uint8_t* image_data,
                        HICON icon);
    // Ends the splash with 1 once, when closing is allowed.
    void close();

    int32_t wm_initdialog() override;
    void wm_paint(HDC dc) override;
    void wm_lbuttondown(int32_t keys, POINT position) override;
    void wm_timer(uintptr_t id) override;
    bool wm_erasebkgnd(HDC dc) override { return true; }  // the picture covers everything

    static bool closing_allowed;
    static bool closed;

    // The caller fills the caption before run.
    char caption[256] = {};
    win32_static_c caption_line;
    win32_static_c status_line;
    bool shows_text = false;
    int32_t lifetime_ms = 5000;  // the application's splash_ms
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    img_c image;  // RGB8 in drawing order (blue first)

protected:
    // The status line's text, at most 511 characters.
    void line(const char* text) override;
};
