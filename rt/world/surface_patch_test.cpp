/*
 * Checks patch and trim evaluation against shapes with known answers: exact corners and arcs,
 * clamping, zero-length spans, normals, and objects that cannot evaluate. set_knots fills knot
 * vectors that create has already sized. The property tests draw clamped knot vectors with
 * random_knots and compare each float evaluation with de_boor run in doubles. The reference uses
 * the same float-rounded knots and parameters.
 */
#include "rt/world/surface_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

// This only replaces values. The vector's length comes from create (k gives k + 1 knots), so a
// list of another length fails the test instead of resizing the vector.
void set_knots(knots_c* knots, const std::vector<float>& values) {
    ASSERT_NE(knots, nullptr);
    ASSERT_EQ(knots->K.size(), values.size());
    knots->K = values;
}

// The quarter circle of radius 1 from (1, 0) to (0, 1): a rational quadratic.
void quarter_circle(ozm_entity_surface_nurbs_trim_c& trim) {
    // Three points and six knots make the curve quadratic (6 = 3 + 2 + 1). The middle weight
    // sqrt(0.5), the cosine of 45 degrees, makes the rational quadratic an exact arc.
    ASSERT_TRUE(trim.create(2, 5));
    set_knots(trim.knots(), {0, 0, 0, 1, 1, 1});
    trim.points = {{1, 0, 1}, {1, 1, std::sqrt(0.5f)}, {0, 1, 1}};
}

// A clamped knot vector for n + 1 points of degree p over [a, b], with
// interior knots drawn at random and some repeated up to p times (zero
// spans), in non-decreasing order.
std::vector<double> random_knots(std::mt19937& rng, int32_t n, int32_t p) {
    std::uniform_real_distribution<double> start(-2, 2), length(0.5, 3), unit(0, 1);
    const double a = start(rng), b = a + length(rng);
    std::vector<double> interior;
    // This draws n - p interior knots in all, each value repeated 1 to max(p, 1) times but never
    // past that count. For n = 4, p = 2: 2 interior knots and 3 + 2 + 3 = 8 knots, which is n + p
    // + 2.
    while (static_cast<int32_t>(interior.size()) < n - p) {
        const double k = a + (b - a) * unit(rng);
        const int32_t most = static_cast<int32_t>(rng() % static_cast<uint32_t>(std::max(p, 1))) + 1;
        const int32_t repeat = std::min<int32_t>(most, n - p - static_cast<int32_t>(interior.size()));
        // The knots are rounded through float here and at both ends, so the double reference uses
        // exactly the knots that the patch's float vector will hold.
        interior.insert(interior.end(), static_cast<size_t>(repeat), static_cast<double>(static_cast<float>(k)));
    }
    std::sort(interior.begin(), interior.end());
    std::vector<double> knots(static_cast<size_t>(p) + 1, static_cast<float>(a));
    knots.insert(knots.end(), interior.begin(), interior.end());
    knots.insert(knots.end(), static_cast<size_t>(p) + 1, static_cast<double>(static_cast<float>(b)));
    return knots;
}

// De Boor's algorithm on homogeneous points (x w, ..., w), in doubles: the
// span holding x (the last non-empty one at the end of the range), then p
// rounds of affine blending.
template <size_t D>
std::array<double, D> de_boor(const std::vector<double>& U, const std::vector<std::array<double, D>>& Pw,
                              int32_t p, double x) {
    const int32_t n = static_cast<int32_t>(Pw.size()) - 1;
    int32_t s = p;
    while (s < n && !(x < U[s + 1])) ++s;
    // d[j] starts as Pw[s - p + j]. Each round writes from the top down, so d[j - 1] still holds
    // the previous round's value when it is read.
    std::vector<std::array<double, D>> d(Pw.begin() + (s - p), Pw.begin() + (s + 1));
    for (int32_t r = 1; r <= p; ++r) {
        for (int32_t j = p; j >= r; --j) {
            const double lo = U[j + s - p], hi = U[j + 1 + s - r];
            // Because lo <= U[s] and hi >= U[s + 1] for every j in the loop, the divisor is
            // positive whenever U[s] < U[s + 1].
            const double alpha = (x - lo) / (hi - lo);
            for (size_t c = 0; c < D; ++c) d[j][c] = (1 - alpha) * d[j - 1][c] + alpha * d[j][c];
        }
    }
    return d[p];
}

