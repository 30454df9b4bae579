/*
 * Turns scanner tokens into the node tree by recursive descent, with one method per construct and
 * one token of lookahead through peek. Each method starts with its first token in current and
 * returns with current on the token after the construct. On a fault it answers false after
 * reporting through fail, so the fault travels straight up to text and inic_parse turns it into 1.
 * A depth counter charges each open construct its states through enter and returns them through
 * leave, capping nesting at max_states. Binary expressions are first built nested to the right and
 * then regrouped by operator level in inic_rebalance.
 */
#include "foundation/inic/inic_parser.h"

#include <memory>
#include <new>

#include "foundation/inic/inic_scanner.h"

namespace {

// The text must fit a parser stack of this many states; each construct
// below takes the room a table-driven parser would hold for it while it is
// open, so nesting ends well before the machine stack does.
constexpr int32_t max_states = 200;
// The outer text's own charge, already held before any statement is read.
constexpr int32_t text_states = 2;
constexpr int32_t statement_states = 1;
constexpr int32_t if_states = 2;
constexpr int32_t block_states = 4;
constexpr int32_t expr_states = 1;
constexpr int32_t operator_states = 1;
constexpr int32_t bracket_states = 1;
constexpr int32_t tuple_states = 1;

using atom_ptr = std::unique_ptr<inic_atom_c>;
using expr_ptr = std::unique_ptr<inic_expr_c>;
using param_ptr = std::unique_ptr<inic_param_c>;

// A higher level binds tighter: * and / over + and -, those over comparisons, and comparisons over
// && and ||, which share the lowest level.
int32_t level(INIC_OP op) {
    switch (op) {
    case INIC_AND:
    case INIC_OR: return 0;
    case INIC_EQ:
    case INIC_NE:
    case INIC_GE:
    case INIC_LE:
    case INIC_GT:
    case INIC_LT: return 1;
    case INIC_ADD:
    case INIC_SUB: return 2;
    case INIC_MUL:
    case INIC_DIV: return 3;
    }
    return 0;
}

bool starts_expr(INIC_TOKEN kind) {
    return kind == INIC_TOKEN_INT || kind == INIC_TOKEN_FLOAT || kind == INIC_TOKEN_STRING ||
           kind == INIC_TOKEN_NAME || kind == INIC_TOKEN_OPEN_PAREN;
}

// A "$" opens a tuple, so it can begin a param but not an expression.
bool starts_param(INIC_TOKEN kind) { return starts_expr(kind) || kind == INIC_TOKEN_DOLLAR; }

class parser_c {
public:
    parser_c(inic_scanner_c& scanner, trace_c* trace) : scanner(scanner), trace(trace) {}

    bool text(inic_group_c* root);

private:
    bool advance();
    const inic_token_t& peek();
    str_c located(const char* message) const;
    bool fail(const char* message);
    bool syntax_error();
    bool enter(int32_t states);
    void leave(int32_t states) { depth -= states; }

    bool statement(inic_group_c* group);
    bool include();
    bool values_statement(inic_group_c* group);
    bool if_statement(inic_group_c* group);
    bool brace_after_line_end();
    bool block(param_ptr& out);
    bool param(param_ptr& out);
    bool completed_expr(expr_ptr& out);
    bool expr(expr_ptr& out);
    bool primary(expr_ptr& out);

