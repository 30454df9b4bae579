#pragma once
// Test support: a glossy lobe's moments integrated over the hemisphere on a
// fine grid (the reference) and averaged over the normals it samples. Both
// walk hundreds of thousands of points: glossy_lobe_testing.cpp compiles
// optimised.

#include <functional>
#include <vector>

#include "render/material/glossy_lobe.h"

// A function g(m) of a unit normal.
using moment_t = std::function<double(const double*)>;

// The integrals of each g(m) x density(m) / (2 pi) over the hemisphere
// about +z, on a grid that crowds toward the pole, where sharp lobes live.
std::vector<double> lobe_integrals(const glossy_lobe_c& lobe, const std::vector<moment_t>& moments);

// The means of each g over normals sampled on a stratified set of numbers.
std::vector<double> sampled_means(const glossy_lobe_c& lobe, const std::vector<moment_t>& moments);
