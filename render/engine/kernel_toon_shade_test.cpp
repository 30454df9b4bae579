/*
 * Checks the toon kernel's per-hit arithmetic without a scene. toon_terms and toon_levels are
 * given hand-set vectors, and their greys are compared exactly. toon_on_outline is run against
 * squares_query_c, a ray query that intersects a list of horizontal squares. Each outline case
 * builds its own query and shoots a primary ray from 100 units up, then asks whether probes a
 * stroke away find a silhouette, a depth step, a tilt or another mesh.
 */
#include "render/engine/kernel_toon_shade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/material/dirt_occlusion.h"
#include "render/material/scene_units.h"

namespace {

const color3_t white{{1, 1, 1}};
const color3_t black{{0, 0, 0}};
const double up_z[3] = {0, 0, 1};

// The comparison is EXPECT_FLOAT_EQ, so truncated levels must land on the exact fraction, such as
// 89/255 for the ambient floor (0.35 x 255 = 89.25 cuts to 89).
void expect_exact_grey(const color3_t& c, float v) {
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(c[k], v) << "component " << k;
}

// White lit by the terms, in 255 levels.
color3_t white_lit(const toon_terms_t& terms) { return toon_levels(white, black, terms, 255); }

TEST(ToonShade, SunFacingAndAwayReachFullAndAmbient) {
    const double down[3] = {0, 0, -1};
    const double away[3] = {0, 0, -1};
    for (bool shadows : {false, true}) {
        expect_exact_grey(white_lit(toon_terms(up_z, up_z, down, TOON_MATERIAL_DIFFUSE, 50, true, shadows, false)),
                          1.0f);
        expect_exact_grey(white_lit(toon_terms(away, up_z, down, TOON_MATERIAL_DIFFUSE, 50, true, shadows, false)),
                          89.0f / 255.0f);
    }
}

TEST(ToonShade, LevelsTruncate) {
    struct case_t {
        float value;
        int32_t levels;
        float expected;
    } cases[] = {
        {0.5f, 3, 1.0f / 3}, {0.99f, 3, 2.0f / 3}, {1.0f, 3, 1.0f}, {0.0f, 3, 0.0f}, {0.35f, 255, 89.0f / 255},
    };
    // As these cases show, each value is cut to floor(value x levels) / levels: 0.5 x 3 = 1.5
    // gives 1/3, 0.99 x 3 = 2.97 gives 2/3, and 1.0 stays at 1.
    for (const case_t& c : cases) {
        toon_terms_t terms;
        terms.shade = c.value;
        expect_exact_grey(toon_levels(white, black, terms, c.levels), c.expected);
    }
}

TEST(ToonShade, ShadowsWithoutShading) {
    const double down[3] = {0, 0, -1};
    const double low_sun[3] = {0, 0.6, 0.8};
    // flat 1 when lit, the ambient floor when blocked or facing away
    expect_exact_grey(white_lit(toon_terms(low_sun, up_z, down, TOON_MATERIAL_DIFFUSE, 50, false, true, false)), 1.0f);
    expect_exact_grey(white_lit(toon_terms(low_sun, up_z, down, TOON_MATERIAL_DIFFUSE, 50, false, true, true)),
                      89.0f / 255);
    const double below[3] = {0, 0.6, -0.8};
    // A sun below the surface faces away. With the shadow test on, the shade drops to the 0.35
    // floor even though sun_blocked is false; with the test off, shading off leaves the flat 1.
    EXPECT_FLOAT_EQ(toon_terms(below, up_z, down, TOON_MATERIAL_DIFFUSE, 50, false, true, false).shade, 0.35f);
    EXPECT_FLOAT_EQ(toon_terms(below, up_z, down, TOON_MATERIAL_DIFFUSE, 50, false, false, false).shade, 1.0f);
}

TEST(ToonShade, PlasticAddsHighlightMetallicMovesItIntoTheDiffuse) {
    const double sun[3] = {0, 0.6, 0.8};
    const double mirror[3] = {0, 0.6, -0.8};  // arrives along the sun's mirror direction
    const double off[3] = {0, -0.6, -0.8};
    // Reflecting the camera ray (0, 0.6, -0.8) about the up normal gives (0, 0.6, 0.8), the sun
    // itself, so the highlight peaks at 1.
    const toon_terms_t plastic = toon_terms(sun, up_z, mirror, TOON_MATERIAL_PLASTIC, 50, true, false, false);
    EXPECT_NEAR(plastic.highlight, 1.0f, 1e-5);
    // The shade is the ambient 0.35 plus 0.65 x (sun . normal) = 0.35 + 0.65 x 0.8 = 0.87.
    EXPECT_NEAR(plastic.shade, 0.8f * 0.65f + 0.35f, 1e-6);
    const color3_t red{{1, 0, 0}};
    // A black diffuse with a red specular isolates the highlight: red x 1 keeps the red channel
    // full and the green at 0.
    const color3_t lit = toon_levels(black, red, plastic, 255);
    EXPECT_FLOAT_EQ(lit[0], 1.0f);
    EXPECT_FLOAT_EQ(lit[1], 0.0f);

    // Metallic folds the lobe into the shade, so at the mirror the shade is 1 and no highlight is
    // added; off the mirror the shade stays near the ambient floor.
    const toon_terms_t bright = toon_terms(sun, up_z, mirror, TOON_MATERIAL_METALLIC, 50, true, false, false);
    EXPECT_NEAR(bright.shade, 1.0f, 1e-5);
    EXPECT_EQ(bright.highlight, 0.0f);
    const toon_terms_t dull = toon_terms(sun, up_z, off, TOON_MATERIAL_METALLIC, 50, true, false, false);
    EXPECT_LT(dull.shade, 0.36f);
    // the shadow test reads the lobe: far from the mirror direction is unlit
    EXPECT_FLOAT_EQ(toon_terms(sun, up_z, mirror, TOON_MATERIAL_METALLIC, 50, true, true, false).shade, 1.0f);
}

// Squares at constant z, seen from above; mesh picks one of two meshes.
class squares_query_c : public ray_query_c {
public:
    // Each square spans x0..x1 by y0..y1 at height z, with a fixed normal. mesh picks one of the
    // two bytes in meshes, whose distinct addresses give two different mesh pointers.
    struct square_t {
        double x0, x1, y0, y1, z;
        double normal[3];
        int mesh = 0;
    };
    std::vector<square_t> squares;
    char meshes[2] = {};

