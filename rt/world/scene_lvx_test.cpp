// Render scenes into the real-time scene and back: shader indices of
// imported meshes, geometry through the object pivot, the camera scale and
// lens rule, the default material, and a sample scene that renders the same
// after an import and an export.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/image/img.h"
#include "render/engine/small_render_testing.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/scene/camera.h"
#include "render/scene/diaphragm.h"
#include "render/scene/frame.h"
#include "render/scene/lens.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/resolution.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/scene.h"
#include "rt/scene/camera.h"
#include "rt/world/entity_camera.h"
#include "rt/world/entity_model.h"
#include "rt/world/model_mesh.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "rt/world/skybox.h"
#include "testing/image_difference.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

namespace {

ozm_entity_model_c& model_at(const ozm_scene_c& scene, int32_t i) {
    return static_cast<ozm_entity_model_c&>(*scene.entity(OZMSDK_ENTITY_MODEL, i));
}

const char* material_name(const material_c& material) {
    return material.blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME);
}

ozm_entity_camera_c& camera_at(const ozm_scene_c& scene, int32_t i) {
    return static_cast<ozm_entity_camera_c&>(*scene.entity(OZMSDK_ENTITY_CAMERA, i));
}

lvx_lens_c& lens_of(const pblock_c& optics) { return *static_cast<lvx_lens_c*>(optics.custom_data(0)); }

// Five unit quads side by side (ten faces) at height 0.5 m, normals up.
sample_mesh_t ten_faces() {
    sample_mesh_t mesh;
    for (int i = 0; i < 5; ++i) {
        const double a[3] = {double(i), 0, 0.5}, b[3] = {i + 1.0, 0, 0.5}, c[3] = {i + 1.0, 1, 0.5},
                     d[3] = {double(i), 1, 0.5};
        mesh.quad(a, b, c, d);
    }
    return mesh;
}

// Two materials and one object whose single mesh uses the second, its
// pivot at (1, 2, 3) turned a quarter about z (X along world y).
void build_two_materials(lvx_scene_c& render) {
    sample_diffuse(render, "First", 0x0000FF);
    material_c* second = sample_diffuse(render, "Second", 0x00FF00);
    lvx_frame_c& frame = *render.add_frame();
    lvx_object_c* object = sample_object(frame, "Thing");
    ten_faces().add_to(*object, second);
    const double O[3] = {1, 2, 3}, X[3] = {0, 1, 0}, Y[3] = {-1, 0, 0};
    std::copy(O, O + 3, object->O);
    std::copy(X, X + 3, object->X);
    std::copy(Y, Y + 3, object->Y);
}

TEST(SceneLvxImport, MeshesTakeTheShaderOfTheirMaterialAfterThoseTheSceneHad) {
    const struct {
        int32_t prior_shaders;
        int32_t mesh_shader;
    } cases[] = {{0, 1}, {3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prior_shaders);
        lvx_scene_c render;
        build_two_materials(render);
        ozm_scene_c scene;
        material_c plain;
        for (int32_t i = 0; i < c.prior_shaders; ++i) scene.add_shader(plain);
        trace_lines_c trace;
        scene.from_lvx_scene(&trace, render);

        ASSERT_EQ(scene.shaders.size(), size_t(c.prior_shaders + 2));
        EXPECT_STREQ(material_name(*scene.shaders[size_t(c.prior_shaders) + 1]->material), "Second");
        ASSERT_EQ(scene.count(OZMSDK_ENTITY_MODEL), 1);
        const ozm_entity_model_c& model = model_at(scene, 0);
        EXPECT_STREQ(model.blocks[0].text(ENTITY_NAME), "Thing");
        ASSERT_EQ(model.meshes.size(), 1u);
        const ozm_entity_model_mesh_c& mesh = *model.meshes[0];
        EXPECT_EQ(mesh.shader, c.mesh_shader);
        // Every corner a vertex of its own until the scene is compiled.
        ASSERT_EQ(mesh.uvw_nv(), 30);
        ASSERT_EQ(mesh.uvw_nt(), 10);
        EXPECT_EQ(mesh.tris[9].v[0], 27);
        EXPECT_EQ(mesh.tris[9].v[2], 29);

        // Local coordinates placed by the pivot give the file's positions
        // and normals again.
        const lvx_mesh_c& source = *render.frames[0]->objects[0]->mesh(0);
        for (int32_t k = 0; k < 30; ++k) {
            const mesh_face_t& face = source.faces[k / 3];
            const double* p = source.vertices[face.vertex_index[k % 3]].position;
            mdl_v_t w;
            mesh.vertex_to_world(k, w);
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(w.p[a], p[a], 1e-3) << k;
                EXPECT_NEAR(w.n[a], face.normal[k % 3][a], 1e-6) << k;
            }
            EXPECT_FLOAT_EQ(mesh.verts[size_t(k)].uv.x, float(face.uv[k % 3][0]));
            EXPECT_NEAR(mesh.verts[size_t(k)].t * mesh.verts[size_t(k)].n, 0, 1e-6);
            EXPECT_NEAR(mesh.verts[size_t(k)].b * mesh.verts[size_t(k)].n, 0, 1e-6);
            EXPECT_NEAR(mesh.verts[size_t(k)].t * mesh.verts[size_t(k)].t, 1, 1e-6);
        }
    }
}

