// One sample of the bidirectional kernel, and the rows its samples read.

#include "render/engine/kernel_mcbdpt.h"

#include <algorithm>
#include <cmath>

#include "render/engine/context.h"
#include "render/engine/path_vertex.h"
#include "render/engine/render_setup.h"
#include "render/engine/thread.h"
#include "render/frame/frame.h"
#include "render/material/brdf.h"
#include "render/scene/camera.h"
#include "render/scene/scene.h"

namespace {

// The offset from a pixel's centre, in pixels, that the tent filter of
// radius 1 gives the uniform number u: its inverse distribution.
double tent_offset(double u) { return u < 0.5 ? std::sqrt(2 * u) - 1 : 1 - std::sqrt(2 * (1 - u)); }

// A film coordinate beyond an edge of the frame (0..size), mirrored back
// inside about that edge; the far edge itself stays just inside.
double fold_into(double film, int32_t size) {
    if (film < 0) return -film;
    if (film < size) return film;
    return std::min(2.0 * size - film, std::nextafter(static_cast<double>(size), 0.0));
}

}  // namespace

void lvx_kernel_mcbdpt_c::begin_render() {
    paths = settings.get_int(UNBIASED_PATHS);
    object_rows.read(*scene);
    read_escape_settings(*scene, escape);
}

void lvx_kernel_mcbdpt_c::render_sample(lvx_thread_c& worker, pixel_sample_t& sample, const double origin[3],
                                        const double direction[3], const spectrum_t& camera_weight) {
    // The frame's pixels are tent-filtered. Light joined to the film
    // spreads over the filter's reach by where it lands; the eye's side of
    // the sample instead looks through a film point drawn from the filter
    // about its pixel's centre (left in the sample's film position) and
    // lands whole in that pixel, so where the image is even (a lamp seen
    // directly) every sample brings the same. The filter folds at the
    // frame's edges as the splat does: a point drawn beyond an edge is
    // mirrored back inside, so a border pixel sees as much of the frame as
    // any other and the film points of all pixels together stay evenly
    // spread. Supersampled frames keep the given ray and its spread.
    const frame_c* frame = worker.host ? worker.host->frame() : nullptr;
    const lvx_camera_c* camera = worker.setup ? worker.setup->camera : nullptr;
    double eye_origin[3], eye_direction[3];
    for (int i = 0; i < 3; ++i) {
        eye_origin[i] = origin[i];
        eye_direction[i] = direction[i];
    }
    pixel_sample_t blank = sample;
    if (frame && frame->supersampling() == 1 && camera) {
        sample.film_x = fold_into(sample.pixel_x + 0.5 + tent_offset(sample.film_x - sample.pixel_x),
                                  sample.frame_width);
        sample.film_y = fold_into(sample.pixel_y + 0.5 + tent_offset(sample.film_y - sample.pixel_y),
                                  sample.frame_height);
        camera->primary_ray(worker, eye_origin, eye_direction, sample);
        // At the centre, the splat puts a record whole into its pixel.
        blank.film_x = sample.pixel_x + 0.5;
        blank.film_y = sample.pixel_y + 0.5;
    }
    pixel_sample_t eye_record = blank;
    pixel_sample_t own = blank;
    worker.light_samples.reset();

    path_vertex_t camera_vertex;
    for (int i = 0; i < 3; ++i) {
        camera_vertex.incoming[i] = eye_direction[i];
        camera_vertex.hit.position[i] = eye_origin[i];
        camera_vertex.hit.normal[i] = eye_direction[i];
    }
    camera_vertex.density = 1.0;
    camera_vertex.scatter = BRDF_SAMPLE_DIFFUSE;

    worker.eye_vertices.clear();
    path_vertex_t terminal;
    const int32_t eye_code = trace_subpath(worker, eye_record, eye_origin, eye_direction, PATH_KIND_EYE, terminal);
    const int32_t eye_layer = path_kind_layer(eye_code);
    prepare_eye_weights(worker, camera_vertex, sample);
    weight_eye_hit(worker, eye_code, terminal, camera_vertex, own, eye_record, camera_weight);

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
        pixel_sample_t& target = layer == eye_layer ? own : own_layer;
        connect_to_light(worker, kind, start, camera_vertex, target, camera_weight);
        connect_all(worker, kind, start, camera_vertex, target, camera_weight);
        connect_light_to_camera(worker, kind, start, camera_vertex, sample, layer, camera_weight);
        if (layer != eye_layer) worker.light_samples.add(own_layer, layer);
    }
    worker.light_samples.add(own, eye_layer);
    sample.spectrum = own.spectrum;
    worker.flush_light_samples();
}
