#pragma once
// The emission of an emitter layer: its power, spread over the hit mesh's
// area when given as a total, in the layer's colour and the material's
// opacity. It scatters nothing.

#include "render/material/brdf.h"

class brdf_emitter_c : public brdf_c {
public:
    // power: Intensity x 10^multiplier x Efficacy x 0.004, as the layer
    // computes it. units: 1 "Watt" (a total over the mesh), 0 "Watt / m^2".
    brdf_emitter_c(const layer_c* layer, double power, int32_t units) : brdf_c(layer), power(power), units(units) {}

    void get_power(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool flag,
                   double& out) const override;
    void eval(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye, spectrum_t& out,
              const double wi[3], const double wo[3]) const override;
    // Leaves wo and weight as they were.
    int32_t sample(lvx_thread_c& worker, const ray_query_c& tree, ray_hit_t& hit, bool eye, int32_t vertex,
                   spectrum_t& weight, const double wi[3], double wo[3], double& u0, double& u1, double& u2,
                   double& scale) const override;

    const double power;
    const int32_t units;
};
