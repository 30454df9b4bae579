#pragma once
// Small pieces the bidirectional kernel's walks and connections share.

#include <cstddef>
#include <vector>

#include "render/material/vec3.h"

// The worker's vertex and product lists grow by this many entries at a
// time and keep their storage from sample to sample, so a render stops
// allocating once they have reached its longest paths.
constexpr size_t bdpt_growth_step = 256;

template <typename T>
void bdpt_append(std::vector<T>& list, const T& item) {
    if (list.size() == list.capacity()) list.reserve(list.capacity() + bdpt_growth_step);
    list.push_back(item);
}

// 2 pi as single precision gives it, widened: every direction of the
// strategy products counts with the uniform hemisphere density 1 / this.
constexpr double bdpt_two_pi = 6.2831854820251465;

// The unit direction from one point to another, and the squared distance.
inline double bdpt_direction(double out[3], const double from[3], const double to[3]) {
    for (int i = 0; i < 3; ++i) out[i] = to[i] - from[i];
    const double distance2 = vec3_dot(out, out);
    vec3_normalise(out);
    return distance2;
}
