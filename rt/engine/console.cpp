/*
 * Runs the console: typed characters build one line behind the '>' prompt, and execute_line splits
 * it at spaces, finds the command named by the first word with case ignored, checks the argument
 * count and calls its handler. Handlers report through add_line, so their results follow the
 * echoed line in the append-only history. Each variable assignment is passed to the owner, and
 * update_fade turns the open flag and the elapsed time into a visibility from 0 to 1.
 */
#include "rt/engine/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/file_save.h"
#include "rt/engine/engine_text.h"

namespace {

// Hidden commands are listed only when all is set, as darkhelp does.
void list_commands(console_c& console, const char* heading, bool all) {
    console.add_line(CONSOLE_INFO, "%s", heading);
    for (const console_command_t& command : console.commands)
        if (all || !command.hidden) console.add_line(CONSOLE_LIST, "   %s", command.name);
    console.add_line(CONSOLE_INFO, "Type '?cmd' for help on command 'cmd'");
}

void run_darkhelp(console_c& console, const std::vector<std::string>&, console_owner_c*) {
    list_commands(console, "List of ALL recognized console commands:", true);
}

void run_help(console_c& console, const std::vector<std::string>&, console_owner_c*) {
    list_commands(console, "List of recognized console commands:", false);
}

void run_vars(console_c& console, const std::vector<std::string>&, console_owner_c*) {
    console.add_line(CONSOLE_INFO, "List of environment variables:");
    size_t longest = 0;
    for (const console_var_t& var : console.vars) longest = std::max(longest, var.name.size());
    for (const console_var_t& var : console.vars) {
        // Pads each name to the longest name plus three dots: with "scenestats" (10 letters) the
        // longest, "decals" gets 10 - 6 + 3 = 7 dots.
        const std::string dots(longest - var.name.size() + 3, '.');
        console.add_line(CONSOLE_LIST, "   %s %s %d", var.name.c_str(), dots.c_str(), var.value);
    }
}

void run_set(console_c& console, const std::vector<std::string>& tokens, console_owner_c*) {
    // The decimal number the text starts with, 0 when it starts with none.
    const long long parsed = std::strtoll(tokens[2].c_str(), nullptr, 10);
    // Out-of-range numbers are clamped, not wrapped: "5000000000" sets 2147483647, and "12abc"
    // sets 12.
    const int32_t value = int32_t(std::clamp<long long>(parsed, INT32_MIN, INT32_MAX));
    console.set_var(tokens[1].c_str(), value);
    console.add_line(CONSOLE_INFO, "Variable \"%s\" set to \"%d\"", tokens[1].c_str(), value);
}

// The system's words when it gave any (a console line is short), else the
// save's own.
const char* failure_words(const file_save_c& save) {
    return save.error().code != 0 ? save.error().words.c_str() : save.reason();
}

void run_dump(console_c& console, const std::vector<std::string>&, console_owner_c*) {
    file_save_c save("console.log", true);
    if (!save.file()) {
        console.add_line(CONSOLE_ERROR, "Could not create 'console.log': %s", failure_words(save));
        return;
    }
    // The last line is the echo of this command.
    for (size_t i = 0; i + 1 < console.history.size(); ++i)
        std::fprintf(save.file(), "%s\n", console.history[i].text.c_str());
    // The success line is added after the writing, so it never reaches the file.
    if (save.commit())
        console.add_line(CONSOLE_INFO, "'console.log' generated successfully");
    else
        console.add_line(CONSOLE_ERROR, "Could not write 'console.log': %s", failure_words(save));
}

// With no owner nothing happens.
void run_quit(console_c&, const std::vector<std::string>&, console_owner_c* owner) {
    if (owner) owner->console_quit();
}

void run_snapshot(console_c&, const std::vector<std::string>&, console_owner_c*) {}

// Table order is both the listing order and the lookup order. Unwritten argument kinds are zero,
// which ends each list: "set" takes two arguments, "quit" none.
const std::vector<console_command_t> builtin_commands = {
    {true, "snapshot", {CONSOLE_ARG_INT, CONSOLE_ARG_INT}, "Captures each frame to a JPEG file", run_snapshot},
    {false, "quit", {}, "Exits to the operating system", run_quit},
    {false, "exit", {}, "Exits to the operating system", run_quit},
    {true, "darkhelp", {}, "Shows a list of ALL recognized console commands", run_darkhelp},
    {false, "vars", {}, "Shows all environment variables", run_vars},
    {false, "set", {CONSOLE_ARG_STRING, CONSOLE_ARG_INT}, "Sets an environment variable", run_set},
    {false, "help", {}, "Shows a list of recognized console commands", run_help},
    {false, "dump", {}, "Dumps the console to a text file", run_dump},
};

const char* arg_word(int32_t kind) {
    switch (kind) {
    case CONSOLE_ARG_INT: return " <INT>";
    case CONSOLE_ARG_FLOAT: return " <FLOAT>";
    case CONSOLE_ARG_STRING: return " <STRING>";
    default: return " <UNKNOWN>";
    }
}

}  // namespace

