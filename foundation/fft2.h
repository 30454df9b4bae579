#pragma once
// Two-dimensional complex FFT on a power-of-two grid, single precision.

#include <cstdint>
#include <vector>

class fft2_c {
public:
    struct complex_t {
        float re = 0;
        float im = 0;
    };

    // Replaces any previous grid with a zero-filled 2^log2_w x 2^log2_h one.
    void create(int log2_w, int log2_h);
    void clear();
    void set(int x, int y, float value);  // imaginary part becomes 0

    // Rows, then columns. The forward transform carries the 1 / (width x
    // height) factor, so forward then inverse gives back the input.
    void forward();
    void inverse();

    // Element-wise complex product with a grid of the same size.
    void mul(const fft2_c& other);
    // Each element becomes its squared magnitude.
    void power();

    // Transforms the first 2^log2_n points of the scratch line in place:
    // direction 1 forward (divided by the point count), -1 inverse (unscaled).
    void fft(int direction, int log2_n);

    int32_t width = 0;
    int32_t height = 0;
    int32_t log2_width = 0;
    int32_t log2_height = 0;
    std::vector<complex_t> data;  // row by row: (x, y) at y * width + x
    std::vector<complex_t> line;  // scratch line of max(width, height)

private:
    void transform(int direction);
};
