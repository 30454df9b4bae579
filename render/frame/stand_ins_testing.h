#pragma once
// Test support: the squared distance from every pixel to its nearest
// counted pixel, found by trying them all. For grids of a hundred thousand
// pixels that is billions of steps: stand_ins_testing.cpp compiles
// optimised.

#include <cstdint>
#include <utility>
#include <vector>

// Row by row over a width x height grid; counted holds (x, y) pairs.
std::vector<int64_t> nearest_distances2(int32_t width, int32_t height,
                                        const std::vector<std::pair<int32_t, int32_t>>& counted);
