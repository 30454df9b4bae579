#pragma once
// What a render reads from the scene's render block once, at its start:
// the kernel, the channels it writes and their distances. A row switched
// during a render takes effect with the next one, so no writer ever targets
// a channel the frame was not created with.

#include <cstdint>

#include "render/engine/pixel_passes.h"
#include "render/material/spectrum.h"

class lvx_camera_c;
class lvx_kernel_c;
class lvx_scene_c;

struct render_setup_t {
    lvx_kernel_c* kernel = nullptr;  // the scene's kernel at the Kernel row
    lvx_camera_c* camera = nullptr;  // the current frame's current camera
    spectrum_t camera_weight{};      // that camera's exposure, every band
    // The kernel's colour reaches the frame through the light-sample splat
    // (the light-layer kernel), not at the sample's pixel alone.
    bool tent_filter = false;
    // The render block's channel switches.
    bool color = true;
    bool alpha = false;
    bool depth = false;
    bool normals = false;
    bool object_id = false;
    bool material_id = false;
    bool velocity = false;
    bool mask = false;
    bool occlusion = false;
    bool matte = false;
    // Where the render's samples fall, under the render's key, levelling the
    // pixels' counts the frame held at the start; the frame's total then,
    // and the samples after which the render ends (no end when unlimited).
    pixel_passes_c passes;
    uint64_t earlier_samples = 0;
    uint64_t samples = UINT64_MAX;
    // Distances in cm.
    double d_near = 0;
    double d_far = 0;
    double v_far = 0;
    double ao_far = 0;
};

// Reads the setup of a prepared scene.
render_setup_t read_render_setup(lvx_scene_c& scene);
