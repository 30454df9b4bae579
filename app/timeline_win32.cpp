/*
 * Keeps one key pointer per frame from 0 to frame_count and draws the timeline. The ruler comes
 * first, then the key marks and the current frame's tint inside it, then thumbnails hanging below.
 * Frame x positions follow 7-px steps: a tick at ox + 4 + 7i and a cell from the ruler's inner
 * left + 1 + 7i. Clicks map back through frame_at. Changing the frame count clears all slots, so
 * keys must be set again after set_frame_count.
 */
#include "app/timeline.h"

#include <algorithm>

#include "foundation/image/img.h"
#include "ui/gdi.h"
#include "ui/theme.h"
#include "ui/wnd_calls.h"

// frame_count is declared before slots, so its 300 is already set and slots gets 301 entries.
win32_timeline_c::win32_timeline_c() : slots(size_t(frame_count) + 1, nullptr) {}

bool win32_timeline_c::create(HINSTANCE instance, HWND parent, int32_t new_flags) {
    return win32_scrollable_c::create(instance, parent, new_flags | WIN32_SCROLL_H | WIN32_SCROLL_V);
}

// A negative count becomes 0, leaving one slot. The current frame is clamped into the new range,
// and scroll bars update only once the window exists.
void win32_timeline_c::set_frame_count(int32_t count) {
    frame_count = std::max(count, 0);
    slots.assign(size_t(frame_count) + 1, nullptr);
    current_frame = std::clamp(current_frame, 0, frame_count);
    if (hwnd) update_scrollbars();
}

void win32_timeline_c::clear_keys() {
    std::fill(slots.begin(), slots.end(), nullptr);
    if (hwnd) win32_invalidate(hwnd);
}

void win32_timeline_c::remove_key(int32_t frame) { set_key(frame, nullptr); }

// Out-of-range frames are ignored. Only the pointer is stored; the timeline never deletes it.
void win32_timeline_c::set_key(int32_t frame, win32_keyframe_c* key) {
    if (frame < 0 || frame > frame_count) return;
    slots[size_t(frame)] = key;
    if (hwnd) win32_invalidate(hwnd);
}

win32_keyframe_c* win32_timeline_c::key_at(int32_t frame) const {
    return frame >= 0 && frame <= frame_count ? slots[size_t(frame)] : nullptr;
}

// With no scroll, x 18 gives (18 − 4) / 7 = 2.
int32_t win32_timeline_c::frame_at(int32_t x) const { return (x_offset() + x - 4) / frame_pitch; }

void win32_timeline_c::wm_lbuttondown(int32_t, POINT position) {
    SetFocus(hwnd);
    // Truncated toward zero: the first cell reaches 6 px left of frame 0's
    // tick, so a click at x 0..3 selects frame 0.
    const int32_t frame = frame_at(position.x);
    // Clicks left of frame 0's cell or past the last frame change nothing.
    if (frame < 0 || frame > frame_count) return;
    // frame_changed fires only on a real change, while frame_clicked fires on every valid click.
    if (frame != current_frame) {
        current_frame = frame;
        frame_changed(frame);
    }
    win32_invalidate(hwnd);
    frame_clicked(frame);
}

void win32_timeline_c::paint_content(HDC dc, const RECT& visible) {
    const int32_t ox = visible.left - x_offset();
    const int32_t client_height = visible.bottom - visible.top;
    // When the client is taller than the content, the content is centred vertically.
    const int32_t oy = visible.top + (client_height > height ? (client_height - height) / 2 : 0) - y_offset();

    // Background first; the ruler covers its band.
    gdi_fill(dc, visible, 1);
    const RECT ruler{ox, oy, visible.right - 4, oy + ruler_height};
    gdi_draw_raised(dc, ruler);
    const RECT inside{ruler.left + 1, ruler.top + 1, ruler.right - 1, ruler.bottom - 1};
    gdi_fill(dc, inside, 11);

    // Only the frames in view are drawn.
    const int32_t first = std::max<int32_t>(0, (visible.left - ox - 8) / frame_pitch);
    const int32_t last = std::min<int32_t>(frame_count, (visible.right - ox) / frame_pitch + 1);
    HRGN clip = gdi_clip_to_rect(dc, inside);
    for (int32_t i = first; i <= last; ++i) {
        const int32_t x = ox + 4 + frame_pitch * i;
        // Every tenth tick is 15 px long and gets its number 10 px below its end.
        const int32_t length = i % 10 == 0 ? 15 : 11;
        gdi_draw_vline(dc, x, ruler.top, ruler.top + length, 6);
        if (i % 10 == 0) {
            char number[16];
            wsprintfA(number, "%d", int(i));
            gdi_text_out(dc, x, ruler.top + length + 10, number, GDI_TEXT_CENTER_BASELINE | GDI_TEXT_BLACK);
        }
        // A key marks its 7 × 11 px cell at the top of the ruler's inside.
        if (slots[size_t(i)])
            gdi_fill(dc, RECT{inside.left + 1 + frame_pitch * i, inside.top, inside.left + 8 + frame_pitch * i,
                              inside.top + 11},
                     6);
    }
    if (current_frame >= first && current_frame <= last) {
        // Tinted halfway toward theme colour 13, the outline black.
        const int32_t left = inside.left + 1 + frame_pitch * current_frame, top = inside.top;
        const COLORREF tint = theme_color(13);
        // Paints a 7 × 26 cell pixel by pixel: a black border, and inside it each pixel averaged
        // with the tint, such as (200 + 100) / 2 = 150 per channel. The clip to the ruler's inside
        // still holds here.
        for (int32_t y = 0; y < 26; ++y) {
            for (int32_t x = 0; x < frame_pitch; ++x) {
                COLORREF out = RGB(0, 0, 0);
                if (x > 0 && x < frame_pitch - 1 && y > 0 && y < 25) {
                    const COLORREF here = GetPixel(dc, left + x, top + y);
                    out = RGB((GetRValue(here) + GetRValue(tint)) / 2, (GetGValue(here) + GetGValue(tint)) / 2,
                              (GetBValue(here) + GetBValue(tint)) / 2);
                }
                SetPixel(dc, left + x, top + y, out);
            }
        }
    }
    gdi_clip_end(dc, clip);

    // Each key's thumbnail on a stem below its frame; neighbours overlap.
    for (int32_t j = std::max<int32_t>(0, first - 10); j <= last; ++j) {
        win32_keyframe_c* key = slots[size_t(j)];
        if (!key) continue;
        const int32_t x = ox + 6 + frame_pitch * j;
        gdi_draw_vline(dc, x, ruler.top + 32, ruler.top + 56, 6);
        const img_c* picture = key->get_thumbnail();
        if (!picture) continue;
        const int32_t y = ruler.top + 60;
        // The raised frame is 1 px larger than the thumbnail on every side.
        gdi_draw_raised(dc, RECT{x - 1, y - 1, x + picture->w() + 1, y + picture->h() + 1});
        gdi_draw_image(dc, *picture, x, y);
    }
}
