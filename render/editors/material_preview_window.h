#pragma once
// The window that shows a material preview: a square RGB image (152 x 152,
// or 512 x 512 in the popup) centred in a raised frame, and a line of text
// under it when the preview cannot render (its test room did not load).

#include <cstdint>

#include "foundation/image/img.h"
#include "foundation/str.h"
#include "ui/wnd.h"

class material_preview_c : public win32_wnd_c {
public:
    explicit material_preview_c(bool large);

    // Copies the image's pixels (at least as large as the window's) and
    // repaints. GUI thread.
    void set_image(const img_c& source);
    // A line drawn over the image; empty for none.
    void set_message(const char* text);

    void wm_paint(HDC dc) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    img_c image;  // in drawing order (blue first)
    str_c message;
};
