/*
 * Unit tests for the basic layer's BRDF, driven through a fixture that builds a test layer, a
 * worker with a fixed seed and a scene with nothing in it. Each test sets fields on the layer,
 * asks it for its basic BRDF and checks sample, eval, eval_connection and the worker's media
 * stack. The worker lives as long as the test, so media pushed by one sample stay for the next one
 * in that test: transmission tests enter glass with one call and leave it with a later call.
 * Expected numbers come from the shared optics helpers, so they follow the same formulas the BRDF
 * uses.
 */
#include "render/material/brdf_basic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/material/brdf_testing.h"
#include "render/material/material.h"
#include "render/material/optics.h"
#include "render/material/spectral_optics.h"
#include "render/material/vec3.h"

namespace {

using std::numbers::pi;

// Keeps what one sample call produced, including u1 and u2, which sample takes by reference and
// may redraw.
struct sampled_t {
    int32_t code;
    spectrum_t weight;
    double wo[3];
    double scale;
    double u1, u2;
};

// Fixture for a hit on the plane z = 0 whose shading and geometric normals are +z and whose
// tangents are x and y. The glass and water meshes each carry their own material, so tests can
// check which material a pushed medium refers to.
class BasicBrdf : public ::testing::Test {
protected:
    BasicBrdf() {
        glass_mesh.material = &glass;
        water_mesh.material = &water;
        hit.mesh = &glass_mesh;
        hit.normal[2] = 1;
        hit.geometric_normal[2] = 1;
        hit.tangent_u[0] = 1;
        hit.tangent_v[1] = 1;
    }

    // Sends the sample call to the empty scene as an eye path at vertex 1, starting from the given
    // throughput and a scale of 1, and returns everything the call wrote.
    sampled_t sample(const brdf_c& brdf, const double wi[3], double u0 = 0.5, double u1 = 0.3, double u2 = 0.6,
                     const spectrum_t& throughput = flat_spectrum(1)) {
        sampled_t s{};
        s.weight = throughput;
        s.scale = 1;
        s.u1 = u1, s.u2 = u2;
        s.code = brdf.sample(worker, none, hit, true, 1, s.weight, wi, s.wo, u0, s.u1, s.u2, s.scale);
        return s;
    }
    // Same as sample, with wi built by arriving from an angle of incidence in degrees; at 30
    // degrees wi[0] is 0.5, which the Snell checks below rely on.
    sampled_t sample_at(const brdf_c& brdf, double degrees, double u0 = 0.5, double u1 = 0.3, double u2 = 0.6) {
        double wi[3];
        arriving(degrees, wi);
        return sample(brdf, wi, u0, u1, u2);
    }

