#pragma once
// The dirt texture's one question to the scene: does a cosine-distributed
// ray from the shaded point meet a surface within the range?

#include <cstdint>

class lvx_object_c;
class lvx_rqmc_c;
struct ray_hit_t;

// The scene's closest-hit ray query, as lvx_kdtree_c::intersect answers it:
// clears the hit flag, then fills hit with the closest visible surface
// between the lower and upper distances (each ignored when negative; never
// closer than the traversal's own minimum). mode is the ray class: 0 for
// camera rays, which also start at the camera's clipping plane; positive or
// negative for the other classes, which see different sets of objects. With
// only_object set, every other object is invisible.
class ray_query_c {
public:
    virtual ~ray_query_c() = default;
    virtual void intersect(ray_hit_t& hit, const double origin[3], const double direction[3], int32_t mode,
                           double lower, double upper, const lvx_object_c* only_object) const = 0;
};

// 1 when the ray from hit's position, in a direction drawn about its shading
// normal with two numbers of the sampler's Twister (in that order), meets
// anything no farther than range scene units (a negative range is 0); 0
// otherwise.
float dirt_occlusion(lvx_rqmc_c& sampler, const ray_query_c& scene, const ray_hit_t& hit, double range);
