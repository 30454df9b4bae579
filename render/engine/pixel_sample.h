#pragma once
// One image sample, from the moment a worker picks its film position until
// its results reach the frame; cameras, kernels and writers read it.

#include <cstdint>

#include "render/material/spectrum.h"

struct pixel_sample_t {
    double film_x = 0;  // pixels with fraction, 0 <= film_x < frame_width
    double film_y = 0;
    int32_t pixel_x = 0;  // floor of the film position
    int32_t pixel_y = 0;
    int32_t frame_width = 0;  // the frame's stored sizes
    int32_t frame_height = 0;
    // The eye path's radiance for this pixel, gathered by the kernel.
    spectrum_t spectrum{};
};
