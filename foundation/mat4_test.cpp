/*
 * Typed tests run the same checks on the float and double matrix routines through the ops traits.
 * Transpose is checked on a counting matrix. Inversion is checked by multiplying back to the
 * identity, and singular inputs must be refused and left unchanged.
 */
#include "foundation/mat4.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

// Maps each precision to its transpose and invert routines and to the per-element tolerance of the
// identity check.
template <typename T>
struct ops;

template <>
struct ops<float> {
    static bool invert(float* m) { return mat4_invert(m); }
    static void transpose(float* m) { mat4_transpose(m); }
    static constexpr float tolerance = 1e-5f;
};

template <>
struct ops<double> {
    static bool invert(double* m) { return mat4d_invert(m); }
    static void transpose(double* m) { mat4d_transpose(m); }
    static constexpr double tolerance = 1e-12;
};

template <typename T>
using mat_t = std::array<T, 16>;

template <typename T>
mat_t<T> identity() {
    mat_t<T> m{};
    // Index 4i + i = 5i is the diagonal element of row i.
    for (int i = 0; i < 4; ++i) m[5 * i] = 1;
    return m;
}

// Row-major product: element (r, c) is the sum over row r of a times column c of b.
template <typename T>
mat_t<T> multiply(const mat_t<T>& a, const mat_t<T>& b) {
    mat_t<T> m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) m[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return m;
}

// Inverts a copy and multiplies the original by it. A failed ASSERT returns from this helper only,
// so the caller goes on with the next matrix.
template <typename T>
void expect_inverse(const mat_t<T>& m, T tolerance) {
    mat_t<T> inv = m;
    ASSERT_TRUE(ops<T>::invert(inv.data()));
    const mat_t<T> product = multiply(m, inv);
    const mat_t<T> id = identity<T>();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], id[i], tolerance) << "element " << i;
}

template <typename T>
class Mat4Test : public ::testing::Test {};

using precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Mat4Test, precisions);

TYPED_TEST(Mat4Test, TransposeSwapsRowsAndColumns) {
    mat_t<TypeParam> m;
    for (int i = 0; i < 16; ++i) m[i] = TypeParam(i);
    ops<TypeParam>::transpose(m.data());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m[4 * r + c], TypeParam(4 * c + r));
}

TYPED_TEST(Mat4Test, IdentityInvertsToItself) {
    mat_t<TypeParam> m = identity<TypeParam>();
    EXPECT_TRUE(ops<TypeParam>::invert(m.data()));
    EXPECT_EQ(m, identity<TypeParam>());
}

TYPED_TEST(Mat4Test, GeneralMatricesTimesInverseGiveIdentity) {
    // A zero in the first corner forces a row exchange; the second mixes scales.
    expect_inverse<TypeParam>({0, 2, 1, 3,  //
                               1, 0, 4, 2,  //
                               5, 1, 0, 1,  //
                               2, 3, 1, 0},
                              ops<TypeParam>::tolerance);
    expect_inverse<TypeParam>({100, 0.5, 3, 0,  //
                               0.25, 2, 0, 7,   //
                               1, 1, 1, 1,      //
                               0, 40, 0.01, 9},
                              ops<TypeParam>::tolerance * 10);

    // A fixed seed keeps the 50 random matrices the same on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<TypeParam> value(-1, 1);
    for (int n = 0; n < 50; ++n) {
        mat_t<TypeParam> m;
        for (TypeParam& e : m) e = value(rng);
        // Each diagonal entry becomes at least 3, while the other three entries of its row sum to
        // at most 3 in magnitude.
        for (int i = 0; i < 4; ++i) m[5 * i] += 4;  // keep it well conditioned
        expect_inverse<TypeParam>(m, ops<TypeParam>::tolerance);
    }
}

TYPED_TEST(Mat4Test, SingularMatricesAreRefusedUnchanged) {
    const struct {
        const char* name;
        mat_t<TypeParam> m;
    } cases[] = {
        {"zero row", {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3}},
        // The last row is the sum of the first two: only the last pivot is zero.
        {"zero last pivot", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0}},
        // Column 1 has no pivot once column 0 is eliminated; the last pivot is not zero.
        {"zero pivot in column 1", {1, 2, 3, 4, 2, 4, 5, 6, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"zero column 0", {0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        mat_t<TypeParam> m = c.m;
        EXPECT_FALSE(ops<TypeParam>::invert(m.data())) << c.name;
        // Comparing m with c.m confirms that a refused inverse writes no partial results.
        EXPECT_EQ(m, c.m) << c.name;
    }
}

}  // namespace
