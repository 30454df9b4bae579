#pragma once
// The ray-traced preview back end: instead of drawing triangles it hands
// the scene to the renderer's progressive path tracer and shows the render
// as it develops in its window's frame (hal_rtrt_frame_c). It creates no
// resources (every creator answers 0, so the engine's set-up runs through),
// turns the engine's line and triangle lists into overlay lines, follows
// the engine camera and reports the render's progress as its status line.
//
// Everything here runs on the engine's thread; the render job's workers add
// to the host's frame on their own. The frame is replaced and restarted
// only while the workers are paused.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/trace.h"
#include "rt/hal/hal_ogl.h"

class hal_rtrt_frame_c;
class lvx_engine_c;
class lvx_scene_c;
class ozm_camera_c;
class rtrt_context_c;

// The render's depth runs from the eye to this far distance (the most its
// row takes, 1 km); surfaces past it hide no line.
constexpr float rtrt_depth_far_cm = 100000.0f;
// A line hides behind a surface only when farther than it by more than
// this share of the surface's distance, and than the surface's change to
// the next pixels: a line lying on it shows.
constexpr float rtrt_depth_tolerance = 0.005f;

// Fills the render job's scene from the scene the engine shows.
using rtrt_scene_convert_t = std::function<void(lvx_scene_c& render_scene, trace_c* log)>;

// The do-nothing slots are the OpenGL shell's.
class hal_rtrt_c : public hal_ogl_c {
public:
    // Makes itself the frame's owner; nothing renders before sync_scene.
    explicit hal_rtrt_c(hal_rtrt_frame_c* frame);
    ~hal_rtrt_c() override;

    // Stride 12 (three floats) only: triangle lists become their three
    // edges, line lists their lines, projected by line_transform and drawn
    // in line_color, each cut at the near plane. Other kinds draw nothing.
    // Under a depth state that tests (the default's) they hide behind the
    // render's nearer surfaces; under one without the test (dep_no_test)
    // they are drawn over everything.
    void draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) override;
    // The pending values back to their defaults, as hal_c's: the lines
    // read the pending depth state, which must not outlive the batch that
    // set it.
    void reset(int32_t mask) override { hal_c::reset(mask); }
    // States are not made either: every depth state answers 0 but one
    // without the test, which answers 1, so that lines drawn under it can
    // be told apart.
    int32_t add_depth_state(bool test, bool write, int32_t comparison) override;
    void bind_depth_state(int32_t handle) override { current_depth_state = handle; }
    // "Passes: %d.%d at %d.%d Ksamples/s".
    void status_text(char* out, size_t size) override;
    // Once the image presented last holds four samples of the render for
    // each of the first passes' 16 x 16 blocks, on average: before, most of
    // its blocks are black, and the window looks empty.
    bool shows_scene() const override;
    // Stops the render (not aborted).
    void shutdown() override;
    // Pauses the workers; resume restarts the image and continues them. A
    // render that starts while suspended (the first sync) starts paused.
    void suspend() override;
    void resume() override;

    // Once a frame. The first call converts the scene, sets the render to
    // every logical processor with its depth and starts it; from then on only the camera
    // is followed: when its first `bytes` bytes differ from the last ones,
    // the render camera takes its origin, forward (Z) and right (X) axes
    // and a lens spanning its horizontal field of view, and the image
    // restarts. True when the camera changed (always on the
    // first call).
    bool sync_scene(const rtrt_scene_convert_t& convert, const ozm_camera_c& camera, int32_t bytes);
    // Runs edit on the render scene while the render threads are paused,
    // then restarts the image: no sample mixes the scene before and after.
    // Before the first sync, with no render, edit just runs.
    void edit_scene(const std::function<void(lvx_scene_c& scene)>& edit);
    // The window's begin_frame with its client size, each side rounded up to
    // a multiple of 4: when the image and the render frame do not both have
    // that size, both are made anew (the render's samples are lost) and the
    // scene's output resolution follows. Sizes of 0 or less change nothing.
    void begin_frame(int32_t width, int32_t height);

    // What a scene converted here keeps to reach this back end: it expires
    // when the back end goes. Engine thread.
    std::weak_ptr<hal_rtrt_c*> scene_link() const { return link; }

    // The distance along the camera ray to the surface the render met at a
    // pixel of the frame, in world units; infinite where it met none
    // nearer than rtrt_depth_far_cm.
    float surface_distance(int32_t x, int32_t y) const;

    rtrt_context_c& host() { return *context; }
    lvx_engine_c& job() { return *render; }
    hal_rtrt_frame_c* frame() const { return view; }
    const ozm_camera_c* last_camera() const { return camera_seen; }

private:
    // The render camera placed as the engine camera, the image restarted;
    // the workers are paused meanwhile.
    void follow_camera(const ozm_camera_c& camera);
    void pause_workers();
    void resume_workers();

    trace_null_c discarded;  // the render job's messages, from its threads
    // The host outlives the job, whose destructor still talks to it.
    std::unique_ptr<rtrt_context_c> context;
    std::unique_ptr<lvx_engine_c> render;
    const ozm_camera_c* camera_seen = nullptr;  // borrowed
    bool converted = false;
    bool suspended = false;            // by the engine; pauses of our own leave it so
    std::vector<uint8_t> camera_copy;  // the camera's bytes at its last change
    hal_rtrt_frame_c* view;            // borrowed: the window's
    std::shared_ptr<hal_rtrt_c*> link = std::make_shared<hal_rtrt_c*>(this);
};