    inic_scanner_c& scanner;
    trace_c* trace;
    // The token being examined; lookahead holds the next one only after peek has read it.
    inic_token_t current;
    inic_token_t lookahead;
    bool has_lookahead = false;
    int32_t depth = text_states;
};

bool parser_c::advance() {
    // A token that peek read ahead is taken first, so no token is ever skipped.
    if (has_lookahead) {
        current = std::move(lookahead);
        has_lookahead = false;
    } else {
        current = scanner.inic_lex();
    }
    // An error token stops the parse, with the scanner's text as the message.
    return current.kind != INIC_TOKEN_ERROR || fail(current.text.c_str());
}

// The token after the current one. Never asked for right after an include
// directive's string, so an included text is always scanned in its turn.
const inic_token_t& parser_c::peek() {
    if (!has_lookahead) {
        lookahead = scanner.inic_lex();
        has_lookahead = true;
    }
    return lookahead;
}

// The message prefixed with where the current token stands.
str_c parser_c::located(const char* message) const {
    if (current.file) return str_c("%s, line %d: %s", current.file, int(current.line), message);
    return str_c("line %d: %s", int(current.line), message);
}

// Always false, so a failing rule returns what it reports.
bool parser_c::fail(const char* message) {
    if (trace) trace->error("%s", located(message).c_str());
    return false;
}

bool parser_c::syntax_error() {
    if (current.kind == INIC_TOKEN_END) return fail("syntax error at the end of the text");
    if (current.kind == INIC_TOKEN_END_STATEMENT) return fail("syntax error at the end of a statement");
    // A long token is shown cut to 40 characters; end tokens have no useful spelling, so they get
    // messages of their own.
    int shown = current.spelling_length < 40 ? int(current.spelling_length) : 40;
    return fail(str_c("syntax error at \"%.*s\"", shown, current.spelling).c_str());
}

bool parser_c::enter(int32_t states) {
    depth += states;
    // depth is raised even when the limit is passed, but no leave follows because the parse stops
    // there.
    return depth <= max_states || fail("the text nests deeper than the parser's 200 states");
}

bool parser_c::text(inic_group_c* root) {
    if (!advance()) return false;
    // An empty text, whose first token is already the end, is a syntax error rather than an empty
    // root.
    if (current.kind == INIC_TOKEN_END) return syntax_error();
    while (current.kind != INIC_TOKEN_END)
        if (!statement(root)) return false;
    return true;
}

bool parser_c::statement(inic_group_c* group) {
    switch (current.kind) {
    // A lone statement end is an empty statement and is only skipped.
    case INIC_TOKEN_END_STATEMENT: return advance();
    case INIC_TOKEN_INCLUDE: return include();
    case INIC_TOKEN_IF: return if_statement(group);
    default: return starts_param(current.kind) ? values_statement(group) : syntax_error();
    }
}

bool parser_c::include() {
    if (!advance()) return false;
    // The directive takes a quoted text naming the file; anything else is a syntax error.
    if (current.kind != INIC_TOKEN_STRING) return syntax_error();
    str_c problem;
    INIC_INCLUDE result = scanner.inic_include(current.text.c_str(), problem);
    // A refusal fails the parse, while a missing file only warns when a trace is given and parsing
    // goes on. The advance that follows comes after inic_include, which is why peek must not be
    // used before it.
    if (result == INIC_INCLUDE_REFUSED) return fail(problem.c_str());
    if (result == INIC_INCLUDE_MISSING && trace) trace->warning("%s", located(problem.c_str()).c_str());
    return advance();
}

bool parser_c::values_statement(inic_group_c* group) {
    if (!enter(statement_states)) return false;
    // Appended before its params are read: a syntax error leaves it
    // unfinished in the group.
    std::unique_ptr<inic_statement_c> owned(new inic_statement_c);
    // The group takes the pointer before owned lets it go, so a failing add still deletes the
    // statement once, and only once.
    group->add(owned.get());
    inic_statement_c* statement = owned.release();
    // Params are read until a token that cannot begin one, which is left in current.
    while (starts_param(current.kind)) {
        param_ptr value;
        if (!param(value)) return false;
        statement->add_param(value.get());
        value.release();
    }
    // A statement end followed by a brace means a block opens on the next line, so the statement
    // is not finished yet. For example, materialDef followed by a line end and then a brace takes
    // the block path below.
    if (current.kind == INIC_TOKEN_END_STATEMENT && peek().kind != INIC_TOKEN_OPEN_BRACE) {
        statement->kind = INIC_VALUES;
        leave(statement_states);
        return advance();
    }
    // Any other ending must be a block: a brace right after the params, or after one line end.
    // kind is set only once the block is in, so a fault inside it leaves the statement at kind 0.
    if (!brace_after_line_end()) return false;
    param_ptr group_value;
    if (!block(group_value)) return false;
    statement->add_param(group_value.get());
    group_value.release();
    statement->kind = INIC_VALUES;
    leave(statement_states);
    // block has already moved past the closing brace, so no advance is made here; the line end
    // after the brace is then skipped as an empty statement.
    return true;
}

bool parser_c::if_statement(inic_group_c* group) {
    if (!enter(if_states)) return false;
    if (!advance()) return false;
    expr_ptr condition;
    if (!completed_expr(condition)) return false;
    // Unlike a values statement, the if-statement joins the group only once its branches are read,
    // so a fault inside a branch frees the whole statement and leaves nothing behind.
    std::unique_ptr<inic_statement_c> statement(new inic_statement_c);
    statement->first = new inic_param_c(condition.get());
    condition.release();

    param_ptr branch;
    if (!brace_after_line_end() || !block(branch)) return false;
    statement->then_branch = branch.release();
    statement->kind = INIC_IF;
    if (current.kind == INIC_TOKEN_ELSE) {
        // The branch pointer was released into then_branch, so it is empty again and can receive
        // the else block.
        if (!advance() || !brace_after_line_end() || !block(branch)) return false;
        statement->else_branch = branch.release();
    }
    group->add(statement.get());
    statement.release();
    // The statement is already in the group, so a missing line end after the last brace leaves it
    // there, complete.
    if (current.kind != INIC_TOKEN_END_STATEMENT) return syntax_error();
    leave(if_states);
    return advance();
}

// A block may open on the next line: one statement end, then the brace.
bool parser_c::brace_after_line_end() {
    // peek is used only while current is a statement end, so exactly one line end before the brace
    // is taken; two line ends give a syntax error.
    if (current.kind == INIC_TOKEN_END_STATEMENT && peek().kind == INIC_TOKEN_OPEN_BRACE && !advance()) return false;
    return current.kind == INIC_TOKEN_OPEN_BRACE || syntax_error();
}

bool parser_c::block(param_ptr& out) {
    if (!enter(block_states)) return false;
    std::unique_ptr<inic_group_c> group(new inic_group_c);
    if (!advance()) return false;
    // The brace must end its line, so a block's first statement always starts on a new line.
    if (current.kind != INIC_TOKEN_END_STATEMENT) return syntax_error();
    if (!advance()) return false;
    // An unclosed block reaches the end token, which statement reports as a syntax error at the
    // end of the text.
    while (current.kind != INIC_TOKEN_CLOSE_BRACE)
        if (!statement(group.get())) return false;
    group->statements.zap();
    out.reset(new inic_param_c(group.get()));
    group.release();
    leave(block_states);
    return advance();
}

bool parser_c::param(param_ptr& out) {
    bool tuple = current.kind == INIC_TOKEN_DOLLAR;
    // Only a tuple is charged states; a comma list is not.
    if (tuple && (!enter(tuple_states) || !advance())) return false;
    expr_ptr component;
    if (!completed_expr(component)) return false;
    out.reset(new inic_param_c(component.get()));
    component.release();

    if (tuple) {
        // Components stand side by side up to the closing "$".
        while (current.kind != INIC_TOKEN_DOLLAR) {
            // The limit is checked before reading, so a fifth component is refused rather than
            // dropped.
            if (out->component_count() == 4) return syntax_error();
            if (!completed_expr(component)) return false;
            out->add_component(component.release());
        }
        // A tuple must hold at least two components; one alone between "$" signs is a syntax
        // error.
        if (out->component_count() < 2) return syntax_error();
        leave(tuple_states);
        return advance();
    }
    // A fifth comma is left in current, where the calling statement fails on it as a syntax error.
    while (current.kind == INIC_TOKEN_COMMA && out->component_count() < 4) {
        if (!advance() || !completed_expr(component)) return false;
        out->add_component(component.release());
    }
    return true;
}

bool parser_c::completed_expr(expr_ptr& out) {
    if (!expr(out)) return false;
    // Every expression is regrouped as soon as it is complete, including each right operand, so
    // inic_rebalance always meets a right subtree that is already in order.
    out.reset(inic_rebalance(out.release()));
    return true;
}

// primary [operator expr], nested to the right; completed_expr regroups it.
bool parser_c::expr(expr_ptr& out) {
    if (!enter(expr_states)) return false;
    expr_ptr left;
    if (!primary(left)) return false;
    if (current.kind != INIC_TOKEN_OPERATOR) {
        out = std::move(left);
        leave(expr_states);
        return true;
    }
    // Each chained operator holds two states until the chain ends. Starting from 3 after the text
    // and statement charges, one value with n operators reaches 4 + 2n, so 99 operators pass the
    // 200-state cap.
    INIC_OP op = current.op;
    if (!enter(operator_states) || !advance()) return false;
    expr_ptr right;
    if (!completed_expr(right)) return false;
    out.reset(new inic_expr_c(op, nullptr, nullptr));
    out->left = left.release();
    out->right = right.release();
    // Gives back this operator's charge and the charge taken on entry to this expr.
    leave(operator_states + expr_states);
    return true;
}

bool parser_c::primary(expr_ptr& out) {
    atom_ptr atom;
    switch (current.kind) {
    case INIC_TOKEN_INT: atom.reset(new inic_atom_c(current.int_value)); break;
    case INIC_TOKEN_FLOAT: atom.reset(new inic_atom_c(current.float_value)); break;
    case INIC_TOKEN_STRING: atom.reset(new inic_atom_c(INIC_STRING, current.text.c_str())); break;
    case INIC_TOKEN_NAME: atom.reset(new inic_atom_c(INIC_NAME, current.text.c_str())); break;
    case INIC_TOKEN_OPEN_PAREN: {
        expr_ptr inner;
        // Inside parentheses a whole expression is completed, so the inner text is regrouped on
        // its own and the parenthesised node stops any regrouping across it.
        if (!enter(bracket_states) || !advance() || !completed_expr(inner)) return false;
        if (current.kind != INIC_TOKEN_CLOSE_PAREN) return syntax_error();
        out.reset(inic_expr_c::paren(inner.get()));
        inner.release();
        leave(bracket_states);
        return advance();
    }
    default: return syntax_error();
    }

    // A name directly followed by "[" becomes an index expression. peek is only used after a name
    // here, never right after an include's text.
    if (current.kind == INIC_TOKEN_NAME && peek().kind == INIC_TOKEN_OPEN_BRACKET) {
        expr_ptr index;
        // The two advances move past the name and then past the "[".
        if (!enter(bracket_states) || !advance() || !advance() || !completed_expr(index)) return false;
        if (current.kind != INIC_TOKEN_CLOSE_BRACKET) return syntax_error();
        out.reset(new inic_expr_c(atom.get(), index.get()));
        atom.release();
        index.release();
        leave(bracket_states);
        return advance();
    }
    out.reset(new inic_expr_c(atom.get()));
    atom.release();
    return advance();
}

}  // namespace

