/*
 * Answers every query about an entity kind from one constant table indexed by the kind value. A
 * value outside 0 to entity_kind_count - 1 finds no row, and each query then falls back: the names
 * give "<<unknown>>", the icon cell is the value itself, the three flags are true and the
 * protection word is 0.
 */
#include "rt/world/entity_kind.h"

#include <cctype>

#include "foundation/path.h"

namespace {

// One kind's entry; the fields follow the order of the initialisers in the table below.
struct kind_row_t {
    const char* short_name;
    const char* name;
    int32_t icon_cell;
    int32_t protection;
    bool has_icon, resource, draggable;
    const char* extension;  // null: none
};

// The index of each row is the kind value, so the rows must stay in kind order; for example, row 8
// must stay "lights" to match OZMSDK_ENTITY_LIGHT.
constexpr kind_row_t kinds[entity_kind_count] = {
    {"decals", "Decal", 0, 32, true, false, true, nullptr},
    {"roads", "Road", 1, 32, true, false, true, nullptr},
    {"clouds", "Cloud", 2, 32, true, true, true, nullptr},
    {"plants", "Plant", 3, 32, true, true, true, ".pnt"},
    {"flocks", "Flock", 4, 32, true, true, true, nullptr},
    {"models", "Model", 5, 56, false, true, false, ".mt6"},
    {"surfaces", "Surface", 24, 48, false, true, false, ".mt6"},
    {"cameras", "Camera", 21, 56, true, false, true, nullptr},
    {"lights", "Light", 13, 56, true, true, true, nullptr},
    {"tags", "Tag", 63, 56, true, false, true, nullptr},
    {"geometries", "Geometry", 10, 32, true, true, true, nullptr},
    {"brushes", "Brush", 11, 32, true, true, true, nullptr},
    {"particles", "Particles", 6, 32, true, true, true, ".prt"},
    {"sounds", "Sound", 8, 48, true, true, false, ".ssh"},
    {"billboards", "Billboard", 20, 48, true, true, true, nullptr},
    {"paths", "Path", 12, 56, true, true, true, nullptr},
    {"vehicles", "Vehicle", 7, 32, true, true, false, nullptr},
    {"cloths", "Cloth", 15, 32, true, true, true, nullptr},
    {"ropes", "Rope", 16, 32, true, true, true, nullptr},
    {"anchors", "Anchor", 17, 32, true, true, true, nullptr},
    {"fluids", "Fluid", 18, 32, true, true, true, nullptr},
    {"fogs", "Fog", 19, 32, true, true, true, nullptr},
    {"scripts", "Script", 22, 32, true, true, false, nullptr},
    {"triggers", "Trigger", 23, 32, true, true, true, nullptr},
};

constexpr const char* unknown_name = "<<unknown>>";

// This bounds check is the only guard in front of every query; for example, -1 and
// entity_kind_count both give null.
const kind_row_t* row_of(int32_t kind) {
    return kind >= 0 && kind < entity_kind_count ? &kinds[kind] : nullptr;
}

}  // namespace

const char* ve_short_name(int32_t kind) {
    const kind_row_t* row = row_of(kind);
    return row ? row->short_name : unknown_name;
}

const char* ve_name(int32_t kind) {
    const kind_row_t* row = row_of(kind);
    return row ? row->name : unknown_name;
}

int32_t ve_icon_cell(int32_t kind) {
    const kind_row_t* row = row_of(kind);
    // An unknown kind returns its own value, so a caller that turns the cell into atlas
    // coordinates must range-check it first.
    return row ? row->icon_cell : kind;
}

bool ve_has_icon(int32_t kind) {
    const kind_row_t* row = row_of(kind);
    // Like ve_resource and ve_draggable, this reports true for an unknown kind.
    return !row || row->has_icon;
}

bool ve_resource(int32_t kind) {
    const kind_row_t* row = row_of(kind);
    return !row || row->resource;
}

bool ve_draggable(int32_t kind) {
    const kind_row_t* row = row_of(kind);
    return !row || row->draggable;
}

int32_t ve_protection(int32_t kind) {
    const kind_row_t* row = row_of(kind);
    return row ? row->protection : 0;
}

// Compares the path's extension with the table's extension one character at a time, ignoring case.
bool ve_resource_ext(int32_t kind, const char* path) {
    const kind_row_t* row = row_of(kind);
    // A null path, a kind without an extension and an unknown kind all give false before the
    // extension is looked up.
    if (!row || !row->extension || !path) return false;
    const str_c found = path_get_extension(path);
    const char* a = found.c_str();
    const char* b = row->extension;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // The strings match only if both end at the same point, so an extension that is longer or
    // shorter than the table's fails.
    return !*a && !*b;
}