// What a file may hold: names too long, faces indexing past the
// vertices, a pivot whose axes span no frame.
TEST(SceneLvxImport, OutsideInputIsCutCheckedAndKeptFinite) {
    lvx_scene_c render;
    build_two_materials(render);
    lvx_object_c& object = *render.frames[0]->objects[0];
    const std::string long_alias(600, 'a');
    object.blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, long_alias.c_str());
    lvx_mesh_c& mesh = *object.mesh(0);
    mesh.faces[4].vertex_index[1] = mesh.vertex_count;
    mesh.faces[7].vertex_index[2] = -1;
    std::fill(object.X, object.X + 3, 0.0);
    ozm_scene_c scene;
    trace_lines_c trace;
    scene.from_lvx_scene(&trace, render);
    const ozm_entity_model_c& model = model_at(scene, 0);
    EXPECT_EQ(std::string(model.blocks[0].text(ENTITY_NAME)), long_alias.substr(0, 511));
    EXPECT_EQ(model.meshes[0]->uvw_nt(), 8);
    EXPECT_EQ(model.meshes[0]->uvw_nv(), 24);
    // Without axes the world's are taken: the file's positions stay.
    EXPECT_FLOAT_EQ(model.X.x, 1.0f);
    EXPECT_FLOAT_EQ(model.Y.y, 1.0f);
    mdl_v_t w;
    model.meshes[0]->vertex_to_world(0, w);
    const double* p = mesh.vertices[mesh.faces[0].vertex_index[0]].position;
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(w.p[a], p[a], 1e-3);
}

// A render mesh whose faces share their file vertices: an n x n grid of
// quads in the plane z = 0.5, each quad two faces. The uvs jump at the
// middle column (a seam) and the normals fold at the middle row (a crease),
// so corners of one file vertex differ there.
lvx_mesh_c& shared_grid(lvx_scene_c& render, int32_t n) {
    lvx_frame_c& frame = *render.add_frame();
    lvx_object_c* object = sample_object(frame, "Grid");
    lvx_mesh_c& mesh = *object->add_mesh(render.get_material("Default"));
    mesh.allocate((n + 1) * (n + 1), 2 * n * n);
    for (int32_t y = 0; y <= n; ++y)
        for (int32_t x = 0; x <= n; ++x) {
            double* p = mesh.vertices[y * (n + 1) + x].position;
            p[0] = x;
            p[1] = y;
            p[2] = 0.5;
        }
    int32_t f = 0;
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const int32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
            for (const auto& corners : {std::array<int32_t, 3>{a, b, c}, std::array<int32_t, 3>{a, c, d}}) {
                mesh_face_t& face = mesh.faces[f++];
                for (int32_t k = 0; k < 3; ++k) {
                    const int32_t v = corners[size_t(k)];
                    face.vertex_index[k] = v;
                    face.uv[k][0] = 0.1 * (v % (n + 1)) + (x >= n / 2 ? 0.5 : 0.0);
                    face.uv[k][1] = 0.1 * (v / (n + 1));
                    face.normal[k][0] = 0;
                    face.normal[k][1] = y >= n / 2 ? 0.6 : -0.6;
                    face.normal[k][2] = 0.8;
                }
            }
        }
    return mesh;
}

