#pragma once
// A render kernel turns one camera ray into pixel values. Two derive from
// it: the bidirectional path tracer and the toon kernel; the scene owns both
// and its render block's Kernel row selects one. The auxiliary channel
// writers are common to both.

#include <cstdint>

#include "render/engine/object_rows.h"
#include "render/engine/pixel_sample.h"
#include "render/engine/render_stats.h"
#include "render/frame/frame_format.h"
#include "render/material/spectrum.h"
#include "ui/pblock/pblock.h"

class lvx_scene_c;
class lvx_thread_c;
struct path_vertex_t;

class lvx_kernel_c {
public:
    explicit lvx_kernel_c(lvx_scene_c* scene) : scene(scene) {}
    virtual ~lvx_kernel_c() = default;
    lvx_kernel_c(const lvx_kernel_c&) = delete;
    lvx_kernel_c& operator=(const lvx_kernel_c&) = delete;

    // Called between renders only; each row written is shown in its
    // controls without notifying anyone.
    virtual void limit_passes(int32_t n) = 0;
    virtual void clear_limits() = 0;
    // Reads the settings the samples of the render about to start use;
    // called after the scene is prepared and before any worker starts.
    virtual void begin_render() = 0;
    // Traces one camera ray (unit direction) and delivers its results
    // through the worker. Leaves the sample's scattering hits in the
    // worker's eye vertices, first hit first.
    virtual void render_sample(lvx_thread_c& worker, pixel_sample_t& sample, const double origin[3],
                               const double direction[3], const spectrum_t& camera_weight) = 0;
    virtual bool is_finished(const render_stats_t& stats) const = 0;
    // The "Max passes" row, whether or not the pass limit is on.
    virtual int32_t max_passes() const = 0;
    // The passes the render ends at when the pass limit is on, else 0.
    virtual int32_t pass_limit() const = 0;
    // The frame keeps ten light layers to be mixed when developing;
    // otherwise the colour is channel 0 alone.
    virtual bool has_light_layers() const = 0;
    virtual FRAME_STORAGE frame_storage() const = 0;

    // The auxiliary channels, from the worker's first eye vertex.
    void write_alpha(lvx_thread_c& worker, const pixel_sample_t& sample) const;
    void write_depth(lvx_thread_c& worker, const pixel_sample_t& sample) const;
    void write_normal(lvx_thread_c& worker, const pixel_sample_t& sample) const;
    void write_object_id(lvx_thread_c& worker, const pixel_sample_t& sample) const;
    void write_material_id(lvx_thread_c& worker, const pixel_sample_t& sample) const;
    void write_velocity(lvx_thread_c& worker, const pixel_sample_t& sample) const;
    void write_mask(lvx_thread_c& worker, const pixel_sample_t& sample) const;
    void write_occlusion(lvx_thread_c& worker, const pixel_sample_t& sample) const;
    void write_matte(lvx_thread_c& worker, const pixel_sample_t& sample) const;

    // Fills the start vertex of a light subpath from the scene's emitters
    // (type 0), sun (1) or environment map (2). Returns the light's
    // PATH_KIND with, for emitters and the sun, its light layer from bit 8
    // up (emitter layers as object_rows read them), or PATH_KIND_NONE when
    // the scene lacks that light.
    int32_t start_light_path(lvx_thread_c& worker, path_vertex_t& start, int32_t type) const;

    pblock_c settings;
    // Read by begin_render; a kernel that does not read them sees every
    // emitter in layer 0.
    object_rows_c object_rows;
    lvx_scene_c* scene;  // the owner
};
