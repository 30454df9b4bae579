/*
 * Tests inic_parse from the outside by parsing in-memory texts and checking three things: the
 * result code, the group as its writer prints it, and the trace messages. The cases cover the
 * accepted grammar, operator grouping, refusals with their exact line and reason, and the nesting
 * limit. They also cover what a refused text leaves in the group, the values stored in expression
 * nodes, and concurrent parses on several threads. Each helper call builds a fresh group and
 * trace, so no case sees another's state.
 */
#include "foundation/inic/inic_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/thread.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// The group as the writer prints it, statements joined by line feeds.
std::string text_of(const inic_group_c& group) {
    return captured_file_output([&](std::FILE* file) {
        for (int32_t i = 0; i < group.statements.cnt(); ++i) {
            // Statements are separated, not terminated, by line feeds, so an empty group prints as
            // the empty string that the comments-only and single-line-feed cases expect.
            if (i > 0) std::fputc('\n', file);
            group.statements[i]->write(file, 0);
        }
    });
}

// result is inic_parse's 0 or 1, tree the printed group, messages everything the trace collected.
struct parsed_t {
    int result;
    std::string tree;
    std::string messages;
};

// The name is null, so messages name no file and relative includes have no folder to be resolved
// against. The length is passed explicitly, so the bytes need no terminator.
int parse_into(inic_group_c& group, const std::string& text, trace_c* trace) {
    return inic_parse(&group, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), trace);
}

parsed_t parse(const std::string& text) {
    inic_group_c group;
    trace_lines_c trace;
    int result = parse_into(group, text, &trace);
    return {result, text_of(group), trace.text()};
}

