#pragma once
// The non-photorealistic kernel: one camera ray per sample, outlines where
// the surface changes object, depth or orientation within a stroke, sun-only
// cel shading over a flat ambient floor, optional sun shadows, the
// materials' toon colours and a fixed number of colour levels. It adds its
// colour to channel 0 directly: no light layers, no light paths.

#include "render/engine/kernel.h"

class lvx_kernel_toon_c : public lvx_kernel_c {
public:
    explicit lvx_kernel_toon_c(lvx_scene_c* scene);

    void limit_passes(int32_t n) override;
    void clear_limits() override;
    void begin_render() override;
    // The camera weight is not used.
    void render_sample(lvx_thread_c& worker, pixel_sample_t& sample, const double origin[3],
                       const double direction[3], const spectrum_t& camera_weight) override;
    bool is_finished(const render_stats_t& stats) const override;
    int32_t max_passes() const override;
    int32_t pass_limit() const override;
    bool has_light_layers() const override { return false; }
    FRAME_STORAGE frame_storage() const override { return FRAME_STORAGE_COMPACT; }

private:
    // What the samples read, copied by begin_render.
    bool shading = true;
    bool shadows = true;
    bool outline = true;
    double stroke_mm = 2.0;
    double z_mm = 50.0;
    double n_degrees = 30.0;
    bool ink = true;
    int32_t levels = 255;
    double sun_dir[3] = {0, 0, 1};  // towards the sun
};
