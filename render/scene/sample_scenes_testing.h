#pragma once
// Test support: the small hand-made scenes kept in testdata/scenes, built
// in memory. sample_scenes_test compares the kept copies with freshly built
// ones and, with LVX_WRITE_SAMPLE_SCENES set, writes them anew.
//
// Lengths are in metres here and turned into scene units (z up).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/material/layer_basic.h"
#include "render/material/layer_emitter.h"
#include "render/material/material.h"
#include "render/material/scene_units.h"
#include "render/scene/camera.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "render/scene/sky.h"

// Triangles with per-corner normals and uvs, gathered before they become
// one mesh.
struct sample_mesh_t {
    struct corner_t {
        double p[3], n[3], uv[2];
    };
    std::vector<corner_t> corners;  // three per face, unshared

    void triangle(const corner_t& a, const corner_t& b, const corner_t& c) {
        corners.push_back(a);
        corners.push_back(b);
        corners.push_back(c);
    }
    // A flat quad a, b, c, d (counter-clockwise seen from where its normal
    // points), uvs over the whole quad.
    void quad(const double a[3], const double b[3], const double c[3], const double d[3]) {
        double u[3], v[3], n[3];
        for (int i = 0; i < 3; ++i) {
            u[i] = b[i] - a[i];
            v[i] = d[i] - a[i];
        }
        n[0] = u[1] * v[2] - u[2] * v[1];
        n[1] = u[2] * v[0] - u[0] * v[2];
        n[2] = u[0] * v[1] - u[1] * v[0];
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& x : n) x /= l;
        auto corner = [&](const double p[3], double s, double t) {
            return corner_t{{p[0], p[1], p[2]}, {n[0], n[1], n[2]}, {s, t}};
        };
        triangle(corner(a, 0, 0), corner(b, 1, 0), corner(c, 1, 1));
        triangle(corner(a, 0, 0), corner(c, 1, 1), corner(d, 0, 1));
    }
    // An axis-aligned box from lo to hi, faces outwards or, for a room,
    // inwards.
    void box(const double lo[3], const double hi[3], bool inwards) {
        const double x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
        const double faces[6][4][3] = {
            {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},  // bottom
            {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},  // top
            {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},  // front
            {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}},  // back
            {{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}},  // left
            {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},  // right
        };
        for (const auto& f : faces) {
            if (inwards)
                quad(f[3], f[2], f[1], f[0]);
            else
                quad(f[0], f[1], f[2], f[3]);
        }
    }
    // A sphere subdivided from an icosahedron, smooth normals and planar
    // uvs. Only square roots, so every platform makes the same numbers.
    void sphere(const double centre[3], double radius, int32_t subdivisions) {
        struct dir_t {
            double v[3];
        };
        auto unit = [](double x, double y, double z) {
            const double l = std::sqrt(x * x + y * y + z * z);
            return dir_t{{x / l, y / l, z / l}};
        };
        const double g = (1.0 + std::sqrt(5.0)) / 2.0;
        const dir_t ico[12] = {unit(-1, g, 0), unit(1, g, 0),  unit(-1, -g, 0), unit(1, -g, 0),
                               unit(0, -1, g), unit(0, 1, g),  unit(0, -1, -g), unit(0, 1, -g),
                               unit(g, 0, -1), unit(g, 0, 1),  unit(-g, 0, -1), unit(-g, 0, 1)};
        const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                  {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                  {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                  {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
        std::vector<dir_t> tris;
        for (const auto& f : faces)
            for (int c = 0; c < 3; ++c) tris.push_back(ico[f[c]]);
        for (int32_t s = 0; s < subdivisions; ++s) {
            std::vector<dir_t> finer;
            for (size_t t = 0; t < tris.size(); t += 3) {
                const dir_t &a = tris[t], &b = tris[t + 1], &c = tris[t + 2];
                const dir_t ab = unit(a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2]);
                const dir_t bc = unit(b.v[0] + c.v[0], b.v[1] + c.v[1], b.v[2] + c.v[2]);
                const dir_t ca = unit(c.v[0] + a.v[0], c.v[1] + a.v[1], c.v[2] + a.v[2]);
                for (const dir_t& d : {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca}) finer.push_back(d);
            }
            tris.swap(finer);
        }
        auto corner = [&](const dir_t& n) {
            return corner_t{{centre[0] + radius * n.v[0], centre[1] + radius * n.v[1], centre[2] + radius * n.v[2]},
                            {n.v[0], n.v[1], n.v[2]},
                            {0.5 + 0.5 * n.v[0], 0.5 + 0.5 * n.v[1]}};
        };
        for (size_t t = 0; t < tris.size(); t += 3) triangle(corner(tris[t]), corner(tris[t + 1]), corner(tris[t + 2]));
    }

    // Into a new mesh of the object, in scene units.
    void add_to(lvx_object_c& object, material_c* material) const {
        lvx_mesh_c* mesh = object.add_mesh(material);
        const int32_t n = int32_t(corners.size());
        mesh->allocate(n, n / 3);
        for (int32_t i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) mesh->vertices[i].position[c] = corners[i].p[c] * units_per_metre;
            mesh_face_t& face = mesh->faces[i / 3];
            face.vertex_index[i % 3] = i;
            std::memcpy(face.normal[i % 3], corners[i].n, sizeof corners[i].n);
            std::memcpy(face.uv[i % 3], corners[i].uv, sizeof corners[i].uv);
        }
        mesh->build_tangents();
    }
};

