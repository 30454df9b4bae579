/*
 * Implements the node types: number conversion for atoms, teardown in which every node deletes
 * what it owns, the component slots of params, and the statement queries that decide naming. A
 * statement's key is the first atom of its first param, and only INIC_VALUES statements have one.
 * So if-statements, and statements a syntax error left at kind 0, are never named and never string
 * items.
 */
#include "foundation/inic/inic_node.h"

#include "foundation/inic/inic_group.h"

#include <cmath>

namespace {

// Only ASCII A to Z are lowered, so every other byte must match exactly. The loop stops at the
// first difference or where both texts end together; a shorter text's terminator always differs
// from the other's character.
bool equal_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
        if (!x) return true;
    }
}

// atom(0) is null when the key's first component is not a plain atom, such as an operator
// expression, so such a statement has neither a name nor a string key.
const inic_atom_c* key_atom(const inic_statement_c& statement) {
    if (statement.kind != INIC_VALUES || !statement.first) return nullptr;
    return statement.first->atom(0);
}

}  // namespace

int32_t inic_atom_c::as_int() const {
    if (kind == INIC_INT) return int_value;
    if (kind != INIC_FLOAT || std::isnan(float_value)) return 0;
    // The bounds are tested in float before the cast, because converting an out-of-range float to
    // int32_t is undefined. 2147483648 is 2^31, the first value past INT32_MAX, so 1e11 gives
    // INT32_MAX.
    if (float_value >= 2147483648.0f) return INT32_MAX;
    if (float_value <= -2147483648.0f) return INT32_MIN;
    return int32_t(float_value);
}

float inic_atom_c::as_float() const {
    if (kind == INIC_INT) return float(int_value);
    return kind == INIC_FLOAT ? float_value : 0;
}

const char* inic_op_text(INIC_OP op) {
    switch (op) {
    case INIC_ADD: return "+";
    case INIC_SUB: return "-";
    case INIC_MUL: return "*";
    case INIC_DIV: return "/";
    case INIC_EQ: return "==";
    case INIC_NE: return "!=";
    case INIC_GE: return ">=";
    case INIC_LE: return "<=";
    case INIC_GT: return ">";
    case INIC_LT: return "<";
    case INIC_AND: return "&&";
    case INIC_OR: return "||";
    }
    // Any value outside the switch falls through to an empty text.
    return "";
}

inic_atom_c::inic_atom_c(INIC_ATOM text_kind, const char* value) : kind(text_kind) { text.set(value); }

inic_expr_c* inic_expr_c::paren(inic_expr_c* inner) {
    // No constructor takes a lone inner expression, so the atom constructor is used with a null
    // atom and the kind is set afterwards.
    inic_expr_c* expr = new inic_expr_c(nullptr);
    expr->kind = INIC_PAREN;
    expr->left = inner;
    return expr;
}

inic_expr_c::~inic_expr_c() {
    // Members that the kind does not use stay null, and deleting null does nothing.
    delete atom;
    delete left;
    delete right;
}

inic_param_c::~inic_param_c() {
    for (inic_expr_c* component : components) delete component;
    delete group;
}

bool inic_param_c::add_component(inic_expr_c* expr) {
    // kind doubles as the component count, so the new expression goes into slot count and the kind
    // grows by one; kind 4 means every slot is full.
    if (kind == INIC_GROUP || kind >= 4) return false;
    int32_t count = component_count();
    components[count] = expr;
    kind = INIC_PARAM(count + 1);
    return true;
}

const inic_atom_c* inic_param_c::atom(int32_t i) const {
    // Indexes at or past the count give null instead of reading an empty slot; i must not be
    // negative.
    if (i >= component_count()) return nullptr;
    const inic_expr_c* expr = components[i];
    return expr->kind == INIC_ATOM_EXPR ? expr->atom : nullptr;
}

inic_statement_c::~inic_statement_c() {
    delete first;
    for (inic_param_c* value : values) delete value;
    delete then_branch;
    delete else_branch;
}

void inic_statement_c::add_param(inic_param_c* param) {
    // The first param given becomes the key; each later one is appended to values.
    if (!first)
        first = param;
    else
        values.add(param);
}

const char* inic_statement_c::name() const {
    const inic_atom_c* key = key_atom(*this);
    return key && key->kind == INIC_NAME ? key->text.c_str() : nullptr;
}

bool inic_statement_c::is_named(const char* key) const {
    const char* own = name();
    return own && equal_ignoring_case(own, key);
}

bool inic_statement_c::is_string_item() const {
    const inic_atom_c* key = key_atom(*this);
    return key && key->kind == INIC_STRING;
}

const inic_atom_c* inic_statement_c::first_atom() const {
    // values[0] skips the key, so for "width 640" this is the 640 atom. An if-statement has no
    // values and gives null.
    if (kind != INIC_VALUES || values.cnt() == 0) return nullptr;
    return values[0]->atom(0);
}