TEST(SurfacePatch, BilinearCentreIsTheMeanOfTheFourVertices) {
    ozm_entity_surface_nurbs_c patch;
    // Degree 1 both ways, with 2 points and 4 knots each. With all weights 1, every bilinear basis
    // is 0.25 at the centre, which gives the mean.
    ASSERT_TRUE(patch.create(1, 1, 3, 3, 0, false));
    set_knots(patch.u_knots(), {0, 0, 1, 1});
    set_knots(patch.v_knots(), {0, 0, 1, 1});
    const ozmsdk_vec4_c cv[4] = {{1, 2, 3, 1}, {-4, 0.5f, 2, 1}, {7, -1, 0, 1}, {0.25f, 6, -5, 1}};
    patch.vertex(0, 0) = cv[0];
    patch.vertex(1, 0) = cv[1];
    patch.vertex(0, 1) = cv[2];
    patch.vertex(1, 1) = cv[3];
    ozmsdk_vec3_c p;
    ASSERT_TRUE(patch.evalp_01(p, 0.5f, 0.5f));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], (cv[0][k] + cv[1][k] + cv[2][k] + cv[3][k]) / 4, 1e-6f);
    // At the corners the patch is its corner vertices, the far ones from the
    // closed last span.
    ASSERT_TRUE(patch.evalp_01(p, 1, 1));
    EXPECT_EQ(p.x, cv[3].x);
    EXPECT_EQ(p.y, cv[3].y);
    EXPECT_EQ(p.z, cv[3].z);
}

TEST(SurfacePatch, RationalQuadraticRunsEndToEndOnTheCircle) {
    ozm_entity_surface_nurbs_trim_c trim;
    quarter_circle(trim);
    ozmsdk_vec2_c p;
    ASSERT_TRUE(trim.evalp_01(p, 1));
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 1.0f);
    ASSERT_TRUE(trim.evalp_01(p, 0));
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 0.0f);
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) {
        trim.evalp_01(p, t);
        EXPECT_NEAR(p.length(), 1.0f, 1e-6f) << t;
    }
    // Beyond the range the parameter is clamped.
    ozmsdk_vec2_c q;
    trim.evalp_01(q, 1.5f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 1.0f);
    trim.evalp_01(q, -3);
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.y, 0.0f);
}

