/*
 * Implements the toon kernel. The constructor defines its settings block, and the pass controls
 * write and read that block directly. begin_render copies the shading settings into members that
 * every render_sample reads, so changes to those settings reach samples only at the next
 * begin_render. A sample traces one primary ray and leaves an eye vertex for the auxiliary
 * writers. It then either stops on an outline or adds one quantised colour.
 */
#include "render/engine/kernel_toon.h"

#include <algorithm>

#include "render/engine/kdtree.h"
#include "render/engine/kernel_toon_shade.h"
#include "render/engine/render_setup.h"
#include "render/engine/thread.h"
#include "render/material/material.h"
#include "render/scene/camera.h"
#include "render/scene/mesh.h"
#include "render/scene/scene.h"

lvx_kernel_toon_c::lvx_kernel_toon_c(lvx_scene_c* scene) : lvx_kernel_c(scene) { define_toon_block(settings, this); }

void lvx_kernel_toon_c::limit_passes(int32_t n) {
    // Each value is written and then its control is refreshed, enabling the limit before setting
    // the count.
    settings.set_int(TOON_KERNEL_USE_MAX_PASSES, 1);
    settings.refresh_control(TOON_KERNEL_USE_MAX_PASSES);
    settings.set_int(TOON_KERNEL_MAX_PASSES, n);
    settings.refresh_control(TOON_KERNEL_MAX_PASSES);
}

void lvx_kernel_toon_c::clear_limits() {
    // Only the enable flag is cleared; the stored count stays and is ignored while the flag is 0.
    settings.set_int(TOON_KERNEL_USE_MAX_PASSES, 0);
    settings.refresh_control(TOON_KERNEL_USE_MAX_PASSES);
}

void lvx_kernel_toon_c::begin_render() {
    shading = settings.get_int(TOON_KERNEL_SHADING) != 0;
    shadows = settings.get_int(TOON_KERNEL_SHADOWS) != 0;
    outline = settings.get_int(TOON_KERNEL_OUTLINE) != 0;
    stroke_mm = settings.get_float(TOON_KERNEL_STROKE1);
    z_mm = settings.get_float(TOON_KERNEL_Z);
    n_degrees = settings.get_float(TOON_KERNEL_N);
    ink = settings.get_int(TOON_KERNEL_INK) != 0;
    // Files are read unclamped, and 0 levels would divide by zero.
    levels = settings.limited_int(TOON_KERNEL_LEVELS);
    // The sun direction is copied once per render, so later changes to the atmosphere do not reach
    // samples.
    std::copy(scene->atmosphere.sun_dir, scene->atmosphere.sun_dir + 3, sun_dir);
}

void lvx_kernel_toon_c::render_sample(lvx_thread_c& worker, pixel_sample_t& sample, const double origin[3],
                                      const double direction[3], const spectrum_t&) {
    const lvx_camera_c& camera = *worker.setup->camera;
    const lvx_kdtree_c& tree = *scene->kdtree;
    // These lists are cleared before any early return, so a miss leaves eye_vertices empty and the
    // writers treat it as an escaped ray.
    worker.media.clear();
    worker.eye_vertices.clear();
    worker.light_vertices.clear();

    path_vertex_t vertex;
    std::copy(direction, direction + 3, vertex.incoming);
    const ray_hit_t& hit = vertex.hit;
    ++worker.rays_cast;
    tree.intersect(vertex.hit, origin, direction, 0, -1, -1, nullptr);
    if (!hit.hit) {
        worker.add_color(sample, toon_miss_color);
        return;
    }
    // The vertex is pushed before the outline test, so outline pixels still get auxiliary
    // channels.
    worker.eye_vertices.push_back(vertex);

    // Outlines are the ink: the missing contribution darkens the pixel.
    if (outline && toon_on_outline(tree, origin, hit, camera.right, camera.up, stroke_mm, z_mm, n_degrees)) return;

    const material_c& material = *hit.mesh->material;
    TOON_MATERIAL_MODE mode = TOON_MATERIAL_DIFFUSE;
    float shininess = 0;
    // With shading off, every material is treated as diffuse with no shininess.
    if (shading) {
        const pblock_c& toon = material.blocks[MATERIAL_BLOCK_TOON];
        mode = static_cast<TOON_MATERIAL_MODE>(toon.limited_int(TOON_MODE));
        shininess = toon.get_float(TOON_SHININESS);
    }
    bool blocked = false;
    if (shadows) {
        ray_hit_t shadow;
        ++worker.rays_cast;
        // The shadow ray starts at the hit and goes towards the sun; any hit at all counts as
        // blocked.
        tree.intersect(shadow, hit.position, sun_dir, 1, -1, -1, nullptr);
        blocked = shadow.hit != 0;
    }
    const toon_terms_t terms = toon_terms(sun_dir, hit.normal, direction, mode, shininess, shading, shadows, blocked);

    color3_t diffuse{{1, 1, 1}};
    color3_t specular{{0, 0, 0}};
    // Without ink the surface uses white diffuse and no specular, so only the shade terms set the
    // grey level.
    if (ink) {
        material.get_toon_diffuse(worker, tree, hit, hit.uv, diffuse.v);
        material.get_toon_specular(worker, tree, hit, hit.uv, specular.v);
    }
    worker.add_color(sample, toon_levels(diffuse, specular, terms, levels));
}

bool lvx_kernel_toon_c::is_finished(const render_stats_t& stats) const {
    // The product is taken in 64 bits so large counts do not overflow; with a limit of 4,
    // rendering is finished once passes_x100 reaches 400.
    return settings.get_int(TOON_KERNEL_USE_MAX_PASSES) &&
           int64_t{stats.passes_x100} >= int64_t{settings.get_int(TOON_KERNEL_MAX_PASSES)} * 100;
}

int32_t lvx_kernel_toon_c::max_passes() const { return settings.get_int(TOON_KERNEL_MAX_PASSES); }

int32_t lvx_kernel_toon_c::pass_limit() const {
    // Gives 0 when the limit is off, and also turns a negative stored count into 0.
    return settings.get_int(TOON_KERNEL_USE_MAX_PASSES) ? std::max(settings.get_int(TOON_KERNEL_MAX_PASSES), 0) : 0;
}
