#include "app/shown_picture.h"

#include <cstring>

void lx_shown_picture_c::take(const img_c* image, bool shown) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!shown || !image || !image->buf()) {
        // Freed at once: a new frame may need the memory.
        picture.destroy();
        return;
    }
    // The first level alone, which is all a developed image has.
    const bool same_size = picture.buf() && picture.w() == image->w() && picture.h() == image->h() &&
                           picture.format == image->format;
    // Without memory for the copy the picture stays empty: nothing shows until there is.
    if (!same_size && !picture.create(image->w(), image->h(), image->format)) return;
    std::memcpy(picture.buf(), image->buf(), size_t(picture.byte_size(0, 1)));
}

lx_shown_picture_c::reading_c lx_shown_picture_c::try_read() const {
    std::unique_lock<std::mutex> held(mutex, std::try_to_lock);
    const img_c* shown = held.owns_lock() && picture.buf() ? &picture : nullptr;
    return reading_c(std::move(held), shown);
}
