#pragma once
// A view of one RGB8 image, centred or at the top-left corner, the rest
// filled with a theme brush.

#include "foundation/image/img.h"
#include "ui/scrollable.h"

enum WIN32_BITMAP_FLAG : int32_t {
    WIN32_BITMAP_FRAMED = 0x01,
    WIN32_BITMAP_SCROLL = 0x02,    // both scroll bars
    WIN32_BITMAP_TOP_LEFT = 0x04,  // instead of centred
};

class win32_bitmap_c : public win32_scrollable_c {
public:
    win32_bitmap_c() = default;
    ~win32_bitmap_c() override;

    using win32_scrollable_c::create;
    bool create(HINSTANCE instance, HWND parent, int32_t new_flags);
    // Copies an RGB8 image (reusing the held one of the same size), first and
    // third channels exchanged when swap is set. False for other formats.
    bool set_image(const img_c& source, bool swap);
    void set_bkg_black() { background = 6; }
    void set_bkg_red() { background = 14; }
    void set_bkg_white() { background = 12; }

    int32_t content_width() override { return image ? image->w() : 0; }
    int32_t content_height() override { return image ? image->h() : 0; }
    void paint_content(HDC dc, const RECT& visible) override;
    void content_resized(int32_t, int32_t) override {}

    int32_t view_flags = 0;
    img_c* image = nullptr;  // owned, RGB8 in drawing order
    int32_t background = 2;  // theme brush around the image
};
