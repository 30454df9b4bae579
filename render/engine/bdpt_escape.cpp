/*
 * Turns an eye ray that leaves the scene into light. read_escape_settings copies the environment,
 * background and reflection blocks, the sky and the sun into escape_settings_t once. bdpt_escape
 * then meets the ray with a sphere about the scene's centre, picks one source in a fixed order,
 * and adds its radiance times throughput to the pixel record. Each spherical lookup goes through
 * the same steps: the direction becomes uv using the mapping's angle, the active map or the flat
 * colour gives the value, and the scale multiplies it.
 */
#include "render/engine/bdpt_escape.h"

#include <algorithm>
#include <cmath>

#include "foundation/intersect.h"
#include "render/engine/environment_map.h"
#include "render/engine/object_rows.h"
#include "render/engine/path_vertex.h"
#include "render/engine/pixel_sample.h"
#include "render/engine/spectrum_math.h"
#include "render/engine/sun_light.h"
#include "render/engine/thread.h"
#include "render/material/brdf.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/mesh.h"
#include "render/scene/scene.h"
#include "render/scene/sky.h"

namespace {

void read_mapping(const pblock_c& block, escape_mapping_t& out) {
    out.use = block.get_int(MAPPING_USE) != 0;
    const auto* map = static_cast<const lvx_map_c*>(block.custom_data(MAPPING_MAP));
    // An inactive map counts as no map, so the block's colour is used instead.
    out.map = map && map->active() ? map : nullptr;
    const auto* color = static_cast<const spectrum_value_t*>(block.custom_data(MAPPING_COLOR));
    // Without colour data the colour is a zero spectrum, so an unmapped block adds nothing.
    out.color = color ? color->spectrum : spectrum_t{};
    // Within the rows' ranges, as the environment's importance map reads
    // them, so the light it samples is the light escaping rays see.
    out.angle = static_cast<float>(block.limited_int(MAPPING_ANGLE));
    out.scale = 2.0 * block.limited_float(MAPPING_POWER);
}

void mapping_radiance(const escape_mapping_t& mapping, const double uv[2], spectrum_t& out) {
    if (mapping.map) {
        mapping.map->sample_spectrum(nullptr, nullptr, nullptr, uv, out);
    } else {
        out = mapping.color;
    }
    // The scale applies to map and colour alike.
    spectrum_scale(out, mapping.scale);
}

void spherical_radiance(const escape_mapping_t& mapping, const double w[3], spectrum_t& out) {
    double uv[2];
    direction_to_uv(uv, w, mapping.angle);
    mapping_radiance(mapping, uv, out);
}

// A camera ray, or one that has so far only passed straight through ghost
// glass, still sees what lies behind the scene.
bool sees_background(const std::vector<path_vertex_t>& eye) {
    // all_of is true for an empty list, so a ray with no eye vertices yet sees the background. A
    // vertex without a mesh fails the test.
    return std::all_of(eye.begin(), eye.end(), [](const path_vertex_t& v) {
        const material_c* material = v.hit.mesh ? v.hit.mesh->material : nullptr;
        return v.scatter == BRDF_SAMPLE_TRANSMITTED && material && (material->flags & MATERIAL_GHOST);
    });
}

}  // namespace

void read_escape_settings(const lvx_scene_c& scene, escape_settings_t& out) {
    read_mapping(scene.environment_block, out.environment);
    read_mapping(scene.background_block, out.background);
    read_mapping(scene.reflection_block, out.reflection);
    out.screen_mapping = scene.background_block.get_int(MAPPING_MAPPING) == 1;
    out.importance_sampled = scene.environment_map.count > 0;
    out.sky = scene.sky_block.get_int(SCENE_SKY_USE) ? &scene.atmosphere : nullptr;
    out.sun = &scene.sun;
    out.sun_layer =
        std::clamp(scene.atmosphere.blocks[SKY_BLOCK_SUN].get_int(SKY_BLENDING), 0, light_layer_count - 1);
    for (int i = 0; i < 3; ++i) out.centre[i] = scene.bbox.mid[i];
}

int32_t bdpt_escape(const escape_settings_t& settings, lvx_thread_c& worker, pixel_sample_t& record,
                    const double origin[3], const double direction[3], const spectrum_t& throughput,
                    double position[3]) {
    double t;
    // On a miss nothing is added and position is left unwritten.
    if (!ray_sphere_hit_d(origin, direction, settings.centre, escape_sphere_radius, t)) return PATH_KIND_UNWEIGHTED;
    double w[3];
    for (int i = 0; i < 3; ++i) {
        position[i] = origin[i] + direction[i] * t;
        w[i] = position[i] - settings.centre[i];
    }
    const double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    // A crossing exactly at the centre leaves w zero rather than dividing by zero.
    if (length > 0)
        for (double& c : w) c /= length;

    spectrum_t radiance;
    int32_t code = PATH_KIND_UNWEIGHTED;
    const std::vector<path_vertex_t>& eye = worker.eye_vertices;
    // The importance-sampled environment wins over every other source, so escaping rays see the
    // light the sampler draws.
    if (settings.importance_sampled) {
        spherical_radiance(settings.environment, w, radiance);
        code = PATH_KIND_BACKGROUND;
    } else if (settings.background.use && sees_background(eye)) {
        // With frame height 4, pixel row 0 gets v = 3.5 / 4 = 0.875 and row 3 gets 0.125. u
        // likewise takes pixel centres.
        if (settings.background.map && settings.screen_mapping) {
            // Spread over the frame, its top row at the map's top.
            const double uv[2] = {(record.pixel_x + 0.5) / record.frame_width,
                                  (record.frame_height - record.pixel_y - 1 + 0.5) / record.frame_height};
            mapping_radiance(settings.background, uv, radiance);
        } else {
            spherical_radiance(settings.background, w, radiance);
        }
    } else if (settings.reflection.use && !eye.empty() && eye.back().scatter == 0) {
        spherical_radiance(settings.reflection, w, radiance);
    } else if (settings.environment.use) {
        spherical_radiance(settings.environment, w, radiance);
    } else if (settings.sky) {
        // The disc is tested before the sky, so inside the disc only its radiance counts, tagged
        // with the sun's layer.
        if (settings.sun->disc_radiance(w, radiance)) {
            code = make_path_kind(PATH_KIND_SUN, settings.sun_layer);
        } else {
            settings.sky->radiance(w, radiance);
        }
    } else {
        return PATH_KIND_UNWEIGHTED;
    }
    // Accumulates into the record rather than overwriting it.
    spectrum_add_product(record.spectrum, radiance, throughput);
    return code;
}
