#pragma once
// Test support: the circular convolution of an image with a kernel grid by
// its plain sum, the reference the FFT convolution is checked against. It
// does far more work than the transform: fft_convolution_testing.cpp
// compiles optimised.

#include <cstddef>
#include <cstdint>
#include <vector>

// The circular convolution at (x, y) of the zero-padded image (columns x
// rows values, `pixel` apart in a row, rows `row` apart) with the kernel
// grid (w x h, row by row), by its sum, divided by the point count.
double direct_circular_convolution(const float* values, int32_t columns, int32_t rows, size_t pixel, size_t row,
                                   const std::vector<double>& kernel, int32_t w, int32_t h, int32_t x, int32_t y);
