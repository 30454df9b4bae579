// The text writer of the tree nodes: statements, params and expressions.

#include <cstdio>

#include "foundation/inic/inic_group.h"
#include "foundation/inic/inic_node.h"

namespace {

void write_tabs(std::FILE* file, int32_t count) {
    for (int32_t i = 0; i < count; ++i) std::fputc('\t', file);
}

// Ints print with %d and floats with six decimals (1.5 gives 1.500000). Strings go between quotes
// exactly as stored, and names print bare.
void write_atom(std::FILE* file, const inic_atom_c& atom) {
    switch (atom.kind) {
    case INIC_INT: std::fprintf(file, "%d", int(atom.int_value)); break;
    case INIC_FLOAT: std::fprintf(file, "%0.6f", double(atom.float_value)); break;
    case INIC_STRING: std::fprintf(file, "\"%s\"", atom.text.c_str()); break;
    case INIC_NAME: std::fputs(atom.text.c_str(), file); break;
    }
}

}  // namespace

void inic_expr_c::write(std::FILE* file) const {
    switch (kind) {
    case INIC_ATOM_EXPR:
        write_atom(file, *atom);
        break;
    case INIC_PAREN:
        std::fputc('(', file);
        left->write(file);
        std::fputc(')', file);
        break;
    case INIC_INDEX:
        write_atom(file, *atom);
        std::fputc('[', file);
        right->write(file);
        std::fputc(']', file);
        break;
    // Each operand is wrapped in angle brackets around the operator text, so a+b*c prints as
    // <a>+<<b>*<c>>.
    case INIC_BINOP:
        std::fputc('<', file);
        left->write(file);
        std::fprintf(file, ">%s<", inic_op_text(op));
        right->write(file);
        std::fputc('>', file);
        break;
    }
}

void inic_param_c::write(std::FILE* file, int32_t indent) const {
    // A group opens on its own line at the statement's indent. Its statements are written one tab
    // deeper, each followed by a line feed, and the group stops after "}" with no line feed.
    if (kind == INIC_GROUP) {
        std::fputc('\n', file);
        write_tabs(file, indent);
        std::fputs("{\n", file);
        for (const inic_statement_c* statement : group->statements) {
            statement->write(file, indent + 1);
            std::fputc('\n', file);
        }
        write_tabs(file, indent);
        std::fputc('}', file);
        return;
    }
    // Components are joined by commas with no blanks, so "p 1, 2 ,3" is written as p 1,2,3.
    for (int32_t i = 0; i < component_count(); ++i) {
        if (i > 0) std::fputc(',', file);
        components[i]->write(file);
    }
}

// Only VALUES and IF statements print anything after the tabs; any other kind leaves just the
// indent.
void inic_statement_c::write(std::FILE* file, int32_t indent) const {
    write_tabs(file, indent);
    if (kind == INIC_VALUES) {
        first->write(file, 0);
        for (const inic_param_c* value : values) {
            // A group value starts its own line, so no blank goes before it. The indent is passed
            // on so its braces line up with the statement.
            if (value->kind != INIC_GROUP) std::fputc(' ', file);
            value->write(file, indent);
        }
    } else if (kind == INIC_IF) {
        std::fputs("if (", file);
        first->write(file, 0);
        std::fputc(')', file);
        then_branch->write(file, indent);
        if (else_branch) {
            // The else group then opens on a new line, giving "} else " followed by a line feed
            // and "{".
            std::fputs(" else ", file);
            else_branch->write(file, indent);
        }
    }
}
