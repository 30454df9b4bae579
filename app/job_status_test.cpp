/*
 * Checks the status wording case by case and the log pacing across a tick wrap.
 */
#include "app/job_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JobStatus, the_label_with_the_percentage_or_the_whole_seconds_without_a_total) {
    const struct {
        int64_t total, done;
        int32_t elapsed_ms;
        // 324 of 720 gives 45 %; without a total, seconds round down, so 12999 ms shows 12 s and
        // 999 ms the label alone.
        const char* text;
    } cases[] = {
        {720, 0, 0, "Loading the scene... 0 %"},
        {720, 324, 5000, "Loading the scene... 45 %"},
        {720, 720, 9000, "Loading the scene... 100 %"},
        {0, 0, 999, "Loading the scene..."},
        {0, 0, 1000, "Loading the scene... 1 s"},
        {0, 0, 12999, "Loading the scene... 12 s"},
    };
    for (const auto& c : cases) {
        progress_c progress;
        progress.begin(c.total);
        progress.add(c.done);
        EXPECT_STREQ(lx_job_status("Loading the scene...", progress, c.elapsed_ms).c_str(), c.text);
    }
}

TEST(JobStatus, the_log_hears_of_a_job_after_its_first_second_then_once_a_second) {
    lx_job_log_pace_c pace;
    // Ticks wrap: the start just below the top.
    const int32_t start = INT32_MAX - 500;
    pace.begin(start);
    std::string heard;
    // One character per 100 ms step, 33 in all: due at 1000, 2000 and 3000 ms, though the ticks
    // pass INT32_MAX after 500.
    for (int32_t t = 0; t <= 3200; t += 100) heard += pace.due(int32_t(uint32_t(start) + uint32_t(t))) ? "x" : ".";
    EXPECT_EQ(heard, "..........x.........x.........x..");
}

}  // namespace
