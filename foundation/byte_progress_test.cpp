#include "foundation/byte_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/trace.h"

namespace {

// The trace's steps after each call, against step = bytes through x steps /
// total, rounded down, never back and never past the total.
TEST(ByteProgress, StepsFollowTheBytesThroughInAtMostAThousandSteps) {
    struct call_t {
        char kind;  // 'a' add, 'r' reach, 'f' finish
        uint64_t bytes;
        int32_t steps;  // the trace's afterwards
    };
    const struct {
        uint64_t total;
        int32_t steps;
        std::vector<call_t> calls;
    } cases[] = {
        {2500, 1000, {{'a', 1250, 500}, {'a', 1, 500}, {'a', 1249, 1000}, {'a', 10, 1000}, {'f', 0, 1000}}},
        {10, 10, {{'a', 3, 3}, {'r', 7, 7}, {'r', 5, 7}, {'a', 1, 8}, {'f', 0, 10}}},
        {uint64_t(5) << 40, 1000, {{'a', uint64_t(1) << 40, 200}, {'r', (uint64_t(5) << 40) - 1, 999}}},
        {0, 1, {{'a', 5, 0}, {'f', 0, 1}}},
    };
    for (const auto& c : cases) {
        trace_null_c trace;
        byte_progress_c progress(trace, c.total, "Deflating frames...");
        EXPECT_EQ(trace.total, c.steps) << c.total;
        EXPECT_EQ(trace.step_count, 0) << c.total;
        for (const call_t& call : c.calls) {
            if (call.kind == 'a') progress.add(call.bytes);
            if (call.kind == 'r') progress.reach(call.bytes);
            if (call.kind == 'f') progress.finish();
            EXPECT_EQ(trace.step_count, call.steps) << c.total << ": " << call.kind << " " << call.bytes;
        }
    }
}

}  // namespace
