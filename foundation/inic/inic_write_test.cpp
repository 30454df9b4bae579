/*
 * Parses short sources with inic_parse, writes the first statement through captured_file_output
 * and compares the text exactly. The cases cover number formats, components, indentation, groups,
 * expressions and if statements. One more case builds a statement by hand to show what it prints
 * when it only holds a param.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/inic/inic_group.h"
#include "foundation/inic/inic_node.h"
#include "foundation/inic/inic_parser.h"
#include "testing/temp_folder.h"

namespace {

std::string written(const inic_statement_c& statement, int32_t indent) {
    // Returns whatever the statement writes to the captured file at the given indent.
    return captured_file_output([&](std::FILE* file) { statement.write(file, indent); });
}

struct write_case_t {
    const char* label;
    const char* source;
    int32_t indent;
    const char* text;
};

TEST(InicWrite, StatementsPrintExactly) {
    const write_case_t cases[] = {
        {"floats keep six decimals", "v 0.1 -0.5 2. 1.5e3\n", 0, "v 0.100000 -0.500000 2.000000 1.500000 3"},
        {"values of every kind", "k -3 \"a b\" name\n", 0, "k -3 \"a b\" name"},
        {"components without blanks", "p 1, 2 ,3\n", 0, "p 1,2,3"},
        {"tuple as components", "p $1 x \"s\"$\n", 0, "p 1,x,\"s\""},
        {"indent applies to the first line", "k 1\n", 2, "\t\tk 1"},
        {"group on the next line, no blank before it", "rec\n{\na 1\n}\n", 0, "rec\n{\n\ta 1\n}"},
        {"values then a group", "rec 1\n{\n}\n", 0, "rec 1\n{\n}"},
        {"nested groups one tab deeper each", "rec\n{\nsub\n{\nb \"t\"\n}\n}\n", 1,
         "\trec\n\t{\n\t\tsub\n\t\t{\n\t\t\tb \"t\"\n\t\t}\n\t}"},
        {"operands in angle brackets", "e a+b*c\n", 0, "e <a>+<<b>*<c>>"},
        {"parentheses and index", "e (a) v[i - 1]\n", 0, "e (a) v[<i>-<1>]"},
        {"if without else", "if a\n{\nb 1\n}\n", 1, "\tif (a)\n\t{\n\t\tb 1\n\t}"},
        {"if with else", "if a > 1 {\n} else {\nc 2\n}\n", 0, "if (<a>><1>)\n{\n} else \n{\n\tc 2\n}"},
    };
    for (const write_case_t& c : cases) {
        inic_group_c group;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c.source);
        // The second and last arguments are nullptr; a result of 0 is required before the output
        // is compared.
        int result = inic_parse(&group, nullptr, bytes, int32_t(std::strlen(c.source)), nullptr);
        ASSERT_EQ(result, 0) << c.label;
        // Only the first statement of each source is compared; the indent comes from the write
        // call, not the source.
        EXPECT_EQ(written(*group.statements[0], c.indent), c.text) << c.label;
    }
}

TEST(InicWrite, UnfinishedStatementPrintsOnlyItsIndent) {
    inic_statement_c statement;
    // The statement only receives a param through add_param; the expected output is the indent
    // alone, two tabs for indent 2.
    statement.add_param(new inic_param_c(new inic_expr_c(new inic_atom_c(INIC_NAME, "key"))));
    EXPECT_EQ(written(statement, 2), "\t\t");
}

}  // namespace