    material_c glass, water;
    lvx_mesh_c glass_mesh, water_mesh;
    test_layer_c layer;
    sample_block_counter_c blocks;
    // Seed 5; the dispersion test builds a twin with the same seed to replay this worker's draws.
    lvx_thread_c worker{&blocks, 5, nullptr};
    empty_query_c none;
    ray_hit_t hit;
};

// A mirror about the +z normal keeps the tangential parts and flips the normal part.
void expect_mirror(const double wi[3], const double wo[3], double tolerance = 1e-12) {
    EXPECT_NEAR(wo[0], wi[0], tolerance);
    EXPECT_NEAR(wo[1], wi[1], tolerance);
    EXPECT_NEAR(wo[2], -wi[2], tolerance);
}

// Changing a layer field and calling basic() again is expected to give a BRDF with the new
// switches.
TEST_F(BasicBrdf, ConstructionKeepsTheSwitchesAndAsksTheLayerForDispersion) {
    layer.transmission = true, layer.scattering = true, layer.density = 3.5f, layer.coating = 2;
    layer.dispersive = true, layer.abbe = 55;
    const brdf_basic_c& brdf = layer.basic();
    EXPECT_TRUE(brdf.transmission);
    EXPECT_TRUE(brdf.dispersion);
    EXPECT_EQ(brdf.abbe, 55);
    EXPECT_EQ(brdf.coating, 2);
    EXPECT_EQ(brdf.density, 3.5);
    EXPECT_TRUE(brdf.isotropic_scattering);
    EXPECT_FALSE(brdf.single_sheet);
    EXPECT_EQ(brdf.layer, &layer);

    layer.single_sheet = true, layer.dispersive = false;
    EXPECT_FALSE(layer.basic().isotropic_scattering);
    EXPECT_TRUE(layer.basic().single_sheet);
    EXPECT_FALSE(layer.basic().dispersion);
}

TEST_F(BasicBrdf, SampleCodesFollowTheRoughnessThresholds) {
    struct {
        float roughness;
        bool single_sheet, scattering;
        int32_t code;
    } const cases[] = {
        {0.0f, false, false, 0},        {0.0009f, false, false, 0},   {0.001f, false, false, 0},
        {12.7f, false, false, 12},      {50.0f, false, false, 50},    {99.999f, false, false, 99},
        {99.9991f, false, false, 100},  {100.0f, false, false, 100},  {0.0f, true, true, 100},
        {50.0f, true, true, 100},       {100.0f, true, true, 100},    {40.0f, false, true, 40},
        {100.0f, false, true, 0},  // the sub-surface walk
    };
    for (const auto& c : cases) {
        layer.roughness = c.roughness, layer.single_sheet = c.single_sheet, layer.scattering = c.scattering;
        EXPECT_EQ(sample_at(layer.basic(), 20).code, c.code) << c.roughness << " " << c.single_sheet;
    }
}

// Uses u values near the edge of the square to show that even they give the mirror direction at
// this roughness.
TEST_F(BasicBrdf, TheSmoothestGlossyLobeStillMirrors) {
    // Exponent 1e15: the sampled normal is the shading normal.
    layer.roughness = 0.001f;
    double wi[3];
    arriving(35, wi);
    const sampled_t s = sample(layer.basic(), wi, 0.5, 0.77, 0.99);
    EXPECT_EQ(s.code, 0);
    expect_mirror(wi, s.wo, 1e-6);
}

TEST_F(BasicBrdf, SpecularReflectionIsTheColourAtTheAngleTimesTheFresnelShare) {
    layer.roughness = 0;
    layer.color = ramp_spectrum(0.1, 0.5), layer.color90 = flat_spectrum(1);
    double wi[3];
    arriving(60, wi);
    const sampled_t s = sample(layer.basic(), wi);
    EXPECT_EQ(s.code, 0);
    expect_mirror(wi, s.wo);
    double f;
    bool tir = false;
    // F at an angle of incidence of 60 degrees (cosine 0.5) for index 1.5, arriving from outside.
    fresnel_dielectric(f, false, 1.5, 0.5, tir);
    spectrum_t colour;
    layer.eval_color(worker, none, hit, colour, 0, s.wo[2], false);
    EXPECT_GT(colour[0], 0.1 + 1e-3);  // blended toward the grazing colour
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(s.weight[band], colour[band] * f, 1e-12);
    EXPECT_EQ(s.scale, 1);
}

TEST_F(BasicBrdf, GlossyReflectionOfAnOpaqueLayerIsDarkenedByTheReflectionShare) {
    // Roughness 40 and F = 0.04 at normal incidence: 0.4 + 0.6 x 0.04 = 0.424.
    layer.roughness = 40;
    const double wi[3] = {0, 0, -1};
    for (const double u1 : {0.1, 0.45, 0.8}) {
        const sampled_t s = sample(layer.basic(), wi, 0.5, u1, 0.5);
        ASSERT_EQ(s.code, 40);
        double m[3] = {s.wo[0] - wi[0], s.wo[1] - wi[1], s.wo[2] - wi[2]};
        vec3_normalise(m);
        const double glossy = s.wo[2] / vec3_dot(m, s.wo);
        // The glossy weight works out to cos(wo) over the dot of the half vector and wo, times the
        // colour 0.5, times the reflection share.
        EXPECT_NEAR(s.weight[3], 0.5 * glossy * 0.424, 1e-6);
        EXPECT_EQ(s.scale, 1);
    }
}

TEST_F(BasicBrdf, GlossySamplingRedrawsAndGivesUpAfterEightAttempts) {
    layer.roughness = 0.5f;
    // Arriving from below the shading normal every mirror direction stays
    // below it.
    const double from_below[3] = {0.2, 0, std::sqrt(1 - 0.04)};
    // wi points away from the surface, so all eight redraws fail. The call then reports
    // BRDF_SAMPLE_FAILED with u1 and u2 replaced by its last redraw, which stays inside [0, 1].
    const sampled_t failed = sample(layer.basic(), from_below, 0.5, 0.25, 0.75);
    EXPECT_EQ(failed.code, BRDF_SAMPLE_FAILED);
    EXPECT_NE(failed.u1, 0.25);
    EXPECT_NE(failed.u2, 0.75);
    EXPECT_GE(failed.u1, 0);
    EXPECT_LE(failed.u2, 1);

    // A first draw that works leaves u1 and u2 exactly as they came in.
    const sampled_t first = sample_at(layer.basic(), 30, 0.5, 0.25, 0.75);
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(first.u1, 0.25);
    EXPECT_EQ(first.u2, 0.75);

    // Near grazing a rough lobe loses many normals below the surface; the
    // redraws find directions above it.
    layer.roughness = 90;
    // At 89 degrees some of the 50 stratified u1 values may still fail after eight tries; those
    // are skipped, and every success must leave above the surface.
    for (int i = 0; i < 50; ++i) {
        const sampled_t s = sample_at(layer.basic(), 89, 0.5, 0.02 * i, 0.9);
        if (s.code == BRDF_SAMPLE_FAILED) continue;
        EXPECT_EQ(s.code, 90);
        EXPECT_GE(s.wo[2], 1e-10);
    }
}

TEST_F(BasicBrdf, DiffuseAndSingleSheetSamples) {
    layer.roughness = 100;
    const sampled_t diffuse = sample_at(layer.basic(), 40, 0.5, 0.7, 0.2);
    EXPECT_EQ(diffuse.code, BRDF_SAMPLE_DIFFUSE);
    EXPECT_GT(diffuse.wo[2], 0);
    // The diffuse weight is the layer's colour of 0.5, with nothing for the cosine, so the pdf is
    // expected to cancel it.
    EXPECT_EQ(diffuse.weight[0], 0.5);

    layer.single_sheet = true, layer.scattering = true;
    // For a single sheet, u1 picks the side: 0.2 reflects and 0.7 transmits, each with the sheet
    // colour of 0.7.
    const sampled_t above = sample_at(layer.basic(), 40, 0.5, 0.2, 0.2);
    const sampled_t below = sample_at(layer.basic(), 40, 0.5, 0.7, 0.2);
    EXPECT_GT(above.wo[2], 0);
    EXPECT_LT(below.wo[2], 0);
    EXPECT_EQ(above.weight[0], 0.7);
    EXPECT_EQ(below.weight[9], 0.7);
}

TEST_F(BasicBrdf, EntersGlassAndLeavesItThroughTheSameMaterial) {
    layer.transmission = true, layer.roughness = 0;
    layer.absorbing = true, layer.absorption = 3;
    const brdf_c& brdf = layer.basic();
    double wi[3];
    arriving(30, wi);
    // u0 = 0.99 is above the Fresnel share, so the path refracts. Entering pushes one medium that
    // records the glass material, the index ratio, the absorbing colour and the distance.
    const sampled_t in = sample(brdf, wi, 0.99);
    ASSERT_EQ(in.code, BRDF_SAMPLE_TRANSMITTED);
    EXPECT_NEAR(in.wo[0], 0.5 / 1.5, 1e-12);  // Snell
    EXPECT_LT(in.wo[2], 0);
    EXPECT_EQ(in.weight[7], 1);
    EXPECT_EQ(in.scale, 1);
    ASSERT_EQ(worker.media.depth(), 1);
    EXPECT_EQ(worker.media.innermost().material, &glass);
    EXPECT_EQ(worker.media.innermost().ratio, 1.5);
    EXPECT_EQ(worker.media.innermost().colour[3], 0.8);
    EXPECT_TRUE(worker.media.innermost().absorbing);
    EXPECT_EQ(worker.media.innermost().absorption_distance, 3);

    // The far side, normal facing the path: ratio 1.5 stored on entering,
    // eta = 1.5 out.
    arriving(20, wi);
    // The medium pushed above is still on the stack, so this hit counts as leaving the glass. It
    // refracts by the stored ratio and pops the medium.
    const sampled_t out = sample(brdf, wi, 0.99);
    ASSERT_EQ(out.code, BRDF_SAMPLE_TRANSMITTED);
    EXPECT_NEAR(out.wo[0], 1.5 * std::sin(20 * pi / 180), 1e-12);
    EXPECT_EQ(worker.media.depth(), 0);
}

TEST_F(BasicBrdf, TotalInternalReflectionNeverTransmitsAndKeepsTheScale) {
    layer.transmission = true, layer.roughness = 0;
    layer.color = flat_spectrum(0.2);
    const brdf_c& brdf = layer.basic();
    double wi[3];
    arriving(10, wi);
    ASSERT_EQ(sample(brdf, wi, 0.99).code, BRDF_SAMPLE_TRANSMITTED);

    // After entering at 10 degrees, leaving at 60 degrees would need sin(60°) × 1.5 ≈ 1.3 > 1.
    // Every u0 therefore reflects, and the medium stays on the stack.
    arriving(60, wi);  // sine 0.87 x 1.5 > 1 on the way out
    for (const double u0 : {0.0, 0.5, 0.999}) {
        const sampled_t s = sample(brdf, wi, u0);
        EXPECT_EQ(s.code, 0);
        expect_mirror(wi, s.wo);
        // Total reflection keeps the throughput at 1 instead of multiplying by the colour of 0.2.
        EXPECT_EQ(s.weight[5], 1);  // not the layer's colour
        EXPECT_EQ(s.scale, 1);
        EXPECT_EQ(worker.media.depth(), 1);
    }
    // A rough surface reflects about its microfacet normals, code 0 too.
    layer.roughness = 20;
    const sampled_t rough = sample(layer.basic(), wi, 0.99);
    EXPECT_EQ(rough.code, 0);
    EXPECT_EQ(worker.media.depth(), 1);
}

TEST_F(BasicBrdf, ChoosingReflectionMovesItsProbabilityIntoTheScale) {
    layer.transmission = true, layer.roughness = 0;
    const sampled_t s = sample_at(layer.basic(), 0, 0.01);  // F = 0.04 at normal incidence
    EXPECT_EQ(s.code, 0);
    // F = ((1.5 - 1) / (1.5 + 1))² = 0.04 at normal incidence, so choosing reflection with u0 =
    // 0.01 divides by 0.04 and puts a scale of 25 on the path.
    EXPECT_NEAR(s.scale, 25, 1e-6);
    EXPECT_EQ(s.weight[0], 0.5);  // the colour, not darkened by F
    EXPECT_EQ(worker.media.depth(), 0);

    // A reflection of probability 0 is never chosen.
    layer.fixed_fresnel = 0;
    // With the Fresnel share fixed at 0, even u0 = 0 must transmit and leave the scale at 1.
    const sampled_t t = sample_at(layer.basic(), 0, 0.0);
    EXPECT_EQ(t.code, BRDF_SAMPLE_TRANSMITTED);
    EXPECT_EQ(t.scale, 1);
}

TEST_F(BasicBrdf, RoughTransmissionRefractsThroughAMicrofacet) {
    layer.transmission = true, layer.roughness = 30;
    const sampled_t s = sample_at(layer.basic(), 30, 0.99, 0.4, 0.7);
    EXPECT_EQ(s.code, BRDF_SAMPLE_TRANSMITTED);
    EXPECT_LT(s.wo[2], 0);
    EXPECT_NEAR(vec3_dot(s.wo, s.wo), 1, 1e-12);
    EXPECT_NE(s.wo[0], 0.5 / 1.5);  // not the smooth refraction
}

// Ghost glass keeps wi as the direction and sets every band to 1, even with a ramped throughput.
// The second pass pushes a glass medium first, to show a stack that is not empty is left as it is.
TEST_F(BasicBrdf, GhostGlassPassesStraightThroughWithoutEnteringAMedium) {
    layer.transmission = true, layer.ghost_glass = true, layer.roughness = 0;
    const brdf_c& brdf = layer.basic();
    double wi[3];
    arriving(50, wi);
    for (int depth = 0; depth < 2; ++depth) {
        const sampled_t s = sample(brdf, wi, 0.99, 0.3, 0.6, ramp_spectrum(0.1, 0.9));
        EXPECT_EQ(s.code, BRDF_SAMPLE_TRANSMITTED);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.wo[i], wi[i]);
        EXPECT_EQ(s.weight[0], 1);
        EXPECT_EQ(s.weight[15], 1);
        EXPECT_EQ(worker.media.depth(), depth);
        worker.media.push(hit, &glass, medium_t{}, 1.5);  // already inside: still not "leaving"
    }
}

