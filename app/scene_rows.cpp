/*
 * Turns scene data into the text the scene pages list: a block value through its own text form, a
 * zero-padded row number, and the info lines of an object. lx_object_info walks the object's
 * meshes twice. The first pass sums triangle and vertex counts, using a displacement shell's
 * counts in place of its mesh's. The second pass reads each mesh's material alias and name. A null
 * mesh is skipped in both passes, and a mesh without a material gives empty text.
 */
#include "app/scene_rows.h"

#include <cstdio>

#include "render/material/material.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_shell.h"
#include "render/scene/object.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pvalue.h"

namespace {

// The triangles and vertices a mesh renders with: a displacement shell's
// when it carries one.
void add_counts(const lvx_mesh_c& mesh, int64_t& triangles, int64_t& vertices) {
    if (mesh.shell && mesh.shell->type == SHELL_TYPE_DISPLACEMENT) {
        triangles += mesh.shell->face_count;
        vertices += mesh.shell->vertex_count;
    } else {
        triangles += mesh.face_count;
        vertices += mesh.vertex_count;
    }
}

std::string material_text(const lvx_mesh_c& mesh, int32_t id) {
    return mesh.material ? lx_value_text(mesh.material->blocks[MATERIAL_BLOCK_PARAMS], id) : std::string();
}

}  // namespace

std::string lx_value_text(const pblock_c& block, int32_t id) {
    const pvalue_c* value = block.value(id);
    // An id the block lacks yields the empty string.
    if (!value) return {};
    const str_c text = value->value.get_text();
    return text.c_str();
}

std::string lx_row_label(int32_t index, int32_t digits) {
    char text[32];
    // The digits argument is a minimum width and never cuts: 37 with 4 digits gives " [0037]", and
    // 12345 with 4 digits gives " [12345]".
    std::snprintf(text, sizeof text, " [%0*d]", int(digits), int(index));
    return text;
}

std::vector<std::string> lx_object_info(const lvx_object_c& object) {
    const int32_t meshes = object.meshes.count;
    // The sums over all meshes are kept in 64 bits and printed as long long.
    int64_t triangles = 0, vertices = 0;
    for (int32_t m = 0; m < meshes; ++m)
        if (const lvx_mesh_c* mesh = object.mesh(m)) add_counts(*mesh, triangles, vertices);

    std::vector<std::string> lines;
    char text[64];
    std::snprintf(text, sizeof text, "nm: %d  nt: %lld  nv: %lld", int(meshes), static_cast<long long>(triangles),
                  static_cast<long long>(vertices));
    lines.emplace_back(text);
    // The OBJ line is present even for an object with no meshes.
    lines.push_back("OBJ: " + lx_value_text(object.blocks[OBJECT_BLOCK_OBJECT], OBJECT_ALIAS));
    for (int32_t m = 0; m < meshes; ++m) {
        const lvx_mesh_c* mesh = object.mesh(m);
        if (!mesh) continue;
        lines.push_back("MAT: " + material_text(*mesh, PARAMS_ALIAS));
        lines.push_back("     " + material_text(*mesh, PARAMS_NAME));
    }
    return lines;
}