TEST(SurfacePatch, ParametersAreClampedToTheKnotRange) {
    ozm_entity_surface_nurbs_c patch;
    ASSERT_TRUE(patch.create(2, 1, 5, 3, 0, false));
    // Degree 2 in u over [2, 5] and degree 1 in v over [-1, 1]. The weights 1 + i make the patch
    // rational, so the clamping is checked on a non-trivial map.
    set_knots(patch.u_knots(), {2, 2, 2, 5, 5, 5});
    set_knots(patch.v_knots(), {-1, -1, 1, 1});
    for (int32_t j = 0; j <= 1; ++j)
        for (int32_t i = 0; i <= 2; ++i) patch.vertex(i, j) = {float(i * i), float(j), float(i + j), 1.0f + i};
    auto same = [](const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    ozmsdk_vec3_c a, b;
    // Below the range, u = 0 evaluates as 2 and v = -7 as -1; the pair after this one lands above
    // the range and evaluates as 5 and 1.
    patch.evalp(a, 0, -7);
    patch.evalp(b, 2, -1);
    EXPECT_TRUE(same(a, b));
    patch.evalp(a, 9, 3);
    patch.evalp(b, 5, 1);
    EXPECT_TRUE(same(a, b));
    patch.evalp_01(a, -0.5f, 1.7f);
    patch.evalp_01(b, 0, 1);
    EXPECT_TRUE(same(a, b));
    ozmsdk_vec2_c uv;
    ASSERT_TRUE(patch.evalt_01(uv, 0.5f, 0.25f));
    // Unit parameters map linearly onto the knot range: u = 2 + 0.5 x 3 = 3.5 and v = -1 + 0.25 x
    // 2 = -0.5.
    EXPECT_EQ(uv.x, 3.5f);
    EXPECT_EQ(uv.y, -0.5f);
}

TEST(SurfacePatch, ZeroLengthSpansNeverDivide) {
    // The closed last span has length 0 in a clamped vector: its value goes
    // up unchanged, so the end is the last control point exactly.
    knots_c line(3);
    line.K = {0, 0, 1, 1};
    EXPECT_EQ(line.basis(1, 1, 1), 1.0f);
    EXPECT_EQ(line.basis(0, 1, 1), 0.0f);
    // A double interior knot of a quadratic: the curve passes through the
    // middle point, every value finite.
    knots_c twice(7);
    twice.K = {0, 0, 0, 0.5f, 0.5f, 1, 1, 1};
    float N[5];
    twice.basis_all(0.5f, N, 4, 2);
    const float expected[5] = {0, 0, 1, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(N[i], expected[i]) << i;
    twice.basis_all(1, N, 4, 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(N[i], i == 4 ? 1.0f : 0.0f) << i;
}

TEST(SurfacePatch, NormalPointsAlongDuCrossDvOnBothSidesOfTheMiddle) {
    // A quarter cylinder of radius 10 around z: u runs round, v up, so
    // du x dv points outward whichever way the step goes.
    ozm_entity_surface_nurbs_c patch;
    // Three points and six knots give degree 2 in u. The middle weight sqrt(0.5) makes each row an
    // exact arc, as in quarter_circle.
    ASSERT_TRUE(patch.create(2, 1, 5, 3, 0, false));
    set_knots(patch.u_knots(), {0, 0, 0, 1, 1, 1});
    set_knots(patch.v_knots(), {0, 0, 1, 1});
    const float w = std::sqrt(0.5f);
    for (int32_t j = 0; j <= 1; ++j) {
        const float z = 4.0f * j;
        patch.vertex(0, j) = {10, 0, z, 1};
        patch.vertex(1, j) = {10, 10, z, w};
        patch.vertex(2, j) = {0, 10, z, 1};
    }
    // u = 1.0 is the end of the range, so the normal is also checked where the last span is
    // closed.
    for (float u : {0.3f, 0.7f, 1.0f}) {
        ozmsdk_vec3_c p, n;
        ASSERT_TRUE(patch.evalp(p, u, 0.6f));
        ASSERT_TRUE(patch.evalN(n, u, 0.6f));
        EXPECT_NEAR(std::hypot(p.x, p.y), 10.0f, 1e-4f);
        // On this cylinder the outward unit normal is the radial direction p / 10, with no z part.
        EXPECT_NEAR(n.x, p.x / 10, 2e-3f) << u;
        EXPECT_NEAR(n.y, p.y / 10, 2e-3f) << u;
        EXPECT_NEAR(n.z, 0.0f, 2e-3f) << u;
        EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
    }
    // A reversed patch evaluates the same normal: only its mesh is flipped.
    ozm_entity_surface_nurbs_c reversed;
    ASSERT_TRUE(reversed.create(1, 1, 3, 3, 0, true));
    set_knots(reversed.u_knots(), {0, 0, 1, 1});
    set_knots(reversed.v_knots(), {0, 0, 1, 1});
    reversed.vertex(0, 0) = {0, 0, 0, 1};
    reversed.vertex(1, 0) = {1, 0, 0, 1};
    reversed.vertex(0, 1) = {0, 1, 0, 1};
    reversed.vertex(1, 1) = {1, 1, 0, 1};
    ozmsdk_vec3_c n;
    // The square lies flat in z = 0, with u along x and v along y, so du x dv is +z whatever the
    // reversed flag says.
    reversed.evalN_01(n, 0.7f, 0.2f);
    EXPECT_NEAR(n.z, 1.0f, 1e-6f);
}

TEST(SurfacePatch, IncompleteObjectsDoNotEvaluate) {
    ozm_entity_surface_nurbs_c never_sized, no_u_knots, too_few_knots, negative;
    // ku = 0 creates no u knot vector, so evaluation has nothing to read.
    ASSERT_TRUE(no_u_knots.create(1, 1, 0, 3, 0, false));
    ASSERT_TRUE(too_few_knots.create(3, 1, 3, 3, 0, false));  // degree -1 in u
    EXPECT_FALSE(negative.create(-2, -2, 3, 3, 0, false));
    EXPECT_TRUE(negative.cvs.empty());
    for (auto* patch : {&never_sized, &no_u_knots, &too_few_knots, &negative}) {
        EXPECT_FALSE(patch->ready());
        // p starts at 5 so the check below shows that a failed evaluation zeroes its output.
        ozmsdk_vec3_c p(5);
        EXPECT_FALSE(patch->evalp(p, 0.5f, 0.5f));
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_FALSE(patch->evalN_01(p, 0.5f, 0.5f));
    }
    ozm_entity_surface_nurbs_trim_c trim;
    // k = 0 gives the trim points but no knot vector, so it is not ready.
    ASSERT_TRUE(trim.create(2, 0));
    ozmsdk_vec2_c uv;
    EXPECT_FALSE(trim.evalp_01(uv, 0.5f));
    EXPECT_EQ(trim.knots(), nullptr);
}

TEST(SurfacePatchProperty, EvaluationMatchesDeBoorForRandomKnotsAndWeights) {
    std::mt19937 rng(46);
    std::uniform_real_distribution<float> coordinate(-10, 10), weight(0.3f, 3), unit(0, 1);
    for (int32_t round = 0; round < 40; ++round) {
        // pu runs from 1 to 3 and pv from 0 to 3. nu - pu and nv - pv give 0 to 4 interior knots.
        const int32_t pu = 1 + static_cast<int32_t>(rng() % 3), pv = static_cast<int32_t>(rng() % 4);
        const int32_t nu = pu + static_cast<int32_t>(rng() % 5), nv = pv + static_cast<int32_t>(rng() % 5);
        const std::vector<double> U = random_knots(rng, nu, pu), V = random_knots(rng, nv, pv);
        ozm_entity_surface_nurbs_c patch;
        // ku = nu + pu + 1 gives the nu + pu + 2 knots that random_knots returns, so the assign
        // below keeps the size.
        ASSERT_TRUE(patch.create(nu, nv, nu + pu + 1, nv + pv + 1, 0, false));
        patch.u_knots()->K.assign(U.begin(), U.end());
        patch.v_knots()->K.assign(V.begin(), V.end());
        for (int32_t j = 0; j <= nv; ++j)
            for (int32_t i = 0; i <= nu; ++i)
                patch.vertex(i, j) = {coordinate(rng), coordinate(rng), coordinate(rng), weight(rng)};

        for (int32_t sample = 0; sample < 12; ++sample) {
            // The ends and random unit parameters, mapped as the patch maps them.
            const float s = sample == 0 ? 0 : sample == 1 ? 1 : unit(rng);
            const float t = sample == 0 ? 1 : sample == 1 ? 0 : unit(rng);
            // The parameter is computed in float, as the patch computes it, then widened, so the
            // reference evaluates where the patch does.
            const double u = static_cast<float>(U.front()) + s * static_cast<float>(U.back() - U.front());
            const double v = static_cast<float>(V.front()) + t * static_cast<float>(V.back() - V.front());
            std::vector<std::array<double, 4>> column;
            for (int32_t j = 0; j <= nv; ++j) {
                std::vector<std::array<double, 4>> row;
                for (int32_t i = 0; i <= nu; ++i) {
                    const ozmsdk_vec4_c& c = patch.vertex(i, j);
                    // Vertices hold unweighted points, so the reference premultiplies by w here
                    // and divides by h[3] at the end.
                    row.push_back({double(c.x) * c.w, double(c.y) * c.w, double(c.z) * c.w, double(c.w)});
                }
                // Tensor product: each row is reduced along u, then the column of row results is
                // reduced along v.
                column.push_back(de_boor(U, row, pu, u));
            }
            const std::array<double, 4> h = de_boor(V, column, pv, v);
            ozmsdk_vec3_c p;
            ASSERT_TRUE(patch.evalp_01(p, s, t));
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(p[k], h[k] / h[3], 2e-3) << "round " << round << " s " << s << " t " << t;
        }
    }
}

TEST(SurfacePatchProperty, TrimCurvesMatchDeBoorForRandomKnotsAndWeights) {
    std::mt19937 rng(4646);
    std::uniform_real_distribution<float> coordinate(-5, 5), weight(0.3f, 3), unit(0, 1);
    for (int32_t round = 0; round < 40; ++round) {
        // p runs from 0 to 3 and n from p to p + 6. p = 0 gives a piecewise-constant curve.
        const int32_t p = static_cast<int32_t>(rng() % 4), n = p + static_cast<int32_t>(rng() % 7);
        const std::vector<double> U = random_knots(rng, n, p);
        ozm_entity_surface_nurbs_trim_c trim;
        ASSERT_TRUE(trim.create(n, n + p + 1));
        trim.knots()->K.assign(U.begin(), U.end());
        std::vector<std::array<double, 3>> homogeneous;
        for (auto& c : trim.points) {
            c = {coordinate(rng), coordinate(rng), weight(rng)};
            homogeneous.push_back({double(c.x) * c.z, double(c.y) * c.z, double(c.z)});
        }
        for (int32_t sample = 0; sample < 12; ++sample) {
            // The first two samples are t = 0 and t = 1, the clamped ends.
            const float t = sample < 2 ? float(sample) : unit(rng);
            const double x = static_cast<float>(U.front()) + t * static_cast<float>(U.back() - U.front());
            const std::array<double, 3> h = de_boor(U, homogeneous, p, x);
            ozmsdk_vec2_c q;
            ASSERT_TRUE(trim.evalp_01(q, t));
            ASSERT_NEAR(q.x, h[0] / h[2], 1e-3) << "round " << round << " t " << t;
            ASSERT_NEAR(q.y, h[1] / h[2], 1e-3) << "round " << round << " t " << t;
        }
    }
}

}  // namespace
