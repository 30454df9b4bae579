#include "rt/hal/rtrt/hal_rtrt.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "foundation/os.h"
#include "render/engine/engine.h"
#include "render/engine/kdtree.h"
#include "render/material/scene_units.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/lens.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "rt/scene/camera.h"

hal_rtrt_c::hal_rtrt_c(hal_rtrt_frame_c* frame)
    : context(std::make_unique<rtrt_context_c>()), render(std::make_unique<lvx_engine_c>()), view(frame) {
    view->owner = this;
}

hal_rtrt_c::~hal_rtrt_c() {
    render.reset();  // stops a render still running, while the host exists
    if (view->owner == this) view->owner = nullptr;
}

namespace {

struct clip_point_t {
    float x, y, z, w;
};

clip_point_t lerp(const clip_point_t& a, const clip_point_t& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// Cuts the segment to the side in front of the near plane (z >= 0 in clip
// space) and of the eye (w > 0): a point behind the camera would come out
// of the division mirrored. False when nothing of it is in front.
bool clip_to_near(clip_point_t& a, clip_point_t& b) {
    constexpr float min_w = 1.0e-6f;
    const auto near = [](const clip_point_t& p) { return p.z; };
    const auto eye = [](const clip_point_t& p) { return p.w - min_w; };
    for (float (*distance)(const clip_point_t&) : {+near, +eye}) {
        const float da = distance(a), db = distance(b);
        if (!(da >= 0.0f) && !(db >= 0.0f)) return false;  // NaN counts as behind
        if (da >= 0.0f && db >= 0.0f) continue;
        const float t = da / (da - db);
        if (da < 0.0f) a = lerp(a, b, t);
        else b = lerp(a, b, t);
    }
    return true;
}

constexpr int32_t untested_depth_state = 1;

}  // namespace

void hal_rtrt_c::draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) {
    if (stride != 12 || !vertices || count <= 0) return;
    if (kind != OZMSDK_PRIM_TRIANGLE_LIST && kind != OZMSDK_PRIM_LINE_LIST) return;
    const float* v = static_cast<const float*>(vertices);
    const float* m = line_transform;
    auto transform = [&](int32_t i) {
        const float x = v[3 * i], y = v[3 * i + 1], z = v[3 * i + 2];
        return clip_point_t{m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
                            m[8] * x + m[9] * y + m[10] * z + m[11], m[12] * x + m[13] * y + m[14] * z + m[15]};
    };
    // A draw goes under the depth state applied last (pending_depth_state
    // -2) or the one pending.
    const int32_t state = pending_depth_state != -2 ? pending_depth_state : current_depth_state;
    const bool depth_tested = state != untested_depth_state;
    auto line = [&](clip_point_t a, clip_point_t b) {
        if (!clip_to_near(a, b)) return;
        const float from[2] = {a.x / a.w, a.y / a.w}, to[2] = {b.x / b.w, b.y / b.w};
        const float depth[2] = {a.w, b.w};
        view->add_line(from, to, line_color, depth_tested ? depth : nullptr);
    };
    if (kind == OZMSDK_PRIM_TRIANGLE_LIST) {
        for (int32_t t = 0; t < count / 3; ++t) {
            const clip_point_t a = transform(3 * t), b = transform(3 * t + 1), c = transform(3 * t + 2);
            line(a, b);
            line(b, c);
            line(c, a);
        }
    } else {
        for (int32_t l = 0; l < count / 2; ++l) line(transform(2 * l), transform(2 * l + 1));
    }
}

int32_t hal_rtrt_c::add_depth_state(bool test, bool, int32_t) { return test ? 0 : untested_depth_state; }

float hal_rtrt_c::surface_distance(int32_t x, int32_t y) const {
    // The depth value falls from 1 at the eye to 0 at the far distance.
    const float depth = context->surface_depth(x, y);
    if (!(depth > 0)) return std::numeric_limits<float>::infinity();
    return (1.0f - depth) * float(rtrt_depth_far_cm * units_per_cm);
}

void hal_rtrt_c::status_text(char* out, size_t size) {
    if (!out || size == 0) return;
    const int64_t passes = context->passes_x10();
    const int64_t speed = context->ksamples_x10(os_tick_ms());
    std::snprintf(out, size, "Passes: %" PRId64 ".%" PRId64 " at %" PRId64 ".%" PRId64 " Ksamples/s", passes / 10,
                  passes % 10, speed / 10, speed % 10);
}

bool hal_rtrt_c::shows_scene() const {
    if (!view->image) return false;
    const uint64_t pixels = uint64_t(view->image->w()) * uint64_t(view->image->h());
    return view->presented_samples > 0 && view->presented_samples * 64 >= pixels;
}

void hal_rtrt_c::shutdown() { render->stop("nopath", false); }

void hal_rtrt_c::suspend() {
    suspended = true;
    render->pause();
}

void hal_rtrt_c::resume() {
    // Restarting needs the workers out of their loops, whatever the state.
    render->pause();
    context->restart();
    suspended = false;
    render->resume();
}

