#pragma once
// The maker's logo; a click opens the maker's web page.

#include "foundation/image/img.h"
#include "ui/wnd.h"

extern const char win32_maker_url[];

class win32_corpbutton_c : public win32_wnd_c {
public:
    // Decodes the embedded logo ("company.tga") into drawing order.
    win32_corpbutton_c();
    ~win32_corpbutton_c() override;

    void wm_paint(HDC dc) override;
    void wm_lbuttonup(int32_t keys, POINT point) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    img_c* logo = nullptr;  // owned; empty when the logo could not be decoded
};