inline lvx_object_c* sample_object(lvx_frame_c& frame, const char* alias) {
    auto* object = new lvx_object_c;
    object->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, alias);
    frame.add_object(object);
    return object;
}

// A camera at `at` looking towards `target` (metres), level.
inline void sample_camera(lvx_frame_c& frame, const double at[3], const double target[3]) {
    lvx_camera_c* camera = frame.add_camera("photographic");
    pblock_c& pos = camera->blocks[CAMERA_BLOCK_POS];
    double f[3] = {target[0] - at[0], target[1] - at[1], target[2] - at[2]};
    const double l = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& x : f) x /= l;
    const double h = std::sqrt(f[0] * f[0] + f[1] * f[1]);
    pos.set_text(CAMERA_ALIAS, "Camera");
    pos.set_float(CAMERA_CAMX, float(at[0]));
    pos.set_float(CAMERA_CAMY, float(at[1]));
    pos.set_float(CAMERA_CAMZ, float(at[2]));
    pos.set_float(CAMERA_WFWDX, float(f[0]));
    pos.set_float(CAMERA_WFWDY, float(f[1]));
    pos.set_float(CAMERA_WFWDZ, float(f[2]));
    pos.set_float(CAMERA_STRFX, float(f[1] / h));
    pos.set_float(CAMERA_STRFY, float(-f[0] / h));
    pos.set_float(CAMERA_STRFZ, 0.0f);
    camera->blocks[CAMERA_BLOCK_OPTICS].set_float(CAMERA_TARGET_DIST, float(l * 100.0));
}

// A new material whose alias is its name, as a user names each material:
// saved into a material library, each takes a file of its own.
inline material_c* sample_material(lvx_scene_c& scene, const char* name) {
    material_c* material = scene.get_material(name);
    material->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, name);
    return material;
}

// The reflectance of a sample_diffuse material, 0xBBGGRR.
inline void set_sample_reflectance(material_c& material, uint32_t rgb) {
    auto* colour = static_cast<spectrum_value_t*>(
        material.layer(0)->blocks[BASIC_BLOCK_REFLECTANCE].custom_data(REFLECTANCE_COLOR0));
    colour->mode = SPECTRUM_MODE_RGBSL;
    colour->rgb = rgb;
    colour->update_spectrum();
}

inline material_c* sample_diffuse(lvx_scene_c& scene, const char* name, uint32_t rgb) {
    material_c* material = sample_material(scene, name);
    material->add_layer_by_name("basic");
    set_sample_reflectance(*material, rgb);
    return material;
}

inline void sample_settings(lvx_scene_c& scene, const char* name) {
    scene.output_block.set_int(OUTPUT_USE_RGB, 1);
    scene.output_block.set_text(OUTPUT_RGB, (std::string(name) + ".png").c_str());
    scene.render_block.set_int(RENDER_CPU_THREADS, 4);
    scene.render_block.set_int(RENDER_USE_SEED, 1);
}

