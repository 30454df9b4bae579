/*
 * Box-filters one band of a supersampled frame's develop buffer into the image. Each s x s block
 * is summed, scaled by 1/(s*s) and stored through develop_store_pixel, with negative and
 * not-a-number sums stored as 0.
 */
#include "render/frame/downsample.h"

#include <algorithm>

void downsample_band(develop_worker_t& record) {
    const frame_c& frame = *record.frame;
    const frame_channel_c& buffer = *frame.develop_buffer();
    const int32_t s = frame.supersampling();
    const img_c& image = *record.image;
    const int32_t pixel_bytes = image.bytes_per_pixel();
    // Only blocks that land inside the image are read. A frame 8 wide at s = 2 gives 4 columns,
    // which an image 3 wide cuts to 3.
    const int32_t columns = std::min(frame.width() / s, image.w());
    const float weight = 1.0f / static_cast<float>(s * s);

    for (int32_t y = record.first_row; y < record.end_row; y += s) {
        const int32_t out_y = y / s;
        // Rows only rise, so the first one past the image ends the band.
        if (out_y >= image.h()) break;
        uint8_t* row = image.buf() + static_cast<size_t>(out_y) * image.w() * pixel_bytes;
        for (int32_t out_x = 0; out_x < columns; ++out_x) {
            color3_t sum{};
            for (int32_t by = y; by < y + s; ++by)
                for (int32_t bx = out_x * s; bx < out_x * s + s; ++bx) {
                    const color3_t c = buffer.get_packed(bx, by);
                    for (int i = 0; i < 3; ++i) sum[i] += c[i];
                }
            // Not-a-number counts as 0 as well.
            for (int i = 0; i < 3; ++i) sum[i] = sum[i] > 0.0f ? sum[i] * weight : 0.0f;
            develop_store_pixel(row, out_x, pixel_bytes, sum);
        }
    }
}
