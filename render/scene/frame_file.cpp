// A frame's group in scene texts and its companion files. The writer starts
// the next numbered file before an object once the current one holds more
// than companion_file_faces faces; frame activation reads by the same rule.

#include <cstdio>

#include "foundation/inic/inic_group.h"
#include "foundation/path.h"
#include "foundation/progress.h"
#include "foundation/trace.h"
#include "render/scene/camera.h"
#include "render/scene/companion_writes.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

namespace {

// True when the frame's geometry lives in its companion files and is not
// held now, as for every frame but the current one.
bool geometry_missing(const lvx_frame_c& frame) {
    if (frame.companion_prefix.empty()) return false;
    for (const lvx_object_c* object : frame.objects)
        for (list_node_t* node = object->meshes.first; node; node = node->next)
            if (!(*static_cast<lvx_mesh_c**>(node->data))->vertices) return true;
    return false;
}

}  // namespace

void lvx_frame_c::write_group(std::FILE* text) const {
    std::fputs("frameDef\n{\n", text);
    for (const lvx_camera_c* camera : cameras) camera->save_inic(text, "cameraDef", "\t", true);
    for (const lvx_object_c* object : objects) object->write_group(text);
    std::fputs("}\n\n", text);
}

bool lvx_frame_c::write_companions(const char* folder, int32_t frame_index, SAVE_GEOMETRY mode,
                                   companion_writes_c& files, progress_c* progress) {
    if (mode == SAVE_GEOMETRY_NONE || objects.cnt() == 0) return true;
    // Geometry of a frame that is not current is read from its own files;
    // the save replaces them only once everything is written.
    const bool borrowed = geometry_missing(*this);
    bool ok = !borrowed || activate();  // which tells in `error` why not
    const str_c prefix = companion_prefix_of(folder, frame_index);
    int32_t number = 0;
    if (ok) ok = files.begin(prefix.c_str(), number++, error);
    int64_t faces = 0;
    for (int32_t i = 0; ok && i < objects.cnt(); ++i) {
        const int32_t written = objects[i]->write_record(files.file(), mode);
        if (progress) progress->add(1);
        if (written < 0) {
            files.drop(error);
            ok = false;
        } else if (i + 1 < objects.cnt() && (faces += written) > companion_file_faces) {
            ok = files.end(error) && files.begin(prefix.c_str(), number++, error);
            faces = 0;
        }
    }
    if (ok) ok = files.end(error);
    if (borrowed && !(scene && scene->current() == this)) deactivate();
    if (ok) error.clear();
    return ok;
}

bool lvx_frame_c::read_group(const inic_group_c* group, int32_t frame_index, const char* scene_folder,
                             int32_t render_flag, trace_c* trace) {
    if (group) {
        int32_t object_index = 0;
        for (inic_statement_c* statement : group->statements) {
            if (statement->is_named("cameraDef")) {
                const inic_group_c* own = statement->value_count() ? statement->value(0)->group : nullptr;
                const char* type = own ? own->get_identifier("type", "photographic") : "photographic";
                lvx_camera_c* camera = add_camera(type ? type : "");
                if (!camera) {
                    if (trace) trace->warning("Camera of unknown type \"%s\" skipped", type ? type : "");
                    continue;
                }
                camera->load_inic(own);
            } else if (statement->is_named("objectDef")) {
                const inic_group_c* own = statement->value_count() ? statement->value(0)->group : nullptr;
                auto* object = new lvx_object_c;
                add_object(object);
                object->read_group(own, object_index++, trace);
            }
        }
    }
    const char* folder = scene_folder && *scene_folder ? scene_folder : ".";
    companion_prefix = companion_prefix_of(folder, frame_index);
    if (frame_index != 0 && render_flag == EXPORT_FLAG_INCREMENTAL)
        base_prefix = companion_prefix_of(folder, 0);
    else
        base_prefix.clear();
    return true;
}
