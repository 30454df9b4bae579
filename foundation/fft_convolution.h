#pragma once
// Circular convolution of the channels of real images on a power-of-two
// grid with kernels whose spectra are real (kernels symmetric about the
// origin), a kernel per channel. The rows of an image go through the transform two at a time
// as one complex row, and a real image's spectrum mirrors as conjugates,
// so only its columns 0 .. width / 2 are ever kept; each strip of those
// columns is transformed, multiplied by the kernel and transformed back
// while it stays in cache. Single precision with fft2_c's butterflies; the
// result is the same bits whatever the thread count.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/fft2.h"
#include "foundation/large_allocator.h"

class task_team_c;

class fft_convolution_c {
public:
    // Replaces any previous grid with a 2^log2_w x 2^log2_h one for images
    // of up to `channels` channels, holding as many zero kernel spectra,
    // whose convolutions use up to that many threads (at least 1). False,
    // the grid left empty, for a side outside 2..2^15, no channel, or when
    // memory runs short.
    bool create(int log2_w, int log2_h, int channels, int threads = 1);

    // Channel k's kernel spectrum: height rows of spectrum_width() reals, the value
    // at frequency (x, y) for x up to width / 2, in the scale fft2_c's
    // forward transform gives.
    float* kernel(int32_t k) { return kernels.data() + size_t(k) * size_t(height) * size_t(spectrum_width()); }
    int32_t spectrum_width() const { return width / 2 + 1; }

    // The image: columns x rows pixels (at most the grid's) of `channels`
    // values (at most create's), channel c of pixel (x, y) at in[y *
    // row_stride + x * pixel_stride + c], zero beyond them on the grid.
    // Writes each channel's inverse transform of the product of its
    // forward transform (as fft2_c's) and its kernel to the same pixels of
    // out, laid out the same way: for a kernel spectrum that is fft2_c's
    // transform of a grid g, the circular convolution with g divided by
    // width x height. in and out may be the same values. The passes run on
    // create's threads, those of the team when one is given.
    void convolve(const float* in, float* out, size_t pixel_stride, size_t row_stride, int32_t columns,
                  int32_t rows, int32_t channels, task_team_c* team = nullptr);

    int32_t width = 0;
    int32_t height = 0;

    // A spectrum value: no initial value, so the spectrum's memory is
    // first touched where the transforms write it.
    struct value_t {
        float re, im;
    };

private:
    struct image_t {
        const float* in;
        float* out;
        size_t pixel_stride, row_stride;
        int32_t columns, rows;
    };
    // Row y of channel c's half spectrum.
    value_t* spectrum_row(int32_t c, int32_t y) {
        return spectrum.data() + (size_t(c) * size_t(height) + size_t(y)) * size_t(spectrum_width());
    }
    // Row pairs first .. first + count - 1 (at most a strip) of channel c
    // into its half spectrum.
    void forward_rows(const image_t& image, int32_t c, int32_t first, int32_t count, float* block);
    // Spectrum columns first .. first + count - 1 of channel c: forward,
    // times the kernel, inverse, for the image's rows.
    void convolve_columns(int32_t rows, int32_t c, int32_t first, int32_t count, float* block);
    void inverse_rows(const image_t& image, int32_t c, int32_t first, int32_t count, float* block);
    // Calls each(first, end, share) for every strip of 0 .. total - 1,
    // share numbering the thread that runs it.
    template <typename Each>
    void in_strips(int32_t total, task_team_c* team, Each each);

    int32_t log2_width = 0;
    int32_t log2_height = 0;
    int32_t log2_longest = 0;
    int32_t thread_count = 1;
    int32_t channel_count = 0;
    // Arrays of many megabytes.
    large_vector_t<value_t> spectrum;  // per channel, height rows of spectrum_width()
    large_vector_t<float> kernels;
    std::vector<fft2_c::complex_t> twiddles;
    std::vector<int32_t> reversed;  // bit-reversed indices over log2_longest bits
    std::vector<float> scratch;     // one strip per thread
};
