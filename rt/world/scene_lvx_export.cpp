// The real-time scene as a render scene: shaders become materials, models
// and surfaces objects in world space, camera entities (and the viewer's
// camera, when given) photographic cameras, with the output resolution and
// the sky, environment and background settings. The ray-traced back end
// renders what this fills; save_lvx writes it as a scene file.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/trace.h"
#include "render/material/layer.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "rt/scene/camera.h"
#include "rt/world/entity_camera.h"
#include "rt/world/entity_model.h"
#include "rt/world/exchange_messages.h"
#include "rt/world/lvx_exchange.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "rt/world/skybox.h"

namespace {

// Real-time units to the render scene's camera metres: x 200 / 8192.
float camera_metres(float units) { return units * 25 / 1024; }

// camx .. camz from a real-time origin, wfwdx .. wfwdz from a direction.
void place_render_camera(lvx_camera_c& camera, const ozmsdk_vec3_c& origin, const ozmsdk_vec3_c& forward) {
    pblock_c& pos = camera.blocks[CAMERA_BLOCK_POS];
    for (int32_t k = 0; k < 3; ++k) {
        lvx_put_float(pos, CAMERA_CAMX + k, camera_metres(origin[k]));
        lvx_put_float(pos, CAMERA_WFWDX + k, forward[k]);
    }
}

lvx_resolution_c* resolution_of(const pblock_c& block, int32_t value) {
    return static_cast<lvx_resolution_c*>(block.custom_data(value));
}

}  // namespace

bool ozm_scene_c::save_lvx(trace_c* trace, const char* path, const ozm_camera_c* camera) const {
    auto render = std::make_unique<lvx_scene_c>();
    msg_saving(trace, lvx_exchange_format);
    to_lvx_scene(trace, *render, camera);
    return render->save(path, trace, SAVE_GEOMETRY_ALL);
}

bool ozm_scene_c::to_lvx_scene(trace_c* trace, lvx_scene_c& render, const ozm_camera_c* camera) const {
    lvx_frame_c& frame = *render.add_frame();
    msg_saving(trace, lvx_exchange_format);

    const lvx_resolution_c* own = resolution_of(lvx, SCENE_LVX_RESOLUTION);
    lvx_resolution_c* output = resolution_of(render.output_block, OUTPUT_RESOLUTION);
    if (own && output) {
        lvx_put_int(output->res_block, RESOLUTION_WIDTH, own->res_block.get_int(RESOLUTION_WIDTH));
        lvx_put_int(output->res_block, RESOLUTION_HEIGHT, own->res_block.get_int(RESOLUTION_HEIGHT));
        lvx_put_int(output->qty_block, RESOLUTION_QUALITY, own->qty_block.get_int(RESOLUTION_QUALITY));
    }

    // The whole sky: "Use", and the atmosphere the "Dome" row stands for.
    // The row itself names the scene that owns it, so each side keeps its
    // own and the atmosphere's values cross.
    const ozm_skybox_c& sky = *skybox;
    lvx_put_int(render.sky_block, SCENE_SKY_USE, sky.sky_block.get_int(SKYBOX_SKY_USE));
    render.atmosphere.copy_values(sky.sky);
    render.atmosphere.update();
    lvx_put_int(render.environment_block, MAPPING_USE, sky.env.get_int(SKYBOX_USE) != 0 ? 1 : 0);
    lvx_put_int(render.environment_block, MAPPING_ANGLE, sky.env.get_int(SKYBOX_ANGLE));
    lvx_put_float(render.environment_block, MAPPING_POWER, float(sky.env.get_int(skybox_env_power_value)));
    lvx_copy_map(render.environment_block, MAPPING_MAP, sky.env, SKYBOX_MAP);
    lvx_put_int(render.background_block, MAPPING_USE, sky.bkg.get_int(SKYBOX_USE) != 0 ? 1 : 0);
    lvx_put_float(render.background_block, MAPPING_POWER, float(sky.bkg.get_int(skybox_bkg_power_value)));
    lvx_copy_map(render.background_block, MAPPING_MAP, sky.bkg, SKYBOX_MAP);

    // Material i of the render scene stands for shader i.
    if (!shaders.empty()) {
        msg_proc_mats(trace, lvx_exchange_format, int32_t(shaders.size()));
        for (const auto& shader : shaders) {
            auto* material = new material_c;
            if (shader->material) material->copy_from(*shader->material);
            // Meshes name their material in the file, so two shaders whose
            // materials share a name would come back as one: later ones get
            // a number.
            pblock_c& params = material->blocks[MATERIAL_BLOCK_PARAMS];
            const std::string name = params.text(PARAMS_NAME);
            std::string unique = name;
            for (int32_t k = 2; render.find_material(unique.c_str()); ++k) unique = name + " (" + std::to_string(k) + ")";
            if (unique != name) {
                params.set_text(PARAMS_NAME, unique.c_str());
                params.refresh_control(PARAMS_NAME);
            }
            render.add_material(material);
            trace->step();
        }
    } else {
        msg_proc_defmat(trace);
        render.get_material("Default")->add_layer(LAYER_BASIC);
    }

    const std::vector<ozm_entity_ref_t> sources = render_object_sources();
    for (const int32_t kind : {int32_t(OZMSDK_ENTITY_MODEL), int32_t(OZMSDK_ENTITY_SURFACE)}) {
        msg_proc_geom(trace, lvx_exchange_format, count(kind));
        for (const ozm_entity_ref_t source : sources) {
            if (source.kind != kind) continue;
            auto* object = new lvx_object_c;
            frame.add_object(object);
            to_lvx_meshes(render, *object, static_cast<const ozm_entity_model_c&>(*entity(kind, source.index)));
            trace->step();
        }
    }

    if (camera) {
        msg_proc_defcam(trace);
        if (lvx_camera_c* viewer = frame.add_camera("photographic")) place_render_camera(*viewer, camera->O, camera->Z);
    }

    msg_proc_cams(trace, lvx_exchange_format, count(OZMSDK_ENTITY_CAMERA));
    for (const ozm_entity_c* e : *entity_lists[OZMSDK_ENTITY_CAMERA]) {
        if (lvx_camera_c* target = frame.add_camera("photographic"))
            to_lvx_camera(render, *target, static_cast<const ozm_entity_camera_c&>(*e));
        trace->step();
    }
    return true;
}

