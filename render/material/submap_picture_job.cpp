/*
 * Copies the submap into a new one of the same type now. The returned job draws that copy into a
 * size by size RGB8 picture and hands the picture over.
 */
#include "render/material/submap_picture_job.h"

#include <memory>

#include "foundation/image/img_format.h"
#include "render/material/map.h"
#include "render/material/submap_factory.h"

picture_worker_c::job_t submap_picture_job(const lvx_submap_c& submap, int32_t size) {
    std::shared_ptr<lvx_submap_c> copy = new_submap(submap.type_id());
    copy->copy_from(submap);
    return [copy, size](const picture_worker_c::hand_over_t& hand_over, const std::atomic<bool>& superseded) {
        img_c picture;
        // A superseded request skips even allocating the picture.
        if (superseded || !picture.create(size, size, OZMSDK_IMG_FORMAT_RGB8)) return;
        render_submap_preview(*copy, picture);
        // Checked again after drawing, so a picture superseded during the draw is dropped.
        if (!superseded) hand_over(picture);
    };
}
