// The sky's preview made as a picture worker's job: quick blocks first,
// then the sky's quality with the overlay, from the sky as it was when
// asked for, while the window thread goes on changing it.

#include "render/scene/sky_picture_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "foundation/image/img_format.h"
#include "render/scene/sky.h"
#include "render/scene/sky_drawing.h"
#include "testing/hang_guard.h"

namespace {

void aim(lvx_sky_c& sky, int32_t pan, int32_t tilt) {
    pblock_c& camera = sky.blocks[SKY_BLOCK_CAMERA];
    camera.set_int(SKY_PAN, pan);
    camera.set_int(SKY_TILT, tilt);
    sky.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, 15);
    sky.update();
}

img_c drawn_here(const lvx_sky_c& sky, int32_t size, int32_t level) {
    img_c picture(size, size, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    sky_render_picture(sky, picture, level, nullptr, nullptr);
    sky_draw_hud(sky, picture);
    return picture;
}

bool same(const img_c& a, const img_c& b) {
    return a.w() == b.w() && a.h() == b.h() && std::memcmp(a.buf(), b.buf(), size_t(a.w()) * size_t(a.h()) * 3) == 0;
}

TEST(SkyPictureJob, QuickBlocksThenTheSkysQualityFromTheSkyAsAskedFor) {
    lvx_sky_c sky;
    aim(sky, 100, 15);
    sky.blocks[SKY_BLOCK_PREVIEW].set_int(SKY_PREVIEW_QUALITY, 4);
    const img_c quick = drawn_here(sky, 150, 0), full = drawn_here(sky, 150, 4);
    ASSERT_FALSE(same(quick, full));

    std::vector<img_c> stages;
    picture_worker_c pictures(nullptr);
    ASSERT_TRUE(pictures.request(sky_picture_job(sky, 150)));
    // The window thread goes on with its sky, as the atmosphere editor
    // does, changing and drawing it: the job has a copy.
    aim(sky, 300, 60);
    sky.blocks[SKY_BLOCK_PREVIEW].set_int(SKY_PREVIEW_QUALITY, 1);
    sky_render_preview(sky, -1, nullptr);
    ASSERT_TRUE(pictures.worker.wait_idle(hang_guard_left_ms()));
    img_c taken;
    ASSERT_TRUE(pictures.take(taken));
    EXPECT_TRUE(same(taken, full));

    // Run here, the job hands over both stages in order.
    picture_worker_c::job_t job = sky_picture_job(sky, 90);
    const std::atomic<bool> running{false};
    job([&](const img_c& picture) { stages.emplace_back(picture); }, running);
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_TRUE(same(stages[0], drawn_here(sky, 90, 0)));
    EXPECT_TRUE(same(stages[1], drawn_here(sky, 90, 1)));

    // Superseded, it hands over nothing.
    stages.clear();
    const std::atomic<bool> superseded{true};
    sky_picture_job(sky, 90)([&](const img_c& picture) { stages.emplace_back(picture); }, superseded);
    EXPECT_TRUE(stages.empty());
}

}  // namespace
