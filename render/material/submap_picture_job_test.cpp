// The map editor's preview made as a picture worker's job: the submap as it
// was when asked for, while the window thread goes on changing it.

#include "render/material/submap_picture_job.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/image/img_format.h"
#include "render/material/map.h"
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

}  // namespace
