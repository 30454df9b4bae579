#pragma once
// One render worker. Everything that changes along a path belongs to it, so
// the shared scene data is only ever read and a sample allocates nothing
// once the worker's arrays have grown.

#include <cstdint>
#include <vector>

#include "foundation/thread.h"
#include "render/engine/bdpt_weights.h"
#include "render/engine/light_sample.h"
#include "render/engine/path_vertex.h"
#include "render/engine/pixel_passes.h"
#include "render/engine/sampler.h"
#include "render/frame/frame_format.h"
#include "render/material/color.h"
#include "render/material/media.h"

class lvx_context_c;
class lvx_scene_c;
class lvx_thread_c;
struct render_setup_t;

// The image-plane sampler: gives each sample of the worker's sequence its
// film position, pass by pass over every pixel (no tiles, no scan order).
class lvx_coverage_c {
public:
    virtual ~lvx_coverage_c() = default;
    // One sample at its film position, rendered and counted; false when the
    // render's numbers are all handed out.
    bool sample_pixel();

    lvx_thread_c* worker = nullptr;  // set when the worker's thread starts
    pixel_passes_c passes;           // plain passes over a frame laid out anew during the render
};

class lvx_thread_c {
public:
    // blocks belongs to the render and outlives the worker; seed is the
    // render's seed plus index. host and setup are null outside a render.
    lvx_thread_c(sample_block_counter_c* blocks, int32_t seed, lvx_scene_c* scene, lvx_context_c* host = nullptr,
                 const render_setup_t* setup = nullptr, int32_t index = 0);
    virtual ~lvx_thread_c();  // joins the thread
    lvx_thread_c(const lvx_thread_c&) = delete;
    lvx_thread_c& operator=(const lvx_thread_c&) = delete;

    // Runs the worker loop on a new thread until the host's stop or pause
    // flag is set or the render's numbers are all handed out; false when
    // the system cannot start a thread.
    bool start();
    // Waits until the current thread, if any, has ended.
    void join();
    // The loop itself, on the calling thread.
    int32_t run();

    // The tent filter of every light-sample record: radius s frame pixels,
    // s the supersampling factor, weights of one record summing to 1. A
    // record a light subpath brought through the film goes to the host's
    // splat layer, each output pixel taking the weights of its stored ones.
    void splat_light_sample(const light_sample_t& record);
    void flush_light_samples();
    // The same tent's weights at the sample's film position, which the
    // frame divides the camera subpaths' light by; with supersampling only.
    void splat_sample_weight(const pixel_sample_t& sample);

    // The per-sample writers, each one call of the host at the sample's pixel.
    void add_color(const pixel_sample_t& sample, const color3_t& value);
    void set_vector(const pixel_sample_t& sample, FRAME_CHANNEL channel, float x, float y, float z);
    void set_scalar(const pixel_sample_t& sample, FRAME_CHANNEL channel, float value);
    void sample_done(const pixel_sample_t& sample);

    lvx_coverage_c coverage;
    lvx_context_c* host;
    sample_block_counter_c* blocks;
    lvx_rqmc_c sampler;
    lvx_scene_c* scene;
    const render_setup_t* setup;
    int32_t index;
    thread_handle_t thread = nullptr;
    // Cleared and refilled by the kernel for every sample; the first eye
    // vertex is the camera ray's first scattering hit.
    std::vector<path_vertex_t> eye_vertices;
    std::vector<path_vertex_t> light_vertices;
    // The bidirectional kernel's weight records of the current subpaths.
    bdpt_weight_lists_t bdpt_weights;
    // The bodies the current path is inside; the kernel clears it at the
    // start of every subpath, the BRDFs push and pop it.
    lvx_media_c media;
    light_sample_list_t light_samples;
    // The point on the lens of the current sample, which every projection
    // of the sample onto the film shares: the camera (not owned) and sample
    // number it was drawn for. Workers live one render, in which cameras do
    // not change.
    struct lens_point_t {
        const void* camera = nullptr;
        uint64_t sample = 0;
        double point[2] = {};
    } lens_point;
    // The worker left for good: the render's numbers were all handed out.
    bool drained = false;
    // Rays the kernels traced for this worker, for the throughput figures:
    // only its own thread writes it; read it while the workers are paused.
    uint64_t rays_cast = 0;
};
