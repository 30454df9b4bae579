// Turning the current frame into render-ready data before the workers
// start, and letting it go once they have been joined.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/clock.h"
#include "foundation/trace.h"
#include "render/engine/context.h"
#include "render/engine/kdtree.h"
#include "render/frame/frame_format.h"
#include "render/material/material.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "render/scene/unreadable_textures.h"

namespace {

// The render block's channel switches in the order the log lists them,
// with the frame channel each one asks for (Color's is always on).
struct channel_switch_t {
    RENDER_VALUE row;
    const char* code;
    FRAME_CHANNEL channel;
};

constexpr channel_switch_t channel_switches[] = {
    {RENDER_COLOR, " C", FRAME_CHANNEL_LAYER0},
    {RENDER_ALPHA, " A", FRAME_CHANNEL_ALPHA},
    {RENDER_DEPTH, " D", FRAME_CHANNEL_DEPTH},
    {RENDER_NORMALS, " N", FRAME_CHANNEL_NORMAL},
    {RENDER_OBJECT_ID, " O", FRAME_CHANNEL_OBJECT_ID},
    {RENDER_MATERIAL_ID, " M", FRAME_CHANNEL_MATERIAL_ID},
    {RENDER_VELOCITY, " V", FRAME_CHANNEL_VELOCITY},
    {RENDER_MASK, " MK", FRAME_CHANNEL_MASK},
    {RENDER_AO, " AO", FRAME_CHANNEL_AO},
    {RENDER_MATTE, " MS", FRAME_CHANNEL_MATTE},
};

// Layers outside 0..9 enable nothing.
void enable_layer(channel_enables_t* enables, int32_t layer) {
    if (layer >= 0 && layer < frame_light_layers) enables->channel[FRAME_CHANNEL_LAYER0 + layer] = 1;
}

// Cells along each side of the grid that aims the sun's light paths.
constexpr int32_t sun_aiming_grid = 256;

float seconds_since(int32_t start) { return float(get_tick_count() - start) / 1000.0f; }

bool included(const lvx_object_c* object) {
    return object->blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_EXCLUDE) != EXCLUDE_ALL;
}

template <class F>
void for_each_mesh(const lvx_object_c* object, F f) {
    for (list_node_t* node = object->meshes.first; node; node = node->next) f(*static_cast<lvx_mesh_c**>(node->data));
}

lvx_camera_c* camera_at(const lvx_frame_c* frame, int32_t index) {
    return frame && index >= 0 && index < frame->cameras.cnt() ? frame->cameras[index] : nullptr;
}

}  // namespace

void lvx_scene_c::render_channels(channel_enables_t* enables, int32_t frame_index) const {
    std::memset(enables->channel, 0, sizeof(enables->channel));
    enables->channel[FRAME_CHANNEL_LAYER0] = 1;
    if (frame_index < 0 || frame_index >= frames.cnt()) return;  // nothing renders
    const lvx_frame_c* frame = frames[frame_index];
    for (const lvx_object_c* object : frame->objects)
        if (included(object)) enable_layer(enables, object->blocks[OBJECT_BLOCK_OBJECT].get_int(OBJECT_BLENDING));
    enable_layer(enables, atmosphere.blocks[SKY_BLOCK_SUN].get_int(SKY_BLENDING));
    for (const channel_switch_t& s : channel_switches)
        if (render_block.get_int(s.row)) enables->channel[s.channel] = 1;
}

void lvx_scene_c::hand_over_film_iso(lvx_context_c* host) {
    const lvx_camera_c* camera = camera_at(current(), current_camera);
    if (!camera) return;
    if (host)
        host->take_film_iso(tonemap, camera->iso());
    else
        tonemap.set_film_iso(camera->iso());
}

