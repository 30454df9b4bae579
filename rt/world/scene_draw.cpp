// The scene's passes for the engine: its depth and colour passes and the
// helper overlay with the icons and the selection's trackers.
#include "rt/engine/ozm_engine.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "rt/world/skybox.h"
#include "rt/world/terrain.h"

void ozm_scene_c::render(ozm_engine_c* engine, int pass) {
    const float clear_color[4] = {0, 0, 0, 0};
    if (pass != 0) {
        engine->hal->clear(true, true, clear_color, 1);
    } else {
        // The colour pass keeps the depth of the pre-pass.
        engine->hal->clear(true, false, clear_color, 1);
        // Hidden, the sky box still lights the meshes with its cube.
        if (on(vis_f, SCENE_SHOW_SKYBOX)) {
            skybox->draw(engine, 0);
        } else {
            skybox->update(engine);
        }
        if (on(vis_f, SCENE_SHOW_HELPERS)) engine->helper->draw_grid();
    }
    if (on(vis_f, SCENE_SHOW_TERRAIN)) terrain->draw(engine, pass);
    if (!on(vis_f, SCENE_SHOW_ENTITIES)) return;
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
        if (!on(vis_e, kind)) continue;
        for (ozm_entity_c* e : *entity_lists[kind])
            if (e->visible()) e->draw(engine, pass);
    }
}

void ozm_scene_c::render_helper(ozm_engine_c* engine, int clock) {
    if (on(vis_f, SCENE_SHOW_HELPERS)) {
        // Clocks are the low 32 bits of the engine's: their difference wraps.
        const int32_t t = int32_t(uint32_t(clock) - uint32_t(sel.sel_clock));
        for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
            if (!on(vis_e, kind)) continue;
            for (ozm_entity_c* e : *entity_lists[kind]) e->render_helper(engine, t);
        }
        for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
            if (!on(vis_e, kind) || !ve_has_icon(kind)) continue;
            for (ozm_entity_c* e : *entity_lists[kind]) e->draw_icon(engine, t);
        }
    }
    draw_trackers(engine);
}

void ozm_scene_c::draw_trackers(ozm_engine_c* engine) const {
    ozm_engine_helper_c& helper = *engine->helper;
    for (int32_t i = 0; i < sel.items.cnt(); ++i) {
        const ozm_sel_t& item = sel.items[i];
        const ozmsdk_vec3_c& O = item.trackable->O;
        const int32_t bits = sel.picked.item == i ? sel.picked.bits : 0;
        switch (sel.mode) {
        case OZMSDK_TRACKER_MOVE:
            helper.draw_tracker_move(O, sel.axes[0], sel.axes[1], bits, engine->camera, tracker_size_factor, false);
            break;
        case OZMSDK_TRACKER_ROTATE:
            helper.draw_tracker_rotate(O, sel.axes[0], sel.axes[1], bits, engine->camera, tracker_size_factor, false);
            break;
        case OZMSDK_TRACKER_SCALE:
            helper.draw_tracker_scale(O, sel.axes[0], sel.axes[1], bits, engine->camera, tracker_size_factor, false);
            break;
        default:
            helper.draw_tracker_pivot(O, item.X0, item.Y0, engine->camera, tracker_size_factor, false);
            break;
        }
    }
}