inic_expr_c* inic_rebalance(inic_expr_c* expr) {
    if (!expr || expr->kind != INIC_BINOP || !expr->right || expr->right->kind != INIC_BINOP) return expr;
    // When the right operator binds tighter, the shape is already correct, as in a + (b * c).
    if (level(expr->op) < level(expr->right->op)) return expr;
    // L op1 (RL op2 RR) becomes (L op1 RL) op2 RR.
    inic_expr_c* top = expr->right;
    expr->right = top->left;
    // At equal level this makes chains group to the left, so a - b - c, built as a - (b - c),
    // becomes (a - b) - c. A lower-level right operator is lifted too: a * (b + c), built without
    // parentheses, becomes (a * b) + c.
    top->left = inic_rebalance(expr);
    top->right = inic_rebalance(top->right);
    return top;
}

// Answers 0 on success and 1 on any fault; nodes already added to group stay there after a fault.
int inic_parse(inic_group_c* group, const char* name, const uint8_t* bytes, int32_t length, trace_c* trace,
               INIC_INCLUDES includes) {
    try {
        // The scanner is built inside the try, so its own allocation failures are caught as well.
        inic_scanner_c scanner(name, bytes, length, includes);
        parser_c parser(scanner, trace);
        return parser.text(group) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        // The message names the text when it has a name, and "inic text" otherwise.
        if (trace) trace->error("%s: out of memory", name ? name : "inic text");
        return 1;
    }
}
