/*
 * Turns a job's label and progress into status text, and paces log lines by tick differences taken
 * unsigned.
 */
#include "app/job_status.h"

str_c lx_job_status(const char* label, const progress_c& progress, int32_t elapsed_ms) {
    const int32_t percent = progress.percent();
    if (percent >= 0) return str_c("%s %d %%", label, int(percent));
    if (elapsed_ms >= 1000) return str_c("%s %d s", label, int(elapsed_ms / 1000));
    return str_c("%s", label);
}

void lx_job_log_pace_c::begin(int32_t now_ms) { last_ms = now_ms; }

bool lx_job_log_pace_c::due(int32_t now_ms) {
    // With the last line at INT32_MAX - 500 and now 600 ms later but wrapped negative, the
    // unsigned difference is still 600, so no line is due yet.
    if (int32_t(uint32_t(now_ms) - uint32_t(last_ms)) < 1000) return false;
    last_ms = now_ms;
    return true;
}
