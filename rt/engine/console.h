#pragma once
// The engine's console: a history of coloured lines, a one-line editor
// behind the prompt '>', eight built-in commands and named integer
// variables. Lines come from the keyboard while the console is open and
// from the engine's queue of pending lines. Used on the engine's thread.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/str.h"

class console_c;

// Line kinds, by the colour the heads-up display gives them.
enum console_line_kind : int32_t {
    CONSOLE_ECHO = 0,   // an executed line (blue)
    CONSOLE_INFO = 1,   // white
    CONSOLE_ERROR = 2,  // red
    CONSOLE_LIST = 3,   // listings and the banner (yellow)
};

// Argument kinds of a command.
enum console_arg_kind : int32_t {
    CONSOLE_ARG_INT = 1,
    CONSOLE_ARG_FLOAT = 2,
    CONSOLE_ARG_STRING = 3,
};

// What the console reaches of the engine that owns it.
class console_owner_c {
public:
    virtual ~console_owner_c() = default;
    // After every variable assignment.
    virtual void console_changed(console_c& console) = 0;
    // "quit" and "exit".
    virtual void console_quit() = 0;
};

using console_handler_t = void (*)(console_c& console, const std::vector<std::string>& tokens,
                                   console_owner_c* owner);

struct console_command_t {
    bool hidden;  // left out of "help"
    const char* name;
    int32_t args[6];  // argument kinds, ending at the first 0
    const char* help;
    console_handler_t handler;
};

struct console_line_t {
    int32_t kind;
    std::string text;
    bool operator==(const console_line_t&) const = default;
};

struct console_var_t {
    std::string name;
    int32_t value;
};

constexpr int32_t console_line_chars = 78;  // typed characters behind the prompt
constexpr int32_t console_fade_ms = 333;

// The text the banner, message boxes and window titles begin with.
const char* engine_banner();

class console_c {
public:
    // The prompt alone, closed; the eight commands and three banner lines.
    explicit console_c(console_owner_c* owner);

    // Formats into 1024 bytes (longer lines are cut) and appends.
    void add_line(int32_t kind, const char* format, ...) LVX_PRINTF_FORMAT(3, 4);
    // The first variable whose name matches, case ignored; 0 when none.
    int32_t get_var(const char* name) const;
    // Assigns the first match or appends a new variable, then tells the owner.
    void set_var(const char* name, int32_t value);
    // One key of the editor: 8 removes the last character (never the
    // prompt), 13 executes the line, others are appended up to 78.
    void on_char(int32_t ch);
    // Types the text (8 and 13 act as keys) and executes the line.
    void execute_text(const char* text);
    // Runs the line: tokens are runs of characters other than the space;
    // an empty line is left alone.
    void execute_line();
    // Advances the 333 ms fade to the engine clock; the visibility 0..1.
    float update_fade(int64_t clock_ms);
    // The typed text with its prompt.
    const char* edit_line() const { return line; }

    console_owner_c* owner;
    bool open = false;
    bool fading = false;
    float fade = 0;
    int64_t fade_start = 0;
    std::vector<console_line_t> history;  // oldest first, never trimmed
    std::vector<console_var_t> vars;      // in order of creation
    const std::vector<console_command_t>& commands;

private:
    char line[console_line_chars + 2];
    int32_t cursor = 1;  // next free character of line
};
