#pragma once
// The library's logger in front of a client's ozmsdk_trace_c: each line is
// formatted here, in full, and the finished text goes to the client's
// virtual of the same role. What the client throws ends in the forwarder.

#include "foundation/trace.h"

class ozmsdk_trace_c;

class wrapped_trace_c : public trace_c {
public:
    explicit wrapped_trace_c(ozmsdk_trace_c* owner);

    void error(const char* format, ...) override LVX_PRINTF_FORMAT(2, 3);
    void warning(const char* format, ...) override LVX_PRINTF_FORMAT(2, 3);
    void start(int32_t total, const char* format, ...) override LVX_PRINTF_FORMAT(3, 4);
    void step() override;
    void end(const char* format, ...) override LVX_PRINTF_FORMAT(2, 3);
    void done() override;

protected:
    void line(const char* text) override;

private:
    ozmsdk_trace_c* owner;
};
