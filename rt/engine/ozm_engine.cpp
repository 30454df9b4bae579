// The platform-neutral part of the engine object: what it owns besides the
// window and the devices, the queue of console lines and the resources.
#include "rt/engine/ozm_engine.h"

#include <algorithm>

#include "foundation/image/img.h"
#include "rt/engine/engine_images.h"
#include "rt/engine/engine_vars.h"
#include "rt/engine/scene_view.h"
#include "rt/engine/sky_texts.h"

ozm_engine_c::ozm_engine_c() = default;

// Each pointer is nulled after its delete, so calling this twice deletes nothing twice.
void ozm_engine_c::delete_owned() {
    delete os;
    os = nullptr;
    delete console;
    console = nullptr;
    delete helper;
    helper = nullptr;
}

void ozm_engine_c::set_camera(const ozm_camera_c& view, int32_t w, int32_t h) {
    camera = view;
    const engine_view_t matrices = engine_view(camera, w, h);
    std::copy_n(matrices.proj.buf(), 16, proj);
    std::copy_n(matrices.mvp.buf(), 16, mvp);
    std::copy_n(matrices.mvp0.buf(), 16, mvp0);
    std::copy_n(matrices.mvpb.buf(), 16, mvpb);
}

bool ozm_engine_c::create_resources() {
    if (!hal) return false;
    img_c font, entities, uvgrid;
    if (!engine_load_images(font, entities, uvgrid)) return false;
    // The && chain stops at the first failure: the shader set is built only after the resources,
    // the sky only after the shader set.
    return engine_create_resources(*hal, params.spec, {&font, &entities, &uvgrid}, res) &&
           engine_build_shader_set(*hal, shaders) && create_env_resources(*hal, sky_env_texts, sky_bkg_texts, sky);
}

void ozm_engine_c::prc_commands() {
    while (!pending.empty()) {
        // Moved out and popped before it runs, so a line that queues more lines is followed by
        // them within this same call.
        const std::string line = std::move(pending.front());
        pending.pop_front();
        console->execute_text(line.c_str());
    }
}

void ozm_engine_c::add_pending_cmd(const char* text) { pending.emplace_back(text); }

void ozm_engine_c::set_console_open(bool open) {
    // Without a change nothing happens, so repeating the same state never restarts the fade from
    // the current clock.
    if (console->open == open) return;
    console->fading = true;
    console->fade_start = clock.clk;
    console->open = open;
}

void ozm_engine_c::suspend() {
    if (hal) hal->suspend();
}

void ozm_engine_c::resume() {
    if (hal) hal->resume();
}

void ozm_engine_c::reset_frame() {
    // The scene pointer is not owned, so forgetting it frees nothing.
    scene = nullptr;
    if (hal) hal->reset_frame_stats();
}

void ozm_engine_c::console_changed(console_c& changed) { engine_vars_apply(changed, clock, params.hud_flags); }
