/*
 * Implements the trace_c family. Each variadic entry formats its arguments into an str_c of any
 * length and hands the result to line(). The base line() drops it, while the file and stdout
 * subclasses write it with a line end. error and warning go through printf with a prefix and then
 * count themselves. start, step and end keep the progress fields, and done prints a summary and
 * zeroes the counts.
 */
#include "foundation/trace.h"

#include <cstdarg>
#include <cstring>

#include "foundation/clock.h"

namespace {

str_c format_text(const char* format, va_list args) {
    str_c text;
    // vprintf consumes the va_list; each caller calls va_end after this returns.
    text.vprintf(format, args);
    return text;
}

// Each call is one line of the log; callers rarely end their text with a
// line break, so one is added unless the text brings its own.
void write_line(std::FILE* stream, const char* text) {
    std::fputs(text, stream);
    size_t n = std::strlen(text);
    // "abc" gets a line break added, "abc\n" gets none, and an empty text becomes a lone line
    // break.
    if (n == 0 || text[n - 1] != '\n') std::fputc('\n', stream);
}

}  // namespace

void trace_c::line(const char*) {}

void trace_c::reset() { total = step_count = error_count = warning_count = 0; }

void trace_c::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    line(text.c_str());
}

void trace_c::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    // The formatted text goes in as a %s argument, so a % inside it is printed as it stands and is
    // not read as a format again.
    printf("error: %s", text.c_str());
    ++error_count;
}

void trace_c::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    printf("warning: %s", text.c_str());
    ++warning_count;
}

void trace_c::start(int32_t steps, const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    line(text.c_str());
    // Progress restarts from zero, and the start time is taken after the line has been written.
    step_count = 0;
    total = steps;
    start_tick = get_tick_count();
}

void trace_c::step() { ++step_count; }

void trace_c::end(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str_c text = format_text(format, args);
    va_end(args);
    line(text.c_str());
    // step_count is kept; only total goes back to 0 to mark that no progress is running.
    total = 0;
}

void trace_c::done() {
    printf("Done! - %d error(s), %d warning(s)", int(error_count), int(warning_count));
    // The counts are zeroed after the summary, so a second done reports 0 errors and 0 warnings.
    error_count = warning_count = 0;
}

// "wt" truncates an existing file. When the open fails, file stays null and line() drops
// everything.
trace_file_c::trace_file_c(const char* path) : file(std::fopen(path, "wt")) {}

trace_file_c::~trace_file_c() {
    if (file) std::fclose(file);
}

void trace_file_c::line(const char* text) {
    if (!file) return;
    write_line(file, text);
    // The stream is flushed after every line so the file already holds it while the logger is
    // still open.
    std::fflush(file);
}

void trace_stdout_c::line(const char* text) { write_line(stdout, text); }