    void intersect(ray_hit_t& hit, const double o[3], const double d[3], int32_t, double, double,
                   const lvx_object_c*) const override {
        hit.hit = 0;
        double nearest = INFINITY;
        for (const square_t& s : squares) {
            if (std::fabs(d[2]) < 1e-12) continue;
            const double t = (s.z - o[2]) / d[2];
            const double x = o[0] + t * d[0], y = o[1] + t * d[1];
            // Hits nearer than 4.096e-5 along the ray, farther than the nearest so far, or outside
            // the bounds are skipped, so the closest square along the ray wins.
            if (t < 4.096e-5 || t > nearest || x < s.x0 || x > s.x1 || y < s.y0 || y > s.y1) continue;
            nearest = t;
            hit.hit = 1;
            hit.distance = t;
            hit.mesh = reinterpret_cast<const lvx_mesh_c*>(&meshes[s.mesh]);
            hit.position[0] = x, hit.position[1] = y, hit.position[2] = s.z;
            for (int k = 0; k < 3; ++k) hit.normal[k] = s.normal[k];
        }
    }
};

TEST(ToonShade, OutlineFindsSilhouettesDepthNormalAndMeshChanges) {
    const double origin[3] = {0, 0, 100};
    const double right[3] = {1, 0, 0};
    const double up[3] = {0, 1, 0};
    const double looking_down[3] = {0, 0, -1};
    // Aims from origin at the point (x, 0, 0), normalising the direction; x = 0 uses the
    // straight-down vector.
    auto primary = [&](const squares_query_c& q, double x) {
        ray_hit_t hit;
        double d[3] = {x, 0, -100};
        const double l = std::sqrt(x * x + 100 * 100);
        for (double& c : d) c /= l;
        q.intersect(hit, origin, x == 0 ? looking_down : d, 0, -1, -1, nullptr);
        return hit;
    };
    squares_query_c plane;
    plane.squares.push_back({-10, 10, -10, 10, 0, {0, 0, 1}});
    const ray_hit_t centre = primary(plane, 0);
    ASSERT_TRUE(centre.hit);
    EXPECT_FALSE(toon_on_outline(plane, origin, centre, right, up, 2, 50, 30));
    // within a stroke of the silhouette one probe escapes
    const ray_hit_t rim = primary(plane, 10 - 1 * units_per_mm);
    ASSERT_TRUE(rim.hit);
    // The rim lies 1 mm inside the x = 10 edge, so a 2 mm stroke reaches past it and a probe
    // escapes, while a 0.5 mm stroke stays on the square.
    EXPECT_TRUE(toon_on_outline(plane, origin, rim, right, up, 2, 50, 30));
    EXPECT_FALSE(toon_on_outline(plane, origin, rim, right, up, 0.5, 50, 30));

    struct case_t {
        const char* what;
        squares_query_c::square_t neighbour;
        bool outline;
    } cases[] = {
        {"same plane, other mesh", {0, 10, -10, 10, 0, {0, 0, 1}, 1}, true},
        {"step beyond Z", {0, 10, -10, 10, 60 * units_per_mm, {0, 0, 1}}, true},
        {"step within Z", {0, 10, -10, 10, 40 * units_per_mm, {0, 0, 1}}, false},
        {"tilted beyond N", {0, 10, -10, 10, 0, {0.6, 0, 0.8}}, true},
        {"tilted within N", {0, 10, -10, 10, 0, {0.34202, 0, 0.93969}}, false},
    };
    // The left square ends at x = 0 and the primary hit lies 1 mm left of that. A 60 mm step
    // exceeds z_mm = 50 and a 40 mm step does not. The normal (0.6, 0, 0.8) tilts about 36.9
    // degrees, past n_degrees = 30, and (0.34202, 0, 0.93969) tilts about 20 degrees.
    for (const case_t& c : cases) {
        squares_query_c q;
        q.squares.push_back({-10, 0, -10, 10, 0, {0, 0, 1}});
        q.squares.push_back(c.neighbour);
        const ray_hit_t left = primary(q, -1 * units_per_mm);
        ASSERT_TRUE(left.hit) << c.what;
        EXPECT_EQ(toon_on_outline(q, origin, left, right, up, 2, 50, 30), c.outline) << c.what;
        // far from the seam nothing changes
        const ray_hit_t inside = primary(q, -5);
        EXPECT_FALSE(toon_on_outline(q, origin, inside, right, up, 2, 50, 30)) << c.what;
    }
}

TEST(ToonShade, MissIsMidGrey) { expect_exact_grey(toon_miss_color, 0.5f); }

}  // namespace
