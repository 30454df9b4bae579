#include "render/engine/pixel_passes.h"

#include "render/engine/bit_mix.h"
#include "render/engine/owen_sobol.h"

#include <algorithm>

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

void pixel_passes_c::reset(int32_t width, int32_t height, uint64_t key, const counts_t& counts, uint64_t resumed) {
    w = width;
    h = height;
    render_key = key;
    level_key = mix64(key ^ mix64(resumed + 0x632be59bd9b4e019ull));
    top = levelling = 0;
    order.clear();
    rounds.clear();
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    // Frames hold far fewer pixels than 2^32; the order's entries are 32 bits.
    if (!counts || pixels == 0 || pixels > UINT32_MAX) return;
    uint32_t low = UINT32_MAX, high = 0;
    for (uint64_t p = 0; p < pixels; ++p) {
        const uint32_t c = counts(p);
        low = std::min(low, c);
        high = std::max(high, c);
    }
    top = high;
    if (low == high) return;
    // The pixels by count, lowest first: by buckets when the counts lie
    // close together (after any stop they lie within a few), else sorted.
    // The order is all the memory the plan keeps, 4 bytes a pixel.
    order.resize(pixels);
    const uint64_t spread = uint64_t(high) - low;
    if (spread < pixels) {
        std::vector<uint32_t> start(spread + 2, 0);
        for (uint64_t p = 0; p < pixels; ++p) ++start[counts(p) - low + 1];
        for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
        for (uint64_t p = 0; p < pixels; ++p) order[start[counts(p) - low]++] = static_cast<uint32_t>(p);
    } else {
        for (uint64_t p = 0; p < pixels; ++p) order[p] = static_cast<uint32_t>(p);
        std::sort(order.begin(), order.end(), [&counts](uint32_t a, uint32_t b) {
            const uint32_t ca = counts(a), cb = counts(b);
            return ca != cb ? ca < cb : a < b;
        });
    }
    // Round c takes every pixel below c + 1, so that each ends it at c + 1:
    // from one count held to the next, the rounds take the same pixels.
    for (uint64_t i = 0; i < pixels;) {
        const uint32_t from = counts(order[i]);
        while (i < pixels && counts(order[i]) == from) ++i;
        if (i == pixels) break;
        const uint32_t to = counts(order[i]);
        rounds.push_back({levelling, from, to, i});
        levelling += (uint64_t(to) - from) * i;
    }
}

uint64_t pixel_passes_c::samples_until(uint64_t passes) const {
    uint64_t samples = 0;
    for (const rounds_t& r : rounds)
        if (passes > r.from) samples += (std::min(passes, r.to) - r.from) * r.pixels;
    if (passes > top) samples += (passes - top) * uint64_t(w) * uint64_t(h);
    return samples;
}

film_sample_t pixel_passes_c::sample(uint64_t n) const {
    if (n < levelling) {
        // Almost always one group of rounds: the counts lay within one.
        auto r = rounds.begin();
        if (rounds.size() > 1)
            r = std::upper_bound(rounds.begin(), rounds.end(), n,
                                 [](uint64_t at, const rounds_t& group) { return at < group.begin; }) -
                1;
        const uint64_t i = n - r->begin;
        const uint64_t pass = r->from + i / r->pixels;
        return place(order[permute(i % r->pixels, r->pixels, mix64(pass ^ level_key))], pass);
    }
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    const uint64_t j = n - levelling;
    const uint64_t pass = top + j / pixels;
    // Each pass takes the pixels in an order of its own.
    return place(permute(j % pixels, pixels, mix64(pass ^ render_key)), pass);
}

film_sample_t pixel_passes_c::place(uint64_t pixel, uint64_t pass) const {
    const auto width = static_cast<uint64_t>(w);
    const uint64_t y = pixel / width, x = pixel % width;
    const uint64_t pixel_key = mix64(pixel ^ (render_key * 0x9e3779b97f4a7c15ull));
    const auto k = static_cast<uint32_t>(pass);
    const uint32_t u = nested_scramble(reverse_bits(k), static_cast<uint32_t>(pixel_key));
    const uint32_t v = nested_scramble(sobol_second(k), static_cast<uint32_t>(pixel_key >> 32));
    constexpr double unit = 1.0 / 4294967296.0;
    return {static_cast<double>(x) + u * unit, static_cast<double>(y) + v * unit, pass, pixel_key};
}
