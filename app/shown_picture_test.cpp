// The picture a developing thread hands over to the window thread: a copy
// of each whole picture, read in place, never part of one hand-over and
// part of the next.

#include "app/shown_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#include "foundation/image/img.h"

namespace {

// An RGB8 image whose every byte is the value.
img_c uniform(int32_t w, int32_t h, uint8_t value) {
    img_c image;
    EXPECT_TRUE(image.create(w, h, OZMSDK_IMG_FORMAT_RGB8));
    std::fill(image.buf(), image.buf() + size_t(w) * size_t(h) * 3, value);
    return image;
}

// The value of every byte of the picture, or -1 when they differ.
int32_t uniform_value(const img_c& picture) {
    const uint8_t* first = picture.buf();
    const uint8_t* end = first + size_t(picture.w()) * size_t(picture.h()) * 3;
    return std::all_of(first, end, [&](uint8_t b) { return b == *first; }) ? *first : -1;
}

TEST(ShownPicture, holds_a_copy_of_the_last_picture_handed_over_in_one_buffer_while_the_size_stays) {
    lx_shown_picture_c shown;
    EXPECT_EQ(shown.try_read().image(), nullptr) << "nothing before the first hand-over";

    img_c image = uniform(5, 3, 10);
    shown.take(&image, true);
    const uint8_t* buffer = nullptr;
    {
        const lx_shown_picture_c::reading_c read = shown.try_read();
        ASSERT_TRUE(read);
        ASSERT_NE(read.image(), nullptr);
        EXPECT_EQ(read.image()->w(), 5);
        EXPECT_EQ(read.image()->h(), 3);
        EXPECT_EQ(uniform_value(*read.image()), 10);
        buffer = read.image()->buf();
    }
    // The developer goes on with its image: the window keeps the picture.
    std::fill(image.buf(), image.buf() + 5 * 3 * 3, uint8_t(20));
    EXPECT_EQ(uniform_value(*shown.try_read().image()), 10);

    // The next picture of the same size goes into the same buffer.
    shown.take(&image, true);
    {
        const lx_shown_picture_c::reading_c read = shown.try_read();
        EXPECT_EQ(uniform_value(*read.image()), 20);
        EXPECT_EQ(read.image()->buf(), buffer);
    }

    const img_c smaller = uniform(2, 2, 30);
    shown.take(&smaller, true);
    {
        const lx_shown_picture_c::reading_c read = shown.try_read();
        EXPECT_EQ(read.image()->w(), 2);
        EXPECT_EQ(read.image()->h(), 2);
        EXPECT_EQ(uniform_value(*read.image()), 30);
    }

    // An image not to be shown, or none, shows nothing.
    shown.take(&smaller, false);
    EXPECT_EQ(shown.try_read().image(), nullptr);
    shown.take(&image, true);
    shown.take(nullptr, true);
    EXPECT_EQ(shown.try_read().image(), nullptr);
}

// Hand-overs on one thread while the window thread reads: every reading
// finds one whole picture, unchanged while it is held, and after the last
// hand-over the last picture.
TEST(ShownPicture, a_reading_finds_one_whole_picture_while_hand_overs_go_on) {
    constexpr int32_t side = 256, pictures = 200;
    lx_shown_picture_c shown;
    std::atomic<bool> done{false};
    std::thread developer([&] {
        for (int32_t k = 1; k <= pictures; ++k) {
            const img_c picture = uniform(side, side, uint8_t(k));
            shown.take(&picture, true);
        }
        done = true;
    });
    int32_t torn = 0;
    while (!done) {
        const lx_shown_picture_c::reading_c read = shown.try_read();
        if (!read || !read.image()) continue;
        const int32_t value = uniform_value(*read.image());
        if (value < 1 || value > pictures) ++torn;
    }
    developer.join();
    EXPECT_EQ(torn, 0) << "pictures read part way through their hand-overs";
    const lx_shown_picture_c::reading_c last = shown.try_read();
    ASSERT_TRUE(last);
    ASSERT_NE(last.image(), nullptr);
    EXPECT_EQ(uniform_value(*last.image()), pictures);
}

}  // namespace
