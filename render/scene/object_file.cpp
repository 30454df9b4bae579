// An object's group in scene texts: pivot, blocks and one material line per
// mesh. Its geometry goes to the companion stream, in mesh order.

#include <cstdio>

#include "foundation/inic/inic_group.h"
#include "foundation/inic/inic_scanner.h"
#include "foundation/str.h"
#include "render/material/material.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

namespace {

// A pivot component: an int is converted, a real is the text's float, and
// anything else, a missing component included, gives 0.
double pivot_component(const inic_statement_c* statement, int32_t i) {
    if (!statement || i >= statement->value_count()) return 0;
    const inic_atom_c* atom = statement->value(i)->atom(0);
    if (!atom) return 0;
    if (atom->kind == INIC_INT) return double(atom->int_value);
    if (atom->kind == INIC_FLOAT) return double(atom->float_value);
    return 0;
}

void read_pivot(const inic_group_c* group, const char* key, double out[3]) {
    const inic_statement_c* statement = group->get(key, 0);
    if (!statement) return;
    for (int32_t i = 0; i < 3; ++i) out[i] = pivot_component(statement, i);
}

// The material's name as a quoted text the reader takes back: the
// language's texts have no escapes, so quotes become "_" as they do in
// names the scene makes.
str_c material_line_name(const material_c* material) {
    str_c name;
    if (material) name = material->blocks[MATERIAL_BLOCK_PARAMS].value(PARAMS_NAME)->value.get_text();
    for (char* c = name.data(); c && *c; ++c)
        if (*c == '"') *c = '_';
    return name;
}

}  // namespace

void lvx_object_c::write_group(std::FILE* text) const {
    std::fputs("\tobjectDef\n\t{\n", text);
    std::fprintf(text, "\t\tO %.5f %.5f %.5f\n", O[0], O[1], O[2]);
    std::fprintf(text, "\t\tX %.5f %.5f %.5f\n", X[0], X[1], X[2]);
    std::fprintf(text, "\t\tY %.5f %.5f %.5f\n", Y[0], Y[1], Y[2]);
    for (int32_t b = 0; b < block_count(); ++b) {
        std::fputc('\n', text);
        blocks[b].save_inic(text, "\t\t", false);
    }
    std::fputc('\n', text);
    for (list_node_t* node = meshes.first; node; node = node->next) {
        const lvx_mesh_c* mesh = *static_cast<lvx_mesh_c**>(node->data);
        const str_c name = material_line_name(mesh->material);
        std::fprintf(text, "\t\tmaterial \"%.*s\"\n", int(inic_max_value_length), name.c_str());
    }
    std::fputs("\t}\n\n", text);
}

int32_t lvx_object_c::write_record(std::FILE* stream, SAVE_GEOMETRY mode) const {
    const bool record = mode == SAVE_GEOMETRY_ALL ||
                        (mode == SAVE_GEOMETRY_MOVING && blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_MOVING));
    return record ? write_binary(stream) : 0;
}

bool lvx_object_c::read_group(const inic_group_c* group, int32_t object_index, trace_c* trace) {
    index = object_index;
    if (!group) return true;
    read_pivot(group, "O", O);
    read_pivot(group, "X", X);
    read_pivot(group, "Y", Y);
    for (int32_t b = 0; b < block_count(); ++b) blocks[b].load_inic(group);
    moving_on_disk = blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_MOVING) != 0;

    // Every line makes a mesh, so that the meshes stay paired with the
    // records of the companion files.
    for (const inic_statement_c* statement : group->statements) {
        if (!statement->is_named("material")) continue;
        const inic_atom_c* atom = statement->first_atom();
        const char* name = "";
        if (atom && (atom->kind == INIC_STRING || atom->kind == INIC_NAME)) name = atom->text.c_str();
        material_c* material = scene ? scene->resolve_material(name, trace) : nullptr;
        add_mesh(material);
    }
    return true;
}
