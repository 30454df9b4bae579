#pragma once
// The scattering function a layer builds from its settings: emitted power,
// the value for a pair of directions, the value toward another path vertex
// and sampling of a continuation. Shared by every render worker at once, so
// it only reads; whatever changes along a path lives in the worker.
//
// Directions are unit vectors of three doubles: wi points toward the surface
// (the arriving path's direction of travel), wo away from it. Values come as
// 2 pi x f x |cos wo|, so a Lambertian surface of colour c gives 2 c cos wo
// and a sample's weight is value / (2 pi x pdf).

#include <cstdint>

#include "render/material/spectrum.h"

class layer_c;
class lvx_thread_c;
class ray_query_c;
struct ray_hit_t;

// Result of brdf_c::sample; 0..99 is the roughness class of a glossy
// reflection (the roughness rounded down), 0 also for ideal specular and
// coating reflection, total internal reflection and the sub-surface walk.
enum BRDF_SAMPLE : int32_t {
    BRDF_SAMPLE_FAILED = -2,       // no glossy direction above the surface
    BRDF_SAMPLE_TRANSMITTED = -1,  // into or out of the surface
    BRDF_SAMPLE_DIFFUSE = 100,     // diffuse, single-sheet and emitter
};

class brdf_c {
public:
    explicit brdf_c(const layer_c* layer) : layer(layer) {}
    virtual ~brdf_c() = default;
    brdf_c(const brdf_c&) = delete;
    brdf_c& operator=(const brdf_c&) = delete;

    // Emitted power per unit area at the hit; 1 for what does not emit.
    virtual void get_power(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool flag,
                           double& out) const;
    // eye: on the camera subpath rather than a light subpath.
    virtual void eval(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye, spectrum_t& out,
                      const double wi[3], const double wo[3]) const = 0;
    // The value that weights one connection strategy against the others;
    // zero unless the kind says otherwise.
    virtual void eval_connection(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye,
                                 spectrum_t& out, const double wi[3], const double wo[3]) const;
    // Draws wo. On entry weight holds the path's throughput, on return the
    // sample's weight; u0..u2 are the caller's numbers in [0, 1) (u1 and u2
    // may be replaced by redraws); scale, 1 on entry, is divided by the
    // probability of a discrete choice made here. The sub-surface walk moves
    // hit to the point where the path leaves the body.
    virtual int32_t sample(lvx_thread_c& worker, const ray_query_c& tree, ray_hit_t& hit, bool eye, int32_t vertex,
                           spectrum_t& weight, const double wi[3], double wo[3], double& u0, double& u1, double& u2,
                           double& scale) const = 0;
    // What sample's discrete choices put into scale, on average over them,
    // for a path arriving along wi that leaves by a lobe another vertex can
    // be joined to: a function of the hit and wi alone, so the strategy
    // weights value a vertex alike whichever subpath sampled it. 0 when no
    // such lobe can be chosen.
    virtual double choice_density(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit,
                                  const double wi[3]) const;

    const layer_c* const layer;  // the owner
};

// The Phong exponent of a roughness, (100 / clamp(roughness, 0.001,
// 99.999))^3; also what glossy environment maps are prefiltered with.
void roughness_to_exponent(double& exponent, float roughness);
