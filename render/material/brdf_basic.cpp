#include "render/material/brdf_basic.h"

#include <algorithm>
#include <cmath>

#include "render/engine/ray_hit.h"
#include "render/engine/thread.h"
#include "render/engine/warp.h"
#include "render/material/glossy_energy_table.h"
#include "render/material/glossy_lobe.h"
#include "render/material/layer.h"
#include "render/material/optics.h"
#include "render/material/spectral_optics.h"
#include "render/material/vec3.h"
#include "render/scene/mesh.h"

namespace {

constexpr float specular_below = 0.001f;  // roughness under which reflection is ideal
constexpr float diffuse_above = 99.999f;  // roughness over which it is diffuse
constexpr double tiny_cosine = 1e-10;
constexpr float one = static_cast<float>(glossy_energy_one);

const material_c* hit_material(const ray_hit_t& hit) { return hit.mesh ? hit.mesh->material : nullptr; }

void fill(spectrum_t& s, double value) { std::fill(std::begin(s.v), std::end(s.v), value); }

void scale(spectrum_t& s, double factor) {
    for (double& band : s.v) band *= factor;
}

void multiply(spectrum_t& s, const spectrum_t& by) {
    for (int band = 0; band < spectrum_bands; ++band) s[band] *= by[band];
}

bool abbe_on(const layer_c* layer) {
    double abbe;
    return layer->get_abbe(abbe);
}

double abbe_of(const layer_c* layer) {
    double abbe = 0;
    return layer->get_abbe(abbe) ? abbe : 0;
}

// The reflection probability of the Fresnel-weighted lobe: rougher surfaces
// reflect more of what the Fresnel term would pass.
double reflection_share(float roughness, double fresnel) {
    const double t = roughness / 100.0;
    return t + (1 - t) * fresnel;
}

struct glossy_cosines_t {
    double out, in, half, normal;  // n.wo, -n.wi, m.wo, n.m, each at least 0

    glossy_cosines_t(const double n[3], const double m[3], const double wi[3], const double wo[3])
        : out(std::max(0.0, vec3_dot(wo, n))),
          in(std::max(0.0, -vec3_dot(n, wi))),
          half(std::max(0.0, vec3_dot(m, wo))),
          normal(std::max(0.0, vec3_dot(n, m))) {}

