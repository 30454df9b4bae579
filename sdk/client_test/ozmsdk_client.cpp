// An outside client of the engine library: it sees the published headers
// and the import library only. Each check prints what failed; the exit code
// is the number of failures.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "client_check.h"
#include "ozmsdk.h"

namespace {

int failures = 0;
const auto started = std::chrono::steady_clock::now();

}  // namespace

void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

int hang_guard_left_ms() {
    const auto left = started + std::chrono::minutes(8) - std::chrono::steady_clock::now();
    return int(std::max<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count(), 0));
}

namespace {

void wrapper_and_values() {
    ozmsdk_wrapper_c empty;
    check(empty.get_internal() == nullptr, "a new wrapper holds nothing");

    // Out-of-line value functions come from the library.
    ozmsdk_mat4_c m;
    m.identity();
    m.rotate(ozmsdk_vec3_c(0, 0, 1), std::numbers::pi_v<float> / 2);
    const ozmsdk_vec3_c x = m * ozmsdk_vec3_c(1, 0, 0);
    check(std::fabs(x.x) < 1e-6f && std::fabs(x.y + 1) < 1e-6f, "a quarter turn (clockwise) about z takes x to -y");
}

// The generator's state belongs to the library: handles made, copied and
// deleted here leave it to the library's own destructor, through the base.
void mersenne_handles() {
    std::mt19937 reference(5489);
    const auto next = [&reference] { return reference() / 4294967295.0; };
    ozmsdk_mersenne_c mt;
    check(std::fabs(mt.rand() - 3499211612.0 / 4294967295.0) < 1e-15, "the generator's first number from the reference seed");
    next();
    for (int i = 0; i < 700; ++i) {  // past the first regeneration
        mt.rand();
        next();
    }
    ozmsdk_wrapper_c* copy = new ozmsdk_mersenne_c(mt);
    check(copy->get_internal() && copy->get_internal() != mt.get_internal(), "a copy holds a state of its own");
    std::mt19937 from_copy = reference;
    bool same = true;
    for (int i = 0; i < 5; ++i)
        same = same && std::fabs(static_cast<ozmsdk_mersenne_c*>(copy)->rand() - from_copy() / 4294967295.0) < 1e-15;
    check(same, "the copy goes on from where its source was");
    delete copy;
    check(std::fabs(mt.rand() - next()) < 1e-15, "the source is not moved on by its copy, nor freed with it");

    auto* assigned = new ozmsdk_mersenne_c;
    *assigned = mt;
    mt.srand(7);
    check(std::fabs(assigned->rand() - next()) < 1e-15, "an assigned handle has the state of its source");
    delete assigned;
    std::mt19937 seven(7);
    check(std::fabs(mt.rand() - seven() / 4294967295.0) < 1e-15, "a reseeded handle starts the seed's sequence");
}

// A small window of its own for the ray-traced back end.
ozmsdk_engine_params_t small_ray_traced_window() {
    ozmsdk_engine_params_t params{};
    params.hinstance = GetModuleHandleA(nullptr);
    params.width = 160;
    params.height = 120;
    params.window_mode = 1;
    params.hal = OZMSDK_HAL_RTRT;
    return params;
}

// Draws a few lines through the library each frame and ends the loop once
// three frames have run.
class client_section_c : public ozmsdk_os_section_c {
public:
    client_section_c() : ozmsdk_os_section_c("client") {}
    ~client_section_c() override { delete helper; }

