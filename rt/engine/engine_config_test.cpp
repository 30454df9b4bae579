/*
 * Tests engine_config_read against files written into a temporary folder: the defaults with no
 * file, the effect of a missing or broken file on full screen, the mapping of each key's word or
 * number to a field, and the gathering of consoleDef lines. The fixture's at gives a path in the
 * folder and write creates a file there and returns its path.
 */
#include "rt/engine/engine_config.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace {

using EngineConfig = temp_folder_test;

// The outcome of one read: the return value, the record and the console lines collected.
struct read_t {
    bool parsed;
    ozmsdk_engine_params_t params;
    std::vector<std::string> lines;
};

// Seeds the two fields the reader must leave alone with known values and checks that they survive
// the read.
read_t read_config(const std::string& path) {
    read_t result{};
    result.params.hinstance = &result;  // the caller's: kept
    result.params.controllers = 5;
    result.parsed = engine_config_read(path.c_str(), result.params, result.lines);
    EXPECT_EQ(result.params.hinstance, &result);
    EXPECT_EQ(result.params.controllers, 5);
    return result;
}

// A missing file and a file that parses differ only in the full-screen default. With no file the
// result is a window; a parsed file with only width is full screen, because the parse result is
// the fullscreen default.
TEST_F(EngineConfig, NoFileIsAWindowOf640By480AndAFileOfOnlyAWidthIsFullScreen) {
    const read_t none = read_config(at("config.ini"));
    EXPECT_FALSE(none.parsed);
    EXPECT_EQ(none.params.width, 640);
    EXPECT_EQ(none.params.height, 480);
    EXPECT_EQ(none.params.hz, 60);
    EXPECT_EQ(none.params.depth, 16);
    EXPECT_EQ(none.params.window_mode, 1);
    EXPECT_EQ(none.params.hal, 0);
    EXPECT_EQ(none.params.hwnd, nullptr);
    EXPECT_TRUE(none.lines.empty());

    const read_t width = read_config(write("config.ini", "width 800\n"));
    EXPECT_TRUE(width.parsed);
    EXPECT_EQ(width.params.width, 800);
    EXPECT_EQ(width.params.height, 480);
    EXPECT_EQ(width.params.window_mode, 0);

    // A file that does not parse is a window too.
    const read_t broken = read_config(write("broken.ini", "width 800\nconsoleDef {\n"));
    // An unclosed consoleDef group fails the whole parse, so even the width 800 before it is
    // dropped in favour of 640.
    EXPECT_FALSE(broken.parsed);
    EXPECT_EQ(broken.params.width, 640);
    EXPECT_EQ(broken.params.window_mode, 1);
}

TEST_F(EngineConfig, WordsChooseTheirValuesWithoutRegardToCase) {
    // A pointer to member lets each case name the field it checks.
    struct word_case_t {
        const char* text;
        int32_t ozmsdk_engine_params_t::*field;
        int32_t value;
    };
    // The cases show the limits of the mapping. DX11 and MSAA16x are not in their lists, a quoted
    // "DX10" and the number 2 are not bare words, 1024.75 reads as 1024, a word for the width
    // gives 0, the key's case is ignored, depth stays 16, and any nonzero fullscreen value means
    // full screen.
    const word_case_t cases[] = {
        {"hal dx10", &ozmsdk_engine_params_t::hal, 2},
        {"hal DX11", &ozmsdk_engine_params_t::hal, 0},
        {"hal DX9C", &ozmsdk_engine_params_t::hal, 1},
        {"hal opengl", &ozmsdk_engine_params_t::hal, 3},
        {"hal RTRT", &ozmsdk_engine_params_t::hal, 4},
        {"hal \"DX10\"", &ozmsdk_engine_params_t::hal, 0},  // not a bare word
        {"hal 2", &ozmsdk_engine_params_t::hal, 0},
        {"spec medspec", &ozmsdk_engine_params_t::spec, 2},
        {"spec VeryHighSpec", &ozmsdk_engine_params_t::spec, 4},
        {"msaa MSAA6x", &ozmsdk_engine_params_t::msaa, 3},
        {"msaa MSAA16x", &ozmsdk_engine_params_t::msaa, 0},
        {"display pst", &ozmsdk_engine_params_t::display, 1},
        {"display AST", &ozmsdk_engine_params_t::display, 2},
        {"display VGA", &ozmsdk_engine_params_t::display, 0},
        {"width 1024.75", &ozmsdk_engine_params_t::width, 1024},
        {"width wide", &ozmsdk_engine_params_t::width, 0},
        {"WIDTH 320", &ozmsdk_engine_params_t::width, 320},
        {"depth 24", &ozmsdk_engine_params_t::depth, 16},
        {"stencil 8", &ozmsdk_engine_params_t::stencil, 8},
        {"hz 75", &ozmsdk_engine_params_t::hz, 75},
        {"fullscreen 0", &ozmsdk_engine_params_t::window_mode, 1},
        {"fullscreen 2", &ozmsdk_engine_params_t::window_mode, 0},
    };
    // Each case overwrites config.ini with its single line, so no case sees another case's keys.
    for (const word_case_t& c : cases) {
        const read_t read = read_config(write("config.ini", std::string(c.text) + "\n"));
        EXPECT_TRUE(read.parsed) << c.text;
        EXPECT_EQ(read.params.*c.field, c.value) << c.text;
    }
}

// Entries inside consoleDef that carry a value, such as sync 30 and "help" 2, are skipped. The
// kept lines keep their order and their case.
TEST_F(EngineConfig, ConsoleDefQueuesItsQuotedLinesInFileOrder) {
    const read_t read = read_config(write("config.ini",
                                          "hal RTRT\n"
                                          "consoleDef\n{\n"
                                          "\t\"set sim 50\"\n"
                                          "\tsync 30\n"
                                          "\t\"help\" 2\n"
                                          "\t\"SET stats 1\"\n"
                                          "}\n"));
    ASSERT_TRUE(read.parsed);
    EXPECT_EQ(read.lines, (std::vector<std::string>{"set sim 50", "SET stats 1"}));
}

}  // namespace
