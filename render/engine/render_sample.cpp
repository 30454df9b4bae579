#include "render/engine/render_sample.h"

#include "render/engine/context.h"
#include "render/engine/kernel.h"
#include "render/engine/pixel_sample.h"
#include "render/engine/render_setup.h"
#include "render/engine/thread.h"
#include "render/scene/camera.h"

void render_sample(lvx_thread_c& worker, pixel_sample_t& sample) {
    const render_setup_t& setup = *worker.setup;
    // A frame without a camera still counts its samples, so pass limits end
    // the render as they would with one.
    if (setup.camera) {
        double origin[3], direction[3];
        setup.camera->primary_ray(worker, origin, direction, sample);
        const lvx_kernel_c& kernel = *setup.kernel;
        if (setup.color) setup.kernel->render_sample(worker, sample, origin, direction, setup.camera_weight);
        if (setup.alpha) kernel.write_alpha(worker, sample);
        if (setup.depth) kernel.write_depth(worker, sample);
        if (setup.normals) kernel.write_normal(worker, sample);
        if (setup.object_id) kernel.write_object_id(worker, sample);
        if (setup.material_id) kernel.write_material_id(worker, sample);
        if (setup.velocity) kernel.write_velocity(worker, sample);
        if (setup.mask) kernel.write_mask(worker, sample);
        if (setup.occlusion) kernel.write_occlusion(worker, sample);
        if (setup.matte) kernel.write_matte(worker, sample);
    }
    // Spread by the filter, the samples' light is divided by the weights
    // they gave (otherwise it stays in its pixel): every counted sample
    // gives them, with light or without, so that its pixel's weight follows
    // its count.
    if (setup.tent_filter && worker.host->frame()->keeps_weights()) worker.splat_sample_weight(sample);
    worker.sample_done(sample);
}
