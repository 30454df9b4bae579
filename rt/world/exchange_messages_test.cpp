/*
 * Checks the exact text each message writes to a recording trace, with its lines joined by
 * newlines, and the progress total that the message starts.
 */
#include "rt/world/exchange_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/trace_lines.h"

namespace {

TEST(ExchangeMessages, LinesAndProgressCarryTheNameUnformatted) {
    trace_lines_c trace;
    // A name containing a per-cent sign must come out exactly as written.
    msg_saving(&trace, "100%s");
    msg_proc_geom(&trace, ".OBJ", 3);
    EXPECT_EQ(trace.text(), "Saving 100%s scene...\n \nProcessing the geometry\n- 3 .OBJ object(s)\n");
    EXPECT_EQ(trace.total, 3);
    const std::string long_name(600, 'n');
    // 600 characters overflow the 512-byte buffer, so the last line stops at 511.
    msg_saving(&trace, long_name.c_str());
    EXPECT_EQ(trace.lines.back().size(), 511u);
}

TEST(ExchangeMessages, EachMessageWritesItsLines) {
    const struct {
        void (*write)(trace_lines_c&);
        const char* text;
        int total;
    } cases[] = {
        {[](trace_lines_c& t) { msg_loading(&t, "%d.3DS"); }, "Loading %d.3DS scene...\n", 0},
        {[](trace_lines_c& t) { msg_load_ok(&t, ".3DS"); }, ".3DS scene loaded successfully\n", 0},
        {[](trace_lines_c& t) { msg_proc_cams(&t, ".FBX", 2); }, " \nProcessing the cameras\n- 2 .FBX camera(s)\n", 2},
        {[](trace_lines_c& t) { msg_proc_mats(&t, ".FBX", 5); }, " \nProcessing the materials\n- 5 .FBX material(s)\n", 5},
        {[](trace_lines_c& t) { msg_proc_defmat(&t); }, " \nAdding a default material\n", 0},
        {[](trace_lines_c& t) { msg_proc_defcam(&t); }, " \nAdding the default camera\n", 0},
    };
    for (const auto& c : cases) {
        // A fresh trace for each case keeps lines and totals from carrying over between cases.
        trace_lines_c trace;
        c.write(trace);
        EXPECT_EQ(trace.text(), c.text);
        // Streaming the expected text names the failing case.
        EXPECT_EQ(trace.total, c.total) << c.text;
    }
}

}  // namespace