TEST_F(BasicBrdf, DispersionPicksOneWavelengthOnTheWayIn) {
    layer.transmission = true, layer.roughness = 0, layer.dispersive = true, layer.abbe = 20;
    const brdf_c& brdf = layer.basic();
    sample_block_counter_c twin_blocks;
    lvx_thread_c twin{&twin_blocks, 5, nullptr};
    double wi[3];
    arriving(45, wi);
    const spectrum_t throughput = ramp_spectrum(0.2, 1.0);
    const sampled_t in = sample(brdf, wi, 0.99, 0.3, 0.6, throughput);
    ASSERT_EQ(in.code, BRDF_SAMPLE_TRANSMITTED);

    spectrum_t expected = throughput;
    double index = 1.5;
    // The twin's first draw matches the draw the BRDF consumed, so the same dispersion picks the
    // same index and the same one or two bands.
    spectrum_disperse(expected, twin.sampler.random(), index, 20);
    ASSERT_NE(index, 1.5);
    int lit = 0;
    for (int band = 0; band < spectrum_bands; ++band) {
        EXPECT_EQ(in.weight[band], expected[band]);
        lit += in.weight[band] != 0;
    }
    EXPECT_GE(lit, 1);
    EXPECT_LE(lit, 2);
    EXPECT_NEAR(in.wo[0], std::sin(pi / 4) / index, 1e-12);
    EXPECT_EQ(worker.media.innermost().ratio, index);

    // Leaving never disperses: it refracts by the stored index.
    arriving(10, wi);
    const sampled_t out = sample(brdf, wi, 0.99, 0.3, 0.6, throughput);
    EXPECT_EQ(out.code, BRDF_SAMPLE_TRANSMITTED);
    EXPECT_EQ(out.weight[0], 1);
    EXPECT_NEAR(out.wo[0], std::sin(10 * pi / 180) * index, 1e-12);
}

