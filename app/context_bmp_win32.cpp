#include "app/context_bmp.h"

#include <algorithm>

#include "app/context_page.h"
#include "app/context_placement.h"
#include "app/lx.h"
#include "foundation/image/img.h"
#include "ui/gdi.h"
#include "ui/wnd_calls.h"

namespace {

// An image the view can place: RGB8 and larger than the placeholder.
bool present(const img_c* image) {
    return image && image->format == OZMSDK_IMG_FORMAT_RGB8 && image->buffer &&
           lx_image_present(image->w(), image->h());
}

// Other formats cannot be drawn; a missing buffer has nothing to draw.
bool drawable(const img_c* image) {
    return image && image->format == OZMSDK_IMG_FORMAT_RGB8 && image->buffer && image->w() > 0 && image->h() > 0;
}

// How soon a paint that found a hand-over of the picture under way comes
// again.
constexpr UINT busy_repaint_ms = 50;
constexpr uintptr_t busy_repaint_timer = 1;

void fill(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t brush) {
    if (left >= right || top >= bottom) return;
    gdi_fill(dc, RECT{left, top, right, bottom}, brush);
}

}  // namespace

void lx_image_source_t::show(const img_c* shown_image, bool shown_now) {
    size.store(present(shown_image) ? uint64_t(shown_image->w()) << 32 | uint32_t(shown_image->h()) : 0);
    image.store(shown_image);
    shown.store(shown_now);
}

lx_context_bmp_c::lx_context_bmp_c(lx_c* app, bool thumbnail) : application(app), thumbnail(thumbnail) {}

lx_context_bmp_c::~lx_context_bmp_c() {
    if (repaint_due && hwnd) KillTimer(hwnd, busy_repaint_timer);
}

void lx_context_bmp_c::set_image(const img_c* image, bool shown) {
    own.show(image, shown);
    own.picture_made();
    current = &own;
    invalidate();
}

void lx_context_bmp_c::show_source(lx_image_source_t* source) {
    current = source ? source : &own;
    invalidate();
}

void lx_context_bmp_c::invalidate() {
    // InvalidateRect posts nothing and waits for nobody: safe off the GUI thread.
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

int32_t lx_context_bmp_c::client_width() const { return int32_t(win32_client_size(hwnd) & 0xFFFFFFFF); }
int32_t lx_context_bmp_c::client_height() const { return int32_t(win32_client_size(hwnd) >> 32); }

bool lx_context_bmp_c::image_size(int32_t& width, int32_t& height) {
    // An image with a lock is replaced only by showing another: its size as
    // shown. One without is the caller's, who may change it in place.
    const img_c* image = current->image.load();
    const uint64_t size = current->try_lock ? current->size.load()
                          : present(image)  ? uint64_t(image->w()) << 32 | uint32_t(image->h())
                                            : 0;
    if (size == 0) return false;
    width = int32_t(size >> 32);
    height = int32_t(size & 0xFFFFFFFFu);
    return true;
}

void lx_context_bmp_c::wm_timer(uintptr_t id) {
    if (id != busy_repaint_timer) return;
    KillTimer(hwnd, busy_repaint_timer);
    repaint_due = false;
    invalidate();
}

void lx_context_bmp_c::wm_paint(HDC dc) {
    const int32_t cw = client_width(), ch = client_height();
    const RECT client{0, 0, cw, ch};
    const RECT inner{1, 1, cw - 1, ch - 1};
    // Whoever holds the image's lock, the last picture handed over; while
    // the next is handed over, the window keeps what it shows a moment.
    const lx_shown_picture_c::reading_c picture = current->picture.try_read();
    if (!picture) {
        if (!repaint_due) repaint_due = SetTimer(hwnd, busy_repaint_timer, busy_repaint_ms, nullptr) != 0;
        return;
    }
    const img_c* image = picture.image();
    if (drawable(image)) {
        const lx_placement_t p = lx_place_image(cw, ch, image->w(), image->h(), zoom, pan_x, pan_y);
        const int32_t l = p.left, t = p.top, r = p.left + p.width, b = p.top + p.height;

        HRGN clip = gdi_clip_to_rect(dc, inner);
        blit_image_scaled(dc, *image, p.width, p.height, l, t);
        gdi_clip_end(dc, clip);

        // The background around the image and its 1-px ring, inside the
        // raised frame.
        const int32_t gl = std::max<int32_t>(l - 1, inner.left), gr = std::min<int32_t>(r + 1, inner.right);
        fill(dc, inner.left, inner.top, std::min<int32_t>(l - 1, inner.right), inner.bottom, 0);
        fill(dc, std::max<int32_t>(r + 1, inner.left), inner.top, inner.right, inner.bottom, 0);
        fill(dc, gl, inner.top, gr, std::min<int32_t>(t - 1, inner.bottom), 0);
        fill(dc, gl, std::max<int32_t>(b + 1, inner.top), gr, inner.bottom, 0);

        // At 1:1 a frame marks that every pixel shows as it is.
        if (!thumbnail && zoom == LX_ZOOM_ONE && present(image)) {
            fill(dc, l - 5, t - 5, l - 1, b + 5, 6);
            fill(dc, r + 1, t - 5, r + 5, b + 5, 6);
            fill(dc, l - 1, t - 5, r + 1, t - 1, 6);
            fill(dc, l - 1, b + 1, r + 1, b + 5, 6);
        }
        gdi_draw_sunken(dc, RECT{l - 1, t - 1, r + 1, b + 1});
    } else {
        fill(dc, inner.left, inner.top, inner.right, inner.bottom, 0);
    }
    gdi_draw_raised(dc, client);
}

void lx_context_bmp_c::zoom_step(int32_t d) {
    if (thumbnail) return;
    int32_t w = 0, h = 0;
    if (!image_size(w, h)) return;
    zoom = lx_zoom_step(zoom, d);
    lx_place_image(client_width(), client_height(), w, h, zoom, pan_x, pan_y);
    invalidate();
    if (application)
        if (lx_context_page_c* page = application->context_page()) page->show_zoom(zoom, LX_ZOOM_ONE);
}

void lx_context_bmp_c::wm_char(LPARAM, int32_t code) {
    if (code == '+')
        zoom_step(1);
    else if (code == '-')
        zoom_step(-1);
}

bool lx_context_bmp_c::map_point(POINT& p, rgb8_t& colour) {
    auto lock = current->try_hold();
    if (!current->readable(lock)) return false;
    const img_c* image = current->image.load();
    if (!present(image)) return false;
    const lx_placement_t placed = lx_place_image(client_width(), client_height(), image->w(), image->h(), zoom, pan_x,
                                                 pan_y);
    int32_t x = 0, y = 0;
    lx_map_to_pixel(placed, zoom, p.x, p.y, x, y);
    p = POINT{x, y};
    if (x < 0 || y < 0 || x >= image->w() || y >= image->h()) return false;
    // Stored blue, green, red.
    const uint8_t* pixel = image->buffer + (size_t(y) * size_t(image->w()) + size_t(x)) * 3;
    colour = rgb8_t{pixel[2], pixel[1], pixel[0]};
    return true;
}
