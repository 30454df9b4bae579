// A frame's group in scene texts and its companion files. The writer starts
// the next numbered file before an object once the current one holds more
// than companion_file_faces faces; frame activation reads by the same rule.

#include <cstdio>
#include <memory>

#include "foundation/file_save.h"
#include "foundation/inic/inic_group.h"
#include "foundation/path.h"
#include "foundation/trace.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

namespace {

// The numbered companion files of one frame, written one after another.
class companion_writer_c {
public:
    explicit companion_writer_c(const char* prefix) : prefix("%s", prefix) {}
    companion_writer_c(const companion_writer_c&) = delete;
    companion_writer_c& operator=(const companion_writer_c&) = delete;
    ~companion_writer_c() { close(nullptr); }

    bool open_next(str_c& error) {
        if (!close(&error)) return false;
        path.printf("%s%02d.bin", prefix.c_str(), number++);
        save = std::make_unique<file_save_c>(path.c_str());
        if (!save->file()) error.printf("Could not create companion file %s: %s", path.c_str(), save->reason());
        return save->file() != nullptr;
    }
    // Each file replaces its old one once written whole.
    bool close(str_c* error) {
        if (!save) return true;
        const bool ok = error ? save->commit() : (save->abandon(), true);
        if (!ok && error) error->printf("Could not write companion file %s: %s", path.c_str(), save->reason());
        save.reset();
        return ok;
    }
    std::FILE* file() const { return save ? save->file() : nullptr; }
    const char* current_path() const { return path.c_str(); }
    // The current file dropped after a write to it failed: why.
    const char* drop() {
        if (!save) return "";
        save->abandon();
        return save->reason();
    }

private:
    std::unique_ptr<file_save_c> save;
    str_c prefix;
    str_c path;
    int32_t number = 0;
};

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

bool lvx_frame_c::save(std::FILE* text, int32_t frame_index, const char* scene_path, SAVE_GEOMETRY mode) {
    std::fputs("frameDef\n{\n", text);
    for (const lvx_camera_c* camera : cameras) camera->save_inic(text, "cameraDef", "\t", true);

    bool ok = true;
    const bool geometry = mode != SAVE_GEOMETRY_NONE && objects.cnt() > 0;
    // Geometry of a frame that is not current is read from its own files
    // before they are opened for writing, which may be the same files.
    const bool borrowed = geometry && geometry_missing(*this);
    if (borrowed) ok = activate();  // which tells in `error` why not
    const str_c folder = path_get_directory(scene_path);
    companion_writer_c writer(companion_prefix_of(folder.c_str(), frame_index).c_str());
    if (ok && geometry) ok = writer.open_next(error);

    int64_t faces = 0;
    for (int32_t i = 0; i < objects.cnt(); ++i) {
        // After a failure the text is still finished, without records.
        const int32_t written =
            objects[i]->write_group(text, ok ? writer.file() : nullptr, ok ? mode : SAVE_GEOMETRY_NONE);
        if (written < 0) {
            error.printf("Could not write companion file %s: %s", writer.current_path(), writer.drop());
            ok = false;
            continue;
        }
        if (!ok || i + 1 == objects.cnt()) continue;
        faces += written;
        if (faces > companion_file_faces) {
            ok = writer.open_next(error);
            faces = 0;
        }
    }
    if (ok) ok = writer.close(&error);
    std::fputs("}\n\n", text);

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
