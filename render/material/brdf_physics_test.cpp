// Physical checks of the basic BRDF at one vertex: energy, reciprocity and
// agreement of sampling with evaluation, configuration by configuration.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "render/material/brdf_basic.h"
#include "render/material/brdf_testing.h"
#include "render/material/glossy_energy_table.h"
#include "render/material/glossy_lobe.h"
#include "render/material/material.h"
#include "render/material/optics.h"
#include "render/material/vec3.h"

namespace {

using std::numbers::pi;

struct config_t {
    const char* name;
    float roughness;
    float anisotropy = 0, rotation = 0;
    bool transmission = false, ghost_glass = false, single_sheet = false, scattering = false;
    int32_t coating = 0;
};

const config_t diffuse{"diffuse", 100};
const config_t glossy5{"glossy 5", 5};
const config_t glossy20{"glossy 20", 20};
const config_t glossy50{"glossy 50", 50};
const config_t glossy80{"glossy 80", 80};
const config_t anisotropic{"anisotropic 30", 30, 0.6f, 30};
const config_t specular{"specular", 0};
const config_t dielectric{"dielectric", 0, 0, 0, true};
const config_t rough_dielectric{"rough dielectric 30", 30, 0, 0, true};
const config_t ghost{"ghost glass", 0, 0, 0, true, true};
const config_t plastic{"plastic coating", 100, 0, 0, false, false, false, false, 1};
const config_t thin_film{"thin film over glossy 50", 50, 0, 0, false, false, false, false, 2};
const config_t single_sheet{"single-sheet", 100, 0, 0, false, false, true, true};
const config_t subsurface{"sub-surface", 100, 0, 0, false, false, false, true};

class BrdfPhysics : public ::testing::Test {
protected:
    BrdfPhysics() {
        mesh.material = &material;
        hit.mesh = &mesh;
        hit.normal[2] = 1;
        hit.geometric_normal[2] = 1;
        hit.tangent_u[0] = 1;
        hit.tangent_v[1] = 1;
    }

    const brdf_c& made(const config_t& c) {
        layer.roughness = c.roughness, layer.anisotropy = c.anisotropy, layer.rotation = c.rotation;
        layer.transmission = c.transmission, layer.ghost_glass = c.ghost_glass;
        layer.single_sheet = c.single_sheet, layer.scattering = c.scattering, layer.coating = c.coating;
        return layer.basic();
    }
    void white() {
        for (spectrum_t* s : {&layer.color, &layer.color90, &layer.coating_color, &layer.coating_color90,
                              &layer.transmittance_color, &layer.sss_color})
            *s = flat_spectrum(1);
    }

    // The mean band-average weight of n samples from arriving direction wi,
    // with its standard error; failures count as 0.
    struct estimate_t {
        double mean, error;
    };
    estimate_t mean_weight(const brdf_c& brdf, const ray_query_c& tree, const double wi[3], int n, bool eye = true) {
        double sum = 0, squares = 0;
        for (int i = 0; i < n; ++i) {
            ray_hit_t at = hit;
            spectrum_t weight = flat_spectrum(1);
            double wo[3], u0 = (i + 0.5) / n, u1 = std::fmod(i * 0.6180339887498949, 1.0),
                          u2 = std::fmod(i * 0.7548776662466927, 1.0), scale = 1;
            worker.media.clear();
            const int32_t code = brdf.sample(worker, tree, at, eye, 1, weight, wi, wo, u0, u1, u2, scale);
            double w = 0;
            if (code != BRDF_SAMPLE_FAILED)
                for (double band : weight.v) w += band / spectrum_bands;
            sum += w;
            squares += w * w;
        }
        const double mean = sum / n;
        return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean) / n)};
    }

    // (1 / 2 pi) x the integral of eval over all outgoing directions: the
    // expected sampling weight. Glossy lobes are integrated over their
    // microfacet normals, where a polar grid resolves even sharp ones.
    double eval_integral(const brdf_c& brdf, const double wi[3], bool glossy, bool eye = true) {
        constexpr int rings = 1200, spokes = 240;
        double sum = 0;
        for (int i = 0; i < rings; ++i) {
            double theta, dtheta;
            if (glossy) {
                const double s = (i + 0.5) / rings;
                theta = pi / 2 * s * s, dtheta = pi / 2 * 2 * s / rings;
            } else {
                theta = pi * (i + 0.5) / rings, dtheta = pi / rings;
            }
            for (int j = 0; j < spokes; ++j) {
                const double phi = 2 * pi * (j + 0.5) / spokes;
                double v[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
                double jacobian = 1;
                if (glossy) {
                    double wo[3];
                    reflect_direction(wo, wi, v);
                    jacobian = 4 * std::fabs(vec3_dot(v, wo));
                    std::copy_n(wo, 3, v);
                }
                spectrum_t out;
                brdf.eval(worker, none, hit, eye, out, wi, v);
                double value = 0;
                for (double band : out.v) value += band / spectrum_bands;
                sum += value * jacobian * std::sin(theta) * dtheta * (2 * pi / spokes);
            }
        }
        return sum / (2 * pi);
    }

    material_c material;
    lvx_mesh_c mesh;
    test_layer_c layer;
    sample_block_counter_c blocks;
    lvx_thread_c worker{&blocks, 11, nullptr};
    empty_query_c none;
    ray_hit_t hit;
};