// The first sample leaves the path inside glass. Entering water from there stores 1.33 / 1.5 and
// refracts by the inverse ratio: sin(30°) × 1.5 / 1.33.
TEST_F(BasicBrdf, EnteringWaterInsideGlassUsesTheRatioOfTheirIndices) {
    layer.transmission = true, layer.roughness = 0;
    const brdf_c& brdf = layer.basic();
    double wi[3];
    arriving(30, wi);
    ASSERT_EQ(sample(brdf, wi, 0.99).code, BRDF_SAMPLE_TRANSMITTED);

    layer.ior = 1.33;
    hit.mesh = &water_mesh;
    const sampled_t s = sample(layer.basic(), wi, 0.99);
    ASSERT_EQ(s.code, BRDF_SAMPLE_TRANSMITTED);
    EXPECT_EQ(worker.media.depth(), 2);
    EXPECT_DOUBLE_EQ(worker.media.innermost().ratio, 1.33 / 1.5);
    EXPECT_NEAR(s.wo[0], 0.5 * 1.5 / 1.33, 1e-12);
}

TEST_F(BasicBrdf, CoatingsReflectWithTheirFresnelShare) {
    layer.roughness = 100, layer.coating = 1, layer.coating_ior = 1.2;  // the base index 1.5 is higher
    const brdf_c& brdf = layer.basic();
    double f;
    bool tir = false;
    // The coating's share uses the base index of 1.5 at 70 degrees; the coating index of 1.2 does
    // not enter these expectations.
    fresnel_dielectric(f, false, 1.5, std::cos(70 * pi / 180), tir);
    const int n = 20000;
    int coated = 0;
    double wi[3];
    arriving(70, wi);
    for (int i = 0; i < n; ++i) {
        // Stratified u1 values; the coated fraction must stay within four binomial standard
        // deviations of f.
        const sampled_t s = sample(brdf, wi, 0.5, (i + 0.5) / n, 0.5);
        if (s.code != 0) {
            EXPECT_EQ(s.code, BRDF_SAMPLE_DIFFUSE);
            // A join at the layer below counts for the paths the coating
            // reflected.
            EXPECT_NEAR(s.scale, 1 / (1 - f), 1e-12);
            continue;
        }
        ++coated;
        expect_mirror(wi, s.wo);
        EXPECT_EQ(s.weight[2], 0.9);  // the coating's colour
    }
    EXPECT_NEAR(double(coated) / n, f, 4 * std::sqrt(f * (1 - f) / n));

    // Evaluation leaves out what the coating takes: its share, every time.
    const double wo[3] = {0, 0, 1};
    spectrum_t out;
    brdf.eval(worker, none, hit, true, out, wi, wo);
    EXPECT_NEAR(out[0], (1 - f) * 1.0, 1e-12);  // 2 x 0.5 x cos 0
}

