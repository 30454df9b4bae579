#pragma once
// Values of the auxiliary channels for one sample. Each takes the camera
// ray's first scattering hit, null when the ray escaped or no kernel ran;
// the writers hand the values to the host, which adds them to the pixel.

#include <cstdint>

#include "render/engine/ray_hit.h"

class lvx_object_c;
class ray_query_c;

// Depth: 1 at near_cm, 0 at and beyond far_cm, along the camera ray's hit
// distance (scene units); the span is at least 1 cm.
float aux_depth(double distance, double near_cm, double far_cm);

// The hit's shading normal as unit floats.
void aux_normal(const ray_hit_t& hit, float out[3]);

// Occlusion: one cosine-distributed probe (u, v) about the shading normal up
// to ao_far_cm; the nearer the blocker the darker, 1 when open or escaped.
float aux_occlusion(const ray_query_c& query, const ray_hit_t* hit, double u, double v, double ao_far_cm);

// Matte: positions are the light vertices sampled for the light kinds that
// answered one (count of them). Returns false when nothing is to be written
// (a matte hit that no light reaches); otherwise value is 1 for an escaped
// ray or a non-matte object, else the lit fraction.
bool aux_matte(const ray_query_c& query, const ray_hit_t* hit, bool matte_object, const double (*positions)[3],
               int32_t count, float& value);

// Velocity: the motion of point p, carried by the object's pivot from now to
// next, per v_far_cm (at least 1 cm), in the camera's right, up and forward
// axes.
void aux_velocity(const double p[3], const lvx_object_c& now, const lvx_object_c& next, double v_far_cm,
                  const double right[3], const double up[3], const double forward[3], float out[3]);
