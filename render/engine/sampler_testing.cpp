/*
 * Builds the named accessors and integrands the sampler tests use, then drives one sampler through
 * many pixels' passes to measure how far each pixel's estimates stray. sequence_accessors pins
 * each accessor to its dimension; one_dimension_integrands and quarter_disk wrap accessors into
 * integrands with closed-form moments. mean_squared_errors and both_below_squared_errors call
 * next_sample and then set_pixel before each pass's reads, and average squared errors over pixels.
 * Both advance the sampler they are given, so its sample numbers keep rising from call to call.
 */
#include "render/engine/sampler_testing.h"

#include <algorithm>
#include <numbers>

#include "render/engine/bit_mix.h"

std::vector<named_accessor_t> sequence_accessors() {
    std::vector<named_accessor_t> list = {
        {"pixel_x", [](lvx_rqmc_c& s) { return s.pixel_x_dim(); }, 0},
        {"pixel_y", [](lvx_rqmc_c& s) { return s.pixel_y_dim(); }, 1},
        {"light1", [](lvx_rqmc_c& s) { return s.light_dim1(); }, 5},
        {"light2", [](lvx_rqmc_c& s) { return s.light_dim2(); }, 6},
        {"light3", [](lvx_rqmc_c& s) { return s.light_dim3(); }, 7},
        {"light4", [](lvx_rqmc_c& s) { return s.light_dim4(); }, 8},
        {"light5", [](lvx_rqmc_c& s) { return s.light_dim5(); }, 9},
        {"lens1", [](lvx_rqmc_c& s) { return s.lens_dim1(); }, 26},
        {"lens2", [](lvx_rqmc_c& s) { return s.lens_dim2(); }, 27},
        {"lens3", [](lvx_rqmc_c& s) { return s.lens_dim3(); }, 28},
    };
    // Dimensions of vertices 0 to 2, indexed [kind][subpath][vertex]; -1 marks a vertex with no
    // dimension of that kind, so roulette starts at vertex 2.
    const int early[5][2][3] = {
        // eye v0..2, light v0..2 of scatter1, scatter2, scatter3, layer, roulette (-1: none)
        {{10, 13, 16}, {19, 22, 25}},
        {{2, 11, 14}, {17, 20, 23}},
        {{3, 12, 15}, {18, 21, 24}},
        {{4, 30, 32}, {29, 31, 33}},
        {{-1, -1, 82}, {-1, -1, 83}},
    };
    const char* names[5] = {"scatter1", "scatter2", "scatter3", "layer", "roulette"};
    for (int kind = 0; kind < 5; ++kind) {
        for (int light = 0; light < 2; ++light) {
            for (int32_t v = 0; v <= 8; ++v) {
                int d;
                // From vertex 3 on, each vertex takes six consecutive dimensions: eye scatter2,
                // scatter3, scatter1, then light. Vertex 3 gives 46, 47, 48 and 49, 50, 51. Layer
                // takes two per vertex (vertex 3 gives 34 and 35), and roulette two from 84, so
                // light roulette at vertex 8 ends at 95.
                if (v < 3) d = early[kind][light][v];
                else if (kind == 0) d = 48 + 6 * (v - 3) + 3 * light;
                else if (kind == 1) d = 46 + 6 * (v - 3) + 3 * light;
                else if (kind == 2) d = 47 + 6 * (v - 3) + 3 * light;
                else if (kind == 3) d = 30 + 2 * (v - 1) + light;
                else d = 82 + 2 * (v - 2) + light;
                // Skipping the -1 slots leaves 14 roulette accessors, which join the 10 fixed ones
                // and 72 others for 96.
                if (d < 0) continue;
                const bool eye = light == 0;
                accessor_t read;
                switch (kind) {
                    // Each lambda captures eye and v by value, so every accessor keeps its own
                    // vertex after the loop moves on.
                    case 0: read = [eye, v](lvx_rqmc_c& s) { return s.scatter_dim1(eye, v); }; break;
                    case 1: read = [eye, v](lvx_rqmc_c& s) { return s.scatter_dim2(eye, v); }; break;
                    case 2: read = [eye, v](lvx_rqmc_c& s) { return s.scatter_dim3(eye, v); }; break;
                    case 3: read = [eye, v](lvx_rqmc_c& s) { return s.layer_dim(eye, v); }; break;
                    default: read = [eye, v](lvx_rqmc_c& s) { return s.roulette_dim(eye, v); }; break;
                }
                // Names such as "scatter2 E3" are the strings the tests look accessors up by.
                list.push_back({std::string(names[kind]) + (eye ? " E" : " L") + std::to_string(v), read, d});
            }
        }
    }
    return list;
}

