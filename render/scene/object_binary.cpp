// Object records of the companion files: the 19-character magic without
// terminator, int32 version 256, then one mesh record per mesh.

#include <cstring>

#include "foundation/progress.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"

namespace {

constexpr char object_magic[] = "Velnor Quask Drembt";
constexpr size_t magic_size = sizeof object_magic - 1;
constexpr int32_t object_version = 256;

}  // namespace

int32_t lvx_object_c::write_binary(std::FILE* file) const {
    if (std::fwrite(object_magic, magic_size, 1, file) != 1) return -1;
    if (std::fwrite(&object_version, sizeof object_version, 1, file) != 1) return -1;
    for (list_node_t* node = meshes.first; node; node = node->next)
        if (!(*static_cast<lvx_mesh_c**>(node->data))->write_binary(file)) return -1;
    return face_count();
}

bool lvx_object_c::read_binary(std::FILE* file, progress_c* progress) {
    char magic[magic_size];
    int32_t version = 0;
    bool ok = std::fread(magic, magic_size, 1, file) == 1 && std::memcmp(magic, object_magic, magic_size) == 0 &&
              std::fread(&version, sizeof version, 1, file) == 1 && version == object_version;
    if (ok && progress) progress->add(int64_t{magic_size} + int64_t{sizeof version});
    for (list_node_t* node = meshes.first; ok && node; node = node->next)
        ok = (*static_cast<lvx_mesh_c**>(node->data))->read_binary(file, progress);
    if (!ok) release_meshes();
    return ok;
}
