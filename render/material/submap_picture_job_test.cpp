// The map editor's preview made as a picture worker's job: the submap as it
// was when asked for, while the window thread goes on changing it.

#include "render/material/submap_picture_job.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/image/img_format.h"
#include "render/material/map.h"
#include "render/material/submap_bitmap.h"
#include "render/material/submap_checker.h"
#include "testing/hang_guard.h"

namespace {

img_c submap_preview_here(const lvx_submap_c& submap, int32_t size) {
    img_c picture(size, size, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    render_submap_preview(submap, picture);
    return picture;
}

bool same_preview(const img_c& a, const img_c& b) {
    return a.w() == b.w() && a.h() == b.h() && std::memcmp(a.buf(), b.buf(), size_t(a.w()) * size_t(a.h()) * 3) == 0;
}

TEST(SubmapPictureJob, DrawsTheSubmapAsItWasAskedFor) {
    lvx_map_c map(MAP_KIND_COLOR);
    map.create_submap(SUBMAP_CHECKER);
    const img_c before = submap_preview_here(*map.submap, 64);
    picture_worker_c pictures(nullptr);
    pictures.worker.hold(true);
    ASSERT_TRUE(pictures.request(submap_picture_job(*map.submap, 64)));
    // Changed while the job waits: the job has its own copy.
    map.submap->blocks[3].set_int(CHECKER_SWAP, 1);
    const img_c after = submap_preview_here(*map.submap, 64);
    ASSERT_FALSE(same_preview(before, after));
    pictures.worker.hold(false);
    ASSERT_TRUE(pictures.worker.wait_idle(hang_guard_left_ms()));
    img_c taken;
    ASSERT_TRUE(pictures.take(taken));
    EXPECT_TRUE(same_preview(taken, before));

    // Superseded before it draws, it hands over nothing.
    bool handed = false;
    const std::atomic<bool> superseded{true};
    submap_picture_job(*map.submap, 64)([&](const img_c&) { handed = true; }, superseded);
    EXPECT_FALSE(handed);
}

// A bitmap's preview drawn by a job asked for before the map turned into
// another kind (the bitmap and its image gone from the map): the job still
// draws the bitmap it was asked for, each pixel the texels about the
// pixel's centre, worked out here from the image's own bytes. The image is
// 3 x 2 texels a pixel: the centre of pixel (j, i), i counted from the
// bottom, falls at texel column 3 j + 1.5 and on row 383 - 2 i (rows run
// downwards, v upwards).
TEST(SubmapPictureJob, DrawsABitmapsTexelsAtItsPixelsCentresFromTheImageItWasAskedFor) {
    constexpr int32_t w = 576, h = 384, size = 192;
    const auto texel = [](int32_t x, int32_t y, int32_t c) {
        return uint8_t(c == 0 ? x * 7 + y : c == 1 ? y * 5 + x / 3 : x * y);
    };
    struct case_t {
        int32_t interpolation;
        const char* what;
    };
    for (const case_t c : {case_t{BITMAP_NEAREST, "nearest"}, case_t{BITMAP_BILINEAR, "bilinear"}}) {
        SCOPED_TRACE(c.what);
        lvx_map_c map(MAP_KIND_COLOR);
        auto& bitmap = static_cast<lvx_submap_bitmap_c&>(*map.submap);
        ASSERT_EQ(bitmap.type_id(), SUBMAP_BITMAP);
        img_c image(w, h, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        ASSERT_NE(image.buf(), nullptr);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t k = 0; k < 3; ++k) image.buf()[(size_t(y) * w + size_t(x)) * 3 + size_t(k)] = texel(x, y, k);
        bitmap.set_image(std::move(image), 1.0f, true);
        bitmap.blocks[SUBMAP_BLOCK_KIND].set_int(BITMAP_INTERPOLATION, c.interpolation);

        picture_worker_c pictures(nullptr);
        pictures.worker.hold(true);
        ASSERT_TRUE(pictures.request(submap_picture_job(bitmap, size)));
        map.create_submap(SUBMAP_CHECKER);
        pictures.worker.hold(false);
        ASSERT_TRUE(pictures.worker.wait_idle(hang_guard_left_ms()));
        img_c taken;
        ASSERT_TRUE(pictures.take(taken));
        ASSERT_EQ(taken.w(), size);
        ASSERT_EQ(taken.h(), size);

        std::string wrong;
        for (int32_t i = 0; i < size; ++i) {
            const int32_t row = size - 1 - i, y = h - 1 - 2 * i;
            for (int32_t j = 0; j < size; ++j) {
                const uint8_t* p = taken.pixel_at(j, row);
                for (int32_t k = 0; k < 3; ++k) {
                    int32_t expected;
                    if (j == 0 || j == size - 1 || row == 0 || row == size - 1)
                        expected = ((j >> 1) & 1) != ((row >> 1) & 1) ? 255 : 0;  // the dashed frame
                    else if (c.interpolation == BITMAP_NEAREST)
                        expected = texel(3 * j + 1, y, k);
                    else
                        expected = (texel(3 * j + 1, y, k) + texel(3 * j + 2, y, k)) / 2;
                    // The bytes go through colours of 0..1 and back: at most one less.
                    if (std::abs(int32_t(p[k]) - expected) > 1 && wrong.size() < 300)
                        wrong += " (" + std::to_string(j) + "," + std::to_string(row) + ")[" + std::to_string(k) +
                                 "] " + std::to_string(p[k]) + " not " + std::to_string(expected);
                }
            }
        }
        EXPECT_EQ(wrong, "");
    }
}

}  // namespace
