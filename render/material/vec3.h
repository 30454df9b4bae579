#pragma once
// The few operations on three-double vectors that the BRDFs repeat.

#include <cmath>

inline double vec3_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void vec3_cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Unit length unless shorter than min_length, which is left as it is.
inline void vec3_normalise(double v[3], double min_length = 0) {
    const double length = std::sqrt(vec3_dot(v, v));
    if (length > min_length && length > 0) {
        for (int i = 0; i < 3; ++i) v[i] /= length;
    }
}
