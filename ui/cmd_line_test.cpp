/*
 * Parses table cases and compares the token list, the arguments string and the kept line. It then
 * checks that a second parse replaces the first, and how value and option read "-name:" arguments.
 * tokens_of copies every token, the program path at index 0 included, into strings so whole lists
 * compare at once.
 */
#include "ui/cmd_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> tokens_of(const win32_cmd_line_c& line) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < line.count(); ++i) out.push_back(line.token(i));
    return out;
}

}  // namespace

// Each case pins one rule: tabs stay inside tokens, a quoted stretch joins its neighbours (d"e f"g
// gives "de fg"), "" gives an empty token, leading blanks are skipped, and an empty line gives no
// tokens.
TEST(cmd_line, splits_on_spaces_only_and_joins_quoted_stretches_into_their_token) {
    const struct {
        const char* line;
        std::vector<std::string> tokens;
        const char* arguments;
    } cases[] = {
        {R"(c:\lvx\lvx.exe  -a  "b c"  d"e f"g)", {R"(c:\lvx\lvx.exe)", "-a", "b c", "de fg"}, R"(-a  "b c"  d"e f"g)"},
        {"prog.exe", {"prog.exe"}, ""},
        {"prog.exe   ", {"prog.exe"}, ""},
        {"prog.exe\t-x\t-y", {"prog.exe\t-x\t-y"}, ""},  // tabs do not separate
        {"prog.exe a\tb c", {"prog.exe", "a\tb", "c"}, "a\tb c"},
        {R"("c:\Program Files\lvx.exe" -scene:"my scene.lvx")",
         {R"(c:\Program Files\lvx.exe)", "-scene:my scene.lvx"},
         R"(-scene:"my scene.lvx")"},
        {R"(p "unterminated quote runs on)", {"p", "unterminated quote runs on"}, R"("unterminated quote runs on)"},
        {R"(p "" x)", {"p", "", "x"}, R"("" x)"},
        {"  p  q", {"p", "q"}, "q"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        win32_cmd_line_c line;
        line.parse(c.line);
        EXPECT_EQ(tokens_of(line), c.tokens) << c.line;
        EXPECT_STREQ(line.arguments.c_str(), c.arguments) << c.line;
        EXPECT_STREQ(line.line.c_str(), c.line);
    }
}

TEST(cmd_line, parsing_again_replaces_everything) {
    win32_cmd_line_c line;
    line.parse("first.exe one two three");
    line.parse("second.exe");
    EXPECT_EQ(tokens_of(line), std::vector<std::string>{"second.exe"});
    EXPECT_STREQ(line.arguments.c_str(), "");
    // The vector is recreated with the same grow step and element size as the constructor gives
    // it.
    EXPECT_EQ(line.tokens.grow_step(), 16);
    EXPECT_EQ(line.tokens.element_size(), int32_t(sizeof(char*)));
}

// value() wants text after the colon; option() takes an empty one too, which
// the caller may have to tell of.
TEST(cmd_line, values_and_options_are_the_text_after_name_and_colon) {
    // In "-seq: -seq:2" value passes the empty first argument and takes "2", while option stops at
    // the first. The quoted "" leaves nothing after the colon, and "-seq:6" as token 0 is the
    // program path and never searched.
    const struct {
        const char* line;
        const char* value;   // null: none
        const char* option;  // null: none
    } cases[] = {
        {"p -seq:1-3", "1-3", "1-3"},
        {"p -seq:", nullptr, ""},
        {"p -seq: -seq:2", "2", ""},
        {"p -seq:\"\"", nullptr, ""},
        {"p -seq", nullptr, nullptr},
        {"p -sequence:4", nullptr, nullptr},
        {"p seq:5", nullptr, nullptr},
        {"-seq:6", nullptr, nullptr},  // the program's own path
    };
    // Turns null into "none" and quotes real text, so a null result and an empty one differ and
    // both compare as strings.
    const auto shown = [](const char* text) { return text ? "\"" + std::string(text) + "\"" : std::string("none"); };
    for (const auto& c : cases) {
        win32_cmd_line_c line;
        line.parse(c.line);
        EXPECT_EQ(shown(line.value("seq")), shown(c.value)) << c.line;
        EXPECT_EQ(shown(line.option("seq")), shown(c.option)) << c.line;
    }
}