const char* engine_banner() {
    return sizeof(void*) == 8 ? "Quorvane OZM vBeta2.0 (x64)" : "Quorvane OZM vBeta2.0 (x86)";
}

// A new console holds the bare prompt with cursor 1 and exactly three banner lines.
console_c::console_c(console_owner_c* owner) : owner(owner), commands(builtin_commands) {
    line[0] = '>';
    line[1] = 0;
    add_line(CONSOLE_LIST, "%s", engine_banner());
    add_line(CONSOLE_LIST, "Virtual Reality Engine - Build: [%s]", __DATE__);
    add_line(CONSOLE_LIST, "(c) Quorvane. All rights reserved.");
}

void console_c::add_line(int32_t kind, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    history.push_back({kind, text});
}

int32_t console_c::get_var(const char* name) const {
    for (const console_var_t& var : vars)
        if (same_name_nocase(var.name, name)) return var.value;
    return 0;
}

// A match keeps its first spelling; the owner is told after every call, even when the value is
// unchanged.
void console_c::set_var(const char* name, int32_t value) {
    auto found = std::find_if(vars.begin(), vars.end(),
                              [&](const console_var_t& var) { return same_name_nocase(var.name, name); });
    if (found != vars.end()) found->value = value;
    else vars.push_back({name, value});
    if (owner) owner->console_changed(*this);
}

void console_c::on_char(int32_t ch) {
    if (ch == 8) {
        // The prompt at index 0 is never erased.
        if (cursor >= 2) line[--cursor] = 0;
    } else if (ch == 13) {
        execute_line();
    } else if (ch > 0 && ch < ' ') {
        // The arrow and keypad keys (1 to 7) and Escape: this one-line
        // editor has no cursor to move, and a control code is no text.
    } else if (cursor <= console_line_chars) {
        line[cursor++] = char(ch);
        line[cursor] = 0;
    }
}

void console_c::execute_text(const char* text) {
    // Bytes go through on_char, so "set a 1\rset b 2" runs two commands, the second by the closing
    // execute_line.
    for (; *text; ++text) on_char(static_cast<unsigned char>(*text));
    execute_line();
}

void console_c::execute_line() {
    std::vector<std::string> tokens;
    for (const char* at = line + 1; *at;) {
        if (*at == ' ') {
            ++at;
            continue;
        }
        const char* end = std::strchr(at, ' ');
        if (!end) end = at + std::strlen(at);
        tokens.emplace_back(at, end);
        at = end;
    }
    // A blank line runs nothing, adds no echo and stays typed.
    if (tokens.empty()) return;

    // Echoing first puts the command's output after the echo and lets dump skip the echo as the
    // last line.
    add_line(CONSOLE_ECHO, "%s", line);
    const auto command = std::find_if(commands.begin(), commands.end(), [&](const console_command_t& c) {
        return same_name_nocase(tokens[0], c.name);
    });
    if (command == commands.end()) {
        add_line(CONSOLE_ERROR, "Unrecognized command '%s'", tokens[0].c_str());
    } else {
        size_t args = 0;
        while (args < 6 && command->args[args]) ++args;
        // Kinds are counted up to the first zero or six: "set" has two, so "set sync", with two
        // tokens, is too few.
        if (tokens.size() == args + 1) {
            command->handler(*this, tokens, owner);
        } else {
            add_line(CONSOLE_ERROR, tokens.size() < args + 1 ? "Too few arguments for command '%s'"
                                                               : "Too many arguments for command '%s'",
                     command->name);
            std::string syntax = std::string("CORRECT SYNTAX: ") + command->name;
            for (size_t i = 0; i < args; ++i) syntax += arg_word(command->args[i]);
            add_line(CONSOLE_ERROR, "%s", syntax.c_str());
        }
    }
    // Any line with a word is cleared, whether or not it ran.
    line[1] = 0;
    cursor = 1;
}

float console_c::update_fade(int64_t clock_ms) {
    // Example: open, fade_start 1000, clock 1111 gives t = 111 / 333 and a fade of about 0.333; at
    // 1333 t is exactly 1 and fading continues with fade 1, ending only once t exceeds 1.
    const float t = float(clock_ms - fade_start) / float(console_fade_ms);
    if (fading) {
        if (t > 1) {
            fading = false;
        } else if (open) {
            fade = t;
        } else {
            fade = 1 - t;
            if (fade < 0) fading = false;
        }
    }
    // Outside a fade the visibility follows the open flag alone.
    if (!fading) fade = open ? 1.0f : 0.0f;
    return fade;
}
