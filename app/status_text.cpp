/*
 * Formats a render's statistics and a sample count into four fixed-size status texts: time,
 * passes, samples and efficiency. Each figure is derived here and written with snprintf, so it
 * never overruns its buffer.
 */
#include "app/status_text.h"

#include <cmath>
#include <cstdio>

lx_status_texts_t lx_status_texts(const render_stats_t& stats, uint64_t samples) {
    lx_status_texts_t out{};

    // Negative times become zero. For 3725000 ms: hours 1, minutes 62 − 60 = 2, seconds 3725 −
    // 3720 = 5.
    const int32_t ms = stats.elapsed_ms > 0 ? stats.elapsed_ms : 0;
    const int32_t hours = ms / 3600000;
    const int32_t minutes = ms / 60000 - 60 * hours;
    const int32_t seconds = ms / 1000 - 60 * (ms / 60000);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02dh %02dm %02ds", int(hours), int(minutes), int(seconds));
    std::snprintf(out.render_time, sizeof out.render_time, "Rendertime:  %s", clock);

    // The second figure grows with the doublings of the pass count, which
    // is how the view sharpens.
    const float passes = float(stats.passes_x100) / 100.0f;
    // Both branches give 2 at two passes, so the figure does not jump there. 150 passes give
    // log2(150) + 1 ≈ 8.2.
    const float doublings = passes < 2.0f ? passes : std::log(passes) / std::log(2.0f) + 1.0f;
    std::snprintf(out.passes, sizeof out.passes, "Passes:  %.1f :: %.1f", double(passes), double(doublings));

    const double count = double(samples);
    // 999999 is under a million, so it shows as 999.999 K rounded to "1000.00 K".
    if (count < 1000000.0)
        std::snprintf(out.samples, sizeof out.samples, "Samples:  %.2f K", count / 1000.0);
    else
        std::snprintf(out.samples, sizeof out.samples, "Samples:  %.2f M", count / 1000000.0);

    std::snprintf(out.efficiency, sizeof out.efficiency, "Efficiency:  %.2f",
                  double(stats.samples_per_second) / 100.0);
    return out;
}
