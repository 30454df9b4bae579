/*
 * Splits a command line in place inside text. A read pointer walks the copy while a write pointer
 * packs each token's characters, quotes dropped, followed by a terminator; tokens collects a
 * pointer to each token's start. Writing never gets ahead of reading, so unread text is not
 * overwritten. The lookups scan tokens from index 1, leaving out the program path.
 */
#include "ui/cmd_line.h"

#include <cstring>

win32_cmd_line_c::win32_cmd_line_c() : tokens(int32_t(sizeof(char*)), 16) {}

void win32_cmd_line_c::parse(const char* command_line) {
    if (!command_line) command_line = "";
    // Rebuilt each parse, since the old pointers point into text, which is about to be rewritten.
    tokens.create(int32_t(sizeof(char*)), 16);
    line.printf("%s", command_line);
    text.printf("%s", command_line);
    arguments.printf("%s", "");
    char* read = text.data();
    char* write = read;
    bool arguments_taken = false;
    for (;;) {
        while (*read == ' ') read++;
        // True just after the first token and its blanks, so for "  p  q" arguments gets "q".
        if (tokens.cnt() == 1 && !arguments_taken) {
            arguments.printf("%s", read);  // nothing from read on has been rewritten yet
            arguments_taken = true;
        }
        if (!*read) break;
        char* start = write;
        while (*read && *read != ' ') {
            if (*read == '"') {
                read++;
                while (*read && *read != '"') *write++ = *read++;
                if (*read == '"') read++;
            } else {
                *write++ = *read++;
            }
        }
        // Step over the separator before the terminator may land on it.
        if (*read) read++;
        *write++ = 0;
        tokens.add(&start);
    }
}

namespace {

const char* find_value(const win32_cmd_line_c& line, const char* name, bool empty_too) {
    const size_t n = std::strlen(name);
    for (int32_t i = 1; i < line.count(); ++i) {
        const char* t = line.token(i);
        // A successful strncmp means the token is at least n + 1 characters long, so t[n + 1] is
        // in bounds. The colon test makes "-sequence:4" fail for "seq". Without empty_too, "-seq:"
        // is passed over and a later "-seq:2" can still match.
        if (t[0] == '-' && std::strncmp(t + 1, name, n) == 0 && t[n + 1] == ':' && (empty_too || t[n + 2]))
            return t + n + 2;
    }
    return nullptr;
}

}  // namespace

const char* win32_cmd_line_c::value(const char* name) const { return find_value(*this, name, false); }

const char* win32_cmd_line_c::option(const char* name) const { return find_value(*this, name, true); }

bool win32_cmd_line_c::has_switch(const char* name) const {
    const size_t n = std::strlen(name);
    for (int32_t i = 1; i < count(); ++i) {
        const char* t = token(i);
        if (t[0] == '-' && std::strncmp(t + 1, name, n) == 0) return true;
    }
    return false;
}