void hal_rtrt_c::pause_workers() {
    if (!suspended) render->pause();
}

void hal_rtrt_c::resume_workers() {
    if (!suspended) render->resume();
}

bool hal_rtrt_c::sync_scene(const rtrt_scene_convert_t& convert, const ozm_camera_c& camera, int32_t bytes) {
    bytes = std::clamp<int32_t>(bytes, 0, int32_t(sizeof(ozm_camera_c)));
    const auto* record = reinterpret_cast<const uint8_t*>(&camera);
    bool changed = false;
    if (!converted) {
        converted = true;
        lvx_scene_c& scene = render->scene();
        // The conversion runs here, on the engine's thread: its messages go
        // to the engine's log where there is one.
        if (convert) convert(scene, log ? log : &discarded);
        scene.render_block.set_int(RENDER_CPU_THREADS, std::max(1, os_logical_processors()));
        scene.render_block.refresh_control(RENDER_CPU_THREADS);
        // The surfaces' depth, which hides the lines behind them.
        scene.render_block.set_int(RENDER_DEPTH, 1);
        scene.render_block.set_float(RENDER_D_NEAR, 0.0f);
        scene.render_block.set_float(RENDER_D_FAR, rtrt_depth_far_cm);
        for (const int32_t row : {RENDER_DEPTH, RENDER_D_NEAR, RENDER_D_FAR}) scene.render_block.refresh_control(row);
        camera_copy.assign(record, record + bytes);
        // Placed before the start, so the first samples already see it.
        follow_camera(camera);
        render->start("nopath", &discarded, context.get());
        // An engine suspended before its first frame keeps the render held.
        if (suspended) render->pause();
        changed = true;
    } else if (camera_copy.size() != size_t(bytes) || std::memcmp(camera_copy.data(), record, size_t(bytes)) != 0) {
        camera_copy.assign(record, record + bytes);
        follow_camera(camera);
        changed = true;
    }
    camera_seen = &camera;
    return changed;
}

void hal_rtrt_c::follow_camera(const ozm_camera_c& camera) {
    lvx_scene_c& scene = render->scene();
    lvx_frame_c* current = scene.current();
    if (!current || scene.current_camera < 0 || scene.current_camera >= current->cameras.cnt()) return;
    lvx_camera_c* target = current->cameras[scene.current_camera];
    pblock_c& pos = target->blocks[CAMERA_BLOCK_POS];
    // 8192 world units are 200 m; forward is the camera's Z axis, right its X.
    const ozmsdk_vec3_c place = camera.O * (200.0f * (1.0f / 8192.0f));
    const ozmsdk_vec3_c* rows[3] = {&place, &camera.Z, &camera.X};  // camx.., wfwdx.., strfx..
    pause_workers();
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            pos.set_float(CAMERA_CAMX + 3 * r + c, (*rows[r])[c]);
            pos.refresh_control(CAMERA_CAMX + 3 * r + c);
        }
    }
    // The engine's field of view, so that the render and the lines drawn
    // over it meet: the lens whose film spans it. Its range (1 to 1000 mm)
    // holds every view from 2 to 173 degrees.
    auto* lens = static_cast<lvx_lens_c*>(target->blocks[CAMERA_BLOCK_OPTICS].custom_data(CAMERA_LENS));
    if (lens && camera.hfov > 0 && camera.hfov < 180) {
        const double half_width = std::tan(double(camera.hfov) * 0.5 * 3.14159265358979 / 180.0);
        lens->block.set_float(LENS_DIAMETER, float(camera_film_width_mm * 0.5 / half_width));
        lens->block.refresh_control(LENS_DIAMETER);
    }
    target->update();
    // The update forgets an automatic focus distance; the tree finds it again.
    if (scene.kdtree) target->resolve_focus(*scene.kdtree);
    context->restart();
    resume_workers();
}

void hal_rtrt_c::edit_scene(const std::function<void(lvx_scene_c& scene)>& edit) {
    pause_workers();
    // Resumed however the edit ends.
    struct resume_t {
        hal_rtrt_c& self;
        ~resume_t() {
            self.context->restart();
            self.resume_workers();
        }
    } resume{*this};
    edit(render->scene());
}

void hal_rtrt_c::begin_frame(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const int32_t w = (width + 3) & ~3;
    const int32_t h = (height + 3) & ~3;
    const frame_c* current = context->frame();
    if (view->image && view->image->w() == w && view->image->h() == h && current->width() == w &&
        current->height() == h)
        return;
    view->free_image();
    pause_workers();
    view->create_image(w, h);
    context->create_frame(w, h, channel_enables_t{});
    auto* resolution = static_cast<lvx_resolution_c*>(render->scene().output_block.custom_data(OUTPUT_RESOLUTION));
    resolution->res_block.set_int(RESOLUTION_WIDTH, w);
    resolution->res_block.refresh_control(RESOLUTION_WIDTH);
    resolution->res_block.set_int(RESOLUTION_HEIGHT, h);
    resolution->res_block.refresh_control(RESOLUTION_HEIGHT);
    resume_workers();
}