    bool degenerate() const {
        return half < tiny_cosine || out < tiny_cosine || in < tiny_cosine || normal < tiny_cosine;
    }
};

// The sampling weight of a glossy reflection about m. Rejected directions
// below the surface make the lobe lose energy; the table puts it back, for
// the arriving direction or, when the reflection leaves more steeply, for
// the leaving one, so sampling agrees with eval in both directions.
void glossy_weight(const layer_c& layer, lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye,
                   float roughness, const double m[3], const double wi[3], const double wo[3], bool total_reflection,
                   spectrum_t& weight) {
    const glossy_cosines_t c(hit.normal, m, wi, wo);
    if (c.degenerate()) {
        weight = spectrum_t{};
        return;
    }
    if (total_reflection) {
        fill(weight, 1);
    } else {
        layer.eval_color(worker, tree, hit, weight, roughness, eye ? c.in : c.out, false);
    }
    double a = c.out / c.half;
    if (c.out > c.in)
        a = a * (one - glossy_energy_loss(c.in, roughness)) / (one - glossy_energy_loss(c.out, roughness));
    scale(weight, a);
}

// The half vector of the pair; false when there is none.
bool half_vector(const double wi[3], const double wo[3], double m[3]) {
    for (int i = 0; i < 3; ++i) m[i] = wo[i] - wi[i];
    const double length = std::sqrt(vec3_dot(m, m));
    if (!(length > 0)) return false;
    for (int i = 0; i < 3; ++i) m[i] /= length;
    return true;
}

glossy_lobe_c lobe_at(const layer_c& layer, lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit,
                      float roughness) {
    return glossy_lobe_c(hit.normal, hit.tangent_v, roughness, layer.get_anisotropy(worker, tree, hit),
                         layer.get_anisotropy_rotation(worker, tree, hit));
}

// A microfacet normal m whose mirror direction wo leaves above the surface,
// in at most 8 attempts; redraws replace the caller's u1 and u2.
bool sample_glossy_normal(lvx_rqmc_c& twister, const glossy_lobe_c& lobe, const double wi[3], double& u1, double& u2,
                          double m[3], double wo[3]) {
    for (int attempt = 1;; ++attempt) {
        lobe.sample_normal(u1, u2, m);
        reflect_direction(wo, wi, m);
        if (vec3_dot(wo, lobe.n) >= tiny_cosine) return true;
        if (attempt == 8) return false;
        u1 = twister.random2();
        u2 = twister.random2();
    }
}

// Probability that a coating reflects the arriving path before it reaches
// the layer below.
double coating_reflectance(const layer_c& layer, double cosine) {
    double f;
    bool total_reflection = false;
    layer.fresnel(f, false, std::max(layer.get_coating_ior(), layer.get_ior()), cosine, total_reflection);
    return f;
}

// The share of the light a coating lets through to the layer below: what a
// value of that layer is worth on average over the coating's choice.
double coating_passes(const layer_c& layer, int32_t coating, double cosine) {
    return coating != 0 ? 1 - coating_reflectance(layer, cosine) : 1.0;
}

// The reflection share of the Fresnel-weighted lobe for the values, by the
// layer's own index on the camera's side.
double value_share(const layer_c& layer, float roughness, double cosine) {
    double fresnel;
    bool total_reflection = false;
    layer.fresnel(fresnel, false, layer.get_ior(), cosine, total_reflection);
    return reflection_share(roughness, fresnel);
}

// |cos| of the direction on the camera's side.
double camera_side_cosine(const double n[3], bool eye, const double wi[3], const double wo[3]) {
    return std::fabs(vec3_dot(n, eye ? wi : wo));
}

}  // namespace

brdf_basic_c::brdf_basic_c(const layer_c* layer, bool transmission, bool ghost_glass, bool scattering,
                           bool single_sheet, float density, int32_t coating)
    : brdf_c(layer),
      transmission(transmission),
      dispersion(abbe_on(layer)),
      coating(coating),
      abbe(abbe_of(layer)),
      density(density),
      ghost_glass(ghost_glass),
      isotropic_scattering(scattering && !single_sheet),
      single_sheet(single_sheet) {}

