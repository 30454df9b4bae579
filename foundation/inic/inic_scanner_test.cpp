/*
 * Checks the inic scanner by turning each scanned text into a line of words, one word per token,
 * and comparing that line with an expected one in table-driven cases. The scan helper builds a
 * scanner over a std::string's bytes and calls inic_lex until the end token. It also stops right
 * after the first error token, so an expected line shows everything read before a fault plus the
 * fault itself. The cases cover keywords, include directives, numbers and signs, operators,
 * statement ends, comments, strings, length limits and the line each token carries.
 */
#include "foundation/inic/inic_scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// One word per token: names as n:text, numbers as i/f and value, strings
// quoted, statement ends as "|", errors as ERROR(line: message).
std::string describe(const inic_token_t& token) {
    // Room for "i" or "f" plus any int printed with %d or any float printed with %g.
    char number[64];
    switch (token.kind) {
    // scan never passes an end token here, since it returns before describing one.
    case INIC_TOKEN_END: return "";
    case INIC_TOKEN_ERROR: return "ERROR(" + std::to_string(token.line) + ": " + token.text + ")";
    case INIC_TOKEN_OPEN_BRACE: return "{";
    case INIC_TOKEN_CLOSE_BRACE: return "}";
    case INIC_TOKEN_OPEN_PAREN: return "(";
    case INIC_TOKEN_CLOSE_PAREN: return ")";
    case INIC_TOKEN_OPEN_BRACKET: return "[";
    case INIC_TOKEN_CLOSE_BRACKET: return "]";
    case INIC_TOKEN_COMMA: return ",";
    case INIC_TOKEN_DOLLAR: return "$";
    case INIC_TOKEN_END_STATEMENT: return "|";
    case INIC_TOKEN_OPERATOR: return std::string("op") + inic_op_text(token.op);
    case INIC_TOKEN_IF: return "IF";
    case INIC_TOKEN_ELSE: return "ELSE";
    case INIC_TOKEN_INCLUDE: return "INCLUDE";
    // The saturation cases rely on this printing 2147483647 and -2147483648 unchanged.
    case INIC_TOKEN_INT: std::snprintf(number, sizeof number, "i%d", int(token.int_value)); return number;
    // %g drops trailing zeros, so 0.5 prints as f0.5, "5." as f5 and a lone dot as f0.
    case INIC_TOKEN_FLOAT: std::snprintf(number, sizeof number, "f%g", double(token.float_value)); return number;
    case INIC_TOKEN_NAME: return "n:" + token.text;
    case INIC_TOKEN_STRING: return std::string(1, '"').append(token.text).append(1, '"');
    }
    return "?";
}

