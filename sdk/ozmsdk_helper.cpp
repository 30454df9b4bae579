/*
 * Forwards line drawing from the SDK helper handle to the engine's helper object, looking that
 * helper up again from the unwrapped engine on every call. A call does nothing when the handle
 * holds no engine, the engine has no helper, or any point argument is null. Lines are drawn
 * between begin_lines and end_lines.
 */
#include "ozmsdk_helper.h"

#include "ozmsdk_engine.h"
#include "rt/engine/ozm_engine.h"
#include "sdk/sdk_unwrap.h"

namespace {

ozm_engine_helper_c* lines(void* internal) {
    return internal ? static_cast<ozm_engine_c*>(internal)->helper : nullptr;
}

}  // namespace

ozmsdk_helper_c::ozmsdk_helper_c(ozmsdk_engine_c* engine) { internal = sdk_unwrap<ozm_engine_c>(engine); }

ozmsdk_helper_c::~ozmsdk_helper_c() = default;

void ozmsdk_helper_c::begin_lines(float r, float g, float b, float a) {
    if (ozm_engine_helper_c* helper = lines(internal)) helper->begin_lines(r, g, b, a, true);
}

void ozmsdk_helper_c::draw_line(const ozmsdk_vec3_c* p0, const ozmsdk_vec3_c* p1) {
    ozm_engine_helper_c* helper = lines(internal);
    if (helper && p0 && p1) helper->draw_line(*p0, *p1);
}

// This overload sends p, d and s to the helper's ray drawing instead of drawing a segment between
// two points.
void ozmsdk_helper_c::draw_line(const ozmsdk_vec3_c* p, const ozmsdk_vec3_c* d, float s) {
    ozm_engine_helper_c* helper = lines(internal);
    if (helper && p && d) helper->draw_ray(*p, *d, s);
}

void ozmsdk_helper_c::end_lines() {
    if (ozm_engine_helper_c* helper = lines(internal)) helper->end_lines();
}

void ozmsdk_helper_c::draw_pivot(const ozmsdk_vec3_c* origin, const ozmsdk_vec3_c* x, const ozmsdk_vec3_c* y,
                                 float size) {
    ozm_engine_helper_c* helper = lines(internal);
    if (helper && origin && x && y) helper->draw_pivot(*origin, *x, *y, size, true);
}
