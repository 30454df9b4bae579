#pragma once
// What the status bar and the render log say of work that runs off the
// window's thread: its label, then how far it has come. Kept apart from
// the windows so the wording can be checked without them.

#include <cstdint>

#include "foundation/progress.h"
#include "foundation/str.h"

// "Loading the scene... 45 %" with a total; without one "Saving the frame
// buffer... 12 s" once a whole second has passed, the label alone before.
str_c lx_job_status(const char* label, const progress_c& progress, int32_t elapsed_ms);

// Standard error hears of a job's figure once it has run a second, then at
// most once a second: fast work leaves no lines, slow work is never silent.
class lx_job_log_pace_c {
public:
    // From the job's start.
    void begin(int32_t now_ms);
    // Whether a line is due at this moment (ticks compared by difference).
    bool due(int32_t now_ms);

private:
    int32_t last_ms = 0;
};
