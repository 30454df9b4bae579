#pragma once
// Reflection and transmission of a basic layer: ideal specular, glossy
// microfacet, diffuse, dielectric and ghost-glass transmission with
// dispersion, plastic and thin-film coatings, single-sheet scattering and an
// isotropic sub-surface walk. Colours, roughness and indices are read from
// the layer at every call, so its texture maps apply.

#include "render/material/brdf.h"

class brdf_basic_c : public brdf_c {
public:
    // coating: 0 none, 1 plastic, 2 thin-film. density: sub-surface density
    // per cm. Asks the layer whether it disperses.
    brdf_basic_c(const layer_c* layer, bool transmission, bool ghost_glass, bool scattering, bool single_sheet,
                 float density, int32_t coating);

    void eval(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye, spectrum_t& out,
              const double wi[3], const double wo[3]) const override;
    void eval_connection(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye,
                         spectrum_t& out, const double wi[3], const double wo[3]) const override;
    int32_t sample(lvx_thread_c& worker, const ray_query_c& tree, ray_hit_t& hit, bool eye, int32_t vertex,
                   spectrum_t& weight, const double wi[3], double wo[3], double& u0, double& u1, double& u2,
                   double& scale) const override;
    double choice_density(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit,
                          const double wi[3]) const override;

    const bool transmission;
    const bool dispersion;
    const int32_t coating;
    const double abbe;
    const double density;  // per cm
    const bool ghost_glass;
    const bool isotropic_scattering;
    const bool single_sheet;

private:
    void sample_specular(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool total_reflection,
                         spectrum_t& weight, const double wi[3], double wo[3]) const;
    void sample_diffuse(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, spectrum_t& weight,
                        double u1, double u2, double wo[3]) const;
    void sample_subsurface(lvx_thread_c& worker, const ray_query_c& tree, ray_hit_t& hit, spectrum_t& weight,
                           double u1, double u2, double wo[3]) const;
};
