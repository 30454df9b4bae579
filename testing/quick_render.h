#pragma once
// A scene turned into a render that ends at once: the toon kernel on two
// threads, 64 x 48 pixels without anti-aliasing, one pass, the outputs
// under their default names beside the document.

#include "render/engine/kernel.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

inline void make_quick_render(lvx_scene_c& scene) {
    scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON);
    scene.render_block.set_int(RENDER_CPU_THREADS, 2);
    scene.output_block.set_int(OUTPUT_USE_RGB, 0);
    auto& r = *static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    r.res_block.set_int(RESOLUTION_WIDTH, 64);
    r.res_block.set_int(RESOLUTION_HEIGHT, 48);
    r.qty_block.set_int(RESOLUTION_QUALITY, RENDER_QUALITY_DRAFT);
    scene.kernels[RENDER_KERNEL_TOON]->limit_passes(1);
}
