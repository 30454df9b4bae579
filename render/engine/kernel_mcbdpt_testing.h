#pragma once
// Test support for the bidirectional kernel: a scene of flat quads with
// diffuse and emitting materials, prepared as a render prepares it, a
// photographic camera, a host with a frame, and one worker.

#include <cmath>
#include <cstdint>
#include <memory>

#include "render/engine/context.h"
#include "render/engine/kdtree.h"
#include "render/engine/kernel_mcbdpt.h"
#include "render/engine/pixel_sample.h"
#include "render/engine/render_setup.h"
#include "render/engine/sample_block_counter.h"
#include "render/engine/thread.h"
#include "render/frame/frame.h"
#include "render/material/layer.h"
#include "render/material/layer_basic.h"
#include "render/material/material.h"
#include "render/material/vec3.h"
#include "render/scene/camera.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

// Keeps a frame for the splat's sizes and drops the values: tests read the
// worker's light-sample records instead.
class bdpt_test_host_c : public lvx_context_c {
public:
    bool create_frame(int32_t width, int32_t height, const channel_enables_t& enables) override {
        return buffer.create(FRAME_STORAGE_FULL, width, height, 1, &enables);
    }
    void add_color(int32_t, FRAME_CHANNEL, int32_t, int32_t, const color3_t&) override {}
    void add_splat(int32_t, FRAME_CHANNEL, int32_t, int32_t, const color3_t&) override {}
    void add_weight(int32_t, int32_t, int32_t, float) override {}
    void set_vector(int32_t, FRAME_CHANNEL, int32_t, int32_t, float, float, float) override {}
    void set_scalar(int32_t, FRAME_CHANNEL, int32_t, int32_t, float) override {}
    void sample_done(int32_t, int32_t, int32_t) override {}
    frame_c* frame() override { return &buffer; }
    void flush_output(int32_t) override {}
    int32_t set_state(int32_t) override { return 0; }

    frame_c buffer;
};

// The quad x0..x1 by y0..y1 at height z, facing up or down.
inline void horizontal(double (&q)[4][3], double x0, double x1, double y0, double y1, double z, bool up) {
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int c = 0; c < 4; ++c) {
        const int k = up ? c : 3 - c;
        q[k][0] = corners[c][0];
        q[k][1] = corners[c][1];
        q[k][2] = z;
    }
}

inline spectrum_t flat(double value) {
    spectrum_t s;
    for (double& band : s.v) band = value;
    return s;
}

class bdpt_test_scene_c {
public:
    static constexpr int32_t width = 32;
    static constexpr int32_t height = 24;

    bdpt_test_scene_c() {
        frame = scene.add_frame();
        camera = static_cast<lvx_camera_photographic_c*>(frame->add_camera("photographic"));
        scene.sky_block.set_int(SCENE_SKY_USE, 0);
        channel_enables_t enables{};
        for (int32_t i = 0; i < 10; ++i) enables.channel[FRAME_CHANNEL_LAYER0 + i] = 1;
        host.create_frame(width, height, enables);
    }

    // A diffuse material of a flat albedo.
    material_c* diffuse(const char* name, double albedo) {
        material_c* material = scene.get_material(name);
        material->add_layer(LAYER_BASIC);
        albedos.push_back({material, albedo});
        return material;
    }
    // An emitting material at its default power; one_sided hides its back.
    material_c* emitter(const char* name, bool one_sided) {
        material_c* material = scene.get_material(name);
        material->add_layer(LAYER_EMITTER);
        material->blocks[MATERIAL_BLOCK_PARAMS].set_int(PARAMS_TWOSIDED, one_sided ? 0 : 1);
        return material;
    }

