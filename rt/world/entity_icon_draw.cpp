/*
 * Draws an entity's 32 x 32 icon from the entity atlas at the screen position of its origin, as
 * one textured quad in HUD projection. When the entity is selected, the icon pulses between yellow
 * and black over time.
 */
#include <cmath>

#include "rt/engine/ozm_engine.h"
#include "rt/hal/hal.h"
#include "rt/scene/camera.h"
#include "rt/world/entity.h"
#include "rt/world/entity_kind.h"

void ozm_entity_c::draw_icon(ozm_engine_c* engine, int32_t time) const {
    hal_c& hal = *engine->hal;
    const int32_t cell = ve_icon_cell(type_id());
    // The atlas has 8 cells to a row, so for example cell 21 is column 5, row 2.
    const float column = float(cell % 8), row = float(cell / 8);
    ozmsdk_vec2_c pixel;
    // If the origin does not project, the function returns before the HUD projection is set, so
    // nothing is drawn.
    if (!engine->camera.project(O, pixel, hal.viewport_width, hal.viewport_height)) return;
    engine->set_hud_projection_window();

    // Subtracting 15.5 and flooring centres the quad on the projected point and snaps it to whole
    // pixels; for example, pixel.x 100.2 gives x0 84.
    const float x0 = std::floor(pixel.x - 15.5f), y0 = std::floor(pixel.y - 15.5f);
    // Half a texel in from the cell's edges of the 256 x 256 atlas.
    const float left = (32 * column + 0.5f) / 256, right = (32 * column + 32.5f) / 256;
    const float top = (32 * row + 0.5f) / 256, bottom = (32 * row + 32.5f) / 256;
    const ozmsdk_hal_vt_t strip[4] = {
        {x0, y0, left, top}, {x0, y0 + 32, left, bottom}, {x0 + 32, y0, right, top}, {x0 + 32, y0 + 32, right, bottom}};
    float color[4] = {1, 1, 1, 1};
    if (selected) {
        // c runs from 0 to 1 and back as time advances, with a period of 200π time units (about
        // 628); the colour (c, c, 0) fades from yellow to black.
        const float c = (std::cos(float(time) / 100) + 1) / 2;
        color[0] = color[1] = c;
        color[2] = 0;
    }
    hal.draw_textured(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, engine->res.tex_entities, hal.defaults.smp_linear_c,
                      hal.defaults.bnd_bnd, hal.defaults.dep_no_test, color);
}
