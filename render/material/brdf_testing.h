#pragma once
// Test support for the BRDFs: a basic layer whose every accessor answers a
// field set by the test, a worker, and a slab-shaped scene whose hits carry
// normals facing the ray, as the scene's kd-tree reports them.

#include <cmath>
#include <memory>
#include <numbers>

#include "render/engine/ray_hit.h"
#include "render/engine/thread.h"
#include "render/material/brdf_basic.h"
#include "render/material/dirt_occlusion.h"
#include "render/material/layer.h"
#include "render/scene/mesh.h"

inline spectrum_t flat_spectrum(double value) {
    spectrum_t s;
    for (double& band : s.v) band = value;
    return s;
}

// Arriving at theta degrees from the normal +z, travelling in +x.
inline void arriving(double degrees, double wi[3]) {
    const double t = degrees * std::numbers::pi / 180;
    wi[0] = std::sin(t), wi[1] = 0, wi[2] = -std::cos(t);
}

// A spectrum that differs band by band, so mixed-up bands show.
inline spectrum_t ramp_spectrum(double first, double last) {
    spectrum_t s;
    for (int band = 0; band < spectrum_bands; ++band) s[band] = first + (last - first) * band / (spectrum_bands - 1);
    return s;
}

class test_layer_c : public layer_c {
public:
    int32_t block_count() const override { return 1; }
    int32_t type_id() const override { return LAYER_BASIC; }
    std::unique_ptr<brdf_c> create_brdf() override {
        return std::make_unique<brdf_basic_c>(this, transmission, ghost_glass, scattering, single_sheet, density,
                                              coating);
    }
    // The BRDF as the settings say now.
    const brdf_basic_c& basic() {
        update();
        return static_cast<const brdf_basic_c&>(*brdf);
    }

    void fresnel(double& out, bool exiting, double ratio, double cosine, bool& total_reflection) const override {
        if (fixed_fresnel >= 0) {
            out = fixed_fresnel;
            total_reflection = false;
            return;
        }
        layer_c::fresnel(out, exiting, ratio, cosine, total_reflection);
    }
    void get_color(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t& out) const override {
        out = color;
    }
    void get_color90(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t& out) const override {
        out = color90;
    }
    void get_coating_color(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t& out) const override {
        out = coating_color;
    }
    void get_coating_color90(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t& out) const override {
        out = coating_color90;
    }
    void get_transmittance_color(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t& out) const override {
        out = transmittance_color;
    }
    void get_sss_color(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t& out) const override {
        out = sss_color;
    }
    double get_ior() const override { return ior; }
    double get_coating_ior() const override { return coating_ior; }
    float get_coating_thickness(lvx_thread_c&, const ray_query_c&, const ray_hit_t&) const override {
        return coating_thickness;
    }
    float get_roughness(lvx_thread_c&, const ray_query_c&, const ray_hit_t&) const override { return roughness; }
    float get_anisotropy(lvx_thread_c&, const ray_query_c&, const ray_hit_t&) const override { return anisotropy; }
    float get_anisotropy_rotation(lvx_thread_c&, const ray_query_c&, const ray_hit_t&) const override {
        return rotation;
    }
    bool get_absorption(double& out) const override {
        if (absorbing) out = absorption;
        return absorbing;
    }
    void get_sss_absorption(double& out) const override { out = sss_absorption; }
    bool get_abbe(double& out) const override {
        if (dispersive) out = abbe;
        return dispersive;
    }
    bool is_single_sheet() const override { return single_sheet; }
    int32_t map_count() const override { return 0; }
    lvx_map_c* get_map(int32_t) const override { return nullptr; }

    // What the BRDF is built with.
    bool transmission = false, ghost_glass = false, scattering = false, single_sheet = false;
    float density = 2.5f;
    int32_t coating = 0;
    // What the accessors answer.
    spectrum_t color = flat_spectrum(0.5), color90 = flat_spectrum(0.5);
    spectrum_t coating_color = flat_spectrum(0.9), coating_color90 = flat_spectrum(0.9);
    spectrum_t transmittance_color = flat_spectrum(0.8), sss_color = flat_spectrum(0.7);
    double ior = 1.5, coating_ior = 1.5;
    double fixed_fresnel = -1;  // when not negative, in place of the dielectric reflectance
    float coating_thickness = 400, roughness = 100, anisotropy = 0, rotation = 0;
    bool absorbing = false, dispersive = false;
    double absorption = 10, sss_absorption = 1, abbe = 40;
};

// Two infinite planes bounding the body -depth < z < 0, whose outward
// normals are +z on top and -z below; with only_top the body is the whole
// lower half space. Hits are of `mesh`.
class slab_query_c : public ray_query_c {
public:
    slab_query_c(const lvx_mesh_c* mesh, double depth, bool only_top = false)
        : mesh(mesh), depth(depth), only_top(only_top) {}

    void intersect(ray_hit_t& hit, const double origin[3], const double direction[3], int32_t, double lower,
                   double upper, const lvx_object_c*) const override {
        hit.hit = 0;
        const double near_limit = lower > 4.096e-5 ? lower : 4.096e-5;
        double best = upper >= 0 ? upper : INFINITY;
        int best_plane = -1;
        for (int plane = 0; plane < (only_top ? 1 : 2); ++plane) {
            const double z = plane == 0 ? 0 : -depth;
            if (direction[2] == 0) continue;
            const double t = (z - origin[2]) / direction[2];
            if (t >= near_limit && t <= best) best = t, best_plane = plane;
        }
        if (best_plane < 0) return;
        const double outward = best_plane == 0 ? 1 : -1;
        hit.hit = 1;
        hit.mesh = mesh;
        hit.distance = best;
        for (int i = 0; i < 3; ++i) hit.position[i] = origin[i] + best * direction[i];
        hit.back_face = outward * direction[2] > 0;
        const double facing = hit.back_face ? -outward : outward;
        for (double* v : {hit.normal, hit.geometric_normal}) v[0] = 0, v[1] = 0, v[2] = facing;
        hit.tangent_u[0] = 1, hit.tangent_v[1] = 1;
        hit.uv[0] = hit.position[0], hit.uv[1] = hit.position[1];
    }

    const lvx_mesh_c* mesh;
    double depth;
    bool only_top;
};

// A scene with nothing in it.
class empty_query_c : public ray_query_c {
public:
    void intersect(ray_hit_t& hit, const double*, const double*, int32_t, double, double,
                   const lvx_object_c*) const override {
        hit.hit = 0;
    }
};
