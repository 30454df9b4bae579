#pragma once
// Supersampled frames reach the image through a box filter: each s x s
// block of the develop buffer becomes one output pixel. The buffer then
// holds display values for 8- and 16-bit images and linear ones for float
// images, so the former average what the eye sees.

#include "render/frame/develop.h"

// Writes the output rows first row / s up to end row / s of the record's
// band, in the image's format (develop_store_pixel of each block's average,
// negative sums as 0), where they lie inside the image.
void downsample_band(develop_worker_t& record);