TEST_F(BasicBrdf, ThinFilmCoatingsInterfere) {
    layer.roughness = 100, layer.coating = 2, layer.coating_ior = 20, layer.coating_thickness = 300;
    const brdf_c& brdf = layer.basic();
    double wi[3];
    arriving(25, wi);
    sampled_t s = sample(brdf, wi);
    // The same arguments are repeated up to 100 more times until the coating branch is taken,
    // because that choice is made at random.
    for (int i = 0; i < 100 && s.code != 0; ++i) s = sample(brdf, wi);
    ASSERT_EQ(s.code, 0);
    spectrum_t film;
    // The expected reflection is the coating colour of 0.9 times the film spectrum for a thickness
    // of 300, a film index of 20 and a base index of 1.5 at 25 degrees.
    thin_film_spectrum(film, 300, 20, 1.5, std::cos(25 * pi / 180));
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(s.weight[band], 0.9 * film[band], 1e-12);
}

TEST_F(BasicBrdf, ACoatingIsNotSeenFromInsideTheBody) {
    layer.transmission = true, layer.roughness = 100, layer.coating = 1, layer.coating_ior = 1000;
    const brdf_c& brdf = layer.basic();
    // With glass on the media stack the hit is seen from inside, so the coating of index 1000
    // never reflects. With the stack cleared, it reflects on nearly every sample.
    worker.media.push(hit, &glass, medium_t{}, 1.5);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sample_at(brdf, 10).code, BRDF_SAMPLE_DIFFUSE);
    worker.media.clear();
    int coated = 0;
    for (int i = 0; i < 50; ++i) coated += sample_at(brdf, 10).code == 0;
    EXPECT_GE(coated, 45);
}