// A closed 4 x 5 x 2.7 m room, white walls, a 1 m box, a ceiling lamp on
// light layer 1; the sky is off.
inline void build_room_scene(lvx_scene_c& scene) {
    sample_settings(scene, "room");
    scene.sky_block.set_int(SCENE_SKY_USE, 0);
    material_c* walls = sample_diffuse(scene, "Walls", 0xD0D0D0);
    material_c* box = sample_diffuse(scene, "Box", 0x3050B0);
    material_c* lamp = sample_material(scene, "Lamp");
    lamp->add_layer_by_name("emitter");
    lamp->layer(0)->blocks[EMITTER_BLOCK_EMISSION].set_float(EMISSION_INTENSITY, 400.0f);

    lvx_frame_c& frame = *scene.add_frame();
    const double eye[3] = {-1.5, -2.2, 1.5}, target[3] = {0.5, 0.8, 0.6};
    sample_camera(frame, eye, target);

    sample_mesh_t room;
    const double lo[3] = {-2, -2.5, 0}, hi[3] = {2, 2.5, 2.7};
    room.box(lo, hi, true);
    room.add_to(*sample_object(frame, "Room"), walls);

    sample_mesh_t cube;
    const double blo[3] = {0, 0.3, 0}, bhi[3] = {1, 1.3, 1};
    cube.box(blo, bhi, false);
    cube.add_to(*sample_object(frame, "Box"), box);

    sample_mesh_t panel;
    const double a[3] = {-0.5, -0.5, 2.69}, b[3] = {-0.5, 0.5, 2.69}, c[3] = {0.5, 0.5, 2.69}, d[3] = {0.5, -0.5, 2.69};
    panel.quad(a, b, c, d);  // facing down
    lvx_object_c* light = sample_object(frame, "Lamp");
    light->blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_BLENDING, 1);
    panel.add_to(*light, lamp);
}

// A 40 m ground with a few blocks in the afternoon sun of the physical sky.
inline void build_outdoor_scene(lvx_scene_c& scene) {
    sample_settings(scene, "outdoor");
    scene.atmosphere.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, 16);
    scene.atmosphere.update();
    material_c* ground = sample_diffuse(scene, "Ground", 0x507050);
    material_c* stone = sample_diffuse(scene, "Stone", 0xA09080);

    lvx_frame_c& frame = *scene.add_frame();
    const double eye[3] = {-9, -12, 2.2}, target[3] = {0, 0, 1};
    sample_camera(frame, eye, target);

    sample_mesh_t floor;
    const double a[3] = {-20, -20, 0}, b[3] = {20, -20, 0}, c[3] = {20, 20, 0}, d[3] = {-20, 20, 0};
    floor.quad(a, b, c, d);
    floor.add_to(*sample_object(frame, "Ground"), ground);

    sample_mesh_t blocks;
    for (int32_t i = 0; i < 3; ++i) {
        const double lo[3] = {-3.0 + 2.5 * i, -1.0 + i, 0}, hi[3] = {-2.0 + 2.5 * i, 0.0 + i, 1.0 + i};
        blocks.box(lo, hi, false);
    }
    blocks.add_to(*sample_object(frame, "Blocks"), stone);
}

// A glass ball on a grey floor under the physical sky.
inline void build_glass_scene(lvx_scene_c& scene) {
    sample_settings(scene, "glass");
    material_c* floor_material = sample_diffuse(scene, "Floor", 0x808080);
    material_c* glass = sample_material(scene, "Glass");
    glass->add_layer_by_name("basic");
    layer_c* layer = glass->layer(0);
    layer->blocks[BASIC_BLOCK_TRANSMITTANCE].set_int(TRANSMITTANCE_MODE, TRANSMITTANCE_DIELECTRIC);
    layer->blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, 0.0f);

    lvx_frame_c& frame = *scene.add_frame();
    const double eye[3] = {0, -3, 1.0}, target[3] = {0, 0, 0.5};
    sample_camera(frame, eye, target);

    sample_mesh_t floor;
    const double a[3] = {-5, -5, 0}, b[3] = {5, -5, 0}, c[3] = {5, 5, 0}, d[3] = {-5, 5, 0};
    floor.quad(a, b, c, d);
    floor.add_to(*sample_object(frame, "Floor"), floor_material);

    sample_mesh_t ball;
    const double centre[3] = {0, 0, 0.5};
    ball.sphere(centre, 0.5, 2);
    ball.add_to(*sample_object(frame, "Ball"), glass);
}

