#pragma once
// The 4 x 4 float matrix of the real-time engine and of the exported API:
// four rows, element m(r, c) at float index 4r + c. A matrix maps column
// vectors, p' = M (p, 1), with the translation in column 3; a product A B
// applies B first. The default constructor leaves the elements unset.

#include <type_traits>

#include "rt/math/ozmsdk_export.h"
#include "rt/math/vec.h"

class OZMSDK_VALUE_API ozmsdk_mat4_c {
public:
    ozmsdk_vec4_c row[4];

    ozmsdk_mat4_c() = default;
    ozmsdk_mat4_c(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                  float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    // Sixteen floats row by row, as buf() holds them.
    explicit ozmsdk_mat4_c(const float* m);
    void set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
             float m21, float m22, float m23, float m30, float m31, float m32, float m33);

    float* buf() { return row[0].buf(); }
    const float* buf() const { return row[0].buf(); }
    float& m(int r, int c) { return row[r][c]; }
    float m(int r, int c) const { return row[r][c]; }
    ozmsdk_vec4_c col(int c) const { return {row[0][c], row[1][c], row[2][c], row[3][c]}; }

    // Each of these replaces the whole matrix; products combine them.
    void identity();
    void translate(const ozmsdk_vec3_c& t);
    void scale(const ozmsdk_vec3_c& s);
    // Turns points by minus the angle about the axis (clockwise seen from the
    // axis' tip). The axis is used as given: only a unit axis gives a rotation.
    void rotate(const ozmsdk_vec3_c& axis, float angle);
    void rotate_x(float angle);
    void rotate_y(float angle);
    void rotate_z(float angle);

    // The affine transform of a point: rows 0 to 2, no division.
    ozmsdk_vec3_c operator*(const ozmsdk_vec3_c& p) const {
        return {row[0] * p, row[1] * p, row[2] * p};
    }
    // The projective transform of a point: divided by the resulting w.
    ozmsdk_vec3_c mul4(const ozmsdk_vec3_c& p) const;
    ozmsdk_mat4_c operator*(const ozmsdk_mat4_c& b) const;
    ozmsdk_mat4_c& operator*=(const ozmsdk_mat4_c& b) { return *this = *this * b; }

    void transpose();
    // False, with the matrix unchanged, when the elimination finds it singular.
    bool invert();
};

static_assert(sizeof(ozmsdk_mat4_c) == 16 * sizeof(float) && std::is_standard_layout_v<ozmsdk_mat4_c> &&
              std::is_trivially_copyable_v<ozmsdk_mat4_c>);
