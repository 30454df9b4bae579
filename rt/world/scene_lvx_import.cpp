// Render scenes into the real-time scene: materials become shaders, the
// first frame's objects models and its cameras camera entities, and the
// tonemapping, sky, environment and background settings follow.
//
// A render scene comes from a file, so every count and index it holds is
// checked before it is used, and names are cut to the real-time side's
// name size.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/intersect.h"
#include "foundation/trace.h"
#include "render/material/map.h"
#include "render/material/vec3.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "rt/world/entity_camera.h"
#include "rt/world/entity_model.h"
#include "rt/world/exchange_messages.h"
#include "rt/world/lvx_exchange.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "rt/world/skybox.h"

namespace {

// The value as text (a string unchanged, an int by "%d", a float by "%.5f"
// without its trailing zeros), cut to the name area.
void value_name(const pblock_c& block, int32_t value, char (&name)[lvx_exchange_name_size]) {
    const pvalue_c* v = block.value(value);
    std::snprintf(name, sizeof name, "%s", v ? v->value.get_text().c_str() : "");
}

// Corner c of face f, when the face's index lies within the vertices.
bool corner_vertex(const mesh_geometry_t& g, int32_t f, int32_t c, const mesh_vertex_t*& out) {
    const int32_t i = g.faces[f].vertex_index[c];
    if (i < 0 || i >= g.vertex_count) return false;
    out = &g.vertices[i];
    return true;
}

// The object's pivot and axes, which place a corner in the model.
struct corner_frame_t {
    const double *O, *X, *Y, *Z;
};

// Position, normal and uv of corner c of the face at position P.
void corner_values(const corner_frame_t& frame, const double* P, const mesh_face_t& face, int32_t c, mdl_v_t& v) {
    const double d[3] = {P[0] - frame.O[0], P[1] - frame.O[1], P[2] - frame.O[2]};
    const double* N = face.normal[c];
    v.p = ozmsdk_vec3_c(float(vec3_dot(frame.X, d)), float(vec3_dot(frame.Y, d)), float(vec3_dot(frame.Z, d)));
    v.n = ozmsdk_vec3_c(float(vec3_dot(frame.X, N)), float(vec3_dot(frame.Y, N)), float(vec3_dot(frame.Z, N)));
    v.uv = ozmsdk_vec2_c(float(face.uv[c][0]), float(face.uv[c][1]));
}

bool finite(const mdl_v_t& v) {
    for (const float x : {v.p.x, v.p.y, v.p.z, v.n.x, v.n.y, v.n.z, v.uv.x, v.uv.y})
        if (!std::isfinite(x)) return false;
    return true;
}

// Equal values (0 and -0 too, which the weld merges as well).
bool equal(const mdl_v_t& a, const mdl_v_t& b) {
    return a.p.x == b.p.x && a.p.y == b.p.y && a.p.z == b.p.z && a.n.x == b.n.x && a.n.y == b.n.y &&
           a.n.z == b.n.z && a.uv.x == b.uv.x && a.uv.y == b.uv.y;
}

// The corners' vertices: corners of one file vertex whose normals and uvs
// come out equal share one, which the weld would merge anyway; a corner
// with a value that is not finite keeps its own, as the weld keeps it.
// Vertices in the order of their first corner.
struct shared_corners_t {
    std::vector<mdl_tri_t> tris;
    std::vector<int32_t> first_corner;  // per vertex, as 3t + c
};

template <typename Corner>
shared_corners_t share_corners(const mesh_geometry_t& g, const std::vector<int32_t>& faces, const Corner& corner) {
    shared_corners_t out;
    const int32_t corners = int32_t(3 * faces.size());
    out.tris.resize(faces.size());
    // Per file vertex the first of its shared vertices, then a chain.
    std::vector<int32_t> chain_head(size_t(g.vertex_count), -1), chain_next;
    mdl_v_t v{}, other{};
    for (int32_t k = 0; k < corners; ++k) {
        corner(k, v);
        const int32_t file_vertex = g.faces[faces[size_t(k / 3)]].vertex_index[k % 3];
        int32_t found = -1;
        const bool shareable = finite(v);
        for (int32_t at = shareable ? chain_head[size_t(file_vertex)] : -1; at >= 0 && found < 0;
             at = chain_next[size_t(at)]) {
            corner(out.first_corner[size_t(at)], other);
            if (equal(other, v)) found = at;
        }
        if (found < 0) {
            found = int32_t(out.first_corner.size());
            out.first_corner.push_back(k);
            chain_next.push_back(shareable ? chain_head[size_t(file_vertex)] : -1);
            if (shareable) chain_head[size_t(file_vertex)] = found;
        }
        out.tris[size_t(k / 3)].v[k % 3] = found;
    }
    return out;
}

}  // namespace

