#pragma once
// Test support: every sequence accessor of the sampler by name with the
// dimension the path tracer relies on, integrands of the numbers they read
// with what plain Monte Carlo makes of them, and the squared errors of a
// pixel's estimates over many pixels. The tests read millions of numbers
// through these: sampler_testing.cpp compiles optimised.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/engine/sampler.h"

using accessor_t = std::function<double(lvx_rqmc_c&)>;

struct named_accessor_t {
    std::string name;
    accessor_t read;
    int expected_dimension;
};

// The dimension of every sequence accessor, as the path tracer relies on them.
std::vector<named_accessor_t> sequence_accessors();

// An integrand of one sample's numbers with what plain Monte Carlo makes of
// it, in closed form: its integral, the variance and the fourth central
// moment of one sample's value.
struct integrand_t {
    std::string name;
    std::function<double(lvx_rqmc_c&)> value;
    double integral, variance, fourth_moment;
};

// A dimension's value below 1/3 (a discontinuity off every dyadic point),
// and its square (smooth): both integrate to 1/3.
std::vector<integrand_t> one_dimension_integrands(const named_accessor_t& a);

// Two dimensions that sample one 2D decision together (a lens point, a light
// start's position, a scattering direction) landing in the quarter disk.
integrand_t quarter_disk(const named_accessor_t& a, const named_accessor_t& b);

// Each integrand's squared error of its mean over the first counts[c]
// passes of a pixel (counts rising), averaged over that many pixels (each
// keyed by its own number): at [integrand * counts.size() + c].
std::vector<double> mean_squared_errors(lvx_rqmc_c& sampler, const std::vector<integrand_t>& integrands,
                                        int32_t pixels, const std::vector<int32_t>& counts);

// For every two accessors a < b: the squared error of a pixel's estimate
// over its first `passes` passes of the chance that both read below 1/3
// (1/9 for jointly uniform numbers), averaged over that many pixels (each
// keyed by its own mix64 number): at [a * accessors.size() + b].
std::vector<double> both_below_squared_errors(lvx_rqmc_c& sampler, const std::vector<named_accessor_t>& accessors,
                                              int32_t pixels, int32_t passes);
