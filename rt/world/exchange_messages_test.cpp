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

TEST(ExchangeMessages, ImportAndExportLinesAsTheyStand) {
    trace_lines_c trace;
    msg_loading(&trace, "LUMIVEXON");
    msg_load_ok(&trace, "LUMIVEXON");
    msg_proc_mats(&trace, "LUMIVEXON", 2);
    EXPECT_EQ(trace.total, 2);
    msg_proc_cams(&trace, "LUMIVEXON", 1);
    EXPECT_EQ(trace.total, 1);
    msg_proc_defmat(&trace);
    msg_proc_defcam(&trace);
    EXPECT_EQ(trace.text(),
              "Loading LUMIVEXON scene...\nLUMIVEXON scene loaded successfully\n \nProcessing the materials\n"
              "- 2 LUMIVEXON material(s)\n \nProcessing the cameras\n- 1 LUMIVEXON camera(s)\n \n"
              "Adding a default material\n \nAdding the default camera\n");
}

}  // namespace
