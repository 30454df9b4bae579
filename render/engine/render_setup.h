#pragma once
// What a render reads once, at its start: from the frame, where its samples
// fall and how many it takes; from the scene as prepared for the frame, the
// kernel, the camera with its exposure, the channels it writes and their
// distances. A row switched during a render takes effect with the next one,
// so no writer ever targets a channel the frame was not created with.

#include <cstdint>

#include "render/engine/pixel_passes.h"
#include "render/material/spectrum.h"

class lvx_camera_c;
class lvx_kernel_c;
class lvx_scene_c;

// Made from the frame and the host's limits alone, before the scene is
// prepared: where the render's samples fall, under the render's key,
// levelling the pixels' counts the frame held at the start; the frame's
// total then, and the samples after which the render ends (no end when
// unlimited).
struct render_plan_t {
    pixel_passes_c passes;
    uint64_t earlier_samples = 0;
    uint64_t samples = UINT64_MAX;
};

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
    render_plan_t plan;
    // Distances in cm.
    double d_near = 0;
    double d_far = 0;
    double v_far = 0;
    double ao_far = 0;
};

// Reads the setup of a scene prepared for the current frame (the cameras'
// exposure is worked out by the preparation), with the render's plan.
render_setup_t read_render_setup(lvx_scene_c& scene, render_plan_t plan = {});
