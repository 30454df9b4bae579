/*
 * Writes a sample's auxiliary frame channels from the first eye vertex left in the worker by the
 * kernel's render_sample, so each writer must run after that call. Each writer looks up the hit,
 * reduces it to a value with the kernel_aux helpers and stores the value through the worker. For a
 * sample without a hit, alpha, depth, normal, both ids and the mask write nothing, while velocity
 * writes zero, occlusion 1 and matte 1. Occlusion and matte cast further rays through the scene's
 * kd-tree.
 */
#include "render/engine/kernel.h"

#include <algorithm>

#include "foundation/hash.h"
#include "render/engine/kdtree.h"
#include "render/engine/kernel_aux.h"
#include "render/engine/path_vertex.h"
#include "render/engine/render_setup.h"
#include "render/engine/thread.h"
#include "render/material/material.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

namespace {

// The camera ray's first scattering hit; null when it escaped or no kernel
// ran.
const ray_hit_t* first_hit(const lvx_thread_c& worker) {
    // front() is the first hit, since render_sample stores the hits first hit first.
    return worker.eye_vertices.empty() ? nullptr : &worker.eye_vertices.front().hit;
}

// Triangles met through an instance or a shell name their object; the
// others belong to their mesh's.
const lvx_object_c& hit_object(const ray_hit_t& hit) { return hit.owner ? *hit.owner : *hit.mesh->object; }

// Reads the row from the object owning the hit, whether it comes through an owner or the mesh; any
// non-zero value counts as set.
bool object_flag(const ray_hit_t& hit, OBJECT_FLAGS_VALUE row) {
    return hit_object(hit).blocks[OBJECT_BLOCK_FLAGS].get_int(row) != 0;
}

}  // namespace

void lvx_kernel_c::write_alpha(lvx_thread_c& worker, const pixel_sample_t& sample) const {
    // A hit gives 1; a miss leaves the channel as it was.
    if (first_hit(worker)) worker.set_scalar(sample, FRAME_CHANNEL_ALPHA, 1.0f);
}

void lvx_kernel_c::write_depth(lvx_thread_c& worker, const pixel_sample_t& sample) const {
    const ray_hit_t* hit = first_hit(worker);
    if (!hit) return;
    // Maps the hit distance to 1 at the setup's near distance, falling to 0 from the far distance
    // on.
    worker.set_scalar(sample, FRAME_CHANNEL_DEPTH, aux_depth(hit->distance, worker.setup->d_near, worker.setup->d_far));
}

void lvx_kernel_c::write_normal(lvx_thread_c& worker, const pixel_sample_t& sample) const {
    const ray_hit_t* hit = first_hit(worker);
    if (!hit) return;
    float n[3];
    aux_normal(*hit, n);
    worker.set_vector(sample, FRAME_CHANNEL_NORMAL, n[0], n[1], n[2]);
}

void lvx_kernel_c::write_object_id(lvx_thread_c& worker, const pixel_sample_t& sample) const {
    const ray_hit_t* hit = first_hit(worker);
    if (!hit) return;
    float id[3];
    // The object's index is hashed into a unit vector written as the id colour.
    hash_to_unit_vector(id, static_cast<uint32_t>(hit_object(*hit).index));
    worker.set_vector(sample, FRAME_CHANNEL_OBJECT_ID, id[0], id[1], id[2]);
}

void lvx_kernel_c::write_material_id(lvx_thread_c& worker, const pixel_sample_t& sample) const {
    const ray_hit_t* hit = first_hit(worker);
    if (!hit) return;
    float id[3];
    // Unlike the object id, this vector comes from the hit mesh's material itself.
    hit->mesh->material->hash_to_unit_vector(id);
    worker.set_vector(sample, FRAME_CHANNEL_MATERIAL_ID, id[0], id[1], id[2]);
}

void lvx_kernel_c::write_velocity(lvx_thread_c& worker, const pixel_sample_t& sample) const {
    float v[3] = {0, 0, 0};
    const ray_hit_t* hit = first_hit(worker);
    // Motion is measured toward the following frame, so the scene's last frame gets zero velocity.
    const int32_t next = scene->current_frame + 1;
    if (hit && hit->hit && next < scene->frames.cnt()) {
        const lvx_object_c& now = hit_object(*hit);
        const lvx_frame_c* next_frame = scene->frames[next];
        // A next frame without the object at that position shows no motion.
        if (now.index >= 0 && now.index < next_frame->objects.cnt()) {
            const lvx_camera_c& camera = *worker.setup->camera;
            // The displacement is scaled by the setup's v_far and projected onto the render
            // camera's right, up and forward axes.
            aux_velocity(hit->position, now, *next_frame->objects[now.index], worker.setup->v_far, camera.right,
                         camera.up, camera.forward, v);
        }
    }
    worker.set_vector(sample, FRAME_CHANNEL_VELOCITY, v[0], v[1], v[2]);
}

void lvx_kernel_c::write_mask(lvx_thread_c& worker, const pixel_sample_t& sample) const {
    const ray_hit_t* hit = first_hit(worker);
    if (hit && object_flag(*hit, OBJECT_MASK)) worker.set_scalar(sample, FRAME_CHANNEL_MASK, 1.0f);
}

void lvx_kernel_c::write_occlusion(lvx_thread_c& worker, const pixel_sample_t& sample) const {
    const ray_hit_t* hit = first_hit(worker);
    float value = 1.0f;
    if (hit) {
        // The numbers of the bidirectional kernel's first eye bounce.
        const double u = worker.sampler.scatter_dim2(true, 0);
        const double v = worker.sampler.scatter_dim3(true, 0);
        // Casts one cosine-weighted probe from the hit, bounded by ao_far.
        value = aux_occlusion(*scene->kdtree, hit, u, v, worker.setup->ao_far);
    }
    worker.set_scalar(sample, FRAME_CHANNEL_AO, value);
}

void lvx_kernel_c::write_matte(lvx_thread_c& worker, const pixel_sample_t& sample) const {
    const ray_hit_t* hit = first_hit(worker);
    const bool matte = hit && object_flag(*hit, OBJECT_MATTE);
    // The start vertices of the emitters' and the sun's light paths, for
    // the kinds the scene has; the environment is not asked.
    double lights[2][3];
    int32_t count = 0;
    if (matte) {
        // Only types 0 and 1, the emitters and the sun, are asked, so count never exceeds the two
        // rows of lights.
        for (int32_t type = 0; type < 2; ++type) {
            path_vertex_t start;
            // A light kind the scene lacks adds no position.
            if (path_kind_code(start_light_path(worker, start, type)) == PATH_KIND_NONE) continue;
            std::copy(start.hit.position, start.hit.position + 3, lights[count++]);
        }
    }
    float value;
    // For a matte hit that no light reaches, aux_matte returns false and the channel is left
    // unwritten; misses and non-matte hits get 1.
    if (aux_matte(*scene->kdtree, hit, matte, lights, count, value))
        worker.set_scalar(sample, FRAME_CHANNEL_MATTE, value);
}
