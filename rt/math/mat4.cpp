/*
 * Builds and combines row-major 4 x 4 float matrices. Each builder overwrites all sixteen elements
 * through set, products and point transforms work through the rows' dot products, and transpose
 * and invert hand the flat 16-float buffer to the foundation routines.
 */
#include "rt/math/mat4.h"

#include <algorithm>
#include <cmath>

#include "foundation/mat4.h"

ozmsdk_mat4_c::ozmsdk_mat4_c(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                             float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33) {
    set(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}

// Reads exactly sixteen floats from m, row by row.
ozmsdk_mat4_c::ozmsdk_mat4_c(const float* m) { std::copy_n(m, 16, buf()); }

void ozmsdk_mat4_c::set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                        float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33) {
    row[0] = {m00, m01, m02, m03};
    row[1] = {m10, m11, m12, m13};
    row[2] = {m20, m21, m22, m23};
    row[3] = {m30, m31, m32, m33};
}

void ozmsdk_mat4_c::identity() { set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }

void ozmsdk_mat4_c::translate(const ozmsdk_vec3_c& t) { set(1, 0, 0, t.x, 0, 1, 0, t.y, 0, 0, 1, t.z, 0, 0, 0, 1); }

void ozmsdk_mat4_c::scale(const ozmsdk_vec3_c& s) { set(s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1); }

// The transpose of the usual right-handed rotation, so it turns by minus the angle. For axis (0,
// 0, 1) and angle pi/2, c = 0 and s = 1: row 0 becomes (0, 1, 0, 0), which takes (1, 0, 0) to (0,
// -1, 0).
void ozmsdk_mat4_c::rotate(const ozmsdk_vec3_c& a, float angle) {
    const float c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    set(a.x * a.x * k + c, a.x * a.y * k + a.z * s, a.x * a.z * k - a.y * s, 0,  //
        a.x * a.y * k - a.z * s, a.y * a.y * k + c, a.y * a.z * k + a.x * s, 0,  //
        a.x * a.z * k + a.y * s, a.y * a.z * k - a.x * s, a.z * a.z * k + c, 0,  //
        0, 0, 0, 1);
}

void ozmsdk_mat4_c::rotate_x(float angle) { rotate({1, 0, 0}, angle); }
void ozmsdk_mat4_c::rotate_y(float angle) { rotate({0, 1, 0}, angle); }
void ozmsdk_mat4_c::rotate_z(float angle) { rotate({0, 0, 1}, angle); }

ozmsdk_vec3_c ozmsdk_mat4_c::mul4(const ozmsdk_vec3_c& p) const {
    // w comes from row 3. For row 3 = (1, 0, 0, 2) and p = (2, 4, 6), w = 2 + 2 = 4.
    const float inverse_w = 1 / (row[3] * p);
    return ozmsdk_vec3_c(row[0] * p, row[1] * p, row[2] * p) * inverse_w;
}

ozmsdk_mat4_c ozmsdk_mat4_c::operator*(const ozmsdk_mat4_c& b) const {
    // Written into a separate matrix, so a product such as a * a reads inputs that are not yet
    // changed.
    ozmsdk_mat4_c product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product.row[r][c] = row[r][0] * b.row[0][c] + row[r][1] * b.row[1][c] + row[r][2] * b.row[2][c] +
                                row[r][3] * b.row[3][c];
    return product;
}

void ozmsdk_mat4_c::transpose() { mat4_transpose(buf()); }

bool ozmsdk_mat4_c::invert() { return mat4_invert(buf()); }
