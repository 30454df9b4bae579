#pragma once
// The random-number source of one render worker: scrambled Halton dimensions
// for the path tracer's sampling decisions, a Mersenne Twister for the rest.

#include "render/engine/bit_mix.h"
#include "render/engine/rqmc.h"
#include "render/engine/sample_block_counter.h"
#include "render/engine/scramble_tables.h"

#include <cstdint>
#include <random>

class lvx_rqmc_c {
public:
    static constexpr int32_t dimension_count = 96;

    // tables and blocks belong to the render and outlive the sampler; seed is
    // the render seed plus the worker's index; render_key is the render's
    // (kept by its frame, so that a resumed render goes on with the same
    // sequences). Resets the block counter: the render builds every sampler
    // before it starts any worker.
    lvx_rqmc_c(const scramble_tables* tables, sample_block_counter_c* blocks, int32_t seed, uint64_t render_key = 0);
    virtual ~lvx_rqmc_c() = default;
    lvx_rqmc_c(const lvx_rqmc_c&) = delete;
    lvx_rqmc_c& operator=(const lvx_rqmc_c&) = delete;

    // Moves to the next sample number, taking a new block of block_size
    // numbers after the last one; every worker of a render passes the same
    // size. Its Halton dimensions are those of point sample_number() until
    // set_pixel names the pixel.
    void next_sample(int32_t block_size = sample_block_size) {
        if (block_position >= block_size - 1) {
            sample = blocks->take() * static_cast<uint64_t>(block_size);
            block_position = 0;
        } else {
            ++sample;
            ++block_position;
        }
        point = sample;
        pixel_offsets = false;
        ++stamp;
    }
    // Gives the current sample the sequence of its pixel: every Halton
    // dimension reads point `index` (the pixel's pass), moved by an offset
    // that pixel_key and the dimension choose (a Cranley-Patterson rotation).
    // A pixel's samples thus follow one low-discrepancy sequence, and its
    // neighbours' follow others independent of it: sample numbers run through
    // the film in a regular order, and shared points would show that order
    // as stripes. Call after next_sample, before any dimension is read.
    void set_pixel(uint64_t index, uint64_t pixel_key) {
        point = index;
        key_of_pixel = pixel_key;
        pixel_offsets = true;
        ++stamp;
    }
    uint64_t sample_number() const { return sample; }
    // The render's key, the same for all its samplers: the film positions'
    // orders and shifts come from it.
    uint64_t render_key() const { return key; }

    // One fixed dimension each; every read within a sample gives one value.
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

    struct cached_t {
        uint64_t stamp;
        double value;
    };

    double dimension(int32_t d) {
        cached_t& c = cache[d];
        if (c.stamp != stamp) {
            c.stamp = stamp;
            radical_inverse_t& g = generators[d];
            // A worker's samples of one pass share their point.
            double v = point == g.last_index ? g.last_value : radical_inverse_scrambled(g, point, tables);
            if (pixel_offsets) {
                v += static_cast<double>(mix64(key_of_pixel + static_cast<uint64_t>(d + 1) * 0x9e3779b97f4a7c15ull) >> 11) *
                     0x1p-53;
                if (v >= 1.0) v -= 1.0;
            }
            c.value = v;
        }
        return c.value;
    }

    double vertex_dimension(const vertex_dims_t& dims, bool eye, int32_t vertex) {
        if (static_cast<uint32_t>(vertex) > 8) return random();
        const int8_t d = dims[eye ? 0 : 1][vertex];
        return d < 0 ? random() : dimension(d);
    }

    std::mt19937 twister;
    const scramble_tables* tables;
    sample_block_counter_c* blocks;
    uint64_t sample = 0;
    uint64_t key = 0;
    uint64_t point = 0;         // the Halton index the dimensions read
    uint64_t key_of_pixel = 0;  // chooses the offsets when pixel_offsets is set
    bool pixel_offsets = false;
    uint64_t stamp = 0;  // changes with every next_sample and set_pixel: the caches' key
    int32_t block_position = sample_block_size;  // no block held
    rqmc_c generators;
    cached_t cache[dimension_count];
};
