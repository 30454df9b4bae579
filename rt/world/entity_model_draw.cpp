// A model's meshes in the engine's passes, with its debugging overlays.
#include "rt/engine/ozm_engine.h"
#include "rt/world/entity_model.h"

// Every build goes through build_meshes on the engine's HAL, so a model with no meshes and no
// radiance map succeeds with nothing made.
bool ozm_entity_model_c::build(ozm_engine_c* engine) { return build_meshes(*engine->hal); }

void ozm_entity_model_c::render(ozm_engine_c* engine, int pass) {
    // One world-view-projection for every colour, matte and depth draw below; the overlays use it
    // too, or their biased variant.
    const ozmsdk_mat4_c wvp = ozmsdk_mat4_c(engine->mvp) * ilcs;
    float colour[4];
    get_color(colour);
    const bool matte = blocks[MODEL_BLOCK_MAIN].get_int(MODEL_MATTE) != 0;
    // Returning here keeps the overlays in the colour pass alone; a matte model takes no part in
    // the depth pre-pass.
    if (pass != 0) {
        if (matte) return;
        for (const auto& m : meshes) engine->draw_mesh(0, *m, wvp.buf(), ilcs0.buf(), ilcs.buf(), colour);
        return;
    }
    // The first argument to draw_mesh selects the draw kind as this method uses it: 0 depth, 1
    // colour, 2 matte, 3 wire-frame.
    for (const auto& m : meshes) engine->draw_mesh(matte ? 2 : 1, *m, wvp.buf(), ilcs0.buf(), ilcs.buf(), colour);

    const pblock_c& debug = blocks[MODEL_BLOCK_DEBUG];
    if (debug.get_int(MODEL_TRIANGULATION) != 0) {
        // Lines drawn a little nearer, so the wire-frame wins over its faces.
        const ozmsdk_mat4_c biased = ozmsdk_mat4_c(engine->mvpb) * ilcs;
        for (const auto& m : meshes) engine->draw_mesh(3, *m, biased.buf(), ilcs0.buf(), ilcs.buf(), colour);
    }
    ozm_engine_helper_c& helper = *engine->helper;
    if (debug.get_int(MODEL_VIEW_NORMALS) != 0) {
        // The block's length scaled by 8192 / 20000, so a length of 10 draws rays 4.096 long.
        const float length = debug.get_float(MODEL_NORMALS_LENGTH) * 8192 / 20000;
        // The helper takes ray ends in the model's own coordinates through this transform;
        // clearing it afterwards keeps later helper lines untransformed.
        helper.line_transform = wvp.buf();
        const struct {
            ozmsdk_vec3_c mdl_v_t::*vector;
            float r, g, b;
        } batches[3] = {{&mdl_v_t::t, 1, 0, 0}, {&mdl_v_t::b, 0, 1, 0}, {&mdl_v_t::n, 0, 0, 1}};
        for (const auto& batch : batches) {
            helper.begin_lines(batch.r, batch.g, batch.b, 1, true);
            for (const auto& m : meshes)
                for (const mdl_v_t& v : m->verts) helper.draw_ray(v.p, v.*batch.vector, length);
            helper.end_lines();
        }
        helper.line_transform = nullptr;
    }
    if (debug.get_int(MODEL_VIEW_PIVOT) != 0)
        helper.draw_pivot(O, X, Y, debug.get_float(MODEL_PIVOT_LENGTH) * 8192 / 20000, true);
}
