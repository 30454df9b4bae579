/*
 * Exposes a parsed text tree through opaque pointers: the root, groups and statements go out as
 * void* and are cast back on each call. The group getters fall back to the caller's default when
 * the group or name is null. The statement getters read one parameter's single atom and give 0 or
 * null otherwise. A string result is also copied into the caller's buffer when there is one.
 */
#include "foundation/inic/inic.h"
#include "ozmsdk_img.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_text.h"
#include "sdk/sdk_unwrap.h"

namespace {

inic_c& held_inic(void* internal) { return *static_cast<inic_c*>(internal); }

// The node must be a group pointer from get_root or get_group, because nothing checks its kind.
const inic_group_c* group_of(void* node) { return static_cast<const inic_group_c*>(node); }

// The plain atom of a statement's parameter i, or null.
const inic_atom_c* atom_of(void* node, int i) {
    const auto* statement = static_cast<const inic_statement_c*>(node);
    if (!statement || i < 0 || i >= statement->value_count()) return nullptr;
    const inic_param_c* param = statement->value(i);
    // A parameter made of several components has no single atom, so the getters treat it as
    // absent.
    return param->component_count() == 1 ? param->atom(0) : nullptr;
}

// A text result goes into out only when there is one.
const char* handed_back(const char* text, char* out, int out_size) {
    if (text) sdk_copy_text(text, out, out_size);
    return text;
}

}  // namespace

ozmsdk_inic_c::ozmsdk_inic_c() { internal = new inic_c; }

ozmsdk_inic_c::~ozmsdk_inic_c() { delete &held_inic(internal); }

bool ozmsdk_inic_c::load(const char* path) {
    return path && sdk_guarded(false, [&] { return held_inic(internal).load(path); });
}

bool ozmsdk_inic_c::load(ozmsdk_vfile_c* file) {
    const vfile_c* source = sdk_unwrap<vfile_c>(file);
    return source && sdk_guarded(false, [&] { return held_inic(internal).load(*source); });
}

bool ozmsdk_inic_c::save(const char* path) {
    return path && sdk_guarded(false, [&] { return held_inic(internal).save(path, true); });
}

// The root lives inside the tree object, so its pointer stays the same across loads and is valid
// until the handle is destroyed.
void* ozmsdk_inic_c::get_root() { return &held_inic(internal).root; }

void* ozmsdk_inic_c::get_group(void* group, const char* name, int n) {
    if (!group || !name) return nullptr;
    return const_cast<inic_group_c*>(group_of(group)->get_group(name, n));
}

void* ozmsdk_inic_c::get(void* group, const char* name, int n) {
    if (!group || !name) return nullptr;
    return const_cast<inic_statement_c*>(group_of(group)->get(name, n));
}

int ozmsdk_inic_c::count(void* group, const char* name) { return group && name ? group_of(group)->count(name) : 0; }

int ozmsdk_inic_c::get_int(void* group, const char* name, int def) {
    return group && name ? group_of(group)->get_int(name, def) : def;
}

float ozmsdk_inic_c::get_float(void* group, const char* name, float def) {
    return group && name ? group_of(group)->get_float(name, def) : def;
}

const char* ozmsdk_inic_c::get_string(void* group, const char* name, const char* def, char* out, int out_size) {
    // A null group or name returns def itself, and def is still copied into out when it is not
    // null.
    const char* text = group && name ? group_of(group)->get_string(name, def) : def;
    return handed_back(text, out, out_size);
}

int ozmsdk_inic_c::get_int(void* statement, int i) {
    const inic_atom_c* atom = atom_of(statement, i);
    return atom ? atom->as_int() : 0;
}

float ozmsdk_inic_c::get_float(void* statement, int i) {
    const inic_atom_c* atom = atom_of(statement, i);
    return atom ? atom->as_float() : 0;
}

const char* ozmsdk_inic_c::get_string(void* statement, int i, char* out, int out_size) {
    const inic_atom_c* atom = atom_of(statement, i);
    // A number atom gives null here and leaves out unchanged.
    return handed_back(atom && atom->kind == INIC_STRING ? atom->text.c_str() : nullptr, out, out_size);
}

void ozmsdk_inic_c::parentheses_to_dollars(ozmsdk_vfile_c* file) {
    vfile_c* memory = sdk_unwrap<vfile_c>(file);
    if (!memory || !memory->buffer) return;
    // Every parenthesis byte within size is replaced in place, so the caller's file changes before
    // any load.
    for (int32_t i = 0; i < memory->size; ++i)
        if (memory->buffer[i] == '(' || memory->buffer[i] == ')') memory->buffer[i] = '$';
}