// Two faces (0, 1, 2) and (0, 2, 3) of a unit square: the corners at
// vertices 0 and 2 are each in both faces, and share a vertex unless a
// value of the second face's corner there differs (or is not a number,
// which the weld never merges either). 0 and -0 are the same value.
TEST(SceneLvxImport, CornersOfOneFileVertexShareTheirVertexWhereTheyAreEqual) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        int32_t corner;  // of the second face: 0 at vertex 0, 1 at vertex 2
        int32_t value;   // 0..1 uv, 2..4 normal
        double set;
        int32_t vertices;
    } cases[] = {
        {"all equal", 0, 0, 0.0, 4},      {"another u", 1, 0, 0.25, 5},   {"another v", 0, 1, 0.5, 5},
        {"another normal", 1, 2, 0.6, 5}, {"minus zero", 0, 3, -0.0, 4},  {"NaN normal", 1, 4, nan, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lvx_scene_c render;
        lvx_object_c* object = sample_object(*render.add_frame(), "Square");
        lvx_mesh_c& mesh = *object->add_mesh(render.get_material("Default"));
        mesh.allocate(4, 2);
        const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int32_t v = 0; v < 4; ++v) {
            mesh.vertices[v].position[0] = square[v][0];
            mesh.vertices[v].position[1] = square[v][1];
        }
        const int32_t corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int32_t f = 0; f < 2; ++f)
            for (int32_t k = 0; k < 3; ++k) {
                mesh_face_t& face = mesh.faces[f];
                const int32_t v = corners[f][k];
                face.vertex_index[k] = v;
                face.uv[k][0] = square[v][0];
                face.uv[k][1] = square[v][1];
                face.normal[k][2] = 1;
            }
        mesh_face_t& second = mesh.faces[1];
        const int32_t k = c.corner == 0 ? 0 : 1;
        if (c.value < 2) second.uv[k][c.value] = c.set;
        else second.normal[k][c.value - 2] = c.set;
        // A NaN at both corners of vertex 0 or 2 keeps them apart too.
        if (std::isnan(c.set)) mesh.faces[0].normal[c.corner == 0 ? 0 : 2][c.value - 2] = c.set;

        ozm_scene_c scene;
        trace_lines_c trace;
        scene.from_lvx_scene(&trace, render);
        const ozm_entity_model_mesh_c& imported = *model_at(scene, 0).meshes[0];
        EXPECT_EQ(imported.uvw_nv(), c.vertices);
        ASSERT_EQ(imported.uvw_nt(), 2);
        // Each corner's vertex holds that corner's values.
        for (int32_t f = 0; f < 2; ++f)
            for (int32_t j = 0; j < 3; ++j) {
                const mesh_face_t& face = mesh.faces[f];
                const mdl_v_t& v = imported.verts[size_t(imported.tris[size_t(f)].v[j])];
                EXPECT_EQ(v.p.x, float(mesh.vertices[face.vertex_index[j]].position[0])) << f << j;
                EXPECT_EQ(v.p.y, float(mesh.vertices[face.vertex_index[j]].position[1])) << f << j;
                EXPECT_EQ(v.uv.x, float(face.uv[j][0])) << f << j;
                EXPECT_EQ(v.uv.y, float(face.uv[j][1])) << f << j;
                // A NaN reaches every axis through the pivot's rotation.
                const double* n = face.normal[j];
                const bool nan_normal = std::isnan(n[0]) || std::isnan(n[1]) || std::isnan(n[2]);
                for (int32_t a = 0; a < 3; ++a) {
                    if (nan_normal) EXPECT_TRUE(std::isnan(v.n[a])) << f << j;
                    else EXPECT_EQ(v.n[a], float(n[a])) << f << j;
                }
            }
    }
}

// The compile's weld makes of the shared corners what it makes of the
// corners each with a vertex of its own (unweld gives every corner its own
// copy): the same vertices, in the same order, and the same triangles.
TEST(SceneLvxImport, SharedCornersWeldAsCornersOfTheirOwn) {
    lvx_scene_c render;
    const lvx_mesh_c& grid = shared_grid(render, 6);
    ozm_scene_c scene;
    trace_lines_c trace;
    scene.from_lvx_scene(&trace, render);
    ozm_entity_model_mesh_c& shared = *model_at(scene, 0).meshes[0];
    // 49 file vertices; the seam's 7 and the crease's 7 (one of them on the
    // seam too) each a second time.
    EXPECT_EQ(shared.uvw_nv(), 49 + 7 + 7 + 1);
    ASSERT_EQ(shared.uvw_nt(), grid.face_count);

    ozm_entity_model_mesh_c own(shared.model);
    own.verts = shared.verts;
    own.tris = shared.tris;
    own.unweld();
    ASSERT_EQ(own.uvw_nv(), 3 * grid.face_count);
    shared.weld(true, true);
    own.weld(true, true);
    ASSERT_EQ(shared.uvw_nv(), own.uvw_nv());
    EXPECT_EQ(std::memcmp(shared.verts.data(), own.verts.data(), shared.verts.size() * sizeof(mdl_v_t)), 0);
    for (int32_t t = 0; t < own.uvw_nt(); ++t)
        for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(shared.tris[size_t(t)].v[c], own.tris[size_t(t)].v[c]) << t;
}

