/*
 * Builds a frame's lists of cameras and objects, which the frame owns and deletes, finds objects
 * by alias, frees their arrays once the frame stops being current, and names the frame's companion
 * files from a folder and a frame number.
 */
#include "render/scene/frame.h"

#include "foundation/path.h"
#include "render/scene/camera.h"
#include "render/scene/object.h"
#include "render/scene/scene_names.h"

lvx_frame_c::~lvx_frame_c() {
    for (lvx_object_c* object : objects) delete object;
    for (lvx_camera_c* camera : cameras) delete camera;
}

lvx_camera_c* lvx_frame_c::add_camera(const char* type) {
    if (!type || !same_name(type, "photographic")) return nullptr;
    lvx_camera_c* camera = new lvx_camera_photographic_c;
    // The camera takes the frame's scene pointer as it stands now, so a camera added before the
    // frame has a scene keeps null.
    camera->scene = scene;
    cameras.add(camera);
    return camera;
}

void lvx_frame_c::add_object(lvx_object_c* object) {
    object->scene = scene;
    objects.add(object);
}

lvx_object_c* lvx_frame_c::find_object(const char* alias) const {
    if (!alias) return nullptr;
    for (lvx_object_c* object : objects)
        if (same_name(object->blocks[OBJECT_BLOCK_OBJECT].text(OBJECT_ALIAS), alias)) return object;
    return nullptr;
}

void lvx_frame_c::deactivate() {
    if (companion_prefix.empty()) return;  // nothing to read the arrays back from
    for (lvx_object_c* object : objects) object->release_meshes();
}

str_c lvx_frame_c::companion_prefix_of(const char* folder, int32_t frame_index) {
    // Frame 12 of "scenes/demo/" gives "scenes/demo/\frames\frame_012_" before conversion; %03d
    // pads the number to three digits.
    str_c prefix("%s\\frames\\frame_%03d_", folder ? folder : "", frame_index);
    path_to_active_os(prefix.data());
    return prefix;
}