// The Cornell box: a 2 m cube open towards the camera, white floor,
// ceiling and back wall, red left and green right wall, a short and a tall
// white block turned about 16 degrees either way, and a square lamp under
// the ceiling on light layer 1; the sky is off.
inline void build_cornell_scene(lvx_scene_c& scene) {
    sample_settings(scene, "cornell");
    scene.sky_block.set_int(SCENE_SKY_USE, 0);
    // Colours are 0xBBGGRR.
    material_c* white = sample_diffuse(scene, "White", 0xB4B4B4);
    material_c* red = sample_diffuse(scene, "Red", 0x1818A0);
    material_c* green = sample_diffuse(scene, "Green", 0x18A018);
    material_c* lamp = sample_material(scene, "Lamp");
    lamp->add_layer_by_name("emitter");
    lamp->layer(0)->blocks[EMITTER_BLOCK_EMISSION].set_float(EMISSION_INTENSITY, 200.0f);

    lvx_frame_c& frame = *scene.add_frame();
    const double eye[3] = {0, -3.9, 1}, target[3] = {0, 0, 1};
    sample_camera(frame, eye, target);

    const double x0 = -1, x1 = 1, y0 = -1, y1 = 1, z1 = 2;
    auto point = [](double x, double y, double z) { return std::vector<double>{x, y, z}; };
    auto quad = [](sample_mesh_t& mesh, const std::vector<double>& a, const std::vector<double>& b,
                   const std::vector<double>& c, const std::vector<double>& d) {
        mesh.quad(a.data(), b.data(), c.data(), d.data());
    };
    sample_mesh_t walls;
    quad(walls, point(x0, y0, 0), point(x1, y0, 0), point(x1, y1, 0), point(x0, y1, 0));    // floor
    quad(walls, point(x0, y0, z1), point(x0, y1, z1), point(x1, y1, z1), point(x1, y0, z1));  // ceiling
    quad(walls, point(x0, y1, 0), point(x1, y1, 0), point(x1, y1, z1), point(x0, y1, z1));  // back
    walls.add_to(*sample_object(frame, "Walls"), white);
    sample_mesh_t left;
    quad(left, point(x0, y0, 0), point(x0, y1, 0), point(x0, y1, z1), point(x0, y0, z1));
    left.add_to(*sample_object(frame, "Left"), red);
    sample_mesh_t right;
    quad(right, point(x1, y1, 0), point(x1, y0, 0), point(x1, y0, z1), point(x1, y1, z1));
    right.add_to(*sample_object(frame, "Right"), green);

    // A block of half side h and height z centred at (cx, cy), turned by
    // the rotation (c, s) = (24, 7) / 25 or its inverse: exact arithmetic,
    // the same numbers on every platform.
    auto block = [&](sample_mesh_t& mesh, double cx, double cy, double h, double z, double s) {
        const double c = 24.0 / 25.0;
        std::vector<double> base[4], top[4];
        const double corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        for (int k = 0; k < 4; ++k) {
            const double x = cx + c * corners[k][0] - s * corners[k][1];
            const double y = cy + s * corners[k][0] + c * corners[k][1];
            base[k] = point(x, y, 0);
            top[k] = point(x, y, z);
        }
        quad(mesh, top[0], top[1], top[2], top[3]);
        for (int k = 0; k < 4; ++k) quad(mesh, base[k], base[(k + 1) % 4], top[(k + 1) % 4], top[k]);
    };
    sample_mesh_t blocks;
    block(blocks, 0.35, -0.3, 0.3, 0.6, -7.0 / 25.0);
    block(blocks, -0.35, 0.3, 0.3, 1.2, 7.0 / 25.0);
    blocks.add_to(*sample_object(frame, "Blocks"), white);

    sample_mesh_t panel;
    quad(panel, point(-0.25, -0.25, 1.99), point(-0.25, 0.25, 1.99), point(0.25, 0.25, 1.99),
         point(0.25, -0.25, 1.99));  // facing down
    lvx_object_c* light = sample_object(frame, "Lamp");
    light->blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_BLENDING, 1);
    panel.add_to(*light, lamp);
}

struct sample_scene_t {
    const char* name;
    void (*build)(lvx_scene_c&);
};

inline constexpr sample_scene_t sample_scenes[] = {
    {"room", build_room_scene},
    {"outdoor", build_outdoor_scene},
    {"glass", build_glass_scene},
    {"cornell", build_cornell_scene},
};