TEST(SceneLvxImport, SettingsFollowTheRenderScene) {
    lvx_scene_c render;
    render.add_frame();
    render.tonemap.tone[0].set_int(TONE_ISO_FILM, 400);
    render.tonemap.tone[0].set_int(TONE_BURN, 40);
    render.tonemap.tone[0].set_int(TONE_GAMMA, 180);
    render.sky_block.set_int(SCENE_SKY_USE, 1);
    render.environment_block.set_int(MAPPING_USE, 1);
    render.environment_block.set_int(MAPPING_ANGLE, 45);
    render.environment_block.set_float(MAPPING_POWER, 150.9f);
    render.background_block.set_int(MAPPING_USE, 1);
    render.background_block.set_float(MAPPING_POWER, 75.5f);
    ozm_scene_c scene;
    trace_lines_c trace;
    scene.from_lvx_scene(&trace, render);
    EXPECT_EQ(scene.tonemapping.get_int(SCENE_ISO), 400);
    EXPECT_EQ(scene.tonemapping.get_int(SCENE_BURN), 40);
    EXPECT_EQ(scene.tonemapping.get_int(SCENE_GAMMA), 180);
    EXPECT_EQ(scene.skybox->sky_block.get_int(SKYBOX_SKY_USE), 1);
    EXPECT_EQ(scene.skybox->env.get_int(SKYBOX_USE), 1);
    EXPECT_EQ(scene.skybox->env.get_int(SKYBOX_ANGLE), 45);
    EXPECT_EQ(scene.skybox->env.get_int(skybox_env_power_value), 150);
    EXPECT_EQ(scene.skybox->bkg.get_int(SKYBOX_USE), 1);
    EXPECT_EQ(scene.skybox->bkg.get_int(skybox_bkg_power_value), 75);
    EXPECT_NE(trace.text().find("LUMIVEXON scene loaded successfully"), std::string::npos) << trace.text();
}

