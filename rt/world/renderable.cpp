/*
 * Base slots do nothing; draw rebuilds through update only when dirty.
 */
#include "rt/world/renderable.h"

void ozm_renderable_c::render(ozm_engine_c*, int) {}
void ozm_renderable_c::render_helper(ozm_engine_c*, int) {}
bool ozm_renderable_c::build(ozm_engine_c*) { return true; }
bool ozm_renderable_c::release(ozm_engine_c*) { return true; }

void ozm_renderable_c::update(ozm_engine_c* engine) {
    if (!dirty) return;
    if (built) release(engine);
    built = build(engine);
    // Cleared even when build fails, so a failed build is not retried each frame.
    dirty = false;
}

void ozm_renderable_c::draw(ozm_engine_c* engine, int pass) {
    update(engine);
    if (built) render(engine, pass);
}
