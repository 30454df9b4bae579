#pragma once
// Log and progress interface for long operations. Counts errors and
// warnings, tracks steps against a total, and sums up on done(). Where a
// line goes is the subclass's choice: it overrides line().

#include <cstdint>
#include <cstdio>

#include "foundation/str.h"

class trace_c {
public:
    trace_c() = default;
    trace_c(const trace_c&) = delete;
    trace_c& operator=(const trace_c&) = delete;
    virtual ~trace_c() = default;

    virtual void reset();
    // Formats one line of any length and hands it to line().
    void printf(const char* format, ...) LVX_PRINTF_FORMAT(2, 3);
    virtual void error(const char* format, ...) LVX_PRINTF_FORMAT(2, 3);
    virtual void warning(const char* format, ...) LVX_PRINTF_FORMAT(2, 3);
    virtual void start(int32_t total, const char* format, ...) LVX_PRINTF_FORMAT(3, 4);
    virtual void step();
    virtual void end(const char* format, ...) LVX_PRINTF_FORMAT(2, 3);
    virtual void done();

    void* target = nullptr;  // set only by adapters forwarding to an outside logger
    int32_t step_count = 0;
    int32_t total = 0;  // 0 when no progress is running
    int32_t start_tick = 0;  // milliseconds, from get_tick_count
    int32_t error_count = 0;
    int32_t warning_count = 0;

protected:
    // One finished line, without a line end. The base shows nothing.
    virtual void line(const char* text);
};

// Counts only; passed where nothing is to be shown.
class trace_null_c : public trace_c {};

// Writes to a text file, flushed after every line so the file is complete
// even when the process ends abruptly. A file that cannot be opened drops
// the lines; errors and warnings are still counted.
class trace_file_c : public trace_c {
public:
    explicit trace_file_c(const char* path);
    ~trace_file_c() override;

    bool is_open() const { return file != nullptr; }

protected:
    void line(const char* text) override;

private:
    std::FILE* file = nullptr;
};

class trace_stdout_c : public trace_c {
protected:
    void line(const char* text) override;
};
