#pragma once
// Rational B-spline evaluation in single precision: knot vectors with their
// basis functions, the abstract control nets of a surface and of a plane
// curve, and the evaluators that read a net through its knot vectors. The
// degree is never stored: with k + 1 knots and n + 1 control points it is
// k - n - 1.

#include <cstdint>
#include <memory>
#include <vector>

#include "rt/math/vec.h"

class knots_c {
public:
    explicit knots_c(int32_t k) : K(static_cast<size_t>(k) + 1, 0.0f) {}

    int32_t count() const { return static_cast<int32_t>(K.size()) - 1; }  // k
    // Basis function i of degree p at the knot parameter x, by plain
    // recursion. The last span is closed at its end; a zero-length span
    // never divides (the lower-degree value is taken unchanged).
    float basis(int32_t i, int32_t p, float x) const;
    // N[0 .. n] at x clamped to the knot range; nothing when n < 0.
    void basis_all(float x, float* N, int32_t n, int32_t p) const;
    // The same at a unit parameter mapped onto the knot range.
    void basis_all_01(float x, float* N, int32_t n, int32_t p) const;

    std::vector<float> K;  // written in place, expected in non-decreasing order
};

// Control vertex (i, j) of a surface: its point and its weight.
class cnet3_c {
public:
    virtual ~cnet3_c() = default;
    virtual void cv(ozmsdk_vec3_c& out, int32_t i, int32_t j) const = 0;
    virtual float weight(int32_t i, int32_t j) const = 0;
};

// Control point i of a plane curve.
class cnet2_c {
public:
    virtual ~cnet2_c() = default;
    virtual void cv(ozmsdk_vec2_c& out, int32_t i) const = 0;
    virtual float weight(int32_t i) const = 0;
};

// Evaluates a borrowed surface net of (nu + 1) x (nv + 1) vertices. A knot
// count of 0 leaves that knot vector absent. Every evaluation needs both
// knot vectors and a degree of at least 0 each way (ready); otherwise it
// writes zeros and returns false. A zero weight total gives the origin.
class isurf3_c {
public:
    isurf3_c(const cnet3_c& net, int32_t nu, int32_t nv, int32_t ku, int32_t kv);

    bool ready() const;
    int32_t degree_u() const { return u_knots ? u_knots->count() - nu() - 1 : -1; }
    int32_t degree_v() const { return v_knots ? v_knots->count() - nv() - 1 : -1; }
    int32_t nu() const { return static_cast<int32_t>(Nu.size()) - 1; }
    int32_t nv() const { return static_cast<int32_t>(Nv.size()) - 1; }

    // Point at knot parameters (u, v) or unit parameters (s, t).
    bool evalp(ozmsdk_vec3_c& out, float u, float v);
    bool evalp_01(ozmsdk_vec3_c& out, float s, float t);
    // Unit normal du x dv from steps of 1e-4 toward the parameter range's
    // middle (the step goes down when the raw value is above 0.5), both
    // differences taken toward increasing parameter; zero where the two
    // differences are parallel.
    bool evalN(ozmsdk_vec3_c& out, float u, float v);
    bool evalN_01(ozmsdk_vec3_c& out, float s, float t);
    bool evalt_01(ozmsdk_vec2_c& out, float s, float t) const;

    std::unique_ptr<knots_c> u_knots, v_knots;

private:
    bool point(ozmsdk_vec3_c& out, float a, float b, bool unit);
    bool normal(ozmsdk_vec3_c& out, float a, float b, bool unit);

    const cnet3_c& net;
    std::vector<float> Nu, Nv;  // basis buffers reused by every evaluation
};

// Evaluates a borrowed plane-curve net of n + 1 points; the same rules.
class isurf2_c {
public:
    isurf2_c(const cnet2_c& net, int32_t n, int32_t k);

    bool ready() const { return knots && degree() >= 0; }
    int32_t degree() const { return knots ? knots->count() - n() - 1 : -1; }
    int32_t n() const { return static_cast<int32_t>(N.size()) - 1; }
    bool evalp_01(ozmsdk_vec2_c& out, float t);

    std::unique_ptr<knots_c> knots;

private:
    const cnet2_c& net;
    std::vector<float> N;
};
