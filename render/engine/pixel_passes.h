#pragma once
// Where each sample of a render falls on the film. Sample n belongs to pass
// n / (width x height), and every pass visits each pixel exactly once, in a
// pseudo-random order of its own: the pixels any part of a pass reaches are
// scattered over the frame without a pattern.
// Within a pixel, the positions of its successive passes follow a
// (0, 2)-sequence under a digital shift of that pixel's own, so every pixel
// is evenly covered by its own samples: an even region of the image, a lamp
// seen directly, gets the same from every pass. The pass number and the
// pixel's key give the sample's other dimensions a sequence of the pixel's
// own too (lvx_rqmc_c::set_pixel).

#include <cstdint>

struct film_sample_t {
    double x, y;         // in pixels with fraction: 0 <= x < width, 0 <= y < height
    uint64_t pass;       // the sample's place among its pixel's samples, earlier renders' included
    uint64_t pixel_key;  // a hash of the pixel and the render, the pixel's own randomisation
};

class pixel_passes_c {
public:
    // For a frame of width x height pixels (both at least 1); key varies the
    // orders and shifts from one render to the next.
    void reset(int32_t width, int32_t height, uint64_t key);
    // Where sample n falls on the film, and whose it is. first_index, when
    // given, holds each pixel's count of earlier samples (row after row):
    // the pixel's samples of this render go on along its sequence from
    // there, so a render resumed any number of times equals one run.
    film_sample_t sample(uint64_t n, const uint32_t* first_index = nullptr) const;

    int32_t width() const { return w; }
    int32_t height() const { return h; }
    uint64_t key() const { return render_key; }

private:
    int32_t w = 0;
    int32_t h = 0;
    uint64_t render_key = 0;
};