// In band 0, a plain diffuse layer evaluates to 2 × 0.5 × cos 0.8, and its connection is the
// colour of 0.5. A sub-surface layer evaluates to 0, and a single sheet gives 0.7 × 0.8 on either
// side.
TEST_F(BasicBrdf, EvaluationByKindOfLobe) {
    double wi[3];
    arriving(30, wi);
    const double wo[3] = {-0.6, 0, 0.8};
    spectrum_t out, connection;
    struct {
        float roughness;
        bool single_sheet, scattering;
        double value, connection;  // band 0; -1: glossy, checked elsewhere
    } const cases[] = {
        {0.0f, false, false, 0, 0},
        {0.0009f, true, true, 0, 0},
        {100.0f, false, false, 2 * 0.5 * 0.8, 0.5},
        {100.0f, false, true, 0, 0},
        {100.0f, true, true, 0.7 * 0.8, 0.7},
        {30.0f, true, true, 0.7 * 0.8, 0.7},
    };
    for (const auto& c : cases) {
        layer.roughness = c.roughness, layer.single_sheet = c.single_sheet, layer.scattering = c.scattering;
        const brdf_c& brdf = layer.basic();
        brdf.eval(worker, none, hit, true, out, wi, wo);
        brdf.eval_connection(worker, none, hit, true, connection, wi, wo);
        EXPECT_DOUBLE_EQ(out[0], c.value) << c.roughness;
        EXPECT_DOUBLE_EQ(connection[0], c.connection) << c.roughness;
    }
    // A single sheet sends light through as well.
    const double through[3] = {-0.6, 0, -0.8};
    layer.basic().eval(worker, none, hit, true, out, wi, through);
    EXPECT_DOUBLE_EQ(out[4], 0.7 * 0.8);
}

