#pragma once
// Test support and generator: the material editor's nine test rooms. Each
// is a small closed room lit by a ceiling panel, with objects wearing the
// room's first material "Preview" (the one the editor replaces by the
// edited material), seen by one camera. Rooms differ in what wears it: a
// sphere, a plane, a draped slab, a thick block, a small emitting sphere,
// a sphere under the toon kernel, a shelf of spheres, and two plain rooms
// kept for the user's own.

#include <cstdint>

#include "render/scene/sample_scenes_testing.h"

constexpr int32_t test_room_count = 9;

inline void build_test_room(lvx_scene_c& scene, int32_t room) {
    scene.render_block.set_int(RENDER_CPU_THREADS, 2);
    scene.render_block.set_int(RENDER_KERNEL, room == 5 ? RENDER_KERNEL_TOON : RENDER_KERNEL_BIDIRECTIONAL);
    scene.sky_block.set_int(SCENE_SKY_USE, 0);
    material_c* preview = sample_diffuse(scene, "Preview", 0x808080);  // first: the edited material goes here
    material_c* walls = sample_diffuse(scene, "Walls", room % 2 ? 0xB0B0B0 : 0xC8C0B8);
    material_c* floor = sample_diffuse(scene, "Floor", 0x505860);
    material_c* lamp = sample_material(scene, "Lamp");
    lamp->add_layer_by_name("emitter");
    lamp->layer(0)->blocks[EMITTER_BLOCK_EMISSION].set_float(EMISSION_INTENSITY, 2000.0f);

    lvx_frame_c& frame = *scene.add_frame();
    const double eye[3] = {0, -2.6, 1.3}, target[3] = {0, 0, 0.5};
    sample_camera(frame, eye, target);

    sample_mesh_t shell, ground;
    const double lo[3] = {-2, -3, 0}, hi[3] = {2, 2, 2.4};
    shell.box(lo, hi, true);
    shell.add_to(*sample_object(frame, "Room"), walls);
    const double a[3] = {-1.99, -2.99, 0.001}, b[3] = {1.99, -2.99, 0.001}, c[3] = {1.99, 1.99, 0.001},
                 d[3] = {-1.99, 1.99, 0.001};
    ground.quad(a, b, c, d);
    ground.add_to(*sample_object(frame, "Floor"), floor);

    sample_mesh_t light;
    const double la[3] = {-0.6, -0.6, 2.39}, lb[3] = {-0.6, 0.6, 2.39}, lc[3] = {0.6, 0.6, 2.39},
                 ld[3] = {0.6, -0.6, 2.39};
    light.quad(la, lb, lc, ld);  // facing down
    light.add_to(*sample_object(frame, "Lamp"), lamp);

    sample_mesh_t worn;
    switch (room) {
    case 1: {  // a plane tilted toward the camera
        const double pa[3] = {-0.8, -0.2, 0.05}, pb[3] = {0.8, -0.2, 0.05}, pc[3] = {0.8, 0.6, 1.0},
                     pd[3] = {-0.8, 0.6, 1.0};
        worn.quad(pa, pb, pc, pd);
        break;
    }
    case 2: {  // a slab draped over a block
        const double blo[3] = {-0.7, -0.4, 0}, bhi[3] = {0.7, 0.4, 0.45};
        worn.box(blo, bhi, false);
        break;
    }
    case 3: {  // a thick block
        const double blo[3] = {-0.45, -0.45, 0}, bhi[3] = {0.45, 0.45, 0.9};
        worn.box(blo, bhi, false);
        break;
    }
    case 4: {  // a small sphere
        const double centre[3] = {0, 0, 0.3};
        worn.sphere(centre, 0.3, 2);
        break;
    }
    case 6: {  // a shelf of three spheres
        for (int32_t k = -1; k <= 1; ++k) {
            const double centre[3] = {0.75 * k, 0, 0.3};
            worn.sphere(centre, 0.3, 2);
        }
        break;
    }
    default: {  // a sphere
        const double centre[3] = {0, 0, 0.5};
        worn.sphere(centre, 0.5, 2);
        break;
    }
    }
    worn.add_to(*sample_object(frame, "Preview"), preview);
}
