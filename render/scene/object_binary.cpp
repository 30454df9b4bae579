// Object records of the companion files: the 19-character magic without
// terminator, int32 version 256, then one mesh record per mesh.

#include <cstring>
#include <utility>

#include "foundation/progress.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"

namespace {

constexpr char object_magic[] = "Velnor Quask Drembt";
// sizeof counts the terminating null, so subtracting one leaves the 19 text bytes that are written
// and compared.
constexpr size_t magic_size = sizeof object_magic - 1;
constexpr int32_t object_version = 256;

}  // namespace

// Stops at the first failed write with -1, leaving the record partly written. A full write is 23
// header bytes followed by each mesh record in list order.
int32_t lvx_object_c::write_binary(std::FILE* file) const {
    if (std::fwrite(object_magic, magic_size, 1, file) != 1) return -1;
    if (std::fwrite(&object_version, sizeof object_version, 1, file) != 1) return -1;
    for (list_node_t* node = meshes.first; node; node = node->next)
        if (!(*static_cast<lvx_mesh_c**>(node->data))->write_binary(file)) return -1;
    return face_count();
}

// Reading is driven by the meshes already present: one record is read per listed mesh. The caller
// must therefore create the meshes first, as read_group does.
bool lvx_object_c::read_binary(std::FILE* file, str_c* why, progress_c* progress) {
    str_c reason;
    char magic[magic_size];
    int32_t version = 0;
    bool ok = false;
    if (std::fread(magic, magic_size, 1, file) != 1)
        reason.printf("the file ends before its record");
    else if (std::memcmp(magic, object_magic, magic_size) != 0)
        reason.printf("no object record here (the record's magic text is missing)");
    else if (std::fread(&version, sizeof version, 1, file) != 1)
        reason.printf("the file ends inside its record's header");
    else if (version != object_version)
        reason.printf("its record is of version %d, not %d", int(version), int(object_version));
    else
        ok = true;
    // Progress counts the 23 header bytes only once the header is accepted; each mesh adds its own
    // bytes.
    if (ok && progress) progress->add(int64_t{magic_size} + int64_t{sizeof version});
    int32_t number = 0;
    for (list_node_t* node = meshes.first; ok && node; node = node->next) {
        ++number;
        str_c mesh_why;
        ok = (*static_cast<lvx_mesh_c**>(node->data))->read_binary(file, &mesh_why, progress);
        if (!ok) reason.printf("mesh %d of %d: %s", int(number), int(meshes.count), mesh_why.c_str());
    }
    // Any failure frees the arrays of every mesh, including those read before it, so no
    // half-loaded object remains.
    if (!ok) {
        release_meshes();
        if (why) *why = std::move(reason);
    }
    return ok;
}
