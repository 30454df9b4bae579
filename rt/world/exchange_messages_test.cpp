#include "rt/world/exchange_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/trace_lines.h"

namespace {

TEST(ExchangeMessages, LinesAndProgressCarryTheNameUnformatted) {
    trace_lines_c trace;
    msg_saving(&trace, "100%s");
    msg_proc_geom(&trace, ".OBJ", 3);
    EXPECT_EQ(trace.text(), "Saving 100%s scene...\n \nProcessing the geometry\n- 3 .OBJ object(s)\n");
    EXPECT_EQ(trace.total, 3);
    const std::string long_name(600, 'n');
    msg_saving(&trace, long_name.c_str());
    EXPECT_EQ(trace.lines.back().size(), 511u);
}

}  // namespace
