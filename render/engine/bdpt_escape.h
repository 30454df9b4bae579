#pragma once
// The light an eye ray brings back when it leaves the scene: the
// importance-sampled environment when there is one, else the background
// (for camera rays and rays straight through ghost glass), the reflection
// mapping (after a mirror-like bounce), the environment mapping, or the
// physical sky with the sun's or moon's disc. Every lookup is made in the
// direction from the scene's centre to where the ray crosses the escape
// sphere, so distant light does not shift with the viewpoint.

#include <cstdint>

#include "render/material/spectrum.h"

class lvx_gun_c;
class lvx_map_c;
class lvx_scene_c;
class lvx_sky_c;
class lvx_thread_c;
struct pixel_sample_t;

// Radius of the escape sphere about the scene's centre, in scene units.
constexpr double escape_sphere_radius = 4096000.0;

// One of the environment, background and reflection blocks.
struct escape_mapping_t {
    bool use = false;
    const lvx_map_c* map = nullptr;  // the active "Map"; null: "Color" applies
    spectrum_t color{};
    float angle = 0;   // degrees added to the spherical lookup's azimuth
    double scale = 0;  // 2 x "Power"
};

// Everything the escape reads, copied at render start.
struct escape_settings_t {
    escape_mapping_t environment;
    escape_mapping_t background;
    escape_mapping_t reflection;
    bool screen_mapping = false;  // the background's "Mapping"
    bool importance_sampled = false;  // the environment map holds leaves
    const lvx_sky_c* sky = nullptr;   // when "Use physical sky" is on
    const lvx_gun_c* sun = nullptr;   // its disc test
    int32_t sun_layer = 0;
    double centre[3] = {};
};

// After scene preparation: the scene's bbox, environment map and sun are
// final then.
void read_escape_settings(const lvx_scene_c& scene, escape_settings_t& out);

// Adds the light along the escaping ray (unit direction) times throughput
// to the record's spectrum and writes the point where the ray crosses the
// escape sphere. The worker's eye vertices are the subpath so far. Returns
// PATH_KIND_BACKGROUND for the importance-sampled environment,
// PATH_KIND_SUN with the sun's layer for the sun's or moon's disc, else
// PATH_KIND_UNWEIGHTED, also when nothing was added.
int32_t bdpt_escape(const escape_settings_t& settings, lvx_thread_c& worker, pixel_sample_t& record,
                    const double origin[3], const double direction[3], const spectrum_t& throughput,
                    double position[3]);
