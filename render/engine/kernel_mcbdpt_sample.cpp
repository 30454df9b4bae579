// One sample of the bidirectional kernel, and the rows its samples read.

#include "render/engine/kernel_mcbdpt.h"

#include "render/engine/path_vertex.h"
#include "render/engine/thread.h"
#include "render/material/brdf.h"
#include "render/scene/scene.h"

void lvx_kernel_mcbdpt_c::begin_render() {
    paths = settings.get_int(UNBIASED_PATHS);
    object_rows.read(*scene);
    read_escape_settings(*scene, escape);
}

void lvx_kernel_mcbdpt_c::render_sample(lvx_thread_c& worker, pixel_sample_t& sample, const double origin[3],
                                        const double direction[3], const spectrum_t& camera_weight) {
    pixel_sample_t eye_record = sample;
    const pixel_sample_t blank = sample;
    worker.light_samples.reset();

    path_vertex_t camera_vertex;
    for (int i = 0; i < 3; ++i) {
        camera_vertex.incoming[i] = direction[i];
        camera_vertex.hit.position[i] = origin[i];
        camera_vertex.hit.normal[i] = direction[i];
    }
    camera_vertex.density = 1.0;
    camera_vertex.scatter = BRDF_SAMPLE_DIFFUSE;

    worker.eye_vertices.clear();
    path_vertex_t terminal;
    const int32_t eye_code = trace_subpath(worker, eye_record, origin, direction, PATH_KIND_EYE, terminal);
    const int32_t eye_layer = path_kind_layer(eye_code);
    prepare_eye_weights(worker, camera_vertex, sample);
    weight_eye_hit(worker, eye_code, terminal, camera_vertex, sample, eye_record, camera_weight);

    for (int32_t type = 0; type < 3; ++type) {
        worker.light_vertices.clear();
        path_vertex_t start;
        const int32_t code = start_light_path(worker, start, type);
        if (code == PATH_KIND_NONE) continue;
        // A light walk writes neither its record nor its terminal vertex.
        pixel_sample_t unused_record = blank;
        path_vertex_t unused_terminal;
        trace_subpath(worker, unused_record, start.hit.position, start.incoming, code, unused_terminal);

        const int32_t kind = path_kind_code(code);
        const int32_t layer = path_kind_layer(code);
        prepare_light_end(worker, start, kind, camera_weight);
        prepare_light_weights(worker, start);
        pixel_sample_t own_layer = blank;
        pixel_sample_t& target = layer == eye_layer ? sample : own_layer;
        connect_to_light(worker, kind, start, camera_vertex, target, camera_weight);
        connect_all(worker, kind, start, camera_vertex, target, camera_weight);
        connect_light_to_camera(worker, kind, start, camera_vertex, sample, layer, camera_weight);
        if (layer != eye_layer) worker.light_samples.add(own_layer, layer);
    }
    worker.light_samples.add(sample, eye_layer);
    worker.flush_light_samples();
}
