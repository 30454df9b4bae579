#include "render/engine/pixel_passes.h"

#include "render/engine/bit_mix.h"
#include "render/engine/owen_sobol.h"

namespace {

// A keyed pseudo-random permutation of 0 .. count - 1: a four-round Feistel
// network on the smallest even number of bits that holds count - 1, walking
// the cycle until it lands below count (four steps on average at most).
// Any run of consecutive indices thus takes pixels scattered as by chance,
// so a pass cut short anywhere, or shared out between workers, leaves no
// pattern in which pixels it reached.
uint64_t permute(uint64_t i, uint64_t count, uint64_t key) {
    int32_t half = 1;
    while ((uint64_t{1} << (2 * half)) < count) ++half;
    const uint64_t mask = (uint64_t{1} << half) - 1;
    do {
        uint64_t left = i >> half, right = i & mask;
        for (uint64_t round = 1; round <= 4; ++round) {
            const uint64_t next = left ^ (mix64(right ^ (key + round * 0x9e3779b97f4a7c15ull)) & mask);
            left = right;
            right = next;
        }
        i = (left << half) | right;
    } while (i >= count);
    return i;
}

}  // namespace

void pixel_passes_c::reset(int32_t width, int32_t height, uint64_t key) {
    w = width;
    h = height;
    render_key = key;
}

film_sample_t pixel_passes_c::sample(uint64_t n, const uint32_t* first_index) const {
    const auto width = static_cast<uint64_t>(w);
    const uint64_t pixels = width * static_cast<uint64_t>(h);
    const uint64_t run_pass = n / pixels;
    // Each pass takes the pixels in an order of its own.
    const uint64_t pixel = permute(n % pixels, pixels, mix64(run_pass ^ render_key));
    const uint64_t y = pixel / width, x = pixel % width;
    const uint64_t pass = run_pass + (first_index ? first_index[pixel] : 0);
    const uint64_t pixel_key = mix64(pixel ^ (render_key * 0x9e3779b97f4a7c15ull));
    const auto k = static_cast<uint32_t>(pass);
    const uint32_t u = nested_scramble(reverse_bits(k), static_cast<uint32_t>(pixel_key));
    const uint32_t v = nested_scramble(sobol_second(k), static_cast<uint32_t>(pixel_key >> 32));
    constexpr double unit = 1.0 / 4294967296.0;
    return {static_cast<double>(x) + u * unit, static_cast<double>(y) + v * unit, pass, pixel_key};
}