TEST_F(BrdfPhysics, WhiteFurnaceKeepsEnergyWhereTheModelDoes) {
    // White everywhere: these return exactly what arrives.
    white();
    for (const config_t* c : {&diffuse, &single_sheet, &dielectric, &ghost, &plastic}) {
        const brdf_c& brdf = made(*c);
        for (const double degrees : {0.0, 45.0, 75.0, 88.0}) {
            double wi[3];
            arriving(degrees, wi);
            EXPECT_NEAR(mean_weight(brdf, none, wi, 2000).mean, 1, 1e-12) << c->name << " " << degrees;
        }
    }
    // Smooth opaque reflection keeps the Fresnel share.
    for (const double degrees : {0.0, 45.0, 75.0}) {
        double wi[3], f;
        bool tir = false;
        arriving(degrees, wi);
        fresnel_dielectric(f, false, 1.5, -wi[2], tir);
        EXPECT_NEAR(mean_weight(made(specular), none, wi, 100).mean, f, 1e-12) << degrees;
    }
    // Rough lobes lose energy, except near grazing incidence (below).
    for (const config_t* c : {&glossy5, &glossy20, &glossy50, &glossy80, &anisotropic, &rough_dielectric, &thin_film}) {
        const brdf_c& brdf = made(*c);
        for (const double degrees : {0.0, 45.0, 75.0}) {
            double wi[3];
            arriving(degrees, wi);
            const estimate_t e = mean_weight(brdf, none, wi, 20000);
            EXPECT_LT(e.mean, 1 - 3 * e.error) << c->name << " " << degrees;
            EXPECT_GT(e.mean, 0) << c->name << " " << degrees;
        }
    }
}

TEST_F(BrdfPhysics, RoughLobesGainEnergyAtGrazingIncidence) {
    // The energy correction divides by what the table says is lost below
    // the surface for the steeper of the two directions, which overshoots
    // for rough lobes seen at grazing angles.
    white();
    double wi[3];
    arriving(88, wi);
    EXPECT_GT(mean_weight(made(glossy80), none, wi, 20000).mean, 1.1);
    EXPECT_GT(eval_integral(made(glossy80), wi, true), 1.1);
}

TEST_F(BrdfPhysics, SamplingAgreesWithEvaluation) {
    layer.color = ramp_spectrum(0.2, 0.9), layer.color90 = flat_spectrum(1);
    layer.sss_color = ramp_spectrum(0.9, 0.3);
    layer.coating_color = layer.coating_color90 = flat_spectrum(0);  // only the lobe that eval sees
    struct {
        const config_t* config;
        double degrees;
        bool glossy;
    } const cases[] = {
        {&diffuse, 0, false},      {&diffuse, 75, false},      {&single_sheet, 30, false},
        {&single_sheet, 88, false}, {&plastic, 0, false},      {&plastic, 60, false},
        {&glossy5, 0, true},       {&glossy5, 45, true},       {&glossy5, 75, true},
        {&glossy20, 0, true},      {&glossy20, 45, true},
    };
    for (const auto& c : cases) {
        const brdf_c& brdf = made(*c.config);
        double wi[3];
        arriving(c.degrees, wi);
        const estimate_t e = mean_weight(brdf, none, wi, 40000);
        const double integral = eval_integral(brdf, wi, c.glossy);
        EXPECT_NEAR(e.mean, integral, 4 * e.error + 3e-3 * integral) << c.config->name << " " << c.degrees;
    }
}

TEST_F(BrdfPhysics, RougherLobesDisagreeByTheTabulatedLoss) {
    // The table holds the loss of a lobe with exponent (100 / r)^4, while
    // the sampler's normals follow (100 / r)^3 + 1: at normal incidence the
    // sampler loses 2^(-(G + 1) / 2) of its normals below the surface and
    // redraws them (failing after 8), where eval puts back the tabulated
    // share.
    for (const config_t* c : {&glossy50, &glossy80}) {
        const brdf_c& brdf = made(*c);
        const double wi[3] = {0, 0, -1};
        double g;
        roughness_to_exponent(g, c->roughness);
        const double sampler_loss = std::pow(2.0, -(g + 1) / 2);
        const double table_loss = glossy_energy_loss(1, c->roughness) / glossy_energy_one;
        const double expected = (1 - table_loss) * (1 - std::pow(sampler_loss, 8)) / (1 - sampler_loss);
        const estimate_t e = mean_weight(brdf, none, wi, 40000);
        EXPECT_NEAR(e.mean / eval_integral(brdf, wi, true), expected, 5 * e.error / e.mean + 2e-3) << c->name;
    }
}

