#pragma once
// The progress figures hosts pass to the kernel's limit test and to the
// developing of the frame.

#include <cstdint>

struct render_stats_t {
    int32_t elapsed_ms;          // since worker 0's first finished sample
    int32_t passes_x100;         // total samples x 100 / stored pixel count
    int32_t samples_per_second;  // 0 before any time has passed
};

// Figures past the int32 range saturate rather than wrap.
render_stats_t make_render_stats(int32_t elapsed_ms, uint64_t total_samples, int32_t width, int32_t height);
