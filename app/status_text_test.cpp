/*
 * Checks the wording of each status text against fixed expected strings, including clamped,
 * rounded and extreme figures. It also checks that the extremes leave room in their 64-byte
 * buffers.
 */
#include "app/status_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

// Fills the stats in order: elapsed milliseconds, passes in hundredths, then the figure the
// efficiency text shows.
render_stats_t stats(int32_t ms, int32_t passes_x100, int32_t third) { return {ms, passes_x100, third}; }

TEST(StatusText, render_time_as_hours_minutes_seconds) {
    // The int32 maximum of 2147483647 ms is 596 h, 31 min and 23 s; the hour field simply grows
    // past two digits.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Rendertime:  00h 00m 00s"},
        {999, "Rendertime:  00h 00m 00s"},
        {3725000, "Rendertime:  01h 02m 05s"},
        {3599999, "Rendertime:  00h 59m 59s"},
        {360000000, "Rendertime:  100h 00m 00s"},  // past two hour digits the field widens
        {std::numeric_limits<int32_t>::max(), "Rendertime:  596h 31m 23s"},
        {-5000, "Rendertime:  00h 00m 00s"},
    };
    for (const auto& [ms, text] : cases) EXPECT_STREQ(lx_status_texts(stats(ms, 0, 0), 0).render_time, text) << ms;
}

TEST(StatusText, passes_with_their_doublings) {
    // 15000 is 150 passes, and log2(150) + 1 ≈ 8.23, shown as 8.2.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Passes:  0.0 :: 0.0"},
        {150, "Passes:  1.5 :: 1.5"},      // below two the figure itself
        {200, "Passes:  2.0 :: 2.0"},      // log2(2) + 1
        {15000, "Passes:  150.0 :: 8.2"},
        {std::numeric_limits<int32_t>::max(), "Passes:  21474836.0 :: 25.4"},
    };
    for (const auto& [value, text] : cases) EXPECT_STREQ(lx_status_texts(stats(0, value, 0), 0).passes, text) << value;
}

TEST(StatusText, samples_in_thousands_below_a_million_then_in_millions) {
    // The unit switches at exactly one million. The uint64 maximum divided by a million keeps its
    // full integer part.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "Samples:  0.00 K"},
        {1234, "Samples:  1.23 K"},
        {999999, "Samples:  1000.00 K"},
        {1000000, "Samples:  1.00 M"},
        {2500000000ull, "Samples:  2500.00 M"},
        {std::numeric_limits<uint64_t>::max(), "Samples:  18446744073709.55 M"},
    };
    for (const auto& [count, text] : cases) EXPECT_STREQ(lx_status_texts(stats(0, 0, 0), count).samples, text) << count;
}

TEST(StatusText, efficiency_is_the_third_figure_in_hundredths) {
    EXPECT_STREQ(lx_status_texts(stats(0, 0, 125), 0).efficiency, "Efficiency:  1.25");
    EXPECT_STREQ(lx_status_texts(stats(0, 0, 0), 0).efficiency, "Efficiency:  0.00");
    EXPECT_STREQ(lx_status_texts(stats(0, 0, std::numeric_limits<int32_t>::min()), 0).efficiency,
                 "Efficiency:  -21474836.48");
}

// Each text must stay under 56 characters at both extremes, with the largest sample count.
TEST(StatusText, extreme_figures_stay_whole_inside_their_buffers) {
    const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    for (const render_stats_t& s : {stats(hi, hi, hi), stats(lo, lo, lo)}) {
        lx_status_texts_t t = lx_status_texts(s, std::numeric_limits<uint64_t>::max());
        for (const char* text : {t.render_time, t.passes, t.samples, t.efficiency}) {
            size_t n = strnlen(text, LX_STATUS_TEXT_SIZE);
            EXPECT_LT(n, LX_STATUS_TEXT_SIZE - 8) << text;  // ample room: nothing was cut
        }
    }
    // Negative passes are below two, so the second figure equals the first.
    EXPECT_STREQ(lx_status_texts(stats(lo, lo, lo), 0).passes, "Passes:  -21474836.0 :: -21474836.0");
}

}  // namespace