std::string scan(const std::string& text) {
    // No file name is given here; TokensCarryTheirLine passes one to check that each token carries
    // it.
    inic_scanner_c scanner(nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    std::string words;
    for (;;) {
        inic_token_t token = scanner.inic_lex();
        if (token.kind == INIC_TOKEN_END) return words;
        if (!words.empty()) words += ' ';
        words += describe(token);
        // The error word is kept and the scan stops, so nothing after the first error is ever
        // compared.
        if (token.kind == INIC_TOKEN_ERROR) return words;
    }
}

struct scan_case_t {
    const char* label;
    std::string text;
    // Expected words; nullptr in the overlong cases means only that no ERROR may appear.
    const char* tokens;
};

TEST(InicScanner, TokensFollowLongestMatch) {
    const scan_case_t cases[] = {
        {"keywords in any case", "if If IF iff else ELSE elsewhere", "IF IF IF n:iff ELSE ELSE n:elsewhere"},
        {"include directive", "#include #INCLUDE # include #includeX", "INCLUDE INCLUDE n:include INCLUDE n:X"},
        {"signed numbers", "-5 +2 -.5 . -. 5.", "i-5 i2 f-0.5 f0 f0 f5"},
        {"float ends at its exponent letter", "1.5e3 1.5E+3 1.5f", "f1.5 i3 f1.5 i3 f1.5 n:f"},
        {"no hex, no integer exponent", "0x10 1e5 1.2.3", "i0 n:x10 i1 n:e5 f1.2 f0.3"},
        {"sign binds to a following digit", "a -1 a-1 a - 1 a -x 1-2", "n:a i-1 n:a i-1 n:a op- i1 n:a op- n:x i1 i-2"},
        {"operators", "== != >= <= > < && || + - * / --1",
         "op== op!= op>= op<= op> op< op&& op|| op+ op- op* op/ op- i-1"},
        {"punctuation", "{}()[],$", "{ } ( ) [ ] , $"},
        {"lone characters are dropped", "= ! & | : ' ` \x01 \xff # a", "n:a"},
        {"assignment reads as key and value", "width=640", "n:width i640"},
        {"integers saturate", "99999999999 -99999999999", "i2147483647 i-2147483648"},
        {"names", "_a1 A_b 9z", "n:_a1 n:A_b i9 n:z"},
    };
    for (const scan_case_t& c : cases) EXPECT_EQ(scan(c.text), c.tokens) << c.label;
}

TEST(InicScanner, StatementEndsAndComments) {
    const scan_case_t cases[] = {
        {"a run of ; and line feeds is one end", "a\n\n;;\nb", "n:a | n:b"},
        {"a carriage return splits the run", "a\r\n\r\nb", "n:a | | n:b"},
        {"a blank splits the run", "a\n \nb", "n:a | | n:b"},
        {"line comment returns its own line feed", "a // x /* y\nb", "n:a | n:b"},
        {"a blank line after a line comment is a second end", "a // c\n\nb", "n:a | | n:b"},
        {"block comment swallows line feeds", "a /* x //\n */ b\n", "n:a n:b |"},
        {"block comments do not nest", "/* a /* b */ c */", "n:c op* op/"},
        {"unterminated block comment ends the text", "a /* b\n", "n:a"},
        {"line comment without line feed ends the text", "a // b", "n:a"},
        {"division is not a comment", "4/2", "i4 op/ i2"},
    };
    for (const scan_case_t& c : cases) EXPECT_EQ(scan(c.text), c.tokens) << c.label;
}

TEST(InicScanner, StringsHaveNoEscapes) {
    const scan_case_t cases[] = {
        {"plain", "\"a b\"", "\"a b\""},
        {"empty", "\"\"", "\"\""},
        {"line feeds inside", "\"a\nb\" c", "\"a\nb\" n:c"},
        {"backslash is an ordinary character", "\"a\\\"b\"", "\"a\\\" n:b"},
        {"unterminated quote is dropped", "x \"abc 1", "n:x n:abc i1"},
    };
    for (const scan_case_t& c : cases) EXPECT_EQ(scan(c.text), c.tokens) << c.label;
}

TEST(InicScanner, OverlongTokensAreRefusedWithTheirLine) {
    // Each string sits exactly at its limit: 1023 characters for names and strings, 8191 for runs
    // of blanks or line feeds. One more character crosses it.
    const std::string name(1023, 'n'), string(1023, 's'), blanks(8191, ' '), ends(8191, '\n');
    const char* const run_refused = "n:a ERROR(1: more than 8191 blanks or line ends in a row)";
    const scan_case_t cases[] = {
        {"name at the limit", name, nullptr},
        {"name past the limit", "a\n\n" + name + "n", "n:a | ERROR(3: a name longer than 1023 characters)"},
        {"string at the limit", "\"" + string + "\"", nullptr},
        {"string past the limit", "\n\"" + string + "s\"", "| ERROR(2: a string longer than 1023 characters)"},
        {"blank run at the limit", "a" + blanks + "b", "n:a n:b"},
        {"blank run past the limit", "a" + blanks + " b", run_refused},
        {"line end run at the limit", "a" + ends + "b", "n:a | n:b"},
        {"line end run past the limit", "a" + ends + "\nb", run_refused},
        {"number past the limit", "x " + std::string(8192, '7'), "n:x ERROR(1: a number longer than 8191 characters)"},
    };
    for (const scan_case_t& c : cases) {
        std::string tokens = scan(c.text);
        if (c.tokens)
            EXPECT_EQ(tokens, c.tokens) << c.label;
        else
            EXPECT_EQ(tokens.find("ERROR"), std::string::npos) << c.label;
    }
}

TEST(InicScanner, TokensCarryTheirLine) {
    std::string text = "a\n/* x\ny */ b \"s\nt\" c\r\n// z\nd";
    inic_scanner_c scanner("f.inic", reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    std::string lines;
    // Unlike scan, this loop does not stop on an error; this text has none.
    for (inic_token_t token = scanner.inic_lex(); token.kind != INIC_TOKEN_END; token = scanner.inic_lex()) {
        EXPECT_STREQ(token.file, "f.inic");
        lines += describe(token) + "@" + std::to_string(token.line) + " ";
    }
    EXPECT_EQ(lines, "n:a@1 |@1 n:b@3 \"s\nt\"@3 n:c@4 |@4 |@5 n:d@6 ");
}

}  // namespace
