#pragma once
// Two-dimensional complex FFT on a power-of-two grid, single precision with
// twiddle factors worked out in double once per create (stepping them by
// recurrence in float loses digits with every doubling of the length).
// Radix 2; rows and columns are transformed in narrow strips copied out
// side by side, so the butterflies run across vector lanes along memory
// that stays in cache. A transform may spread its strips over several
// threads; the result is the same bits whatever their number.

#include <cstddef>
#include <cstdint>
#include <vector>

class fft2_c {
public:
    struct complex_t {
        float re = 0;
        float im = 0;
    };

    // Replaces any previous grid with a zero-filled 2^log2_w x 2^log2_h one
    // whose transforms use up to that many threads (at least 1). False, the
    // grid left empty, for a side outside 1..2^15 or when memory runs short.
    bool create(int log2_w, int log2_h, int threads = 1);
    int32_t threads() const { return thread_count; }  // as create settled them
    void clear();
    void set(int x, int y, float value);  // imaginary part becomes 0
    complex_t* row(int y) { return data.data() + size_t(y) * size_t(width); }
    const complex_t* row(int y) const { return data.data() + size_t(y) * size_t(width); }

    // Rows, then columns. The forward transform carries the 1 / (width x
    // height) factor, so forward then inverse gives back the input.
    void forward();
    void inverse();

    // Element-wise complex product with a grid of the same size; a grid of
    // another size leaves this one as it is. These element-wise operations
    // spread over the grid's threads too.
    void mul(const fft2_c& other);
    // Each element becomes its squared magnitude.
    void power();

    // Two real grids a and b travel as one, a + i b. On the transform of
    // such a pair: each element becomes |A|^2 + i |B|^2, the power spectra
    // of both.
    void power_pair();

    // Transforms the first 2^log2_n points of the scratch line in place:
    // direction 1 forward (divided by the point count), -1 inverse
    // (unscaled). A count beyond the line leaves it as it is.
    void fft(int direction, int log2_n);

    static constexpr int32_t strip = 16;  // rows or columns transformed together

    int32_t width = 0;
    int32_t height = 0;
    int32_t log2_width = 0;
    int32_t log2_height = 0;
    std::vector<complex_t> data;  // row by row: (x, y) at y * width + x
    std::vector<complex_t> line;  // scratch line of max(width, height)

private:
    void transform(bool inverse);
    // Calls each(first, end, share) over shares of 0 .. total - 1, one per
    // thread, share counting them from 0.
    template <typename Each>
    void in_shares(int32_t total, Each each);
    void transform_rows(int32_t first, int32_t end, float* block, bool inverse);
    void transform_columns(int32_t first_strip, int32_t end_strip, float* block, bool inverse, float scale);
    void transform_line(complex_t* p, int32_t log2_n, bool inverse) const;
    // Calls visit(element, its mirror at minus the frequency) once for
    // every such pair, and once with both the same for those that are
    // their own mirror.
    template <typename Visit>
    void visit_mirrored(Visit visit);
    template <typename Visit>
    void visit_mirrored_rows(int32_t first, int32_t end, Visit& visit);

    int32_t thread_count = 1;
    int32_t log2_longest = 0;
    // exp(-2 pi i j / (2 h)) for j < h, stage after stage (h = 1, 2, 4, ...),
    // the stage of half-length h at index h - 1; the same for every length.
    std::vector<complex_t> twiddles;
    std::vector<int32_t> reversed;   // bit-reversed indices over log2_longest bits
    std::vector<float> scratch;      // one strip of rows or columns per thread
};

// The pieces other transforms on power-of-two grids share with fft2_c.
// The twiddle table for lines of up to `longest` points (longest entries).
void fft_twiddles(int32_t longest, fft2_c::complex_t* table);
// Each index below 2^log2_n with its log2_n bits reversed (2^log2_n entries).
void fft_bit_reversal(int32_t log2_n, int32_t* table);
// Radix-2 butterflies along 2^log2_n points of up to fft2_c::strip lines
// side by side, the points in bit-reversed order: point k at block + k x
// stride, the lanes' real parts then, stride / 2 floats on, their
// imaginary ones. Forward (unscaled) with sign 1, inverse with -1; each
// lane gets the same bits however many travel with it.
void fft_strip_butterflies(float* block, size_t stride, int32_t lanes, int32_t log2_n,
                           const fft2_c::complex_t* twiddles, float sign);
