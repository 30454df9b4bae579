#include "ui/cmd_line.h"

win32_cmd_line_c::win32_cmd_line_c() : tokens(int32_t(sizeof(char*)), 16) {}

void win32_cmd_line_c::parse(const char* command_line) {
    if (!command_line) command_line = "";
    tokens.create(int32_t(sizeof(char*)), 16);
    line.printf("%s", command_line);
    text.printf("%s", command_line);
    arguments.printf("%s", "");
    char* read = text.data();
    char* write = read;
    bool arguments_taken = false;
    for (;;) {
        while (*read == ' ') read++;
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
