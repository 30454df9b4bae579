#include "render/scene/sky_picture_job.h"

#include <memory>

#include "foundation/image/img_format.h"
#include "render/scene/sky.h"
#include "render/scene/sky_drawing.h"

namespace {

// Blocks of six pixels: a thirty-sixth of the work at the best quality
// (the quality is at least 1: blocks of at most five).
constexpr int32_t quick_level = 0;

}  // namespace

picture_worker_c::job_t sky_picture_job(const lvx_sky_c& sky, int32_t size) {
    std::shared_ptr<lvx_sky_c> copy = std::make_shared<lvx_sky_c>();
    copy->copy_values(sky);
    copy->frame = sky.frame;
    copy->update();
    return [copy, size](const picture_worker_c::hand_over_t& hand_over, const std::atomic<bool>& superseded) {
        img_c picture;
        if (!picture.create(size, size, OZMSDK_IMG_FORMAT_RGB8)) return;
        const int32_t quality = copy->blocks[SKY_BLOCK_PREVIEW].limited_int(SKY_PREVIEW_QUALITY);
        for (int32_t level : {quick_level, quality}) {
            if (!sky_render_picture(*copy, picture, level, nullptr, &superseded)) return;
            sky_draw_hud(*copy, picture);
            hand_over(picture);
        }
    };
}