bool ozm_scene_c::load_lvx(trace_c* trace, const char* path) {
    auto render = std::make_unique<lvx_scene_c>();
    msg_loading(trace, lvx_exchange_format);
    if (!render->load(path, trace)) return false;
    from_lvx_scene(trace, *render);
    return true;
}

void ozm_scene_c::from_lvx_scene(trace_c* trace, lvx_scene_c& render) {
    msg_load_ok(trace, lvx_exchange_format);

    const int32_t materials = render.materials.cnt();
    msg_proc_mats(trace, lvx_exchange_format, materials);
    for (int32_t i = 0; i < materials; ++i) {
        add_shader(*render.materials[i]);
        trace->step();
    }

    lvx_frame_c* frame = render.frames.cnt() > 0 ? render.frames[0] : nullptr;
    const int32_t objects = frame ? frame->objects.cnt() : 0;
    msg_proc_geom(trace, lvx_exchange_format, objects);
    for (int32_t i = 0; i < objects; ++i) {
        const lvx_object_c& object = *frame->objects[i];
        char name[lvx_exchange_name_size];
        value_name(object.blocks[OBJECT_BLOCK_OBJECT], OBJECT_ALIAS, name);
        const ozmsdk_vec3_c origin(float(object.O[0]), float(object.O[1]), float(object.O[2]));
        from_lvx_object(render, add_entity(OZMSDK_ENTITY_MODEL, name, origin), object);
        trace->step();
    }

    const int32_t cameras = frame ? frame->cameras.cnt() : 0;
    msg_proc_cams(trace, lvx_exchange_format, cameras);
    for (int32_t i = 0; i < cameras; ++i) {
        lvx_camera_c& camera = *frame->cameras[i];
        const pblock_c& pos = camera.blocks[CAMERA_BLOCK_POS];
        char name[lvx_exchange_name_size];
        value_name(pos, CAMERA_ALIAS, name);
        ozmsdk_vec3_c origin;
        for (int32_t k = 0; k < 3; ++k) origin[k] = pos.get_float(CAMERA_CAMX + k) * 8192 / 200;
        from_lvx_camera(render, add_entity(OZMSDK_ENTITY_CAMERA, name, origin), camera);
        trace->step();
    }

    const pblock_c& tone = render.tonemap.tone[0];
    const int32_t tone_pairs[][2] = {{SCENE_ISO, TONE_ISO_FILM}, {SCENE_BURN, TONE_BURN}, {SCENE_GAMMA, TONE_GAMMA}};
    for (const auto& pair : tone_pairs) lvx_put_int(tonemapping, pair[0], tone.get_int(pair[1]));

    // The whole sky: "Use" and the atmosphere's values. The "Dome" row names
    // the render scene that owns it (for its editor), which goes away after
    // an import, so the sky box keeps its own row.
    ozm_skybox_c& sky = *skybox;
    lvx_put_int(sky.sky_block, SKYBOX_SKY_USE, render.sky_block.get_int(SCENE_SKY_USE));
    sky.sky.copy_values(render.atmosphere);
    sky.sky.update();
    lvx_put_int(sky.env, SKYBOX_USE, render.environment_block.get_int(MAPPING_USE));
    lvx_put_int(sky.env, SKYBOX_ANGLE, render.environment_block.get_int(MAPPING_ANGLE));
    // Through the float, truncated (saturating) by the int row.
    lvx_put_float(sky.env, skybox_env_power_value, render.environment_block.get_float(MAPPING_POWER));
    lvx_copy_map(sky.env, SKYBOX_MAP, render.environment_block, MAPPING_MAP);
    lvx_put_int(sky.bkg, SKYBOX_USE, render.background_block.get_int(MAPPING_USE));
    lvx_put_float(sky.bkg, skybox_bkg_power_value, render.background_block.get_float(MAPPING_POWER));
    lvx_copy_map(sky.bkg, SKYBOX_MAP, render.background_block, MAPPING_MAP);
}

