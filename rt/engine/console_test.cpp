/*
 * Checks the console through its public members: the start-up banner and prompt, command matching
 * and argument-count errors, the help and variable listings, the editor's keys and length limit,
 * dumping to console.log with its failures, and fade timing. Most tests compare the history after
 * the three banner lines with expected kind and text pairs, and a recording owner counts variable
 * changes and quit calls.
 */
#include "rt/engine/console.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/failing_save.h"
#include "testing/temp_folder.h"

// Lines read as their kind and text in failure messages.
void PrintTo(const console_line_t& line, std::ostream* out) { *out << line.kind << " \"" << line.text << "\""; }

namespace {

// Records how many variables exist at each change, so a test can tell a new variable (the count
// grows) from a reassignment.
struct owner_t : console_owner_c {
    void console_changed(console_c& console) override { changes.push_back(console.vars.size()); }
    void console_quit() override { ++quits; }
    std::vector<size_t> changes;  // variables at each change
    int quits = 0;
};

// The lines after the banner, as kind and text.
std::vector<console_line_t> lines_after_banner(const console_c& console) {
    // Skips the three lines the constructor adds.
    return {console.history.begin() + 3, console.history.end()};
}

TEST(Console, StartsWithTheBannerAndTheBarePrompt) {
    console_c console(nullptr);
    ASSERT_EQ(console.history.size(), 3u);
    EXPECT_EQ(console.history[0].text,
              sizeof(void*) == 8 ? "Quorvane OZM vBeta2.0 (x64)" : "Quorvane OZM vBeta2.0 (x86)");
    // The build date varies with compilation, so only the prefix is checked.
    EXPECT_EQ(console.history[1].text.rfind("Virtual Reality Engine - Build: [", 0), 0u);
    for (const console_line_t& line : console.history) EXPECT_EQ(line.kind, CONSOLE_LIST);
    EXPECT_STREQ(console.edit_line(), ">");
    EXPECT_EQ(console.commands.size(), 8u);
}

TEST(Console, CommandsMatchWithoutCaseAndReportWrongArgumentCounts) {
    owner_t owner;
    console_c console(&owner);
    console.execute_text("SET sync 30");
    console.execute_text("set sync");
    console.execute_text("help me");
    console.execute_text("set devmode abc");
    console.execute_text("snapshot 1");
    console.execute_text("?set");
    // "abc" sets 0 because it starts with no digits; "?set" is no command; commands with wrong
    // argument counts never reach their handlers.
    const std::vector<console_line_t> expected = {
        {0, ">SET sync 30"},
        {1, "Variable \"sync\" set to \"30\""},
        {0, ">set sync"},
        {2, "Too few arguments for command 'set'"},
        {2, "CORRECT SYNTAX: set <STRING> <INT>"},
        {0, ">help me"},
        {2, "Too many arguments for command 'help'"},
        {2, "CORRECT SYNTAX: help"},
        {0, ">set devmode abc"},
        {1, "Variable \"devmode\" set to \"0\""},
        {0, ">snapshot 1"},
        {2, "Too few arguments for command 'snapshot'"},
        {2, "CORRECT SYNTAX: snapshot <INT> <INT>"},
        {0, ">?set"},
        {2, "Unrecognized command '?set'"},
    };
    EXPECT_EQ(lines_after_banner(console), expected);
    // The name matches with case ignored.
    EXPECT_EQ(console.get_var("SYNC"), 30);
    // Only the two successful sets changed variables, and each added one.
    EXPECT_EQ(owner.changes, (std::vector<size_t>{1, 2}));
    EXPECT_STREQ(console.edit_line(), ">");

    console.execute_text("quit");
    // Case is ignored, so "Exit" quits as well.
    console.execute_text("Exit");
    EXPECT_EQ(owner.quits, 2);
}

TEST(Console, HelpListsSixCommandsAndDarkhelpAllEight) {
    console_c console(nullptr);
    // Help leaves out the two hidden commands, snapshot and darkhelp.
    console.execute_text("help");
    const std::vector<console_line_t> help = {
        {0, ">help"},
        {1, "List of recognized console commands:"},
        {3, "   quit"},
        {3, "   exit"},
        {3, "   vars"},
        {3, "   set"},
        {3, "   help"},
        {3, "   dump"},
        {1, "Type '?cmd' for help on command 'cmd'"},
    };
    EXPECT_EQ(lines_after_banner(console), help);

    // A fresh console keeps this listing right after the banner.
    console_c dark(nullptr);
    dark.execute_text("darkhelp");
    const std::vector<console_line_t> all = {
        {0, ">darkhelp"},
        {1, "List of ALL recognized console commands:"},
        {3, "   snapshot"},
        {3, "   quit"},
        {3, "   exit"},
        {3, "   darkhelp"},
        {3, "   vars"},
        {3, "   set"},
        {3, "   help"},
        {3, "   dump"},
        {1, "Type '?cmd' for help on command 'cmd'"},
    };
    EXPECT_EQ(lines_after_banner(dark), all);
}

TEST(Console, VariablesAreListedWithDotsThatLineTheValuesUp) {
    owner_t owner;
    console_c console(&owner);
    // With no variables yet, vars prints only its heading.
    console.execute_text("vars");
    console.set_var("decals", 1);
    console.set_var("axes", 0);
    console.set_var("scenestats", 12);
    console.set_var("DECALS", -4);  // the first match, case ignored
    console.execute_text("vars");
    // "scenestats" is the longest name, so it gets the minimum three dots, and "axes" gets 10 - 4
    // + 3 = 9.
    const std::vector<console_line_t> expected = {
        {0, ">vars"},
        {1, "List of environment variables:"},
        {0, ">vars"},
        {1, "List of environment variables:"},
        {3, "   decals ....... -4"},
        {3, "   axes ......... 0"},
        {3, "   scenestats ... 12"},
    };
    EXPECT_EQ(lines_after_banner(console), expected);
    EXPECT_EQ(console.get_var("missing"), 0);
}

TEST(Console, EditorKeepsThePromptAndCutsLongLines) {
    console_c console(nullptr);
    console.on_char(8);  // backspace on the bare prompt
    EXPECT_STREQ(console.edit_line(), ">");
    // Backspace then 'p' turns "helq" into "help".
    for (const char* c = "helq"; *c; ++c) console.on_char(*c);
    console.on_char(8);
    console.on_char('p');
    for (int32_t key : {1, 2, 3, 4, 5, 6, 7, 27}) console.on_char(key);  // arrows, keypad, Escape
    EXPECT_STREQ(console.edit_line(), ">help");
    console.on_char(13);
    EXPECT_EQ(console.history[3].text, ">help");
    EXPECT_STREQ(console.edit_line(), ">");

    // Spaces alone: nothing runs, no echo, the line stays.
    const size_t before = console.history.size();
    console.execute_text("   ");
    EXPECT_EQ(console.history.size(), before);
    EXPECT_STREQ(console.edit_line(), ">   ");
    // Three backspaces remove the three spaces.
    console.execute_text("\b\b\b");
    EXPECT_STREQ(console.edit_line(), ">");

    // 100 characters: the line holds the first 78.
    console.execute_text(std::string(100, 'x').c_str());
    // Keys past the 78th character are dropped, so the unknown command is 78 x's long.
    EXPECT_EQ(console.history.back().text, "Unrecognized command '" + std::string(78, 'x') + "'");
    // One return between two commands runs two lines.
    console.execute_text("set a 1\rset b 2");
    EXPECT_EQ(console.get_var("a"), 1);
    EXPECT_EQ(console.get_var("b"), 2);
}

using ConsoleDump = temp_folder_test;

TEST_F(ConsoleDump, WritesTheHistoryBeforeItsOwnEchoToConsoleLog) {
    std::filesystem::current_path(root);
    console_c console(nullptr);
    console.execute_text("set x 5");
    console.execute_text("dump");
    std::string expected;
    // The last two lines, the dump's echo and its success line, are not in the file.
    for (size_t i = 0; i + 2 < console.history.size(); ++i) expected += console.history[i].text + "\n";
    EXPECT_EQ(without_cr(read("console.log")), expected);
    EXPECT_TRUE(expected.ends_with(">set x 5\nVariable \"x\" set to \"5\"\n")) << expected;
    EXPECT_EQ(console.history.back().text, "'console.log' generated successfully");

#ifndef _WIN32
    // A file-size limit: the old file stays, and the line says why.
    const std::string old_log = read("console.log");
    // The commit fails under the limit, and the console reports the system's words.
    const std::string told = told_in_child({10}, [&] {
        console.execute_text("dump");
        return console.history.back().text;
    });
    EXPECT_EQ(told, "Could not write 'console.log': File too large");
    // The earlier console.log is left as it was.
    EXPECT_EQ(read("console.log"), old_log);
#endif

    std::filesystem::remove(root / "console.log");
    std::filesystem::create_directory(root / "console.log");  // a folder in the way
    console.execute_text("dump");
    // Creating fails and is reported as an error line.
    EXPECT_EQ(console.history.back().kind, CONSOLE_ERROR);
    EXPECT_EQ(console.history.back().text, "Could not create 'console.log': it is a folder");
}

TEST(Console, FadeRunsOverAThirdOfASecond) {
    console_c console(nullptr);
    console.open = true;
    console.fading = true;
    console.fade_start = 1000;
    // 111 of 333 ms after opening gives a third.
    EXPECT_FLOAT_EQ(console.update_fade(1000 + 111), 111.0f / 333.0f);
    EXPECT_FLOAT_EQ(console.update_fade(1000 + 333), 1.0f);
    // At exactly 333 ms t is 1, not past it, so fading continues.
    EXPECT_TRUE(console.fading);
    // One millisecond later the fade ends.
    EXPECT_EQ(console.update_fade(1000 + 334), 1.0f);
    EXPECT_FALSE(console.fading);
    console.open = false;
    console.fading = true;
    console.fade_start = 2000;
    // Closing, 222 ms leaves 1 - 222 / 333, about a third.
    EXPECT_FLOAT_EQ(console.update_fade(2000 + 222), 1.0f - 222.0f / 333.0f);
    // 400 ms is past the fade, so it ends at 0.
    EXPECT_EQ(console.update_fade(2400), 0.0f);
    EXPECT_FALSE(console.fading);
}

}  // namespace
