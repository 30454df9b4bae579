#pragma once
// The random-number source of one render worker: per-pixel scrambled
// (0, 2)-sequences, paired by decision, for the path tracer's sampling
// decisions, a Mersenne Twister for the rest.

#include "render/engine/bit_mix.h"
#include "render/engine/owen_sobol.h"
#include "render/engine/sample_block_counter.h"

#include <array>
#include <bit>
#include <cstdint>
#include <random>

class lvx_rqmc_c {
public:
    static constexpr int32_t dimension_count = 96;

    // blocks belongs to the render and outlives the sampler; seed is the
    // render seed plus the worker's index; render_key is the render's (kept
    // by its frame, so that a resumed render goes on with the same
    // sequences); earlier is the frame's count of samples at the start: a
    // resumed render's Twister takes it into its seed, so that it repeats
    // no draw of the renders before. Resets the block counter: the render
    // builds every sampler before it starts any worker.
    lvx_rqmc_c(sample_block_counter_c* blocks, int32_t seed, uint64_t render_key = 0, uint64_t earlier = 0);
    virtual ~lvx_rqmc_c() = default;
    lvx_rqmc_c(const lvx_rqmc_c&) = delete;
    lvx_rqmc_c& operator=(const lvx_rqmc_c&) = delete;

    // Moves to the next sample number, taking a new block of block_size
    // numbers after the last one; every worker of a render passes the same
    // size. False once the render's numbers are all handed out. Its
    // dimensions read point sample_number() of the sequences of pixel key 0
    // until set_pixel names the pixel.
    bool next_sample(int32_t block_size = sample_block_size) {
        if (++sample >= block_end) {
            const sample_block_counter_c::numbers_t numbers = blocks->take(static_cast<uint64_t>(block_size));
            if (numbers.begin >= numbers.end) {
                sample = block_end = 0;  // asks again next time
                return false;
            }
            sample = numbers.begin;
            block_end = numbers.end;
        }
        point = sample;
        key_of_pixel = 0;
        ++stamp;
        return true;
    }
    // Gives the current sample the sequences of its pixel: every dimension
    // reads point `index` (the pixel's pass) of a (0, 2)-sequence in base 2,
    // reordered and scrambled as the render key, pixel_key and the dimension
    // choose (pair_point). So each dimension of a pixel is stratified at
    // every power of two of its passes, the two of a decision (a lens point,
    // a direction) jointly too, all of them are jointly uniform, and
    // neighbouring pixels' sequences are independent: sample numbers run
    // through the film in a regular order, and shared points would show that
    // order as stripes. The values depend on nothing else, so a render that
    // continues a pixel's indices continues its sequences. Call after
    // next_sample, before any dimension is read.
    void set_pixel(uint64_t index, uint64_t pixel_key) {
        point = index;
        key_of_pixel = pixel_key;
        ++stamp;
    }
    uint64_t sample_number() const { return sample; }
    // The render's key, the same for all its samplers: the film positions'
    // orders and shifts come from it.
    uint64_t render_key() const { return key; }

    // One fixed dimension each; every read within a sample gives one value,
    // in [0, 1).
    double pixel_x_dim() { return dimension(0); }
    double pixel_y_dim() { return dimension(1); }
    double light_dim1() { return dimension(5); }
    double light_dim2() { return dimension(6); }
    double light_dim3() { return dimension(7); }
    double light_dim4() { return dimension(8); }
    double light_dim5() { return dimension(9); }
    double lens_dim1() { return dimension(26); }
    double lens_dim2() { return dimension(27); }
    double lens_dim3() { return dimension(28); }

    // By subpath (eye or light) and vertex 0..8; other vertices, and roulette
    // at vertices 0 and 1, draw from the Twister.
    double scatter_dim1(bool eye, int32_t vertex) { return vertex_dimension(scatter1_dims, eye, vertex); }
    double scatter_dim2(bool eye, int32_t vertex) { return vertex_dimension(scatter2_dims, eye, vertex); }
    double scatter_dim3(bool eye, int32_t vertex) { return vertex_dimension(scatter3_dims, eye, vertex); }
    double layer_dim(bool eye, int32_t vertex) { return vertex_dimension(layer_dims, eye, vertex); }
    double roulette_dim(bool eye, int32_t vertex) { return vertex_dimension(roulette_dims, eye, vertex); }

