/*
 * Exercises trace_c and its subclasses. trace_lines_c collects the lines for comparison, while
 * stdout is captured and files are read back from a temporary folder. The tests cover prefixes and
 * counters, the done summary and its zeroing, reset, text holding % passed as arguments, progress
 * fields, very long lines, and the null, stdout and file outputs.
 */
#include "foundation/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// The fixture gets read, write, at and root from temp_folder_test.
class TraceFile : public temp_folder_test {
protected:
    // "wt" writes CRLF on Windows.
    std::string text_lines(const std::string& relative) const {
        std::string text = read(relative);
        // Removing every CR lets the same expected text match on every platform.
        std::erase(text, '\r');
        return text;
    }
};

TEST(Trace, ErrorsAndWarningsArePrefixedAndCounted) {
    trace_lines_c log;
    log.error("cannot open %s", "wood.png");
    log.warning("%d maps missing", 3);
    log.error("bad size %dx%d", 0, 7);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"error: cannot open wood.png", "warning: 3 maps missing",
                                                   "error: bad size 0x7"}));
    EXPECT_EQ(log.error_count, 2);
    EXPECT_EQ(log.warning_count, 1);
}

TEST(Trace, DoneSumsUpAndZeroesTheCounts) {
    trace_lines_c log;
    log.error("a");
    log.error("b");
    log.done();
    log.done();
    // Two errors plus two summaries give four lines.
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[2], "Done! - 2 error(s), 0 warning(s)");
    EXPECT_EQ(log.lines[3], "Done! - 0 error(s), 0 warning(s)");
}

TEST(Trace, ResetClearsCountsAndProgress) {
    trace_lines_c log;
    log.error("e");
    log.warning("w");
    log.start(10, "Working");
    log.step();
    log.reset();
    EXPECT_EQ(log.step_count, 0);
    EXPECT_EQ(log.total, 0);
    log.done();
    EXPECT_EQ(log.lines.back(), "Done! - 0 error(s), 0 warning(s)");
}

TEST(Trace, StartAndEndPrintTheirTextAsItStands) {
    trace_lines_c log;
    // Only the format string is interpreted, so % signs inside the arguments reach the line
    // literally.
    log.start(4, "%s", "Packing 100% of %d files");
    log.end("%s", "Packed 50%s");
    log.error("%s", "disk 99% full");
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Packing 100% of %d files", "Packed 50%s", "error: disk 99% full"}));
}

TEST(Trace, StartStepEndTrackProgress) {
    trace_lines_c log;
    // A nonzero count set beforehand shows that start resets it.
    log.step_count = 5;
    uint32_t before = uint32_t(get_tick_count());
    log.start(3, "Loading %d textures", 3);
    uint32_t after = uint32_t(get_tick_count());
    EXPECT_EQ(log.total, 3);
    EXPECT_EQ(log.step_count, 0);
    // Unsigned differences keep this check true even if the tick counter wraps between before and
    // after: start_tick must lie in [before, after] modulo 2^32.
    EXPECT_LE(uint32_t(log.start_tick) - before, after - before);
    log.step();
    log.step();
    EXPECT_EQ(log.step_count, 2);
    log.end("Loaded");
    EXPECT_EQ(log.total, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Loading 3 textures", "Loaded"}));
}

TEST(Trace, LinesLongerThanAnyFixedBufferArriveWhole) {
    trace_lines_c log;
    // The printf line is 5000 + 1 + 5000 = 10001 characters long.
    std::string path(5000, 'p');
    log.error("cannot read \"%s\"", path.c_str());
    log.printf("%s|%s", path.c_str(), path.c_str());
    EXPECT_EQ(log.lines[0], "error: cannot read \"" + path + "\"");
    EXPECT_EQ(log.lines[1], path + "|" + path);
}

TEST(Trace, NullLoggerPrintsNothingButCounts) {
    trace_null_c log;
    testing::internal::CaptureStdout();
    log.error("lost %d", 1);
    log.warning("lost");
    log.printf("lost");
    EXPECT_EQ(log.error_count, 1);
    EXPECT_EQ(log.warning_count, 1);
    log.done();
    // The base line() discards its text, so nothing reaches stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log.error_count, 0);
}

TEST(Trace, StdoutLoggerWritesOneLinePerCall) {
    trace_stdout_c log;
    testing::internal::CaptureStdout();
    log.printf("Rendering %d%%", 50);
    // Text that ends in its own line break gets no second one.
    log.printf("ends itself\n");
    log.warning("slow");
    log.done();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Rendering 50%\nends itself\nwarning: slow\nDone! - 0 error(s), 1 warning(s)\n");
}

TEST_F(TraceFile, WritesEveryLineAtOnce) {
    // The file already holds an earlier run; the logger's "wt" open must replace it.
    std::string path = write("trace.txt", "previous run\n");
    trace_file_c log(path.c_str());
    ASSERT_TRUE(log.is_open());
    log.printf("Start-up %d", 1);
    log.error("no %s", "config.ini");
    // Flushed line by line: the file is complete while the logger lives.
    EXPECT_EQ(text_lines("trace.txt"), "Start-up 1\nerror: no config.ini\n");
    log.done();
    EXPECT_EQ(text_lines("trace.txt"), "Start-up 1\nerror: no config.ini\nDone! - 1 error(s), 0 warning(s)\n");
}

TEST_F(TraceFile, UnopenableFileDropsLinesButCounts) {
    // The parent folder does not exist, so the open fails.
    trace_file_c log(at("missing/trace.txt").c_str());
    EXPECT_FALSE(log.is_open());
    log.error("e");
    log.warning("w");
    EXPECT_EQ(log.error_count, 1);
    EXPECT_EQ(log.warning_count, 1);
    log.done();
    // A failed open creates no folders on the way.
    EXPECT_FALSE(std::filesystem::exists(root / "missing"));
}

}  // namespace