    void load() override {
        ++loads;
        helper = new ozmsdk_helper_c(engine());
        ozmsdk_hal_c hal(engine());
        borrows_engine = hal.get_internal() != nullptr && hal.get_internal() == engine()->get_internal();
    }
    void render_frame() override {
        frames_seen.push_back(engine()->frame_cnt());
        // The (empty) scene seen from the client's camera: a view moved off
        // the origin gives a view-projection of its own.
        view.set_position(ozmsdk_vec3_c(0, -100, 20));
        engine()->set_camera(&view, engine()->viewport_w(), engine()->viewport_h());
        ozmsdk_mat4_c mvp;
        engine()->get_mvp(mvp);
        moved_view = moved_view || mvp.buf()[3] != 0 || mvp.buf()[7] != 0 || mvp.buf()[11] != 0;
        engine()->render_scene(&scene);
        const ozmsdk_vec3_c origin(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
        helper->begin_lines(1, 1, 0, 1);
        helper->draw_line(&origin, &x);
        helper->end_lines();
        helper->draw_pivot(&origin, &x, &y, 10);
        const ozmsdk_vec4_c white(1, 1, 1, 1);
        engine()->render_text(10, 10, "client", 16, 16, &white);
        if (frames_seen.size() == 2) engine()->add_pending_cmd("exit");  // runs in the next frame
    }
    void unload() override { ++unloads; }

    ozmsdk_helper_c* helper = nullptr;
    ozmsdk_scene_c scene;
    ozmsdk_camera_c view;
    bool moved_view = false;
    std::vector<int> frames_seen;
    int loads = 0, unloads = 0;
    bool borrows_engine = false;
};

class client_engine_c : public ozmsdk_engine_c {
public:
    bool init() override {
        section = new client_section_c;
        return add_section(section);
    }
    bool dispose() override {
        disposed = true;
        return true;
    }
    client_section_c* section = nullptr;
    bool disposed = false;
};

void ray_traced_engine() {
    check(std::strcmp(ozmsdk_engine_c::get_str_hal(OZMSDK_HAL_RTRT), "RT RayTracer") == 0, "the back end's name");
    client_engine_c engine;
    ozmsdk_engine_params_t params = small_ray_traced_window();
    check(engine.ignition(GetModuleHandleA(nullptr), &params) == OZMSDK_IGNITION_OK, "the ray-traced engine ran");
    check(engine.section != nullptr, "init added the client's section");
    if (!engine.section) return;
    const client_section_c& section = *engine.section;
    check(section.frames_seen == std::vector<int>({0, 1, 2}), "three frames, counted from 0");
    check(engine.frame_cnt() == 3, "the engine counted three frames");
    check(section.loads == 1 && section.unloads == 1, "loaded and unloaded once");
    check(section.borrows_engine, "a graphics handle borrows the running engine");
    check(section.moved_view, "set_camera makes the client's camera the view");
    check(engine.disposed, "dispose ran after the loop");
    check(!engine.running_dx9() && params.hal == OZMSDK_HAL_RTRT, "the ray tracer ran");
    check(std::strcmp(engine.section->name(), "client") == 0, "the section's name");
}

// A client failure thrown from a callback stays on the client's side of the
// library: the engine ends its loop and ignition returns.
class throwing_section_c : public ozmsdk_os_section_c {
public:
    throwing_section_c() : ozmsdk_os_section_c("throwing") {}
    void render_frame() override { throw std::runtime_error("client failure"); }
};

class throwing_engine_c : public ozmsdk_engine_c {
public:
    bool init() override { return add_section(new throwing_section_c); }
};

void exceptions_stay_in_the_client() {
    throwing_engine_c engine;
    ozmsdk_engine_params_t params = small_ray_traced_window();
    check(engine.ignition(GetModuleHandleA(nullptr), &params) == OZMSDK_IGNITION_OK, "the loop ended after a throw");
    check(engine.frame_cnt() == 1, "one frame ran");
}

}  // namespace

int main() {
    // Written out at once: a run that printed nothing never started (only
    // such a run is retried, tools/retried-tests.sh).
    std::printf("ozmsdk_client: the engine library through its published headers\n");
    std::fflush(stdout);
    wrapper_and_values();
    mersenne_handles();
    ray_traced_engine();
    exceptions_stay_in_the_client();
    client_utility_families();
    client_plugin_and_window_checks();
    client_scene_checks();
    std::printf("%d failure(s)\n", failures);
    return failures;
}
