/*
 * Answers every query with a linear scan over statements in text order, matching through
 * inic_statement_c::is_named, so each lookup costs one pass. The index-th match is found by
 * counting the index down at each match. The typed getters share one shape: with no statement
 * named k they answer the default, otherwise the first such statement's first atom is converted,
 * and a missing or wrong-kind atom gives null, 0 or false rather than the default.
 */
#include "foundation/inic/inic_group.h"

#include <cstdio>

// Deleting a statement frees its params, groups and expressions in turn; resize(0) then drops the
// freed pointers, so the group is empty and can be filled again.
void inic_group_c::clear() {
    for (inic_statement_c* statement : statements) delete statement;
    statements.resize(0);
}

int32_t inic_group_c::count(const char* k) const {
    int32_t n = 0;
    for (const inic_statement_c* statement : statements)
        if (statement->is_named(k)) ++n;
    return n;
}

// With index 1 and two width statements, the first match takes index to 0 and the second is
// returned. A negative index never reaches 0, so it gives null.
const inic_statement_c* inic_group_c::get(const char* k, int32_t index) const {
    for (const inic_statement_c* statement : statements)
        if (statement->is_named(k) && index-- == 0) return statement;
    return nullptr;
}

const inic_group_c* inic_group_c::get_group(const char* k, int32_t index) const {
    return group_of(get(k, index));
}

std::vector<const inic_statement_c*> inic_group_c::named(const char* k) const {
    std::vector<const inic_statement_c*> found;
    for (const inic_statement_c* statement : statements)
        if (statement->is_named(k)) found.push_back(statement);
    return found;
}

// Every value is checked, not only the first, so a group after a number is found, as in "laterDef
// 1" followed by a block. The key param is never looked at.
const inic_group_c* inic_group_c::group_of(const inic_statement_c* statement) {
    if (!statement) return nullptr;
    for (int32_t i = 0; i < statement->value_count(); ++i)
        if (statement->value(i)->kind == INIC_GROUP) return statement->value(i)->group;
    return nullptr;
}

// Once a statement is found the default is dropped, so a value of another kind gives null.
// snprintf cuts the copy to out_size - 1 characters and ends it with a terminator: the label "big"
// with out_size 3 leaves "bi".
const char* inic_group_c::get_string(const char* k, const char* def, char* out, size_t out_size) const {
    const char* result = def;
    if (const inic_statement_c* statement = first_named(k)) {
        const inic_atom_c* atom = statement->first_atom();
        result = atom && atom->kind == INIC_STRING ? atom->text.c_str() : nullptr;
    }
    if (out && out_size > 0) std::snprintf(out, out_size, "%s", result ? result : "");
    return result;
}

const char* inic_group_c::get_identifier(const char* k, const char* def) const {
    const inic_statement_c* statement = first_named(k);
    if (!statement) return def;
    const inic_atom_c* atom = statement->first_atom();
    // The returned text lives in the tree's atom and stays valid only as long as the tree does.
    return atom && atom->kind == INIC_NAME ? atom->text.c_str() : nullptr;
}

float inic_group_c::get_float(const char* k, float def) const {
    const inic_statement_c* statement = first_named(k);
    if (!statement) return def;
    const inic_atom_c* atom = statement->first_atom();
    // An int atom converts exactly as a float, so 640 reads as 640.0; texts and names give 0.
    return atom ? atom->as_float() : 0;
}

int32_t inic_group_c::get_int(const char* k, int32_t def) const {
    const inic_statement_c* statement = first_named(k);
    if (!statement) return def;
    const inic_atom_c* atom = statement->first_atom();
    // as_int truncates and saturates: 1.75 gives 1, -2.9 gives -2, and 99999999999.0 gives
    // INT32_MAX.
    return atom ? atom->as_int() : 0;
}

bool inic_group_c::get_bool(const char* k, bool def) const {
    const inic_statement_c* statement = first_named(k);
    if (!statement) return def;
    const inic_atom_c* atom = statement->first_atom();
    // Truth comes from the truncated value, so 0.5 is false while -1 is true.
    return atom && atom->as_int() != 0;
}

void inic_group_c::get_vec3(const char* k, const float* def, float* out) const {
    // def is copied first, so every early return below leaves out holding the default.
    for (int i = 0; i < 3; ++i) out[i] = def[i];
    const inic_statement_c* statement = first_named(k);
    if (!statement || statement->value_count() == 0) return;
    const inic_param_c* value = statement->value(0);
    // Two components, as in 7,8, and four components both fall back to def entirely.
    if (value->component_count() != 3) return;
    // Only plain int or float atoms overwrite a slot. A quoted text, a name or an operator
    // expression keeps def's number, so 1,2.5,"x" with def -3 last gives 1, 2.5, -3.
    for (int32_t i = 0; i < 3; ++i) {
        const inic_atom_c* atom = value->atom(i);
        if (!atom) continue;
        if (atom->kind == INIC_INT) out[i] = float(atom->int_value);
        if (atom->kind == INIC_FLOAT) out[i] = atom->float_value;
    }
}

int32_t inic_group_c::count_string_items() const {
    int32_t n = 0;
    for (const inic_statement_c* statement : statements)
        if (statement->is_string_item()) ++n;
    return n;
}

const inic_statement_c* inic_group_c::get_string_item(int32_t index) const {
    for (const inic_statement_c* statement : statements)
        if (statement->is_string_item() && index-- == 0) return statement;
    return nullptr;
}
