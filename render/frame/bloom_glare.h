#pragma once
// Bloom and glare: light spread about bright pixels, worked out at the
// output size on the box average of the develop buffer and added to the
// develop's light buffer, while the base light (the develop buffer itself)
// is scaled down by the develop's base-light scale.
//
// Bloom convolves each colour channel with the radial kernel
// 1 / (5000 / (t^2 x) * r^2 + 1), x = ("Bloom" / 100)^1.5, t the larger
// output side, adding 255 / N^2 times the circular convolution on the
// N x N grid (N the smallest power of two of at least t, at least 2), and
// keeps 1 - x / 4 of the base light. Glare convolves with the power spectrum
// of the lens aperture: the camera's iris, or the lens block's "Aperture"
// map, scaled per channel by the "Glare ab" aberration and masked by the
// "Obstacle" map, and keeps 1 - v of the base light, v = ("Glare" / 100)^2;
// for a white point the added light sums to v^2 / 1024 times the point's
// value and the aperture's summed squared transmission in grid cells.
// Strengths outside their rows' ranges count as the nearest end.

#include <cstdint>
#include <vector>

#include "foundation/fft_convolution.h"
#include "render/frame/develop.h"

class task_team_c;

// log2 of the grid side for an output of width x height pixels.
int32_t bloom_glare_grid_log2(int32_t width, int32_t height);

// Bloom and glare of the develops of one frame. Both are convolutions of
// the same buffer, so they travel together: the transforms of both kernels,
// each weighted, add up to one kernel per colour channel, and a develop
// convolves each channel of the buffer with its kernel once. The kernels
// are kept for the next develop while the output size, the bands, the lens
// settings and the diaphragm stay the same; with an active "Aperture" or
// "Obstacle" map they are made afresh every time, since a map may change
// under its row.
class bloom_glare_c {
public:
    // The float RGB images of the output size a develop's bands box-average
    // into and bloom and glare write their light to, kept for the next
    // develop of the same size (their pixels as the last develop left
    // them); false, both null, when memory runs short.
    bool buffers(int32_t width, int32_t height, img_c*& reduced, img_c*& light);

    // Writes the light of whichever of bloom and glare the record's lens
    // block switches on to every pixel of the record's light buffer and
    // lowers its base-light scale, bloom's factor first. Called from one
    // thread, after every band is evaluated and before any is tonemapped;
    // transforms and row loops spread over as many threads as the develop
    // has bands. False, with nothing written or lowered, without a light
    // buffer, with both passes off, or when memory for the grids runs short.
    bool apply(develop_worker_t& record);

private:
    struct key_t {
        int32_t width, height, bands;
        int32_t bloom, glare, aberration;  // 0 for a pass switched off
        float fnumber;
        int32_t iris, angle;
        bool maps;
        bool operator==(const key_t&) const = default;
    };
    bool make_kernels(const develop_worker_t& record, const key_t& key, task_team_c& team);
    // The kernels' spectra into the convolution.
    bool make_kernel_spectra(const develop_worker_t& record, const key_t& key, task_team_c& team);

    key_t key{};
    bool ready = false;
    fft_convolution_c convolution;  // with the kernels of red, green and blue
    // Scratch of the kernels' making, kept for the next settings: bloom's
    // quadrant and the grids of the glare apertures' transforms (red and
    // green as a pair, blue).
    std::vector<float> quadrant;
    fft2_c work[2];
    img_c kept_reduced, kept_light;
};