// For a direction the sampler produced, the connection value must equal the weight that sample
// returned, to within 1e-9.
TEST_F(BasicBrdf, GlossyConnectionIsTheSamplingWeightWithoutTotalReflection) {
    layer.roughness = 35;
    layer.color = ramp_spectrum(0.2, 0.6), layer.color90 = flat_spectrum(1);
    const brdf_c& brdf = layer.basic();
    double wi[3];
    arriving(50, wi);
    for (const double u1 : {0.1, 0.6}) {
        const sampled_t s = sample(brdf, wi, 0.5, u1, 0.4);
        ASSERT_EQ(s.code, 35);
        spectrum_t connection;
        brdf.eval_connection(worker, none, hit, true, connection, wi, s.wo);
        for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(connection[band], s.weight[band], 1e-9);
    }
}

// wo grazing, below, or pointing the same way as wi, and wi grazing, each give zero in band 0 from
// both eval and eval_connection, with no division by a zero cosine.
TEST_F(BasicBrdf, DegenerateDirectionsGiveZeroInsteadOfDividing) {
    layer.roughness = 50;
    const brdf_c& brdf = layer.basic();
    const double down[3] = {0, 0, -1}, grazing[3] = {1, 0, 0}, below[3] = {0.6, 0, -0.8};
    struct {
        const double *wi, *wo;
    } const pairs[] = {{down, grazing}, {down, below}, {down, down}, {grazing, grazing}};
    for (const auto& p : pairs) {
        spectrum_t out, connection;
        brdf.eval(worker, none, hit, true, out, p.wi, p.wo);
        brdf.eval_connection(worker, none, hit, false, connection, p.wi, p.wo);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(connection[0], 0);
    }
}

}  // namespace