std::vector<ozm_entity_ref_t> ozm_scene_c::render_object_sources() const {
    std::vector<ozm_entity_ref_t> sources;
    for (const int32_t kind : {int32_t(OZMSDK_ENTITY_MODEL), int32_t(OZMSDK_ENTITY_SURFACE)})
        for (int32_t i = 0; i < count(kind); ++i) sources.push_back({kind, i});
    return sources;
}

void ozm_scene_c::to_lvx_camera(lvx_scene_c&, lvx_camera_c& camera, const ozm_entity_camera_c& entity_camera) const {
    pblock_c& pos = camera.blocks[CAMERA_BLOCK_POS];
    pos.set_text(CAMERA_ALIAS, entity_camera.blocks[0].text(ENTITY_NAME));
    pos.refresh_control(CAMERA_ALIAS);
    place_render_camera(camera, entity_camera.O, entity_camera.camera.Z);
    lvx_copy_camera_values(camera.blocks[CAMERA_BLOCK_OPTICS], camera.blocks[CAMERA_BLOCK_EXPOSURE],
                           entity_camera.blocks[CAMERA_ENTITY_OPTICS], entity_camera.blocks[CAMERA_ENTITY_EXPOSURE]);
}

void ozm_scene_c::to_lvx_meshes(lvx_scene_c& render, lvx_object_c& object, const ozm_entity_model_c& model) const {
    const int32_t materials = render.materials.cnt();
    for (const auto& source : model.meshes) {
        // A shader index past the list has no material either: both take
        // the first one, as "no shader" does.
        const int32_t m = source->shader >= 0 && source->shader < materials ? source->shader : 0;
        lvx_mesh_c* mesh = object.add_mesh(materials > 0 ? render.materials[m] : nullptr);
        const int32_t nv = source->uvw_nv(), nt = source->uvw_nt();
        mesh->allocate(nv, nt);
        // Placed one at a time, again at each corner: a placed copy of the
        // whole mesh would hold as much memory as its vertices again.
        mdl_v_t v;
        for (int32_t i = 0; i < nv; ++i) {
            source->vertex_to_world(i, v);
            for (int32_t k = 0; k < 3; ++k) mesh->vertices[i].position[k] = v.p[k];
        }
        for (int32_t f = 0; f < nt; ++f) {
            mesh_face_t& face = mesh->faces[f];
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t corner = source->tris[size_t(f)].v[c];
                face.vertex_index[c] = corner;
                source->vertex_to_world(corner, v);
                face.uv[c][0] = v.uv.x;
                face.uv[c][1] = v.uv.y;
                for (int32_t k = 0; k < 3; ++k) face.normal[c][k] = v.n[k];
            }
            face.reserved = 0;
        }
        // The real-time tangents stay behind; the render mesh takes its own
        // from the uvs, as the scene file reader gives every mesh it reads,
        // so the ray-traced preview bumps like a saved scene does.
        mesh->build_tangents();
    }
}