void ozm_scene_c::from_lvx_object(const lvx_scene_c& render, int32_t model_index, const lvx_object_c& object) {
    if (!exists(OZMSDK_ENTITY_MODEL, model_index)) return;
    auto& model = static_cast<ozm_entity_model_c&>(*entity(OZMSDK_ENTITY_MODEL, model_index));
    const double* O = object.O;
    const double* X = object.X;
    const double* Y = object.Y;
    double Z[3];
    vec3_cross(X, Y, Z);
    // Axes from a file that span no frame (zero, parallel, not numbers)
    // would give the model matrices of NaN: the object's own axes are taken
    // as the world's then.
    static constexpr double unit_x[3] = {1, 0, 0}, unit_y[3] = {0, 1, 0}, unit_z[3] = {0, 0, 1};
    if (!(vec3_dot(Z, Z) > 1e-12)) {
        X = unit_x;
        Y = unit_y;
        std::copy(unit_z, unit_z + 3, Z);
    }
    const int32_t mesh_count = object.meshes.count;
    model.create(mesh_count);
    model.set_XY(ozmsdk_vec3_c(float(X[0]), float(X[1]), float(X[2])),
                 ozmsdk_vec3_c(float(Y[0]), float(Y[1]), float(Y[2])));

    // The shaders made of the render scene's materials are the last ones.
    const int32_t materials = render.materials.cnt();
    const int32_t first_shader = int32_t(shaders.size()) - materials;
    int32_t i = 0;
    for (const list_node_t* node = object.meshes.first; node && i < mesh_count; node = node->next, ++i) {
        const lvx_mesh_c* source = *static_cast<const lvx_mesh_c* const*>(node->data);
        ozm_entity_model_mesh_c& mesh = *model.meshes[size_t(i)];
        mesh.shader = -1;
        for (int32_t m = 0; m < materials; ++m)
            if (render.materials[m] == source->material) mesh.shader = first_shader + m;

        // Faces whose corners index past the vertices are left out.
        const mesh_geometry_t g = source->geometry();
        std::vector<int32_t> faces;
        faces.reserve(size_t(g.face_count));
        for (int32_t f = 0; f < g.face_count; ++f) {
            const mesh_vertex_t* v;
            if (corner_vertex(g, f, 0, v) && corner_vertex(g, f, 1, v) && corner_vertex(g, f, 2, v))
                faces.push_back(f);
        }
        const int32_t nt = int32_t(faces.size());
        if (nt > INT32_MAX / 3) continue;  // more corners than a mesh can number
        const corner_frame_t frame{O, X, Y, Z};
        const auto corner = [&](int32_t k, mdl_v_t& v) {
            const mesh_face_t& face = g.faces[faces[size_t(k / 3)]];
            corner_values(frame, g.vertices[face.vertex_index[k % 3]].position, face, k % 3, v);
        };
        shared_corners_t shared = share_corners(g, faces, corner);
        mesh.create(int32_t(shared.first_corner.size()), 0);
        mesh.tris = std::move(shared.tris);
        for (size_t k = 0; k < shared.first_corner.size(); ++k) {
            mdl_v_t& v = mesh.verts[k];
            corner(shared.first_corner[k], v);
            vec3_basis(v.n.buf(), v.t.buf(), v.b.buf());
            v.uv2 = ozmsdk_vec2_c(0, 0);
        }
    }
}

void ozm_scene_c::from_lvx_camera(const lvx_scene_c&, int32_t camera_index, lvx_camera_c& camera) {
    if (!exists(OZMSDK_ENTITY_CAMERA, camera_index)) return;
    auto& entity_camera = static_cast<ozm_entity_camera_c&>(*entity(OZMSDK_ENTITY_CAMERA, camera_index));
    // The axes the renderer looks with: a direction or right arm that is
    // zero or parallel in the file becomes the renderer's own choice, so
    // the entity never gets axes of zero length.
    camera.update_basis();
    const double* f = camera.forward;
    const double* r = camera.right;
    entity_camera.set_XY(ozmsdk_vec3_c(float(f[0]), float(f[1]), float(f[2])),
                         ozmsdk_vec3_c(float(r[0]), float(r[1]), float(r[2])));
    lvx_copy_camera_values(entity_camera.blocks[CAMERA_ENTITY_OPTICS], entity_camera.blocks[CAMERA_ENTITY_EXPOSURE],
                           camera.blocks[CAMERA_BLOCK_OPTICS], camera.blocks[CAMERA_BLOCK_EXPOSURE]);
}