    // The quad p0 p1 p2 p3 as two triangles, its front where (p1 - p0) x
    // (p2 - p0) points; one object of light layer `layer`.
    lvx_object_c* add_quad(material_c* material, const double (&p)[4][3], int32_t layer = 0) {
        auto* object = new lvx_object_c();
        object->blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_BLENDING, layer);
        lvx_mesh_c* mesh = object->add_mesh(material);
        mesh->allocate(4, 2);
        double e1[3], e2[3], n[3];
        for (int i = 0; i < 3; ++i) {
            e1[i] = p[1][i] - p[0][i];
            e2[i] = p[2][i] - p[0][i];
        }
        vec3_cross(e1, e2, n);
        vec3_normalise(n);
        vec3_normalise(e1);
        for (int32_t c = 0; c < 4; ++c) {
            for (int i = 0; i < 3; ++i) {
                mesh->vertices[c].position[i] = p[c][i];
                mesh->vertices[c].tangent_u[i] = e1[i];
            }
            vec3_cross(n, e1, mesh->vertices[c].tangent_v);
        }
        const int32_t corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int32_t f = 0; f < 2; ++f) {
            mesh_face_t& face = mesh->faces[f];
            for (int32_t c = 0; c < 3; ++c) {
                face.vertex_index[c] = corners[f][c];
                face.uv[c][0] = corners[f][c] == 1 || corners[f][c] == 2 ? 1 : 0;
                face.uv[c][1] = corners[f][c] >= 2 ? 1 : 0;
                for (int i = 0; i < 3; ++i) face.normal[c][i] = n[i];
            }
        }
        frame->add_object(object);
        return object;
    }

    // Camera position and target in scene units, the image's x axis level.
    void look(const double (&from)[3], const double (&at)[3]) {
        double forward[3] = {at[0] - from[0], at[1] - from[1], at[2] - from[2]};
        vec3_normalise(forward);
        const double z[3] = {0, 0, 1};
        double right[3];
        vec3_cross(forward, z, right);
        vec3_normalise(right);
        pblock_c& pos = camera->blocks[CAMERA_BLOCK_POS];
        for (int i = 0; i < 3; ++i) {
            pos.set_float(CAMERA_CAMX + i, float(from[i] / 40.96));
            pos.set_float(CAMERA_WFWDX + i, float(forward[i]));
            pos.set_float(CAMERA_STRFX + i, float(right[i]));
        }
    }

    // Prepares the scene as a render does, builds the emitter sampler and
    // starts the kernel's render.
    void prepare(int32_t paths = 0) {
        // The colours first: the render's preparation reads them.
        for (const auto& [material, albedo] : albedos) {
            auto* color = static_cast<spectrum_value_t*>(
                material->layer(0)->blocks[BASIC_BLOCK_REFLECTANCE].custom_data(REFLECTANCE_COLOR0));
            color->spectrum = flat(albedo);
        }
        channel_enables_t enables;
        scene.prepare_render(nullptr, &enables);
        scene.emitters.build(nullptr, scene.emitter_meshes);
        kernel.settings.set_int(UNBIASED_PATHS, paths);
        kernel.begin_render();
        setup = read_render_setup(scene);
        worker.setup = &setup;
    }

    // A sample at the film position, its camera ray, then the kernel.
    pixel_sample_t render_at(double fx, double fy) {
        pixel_sample_t sample = at(fx, fy);
        worker.sampler.next_sample();
        double origin[3], direction[3];
        camera->primary_ray(worker, origin, direction, sample);
        kernel.render_sample(worker, sample, origin, direction, camera_weight);
        return sample;
    }

    static pixel_sample_t at(double fx, double fy) {
        pixel_sample_t sample;
        sample.film_x = fx;
        sample.film_y = fy;
        sample.pixel_x = int32_t(std::floor(fx));
        sample.pixel_y = int32_t(std::floor(fy));
        sample.frame_width = width;
        sample.frame_height = height;
        return sample;
    }

    lvx_scene_c scene;
    lvx_frame_c* frame = nullptr;
    lvx_camera_photographic_c* camera = nullptr;
    std::vector<std::pair<material_c*, double>> albedos;
    lvx_kernel_mcbdpt_c kernel{&scene};
    bdpt_test_host_c host;
    sample_block_counter_c blocks;
    render_setup_t setup;
    lvx_thread_c worker{&blocks, 11, &scene, &host, nullptr, 0};
    spectrum_t camera_weight = flat(0.5);
};
