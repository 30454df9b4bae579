// The helper overlays of the entity kinds that have one: a light's
// wireframe, a selected camera's frustum, a selected model's box.
#include <cmath>

#include "rt/engine/ozm_engine.h"
#include "rt/world/entity_camera.h"
#include "rt/world/entity_light.h"
#include "rt/world/entity_model.h"

void ozm_entity_light_c::render_helper(ozm_engine_c* engine, int) {
    const light_wire_t wire = wireframe();
    // A light with no wire shape draws nothing and leaves the helper's line batch unopened.
    if (wire.shape == LIGHT_SHAPE_NONE) return;
    ozm_engine_helper_c& helper = *engine->helper;
    // Light wires are drawn in steady yellow, unlike the pulsing camera and model overlays.
    helper.begin_lines(1, 1, 0, 1, true);
    switch (wire.shape) {
    // Three circles of the same radius, one in each plane of two frame axes.
    case LIGHT_SHAPE_CIRCLES:
        helper.draw_circle(O, X, Y, wire.radius);
        helper.draw_circle(O, X, Z, wire.radius);
        helper.draw_circle(O, Y, Z, wire.radius);
        break;
    case LIGHT_SHAPE_CYLINDER: helper.draw_cylinder(O, X, Y, Z, wire.length, wire.radius); break;
    case LIGHT_SHAPE_RECT:
        helper.draw_rect(O, X, Y, wire.radius);
        // The rectangle's line runs from O by length along -Z.
        helper.draw_line(O, O - Z * wire.length);
        break;
    // Every other shape falls through to the cone.
    default: helper.draw_cone(O, X, Y, Z, wire.length, wire.radius); break;
    }
    helper.end_lines();
}

void ozm_entity_camera_c::render_helper(ozm_engine_c* engine, int value) {
    camera_frustum_t f;
    // value is the milliseconds since the selection changed. frustum declines while the camera is
    // not selected.
    if (!frustum(value, f)) return;
    engine->helper->draw_camera(f.eye, f.rays[0], f.rays[1], f.rays[2], f.rays[3], f.dist, f.color, true);
}

void ozm_entity_model_c::render_helper(ozm_engine_c* engine, int value) {
    if (!selected) return;
    // The same yellow pulse as the camera frustum: 1 at the change and 0 about 314 ms later.
    const float c = (std::cos(float(value) / 100) + 1) / 2;
    const float color[4] = {c, c, 0, 1};
    const float box[6] = {bbox.minimum.x, bbox.minimum.y, bbox.minimum.z,
                          bbox.maximum.x, bbox.maximum.y, bbox.maximum.z};
    engine->helper->draw_box(O, X, Y, box, color, true);
}
