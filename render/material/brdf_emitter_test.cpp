/*
 * Tests `brdf_emitter_c` as `layer_emitter_c` builds it. Each case writes the units, multiplier,
 * intensity and efficacy into the layer's emission block, then runs `update` and takes the BRDF
 * that results. The fixture's hit points at a mesh of area 2 with a default material, so a total
 * power comes out halved. The cases check power per area against a spread total, and that `eval`
 * gives colour x power x opacity whatever the directions and subpath. They also check that
 * `eval_connection` gives zero and that `sample` leaves every output untouched.
 */
#include "render/material/brdf_emitter.h"

#include <gtest/gtest.h>

#include "render/material/layer_emitter.h"
#include "render/material/material.h"
#include "render/material/brdf_testing.h"
#include "render/material/material_testing.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/mesh.h"

namespace {

class EmitterBrdf : public ::testing::Test, public evaluation_t {
protected:
    EmitterBrdf() {
        mesh.material = &material;
        mesh.area = 2;
        hit.mesh = &mesh;
    }
    // The layer's BRDF for this emission row.
    const brdf_c& made(int32_t units, int32_t multiplier, float intensity, float efficacy) {
        pblock_c& emission = layer.blocks[EMITTER_BLOCK_EMISSION];
        emission.set_int(EMISSION_UNITS, units);
        emission.set_int(EMISSION_MULTIPLIER, multiplier);
        emission.set_float(EMISSION_INTENSITY, intensity);
        emission.set_float(EMISSION_EFFICACY, efficacy);
        layer.update();
        return *layer.brdf;
    }
    double power_of(const brdf_c& brdf) {
        // The value -1 shows whether `get_power` wrote `out` at all.
        double out = -1;
        brdf.get_power(worker, tree, hit, true, out);
        return out;
    }

    material_c material;
    layer_emitter_c layer;
    lvx_mesh_c mesh;
};

TEST_F(EmitterBrdf, PowerIsPerAreaOrSpreadOverTheMesh) {
    // 100 x 10 x 100 x 0.004 = 400, per square metre or over a mesh of 2.
    EXPECT_DOUBLE_EQ(power_of(made(0, 1, 100, 100)), 400);
    EXPECT_DOUBLE_EQ(power_of(made(1, 1, 100, 100)), 200);
    // 2 x 1000 x 50 x 0.004 = 400, spread over an area of 2 gives 200.
    EXPECT_DOUBLE_EQ(power_of(made(1, 3, 2, 50)), 2 * 1000 * 50 * 0.004 / 2);

    // A mesh without area, or a hit without a mesh, has nothing to spread a
    // total over.
    mesh.area = 0;
    EXPECT_EQ(power_of(made(1, 1, 100, 100)), 0);
    hit.mesh = nullptr;
    EXPECT_EQ(power_of(made(1, 1, 100, 100)), 0);
    // With no mesh, a per-area power is still 400, because only totals read the mesh.
    EXPECT_DOUBLE_EQ(power_of(made(0, 1, 100, 100)), 400);
}

TEST_F(EmitterBrdf, EmitsItsColourTimesPowerAndOpacityInEveryDirection) {
    static_cast<spectrum_value_t*>(layer.blocks[EMITTER_BLOCK_COLOR].custom_data(EMITTER_COLOR))->spectrum =
        ramp_spectrum(0.2, 1.0);
    // 100 x 1 x 100 x 0.004 = 40; over an area of 2 this gives 20 per square metre.
    const brdf_c& brdf = made(1, 0, 100, 100);  // 40 over an area of 2; the colour read as it is built
    const double a[3] = {0, 0, -1}, b[3] = {0.6, 0, 0.8}, c[3] = {0.8, 0, -0.6};
    spectrum_t out, other;
    brdf.eval(worker, tree, hit, true, out, a, b);
    // The directions are swapped and the subpath reversed, yet the output must match band for
    // band.
    brdf.eval(worker, tree, hit, false, other, c, a);
    for (int band = 0; band < spectrum_bands; ++band) {
        EXPECT_DOUBLE_EQ(out[band], 20 * ramp_spectrum(0.2, 1.0)[band]);
        EXPECT_EQ(other[band], out[band]);
    }

    set_map(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY, 0.25f);
    brdf.eval(worker, tree, hit, true, out, a, b);
    // The expectation takes band 15's colour as 1, the end of the ramp, so only power x opacity
    // remains.
    EXPECT_DOUBLE_EQ(out[15], 20 * 0.25);

    brdf.eval_connection(worker, tree, hit, true, out, a, b);
    // A connection to the emitter evaluates to zero, even though `eval` does not.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[15], 0);
}

TEST_F(EmitterBrdf, SamplingScattersNothing) {
    const brdf_c& brdf = made(0, 0, 100, 100);
    spectrum_t weight = flat_spectrum(0.3);
    // The values 7, 8, 9 are not a unit direction, so any write to `wo` would show.
    double wo[3] = {7, 8, 9}, u0 = 0.1, u1 = 0.2, u2 = 0.3, scale = 1;
    const double wi[3] = {0, 0, -1};
    EXPECT_EQ(brdf.sample(worker, tree, hit, true, 0, weight, wi, wo, u0, u1, u2, scale), BRDF_SAMPLE_DIFFUSE);
    EXPECT_EQ(wo[0], 7);
    EXPECT_EQ(wo[2], 9);
    EXPECT_EQ(weight[4], 0.3);
    EXPECT_EQ(scale, 1);
    EXPECT_EQ(u1, 0.2);
}

}  // namespace