TEST_F(BrdfPhysics, EvaluationIsReciprocalBetweenTheSubpaths) {
    // The eye subpath takes its colours and Fresnel shares at the arriving
    // angle, a light subpath at the leaving one, which is the camera's side
    // in both: reversing the path and the subpath keeps f, for every kind of
    // layer, with the dielectric's and the coating's own Fresnel shares.
    // Ideal reflections and refractions are no value at all, either way.
    layer.color = ramp_spectrum(0.1, 0.6), layer.color90 = flat_spectrum(0.95);
    layer.sss_color = ramp_spectrum(0.8, 0.2);
    layer.ior = 1.7, layer.coating_ior = 1.4;
    const double a[3] = {0.5, 0.1, -std::sqrt(1 - 0.26)};
    const double b[3] = {0.3, -0.6, std::sqrt(1 - 0.45)};
    const double c[3] = {-0.2, 0.25, std::sqrt(1 - 0.1025)};
    const double grazing[3] = {0.95, 0.1, -std::sqrt(1 - 0.9125)};
    struct {
        const double *wi, *wo;
    } const pairs[] = {{a, b}, {a, c}, {grazing, c}, {grazing, b}};
    const config_t* const configs[] = {&diffuse, &single_sheet, &glossy20,  &glossy50,   &anisotropic,
                                       &plastic, &thin_film,    &rough_dielectric, &specular, &dielectric,
                                       &ghost,   &subsurface};
    for (const config_t* config : configs) {
        const brdf_c& brdf = made(*config);
        for (const auto& p : pairs) {
            const double back_in[3] = {-p.wo[0], -p.wo[1], -p.wo[2]}, back_out[3] = {-p.wi[0], -p.wi[1], -p.wi[2]};
            spectrum_t forward, backward;
            brdf.eval(worker, none, hit, true, forward, p.wi, p.wo);
            brdf.eval(worker, none, hit, false, backward, back_in, back_out);
            const bool ideal = config->roughness < 0.001f || (config->scattering && !config->single_sheet);
            if (ideal) {
                for (int band = 0; band < spectrum_bands; ++band) {
                    EXPECT_EQ(forward[band], 0) << config->name;
                    EXPECT_EQ(backward[band], 0) << config->name;
                }
                continue;
            }
            ASSERT_GT(forward[0], 0) << config->name;
            for (int band = 0; band < spectrum_bands; ++band)
                EXPECT_NEAR(forward[band] / p.wo[2], backward[band] / -p.wi[2], 1e-9 * forward[band] / p.wo[2])
                    << config->name << " band " << band;
        }
    }
}

TEST_F(BrdfPhysics, EvaluationDrawsNoRandomNumbers) {
    // A coating's choice between its own reflection and the layer below is
    // an average in eval: the same directions always give the same value.
    const brdf_c& brdf = made(plastic);
    const double wi[3] = {0.5, 0.1, -std::sqrt(1 - 0.26)};
    const double wo[3] = {0.3, -0.6, std::sqrt(1 - 0.45)};
    spectrum_t first, again;
    brdf.eval(worker, none, hit, true, first, wi, wo);
    for (int i = 0; i < 50; ++i) {
        brdf.eval(worker, none, hit, true, again, wi, wo);
        for (int band = 0; band < spectrum_bands; ++band) ASSERT_EQ(again[band], first[band]) << i;
    }
    double f;
    bool tir = false;
    fresnel_dielectric(f, false, 1.5, -wi[2], tir);
    EXPECT_NEAR(first[0], (1 - f) * 2 * 0.5 * wo[2], 1e-12);
}

// A light subpath chooses its lobes by its own arrival but must estimate
// the same reciprocal value as the eye subpath: its sampling weights agree
// with the evaluation on light subpaths too.
TEST_F(BrdfPhysics, LightSubpathSamplingAgreesWithItsEvaluation) {
    layer.color = ramp_spectrum(0.2, 0.9), layer.color90 = flat_spectrum(1);
    layer.coating_color = layer.coating_color90 = flat_spectrum(0);  // only the lobe that eval sees
    // The glossy lobe's energy table matches its sampler only away from
    // grazing angles (above), on either subpath.
    struct {
        const config_t* config;
        double degrees;
    } const cases[] = {{&plastic, 0}, {&plastic, 60}, {&plastic, 80}, {&glossy20, 0}, {&glossy20, 45}};
    for (const auto& c : cases) {
        const config_t* config = c.config;
        const double degrees = c.degrees;
        const brdf_c& brdf = made(*config);
        {
            double wi[3];
            arriving(degrees, wi);
            const estimate_t e = mean_weight(brdf, none, wi, 40000, false);
            const double integral = eval_integral(brdf, wi, config->roughness < 99, false);
            EXPECT_NEAR(e.mean, integral, 4 * e.error + 3e-3 * integral) << config->name << " " << degrees;
        }
    }
}

}  // namespace
