/*
 * Takes RGB8 pictures of a window, or of the screen under it, by copying a device context into a
 * 32-bit DIB section and repacking its pixels. The window capture forces a full repaint first and
 * reads the window's own DC. The screen capture reads the screen DC at the client area's screen
 * position.
 */
#include "ui/window_capture.h"

#include "foundation/image/img.h"

namespace {

// width x height pixels of source from (x, y) on, as RGB8.
bool copy_from_dc(HDC source, int32_t x, int32_t y, int32_t width, int32_t height, img_c& out) {
    // A negative height makes the DIB top-down, so its rows follow the image's order. At 32 bits
    // each pixel is blue, green, red and one unused byte, with no row padding.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows top first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (memory && bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY) != 0;
        // GdiFlush makes sure the blit has landed in bits before they are read, and the bitmap is
        // deselected before it is deleted.
        GdiFlush();
        SelectObject(memory, previous);
    }
    if (copied && out.create(width, height, OZMSDK_IMG_FORMAT_RGB8)) {
        const uint8_t* from = static_cast<const uint8_t*>(bits);
        uint8_t* to = out.buf();
        // Each 4-byte BGRX pixel becomes 3 RGB bytes. A failure of the DC, the bitmap, the blit or
        // out.create returns false.
        for (int64_t i = 0; i < int64_t(width) * height; i++, from += 4, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    } else {
        copied = false;
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    return copied;
}

}  // namespace

bool win32_capture_window(HWND window, img_c& out, bool client_only) {
    if (!IsWindow(window)) return false;
    // RDW_UPDATENOW paints the window and all its children before the copy, so the picture shows
    // current content.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT area{};
    if (client_only)
        GetClientRect(window, &area);
    else
        GetWindowRect(window, &area);
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return false;
    // GetWindowDC starts at the frame's top-left corner, so (0, 0) lines up with the chosen
    // rectangle in both cases.
    HDC source = client_only ? GetDC(window) : GetWindowDC(window);
    const bool copied = copy_from_dc(source, 0, 0, width, height, out);
    ReleaseDC(window, source);
    return copied;
}

bool win32_capture_screen(HWND window, img_c& out) {
    RECT area{};
    if (!IsWindow(window) || !GetClientRect(window, &area) || area.right <= 0 || area.bottom <= 0) return false;
    POINT origin{0, 0};
    // The copy starts at the client origin in screen coordinates, and whatever covers the window
    // there is captured.
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    const bool copied = copy_from_dc(screen, origin.x, origin.y, area.right, area.bottom, out);
    ReleaseDC(nullptr, screen);
    return copied;
}

bool win32_save_window_png(HWND window, const char* path) {
    img_c picture;
    return win32_capture_window(window, picture) && picture.save(path, 100);
}
