/*
 * Checks that formatted text the library writes through trace_c reaches a client's ozmsdk_trace_c
 * as finished strings. Each test wraps a client object with sdk_unwrap and calls the library side.
 * The first test checks the exact sequence of forwarded calls and that the library's own counters
 * stay at zero. The others check text far longer than any fixed buffer, the do-nothing defaults of
 * the base class, and that a client's exception does not get past the forwarder.
 */
#include "ozmsdk_trace.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foundation/trace.h"
#include "sdk/sdk_unwrap.h"

namespace {

// Records every call the library forwards, one line each.
class recording_log_c : public ozmsdk_trace_c {
   public:
    // Each override appends one line to calls, so a test can compare the whole forwarded sequence
    // with a single string.
    void reset() override { calls += "reset\n"; }
    void printf(const char* text) override { calls += std::string("printf ") + text + "\n"; }
    void warning(const char* text) override { calls += std::string("warning ") + text + "\n"; }
    void error(const char* text) override { calls += std::string("error ") + text + "\n"; }
    void start(int total, const char* text) override { calls += "start " + std::to_string(total) + " " + text + "\n"; }
    void step() override { calls += "step\n"; }
    void end(const char* text) override { calls += std::string("end ") + text + "\n"; }
    void done() override { calls += "done\n"; }
    std::string calls;
};

TEST(SdkTrace, TheLibrarysCallsArriveAsFinishedTextsWithoutPrefixOrSummary) {
    recording_log_c log;
    trace_c* library = sdk_unwrap<trace_c>(&log);
    ASSERT_NE(library, nullptr);
    // The argument "100%d.ozm" is expected to arrive unchanged: the client gets text already
    // formatted once, so a percent sign inside an argument is not formatted again.
    library->printf("loading %s", "100%d.ozm");
    library->warning("%d%% of %s", 50, "the faces");
    library->error("missing %s", "a%sb.png");
    library->start(3, "step %d", 1);
    library->step();
    library->end("%s", "ended");
    library->done();
    // The expected record below ends at done, so this reset is expected to add no line to it.
    library->reset();
    EXPECT_EQ(log.calls,
              "printf loading 100%d.ozm\n"
              "warning 50% of the faces\n"
              "error missing a%sb.png\n"
              "start 3 step 1\n"
              "step\n"
              "end ended\n"
              "done\n");
    // The error and warning above went to the client, and the test expects the library's own error
    // and warning counters to stay at zero.
    EXPECT_EQ(library->error_count, 0);
    EXPECT_EQ(library->warning_count, 0);
}

TEST(SdkTrace, ALineLongerThanAnyFixedBufferArrivesWhole) {
    recording_log_c log;
    // 5000 characters, so the formatted text has to be built at its full length before it reaches
    // the client.
    const std::string long_name(5000, 'x');
    sdk_unwrap<trace_c>(&log)->error("%s", long_name.c_str());
    EXPECT_EQ(log.calls, "error " + long_name + "\n");
}

TEST(SdkTrace, TheDefaultsDropEverythingAndAClientsThrowStopsInTheForwarder) {
    // The base class's handlers are used as they stand, and these calls only need to return.
    ozmsdk_trace_c quiet;
    trace_c* library = sdk_unwrap<trace_c>(&quiet);
    library->printf("nothing");
    library->done();

    struct throwing_log_c : ozmsdk_trace_c {
        void error(const char*) override { throw std::runtime_error("client"); }
    } throwing;
    // The client's runtime_error is expected to stop inside the library's error call and not reach
    // the test.
    EXPECT_NO_THROW(sdk_unwrap<trace_c>(&throwing)->error("x"));
}

}  // namespace