    // Pseudo-random numbers in [0, 1], both ends possible; one Twister word each.
    double random() { return static_cast<double>(twister()) * (1.0 / 4294967295.0); }
    double random2() { return random(); }
    double dispersion_dim(bool, int32_t) { return random(); }
    double shutter_dim() { return random(); }

private:
    using vertex_dims_t = int8_t[2][9];  // [eye ? 0 : 1][vertex], -1 for a Twister draw
    static const vertex_dims_t scatter1_dims, scatter2_dims, scatter3_dims, layer_dims, roulette_dims;
    // Every dimension belongs to one of 48 pairs, as its first or second.
    static constexpr int32_t pair_count = dimension_count / 2;
    struct pair_t {
        uint8_t index, second;
    };
    using pairs_t = std::array<pair_t, dimension_count>;
    static const pairs_t pair_of;

    struct pair_cache_t {
        uint64_t stamp;
        uint64_t hash;   // of the pixel and the pair
        uint32_t index;  // C i
    };

    struct cached_t {
        uint64_t stamp;
        double value;
    };

    double dimension(int32_t d) {
        cached_t& c = cache[d];
        if (c.stamp != stamp) {
            c.stamp = stamp;
            const pair_t pair = pair_of[d];
            const pair_cache_t& p = pair_point(pair.index);
            // The first dimension's digits, reversed, are the index's bits.
            const uint32_t digits = pair.second ? sobol_second_reversed(p.index) : p.index;
            c.value = reverse_bits(nested_scramble_reversed(digits, static_cast<uint32_t>(p.hash >> (32 * pair.second)))) *
                      0x1p-32;
        }
        return c.value;
    }

    // The index a pair reads at this sample: C i, where C, drawn for the
    // pixel and the pair, maps the indices below each power of two onto
    // themselves (a unit diagonal, random bits below it, by the index's
    // bits). A pair's first 2^m points are thus those of the (0, 2)-sequence
    // in another order, while the pairs' independent orders make them
    // jointly uniform: read at one index, two pairs' dimensions would be
    // functions of each other. The same hash seeds the pair's scrambles.
    // Past 2^32 passes the sequences start again.
    const pair_cache_t& pair_point(int32_t p) {
        pair_cache_t& c = pair_cache[p];
        if (c.stamp != stamp) {
            c.stamp = stamp;
            c.hash = mix64(key_of_pixel ^ pair_keys[p]);
            const uint64_t h = c.hash * 0xd6e8feb86659fd93ull;
            uint32_t v = 0;
            for (auto k = static_cast<uint32_t>(point); k; k &= k - 1) {
                const auto bit = static_cast<uint32_t>(std::countr_zero(k));
                const auto below = static_cast<uint32_t>(((h ^ (bit * 0x9e3779b97f4a7c15ull)) * 0xbf58476d1ce4e5b9ull) >> 32);
                v ^= (1u << bit) | (below & ((1u << bit) - 1));
            }
            c.index = v;
        }
        return c;
    }

    double vertex_dimension(const vertex_dims_t& dims, bool eye, int32_t vertex) {
        if (static_cast<uint32_t>(vertex) > 8) return random();
        const int8_t d = dims[eye ? 0 : 1][vertex];
        return d < 0 ? random() : dimension(d);
    }

    std::mt19937 twister;
    sample_block_counter_c* blocks;
    uint64_t sample = 0;
    uint64_t block_end = 0;  // past the block held; none held at first
    uint64_t key = 0;
    uint64_t point = 0;         // the index in the sequences the dimensions read
    uint64_t key_of_pixel = 0;  // with the render key, seeds the orders and scrambles
    uint64_t stamp = 0;  // changes with every next_sample and set_pixel: the caches' key
    uint64_t pair_keys[pair_count];
    cached_t cache[dimension_count];
    pair_cache_t pair_cache[pair_count] = {};
};