std::vector<integrand_t> one_dimension_integrands(const named_accessor_t& a) {
    // The below-1/3 indicator is a Bernoulli value with chance p: variance p(1 - p), fourth
    // central moment p(1 - p)(1 - 3p + 3p^2). The square reads the dimension twice and relies on a
    // repeated read within a sample returning the same value.
    const double p = 1.0 / 3;
    return {
        {a.name + " below 1/3", [read = a.read](lvx_rqmc_c& s) { return read(s) < 1.0 / 3 ? 1.0 : 0.0; }, p,
         p * (1 - p), p * (1 - p) * (1 - 3 * p + 3 * p * p)},
        // (u^2 - 1/3)^2 and ^4 expanded and integrated term by term.
        {a.name + " squared", [read = a.read](lvx_rqmc_c& s) { return read(s) * read(s); }, 1.0 / 3,
         1.0 / 5 - 2.0 / 9 + 1.0 / 9, 1.0 / 9 - 4.0 / 21 + 6.0 / 45 - 4.0 / 81 + 1.0 / 81},
    };
}

integrand_t quarter_disk(const named_accessor_t& a, const named_accessor_t& b) {
    // The quarter disk covers pi/4 of the unit square, and its indicator takes the same Bernoulli
    // moments.
    const double p = std::numbers::pi / 4;
    return {a.name + " and " + b.name + " in the quarter disk",
            [x = a.read, y = b.read](lvx_rqmc_c& s) { return x(s) * x(s) + y(s) * y(s) < 1 ? 1.0 : 0.0; }, p,
            p * (1 - p), p * (1 - p) * (1 - 3 * p + 3 * p * p)};
}

std::vector<double> mean_squared_errors(lvx_rqmc_c& sampler, const std::vector<integrand_t>& integrands,
                                        int32_t pixels, const std::vector<int32_t>& counts) {
    std::vector<double> squared_error(integrands.size() * counts.size(), 0.0);
    std::vector<double> sums(integrands.size());
    for (int32_t pixel = 0; pixel < pixels; ++pixel) {
        std::fill(sums.begin(), sums.end(), 0.0);
        // Pixel + 1 times an odd constant is never 0, and distinct pixels get distinct keys, since
        // multiplying by an odd number is invertible modulo 2^64.
        const uint64_t pixel_key = 0x2545f4914f6cdd1dull * static_cast<uint64_t>(pixel + 1);
        size_t count = 0;
        // Runs up to the last count, which must be the largest, and records errors whenever pass +
        // 1 reaches counts[count]. With counts {4, 16, 64}, errors land after passes 4, 16 and 64,
        // in columns 0, 1 and 2.
        for (int32_t pass = 0; pass < counts.back(); ++pass) {
            sampler.next_sample();
            sampler.set_pixel(static_cast<uint64_t>(pass), pixel_key);
            for (size_t i = 0; i < integrands.size(); ++i) sums[i] += integrands[i].value(sampler);
            if (pass + 1 != counts[count]) continue;
            for (size_t i = 0; i < integrands.size(); ++i) {
                const double error = sums[i] / (pass + 1) - integrands[i].integral;
                // Dividing each pixel's term by pixels leaves the mean over pixels once the loop
                // ends.
                squared_error[i * counts.size() + count] += error * error / pixels;
            }
            ++count;
        }
    }
    return squared_error;
}

std::vector<double> both_below_squared_errors(lvx_rqmc_c& sampler, const std::vector<named_accessor_t>& accessors,
                                              int32_t pixels, int32_t passes) {
    const size_t dims = accessors.size();
    const double p = 1.0 / 9;
    std::vector<double> squared_error(dims * dims, 0.0);
    // Flags for every pass and dimension of one pixel; each pixel overwrites them all before they
    // are read.
    std::vector<uint8_t> below(size_t(passes) * dims);
    for (int32_t pixel = 0; pixel < pixels; ++pixel) {
        // Each pixel is keyed by mix64 of its index plus 99.
        const uint64_t pixel_key = mix64(static_cast<uint64_t>(pixel) + 99);
        for (int32_t pass = 0; pass < passes; ++pass) {
            sampler.next_sample();
            sampler.set_pixel(static_cast<uint64_t>(pass), pixel_key);
            for (size_t a = 0; a < dims; ++a) below[size_t(pass) * dims + a] = accessors[a].read(sampler) < 1.0 / 3;
        }
        // Only pairs with a < b are filled; the rest stay zero. With 96 accessors, pair (3, 7)
        // lands at 3 * 96 + 7 = 295.
        for (size_t a = 0; a < dims; ++a)
            for (size_t b = a + 1; b < dims; ++b) {
                int32_t both = 0;
                for (int32_t pass = 0; pass < passes; ++pass)
                    both += below[size_t(pass) * dims + a] & below[size_t(pass) * dims + b];
                // For example, 8 of 64 passes with both below give 0.125 - 0.111, an error of
                // about 0.0139.
                const double error = double(both) / passes - p;
                squared_error[a * dims + b] += error * error / pixels;
            }
    }
    return squared_error;
}