// Builds inputs that run past the parser's limits; for example repeated("(", 150) gives 150
// opening parentheses.
std::string repeated(const char* piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

struct accept_case_t {
    const char* label;
    std::string text;
    const char* tree;
};

TEST(InicParser, AcceptsTheGrammar) {
    // Several expectations follow from the scanner. "+2" in 1+2*3 is read as a signed number, so
    // the statement holds the two values 1 and +2*3. 1.5e3 keeps only the "e" with 1.5, so 3
    // becomes a second value. A lone "=" starts no token, so width=640 reads as width 640.
    const accept_case_t cases[] = {
        {"record with the brace on its own line", "materialDef\n{\ntype layered\n}\n",
         "materialDef\n{\n\ttype layered\n}"},
        {"empty group", "x {\n}\n", "x\n{\n}"},
        {"bare line feeds before the brace are one end", "x\n\n\n{\n}\n", "x\n{\n}"},
        {"closing brace completes the statement", "x\n{\ny\n{\n}}", "x\n{\n\ty\n\t{\n\t}\n}"},
        {"a statement may follow a closing brace", "x\n{\n} y 1\n", "x\n{\n}\ny 1"},
        {"key, values and a group", "k 1 \"s\"\n{\n}\n", "k 1 \"s\"\n{\n}"},
        {"four components", "a 1,2,3,4\n", "a 1,2,3,4"},
        {"dollar tuple", "a $1 2 3$ $x -1$\n", "a 1,2,3 x,-1"},
        {"sign makes a second value", "a 1+2*3\n", "a 1 <2>*<3>"},
        {"index with or without blank", "a b[1] c [i + 1]\n", "a b[1] c[<i>+<1>]"},
        {"if with else", "if a {\nb 1\n} else {\nc 2\n}\n", "if (a)\n{\n\tb 1\n} else \n{\n\tc 2\n}"},
        {"if with braces on later lines", "if a == 1\n{\n} else\n{\n}\n", "if (<a>==<1>)\n{\n} else \n{\n}"},
        {"only comments and a line feed", "// one\n/* two */\n", ""},
        {"a single line feed", "\n", ""},
        {"semicolons end statements", "a 1;b 2;", "a 1\nb 2"},
        {"float exponent splits", "a 1.5e3\n", "a 1.500000 3"},
        {"dropped characters", "width=640\n", "width 640"},
        {"quoted key", "\"bind x\"\n", "\"bind x\""},
        {"CRLF line ends", "x\r\n{\r\ny 1\r\n}\r\n", "x\n{\n\ty 1\n}"},
        {"keywords in capitals", "IF a {\n} ELSE {\n}\n", "if (a)\n{\n} else \n{\n}"},
        {"include of a missing file is ignored", "#include \"lvx_no_such_file.inic\" a 1\n", "a 1"},
    };
    for (const accept_case_t& c : cases) {
        parsed_t parsed = parse(c.text);
        // The trace text is printed on failure to show why an expected acceptance was refused.
        EXPECT_EQ(parsed.result, 0) << c.label << "\n" << parsed.messages;
        EXPECT_EQ(parsed.tree, c.tree) << c.label;
    }
}

TEST(InicParser, OperatorsBindByLevelAndAssociateLeft) {
    // Angle brackets in the expected trees enclose each operand of a binary operator, so the
    // nesting shows the grouping; for example a - b - c - d must come back grouped from the left
    // as <<<a>-<b>>-<c>>-<d>.
    const accept_case_t cases[] = {
        {"left association", "k a - b - c - d\n", "k <<<a>-<b>>-<c>>-<d>"},
        {"products first", "k a + b * c - d\n", "k <<a>+<<b>*<c>>>-<d>"},
        {"product then sum", "k a * b - c\n", "k <<a>*<b>>-<c>"},
        {"chains of products", "k a * b * c - d / e\n", "k <<<a>*<b>>*<c>>-<<d>/<e>>"},
        {"comparison above logic", "k a && b == c || d\n", "k <<a>&&<<b>==<c>>>||<d>"},
        {"parentheses group", "k (a + b) * c\n", "k <(<a>+<b>)>*<c>"},
        {"inside parentheses too", "k (a - b - c)\n", "k (<<a>-<b>>-<c>)"},
        {"inside brackets too", "k v[a / b / c]\n", "k v[<<a>/<b>>/<c>]"},
        {"components separately", "k a-b - c, d * e + f\n", "k <<a>-<b>>-<c>,<<d>*<e>>+<f>"},
    };
    for (const accept_case_t& c : cases) {
        parsed_t parsed = parse(c.text);
        EXPECT_EQ(parsed.result, 0) << c.label << "\n" << parsed.messages;
        EXPECT_EQ(parsed.tree, c.tree) << c.label;
    }
}

struct reject_case_t {
    const char* label;
    std::string text;
    const char* message;
};

TEST(InicParser, RefusesWithLineAndReason) {
    // A statement needs its closing line feed or semicolon, so text ending without one is refused
    // at the end. In "x\r\n\r\n{" the carriage return breaks the run of line feeds, giving two
    // statement ends before the brace where only one is accepted. A line comment yields only its
    // own line feed, so the blank line after it is a second end.
    const reject_case_t cases[] = {
        {"empty text", "", "line 1: syntax error at the end of the text"},
        {"only a comment", "/* c */", "line 1: syntax error at the end of the text"},
        {"last line without its end", "a 1\nb 2", "line 2: syntax error at the end of the text"},
        {"last line ending in a comment", "a 1 // c", "line 1: syntax error at the end of the text"},
        {"braces on one line", "x {}\n", "line 1: syntax error at \"}\""},
        {"five components", "a 1,2,3,4,5\n", "line 1: syntax error at \",\""},
        {"five tuple components", "a $1 2 3 4 5$\n", "line 1: syntax error at \"5\""},
        {"one tuple component", "a $1$\n", "line 1: syntax error at \"$\""},
        {"signed number in parentheses", "a (1+2)*3\n", "line 1: syntax error at \"+2\""},
        {"else on its own line", "if a {\nb 1\n}\nelse {\nc 2\n}\n", "line 4: syntax error at \"else\""},
        {"two indexes", "a b[1][2]\n", "line 1: syntax error at \"[\""},
        {"CRLF blank line before the brace", "x\r\n\r\n{\r\n}\r\n", "line 3: syntax error at \"{\""},
        {"blank line after a comment before the brace", "x // c\n\n{\n}\n", "line 3: syntax error at \"{\""},
        {"brace closing a line of values", "x\n{\na 1 }\n", "line 3: syntax error at \"}\""},
        {"stray closing brace", "}\n", "line 1: syntax error at \"}\""},
        {"unclosed group", "x\n{\na 1\n", "line 4: syntax error at the end of the text"},
        {"include without a string", "#include\n", "line 1: syntax error at the end of a statement"},
        {"if without a block", "if a\nb 1\n", "line 1: syntax error at the end of a statement"},
        {"over-long name", "a 1\nb " + std::string(1024, 'x') + "\n", "line 2: a name longer than 1023 characters"},
        {"over-long string", "s \"" + std::string(2000, 'x') + "\"\n",
         "line 1: a string longer than 1023 characters"},
        {"deep parentheses", "a " + repeated("(", 150) + "1" + repeated(")", 150) + "\n",
         "line 1: the text nests deeper than the parser's 200 states"},
        {"long operator chain", "a 1" + repeated("+x", 150) + "\n",
         "line 1: the text nests deeper than the parser's 200 states"},
    };
    for (const reject_case_t& c : cases) {
        parsed_t parsed = parse(c.text);
        EXPECT_EQ(parsed.result, 1) << c.label;
        // Every refusal must produce exactly one message, prefixed with "error: " and ending in a
        // line feed.
        EXPECT_EQ(parsed.messages, std::string("error: ") + c.message + "\n") << c.label;
    }
}

std::string nested_groups(int depth) { return repeated("g\n{\n", depth) + "leaf 1\n" + repeated("}\n", depth); }

TEST(InicParser, NestingEndsAtTheStateLimit) {
    // Thirty nested groups fit within the state limit and a thousand do not; only the distinctive
    // part of the message is checked.
    parsed_t deep_enough = parse(nested_groups(30));
    EXPECT_EQ(deep_enough.result, 0) << deep_enough.messages;
    parsed_t too_deep = parse(nested_groups(1000));
    EXPECT_EQ(too_deep.result, 1);
    EXPECT_NE(too_deep.messages.find("nests deeper than the parser's 200 states"), std::string::npos);
}

TEST(InicParser, ARefusedTextKeepsWhatWasRead) {
    inic_group_c group;
    // The text ends inside the group opened by d, after two finished statements; "b 2,3 c" is a
    // single statement whose two values are 2,3 and c.
    std::string text = "a 1\nb 2,3 c\nd\n{\ne 1\n";
    // The trace may be null; the refusal is still reported through the result.
    EXPECT_EQ(parse_into(group, text, nullptr), 1);
    ASSERT_EQ(group.statements.cnt(), 3);
    EXPECT_EQ(group.statements[0]->kind, INIC_VALUES);
    EXPECT_EQ(group.statements[1]->kind, INIC_VALUES);
    // The statement whose group never closed stays unfinished and unnamed.
    const inic_statement_c* open = group.statements[2];
    EXPECT_EQ(open->kind, INIC_STATEMENT(0));
    EXPECT_EQ(open->value_count(), 0);
    EXPECT_EQ(group.count("d"), 0);
    EXPECT_EQ(group.count("b"), 1);
}

TEST(InicParser, TreeNodesHoldTheValues) {
    inic_group_c group;
    // -7 is scanned as one signed integer token. v[3] becomes an index node whose atom is v and
    // whose right side is 3. (1) becomes a parenthesis node holding 1 on its left.
    std::string text = "k -7 2.5 \"s\" name v[3] (1)\n";
    ASSERT_EQ(parse_into(group, text, nullptr), 0);
    const inic_statement_c& s = *group.statements[0];
    ASSERT_EQ(s.value_count(), 6);
    EXPECT_EQ(s.value(0)->atom(0)->int_value, -7);
    EXPECT_EQ(s.value(1)->atom(0)->float_value, 2.5f);
    EXPECT_EQ(s.value(2)->atom(0)->kind, INIC_STRING);
    EXPECT_STREQ(s.value(2)->atom(0)->text.c_str(), "s");
    EXPECT_EQ(s.value(3)->atom(0)->kind, INIC_NAME);
    const inic_expr_c* index = s.value(4)->components[0];
    ASSERT_EQ(index->kind, INIC_INDEX);
    EXPECT_STREQ(index->atom->text.c_str(), "v");
    EXPECT_EQ(index->right->atom->int_value, 3);
    const inic_expr_c* paren = s.value(5)->components[0];
    ASSERT_EQ(paren->kind, INIC_PAREN);
    EXPECT_EQ(paren->left->atom->int_value, 1);
}

// Each job has its own text, expected value and failure count. Only its own thread writes them,
// and they are read only after every thread has joined.
struct parallel_job_t {
    std::string text;
    int32_t value = 0;
    int failures = 0;
};

uintptr_t parse_repeatedly(void* argument) {
    auto* job = static_cast<parallel_job_t*>(argument);
    // Each thread parses its text 200 times and counts parses that are refused, lack the outer
    // group or yield the wrong value.
    for (int i = 0; i < 200; ++i) {
        inic_group_c group;
        int result = parse_into(group, job->text, nullptr);
        const inic_group_c* inner = group.get_group("outerDef", 0);
        if (result != 0 || !inner || inner->get_int("value", -1) != job->value) ++job->failures;
    }
    return 0;
}

TEST(InicParser, ParsesOnSeveralThreadsAtOnce) {
    std::vector<parallel_job_t> jobs(6);
    std::vector<thread_handle_t> threads;
    for (size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].value = int32_t(i);
        // The texts differ in both padding and value. Job 2, for example, has 14 blanks before
        // "value 2", so a parse disturbed by another thread's state would read a different value
        // or fail.
        jobs[i].text = "outerDef\n{\n" + std::string(i * 7, ' ') + "value " + std::to_string(i) + "\n}\n";
    }
    for (parallel_job_t& job : jobs) threads.push_back(create_thread(parse_repeatedly, &job));
    // All threads are joined before any failure count is read.
    for (thread_handle_t thread : threads) {
        join_thread(thread);
        close_thread(thread);
    }
    for (const parallel_job_t& job : jobs) EXPECT_EQ(job.failures, 0);
}

}  // namespace