TEST(SceneLvxCamera, PositionsScaleBy40_96AndSmallLensesBecome35InBothDirections) {
    lvx_scene_c render;
    lvx_frame_c& frame = *render.add_frame();
    lvx_camera_c& source = *frame.add_camera("photographic");
    pblock_c& pos = source.blocks[CAMERA_BLOCK_POS];
    pos.set_text(CAMERA_ALIAS, "Front");
    pos.set_float(CAMERA_CAMX, 1.0f);
    pos.set_float(CAMERA_WFWDY, 1.0f);
    pos.set_float(CAMERA_STRFX, 1.0f);
    pblock_c& optics = source.blocks[CAMERA_BLOCK_OPTICS];
    lens_of(optics).block.set_float(LENS_DIAMETER, 0.5f);
    lens_of(optics).block.set_float(LENS_APERTURE, 24.0f);
    auto& diaphragm = *static_cast<lvx_diaphragm_c*>(optics.custom_data(CAMERA_DIAPHRAGM));
    diaphragm.fnumber_block.set_float(DIAPHRAGM_FNUMBER, 2.8f);
    diaphragm.iris_block.set_int(DIAPHRAGM_IRIS, IRIS_OCTAGONAL);
    optics.set_int(CAMERA_AUTO_FOCUS, 5);
    optics.set_float(CAMERA_TARGET_DIST, 250.0f);
    source.blocks[CAMERA_BLOCK_EXPOSURE].set_int(CAMERA_ISO_FILM, 400);
    source.blocks[CAMERA_BLOCK_EXPOSURE].set_float(CAMERA_SHUTTER_SPEED, 60.0f);
    frame.add_camera("photographic");  // every value at its default: no direction at all

    ozm_scene_c scene;
    trace_lines_c trace;
    scene.from_lvx_scene(&trace, render);
    ASSERT_EQ(scene.count(OZMSDK_ENTITY_CAMERA), 2);
    ozm_entity_camera_c& camera = camera_at(scene, 0);
    EXPECT_STREQ(camera.blocks[0].text(ENTITY_NAME), "Front");
    EXPECT_FLOAT_EQ(camera.O.x, 40.96f);
    EXPECT_FLOAT_EQ(camera.O.y, 0.0f);
    EXPECT_NEAR(camera.X.y, 1.0f, 1e-6f);
    EXPECT_NEAR(camera.Y.x, 1.0f, 1e-6f);
    const pblock_c& entity_optics = camera.blocks[CAMERA_ENTITY_OPTICS];
    EXPECT_FLOAT_EQ(lens_of(entity_optics).block.get_float(LENS_DIAMETER), 35.0f);
    EXPECT_FLOAT_EQ(lens_of(entity_optics).block.get_float(LENS_APERTURE), 24.0f);
    const auto& entity_diaphragm = *static_cast<lvx_diaphragm_c*>(entity_optics.custom_data(CAMERA_ENTITY_DIAPHRAGM));
    EXPECT_FLOAT_EQ(entity_diaphragm.fnumber(), 2.8f);
    EXPECT_EQ(entity_diaphragm.iris(), IRIS_OCTAGONAL);
    EXPECT_EQ(entity_optics.get_int(CAMERA_ENTITY_AUTO_FOCUS), 1);
    EXPECT_FLOAT_EQ(entity_optics.get_float(CAMERA_ENTITY_TARGET_DIST), 250.0f);
    EXPECT_EQ(camera.blocks[CAMERA_ENTITY_EXPOSURE].get_int(CAMERA_ENTITY_ISO), 400);
    EXPECT_FLOAT_EQ(camera.blocks[CAMERA_ENTITY_EXPOSURE].get_float(CAMERA_ENTITY_SHUTTER), 60.0f);
    // A camera without direction gets the renderer's axes, not zero ones.
    const ozm_entity_camera_c& blind = camera_at(scene, 1);
    EXPECT_NEAR(blind.X * blind.X, 1.0f, 1e-5f);
    EXPECT_NEAR(blind.Y * blind.Y, 1.0f, 1e-5f);
    EXPECT_NEAR(blind.X * blind.Y, 0.0f, 1e-5f);

    // Back again, once compiled: camx 1, the direction the camera looks.
    lens_of(camera.blocks[CAMERA_ENTITY_OPTICS]).block.set_float(LENS_DIAMETER, 0.5f);
    scene.compile(&trace);
    lvx_scene_c out;
    ASSERT_TRUE(scene.to_lvx_scene(&trace, out, nullptr));
    ASSERT_EQ(out.frames[0]->cameras.cnt(), 2);
    const lvx_camera_c& back = *out.frames[0]->cameras[0];
    const pblock_c& back_pos = back.blocks[CAMERA_BLOCK_POS];
    EXPECT_STREQ(back_pos.text(CAMERA_ALIAS), "Front");
    EXPECT_FLOAT_EQ(back_pos.get_float(CAMERA_CAMX), 1.0f);
    EXPECT_NEAR(back_pos.get_float(CAMERA_WFWDX), 0.0f, 1e-6f);
    EXPECT_NEAR(back_pos.get_float(CAMERA_WFWDY), 1.0f, 1e-6f);
    EXPECT_NEAR(back_pos.get_float(CAMERA_WFWDZ), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(lens_of(back.blocks[CAMERA_BLOCK_OPTICS]).block.get_float(LENS_DIAMETER), 35.0f);
    EXPECT_EQ(back.blocks[CAMERA_BLOCK_EXPOSURE].get_int(CAMERA_ISO_FILM), 400);
}

// A model at origin at (10, 0, 0) with one triangle over (1, 2, 3),
// (2, 2, 3), (1, 3, 3) on the given shader.
ozm_entity_model_c& add_triangle_model(ozm_scene_c& scene, int32_t shader) {
    const int32_t i = scene.add_entity(OZMSDK_ENTITY_MODEL, "Tri", ozmsdk_vec3_c(10, 0, 0));
    ozm_entity_model_c& model = model_at(scene, i);
    model.create(1);
    ozm_entity_model_mesh_c& mesh = *model.meshes[0];
    mesh.create(3, 1);
    const ozmsdk_vec3_c p[3] = {{1, 2, 3}, {2, 2, 3}, {1, 3, 3}};
    for (int32_t v = 0; v < 3; ++v) {
        mesh.verts[size_t(v)].p = p[v];
        mesh.verts[size_t(v)].n = ozmsdk_vec3_c(0, 0, 1);
        mesh.verts[size_t(v)].uv = ozmsdk_vec2_c(0.5f * float(v), 0.25f);
    }
    mesh.tris[0] = {{0, 2, 1}};
    mesh.shader = shader;
    return model;
}

TEST(SceneLvxExport, WithoutShadersEveryMeshTakesOneDefaultMaterial) {
    ozm_scene_c scene;
    add_triangle_model(scene, -1);
    add_triangle_model(scene, 7);  // past the shader list
    trace_lines_c trace;
    lvx_scene_c render;
    ASSERT_TRUE(scene.to_lvx_scene(&trace, render, nullptr));
    ASSERT_EQ(render.materials.cnt(), 1);
    EXPECT_STREQ(material_name(*render.materials[0]), "Default");
    ASSERT_EQ(render.materials[0]->layer_count(), 1);
    EXPECT_EQ(render.materials[0]->layer(0)->type_id(), LAYER_BASIC);
    ASSERT_EQ(render.frames.cnt(), 1);
    ASSERT_EQ(render.frames[0]->objects.cnt(), 2);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(render.frames[0]->objects[i]->mesh(0)->material, render.materials[0]);
    EXPECT_EQ(render.frames[0]->cameras.cnt(), 0);
    EXPECT_NE(trace.text().find("Adding a default material"), std::string::npos);
}

TEST(SceneLvxExport, ShadersBecomeMaterialsInOrderAndGeometryGoesToWorldSpace) {
    ozm_scene_c scene;
    lvx_scene_c names;
    scene.add_shader(*sample_diffuse(names, "Red", 0x0000FF));
    scene.add_shader(*sample_diffuse(names, "Blue", 0xFF0000));
    add_triangle_model(scene, 1);
    auto& resolution = *static_cast<lvx_resolution_c*>(scene.lvx.custom_data(SCENE_LVX_RESOLUTION));
    resolution.res_block.set_int(RESOLUTION_WIDTH, 320);
    resolution.res_block.set_int(RESOLUTION_HEIGHT, 200);
    scene.skybox->env.set_int(SKYBOX_USE, 7);
    scene.skybox->env.set_int(skybox_env_power_value, 150);
    scene.skybox->bkg.set_int(skybox_bkg_power_value, 30);
    ozm_camera_c viewer;
    viewer.set_O(ozmsdk_vec3_c(40.96f, -81.92f, 0));
    viewer.set_from_dir(ozmsdk_vec3_c(0, 1, 0));

    trace_lines_c trace;
    lvx_scene_c render;
    ASSERT_TRUE(scene.to_lvx_scene(&trace, render, &viewer));
    ASSERT_EQ(render.materials.cnt(), 2);
    EXPECT_STREQ(material_name(*render.materials[0]), "Red");
    EXPECT_STREQ(material_name(*render.materials[1]), "Blue");
    EXPECT_EQ(render.materials[1]->layer_count(), 1);

    const lvx_mesh_c& mesh = *render.frames[0]->objects[0]->mesh(0);
    EXPECT_EQ(mesh.material, render.materials[1]);
    ASSERT_EQ(mesh.vertex_count, 3);
    ASSERT_EQ(mesh.face_count, 1);
    EXPECT_DOUBLE_EQ(mesh.vertices[0].position[0], 11.0);
    EXPECT_DOUBLE_EQ(mesh.vertices[2].position[1], 3.0);
    EXPECT_DOUBLE_EQ(mesh.vertices[1].position[2], 3.0);
    const mesh_face_t& face = mesh.faces[0];
    EXPECT_EQ(face.vertex_index[1], 2);
    EXPECT_DOUBLE_EQ(face.uv[1][0], 1.0);  // of vertex 2
    EXPECT_DOUBLE_EQ(face.uv[2][0], 0.5);
    EXPECT_DOUBLE_EQ(face.normal[0][2], 1.0);

    const auto& output = *static_cast<lvx_resolution_c*>(render.output_block.custom_data(OUTPUT_RESOLUTION));
    EXPECT_EQ(output.width(), 320);
    EXPECT_EQ(output.height(), 200);
    EXPECT_EQ(render.environment_block.get_int(MAPPING_USE), 1);
    EXPECT_FLOAT_EQ(render.environment_block.get_float(MAPPING_POWER), 150.0f);
    EXPECT_FLOAT_EQ(render.background_block.get_float(MAPPING_POWER), 30.0f);
    EXPECT_EQ(render.sky_block.get_int(SCENE_SKY_USE), 0);

    // The viewer's camera, in metres, looking along its Z.
    ASSERT_EQ(render.frames[0]->cameras.cnt(), 1);
    const pblock_c& pos = render.frames[0]->cameras[0]->blocks[CAMERA_BLOCK_POS];
    EXPECT_FLOAT_EQ(pos.get_float(CAMERA_CAMX), 1.0f);
    EXPECT_FLOAT_EQ(pos.get_float(CAMERA_CAMY), -2.0f);
    EXPECT_NEAR(pos.get_float(CAMERA_WFWDY), 1.0f, 1e-6f);
    const std::string text = trace.text();
    EXPECT_NE(text.find("- 2 LUMIVEXON material(s)"), std::string::npos) << text;
    EXPECT_NE(text.find("Adding the default camera"), std::string::npos) << text;
}

class SceneLvxFiles : public temp_folder_test {
protected:
    trace_lines_c trace;
};

TEST_F(SceneLvxFiles, SavedWithoutAViewerOnlyTheCameraEntitiesBecomeCameras) {
    ozm_scene_c scene;
    add_triangle_model(scene, -1);
    scene.add_entity(OZMSDK_ENTITY_CAMERA, "Side", ozmsdk_vec3_c(0, -40.96f, 0));
    scene.compile(&trace);
    ASSERT_TRUE(scene.save_lvx(&trace, at("alone.lvx").c_str(), nullptr)) << trace.text();
    ozm_camera_c viewer;
    // A folder of its own: scenes in one folder share its companion files.
    ASSERT_TRUE(scene.save_lvx(&trace, at("viewer/viewed.lvx").c_str(), &viewer)) << trace.text();

    lvx_scene_c alone, viewed;
    ASSERT_TRUE(alone.load(at("alone.lvx").c_str(), &trace)) << trace.text();
    ASSERT_TRUE(viewed.load(at("viewer/viewed.lvx").c_str(), &trace)) << trace.text();
    ASSERT_EQ(alone.frames[0]->cameras.cnt(), 1);
    EXPECT_STREQ(alone.frames[0]->cameras[0]->blocks[CAMERA_BLOCK_POS].text(CAMERA_ALIAS), "Side");
    EXPECT_FLOAT_EQ(alone.frames[0]->cameras[0]->blocks[CAMERA_BLOCK_POS].get_float(CAMERA_CAMY), -1.0f);
    EXPECT_EQ(viewed.frames[0]->cameras.cnt(), 2);

    // Read back, the file gives one more model and camera.
    ASSERT_TRUE(scene.load_lvx(&trace, at("alone.lvx").c_str())) << trace.text();
    EXPECT_EQ(scene.count(OZMSDK_ENTITY_MODEL), 2);
    EXPECT_EQ(scene.count(OZMSDK_ENTITY_CAMERA), 2);
    EXPECT_EQ(model_at(scene, 1).meshes[0]->uvw_nt(), 1);
    EXPECT_EQ(scene.shaders.size(), 1u);
}

// Meshes name their material in the file: shaders whose materials share a
// name must still bring each mesh back to its own.
TEST_F(SceneLvxFiles, AMeshComesBackOnItsOwnShaderThroughTheFile) {
    ozm_scene_c scene;
    const material_c unnamed;
    ASSERT_EQ(scene.add_shader(unnamed), 0);
    ASSERT_EQ(scene.add_shader(unnamed), 1);
    add_triangle_model(scene, 1);
    scene.compile(&trace);
    ASSERT_TRUE(scene.save_lvx(&trace, at("two.lvx").c_str(), nullptr)) << trace.text();
    ozm_scene_c imported;
    ASSERT_TRUE(imported.load_lvx(&trace, at("two.lvx").c_str())) << trace.text();
    ASSERT_EQ(imported.shaders.size(), 2u);
    ASSERT_EQ(imported.count(OZMSDK_ENTITY_MODEL), 1);
    EXPECT_EQ(model_at(imported, 0).meshes[0]->shader, 1);
}

// The sky crosses whole, through the file and back: its "Use" and every
// value of the atmosphere, with the sun worked out again from them.
TEST_F(SceneLvxFiles, ANonDefaultSkyCrossesWholeInBothDirections) {
    const struct {
        int32_t block, value, set;
    } rows[] = {{SKY_BLOCK_EARTH, SKY_LATDEG, 52}, {SKY_BLOCK_SUN, SKY_HOUR, 7},
                {SKY_BLOCK_GAS, SKY_TURBIDITY, 65}, {SKY_BLOCK_MOON, SKY_MOON_USE, 1}};
    ozm_scene_c scene;
    scene.skybox->sky_block.set_int(SKYBOX_SKY_USE, 1);
    for (const auto& r : rows) {
        ASSERT_NE(scene.skybox->sky.blocks[r.block].get_int(r.value), r.set);
        scene.skybox->sky.blocks[r.block].set_int(r.value, r.set);
    }
    scene.skybox->sky.update();
    lvx_sky_c expected;  // the same values, worked out on their own
    for (const auto& r : rows) expected.blocks[r.block].set_int(r.value, r.set);
    expected.update();
    ASSERT_TRUE(scene.save_lvx(&trace, at("sky.lvx").c_str(), nullptr)) << trace.text();

    lvx_scene_c render;
    ASSERT_TRUE(render.load(at("sky.lvx").c_str(), &trace)) << trace.text();
    EXPECT_EQ(render.sky_block.get_int(SCENE_SKY_USE), 1);
    ozm_scene_c imported;
    ASSERT_TRUE(imported.load_lvx(&trace, at("sky.lvx").c_str())) << trace.text();
    EXPECT_EQ(imported.skybox->sky_block.get_int(SKYBOX_SKY_USE), 1);
    for (const lvx_sky_c* sky : {&render.atmosphere, &imported.skybox->sky}) {
        for (const auto& r : rows) EXPECT_EQ(sky->blocks[r.block].get_int(r.value), r.set) << r.block << " " << r.value;
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(sky->sun_dir[k], expected.sun_dir[k]) << k;
    }
}

TEST_F(SceneLvxFiles, AFileThatCannotBeReadLeavesTheSceneAsItWas) {
    ozm_scene_c scene;
    add_triangle_model(scene, -1);
    EXPECT_FALSE(scene.load_lvx(&trace, at("missing.lvx").c_str()));
    EXPECT_EQ(scene.count(OZMSDK_ENTITY_MODEL), 1);
    EXPECT_TRUE(scene.shaders.empty());
    EXPECT_NE(trace.text().find("Loading LUMIVEXON scene..."), std::string::npos);
}

// The sample scene imported, compiled and exported renders as the file it
// came from: geometry, materials and camera all crossed twice.
TEST_F(SceneLvxFiles, ASampleSceneImportedAndExportedRendersTheSamePicture) {
    const std::string original = std::string(lvx_test_data_dir) + "/scenes/cornell/cornell.lvx";
    ozm_scene_c scene;
    ASSERT_TRUE(scene.load_lvx(&trace, original.c_str())) << trace.text();
    ASSERT_EQ(scene.count(OZMSDK_ENTITY_CAMERA), 1);
    scene.compile(&trace);
    ASSERT_TRUE(scene.save_lvx(&trace, at("again.lvx").c_str(), nullptr)) << trace.text();

    img_c before, after;
    small_render_file(original, before, 1, RENDER_KERNEL_BIDIRECTIONAL);
    small_render_file(at("again.lvx"), after, 1, RENDER_KERNEL_BIDIRECTIONAL);
    ASSERT_FALSE(HasFatalFailure());
    // The picture is not flat: the two side walls show in different colours.
    const auto dominant = [&](int32_t x0, int32_t x1) {
        double sum[3] = {};
        for (int32_t y = 0; y < before.h(); ++y)
            for (int32_t x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) sum[c] += before.pixel_at(x, y)[c];
        return int(std::max_element(sum, sum + 3) - sum);
    };
    EXPECT_NE(dominant(before.w() / 5, before.w() / 4), dominant(3 * before.w() / 4, 4 * before.w() / 5));
    const image_difference_t d = block_mean_difference(before, after, 8);
    EXPECT_LT(d.largest, 8.0);
    EXPECT_LT(d.mean, 1.0);
}

}  // namespace