int32_t brdf_basic_c::sample(lvx_thread_c& worker, const ray_query_c& tree, ray_hit_t& hit, bool eye,
                             int32_t vertex, spectrum_t& weight, const double wi[3], double wo[3], double& u0,
                             double& u1, double& u2, double& scale_factor) const {
    const float r = layer->get_roughness(worker, tree, hit);
    const double* n = hit.normal;
    const material_c* material = hit_material(hit);
    lvx_media_c& media = worker.media;
    const bool inside = transmission && !ghost_glass && !single_sheet && media.leaving(material);
    const double cosine = std::fabs(vec3_dot(n, wi));

    // A light subpath chooses its lobes by the cosine of its own arrival,
    // while the values take the camera's side, where it leaves: its weights
    // carry the ratio, so both subpaths estimate the same reciprocal value.
    const bool coated = coating != 0 && !inside;
    double light_ratio = 1;
    const auto coating_leaving = [&]() {
        return coated ? coating_passes(*layer, coating, std::fabs(vec3_dot(n, wo))) : 1.0;
    };
    if (coated) {
        const double reflected = coating_reflectance(*layer, cosine);
        if (reflected > worker.sampler.random2()) {
            sample_specular(worker, tree, hit, false, weight, wi, wo);
            return 0;
        }
        // The layer below is reached only so often; a join there counts for
        // the paths the coating turned away.
        if (reflected < 1) {
            scale_factor /= 1 - reflected;
            if (!eye) light_ratio = 1 / (1 - reflected);
        }
    }

    if (r > diffuse_above || single_sheet) {
        if (isotropic_scattering) {
            sample_subsurface(worker, tree, hit, weight, u1, u2, wo);
            return 0;
        }
        if (single_sheet) {
            if (u1 < 0.5) {
                sample_cosine_direction(n, 2 * u1, u2, wo);
            } else {
                const double below[3] = {-n[0], -n[1], -n[2]};
                sample_cosine_direction(below, 2 * u1 - 1, u2, wo);
            }
            layer->get_sss_color(worker, tree, hit, weight);
            if (!eye) scale(weight, light_ratio * coating_leaving());
            return BRDF_SAMPLE_DIFFUSE;
        }
        sample_diffuse(worker, tree, hit, weight, u1, u2, wo);
        if (!eye) scale(weight, light_ratio * coating_leaving());
        return BRDF_SAMPLE_DIFFUSE;
    }

    double ratio = media.index_ratio(material, layer->get_ior());
    double fresnel;
    bool total_reflection = false;
    layer->fresnel(fresnel, inside, ratio, cosine, total_reflection);
    double p = reflection_share(r, fresnel);

    double m[3] = {n[0], n[1], n[2]};
    if (r >= specular_below) {
        const glossy_lobe_c lobe = lobe_at(*layer, worker, tree, hit, r);
        if (!sample_glossy_normal(worker.sampler, lobe, wi, u1, u2, m, wo)) return BRDF_SAMPLE_FAILED;
    }

    if (transmission) {
        // A branch of probability 0 is never taken, whatever u0 is.
        if (!total_reflection && (u0 > p || !(p > 0))) {
            if (ghost_glass) {
                std::copy_n(wi, 3, wo);
                fill(weight, 1);
                return BRDF_SAMPLE_TRANSMITTED;
            }
            if (dispersion && !inside) {
                spectrum_disperse(weight, worker.sampler.dispersion_dim(eye, vertex), ratio, abbe);
            } else {
                fill(weight, 1);
            }
            refract_direction(wi, m, inside ? ratio : 1 / ratio, wo);
            if (inside) {
                media.pop(hit);
            } else {
                medium_t medium;
                layer->get_transmittance_color(worker, tree, hit, medium.colour);
                medium.index = layer->get_ior();
                medium.absorbing = layer->get_absorption(medium.absorption_distance);
                media.push(hit, material, medium, ratio);
            }
            return BRDF_SAMPLE_TRANSMITTED;
        }
        if (!total_reflection) scale_factor /= p;
        p = 1;
    }

    if (r < specular_below) {
        sample_specular(worker, tree, hit, total_reflection, weight, wi, wo);
        if (p != 1) scale(weight, p);
        return 0;
    }
    glossy_weight(*layer, worker, tree, hit, eye, r, m, wi, wo, total_reflection, weight);
    if (p != 1) scale(weight, p);
    if (!eye && !total_reflection) {
        // The lobe was chosen by the arrival's Fresnel share (p, or 1 / the
        // scale with transmission); the value holds the leaving one's.
        const double arriving = transmission ? reflection_share(r, fresnel) : 1.0;
        const double leaving = std::fabs(vec3_dot(n, wo));
        double leaving_fresnel;
        bool leaving_total = false;
        layer->fresnel(leaving_fresnel, inside, ratio, leaving, leaving_total);
        const double share = reflection_share(r, leaving_fresnel) / (transmission ? arriving : p);
        scale(weight, light_ratio * coating_leaving() * share);
    }
    return total_reflection ? 0 : static_cast<int32_t>(r);
}

