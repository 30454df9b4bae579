/*
 * Holds the start-up stage and its step counts behind one mutex, so the GUI thread's text never
 * mixes a count with another stage's total; the engine thread's calls and text each take the lock
 * for their whole body.
 */
#include "app/viewport/viewport_start_progress.h"

#include <algorithm>
#include <cstdio>

void viewport_start_progress_c::enter(viewport_start_stage_t next) {
    std::lock_guard<std::mutex> hold(lock);
    stage = next;
    done = total = 0;
}

void viewport_start_progress_c::start_steps(int32_t steps) {
    std::lock_guard<std::mutex> hold(lock);
    done = 0;
    // A negative total becomes 0, which text shows without counts.
    total = std::max(steps, 0);
}

void viewport_start_progress_c::step() {
    std::lock_guard<std::mutex> hold(lock);
    // Stops at total; steps taken before start_steps do nothing, since total is then 0.
    if (done < total) ++done;
}

std::string viewport_start_progress_c::text() const {
    std::lock_guard<std::mutex> hold(lock);
    const char* what = nullptr;
    int32_t number = 0;
    switch (stage) {
        case viewport_start_stage_t::engine: return "Starting the 3D viewport...";
        case viewport_start_stage_t::reading: what = "reading the scene", number = 1; break;
        case viewport_start_stage_t::preparing: what = "preparing the ray-traced scene", number = 2; break;
        case viewport_start_stage_t::first_picture: what = "rendering the first picture", number = 3; break;
    }
    char counts[48] = "";
    // Counts appear only once a total is set, for example ", 1 of 3".
    if (total > 0) std::snprintf(counts, sizeof counts, ", %d of %d", done, total);
    char out[160];
    std::snprintf(out, sizeof out, "Starting the 3D viewport (stage %d of 3): %s%s...", number, what, counts);
    return out;
}
