#pragma once
// The last whole picture of an image that one thread develops and the
// window thread paints. The developing thread hands each whole picture over
// while it still holds the lock that guards the image, so a save or a sync
// that takes that lock right after cannot keep the picture from the window;
// the window reads the copy in place and never waits: only a hand-over
// under way, the time of one copy, keeps it out for that moment.

#include <mutex>
#include <utility>

#include "foundation/image/img.h"

class lx_shown_picture_c {
public:
    // The developing thread: the image's pixels (none for null or an image
    // not to be shown) are the picture from now on. Waits for a reading
    // still under way; the picture's buffer is reused while the size stays.
    void take(const img_c* image, bool shown);

    // The picture, held while it is read.
    class reading_c {
    public:
        // False while a hand-over is under way: nothing is held.
        explicit operator bool() const { return held.owns_lock(); }
        // Null when there is nothing to show.
        const img_c* image() const { return picture; }

    private:
        friend class lx_shown_picture_c;
        reading_c(std::unique_lock<std::mutex> held, const img_c* picture)
            : held(std::move(held)), picture(picture) {}
        std::unique_lock<std::mutex> held;
        const img_c* picture;
    };
    // The window thread.
    reading_c try_read() const;

private:
    mutable std::mutex mutex;
    img_c picture;  // under mutex; without pixels: nothing to show
};