void brdf_basic_c::sample_specular(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit,
                                   bool total_reflection, spectrum_t& weight, const double wi[3], double wo[3]) const {
    reflect_direction(wo, wi, hit.normal);
    if (total_reflection) {
        fill(weight, 1);
        return;
    }
    const double c = std::max(0.0, vec3_dot(hit.normal, wo));
    layer->eval_color(worker, tree, hit, weight, 0.0f, c, coating > 0);
    if (coating == 2) {
        spectrum_t film;
        thin_film_spectrum(film, layer->get_coating_thickness(worker, tree, hit), layer->get_coating_ior(),
                           layer->get_ior(), c);
        multiply(weight, film);
    }
}

void brdf_basic_c::sample_diffuse(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit,
                                  spectrum_t& weight, double u1, double u2, double wo[3]) const {
    sample_cosine_direction(hit.normal, u1, u2, wo);
    layer->get_color(worker, tree, hit, weight);
}

void brdf_basic_c::eval(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye,
                        spectrum_t& out, const double wi[3], const double wo[3]) const {
    const double* n = hit.normal;
    const double cosine = camera_side_cosine(n, eye, wi, wo);
    const float r = layer->get_roughness(worker, tree, hit);
    if (r < specular_below) {
        out = spectrum_t{};
        return;
    }
    // A coating's own reflection is ideal: it adds nothing here, and lets
    // the rest through.
    const double passes = coating_passes(*layer, coating, cosine);
    if (r > diffuse_above || single_sheet) {
        if (isotropic_scattering) {
            out = spectrum_t{};
        } else if (single_sheet) {
            layer->get_sss_color(worker, tree, hit, out);
            scale(out, passes * std::fabs(vec3_dot(n, wo)));
        } else {
            layer->get_color(worker, tree, hit, out);
            scale(out, passes * 2 * std::max(0.0, vec3_dot(n, wo)));
        }
        return;
    }

    double m[3];
    if (!half_vector(wi, wo, m)) {
        out = spectrum_t{};
        return;
    }
    const glossy_cosines_t c(n, m, wi, wo);
    if (c.degenerate()) {
        out = spectrum_t{};
        return;
    }
    const double d = lobe_at(*layer, worker, tree, hit, r).density(m, c.normal);
    layer->eval_color(worker, tree, hit, out, r, eye ? c.in : c.out, false);
    const double energy = one / (one - glossy_energy_loss(std::max(c.out, c.in), r));
    scale(out, c.out / c.half * energy * d / (4 * c.half) * value_share(*layer, r, cosine) * passes);
}

void brdf_basic_c::eval_connection(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye,
                                   spectrum_t& out, const double wi[3], const double wo[3]) const {
    const float r = layer->get_roughness(worker, tree, hit);
    if (r < specular_below || (isotropic_scattering && (r > diffuse_above || single_sheet))) {
        out = spectrum_t{};
        return;
    }
    const double cosine = camera_side_cosine(hit.normal, eye, wi, wo);
    const double passes = coating_passes(*layer, coating, cosine);
    if (single_sheet) {
        layer->get_sss_color(worker, tree, hit, out);
        scale(out, passes);
        return;
    }
    if (r > diffuse_above) {
        layer->get_color(worker, tree, hit, out);
        scale(out, passes);
        return;
    }
    double m[3];
    if (!half_vector(wi, wo, m)) {
        out = spectrum_t{};
        return;
    }
    glossy_weight(*layer, worker, tree, hit, eye, r, m, wi, wo, false, out);
    scale(out, value_share(*layer, r, cosine) * passes);
}

double brdf_basic_c::choice_density(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit,
                                    const double wi[3]) const {
    const float r = layer->get_roughness(worker, tree, hit);
    const double cosine = std::fabs(vec3_dot(hit.normal, wi));
    // Outside the body: the walk's media are no function of the vertices.
    const double passes = coating_passes(*layer, coating, cosine);
    if (!(passes > 0)) return 0;
    double density = 1 / passes;
    if (transmission && r >= specular_below && r <= diffuse_above && !single_sheet) {
        const double reflects = value_share(*layer, r, cosine);
        if (!(reflects > 0)) return 0;
        density /= reflects;
    }
    return density;
}
