#pragma once
// The start-up splash: a modal picture without frame, centred on the
// primary screen. It ends itself (result 1) when its time has run out; a
// click ends it earlier once closing is allowed, which it is as soon as the
// picture has been shown. Both flags are process-wide and cleared when a
// splash runs.

#include <windows.h>

#include <cstdint>

#include "foundation/image/img.h"
#include "ui/wnd.h"

class win32_splash_c : public win32_wnd_c {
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

    int32_t lifetime_ms = 5000;  // the application's splash_ms
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    img_c image;  // RGB8 in drawing order (blue first)
};
