#pragma once
// Nodes of a parsed inic text. Ownership runs strictly downwards: a
// statement owns its params, a param its expressions or its group, an
// expression its atom and sub-expressions. Nodes are built once by the
// parser and then only read.

#include <cstdint>
#include <cstdio>

#include "foundation/str.h"
#include "foundation/vector.h"

class inic_group_c;

enum INIC_ATOM : int32_t {
    INIC_INT = 1,
    INIC_FLOAT = 2,
    INIC_STRING = 3,  // a quoted text
    INIC_NAME = 4,    // an identifier
};

enum INIC_EXPR : int32_t {
    INIC_ATOM_EXPR = 1,
    INIC_PAREN = 2,
    INIC_INDEX = 3,
    INIC_BINOP = 4,
};

enum INIC_OP : int32_t {
    INIC_ADD = 1,
    INIC_SUB = 2,
    INIC_MUL = 3,
    INIC_DIV = 4,
    INIC_EQ = 5,
    INIC_NE = 6,
    INIC_GE = 7,
    INIC_LE = 8,
    INIC_GT = 9,
    INIC_LT = 10,
    INIC_AND = 11,
    INIC_OR = 12,
};

// Kinds 1 to 4 are the number of components.
enum INIC_PARAM : int32_t {
    INIC_GROUP = 5,
};

// Kind 0 marks a statement a syntax error left unfinished.
enum INIC_STATEMENT : int32_t {
    INIC_VALUES = 1,
    INIC_IF = 2,
};

// The operator's text as written: "+", "==", "&&" ...
const char* inic_op_text(INIC_OP op);

class inic_atom_c {
public:
    explicit inic_atom_c(int32_t value) : kind(INIC_INT), int_value(value) {}
    explicit inic_atom_c(float value) : kind(INIC_FLOAT), float_value(value) {}
    inic_atom_c(INIC_ATOM text_kind, const char* value);  // INIC_STRING or INIC_NAME
    inic_atom_c(const inic_atom_c&) = delete;
    inic_atom_c& operator=(const inic_atom_c&) = delete;

    // A number's value: ints as they are, floats truncated toward zero
    // (saturating, NaN 0), and 0 for texts and names.
    int32_t as_int() const;
    float as_float() const;

    INIC_ATOM kind;
    int32_t int_value = 0;
    float float_value = 0;
    str_c text;
};

class inic_expr_c {
public:
    explicit inic_expr_c(inic_atom_c* atom) : kind(INIC_ATOM_EXPR), atom(atom) {}
    inic_expr_c(INIC_OP op, inic_expr_c* left, inic_expr_c* right)
        : kind(INIC_BINOP), op(op), left(left), right(right) {}
    inic_expr_c(inic_atom_c* name, inic_expr_c* index) : kind(INIC_INDEX), atom(name), right(index) {}
    static inic_expr_c* paren(inic_expr_c* inner);
    inic_expr_c(const inic_expr_c&) = delete;
    inic_expr_c& operator=(const inic_expr_c&) = delete;
    ~inic_expr_c();

    // Not meant to be read back: every binary operand is wrapped in "<" ">"
    // so the text shows how the tree groups.
    void write(std::FILE* file) const;

    INIC_EXPR kind;
    INIC_OP op{};                  // INIC_BINOP only
    inic_atom_c* atom = nullptr;   // INIC_ATOM_EXPR, and the name of INIC_INDEX
    inic_expr_c* left = nullptr;   // inner of INIC_PAREN, left of INIC_BINOP
    inic_expr_c* right = nullptr;  // index of INIC_INDEX, right of INIC_BINOP
};

class inic_param_c {
public:
    explicit inic_param_c(inic_expr_c* first) : kind(INIC_PARAM(1)), components{first} {}
    explicit inic_param_c(inic_group_c* group) : kind(INIC_GROUP), group(group) {}
    inic_param_c(const inic_param_c&) = delete;
    inic_param_c& operator=(const inic_param_c&) = delete;
    ~inic_param_c();

    int32_t component_count() const { return kind == INIC_GROUP ? 0 : int32_t(kind); }
    // Takes the next slot and ownership of expr; false, taking nothing,
    // when the param already holds four components or is a group.
    bool add_component(inic_expr_c* expr);
    // The atom of component i when that component is a plain atom.
    const inic_atom_c* atom(int32_t i) const;

    // Components joined by ","; a group opens on the next line at indent
    // tabs, its statements one tab deeper.
    void write(std::FILE* file, int32_t indent) const;

    INIC_PARAM kind;
    inic_expr_c* components[4] = {};
    inic_group_c* group = nullptr;  // INIC_GROUP only
};

class inic_statement_c {
public:
    inic_statement_c() = default;
    inic_statement_c(const inic_statement_c&) = delete;
    inic_statement_c& operator=(const inic_statement_c&) = delete;
    ~inic_statement_c();

    // The first param becomes the key, the others follow as values.
    void add_param(inic_param_c* param);
    int32_t value_count() const { return values.cnt(); }
    const inic_param_c* value(int32_t i) const { return values[i]; }

    // The key's text when this is a values statement keyed by a plain
    // identifier; null otherwise.
    const char* name() const;
    bool is_named(const char* key) const;  // ASCII case ignored
    bool is_string_item() const;           // keyed by a quoted text
    // The first component of the first value when it is a plain atom.
    const inic_atom_c* first_atom() const;

    // One statement at indent tabs, without its line end.
    void write(std::FILE* file, int32_t indent) const;

    INIC_STATEMENT kind{};
    inic_param_c* first = nullptr;  // the key, or an if-statement's condition
    tvector_c<inic_param_c*> values{4};
    inic_param_c* then_branch = nullptr;  // INIC_IF: group params
    inic_param_c* else_branch = nullptr;
};
