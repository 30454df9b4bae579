/*
 * Works out one point of a circular convolution by its plain sum in double, as the reference the
 * transform is checked against.
 */
#include "foundation/fft_convolution_testing.h"

double direct_circular_convolution(const float* values, int32_t columns, int32_t rows, size_t pixel, size_t row,
                                   const std::vector<double>& kernel, int32_t w, int32_t h, int32_t x, int32_t y) {
    double sum = 0;
    // Adding h and w keeps each modulo operand non-negative while rows <= h, columns <= w and x, y
    // >= 0.
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i)
            sum += double(values[size_t(j) * row + size_t(i) * pixel]) *
                   kernel[size_t((y - j + h) % h) * size_t(w) + size_t((x - i + w) % w)];
    return sum / (double(w) * h);
}
