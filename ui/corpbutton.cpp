/*
 * Draws an embedded logo centred in a raised frame, and opens a fixed web address when the left
 * button is released. The constructor decodes the logo from memory, converts it to RGB8 if needed
 * and swaps channels 0 and 2. On any failure it destroys the image, and wm_paint, finding no
 * buffer, draws only the frame and fill.
 */
#include "ui/corpbutton.h"

#include "foundation/files.h"
#include "foundation/vfile.h"
#include "ui/assets.h"
#include "ui/gdi.h"

const char win32_maker_url[] = "https://www.example.com/";

win32_corpbutton_c::win32_corpbutton_c() : logo(new img_c) {
    vfile_c file;
    file.create("company.tga", embedded_company.size, const_cast<uint8_t*>(embedded_company.data), 0);
    // The bytes are static embedded data, so the file is marked as not owning them.
    file.owns_buffer = false;
    if (logo->load_memory(file, 0, -1) && (logo->format == OZMSDK_IMG_FORMAT_RGB8 || logo->convert(OZMSDK_IMG_FORMAT_RGB8)))
        logo->swap(0, 2);
    else
        logo->destroy();
}

win32_corpbutton_c::~win32_corpbutton_c() { delete logo; }

void win32_corpbutton_c::wm_paint(HDC dc) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    gdi_draw_raised(dc, rect);
    InflateRect(&rect, -1, -1);
    gdi_fill(dc, rect, 1);
    if (!logo->buf()) return;
    HRGN clip = gdi_clip_to_rect(dc, rect);
    // For example, a 100 by 36 button has an inner rect of 1 to 99; an 80-wide logo then starts at
    // (1 + 99 - 80) / 2 = 10.
    gdi_draw_pixels(dc, logo->buf(), logo->w(), logo->h(), (rect.left + rect.right - logo->w()) / 2,
                    (rect.top + rect.bottom - logo->h()) / 2);
    gdi_clip_end(dc, clip);
}

void win32_corpbutton_c::wm_lbuttonup(int32_t, POINT) { shell_execute(hwnd, "open", win32_maker_url, nullptr, false); }
