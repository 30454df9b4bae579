/*
 * Evaluates rational B-spline surfaces and plane curves in single precision. knots_c computes
 * basis functions by the Cox-de Boor recursion; each evaluator fills its own basis buffers per
 * direction, sums control points weighted by net weight times basis value, and divides by the
 * summed weights. A normal comes from finite differences of point evaluations, so it costs three
 * surface evaluations.
 */
#include "rt/world/nurbs.h"

#include <algorithm>

namespace {

// Step of the finite differences in normal, in whatever parameter units the call uses, knot or
// unit.
constexpr float normal_step = 1e-4f;

}  // namespace

float knots_c::basis(int32_t i, int32_t p, float x) const {
    const int32_t k = count();
    if (p == 0) {
        // The closed last span: with knots {0, 0, 1, 1} (k = 3), x = 1 gives 1 for i = 2 rather
        // than falling outside every half-open span.
        if (i >= k - 1) return x >= K[i] ? 1.0f : 0.0f;
        return K[i] <= x && x < K[i + 1] ? 1.0f : 0.0f;
    }
    // Each call makes two calls of degree p - 1, so one value costs on the order of 2^p calls.
    const float a = basis(i, p - 1, x), b = basis(i + 1, p - 1, x);
    float value = 0;
    if (a != 0) {
        const float d = K[i + p] - K[i];
        // A zero-length span passes the lower-degree value on unweighted instead of dropping it.
        value += d > 0 ? (x - K[i]) * a / d : a;
    }
    if (b != 0) {
        const float d = K[i + p + 1] - K[i + 1];
        value += d > 0 ? (K[i + p + 1] - x) * b / d : b;
    }
    return value;
}

void knots_c::basis_all(float x, float* N, int32_t n, int32_t p) const {
    // Clamping keeps x on the knot range, so parameters past the end land in the closed last span.
    x = std::clamp(x, K.front(), K.back());
    for (int32_t i = 0; i <= n; ++i) N[i] = basis(i, p, x);
}

void knots_c::basis_all_01(float x, float* N, int32_t n, int32_t p) const {
    // x = 0 maps to the first knot and x = 1 to the last.
    basis_all(K.front() + x * (K.back() - K.front()), N, n, p);
}

isurf3_c::isurf3_c(const cnet3_c& net_, int32_t nu, int32_t nv, int32_t ku, int32_t kv)
    : net(net_), Nu(static_cast<size_t>(nu) + 1), Nv(static_cast<size_t>(nv) + 1) {
    if (ku != 0) u_knots = std::make_unique<knots_c>(ku);
    if (kv != 0) v_knots = std::make_unique<knots_c>(kv);
}

bool isurf3_c::ready() const { return degree_u() >= 0 && degree_v() >= 0; }

bool isurf3_c::point(ozmsdk_vec3_c& out, float a, float b, bool unit) {
    out.zero();
    if (!ready()) return false;
    const int32_t n_u = nu(), n_v = nv();
    if (unit) {
        u_knots->basis_all_01(a, Nu.data(), n_u, degree_u());
        v_knots->basis_all_01(b, Nv.data(), n_v, degree_v());
    } else {
        u_knots->basis_all(a, Nu.data(), n_u, degree_u());
        v_knots->basis_all(b, Nv.data(), n_v, degree_v());
    }
    ozmsdk_vec3_c sum(0);
    float weights = 0;
    for (int32_t j = 0; j <= n_v; ++j) {
        ozmsdk_vec3_c row(0);
        float row_weights = 0;
        for (int32_t i = 0; i <= n_u; ++i) {
            // h is the rational weight of vertex (i, j); each row sums along u and is then scaled
            // by the v basis.
            const float h = net.weight(i, j) * Nu[i];
            ozmsdk_vec3_c p;
            net.cv(p, i, j);
            row += p * h;
            row_weights += h;
        }
        sum += row * Nv[j];
        weights += row_weights * Nv[j];
    }
    // A zero weight total leaves out at the origin, yet the call still reports success.
    if (weights != 0) out = sum / weights;
    return true;
}

bool isurf3_c::normal(ozmsdk_vec3_c& out, float a, float b, bool unit) {
    ozmsdk_vec3_c p0, pu, pv;
    if (!point(p0, a, b, unit)) {
        out.zero();
        return false;
    }
    // Stepping toward the middle keeps a unit parameter near 1 inside [0, 1]; knot parameters are
    // tested against 0.5 the same way.
    const bool u_down = a > 0.5f, v_down = b > 0.5f;
    point(pu, u_down ? a - normal_step : a + normal_step, b, unit);
    point(pv, a, v_down ? b - normal_step : b + normal_step, unit);
    // Both differences point toward increasing parameter whichever way the step went, so the
    // normal's side does not flip at 0.5.
    const ozmsdk_vec3_c du = u_down ? p0 - pu : pu - p0;
    const ozmsdk_vec3_c dv = v_down ? p0 - pv : pv - p0;
    const ozmsdk_vec3_c n = du ^ dv;
    const float length = n.length();
    out = length > 0 ? n / length : ozmsdk_vec3_c(0);
    return true;
}

bool isurf3_c::evalp(ozmsdk_vec3_c& out, float u, float v) { return point(out, u, v, false); }
bool isurf3_c::evalp_01(ozmsdk_vec3_c& out, float s, float t) { return point(out, s, t, true); }
bool isurf3_c::evalN(ozmsdk_vec3_c& out, float u, float v) { return normal(out, u, v, false); }
bool isurf3_c::evalN_01(ozmsdk_vec3_c& out, float s, float t) { return normal(out, s, t, true); }

bool isurf3_c::evalt_01(ozmsdk_vec2_c& out, float s, float t) const {
    out.zero();
    if (!ready()) return false;
    const std::vector<float>&U = u_knots->K, &V = v_knots->K;
    // Only maps unit parameters onto the knot ranges; the net is never read.
    out = {U.front() + s * (U.back() - U.front()), V.front() + t * (V.back() - V.front())};
    return true;
}

isurf2_c::isurf2_c(const cnet2_c& net_, int32_t n, int32_t k) : net(net_), N(static_cast<size_t>(n) + 1) {
    if (k != 0) knots = std::make_unique<knots_c>(k);
}

bool isurf2_c::evalp_01(ozmsdk_vec2_c& out, float t) {
    out.zero();
    if (!ready()) return false;
    const int32_t count = n();
    knots->basis_all_01(t, N.data(), count, degree());
    ozmsdk_vec2_c sum(0);
    float weights = 0;
    for (int32_t i = 0; i <= count; ++i) {
        const float h = N[i] * net.weight(i);
        ozmsdk_vec2_c p;
        net.cv(p, i);
        sum += p * h;
        weights += h;
    }
    if (weights != 0) out = sum / weights;
    return true;
}
