#pragma once
// The transform of a real square grid that is even in both directions,
// g(x, y) = g(n - x, y) = g(x, n - y) on the torus, such as a radial
// kernel centred on the origin: its spectrum is real and even likewise,
// so the quadrant 0 <= x, y <= n / 2 holds all of both. Two real lines
// travel as one complex line and come out as its real and imaginary parts,
// and only the quadrant's rows and the half spectrum's columns are
// transformed: a quarter of the butterflies of the complex grid's
// transform. Single precision with fft2_c's butterflies; the same bits
// whatever the thread count.

#include <cstddef>
#include <cstdint>

class task_team_c;

// quadrant: n / 2 + 1 rows of n / 2 + 1 values, g(x, y) at y * (n / 2 + 1)
// + x, n = 2^log2_n (1 <= log2_n <= 15); used as scratch and left
// changed. Writes the spectrum G(u, v) in fft2_c's forward scale (divided
// by n^2) for u = 0 .. n / 2 and v = 0 .. n - 1 at out[v * out_stride + u],
// spreading the lines over up to `threads` threads, those of the team when
// one is given. False, nothing written, for a size outside the range or
// when memory runs short.
bool even_spectrum(int32_t log2_n, float* quadrant, float* out, size_t out_stride, int32_t threads,
                   task_team_c* team = nullptr);
