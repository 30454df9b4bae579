// The sky box as a renderable of the engine's colour pass.
#include "rt/engine/ozm_engine.h"
#include "rt/world/skybox.h"

void ozm_skybox_c::render(ozm_engine_c* engine, int) { render_sky(*engine->hal, engine->sky, engine->mvp0); }

bool ozm_skybox_c::build(ozm_engine_c* engine) { return build_textures(*engine->hal, engine->running_log); }

bool ozm_skybox_c::release(ozm_engine_c* engine) {
    release_textures(*engine->hal);
    return true;
}
