/*
 * Draws a material preview image centred in a framed window, with an optional text line. Callers
 * hand it new pixels or a message, and each change repaints the window.
 */
#include "render/editors/material_preview_window.h"

#include <algorithm>
#include <cstring>

#include "render/material/material.h"
#include "ui/gdi.h"
#include "ui/wnd_calls.h"

material_preview_c::material_preview_c(bool large) {
    // 512 for the popup, otherwise the shared preview size.
    const int32_t size = large ? 512 : material_preview_size;
    image.create(size, size, OZMSDK_IMG_FORMAT_RGB8);
}

void material_preview_c::set_image(const img_c& source) {
    // A source smaller than the window's image, or one with no buffer, is ignored: nothing is
    // copied and nothing is repainted.
    if (source.w() < image.w() || source.h() < image.h() || !source.buf()) return;
    for (int32_t y = 0; y < image.h(); ++y)
        std::memcpy(image.pixel_at(0, y), source.pixel_at(0, y), size_t(image.w()) * 3);
    if (hwnd) win32_invalidate(hwnd);
}

void material_preview_c::set_message(const char* text) {
    message.set(text);
    if (hwnd) win32_invalidate(hwnd);
}

void material_preview_c::wm_paint(HDC dc) {
    const uint64_t size = win32_client_size(hwnd);
    // The client size comes packed: width in the low 32 bits, height in the high 32.
    const int32_t width = int32_t(size & 0xFFFFFFFF), height = int32_t(size >> 32);
    // Centres the image; in a window smaller than the image, x and y go negative and the image is
    // clipped.
    const int32_t x = (width - image.w()) / 2, y = (height - image.h()) / 2;
    const RECT inside{1, 1, width - 1, height - 1};
    // The strips around the image, inside the frame.
    gdi_fill(dc, RECT{inside.left, inside.top, inside.right, std::max(y, 1)}, 2);
    gdi_fill(dc, RECT{inside.left, y + image.h(), inside.right, inside.bottom}, 2);
    gdi_fill(dc, RECT{inside.left, y, std::max(x, 1), y + image.h()}, 2);
    gdi_fill(dc, RECT{x + image.w(), y, inside.right, y + image.h()}, 2);
    gdi_draw_image(dc, image, x, y);
    gdi_draw_raised(dc, RECT{0, 0, width, height});
    // Drawn last, centred over the middle of the window, so it sits on top of the image and the
    // frame.
    if (!message.empty()) gdi_text_out(dc, width / 2, height / 2, message.c_str(), GDI_TEXT_CENTER | GDI_TEXT_WHITE);
}
