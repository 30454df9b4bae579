#pragma once
// The process's command line cut into tokens: only the space separates
// them, and a double-quoted stretch (quotes dropped, spaces kept) may sit
// anywhere inside a token. No escape characters exist; an unterminated
// quote runs to the end. Token 0 is the program path.

#include <cstdint>

#include "foundation/str.h"
#include "foundation/vector.h"

class win32_cmd_line_c {
public:
    win32_cmd_line_c();
    win32_cmd_line_c(const win32_cmd_line_c&) = delete;
    win32_cmd_line_c& operator=(const win32_cmd_line_c&) = delete;
    virtual ~win32_cmd_line_c() = default;

    // Replaces the four fields from a new command line (null reads as "").
    void parse(const char* command_line);

    int32_t count() const { return tokens.cnt(); }
    const char* token(int32_t index) const { return static_cast<char* const*>(tokens.buf())[index]; }

    // From argument 1 on: the text after "-<name>:" of the first argument
    // that has some, else null.
    const char* value(const char* name) const;
    // As value, but an argument with nothing after "-<name>:" counts too:
    // an empty text, which a caller may have to tell the user of.
    const char* option(const char* name) const;
    // Whether an argument starts with "-<name>"; only the name's length is
    // compared, so "-scenery" has the switch "scene".
    bool has_switch(const char* name) const;

    str_c line;       // the whole command line
    str_c text;       // cut into the tokens in place
    str_c arguments;  // everything after the program path and its blanks, unsplit, quotes kept
    vector_c tokens;  // char* into text
};
