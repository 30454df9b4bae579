/*
 * Shows one owned RGB8 copy of an image inside a scrollable window. set_image copies the pixels
 * and refreshes the scroll bars. paint_content draws the image at an origin chosen from view_flags
 * and fills every uncovered strip of the visible rectangle with the background brush.
 */
#include "ui/bitmap_view.h"

#include <cstring>

#include "ui/gdi.h"
#include "ui/wnd_calls.h"

win32_bitmap_c::~win32_bitmap_c() { delete image; }

bool win32_bitmap_c::create(HINSTANCE instance, HWND parent, int32_t new_flags) {
    view_flags = new_flags;
    // WIN32_BITMAP_SCROLL asks for both bars; without it the view has none.
    return win32_scrollable_c::create(instance, parent,
                                      (new_flags & WIN32_BITMAP_SCROLL) ? WIN32_SCROLL_H | WIN32_SCROLL_V : 0);
}

bool win32_bitmap_c::set_image(const img_c& source, bool swap) {
    if (source.format != OZMSDK_IMG_FORMAT_RGB8 || !source.buf()) return false;
    // A new buffer is made only when the size changes. It is created before the old one is
    // deleted, so a failed create leaves the held image in place.
    if (!image || image->w() != source.w() || image->h() != source.h()) {
        img_c* fresh = new img_c;
        if (!fresh->create(source.w(), source.h(), OZMSDK_IMG_FORMAT_RGB8)) {
            delete fresh;
            return false;
        }
        delete image;
        image = fresh;
    }
    // Size and format now match the source, so one copy of its bytes fills the buffer.
    std::memcpy(image->buf(), source.buf(), size_t(source.byte_size(0, 1)));
    if (swap) image->swap(0, 2);
    update_scrollbars();
    win32_invalidate(hwnd);
    return true;
}

void win32_bitmap_c::paint_content(HDC dc, const RECT& visible) {
    RECT area = visible;
    HRGN clip = nullptr;
    if (view_flags & WIN32_BITMAP_FRAMED) {
        gdi_draw_raised(dc, area);
        InflateRect(&area, -1, -1);
        clip = gdi_clip_to_rect(dc, area);
    }
    if (!image) {
        gdi_fill(dc, area, background);
        if (clip) gdi_clip_end(dc, clip);
        return;
    }
    int32_t width = visible.right - visible.left;
    int32_t height = visible.bottom - visible.top;
    POINT origin{0, 0};
    if (view_flags & WIN32_BITMAP_TOP_LEFT) {
        if (view_flags & WIN32_BITMAP_FRAMED) origin = {1, 1};
    } else {
        // The image is centred only along an axis where it is smaller, e.g. a 100-pixel width and
        // a 40-pixel image give x 30. A larger image starts at 0.
        origin.x = image->w() < width ? (width - image->w()) / 2 : 0;
        origin.y = image->h() < height ? (height - image->h()) / 2 : 0;
    }
    gdi_draw_image(dc, *image, origin.x, origin.y);
    int32_t right = origin.x + image->w();
    int32_t bottom = origin.y + image->h();
    // The left and right strips run the full height, while the top and bottom strips span only the
    // image's columns. With x 30 and width 40 the left strip covers 0..30 and the right one starts
    // at 70.
    const RECT strips[] = {
        {area.left, area.top, origin.x, area.bottom},
        {right, area.top, area.right, area.bottom},
        {origin.x, area.top, right, origin.y},
        {origin.x, bottom, right, area.bottom},
    };
    for (const RECT& strip : strips) {
        if (strip.right > strip.left && strip.bottom > strip.top) gdi_fill(dc, strip, background);
    }
    if (clip) gdi_clip_end(dc, clip);
}
