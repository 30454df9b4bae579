#include "rt/hal/rtrt/hal_rtrt.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "foundation/os.h"
#include "render/engine/engine.h"
#include "render/engine/kdtree.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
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

void hal_rtrt_c::draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) {
    if (stride != 12 || !vertices || count <= 0) return;
    if (kind != OZMSDK_PRIM_TRIANGLE_LIST && kind != OZMSDK_PRIM_LINE_LIST) return;
    const float* v = static_cast<const float*>(vertices);
    const float* m = line_transform;
    auto project = [&](int32_t i, float out[2]) {
        const float x = v[3 * i], y = v[3 * i + 1], z = v[3 * i + 2];
        const float w = m[12] * x + m[13] * y + m[14] * z + m[15];
        out[0] = (m[0] * x + m[1] * y + m[2] * z + m[3]) / w;
        out[1] = (m[4] * x + m[5] * y + m[6] * z + m[7]) / w;
    };
    float a[2], b[2], c[2];
    if (kind == OZMSDK_PRIM_TRIANGLE_LIST) {
        for (int32_t t = 0; t < count / 3; ++t) {
            project(3 * t, a);
            project(3 * t + 1, b);
            project(3 * t + 2, c);
            view->add_line(a, b, line_color);
            view->add_line(b, c, line_color);
            view->add_line(c, a, line_color);
        }
    } else {
        for (int32_t l = 0; l < count / 2; ++l) {
            project(2 * l, a);
            project(2 * l + 1, b);
            view->add_line(a, b, line_color);
        }
    }
}

void hal_rtrt_c::status_text(char* out, size_t size) {
    if (!out || size == 0) return;
    const int64_t passes = context->passes_x10();
    const int64_t speed = context->ksamples_x10(os_tick_ms());
    std::snprintf(out, size, "Passes: %" PRId64 ".%" PRId64 " at %" PRId64 ".%" PRId64 " Ksamples/s", passes / 10,
                  passes % 10, speed / 10, speed % 10);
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
        if (convert) convert(scene, &log);
        scene.render_block.set_int(RENDER_CPU_THREADS, std::max(1, os_logical_processors()));
        scene.render_block.refresh_control(RENDER_CPU_THREADS);
        camera_copy.assign(record, record + bytes);
        // Placed before the start, so the first samples already see it.
        follow_camera(camera);
        render->start("nopath", &log, context.get());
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