void lvx_scene_c::prepare_render(trace_c* trace, channel_enables_t* enables, lvx_context_c* host) {
    trace_null_c quiet;
    if (!trace) trace = &quiet;
    // A second preparation without a release would leak the tree and list
    // every emitter twice.
    release_render_data();

    trace->printf("Loading scene...");
    trace->printf(" ");
    render_channels(enables);

    trace->printf("Validating materials...");
    const int32_t validation_start = get_tick_count();
    lvx_frame_c* frame = current();
    if (frame) {
        // Cameras blur towards the next frame's camera, so that one is
        // updated first.
        if (current_frame + 1 < frames.cnt())
            for (lvx_camera_c* camera : frames[current_frame + 1]->cameras) camera->update();
        for (lvx_camera_c* camera : frame->cameras) camera->update();
        // Kernels read every hit's material: a mesh built without one
        // renders with the default material the scene files give it.
        for (lvx_object_c* object : frame->objects) {
            if (!included(object)) continue;
            for_each_mesh(object, [&](lvx_mesh_c* mesh) {
                if (!mesh->material) mesh->material = resolve_material("", trace);
            });
        }
    }
    for (material_c* material : materials) material->prepare();
    warn_unreadable_textures(*this, *trace);
    trace->printf("Validation time: %.1fs", seconds_since(validation_start));
    trace->printf(" ");

    bbox.reset();
    if (!frame) return;  // nothing to render; the render job needs a frame

    int32_t triangles = 0;
    int32_t emitter_triangles = 0;
    for (lvx_object_c* object : frame->objects) {
        object->update();
        if (!included(object)) continue;
        for_each_mesh(object, [&](lvx_mesh_c* mesh) {
            const int32_t faces = mesh->geometry().face_count;
            if (mesh->material && (mesh->material->flags & MATERIAL_EMITTER)) {
                emitter_meshes.add(mesh);
                emitter_triangles += faces;
            }
            triangles += faces;
        });
        // An object without faces has no box; its zeros would stretch the
        // scene's box to the origin.
        if (object->bbox.empty) continue;
        bbox.add_point(object->bbox.min);
        bbox.finish();
        bbox.add_point(object->bbox.max);
        bbox.finish();
    }
    bbox.print(trace);
    trace->printf(" ");

    trace->printf("Processing scene...");
    const int32_t process_start = get_tick_count();
    atmosphere.set_frame(current_frame);
    lvx_camera_c* camera = camera_at(frame, current_camera);
    hand_over_film_iso(host);
    // Render-time geometry (displacement shells, instance boxes) replaces
    // the meshes' own faces in the tree. Instancing objects come last, so
    // that their boxes enclose their sources' shells.
    int64_t render_triangles = 0;
    for (const bool instancing : {false, true})
        for (lvx_object_c* object : frame->objects) {
            const bool shows = object->blocks[OBJECT_BLOCK_OBJECT].get_int(OBJECT_USE_INSTANCE) != 0;
            if (included(object) && shows == instancing) render_triangles += object->prepare_render(trace);
        }
    emitters.build(trace, emitter_meshes);
    sun.build(trace, this, sun_aiming_grid);
    environment_map.build(trace, *this);
    trace->printf("Process time: %.1fs", seconds_since(process_start));
    trace->printf(" ");

    material_count = materials.cnt();
    trace->printf("[B]- Materials: %d", material_count);
    object_count = frame->objects.cnt();
    trace->printf("[B]- Objects  : %d / %d", object_count, emitter_meshes.cnt());
    triangle_count = triangles;
    emitter_triangle_count = emitter_triangles;
    trace->printf("[B]- Triangles: %d / %d", triangle_count, emitter_triangle_count);
    char layers[frame_light_layers + 1] = {};
    for (int32_t i = 0; i < frame_light_layers; ++i) layers[i] = enables->channel[FRAME_CHANNEL_LAYER0 + i] ? 'x' : 'o';
    trace->printf("[B]- Blending : %s", layers);

    std::string channels = "[B]- Channels :";
    bool any = false;
    for (const channel_switch_t& s : channel_switches) {
        if (!render_block.get_int(s.row)) continue;
        channels += s.code;
        any = true;
    }
    if (any) {
        trace->printf("%s", channels.c_str());
        trace->printf(" ");
    }

    kdtree = new lvx_kdtree_c;
    kdtree->build_scene(trace, this, int32_t(std::min<int64_t>(render_triangles, INT32_MAX)));
    // Focus found on the tree, before any worker reads the camera.
    if (camera) camera->resolve_focus(*kdtree);
    trace->printf(" ");
}

void lvx_scene_c::release_render_data() {
    emitter_meshes.resize(0);
    emitters.clear();
    environment_map.clear();
    sun.clear();
    delete kdtree;
    kdtree = nullptr;
    if (lvx_frame_c* frame = current())
        for (lvx_object_c* object : frame->objects) object->release_render_data();
}
